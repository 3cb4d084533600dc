/*
 * Builds the host's texts from string resources, where the line number given to Say is also the
 * resource number, and fills in contestant names read from the game or the bout screen.
 */
#include "games/party/BJCPresenter.h"

#include "data/LanguageText.h"
#include "data/TextFormat.h"
#include "games/party/BaoJianChuiGame.h"
#include "games/party/BaoJianChuiGameUI.h"

void BJCPresenter::SayClosing() {
  BJCJoiner* winner = m_pBout ? m_pBout->GetWinner() : nullptr;
  // With no bout screen or no winner the name stays empty and the line is still said.
  const std::string name = winner ? winner->GetName() : std::string();
  Say(kLineClosing, FormatResText(LoadResString(kLineClosing), {name}));
}

std::string BJCPresenter::NamesLine(int textNumber) const {
  std::string names[4];
  // Names go by contestant index 0 to 3, not by queue order.
  if (m_pGame)
    for (int i = 0; i < 4; ++i) names[i] = m_pGame->GetJoiner(i)->GetName();
  return FormatResText(LoadResString(static_cast<UINT>(textNumber)), {names[0], names[1], names[2], names[3]});
}

void BJCPresenter::SayOpening1() { Say(kLineWelcome, LoadResString(kLineWelcome)); }
void BJCPresenter::SayOpening2() { Say(kLineSecond, NamesLine(kLineSecond)); }
void BJCPresenter::SayOpening3() { Say(kLineFourth, LoadResString(kLineFourth)); }
void BJCPresenter::SayOpening4() { Say(kLineFifth, LoadResString(kLineFifth)); }
void BJCPresenter::SayOpening5() { Say(kLineOpeningLast, LoadResString(kLineOpeningLast)); }
