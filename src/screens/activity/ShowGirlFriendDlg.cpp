/*
 * Gives the choice dialog a smaller frame, its own text colours and a smaller choice area, and
 * puts a dimmed panel behind it.
 */
#include "screens/activity/ShowGirlFriendDlg.h"

#include "engine/DirectDraw.h"

BOOL CShowGirlFriendDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_Frame.Load("UIData\\pvd\\comm_dialog\\kuang_s.tgl", FALSE);
  m_Frame.MoveTo(130, 120, FALSE);
  m_crNormal = 0x0B1E36;
  m_crHighlight = 0x0164DD;
  m_Dimmer.CreateEmpty(280, 150, 140, 130, 0);
  m_rcArea = RECT{150, 150, 410, 270};
  return CUIDialog::Create(id, notify, x, y);
}

int CShowGirlFriendDlg::Draw() {
  if (!m_bVisible) return 0;
  // Dimmed first, so what the base draws stays clear.
  if (g_lpDD && g_lpDD->GetBackBuffer()) m_Dimmer.DrawAlpha(g_lpDD->GetBackDesc(), 15);
  return CChooseDialog::Draw();
}
