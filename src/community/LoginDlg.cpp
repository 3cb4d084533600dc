/*
 * Runs the login dialog of the chat panel: it reads account name and password, has the panel
 * connect and send them, and waits a limited time for the answer. Init must run first, since it
 * stores the panel pointer that the login and cancel paths use without a check. An attempt starts
 * m_LoginTimer; then either OnLoginAnswer stops it with a result or OnTimer asks whether to try
 * again. Password recovery runs as up to three modal steps on top, and the answers reach the open
 * step through the OnForgetAnswer methods.
 */
#include "community/LoginDlg.h"

#include <vector>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "engine/ProgramFolder.h"
#include "community/ChatInterface.h"
#include "community/DropListBar.h"
#include "community/ForgetPassWordDlg.h"
#include "engine/BaseInput.h"
#include "engine/DXListBox.h"
#include "engine/WndWatch.h"
#include "net/NetMessages.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Shell.h"

namespace {

constexpr COLORREF kLoginTextColour = 0xFFF5CE;
// Text ids for LoadResString: 142 when the name is empty, 143 when an attempt did not go out, 144
// on a refusal, 680 when the wait runs out, 681 on success.
constexpr UINT kLoginEmptyNameString = 142;
constexpr UINT kLoginFailedString = 143;
constexpr UINT kLoginRefusedString = 144;
constexpr UINT kLoginNoAnswerString = 680;
constexpr UINT kLoginDoneString = 681;

}  // namespace

CLoginDlg::~CLoginDlg() = default;

// Places everything relative to the background, centred on an 800 by 600 screen. With a background
// of 240 by 180, a is 280 and b is 210, so the login button stands at 310, 306. The two int
// arguments are ignored.
int CLoginDlg::Init(CChatInterface* panel, int, int) {
  m_pPanel = panel;
  SetNotifyWnd(panel);
  m_Back.Load("netd\\chat\\login\\diban.tgl", FALSE);
  const int a = (800 - m_Back.m_nWidth) / 2, b = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(a, b, FALSE);
  m_btnLogin.CreateButton(IDC_LOGIN, this, a + 30, b + 96, "netd\\chat\\login\\login.tgl", FALSE);
  m_PasswordEdit.Create(88, 14, a + 121, b + 50, IDC_PASSWORD, this, TRUE);
  m_PasswordEdit.SetSize(88, 14);
  m_PasswordEdit.SetLimitText(10);
  m_PasswordEdit.SetFont("Arial", 400, 12, 0);
  m_PasswordEdit.SetTextColor(kLoginTextColour);
  m_PasswordEdit.SetPasswordChar('*');
  m_btnCancel.CreateButton(IDC_CANCEL, this, a + 129, b + 96, "netd\\chat\\login\\cancel.tgl", FALSE);
  m_btnForget.CreateButton(IDC_FORGET, this, a + 129, b + 121, "netd\\chat\\login\\forgetpw.tgl", FALSE);
  m_btnRegister.CreateButton(IDC_REGISTER, this, a + 30, b + 121, "netd\\chat\\login\\joinwell.tgl", FALSE);
  m_NoAutoCheck.Create(IDC_NOAUTO, this, a + 35, b + 75, "netd\\chat\\login\\gou.tgl", "", 7, 7, 1);

  m_NameBox.Create(IDC_NAMEBOX, a + 121, b + 26, 88, 14, this, TRUE);
  auto* drop = new C_DXButton;
  drop->CreateButton(IDC_NAMEDROP, &m_NameBox, a + 198, b + 25, "netd\\chat\\login\\ic-down.tgl", FALSE);
  // The list has to be created before the bar below is attached, because the bar takes its height
  // from list->GetSize().
  auto* list = new C_DXListBox;
  list->Create(IDC_NAMELIST, &m_NameBox, "netd\\chat\\login\\listmid.tgl", a + 116, b + 44, 2, 0, 0, nullptr);
  list->SetItemColor(kLoginTextColour, -1);
  m_NameBox.SetDropControls(drop, list);
  // The bar as high as the list and as wide as its arrows, which stand at its top
  // and its foot.
  AttachDropListBar(*list, {IDC_NAMESCROLL, POINT{a + 116, b + 44}, SIZE{0, list->GetSize().cy},
                            "netd\\chat\\login\\listup.tgl", "netd\\chat\\login\\listdown.tgl", std::nullopt, std::nullopt});
  C_DXTextEditer& nameEdit = m_NameBox.GetEdit();
  nameEdit.SetFont("Arial", 400, 12, 0);
  nameEdit.SetTextColor(kLoginTextColour);
  nameEdit.SetLimitText(11);
  // The name field's keys come to the dialog, as the password field's do: Enter
  // in either field logs in.
  nameEdit.SetNotifyWnd(this);
  for (const std::string& name : panel->m_astrAccounts) m_NameBox.AddString(name.c_str(), 0, 0);
  // The first remembered account is preselected, and m_strName gets it too, so Cancel has a name
  // to pass on even when no attempt was made.
  if (!panel->m_astrAccounts.empty()) {
    m_NameBox.SetCurSel(0);
    nameEdit.SetText(panel->m_astrAccounts.front().c_str());
    m_strName = panel->m_astrAccounts.front();
  } else {
    m_strName.clear();
  }
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_PasswordEdit, &m_NameBox, &m_btnLogin,
                                                            &m_btnCancel, &m_btnForget, &m_NoAutoCheck, &m_btnRegister})
    AddChild(child, FALSE);
  m_NoAutoCheck.SetCheck(panel->m_bNoAutoLogin ? 1 : 0);
  m_LoginTimer.Create(1, this, kLoginWaitMs, TRUE);
  // Stopped right after creation: the wait should count only from an attempt.
  m_LoginTimer.Stop();
  return 1;
}

void CLoginDlg::OnActivate() {
  C_DXDialog::OnActivate();
  FocusField(1);
}

// m_nFocus is 1 for the name field and 2 for the password field; ProcessMouse reads it to decide
// where Tab goes next.
void CLoginDlg::FocusField(int field) {
  m_nFocus = field;
  if (field == 1)
    m_NameBox.GetEdit().SetFocus(TRUE);
  else
    m_PasswordEdit.SetFocus(TRUE);
}

BOOL CLoginDlg::DoLogin() {
  QEMMSG_LOGIN_SelfLogin login;
  // Kept in a member because the answer comes later, and OnLoginAnswer must remember the name that
  // was sent, not what the field holds by then.
  m_strName = m_NameBox.GetEdit().GetText();
  login.name = m_strName;
  login.password = m_PasswordEdit.GetText();
  m_nNoAutoLogin = m_NoAutoCheck.GetCheck();
  if (m_strName.empty()) {
    ShowMessage(LoadResString(kLoginEmptyNameString), 0);
    return FALSE;
  }
  std::vector<BYTE> msg = login.Write();
  const BOOL sent = m_pPanel->ConnectAndLogin(msg.data());
  // The written message contains the password, so its bytes are wiped whether or not the send
  // succeeded.
  WipeNetBytes(msg.data(), msg.size());
  return sent;
}

void CLoginDlg::Attempt() {
  if (DoLogin())
    m_LoginTimer.Start(kLoginWaitMs, TRUE);
  else
    ShowMessage(LoadResString(kLoginFailedString), 0);
}

// A refusal leaves the dialog open for another attempt. Any other code besides OK only stops the
// timer.
void CLoginDlg::OnLoginAnswer(WORD result) {
  m_LoginTimer.Stop();
  if (result == QEM_LOGIN_OK) {
    m_pPanel->RememberAccount(m_strName, "", m_nNoAutoLogin);
    ShowMessage(LoadResString(kLoginDoneString), 0);
    // The panel's pointer is cleared before the dialog ends, so the panel does not keep pointing
    // at a closing dialog.
    m_pPanel->m_pLoginDlg = nullptr;
    EndDialog(0);
  } else if (result == QEM_LOGIN_REFUSED) {
    ShowMessage(LoadResString(kLoginRefusedString), 0);
  }
}

void CLoginDlg::OnTimer(UINT* pTimerID) {
  if (*pTimerID != 1) return;
  // Stopped before the question, so that the timer does not fire again while the message is open.
  m_LoginTimer.Stop();
  if (ShowMessage(LoadResString(kLoginNoAnswerString), 4) == 6) {
    DoLogin();
    // Restarted whatever DoLogin returned: if the resend did not go out, the question comes again
    // after another kLoginWaitMs.
    m_LoginTimer.Start(kLoginWaitMs, TRUE);
    return;
  }
  m_pPanel->Logout();
  EndDialog(IDC_CANCEL);
}

// Logs out first, which also drops a login still waiting for its answer. The check box is read
// afresh, while m_strName stays as last stored.
void CLoginDlg::Cancel() {
  m_pPanel->Logout();
  m_nNoAutoLogin = m_NoAutoCheck.GetCheck();
  m_pPanel->RememberAccount(m_strName, "", m_nNoAutoLogin);
  EndDialog(IDC_CANCEL);
}

void CLoginDlg::Register() { plat::Spawn(RegistrationCommand()); }

void CLoginDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_LOGIN: Attempt(); break;
    case IDC_CANCEL: Cancel(); break;
    case IDC_FORGET: RunRecovery(); break;
    case IDC_REGISTER: Register(); break;
    default: break;
  }
}

void CLoginDlg::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  // Enter is used up here and does not reach the base class.
  if (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER) {
    Attempt();
    return;
  }
  C_BaseWnd::OnKeyDown(pKey, pRepeat, pFlags);
}

void CLoginDlg::OnLButtonUp(UINT* pFlags, POINT* pPoint) { C_BaseWnd::OnLButtonUp(pFlags, pPoint); }

void CLoginDlg::ProcessMouse() {
  const C_WndWatch watch(this);
  C_DXDialog::ProcessMouse();
  // The base call can run a handler that ends this dialog, so no member may be touched before the
  // watch is asked.
  if (watch.Gone() || g_pInput == nullptr) return;
  const bool ctrl = g_pInput->IsKeyDown(DIK_LCONTROL) || g_pInput->IsKeyDown(DIK_RCONTROL);
  const bool alt = g_pInput->IsKeyDown(DIK_LMENU) || g_pInput->IsKeyDown(DIK_RMENU);
  // Tab with Ctrl or Alt held is left alone, as Alt+Tab belongs to Windows.
  if (g_pInput->IsKeyPressed(DIK_TAB) && !ctrl && !alt) FocusField(m_nFocus == 1 ? 2 : 1);
  if (g_pInput->IsKeyPressed(DIK_ESCAPE)) Cancel();
}

void CLoginDlg::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_LoginTimer.Update(pElapsedMs);
  // The open recovery step is updated here besides the screen stack, so its
  // resend timer runs faster than the frame time.
  const C_WndWatch watch(this);
  for (C_BaseWnd* step : std::initializer_list<C_BaseWnd*>{m_pForget1, m_pForget2, m_pForget3}) {
    if (step) step->Update(pElapsedMs);
    // A step's update may destroy this dialog; the remaining pointers in the list could then be
    // stale, so the loop stops.
    if (watch.Gone()) return;
  }
}

// The question is stored even if step 1 has closed, because RunRecovery hands it to step 2. The
// other two answers are dropped when their step is not open.
void CLoginDlg::OnForgetAnswer1(const std::string& question) {
  m_strQuestion = question;
  if (m_pForget1) m_pForget1->OnAnswer(m_strQuestion);
}
void CLoginDlg::OnForgetAnswer2(WORD code) {
  if (m_pForget2) m_pForget2->OnAnswer(code);
}
void CLoginDlg::OnForgetAnswer3(WORD code) {
  if (m_pForget3) m_pForget3->OnAnswer(code);
}

void CLoginDlg::RunRecovery() {
  // Requests go to the server of "server.dat" without a login.
  std::string name, address;
  WORD port = 0;
  CChatInterface::ReadServerDat(name, address, port);
  // Raised for the whole series of steps and lowered once at the end; a return added in between
  // would leave the count too high.
  ++g_nChatModal;
  int result = 0;
  {
    CForgetPassWordDlg1 step1;
    step1.Init(this, 300, 220);
    step1.SetServer(name, address, port);
    if (m_pPanel)
      for (const std::string& account : m_pPanel->m_astrAccounts) step1.AddAccount(account);
    m_pForget1 = &step1;
    result = step1.DoModal();
    // Cleared before step1 goes out of scope, since Update and OnForgetAnswer1 would otherwise
    // call a destroyed dialog. Steps 2 and 3 follow the same rule.
    m_pForget1 = nullptr;
  }
  if (result == CForgetPassWordDlg1::IDC_NEXT) {
    CForgetPassWordDlg2 step2;
    step2.Init(this, 300, 220);
    m_pForget2 = &step2;
    step2.SetQuestion(m_strQuestion, m_strName);
    result = step2.DoModal();
    m_pForget2 = nullptr;
  }
  if (result == CForgetPassWordDlg2::IDC_NEXT) {
    CForgetPassWordDlg3 step3;
    step3.Init(this, 300, 220);
    step3.SetAccount(m_strName, m_strAnswer);
    m_pForget3 = &step3;
    step3.DoModal();
    m_pForget3 = nullptr;
  }
  --g_nChatModal;
}
