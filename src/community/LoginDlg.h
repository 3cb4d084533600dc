// CLoginDlg: the modal dialog in which the player logs in to the community
// server: the remembered account names in a drop-down, the password, the box that
// keeps the dialog from opening by itself when the board is entered, and log in,
// cancel, forgotten password and register. The panel runs it and hands it the
// login answer. The password is read from its field for each attempt and is
// never kept.
#pragma once

#include <string>

#include "engine/DXButton.h"
#include "engine/DXCheckRadio.h"
#include "engine/DXCommoBox.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "engine/DXTimer.h"

class CChatInterface;
class CForgetPassWordDlg1;
class CForgetPassWordDlg2;
class CForgetPassWordDlg3;

class CLoginDlg : public C_DXDialog {
 public:
  enum : int {
    IDC_NAMEBOX = 1001,
    IDC_NAMEDROP = 1002,
    IDC_NAMELIST = 1003,
    IDC_NAMESCROLL = 1004,
    IDC_LOGIN = 1005,
    IDC_CANCEL = 1006,
    IDC_FORGET = 1007,
    IDC_REGISTER = 1008,
    IDC_PASSWORD = 1009,
    IDC_NOAUTO = 1010,
  };
  static constexpr int kLoginWaitMs = 10000;

  ~CLoginDlg() override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  void OnActivate() override;
  virtual int Init(CChatInterface* panel, int x, int y);

  // The server's 0x202 (its result code) while the dialog runs.
  void OnLoginAnswer(WORD result);
  void OnForgetAnswer1(const std::string& question);
  void OnForgetAnswer2(WORD code);
  void OnForgetAnswer3(WORD code);

  // One attempt: TRUE when the login message went out.
  BOOL DoLogin();

  C_DXCommoBox& GetNameBox() { return m_NameBox; }
  C_DXTextEditer& GetPasswordEdit() { return m_PasswordEdit; }
  C_DXCheckRadio& GetNoAutoCheck() { return m_NoAutoCheck; }
  C_DXTimer& GetLoginTimer() { return m_LoginTimer; }
  const std::string& GetName() const { return m_strName; }
  int GetFocusField() const { return m_nFocus; }

  // The forgotten-password recovery (button 1007): its three steps run one after
  // the other while each ends with its next button.
  void RunRecovery();
  CForgetPassWordDlg1* GetForget1() const { return m_pForget1; }
  CForgetPassWordDlg2* GetForget2() const { return m_pForget2; }
  CForgetPassWordDlg3* GetForget3() const { return m_pForget3; }

 private:
  // The recovery steps keep the name and the answer here for the next step.
  friend class CForgetPassWordDlg1;
  friend class CForgetPassWordDlg2;

  void Attempt();
  void Cancel();
  void Register();
  void FocusField(int field);

  std::string m_strAnswer;
  std::string m_strName;
  C_DXCommoBox m_NameBox;
  C_DXTGA m_Back;
  C_DXTextEditer m_PasswordEdit;
  C_DXButton m_btnLogin, m_btnCancel, m_btnForget, m_btnRegister;
  C_DXCheckRadio m_NoAutoCheck;
  CChatInterface* m_pPanel = nullptr;
  int m_nNoAutoLogin = 0;
  C_DXTimer m_LoginTimer;
  std::string m_strQuestion;
  int m_nFocus = 1;
  CForgetPassWordDlg1* m_pForget1 = nullptr;
  CForgetPassWordDlg2* m_pForget2 = nullptr;
  CForgetPassWordDlg3* m_pForget3 = nullptr;
};
