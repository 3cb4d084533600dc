// The recovery of a forgotten password, opened from the login dialog while
// logged out: step 1 asks for the account name and receives its recovery
// question (0x207), step 2 shows the question and sends the answer (0x208), step
// 3 takes the new password and sends it with the name and the answer (0x209).
// Each step repeats its request every 3000 ms, at most three times, until the
// server answers. The answer and the new password are read from their fields for
// each send and never reach the run log.
#pragma once

#include <string>

#include "engine/DXButton.h"
#include "engine/DXCommoBox.h"
#include "engine/DXDialog.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "engine/DXTimer.h"

class CLoginDlg;

// What the three steps share: the background, the two buttons and the request
// cycle (a submit does nothing while a request is under way; the timer repeats it).
class CForgetPassWordStep : public C_DXDialog {
 public:
  static constexpr int kResendMs = 3000;
  static constexpr int kMostSends = 3;

  void Update(int* pElapsedMs) override;
  void OnTimer(UINT* pTimerID) override;

  virtual void Submit() = 0;
  int GetSends() const { return m_nSends; }

 protected:
  // Background, centring and the timer; the caller places its own controls.
  void SetUpStep(CLoginDlg* login, const char* background);
  void AddStepButtons(int nextId, int cancelId, int a, int b);
  // False while a request is under way.
  bool MaySend() const { return m_nSends < 1 || m_nSends > kMostSends; }
  void StartCycle();
  void StopCycle();
  // The step's request, sent again on each repetition.
  virtual void Send() = 0;

  C_DXTGA m_Back;
  C_DXButton m_btnNext, m_btnCancel;
  C_DXTimer m_ResendTimer;
  int m_nSends = 0;
  CLoginDlg* m_pLogin = nullptr;
  int m_nA = 0, m_nB = 0;
};

class CForgetPassWordDlg1 : public CForgetPassWordStep {
 public:
  enum : int { IDC_NEXT = 1201, IDC_CANCEL = 1202, IDC_NAMEBOX = 1203, IDC_NAMESCROLL = 1204, IDC_NAMELIST = 1205,
               IDC_NAMEDROP = 1206 };
  ~CForgetPassWordDlg1() override;
  void ProcessMouse() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override;
  virtual int Init(CLoginDlg* login, int x, int y);

  // Opens the connection manager's socket to the server without a login.
  void SetServer(const std::string& name, const std::string& address, WORD port);
  void AddAccount(const std::string& name);
  void Submit() override;
  void OnAnswer(const std::string& question);

  C_DXCommoBox& GetNameBox() { return m_NameBox; }

 private:
  void Send() override;
  C_DXCommoBox m_NameBox;
  std::string m_strName;
};

class CForgetPassWordDlg2 : public CForgetPassWordStep {
 public:
  enum : int { IDC_NEXT = 1231, IDC_CANCEL = 1232 };
  ~CForgetPassWordDlg2() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override;
  virtual int Init(CLoginDlg* login, int x, int y);

  void SetQuestion(const std::string& question, const std::string& name);
  void Submit() override;
  void OnAnswer(WORD code);

  C_DXTextEditer& QuestionEdit() { return m_QuestionEdit; }
  C_DXTextEditer& AnswerEdit() { return m_AnswerEdit; }
  const std::string& GetName() const { return m_strName; }

 private:
  void Send() override;
  C_DXTextEditer m_QuestionEdit, m_AnswerEdit;
  std::string m_strAnswer, m_strName;
};

class CForgetPassWordDlg3 : public CForgetPassWordStep {
 public:
  enum : int { IDC_NEXT = 1261, IDC_CANCEL = 1262 };
  ~CForgetPassWordDlg3() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override;
  virtual int Init(CLoginDlg* login, int x, int y);

  void SetAccount(const std::string& name, const std::string& answer);
  void Submit() override;
  void OnAnswer(WORD code);

  C_DXTextEditer& NewEdit() { return m_NewEdit; }
  C_DXTextEditer& ConfirmEdit() { return m_ConfirmEdit; }
  const std::string& GetName() const { return m_strName; }
  const std::string& GetAnswer() const { return m_strAnswer; }

 private:
  void Send() override;
  C_DXTextEditer m_NewEdit, m_ConfirmEdit;
  std::string m_strName, m_strAnswer, m_strPassword;
};
