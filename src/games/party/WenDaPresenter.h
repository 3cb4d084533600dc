// The quiz's host: WenDaPresenter turns the quiz's events into numbered lines (the
// number being the text's string number), and WenDaPresenterView, the party games'
// host view with the quiz's line numbers, shows them. It calls back once the
// introduction (line 632) or the closing announcement (643 or 644) has been shown.
#pragma once

#include "games/party/PartyHostView.h"

class WenDaPresenter : public PartyHost {
 public:
  enum : int { kLinePlayerWins = 643, kLineComputerWins = 644 };

  void PlayerWins();
  void ComputerWins();
  void OnRight() {}
  void OnWrong() {}
};

class WenDaPresenterView : public PartyHostView {
 public:
  enum : int { kLineIntroLast = 632 };

  // The quiz's lines: 629 and 630 are followed at once; the text at y + 62.
  WenDaPresenterView()
      : PartyHostView(HostLineNumbers{629, 630, kLineIntroLast, WenDaPresenter::kLinePlayerWins,
                                      WenDaPresenter::kLineComputerWins},
                      HostTextPlace{62, true}) {}

  // The quiz's name for ShowNext.
  void ShowNextLine() { ShowNext(); }
};
