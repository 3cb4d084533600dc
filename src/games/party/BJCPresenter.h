// The rock-paper-scissors host: BJCPresenter composes the host's numbered lines
// (the number is the text's string number; some lines are formats filled with
// contestant names) and says them; BJCPresenterView, the party games' host view
// with the tournament's line numbers, shows them and calls back once the opening
// (line 654) or the closing (line 655) has been shown.
#pragma once

#include <string>

#include "games/party/PartyHostView.h"

class CBaoJianChuiGame;
class CBaoJianChuiGameUI;

class BJCPresenter : public PartyHost {
 public:
  enum : int {
    kLineWelcome = 650, kLineSecond = 651, kLineFourth = 652, kLineFifth = 653, kLineOpeningLast = 654,
    kLineClosing = 655, kLineNames = 656
  };

  void Init(CBaoJianChuiGameUI* bout, CBaoJianChuiGame* game) {
    m_pBout = bout;
    m_pGame = game;
  }
  // Text 655 with the name of the bout screen's winner.
  void SayClosing();
  // Text 656 with the names of contestants 0 to 3 (the opening's third line).
  std::string NamesLine(int textNumber) const;
  void SayOpening1();
  void SayOpening2();
  void SayOpening3();
  void SayOpening4();
  void SayOpening5();

 private:
  CBaoJianChuiGameUI* m_pBout = nullptr;
  CBaoJianChuiGame* m_pGame = nullptr;
};

// The opening's lines 650 to 653 are followed at once; the text at y + 60.
class BJCPresenterView : public PartyHostView {
 public:
  BJCPresenterView()
      : PartyHostView(HostLineNumbers{BJCPresenter::kLineWelcome, BJCPresenter::kLineFifth,
                                      BJCPresenter::kLineOpeningLast, BJCPresenter::kLineClosing,
                                      BJCPresenter::kLineClosing},
                      HostTextPlace{60, false}) {}
};
