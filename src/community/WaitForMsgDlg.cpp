/*
 * Builds a message box from a background, the caller's text and one button, centred on an 800 by
 * 600 screen, and closes it with IDC_CANCEL when that button is pressed; other commands are
 * ignored.
 */
#include "community/WaitForMsgDlg.h"

CWaitForMsgDlg::~CWaitForMsgDlg() = default;

int CWaitForMsgDlg::Init(C_BaseWnd*, int, int, const std::string& text) {
  m_Back.Load("netd\\Net\\single\\lutavent\\duihuakuang.tgl", FALSE);
  const int a = (800 - m_Back.m_nWidth) / 2, b = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(a, b, FALSE);
  m_Text.Create(text.c_str(), 220, 100, a + 40, b + 20, 0, nullptr);
  // No notify window: the button reports to the box itself.
  m_btnCancel.CreateButton(IDC_CANCEL, this, a + 120, b + 100, "netd\\Net\\single\\lutavent\\icon-quxiao.tgl", FALSE);
  AddChild(&m_Back, FALSE);
  AddChild(&m_Text, FALSE);
  AddChild(&m_btnCancel, FALSE);
  return 1;
}

void CWaitForMsgDlg::OnCommand(WPARAM* pW, LPARAM*) {
  if (LOWORD(*pW) == IDC_CANCEL) EndDialog(IDC_CANCEL);
}
