/*
 * Loads one picture, centres it and the dialog on the screen, and ends the run with 1 once the
 * frame times summed in Update exceed the show time.
 */
#include "ui/DXBmpBox.h"

#include "engine/DirtyRect.h"

BOOL CDXBmpBox::CreateFromFile(int id, C_BaseWnd* notify, int x, int y, const char* file) {
  m_Picture.Create(file, x, y, FALSE);
  m_Picture.Show(FALSE);
  const SIZE size = m_Picture.GetSize();
  // The centred place replaces x and y: a picture 200 wide on an 800 wide screen gets left 300.
  const int left = (g_rcScreen.right - g_rcScreen.left - size.cx) / 2;
  const int top = (g_rcScreen.bottom - g_rcScreen.top - size.cy) / 2;
  if (!Create(id, notify, left, top)) return 0;
  m_Picture.MoveTo(left, top, TRUE);
  SetSize(size.cx, size.cy);
  m_Picture.SetColorKey(0, 0, TRUE);
  return 1;
}

void CDXBmpBox::OnActivate() {
  C_DXDialog::OnActivate();
  m_Picture.Show(TRUE);
  m_nElapsed = 0;
}

void CDXBmpBox::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  m_nElapsed += static_cast<unsigned>(*pElapsedMs);
  if (m_nElapsed > m_nShowTime) EndDialog(1);
}

int CDXBmpBox::Draw() {
  const int result = C_DXDialog::Draw();
  if (result >= 0) m_Picture.Draw();
  return result;
}
