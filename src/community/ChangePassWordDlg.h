// CChangePassWordDlg: the logged-in player changes the account's password. The
// old password, the new one and its confirmation are checked here, then sent to
// the community server (0x205); the request repeats every 3000 ms until the
// panel hands over the server's answer or the repetitions run out. Passwords
// are read from the fields for each send and never kept.
#pragma once

#include "engine/DXButton.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "engine/DXTimer.h"

class CChatInterface;

class CChangePassWordDlg : public C_DXDialog {
 public:
  enum : int { IDC_CHANGE = 2001, IDC_CLOSE = 2002 };
  static constexpr int kResendMs = 3000;
  static constexpr int kMostResends = 4;

  ~CChangePassWordDlg() override;
  void Update(int* pElapsedMs) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  void OnActivate() override;
  virtual int Init(CChatInterface* panel, int x, int y);

  // Checks the fields and sends the change; nothing is sent for a bad input.
  void Submit();
  // The server's answer: accepted (0x20B) or not.
  void OnResult(int bOk);

  C_DXTextEditer& OldEdit() { return m_OldEdit; }
  C_DXTextEditer& NewEdit() { return m_NewEdit; }
  C_DXTextEditer& ConfirmEdit() { return m_ConfirmEdit; }
  C_DXButton& CloseButton() { return m_btnClose; }

 private:
  C_DXTGA m_Back;
  C_DXTextEditer m_OldEdit, m_NewEdit, m_ConfirmEdit;
  C_DXButton m_btnChange, m_btnClose;
  C_DXTimer m_ResendTimer;
  int m_nResends = 0;
  CChatInterface* m_pPanel = nullptr;
};
