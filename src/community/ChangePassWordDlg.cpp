/*
 * Runs the password change form: it places three masked fields and two buttons over a centred
 * background, checks the input and sends the request. One timer links the steps: Submit starts it,
 * each expiry goes back through Submit while repetitions remain, and OnResult stops it and ends
 * the dialog. Init has to run first, since it creates the fields, buttons and timer that the other
 * methods use.
 */
#include "community/ChangePassWordDlg.h"

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "community/ChatInterface.h"
#include "net/NetManager.h"

namespace {

// A COLORREF holds red in its low byte, so this is red 206, green 245, blue 255.
constexpr COLORREF kChangePwdTextColour = 0xFFF5CE;
constexpr UINT kChangePwdNoAnswer = 143;
constexpr UINT kChangePwdMismatch = 153;
constexpr UINT kChangePwdTooShort = 154;
constexpr UINT kChangePwdDone = 162;
constexpr UINT kChangePwdRefused = 163;
constexpr std::size_t kChangePwdShortest = 4;

void SetupPasswordField(C_DXTextEditer& edit, int x, int y, C_BaseWnd* notify) {
  edit.Create(103, 14, x, y, 0, notify, TRUE);
  edit.SetSize(103, 14);
  edit.SetFont("Arial", 400, 12, 0);
  edit.SetTextColor(kChangePwdTextColour);
  edit.SetPasswordChar('*');
  edit.SetLimitText(11);
}

}  // namespace

CChangePassWordDlg::~CChangePassWordDlg() = default;

int CChangePassWordDlg::Init(CChatInterface* panel, int, int) {
  m_pPanel = panel;
  SetNotifyWnd(panel);
  m_Back.Load("netd\\chat\\password\\diban.tgl", FALSE);
  // The background must be loaded by now, because its size centres the form on 800 by 600: a width
  // of 240 would give a = 280 and put the fields at x = 389.
  const int a = (800 - m_Back.m_nWidth) / 2, b = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(a, b, FALSE);
  SetupPasswordField(m_OldEdit, a + 109, b + 39, this);
  SetupPasswordField(m_NewEdit, a + 109, b + 66, this);
  SetupPasswordField(m_ConfirmEdit, a + 109, b + 94, this);
  m_btnChange.CreateButton(IDC_CHANGE, this, a + 30, b + 119, "netd\\chat\\password\\xiugai.tgl", FALSE);
  m_btnClose.CreateButton(IDC_CLOSE, this, a + 129, b + 119, "netd\\chat\\password\\guanbi.tgl", FALSE);
  m_ResendTimer.Create(1, this, kResendMs, TRUE);
  m_ResendTimer.Stop();
  for (C_BaseWnd* child : std::initializer_list<C_BaseWnd*>{&m_Back, &m_OldEdit, &m_NewEdit, &m_ConfirmEdit,
                                                            &m_btnChange, &m_btnClose})
    AddChild(child, FALSE);
  return 1;
}

void CChangePassWordDlg::OnActivate() {
  C_DXDialog::OnActivate();
  m_OldEdit.SetFocus(TRUE);
}

void CChangePassWordDlg::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  // The timer is not among the children added in Init, so the elapsed time is passed to it here;
  // without this no repetition would come.
  m_ResendTimer.Update(pElapsedMs);
}

void CChangePassWordDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_CHANGE: Submit(); break;
    case IDC_CLOSE: EndDialog(IDC_CLOSE); break;
    default: break;
  }
}

void CChangePassWordDlg::Submit() {
  const std::string oldPassword = m_OldEdit.GetText(), newPassword = m_NewEdit.GetText();
  if (newPassword.size() < kChangePwdShortest || oldPassword.size() < kChangePwdShortest) {
    ShowMessage(LoadResString(kChangePwdTooShort), 0);
    return;
  }
  if (newPassword != m_ConfirmEdit.GetText()) {
    ShowMessage(LoadResString(kChangePwdMismatch), 0);
    return;
  }
  if (CNetManager* net = g_NetState.m_pNetManager) net->SendChangePassword(oldPassword, newPassword);
  m_ResendTimer.Start(kResendMs, TRUE);
  m_btnClose.Enable(FALSE);
}

// Counting from zero, expiries at 3, 6, 9 and 12 seconds send again; the one at 15 seconds reports
// that no answer came and enables the close button.
void CChangePassWordDlg::OnTimer(UINT*) {
  m_ResendTimer.Stop();
  if (m_nResends < kMostResends) {
    Submit();
    m_ResendTimer.Start(kResendMs, TRUE);
    ++m_nResends;
    return;
  }
  m_nResends = 0;
  ShowMessage(LoadResString(kChangePwdNoAnswer), 0);
  m_btnClose.Enable(TRUE);
}

void CChangePassWordDlg::OnResult(int bOk) {
  m_ResendTimer.Stop();
  ShowMessage(LoadResString(bOk ? kChangePwdDone : kChangePwdRefused), 0);
  EndDialog(0);
}
