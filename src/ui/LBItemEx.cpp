/*
 * List box rows that wrap a label or a picture and tell their list about clicks. The base class
 * turns a button press or double click inside the row's rectangle into a queued notification
 * carrying the row's pointer. Each concrete row forwards moving, mouse processing and drawing to
 * its inner control, and must keep its own position and size in step with it, because hit tests
 * use the row's values.
 */
#include "ui/LBItemEx.h"

#include "engine/MessageBuffer.h"
#include "ui/DXListBoxEx.h"

// ---------------------------------------------------------------------------
// CLBITEMEX

CLBITEMEX::~CLBITEMEX() {
  // Its reports carry the row itself: nobody may read them once it is gone.
  if (C_MessageBuffer::IsAlive()) g_MessageBuffer.DropSentBy(this);
}

RECT CLBITEMEX::GetRowRect() {
  const SIZE size = GetSize();
  return RECT{m_nX, m_nY, m_nX + size.cx, m_nY + size.cy};
}

void CLBITEMEX::Report(UINT message, const POINT& p) {
  // PtInRect leaves out the right and bottom edges: with rows 20 high from y = 0, a press at y =
  // 20 belongs to the second row only.
  const RECT rc = GetRowRect();
  if (!PtInRect(&rc, p)) return;
  WPARAM w = 0;
  LPARAM l = reinterpret_cast<LPARAM>(this);
  PostNotify(&message, &w, &l);
}

void CLBITEMEX::OnLButtonDown(UINT*, POINT* pPoint) { Report(MSG_LISTBOXEX_RELEASE, *pPoint); }
void CLBITEMEX::OnLButtonDblClk(UINT*, POINT* pPoint) { Report(MSG_LISTBOXEX_DBLCLK, *pPoint); }

// ---------------------------------------------------------------------------
// CTextItem

BOOL CTextItem::Create(const char* text, int width, int height, int x, int y, C_BaseWnd* notify) {
  C_BaseWnd::Create(0, notify, x, y);
  const BOOL made = m_Label.Create(text, width, height, x, y, 0, notify);
  // GetRowRect works from this size, so without it presses and hovering would not match the
  // label's area.
  SetSize(width, height);
  return made;
}

BOOL CTextItem::MoveTo(int x, int y, BOOL bRedraw) {
  C_BaseWnd::MoveTo(x, y, bRedraw);
  m_Label.MoveTo(x, y, bRedraw);
  m_rcWnd = *m_Label.GetRect();
  return 1;
}

void CTextItem::ProcessMouse() {
  CLBITEMEX::ProcessMouse();
  m_Label.ProcessMouse();
}

int CTextItem::Draw() { return m_Label.Draw(); }

// Entering and leaving the row recolour it; the list's current row then takes the
// selected colour again.
void CTextItem::OnMouseMove(UINT*, POINT* pPoint) {
  const RECT rc = GetRowRect();
  const int inside = PtInRect(&rc, *pPoint) ? 1 : 0;
  // Colours change only when the mouse crosses the row's edge, not on every move within it.
  if (inside == m_bHover) return;
  m_bHover = inside;
  auto* list = dynamic_cast<CDXTextListBox*>(m_pNotifyWnd);
  if (list == nullptr) return;
  m_Label.SetTextColor(inside ? list->GetHoverColor() : list->GetTextColor());
  list->RecolourCurrent();
}

// A null or a row of another class fails the cast and is never less. Text compares character by
// character, so "Item10" sorts before "Item2".
bool CTextItem::IsLess(CLBITEMEX* other) {
  auto* row = dynamic_cast<CTextItem*>(other);
  return row && GetText() < row->GetText();
}

bool CTextItem::IsEqual(CLBITEMEX* other) {
  auto* row = dynamic_cast<CTextItem*>(other);
  return row && GetText() == row->GetText();
}

// ---------------------------------------------------------------------------
// CImageItem

BOOL CImageItem::Create(const char* file, int x, int y, BOOL bReload) {
  // The base version is called directly because the override would also move the picture, which is
  // not created yet.
  C_BaseWnd::MoveTo(x, y, FALSE);
  const BOOL loaded = m_Picture.Create(file, x, y, bReload);
  m_Picture.SetColorKey(0, 0, TRUE);
  m_strFile = file ? file : "";
  // The row takes its size from the loaded picture, so this has to follow its Create.
  const SIZE size = m_Picture.GetSize();
  SetSize(size.cx, size.cy);
  return loaded;
}

BOOL CImageItem::MoveTo(int x, int y, BOOL bRedraw) {
  C_BaseWnd::MoveTo(x, y, bRedraw);
  m_Picture.MoveTo(x, y, bRedraw);
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  return 1;
}

void CImageItem::ProcessMouse() {
  CLBITEMEX::ProcessMouse();
  m_Picture.ProcessMouse();
}

int CImageItem::Draw() { return m_Picture.Draw(); }

bool CImageItem::IsEqual(CLBITEMEX* other) {
  auto* row = dynamic_cast<CImageItem*>(other);
  return row && m_strFile == row->m_strFile;
}
