/*
 * Recovers a lost password in three dialogs: account name, answer to the account's question, new
 * password. In each, Submit checks the input, keeps it in members, sends it and starts a cycle
 * that repeats the request on a timer up to a limit, unless OnAnswer ends it first. A repeat sends
 * the kept values, not what the fields hold by then. A step that succeeds closes with IDC_NEXT;
 * the values the later steps need come in through SetQuestion and SetAccount.
 */
#include "community/ForgetPassWordDlg.h"

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "community/DropListBar.h"
#include "community/LoginDlg.h"
#include "engine/BaseInput.h"
#include "engine/DXListBox.h"
#include "engine/WndWatch.h"
#include "net/NetManager.h"
#include "platform/KeyCodes.h"

namespace {

constexpr COLORREF kForgetTextColour = 0xFFF5CE;
// Ids of the message texts, as LoadResString takes them.
constexpr UINT kForgetNoAnswer = 143;
constexpr UINT kForgetUnknown = 145;
constexpr UINT kForgetWrongAnswer = 146;
constexpr UINT kForgetEmpty = 152;
constexpr UINT kForgetMismatch = 153;
constexpr UINT kForgetBadPassword = 154;
constexpr UINT kForgetDone = 162;
constexpr UINT kForgetRefused = 163;
// With the field limit of 11 set in step 3, a new password has 4 to 11 characters.
constexpr std::size_t kForgetShortest = 4;

void SetUpForgetField(C_DXTextEditer& edit, int width, int height, int x, int y, C_BaseWnd* notify, int limit) {
  edit.Create(width, height, x, y, 0, notify, TRUE);
  edit.SetSize(width, height);
  edit.SetFont("Arial", 400, 12, 0);
  edit.SetTextColor(kForgetTextColour);
  // A limit of 0 leaves the editor's own limit in place, as for the question field, which is
  // read-only.
  if (limit > 0) edit.SetLimitText(limit);
}

bool IsEnterKey(UINT key) { return key == DIK_RETURN || key == DIK_NUMPADENTER; }

// A new password of letters and digits only.
bool IsPlainPassword(const std::string& password) {
  // Bytes above 0x7F lie outside all three ranges and fail. An empty password passes here; the
  // length test in Submit turns it away.
  for (unsigned char c : password)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// May be null, so each caller tests the result and sends nothing without a manager.
CNetManager* ForgetNet() { return g_NetState.m_pNetManager; }

}  // namespace

// ---------------------------------------------------------------------------
// The shared request cycle

void CForgetPassWordStep::SetUpStep(CLoginDlg* login, const char* background) {
  m_pLogin = login;
  SetNotifyWnd(login);
  m_Back.Load(background, FALSE);
  // The size is known only once the picture is loaded. The corner is kept because the steps place
  // their fields and buttons relative to it.
  m_nA = (800 - m_Back.m_nWidth) / 2;
  m_nB = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(m_nA, m_nB, FALSE);
  m_ResendTimer.Create(1, this, kResendMs, TRUE);
  // The timer waits for StartCycle, so nothing is sent before the player submits.
  m_ResendTimer.Stop();
}

void CForgetPassWordStep::AddStepButtons(int nextId, int cancelId, int a, int b) {
  m_btnNext.CreateButton(nextId, this, a + 30, b + 105, "netd\\chat\\forgotpw\\ic-yb.tgl", FALSE);
  m_btnCancel.CreateButton(cancelId, this, a + 129, b + 105, "netd\\chat\\forgotpw\\ic-qx.tgl", FALSE);
}

void CForgetPassWordStep::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_ResendTimer.Update(pElapsedMs);
}

void CForgetPassWordStep::StartCycle() {
  // Counts the request that Submit has just sent.
  m_nSends = 1;
  m_ResendTimer.Start(kResendMs, TRUE);
}

void CForgetPassWordStep::StopCycle() {
  m_ResendTimer.Stop();
  m_nSends = 0;
}

void CForgetPassWordStep::OnTimer(UINT*) {
  // Stopped first, so that it is not running while the message below is shown; it starts again
  // only after a resend.
  m_ResendTimer.Stop();
  // The count starts at 1, so kMostSends repeats follow the first request. With a limit of 3,
  // ticks one to three send again, which makes four requests, and the fourth tick shows the
  // message.
  if (m_nSends <= kMostSends) {
    Send();
    m_ResendTimer.Start(kResendMs, TRUE);
    ++m_nSends;
    return;
  }
  ShowMessage(LoadResString(kForgetNoAnswer), 0);
}

// ---------------------------------------------------------------------------
// Step 1: the account name

CForgetPassWordDlg1::~CForgetPassWordDlg1() = default;

int CForgetPassWordDlg1::Init(CLoginDlg* login, int, int) {
  SetUpStep(login, "netd\\chat\\forgotpw\\diban1.tgl");
  const int a = m_nA, b = m_nB;
  m_NameBox.Create(IDC_NAMEBOX, a + 118, b + 44, 60, 14, this, TRUE);
  auto* drop = new C_DXButton;
  drop->CreateButton(IDC_NAMEDROP, &m_NameBox, a + 197, b + 42, "netd\\chat\\forgotpw\\ic-down.tgl", FALSE);
  auto* list = new C_DXListBox;
  list->Create(IDC_NAMELIST, &m_NameBox, "netd\\chat\\forgotpw\\listmid.tgl", a + 115, b + 60, 3, 0, 0, nullptr);
  list->SetSize(100, 42);
  list->SetFont("Arial", 400, 12, 0);
  list->SetItemColor(kForgetTextColour, -1);
  m_NameBox.SetDropControls(drop, list);
  // Attached after SetDropControls has given the box its list, because the arrows are pinned
  // relative to where the bar then stands.
  AttachDropListBar(*list, {IDC_NAMESCROLL, POINT{a + 196, b + 60}, SIZE{18, 42},
                            "netd\\chat\\forgotpw\\listup.tgl", "netd\\chat\\forgotpw\\listdown.tgl",
                            POINT{a + 196, b + 61}, POINT{a + 196, b + 80}});
  C_DXTextEditer& nameEdit = m_NameBox.GetEdit();
  nameEdit.SetFont("Arial", 400, 12, 0);
  nameEdit.SetTextColor(kForgetTextColour);
  nameEdit.SetLimitText(11);
  AddStepButtons(IDC_NEXT, IDC_CANCEL, a, b);
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_NameBox, &m_btnNext, &m_btnCancel})
    AddChild(child, FALSE);
  return 1;
}

void CForgetPassWordDlg1::OnActivate() {
  C_DXDialog::OnActivate();
  m_NameBox.GetEdit().SetFocus(TRUE);
}

void CForgetPassWordDlg1::SetServer(const std::string& name, const std::string& address, WORD port) {
  if (CNetManager* net = ForgetNet()) net->InitUDPServer(name.c_str(), address.c_str(), port);
}

void CForgetPassWordDlg1::AddAccount(const std::string& name) {
  m_NameBox.AddString(name.c_str(), 0, 0);
  // Selects entry 0, whichever name was just added, and the edit takes that entry's text.
  m_NameBox.SetCurSel(0);
  m_NameBox.GetEdit().SetText(m_NameBox.GetLBText(0));
}

void CForgetPassWordDlg1::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_NEXT: Submit(); break;
    case IDC_CANCEL: EndDialog(IDC_CANCEL); break;
    default: break;
  }
}

void CForgetPassWordDlg1::ProcessMouse() {
  // The base call can run a command that ends this dialog, so the watch is asked before any member
  // is used again.
  const C_WndWatch watch(this);
  C_DXDialog::ProcessMouse();
  // While an input method is composing, Enter and Escape belong to the composition and must not
  // submit or close.
  if (watch.Gone() || g_pInput == nullptr || g_pInput->IsComposing()) return;
  if (g_pInput->IsKeyPressed(DIK_RETURN) || g_pInput->IsKeyPressed(DIK_NUMPADENTER))
    Submit();
  else if (g_pInput->IsKeyPressed(DIK_ESCAPE))
    EndDialog(IDC_CANCEL);
}

void CForgetPassWordDlg1::Send() {
  if (CNetManager* net = ForgetNet()) net->SendForgetPassword1(m_strName);
}

void CForgetPassWordDlg1::Submit() {
  // Asked first, so that a submit that may not send changes neither the kept name nor the login
  // dialog.
  if (!MaySend()) return;
  m_strName = m_NameBox.GetEdit().GetText();
  if (m_strName.empty()) {
    ShowMessage(LoadResString(kForgetEmpty), 0);
    return;
  }
  Send();
  // The login dialog keeps the name too, beyond the life of this step.
  if (m_pLogin) m_pLogin->m_strName = m_strName;
  StartCycle();
}

void CForgetPassWordDlg1::OnAnswer(const std::string& question) {
  // An empty question is taken as an unknown account: the message is shown and the dialog stays
  // open.
  if (question.empty()) {
    ShowMessage(LoadResString(kForgetUnknown), 0);
    return;
  }
  // The question itself is not kept here; step 2 gets it through SetQuestion.
  StopCycle();
  EndDialog(IDC_NEXT);
}

// ---------------------------------------------------------------------------
// Step 2: the answer to the question

CForgetPassWordDlg2::~CForgetPassWordDlg2() = default;

int CForgetPassWordDlg2::Init(CLoginDlg* login, int, int) {
  SetUpStep(login, "netd\\chat\\forgotpw\\xyb-db.tgl");
  const int a = m_nA, b = m_nB;
  SetUpForgetField(m_QuestionEdit, 106, 14, a + 106, b + 35, nullptr, 0);
  m_QuestionEdit.SetReadOnly(TRUE);
  // This field reports to the dialog, so its keys can reach OnKeyDown; the question field is given
  // no window to notify.
  SetUpForgetField(m_AnswerEdit, 106, 14, a + 106, b + 69, this, 20);
  AddStepButtons(IDC_NEXT, IDC_CANCEL, a, b);
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_QuestionEdit, &m_AnswerEdit, &m_btnNext,
                                                            &m_btnCancel})
    AddChild(child, FALSE);
  return 1;
}

void CForgetPassWordDlg2::OnActivate() {
  C_DXDialog::OnActivate();
  m_AnswerEdit.SetFocus(TRUE);
}

void CForgetPassWordDlg2::SetQuestion(const std::string& question, const std::string& name) {
  m_QuestionEdit.SetText(question.c_str());
  // Needed before the first Submit, since the request carries the name along with the answer.
  m_strName = name;
}

void CForgetPassWordDlg2::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_NEXT: Submit(); break;
    case IDC_CANCEL: EndDialog(IDC_CANCEL); break;
    default: break;
  }
}

void CForgetPassWordDlg2::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (*pKey == DIK_ESCAPE)
    EndDialog(IDC_CANCEL);
  else if (IsEnterKey(*pKey))
    Submit();
  else
    C_BaseWnd::OnKeyDown(pKey, pRepeat, pFlags);
}

void CForgetPassWordDlg2::Send() {
  if (CNetManager* net = ForgetNet()) net->SendForgetPassword2(m_strName, m_strAnswer);
}

void CForgetPassWordDlg2::Submit() {
  if (!MaySend()) return;
  m_strAnswer = m_AnswerEdit.GetText();
  // Only emptiness is checked on this side; whether the answer is right comes back as a code in
  // OnAnswer.
  if (m_strAnswer.empty()) {
    ShowMessage(LoadResString(kForgetEmpty), 0);
    return;
  }
  Send();
  if (m_pLogin) m_pLogin->m_strAnswer = m_strAnswer;
  StartCycle();
}

void CForgetPassWordDlg2::OnAnswer(WORD code) {
  // Any code ends the cycle, even one the switch does not know; the dialog then stays open and
  // sends no more by itself.
  StopCycle();
  switch (code) {
    case 0x207: ShowMessage(LoadResString(kForgetUnknown), 0); EndDialog(IDC_CANCEL); break;
    // Success closes without a message, while both failures show their text first and then close
    // as a cancel.
    case 0x208: EndDialog(IDC_NEXT); break;
    case 0x209: ShowMessage(LoadResString(kForgetWrongAnswer), 0); EndDialog(IDC_CANCEL); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Step 3: the new password

CForgetPassWordDlg3::~CForgetPassWordDlg3() = default;

int CForgetPassWordDlg3::Init(CLoginDlg* login, int, int) {
  SetUpStep(login, "netd\\chat\\forgotpw\\fgpw.tgl");
  const int a = m_nA, b = m_nB;
  SetUpForgetField(m_NewEdit, 106, 14, a + 106, b + 35, this, 11);
  SetUpForgetField(m_ConfirmEdit, 106, 13, a + 106, b + 69, this, 11);
  m_NewEdit.SetPasswordChar('*');
  m_ConfirmEdit.SetPasswordChar('*');
  AddStepButtons(IDC_NEXT, IDC_CANCEL, a, b);
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_NewEdit, &m_ConfirmEdit, &m_btnNext,
                                                            &m_btnCancel})
    AddChild(child, FALSE);
  return 1;
}

void CForgetPassWordDlg3::OnActivate() {
  C_DXDialog::OnActivate();
  m_NewEdit.SetFocus(TRUE);
}

void CForgetPassWordDlg3::SetAccount(const std::string& name, const std::string& answer) {
  // Both must be set before Submit, because the last request carries name and answer again with
  // the new password.
  m_strName = name;
  m_strAnswer = answer;
}

void CForgetPassWordDlg3::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_NEXT: Submit(); break;
    case IDC_CANCEL: EndDialog(IDC_CANCEL); break;
    default: break;
  }
}

void CForgetPassWordDlg3::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  if (*pKey == DIK_ESCAPE) {
    EndDialog(IDC_CANCEL);
  } else if (*pKey == DIK_TAB) {
    const bool ctrl = g_pInput && (g_pInput->IsKeyDown(DIK_LCONTROL) || g_pInput->IsKeyDown(DIK_RCONTROL));
    const bool alt = g_pInput && (g_pInput->IsKeyDown(DIK_LMENU) || g_pInput->IsKeyDown(DIK_RMENU));
    // Tab goes from the first field to the second, and from anywhere else to the first. With Ctrl
    // or Alt held, as in Alt+Tab, the focus stays; without an input object no modifier counts as
    // held.
    if (!ctrl && !alt) (m_NewEdit.IsFocus() ? m_ConfirmEdit : m_NewEdit).SetFocus(TRUE);
  } else if (IsEnterKey(*pKey)) {
    Submit();
  } else {
    C_BaseWnd::OnKeyDown(pKey, pRepeat, pFlags);
  }
}

void CForgetPassWordDlg3::Send() {
  if (CNetManager* net = ForgetNet()) net->SendForgetPassword3(m_strName, m_strAnswer, m_strPassword);
}

void CForgetPassWordDlg3::Submit() {
  if (!MaySend()) return;
  m_strPassword = m_NewEdit.GetText();
  // Checked before the comparison, so a bad password gets its own message even when both fields
  // agree: "ab1" is too short, "ab_12" has a character that is not allowed, "ab12" passes.
  if (m_strPassword.size() < kForgetShortest || !IsPlainPassword(m_strPassword)) {
    ShowMessage(LoadResString(kForgetBadPassword), 0);
    return;
  }
  if (m_strPassword != m_ConfirmEdit.GetText()) {
    ShowMessage(LoadResString(kForgetMismatch), 0);
    return;
  }
  Send();
  StartCycle();
}

void CForgetPassWordDlg3::OnAnswer(WORD code) {
  StopCycle();
  // The codes are those of step 2 with other meanings for two of them: 0x208 reports that the
  // change is done before closing, and 0x209 that it was refused.
  switch (code) {
    case 0x207: ShowMessage(LoadResString(kForgetUnknown), 0); EndDialog(IDC_CANCEL); break;
    case 0x208: ShowMessage(LoadResString(kForgetDone), 0); EndDialog(IDC_NEXT); break;
    case 0x209: ShowMessage(LoadResString(kForgetRefused), 0); EndDialog(IDC_CANCEL); break;
    default: break;
  }
}
