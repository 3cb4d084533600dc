/*
 * Keeps a column of row windows it owns and places, draws and feeds the mouse to only the
 * m_nRowsShown rows from m_nFirstVisible on. Keys move the selection through a ListCursor, and
 * AfterMove() then brings the bar, the row places and the reports in line. Clicks and bar moves
 * arrive as messages in WindowProc(). OnSelect() and the notifications can run code that ends the
 * list, so what follows them asks a C_WndWatch first. The text list recolours labels from
 * OnSelect() and needs m_nPrevSel set before that call.
 */
#include "ui/DXListBoxEx.h"

#include <algorithm>

#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"
#include "engine/ListCursor.h"

CDXListBoxEx::CDXListBoxEx() = default;

CDXListBoxEx::~CDXListBoxEx() {
  for (CLBITEMEX* row : m_aRows) delete row;
  m_aRows.clear();
  delete m_pScrollBar;
}

// ---------------------------------------------------------------------------
// Creation, size and placement

BOOL CDXListBoxEx::Create(int id, C_BaseWnd* notify, const char* background, int rows, int hMargin, int vMargin) {
  if (!C_BaseWnd::Create(id, notify, 0, 0)) return FALSE;
  for (CLBITEMEX* row : m_aRows) delete row;
  m_aRows.clear();
  SetNotifyWnd(notify);
  if (background && *background) LoadBackground(background);
  m_nRowsShown = rows;
  m_nHMargin = hMargin;
  m_nVMargin = vMargin;
  // Reads the row count, both margins and the window's size, so it runs after all of them are set.
  RecalcRowSize();
  if (m_pScrollBar) {
    m_pScrollBar->SetPage(m_nRowsShown);
    m_pScrollBar->SetRange(0, GetCount());
  }
  return TRUE;
}

// A list showing no rows gives its one row place the whole height.
void CDXListBoxEx::RecalcRowSize() {
  // The vertical margin counts twice, the horizontal one once, on the left. Height 200 with margin
  // 10 and 7 rows gives 180 / 7 = 25 pixels a row; the 5 left over stay free below the last row.
  const int inner = m_nHeight - 2 * m_nVMargin;
  m_nRowHeight = m_nRowsShown > 0 ? inner / m_nRowsShown : inner;
  m_nRowWidth = m_nWidth - m_nHMargin;
}

void CDXListBoxEx::Resize(int width, int height) {
  CDXDialog::Resize(width, height);
  RecalcRowSize();
  // OnLButtonDown() tests this rectangle to give or drop the focus, so it has to follow the new
  // size.
  m_rcWnd = RECT{m_nX, m_nY, m_nX + m_nWidth, m_nY + m_nHeight};
}

void CDXListBoxEx::SetRows(int rows) {
  m_nRowsShown = rows;
  m_nFirstVisible = 0;
  if (m_pScrollBar) m_pScrollBar->SetPage(rows);
  // Must come before LayoutItems(), which spaces the rows by m_nRowHeight.
  RecalcRowSize();
  LayoutItems();
  Invalidate();
}

void CDXListBoxEx::MoveList(int x, int y) {
  CDXDialog::MoveTo(x, y, TRUE);
  LayoutItems();
}

BOOL CDXListBoxEx::SetScrollBar(C_DXScrollBar* bar) {
  if (bar == nullptr) return 0;
  // Setting the bar already held keeps it; a different one replaces and deletes the old.
  if (bar != m_pScrollBar) delete m_pScrollBar;
  m_pScrollBar = bar;
  // The bar's WM_HSCROLL then reaches WindowProc(), which scrolls the rows and passes the move on.
  bar->SetNotifyWnd(this);
  bar->SetHorizontal(FALSE);
  bar->SetPage(m_nRowsShown);
  bar->SetRange(0, GetCount());
  return 1;
}

template <class F>
void CDXListBoxEx::ForEachShown(F&& f) {
  const int end = std::min(m_nFirstVisible + m_nRowsShown, GetCount());
  // With first row 8, 5 shown and 10 in the list this visits 8 and 9. The count is asked again on
  // each pass, so a callback that takes rows out cannot lead the index past the end.
  for (int i = std::max(m_nFirstVisible, 0); i < end && i < GetCount(); ++i) f(i, m_aRows[static_cast<std::size_t>(i)]);
}

void CDXListBoxEx::LayoutItems() {
  ForEachShown([&](int i, CLBITEMEX* row) {
    // The offset counts from the first visible row: with row 3 on top and rows 30 high, row 5 lies
    // 60 pixels below the top margin. Rows outside the shown range keep their old place, so hit
    // tests have to be limited to that range too.
    row->MoveTo(m_nX + m_nHMargin, m_nY + m_nVMargin + (i - m_nFirstVisible) * m_nRowHeight, TRUE);
    row->SetSelected(i == m_nCurSel);
  });
  Invalidate();
}

void CDXListBoxEx::UpdateScrollRange() {
  if (m_pScrollBar) m_pScrollBar->SetRange(0, GetCount());
  LayoutItems();
}

void CDXListBoxEx::OnScroll() {
  if (m_pScrollBar == nullptr) return;
  // The bar's position is itself a row index. The selection stays as it is, so the selected row
  // can scroll out of sight.
  m_nFirstVisible = m_pScrollBar->GetPos();
  LayoutItems();
}

// ---------------------------------------------------------------------------
// Rows

BOOL CDXListBoxEx::InsertItem(CLBITEMEX* row, int index) {
  if (row == nullptr) return 0;
  // The row's click messages are answered in WindowProc(), which looks the row up in m_aRows.
  row->SetNotifyWnd(this);
  if (index < 0 || index > GetCount()) index = GetCount();
  m_aRows.insert(m_aRows.begin() + index, row);
  UpdateScrollRange();
  return 1;
}

CLBITEMEX* CDXListBoxEx::GetItem(int index) const {
  return index >= 0 && index < GetCount() ? m_aRows[static_cast<std::size_t>(index)] : nullptr;
}

int CDXListBoxEx::FindItem(CLBITEMEX* row) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_aRows[static_cast<std::size_t>(i)]->IsEqual(row)) return i;
  return -1;
}

int CDXListBoxEx::HitTest(POINT pt) const {
  const int end = std::min(m_nFirstVisible + m_nRowsShown, GetCount());
  for (int i = std::max(m_nFirstVisible, 0); i < end; ++i) {
    CLBITEMEX* row = m_aRows[static_cast<std::size_t>(i)];
    const RECT rc = row->GetRowRect();
    if (row->IsVisible() && PtInRect(&rc, pt)) return i;
  }
  return -1;
}

void CDXListBoxEx::TakeOut(int index, bool bDelete) {
  if (index < 0 || index >= GetCount()) return;
  CLBITEMEX* row = m_aRows[static_cast<std::size_t>(index)];
  m_aRows.erase(m_aRows.begin() + index);
  // The row is already erased, so GetCount() is the reduced count here. The cursor corrects
  // m_nCurSel and m_nFirstVisible in the list itself.
  ListCursor{m_nCurSel, m_nFirstVisible, m_nRowsShown, GetCount()}.Removed(index);
  if (m_pScrollBar) m_pScrollBar->SetPos(m_nFirstVisible);
  UpdateScrollRange();
  Invalidate();
  // Deleted last, once the layout no longer meets the row; with bDelete false the caller has to
  // delete it.
  if (bDelete) delete row;
}

void CDXListBoxEx::DeleteItem(int index) { TakeOut(index, true); }
void CDXListBoxEx::RemoveItem(int index) { TakeOut(index, false); }

void CDXListBoxEx::Emptied(bool bDelete) {
  std::vector<CLBITEMEX*> rows;
  // The rows leave m_aRows first, so the layout below runs on an empty list and no deleted row can
  // be reached through it.
  rows.swap(m_aRows);
  m_nCurSel = -1;
  m_nFirstVisible = 0;
  m_nPrevSel = 0;
  UpdateScrollRange();
  Invalidate();
  if (bDelete)
    for (CLBITEMEX* row : rows) delete row;
}

void CDXListBoxEx::RemoveAll() { Emptied(true); }
void CDXListBoxEx::RemoveAllKeep() { Emptied(false); }

// ---------------------------------------------------------------------------
// Selection

int CDXListBoxEx::Notify(UINT message, LPARAM l) {
  // Only the low 16 bits of the id are sent: 0x12345 arrives as 0x2345.
  WPARAM w = LOWORD(static_cast<DWORD>(m_nID));
  return SendNotify(&message, &w, &l);
}

void CDXListBoxEx::Selected() {
  if (m_bModal) return;
  const C_WndWatch watch(this);
  OnSelect(m_nCurSel);
  // OnSelect() may have ended the list; its members are read again only if it is still there.
  if (!watch.Gone()) Notify(MSG_LISTBOXEX_SELECT, m_nCurSel);
}

// The selected row comes to the top as far as the rows allow.
BOOL CDXListBoxEx::SetCurSel(int index) {
  if (index < 0 || index >= GetCount()) return 0;
  m_nPrevSel = m_nCurSel;
  m_nCurSel = index;
  // A row already on top needs no scrolling, but the rows are still laid out when the selection
  // changed, as LayoutItems() sets their selected look.
  if (index != m_nFirstVisible) {
    ListCursor{m_nCurSel, m_nFirstVisible, m_nRowsShown, GetCount()}.ScrollToTop(index);
    LayoutItems();
  } else if (m_nPrevSel != m_nCurSel) {
    LayoutItems();
  }
  if (m_pScrollBar) m_pScrollBar->SetPos(m_nFirstVisible);
  // Reports even when the index was selected before, unlike a click in WindowProc(). It stays last
  // because its handlers may end the list.
  Selected();
  return 1;
}

void CDXListBoxEx::AfterMove() {
  if (m_pScrollBar) m_pScrollBar->SetPos(m_nFirstVisible);
  LayoutItems();
  Selected();
}

// Each move remembers the selection it leaves, so that the row left behind loses
// its selected look.
void CDXListBoxEx::MoveBy(bool (ListCursor::*move)()) {
  // Read before the move, since the cursor writes straight into m_nCurSel. A move that answers
  // false leaves m_nPrevSel alone and reports nothing.
  const int old = m_nCurSel;
  ListCursor cursor{m_nCurSel, m_nFirstVisible, m_nRowsShown, GetCount()};
  if (!(cursor.*move)()) return;
  m_nPrevSel = old;
  AfterMove();
}

void CDXListBoxEx::PageUp() { MoveBy(&ListCursor::PageUp); }
void CDXListBoxEx::PageDown() { MoveBy(&ListCursor::PageDown); }
void CDXListBoxEx::LineUp() { MoveBy(&ListCursor::LineUp); }
void CDXListBoxEx::LineDown() { MoveBy(&ListCursor::LineDown); }

void CDXListBoxEx::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (g_pFocusWnd != this) return;
  switch (*pKey) {
    case DIK_HOME: MoveBy(&ListCursor::Home); break;
    case DIK_END: MoveBy(&ListCursor::End); break;
    case DIK_UP: LineUp(); break;
    case DIK_DOWN: LineDown(); break;
    case DIK_PRIOR: PageUp(); break;
    case DIK_NEXT: PageDown(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Reports of the rows

BOOL CDXListBoxEx::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  const C_WndWatch watch(this);
  switch (*pMsg) {
    case WM_HSCROLL:
      OnScroll();
      if (!watch.Gone() && m_pScrollBar) Notify(MSG_LISTBOXEX_SCROLL, m_pScrollBar->GetPos());
      return 1;
    case MSG_BUTTON_HOVER:
      OnHover(*pW, *pL);
      return 1;
    case MSG_LISTBOXEX_RELEASE:
    case MSG_LISTBOXEX_DBLCLK: {
      // Only a report of one of its own rows is read; a row taken out meanwhile
      // no longer counts.
      auto* row = reinterpret_cast<CLBITEMEX*>(*pL);
      // The address from lParam is only compared until it is found here, so a row deleted since
      // its report is not dereferenced.
      if (std::find(m_aRows.begin(), m_aRows.end(), row) == m_aRows.end()) return 0;
      // Goes by IsEqual(), so among equal rows the index of the first one is reported.
      const int index = FindItem(row);
      if (index < 0) return 0;
      if (*pMsg == MSG_LISTBOXEX_DBLCLK) {
        m_nCurSel = index;
        OnItemDblClk(index);
        if (!watch.Gone()) Notify(MSG_LISTBOXEX_DBLCLK, m_nCurSel);
        return 1;
      }
      // A click on the row already selected skips the selection report but still gives the click
      // report below.
      if (index != m_nCurSel) {
        m_nPrevSel = m_nCurSel;
        m_nCurSel = index;
        OnSelect(index);
        // Checked after the virtual call and again after the notification, as either may end the
        // list before OnItemClick().
        if (watch.Gone()) return 1;
        Notify(MSG_LISTBOXEX_SELECT, m_nCurSel);
        if (watch.Gone()) return 1;
      }
      OnItemClick(index);
      if (!watch.Gone()) Notify(MSG_LISTBOXEX_RELEASE, index);
      return 1;
    }
    default: return C_BaseWnd::WindowProc(pMsg, pW, pL);
  }
}

// ---------------------------------------------------------------------------
// Frame, mouse and the modal run

void CDXListBoxEx::ProcessMouse() {
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  // The rows take the press that ended a modal run too: their reports come next frame.
  for (int i = std::max(m_nFirstVisible, 0); !watch.Gone() && i < m_nFirstVisible + m_nRowsShown && i < GetCount(); ++i)
    m_aRows[static_cast<std::size_t>(i)]->ProcessMouse();
  // The bar gets the mouse only when there is something to scroll: with 5 rows shown, from the
  // sixth row on. Draw() paints it regardless.
  if (!watch.Gone() && m_pScrollBar && GetCount() > m_nRowsShown) m_pScrollBar->ProcessMouse();
}

int CDXListBoxEx::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  ForEachShown([](int, CLBITEMEX* row) { row->Draw(); });
  if (m_pScrollBar) m_pScrollBar->Draw();
  return 0;
}

// While modal any click ends the run with the selection held, but one in the
// column of the scroll bar's arrows; a click inside takes the focus.
void CDXListBoxEx::OnLButtonDown(UINT*, POINT* pPoint) {
  if (m_bModal) {
    bool onBar = false;
    if (m_pScrollBar) {
      const C_DXButton* up = m_pScrollBar->GetPrevButton();
      // The column runs from the top arrow down by the list's height: an arrow at (300, 100), 16
      // wide, in a list 200 high covers x 300 to 315 and y 100 to 299, as PtInRect leaves out the
      // right and bottom edges.
      const RECT column{up->m_nX, up->m_nY, up->m_nX + up->m_nWidth, up->m_nY + m_nHeight};
      onBar = PtInRect(&column, *pPoint);
    }
    if (!onBar) EndDialog(m_nCurSel);
  }
  if (PtInRect(&m_rcWnd, *pPoint))
    SetFocus(TRUE);
  else if (g_pFocusWnd == this)
    SetFocus(FALSE);
}

int CDXListBoxEx::DoModal() {
  m_nPrevSel = m_nCurSel;
  int before = m_nCurSel;
  // With nothing selected a click also ends the run with -1, the same result that puts the earlier
  // selection back.
  return RunListModal(*this, m_bModal, before, -1);
}

// ---------------------------------------------------------------------------
// CDXTextListBox

CDXTextListBox::CDXTextListBox() = default;

template <class F>
void CDXTextListBox::ForEachTextRow(F&& f) {
  for (int i = 0; i < GetCount(); ++i)
    if (CTextItem* row = TextRow(i)) f(row->GetLabel());
}

BOOL CDXTextListBox::AddString(const char* text, int width, int height, int index) {
  auto* row = new CTextItem;
  row->Create(text, width, height, 0, 0, this);
  row->GetLabel().SetTextColor(m_crText);
  // Uses the font kept by SetFont(), so rows added later match the ones already there.
  row->GetLabel().SetFont(m_strFace.c_str(), m_nWeight, m_nFontHeight, m_nFontWidth);
  return InsertRow(row, index);
}

void CDXTextListBox::SetTextColor(COLORREF colour) {
  m_crText = colour;
  // The selected row takes this colour too; RecolourCurrent() gives it the selected colour again.
  ForEachTextRow([&](C_DXStaticText& label) { label.SetTextColor(colour); });
}

void CDXTextListBox::SetSelectColor(COLORREF colour) {
  m_crSelect = colour;
  RecolourCurrent();
}

void CDXTextListBox::RecolourCurrent() {
  if (CTextItem* row = TextRow(m_nCurSel)) row->GetLabel().SetTextColor(m_crSelect);
}

void CDXTextListBox::SetFont(const char* face, int weight, int height, int width) {
  m_strFace = face ? face : "";
  m_nWeight = weight;
  m_nFontHeight = height;
  m_nFontWidth = width;
  ForEachTextRow([&](C_DXStaticText& label) { label.SetFont(face, weight, height, width); });
}

void CDXTextListBox::SetAlign(int flags) {
  // The flags are not kept, so rows added afterwards need another call; the same holds for
  // SetCharSpace().
  ForEachTextRow([&](C_DXStaticText& label) { label.SetAlign(flags); });
}

void CDXTextListBox::SetCharSpace(int n) {
  ForEachTextRow([&](C_DXStaticText& label) { label.SetCharSpace(n); });
}

void CDXTextListBox::SetRowColor(COLORREF colour, int index) {
  if (CTextItem* row = TextRow(index)) row->GetLabel().SetTextColor(colour);
}

void CDXTextListBox::SetItemText(int index, const char* text) {
  if (CTextItem* row = TextRow(index)) row->GetLabel().SetText(text);
}

const char* CDXTextListBox::GetItemText(int index) const {
  CTextItem* row = TextRow(index);
  return row ? row->GetText().c_str() : nullptr;
}

void CDXTextListBox::OnSelect(int) {
  // The old row goes first: when the same row is selected again, m_nPrevSel equals m_nCurSel and
  // the selected colour has to win. A previous index outside the list is skipped.
  if (CTextItem* row = TextRow(m_nPrevSel)) row->GetLabel().SetTextColor(m_crText);
  RecolourCurrent();
}

// ---------------------------------------------------------------------------
// CDXImageListBox

BOOL CDXImageListBox::AddImage(const char* file, int index) {
  auto* row = new CImageItem;
  row->Create(file, 0, 0, FALSE);
  // From here the list owns the row and deletes it with the others.
  return InsertRow(row, index);
}
