// CToyDlg, the money roll of the wealth and bad-luck spirits: a thin screen around
// the board's rolling money counter, which shows the gain or loss and moves the
// money while it rolls. Keys and clicks are dropped until the counter is done; the
// first one after settles the money on exactly the money before the screen plus
// the amount (within the money's limit) and closes the screen.
#pragma once

#include "screens/activity/NewCounterDlg.h"
#include "screens/common/GameHeadBase.h"
#include "ui/UIDialog.h"

class CToyDlg : public CDXDialog {
 public:
  CToyDlg();

  // No background of its own.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override { CDXDialog::ProcessMouse(); }
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  // Ignored until the counter is done; then settles the money and ends the run.
  void EndDialog(int code) override;
  // The start of the run: the total takes the counter's amount.
  void OnActivate() override;

  CS_Game_Head_Base m_Panel;
  CNewCounterDlg m_Counter;
  int m_nTotal = 0;  // the money at construction, plus the amount once the run starts
};
