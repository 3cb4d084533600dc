#include "games/party/BJCPresenter.h"

#include "data/LanguageText.h"
#include "data/TextFormat.h"
#include "games/party/BaoJianChuiGame.h"
#include "games/party/BaoJianChuiGameUI.h"

// ---------------------------------------------------------------------------
// BJCPresenter

void BJCPresenter::Say(int number, const std::string& text) {
  if (m_pSay) (*m_pSay)(number, text);
}

void BJCPresenter::SayClosing() {
  BJCJoiner* winner = m_pBout ? m_pBout->GetWinner() : nullptr;
  const std::string name = winner ? winner->GetName() : std::string();
  Say(kLineClosing, FormatResText(LoadResString(kLineClosing), {name}));
}

std::string BJCPresenter::NamesLine(int textNumber) const {
  std::string names[4];
  if (m_pGame)
    for (int i = 0; i < 4; ++i) names[i] = m_pGame->GetJoiner(i)->GetName();
  return FormatResText(LoadResString(static_cast<UINT>(textNumber)), {names[0], names[1], names[2], names[3]});
}

void BJCPresenter::SayOpening1() { Say(kLineWelcome, LoadResString(kLineWelcome)); }
void BJCPresenter::SayOpening2() { Say(kLineSecond, NamesLine(kLineSecond)); }
void BJCPresenter::SayOpening3() { Say(kLineFourth, LoadResString(kLineFourth)); }
void BJCPresenter::SayOpening4() { Say(kLineFifth, LoadResString(kLineFifth)); }
void BJCPresenter::SayOpening5() { Say(kLineOpeningLast, LoadResString(kLineOpeningLast)); }

// ---------------------------------------------------------------------------
// BJCPresenterView

BOOL BJCPresenterView::Create(int id, C_BaseWnd* notify, int x, int y, BJCPresenter* presenter) {
  C_DXDialog::Create(id, notify, x, y);
  m_pPresenter = presenter;
  if (presenter) presenter->SetSayHandler(this, &BJCPresenterView::OnSay);
  m_Host.Create(0, this, x, y);
  m_Host.Load("data\\fngame\\main\\zhuchi.tgl", FALSE);
  m_Host.SetPlayFlags(IMAGELIST_LOOP);
  m_Host.Play();
  AddChild(&m_Host, FALSE);
  m_Frame.Create(0, this, x - 160, y + 20);
  m_Frame.Load("data\\fngame\\main\\kuang2.tgl", FALSE);
  m_Frame.Show(FALSE);
  m_Frame.Play();
  AddChild(&m_Frame, FALSE);
  m_Text.Create("", 170, 110, x - 113, y + 60, 0, nullptr);
  m_Text.SetTextColor(RGB(0, 0, 0));
  m_Text.SetFont("Arial", 400, 16, 0);
  m_Text.SetLineSpace(3);
  m_Text.Show(FALSE);
  AddChild(&m_Text, FALSE);
  return 1;
}

BOOL BJCPresenterView::MoveTo(int x, int y, BOOL bRedraw) {
  C_DXDialog::MoveTo(x, y, bRedraw);
  m_Host.MoveTo(x, y, bRedraw);
  return 1;
}

void BJCPresenterView::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_LineTimer.Update(static_cast<unsigned>(*pElapsedMs));
}

bool BJCPresenterView::OnSay(int number, std::string text) {
  m_Lines.emplace_back(number, std::move(text));
  ShowNextIfIdle();
  return true;
}

void BJCPresenterView::ShowFront(unsigned ms) {
  std::pair<int, std::string> line = std::move(m_Lines.front());
  m_Lines.pop_front();
  m_LineTimer.Set(ms, false, this, &BJCPresenterView::OnLineTimer, true);
  m_Text.SetText(line.second.c_str());
  m_nCurrentLine = line.first;
  m_Frame.Show(TRUE);
  m_Text.Show(TRUE);
}

int BJCPresenterView::ShowNext() {
  if (m_Lines.empty()) return 0;
  ShowFront(m_Lines.front().first == BJCPresenter::kLineOpeningLast ? 2000 : 5000);
  return 1;
}

void BJCPresenterView::ShowNextIfIdle() {
  if (m_LineTimer.IsEnabled() || m_Lines.empty()) return;
  ShowFront(m_Lines.front().first == BJCPresenter::kLineClosing ? 4000 : 2000);
}

int BJCPresenterView::OnLineTimer(unsigned, unsigned) {
  if (!m_Lines.empty()) {
    const int n = m_nCurrentLine;
    if (n == BJCPresenter::kLineWelcome || n == BJCPresenter::kLineSecond || n == BJCPresenter::kLineFourth ||
        n == BJCPresenter::kLineFifth)
      ShowNext();
    else
      ShowNextIfIdle();
    return 1;
  }
  m_Frame.Show(FALSE);
  m_Text.Show(FALSE);
  // The callbacks may end the tournament and so this window's owner.
  if (m_nCurrentLine == BJCPresenter::kLineOpeningLast) {
    if (m_pOpeningEnd) (*m_pOpeningEnd)();
  } else if (m_nCurrentLine == BJCPresenter::kLineClosing) {
    if (m_pClosingEnd) (*m_pClosingEnd)();
  }
  return 1;
}
