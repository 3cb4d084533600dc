/*
 * Copies the panel's five settings into check boxes in Init and back on confirming, so cancelling
 * leaves them as they were. Init must run first with a valid panel: it reads the flags through
 * that pointer, and OnCommand writes through it.
 */
#include "community/ChatSystemDlg.h"

#include "community/ChatInterface.h"

CChatSystemDlg::~CChatSystemDlg() = default;

int CChatSystemDlg::Init(CChatInterface* panel, int, int) {
  m_pPanel = panel;
  SetNotifyWnd(panel);
  m_Back.Load("netd\\chat\\system\\diban.tgl", FALSE);
  // Centres the picture on an 800 by 600 screen, whatever position was passed in: one of 200 by
  // 160 stands at (300, 220).
  const int a = (800 - m_Back.m_nWidth) / 2, b = (600 - m_Back.m_nHeight) / 2;
  m_Back.MoveTo(a, b, FALSE);
  for (int i = 0; i < kOptions; ++i)
    m_aOption[i].Create(IDC_FIRSTOPTION + i, this, a + 34, b + 30 + 19 * i, "netd\\chat\\system\\gou.tgl", "", 20, 18, 1);
  m_btnConfirm.CreateButton(IDC_CONFIRM, this, a + 29, b + 126, "netd\\chat\\system\\b-queding.tgl", FALSE);
  m_btnCancel.CreateButton(IDC_CANCEL, this, a + 132, b + 126, "netd\\chat\\system\\button-qx.tgl", FALSE);
  // Box 1 asks for the login dialog by itself: the opposite of the stored flag.
  const int states[kOptions] = {!panel->m_bNoAutoLogin, panel->m_bShowOnlineOnly, panel->m_bLoginNotify,
                                panel->m_bPopupMessage, panel->m_bChatSound};
  for (int i = 0; i < kOptions; ++i) m_aOption[i].SetCheck(states[i] ? 1 : 0);
  AddChild(&m_Back, FALSE);
  for (C_DXCheckRadio& box : m_aOption) AddChild(&box, FALSE);
  AddChild(&m_btnConfirm, FALSE);
  AddChild(&m_btnCancel, FALSE);
  return 1;
}

void CChatSystemDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case IDC_CONFIRM:
      m_pPanel->m_bNoAutoLogin = m_aOption[0].GetCheck() ? 0 : 1;
      m_pPanel->m_bShowOnlineOnly = m_aOption[1].GetCheck() ? 1 : 0;
      m_pPanel->m_bLoginNotify = m_aOption[2].GetCheck() ? 1 : 0;
      m_pPanel->m_bPopupMessage = m_aOption[3].GetCheck() ? 1 : 0;
      m_pPanel->m_bChatSound = m_aOption[4].GetCheck() ? 1 : 0;
      // Saved after all five flags are set, so that the stored data has the new values.
      m_pPanel->SaveLoginData();
      EndDialog(IDC_CONFIRM);
      break;
    case IDC_CANCEL: EndDialog(IDC_CANCEL); break;
    default: break;
  }
}

void CFaceImageListBox::PageUp() {
  C_DXListBoxEx::PageUp();
  --m_nIndex;
}

void CFaceImageListBox::PageDown() {
  C_DXListBoxEx::PageDown();
  ++m_nIndex;
}

int CFaceImageListBox::Select(int index) {
  SetCurSel(index);
  m_nIndex = index;
  return 1;
}
