// CWaitForMsgDlg: the small modal box shown while the game waits for another
// player's answer to an accepted invitation, with one cancel button. The opener
// ends it with its own code when the answer comes; the cancel ends it with 2301.
#pragma once

#include <string>

#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"

class CWaitForMsgDlg : public C_DXDialog {
 public:
  enum : int { IDC_CANCEL = 2301 };

  ~CWaitForMsgDlg() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // The first three are not used: the box centres itself. Returns 1.
  virtual int Init(C_BaseWnd* unused, int x, int y, const std::string& text);

  const C_DXStaticText& Text() const { return m_Text; }

 private:
  C_DXTGA m_Back;
  C_DXStaticText m_Text;
  C_DXButton m_btnCancel;
};
