// COqeTestDialog: the developer's launcher of the party games: four text buttons
// (also keys 1 to 4) start the eating contest, the rock-paper-scissors
// tournament, the quiz or the party-game hall directly, each run to its end before
// the launcher takes input again. It shows the countdown view, never started. No
// screen of the game opens it, and it has no button that closes it.
#pragma once

#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "games/party/ClockView.h"

class COqeTestDialog : public C_DXDialog {
 public:
  enum { ID_DELICACIES = 1001, ID_BAOJIANCHUI = 1002, ID_WENDA = 1003, ID_MAIN = 1004 };

  COqeTestDialog() = default;
  ~COqeTestDialog() override = default;

  // Returns 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void OnCommand(WPARAM*, LPARAM*) override {}

  virtual void OnDelicacies();
  virtual void OnBaoJianChui();
  virtual void OnWenDa();
  virtual void OnMain();

  C_DXButton& GetButton(int i) { return m_aButton[i]; }
  CClockView& GetClock() { return m_Clock; }

 private:
  // The four launch operations through the table of virtual operations.
  void ClickDelicacies() { OnDelicacies(); }
  void ClickBaoJianChui() { OnBaoJianChui(); }
  void ClickWenDa() { OnWenDa(); }
  void ClickMain() { OnMain(); }

  CClockView m_Clock;
  C_DXButton m_aButton[4];
};
