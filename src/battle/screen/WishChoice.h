// CDXWishChoice: a two-button question popup of the battle (its text is set by
// the caller). It ends with the id of the pressed button, or with the first
// button's id (1) when nobody answers within 30 seconds.
#pragma once

#include <string>

#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTimer.h"

class CDXWishChoice : public C_DXDialog {
 public:
  enum : int { ID_FIRST = 1, ID_SECOND = 0 };
  static constexpr unsigned kAnswerMs = 30000;

  CDXWishChoice();
  ~CDXWishChoice() override;

  // x and y are not used: the popup stands near the middle of the screen. 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  void OnActivate() override;

  void SetText(const std::string& text);
  void EnableButtons(BOOL bEnable);

  C_DXTGA& Panel() { return m_tgaPanel; }
  C_DXStaticText& Message() { return m_txtMessage; }
  C_DXButton& FirstButton() { return m_btnFirst; }
  C_DXButton& SecondButton() { return m_btnSecond; }

 private:
  int m_bEnabled = 1;
  C_DXTGA m_tgaPanel;
  C_DXStaticText m_txtMessage;
  C_DXButton m_btnFirst;
  C_DXButton m_btnSecond;
  C_DXTimer m_Timer;
};
