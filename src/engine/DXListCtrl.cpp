/*
 * Shows a grid of child windows taken from one unordered vector of cells, each of which knows its
 * absolute row and column and holds a content object that can drop and rebuild its window. The
 * view is m_nRows by m_nColumns cells, starting at m_nFirstRow and m_nFirstColumn. Keys and the
 * scroll bar change that start, and Refresh then brings windows and places into line with it. A
 * press remembers a cell and a release on the same cell makes the click, which runs the hooks
 * before the notify window is told. Input goes only to windows in view.
 */
#include "engine/DXListCtrl.h"

#include <algorithm>

#include "engine/DXButton.h"
#include "engine/DirtyRect.h"
#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"

C_DXListCtrl::C_DXListCtrl() { m_nType = WNDTYPE_LISTCTRL; }

C_DXListCtrl::~C_DXListCtrl() { DeleteAll(); }

// ---------------------------------------------------------------------------
// The grid's shape

BOOL C_DXListCtrl::Create(int id, C_BaseWnd* notify, int x, int y, int width, int height, int rows, int columns) {
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  // This zeroes the shape and lets go of the scroll bar, so the shape is set after it and
  // SetScrollBar has to follow Create.
  DeleteAll();
  m_nRows = rows;
  m_nColumns = columns;
  m_nWidth = width;
  m_nHeight = height;
  ComputeCellSizes();
  m_rcWnd = RECT{x, y, x + width, y + height};
  return 1;
}

// A width of 320 with 3 columns and a gap of 10 gives (320 - 20) / 3 = 100 each. The columns all
// become equal, so widths set one by one are lost, also when SetGap calls this.
void C_DXListCtrl::ComputeCellSizes() {
  if (m_nColumns > 0)
    m_aColumnWidths.assign((std::size_t)m_nColumns, (m_nWidth - (m_nColumns - 1) * m_nGap) / m_nColumns);
  if (m_nRows > 0) m_nRowHeight = (m_nHeight - (m_nRows - 1) * m_nGap) / m_nRows;
}

void C_DXListCtrl::SetGap(int gap) {
  m_nGap = gap;
  ComputeCellSizes();
}

// The difference goes to the columns after it, shared out evenly.
BOOL C_DXListCtrl::SetColumnWidth(int index, int width) {
  // The last column has none after it to take up the difference, and refusing it keeps k above 0.
  if (index < 0 || index >= m_nColumns || width > m_nWidth || index == m_nColumns - 1) return 0;
  int& column = m_aColumnWidths[(std::size_t)index];
  if (column == width) return 1;
  const int d = width - column, k = m_nColumns - 1 - index;
  column = width;
  const int share = d / k;
  for (int i = index + 1; i < m_nColumns; ++i) m_aColumnWidths[(std::size_t)i] -= share;
  // Hands out what the division left over, one pixel a column. Widening column 1 of four 100-wide
  // columns to 105 gives d = 5, k = 2 and share = 2; the rest of 1 goes to column 2, leaving 97
  // and 98.
  if (share > 0)
    for (int i = index + 1, rest = d - share * k; rest > 0 && i < m_nColumns; ++i, --rest)
      m_aColumnWidths[(std::size_t)i] -= 1;
  return 1;
}

// An index past the end appends. Cells at or right of the new column move one to the right,
// keeping their windows: inserting at 1 turns column 1 into 2, and m_nColumnsInUse becomes at
// least 3.
BOOL C_DXListCtrl::InsertColumn(int index, int width) {
  if (index < 0 || width <= 0) return 0;
  index = std::min(index, m_nColumns);
  ++m_nColumns;
  m_aColumnWidths.insert(m_aColumnWidths.begin() + index, width);
  for (CLCItem* cell : m_aCells) {
    if (cell->m_nColumn >= index) ++cell->m_nColumn;
    m_nColumnsInUse = std::max(m_nColumnsInUse, cell->m_nColumn + 1);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Cells

int C_DXListCtrl::InsertItem(C_BaseWnd* wnd, int row, int column) {
  // The row may lie beyond the rows shown, since m_nRowsInUse grows with it and the bar then
  // reaches it; the column has to be there or in use already.
  if (wnd == nullptr || row < 0 || column < 0 || column >= std::max(m_nColumns, m_nColumnsInUse)) return -1;
  CLCItem::C_Contain* contain = CLCItem::MakeContain(wnd->GetType());
  if (contain == nullptr) return -1;
  if (!contain->Attach(wnd, TRUE)) {
    delete contain;
    return -1;
  }
  m_aCells.push_back(new CLCItem(row, column, contain));
  m_nRowsInUse = std::max(m_nRowsInUse, row + 1);
  m_nColumnsInUse = std::max(m_nColumnsInUse, column + 1);
  PlaceCentred(wnd, row, column, 0, 0);
  wnd->SetNotifyWnd(this);
  UpdateScrollRange();
  // The answer is a position in m_aCells, which drops by one when RemoveItem takes out an earlier
  // cell.
  return GetCellCount() - 1;
}

BOOL C_DXListCtrl::RemoveItem(int row, int column) {
  if (row < 0 || column < 0 || row > m_nRows || column >= m_nColumns) return 0;
  for (auto it = m_aCells.begin(); it != m_aCells.end(); ++it) {
    CLCItem* cell = *it;
    // Row and column are absolute here, unlike in GetCell. InsertItem allows several windows in
    // one cell, and only the one inserted first is removed.
    if (cell->m_nRow != row || cell->m_nColumn != column) continue;
    // The release compares against this pointer, so it must not outlive the cell.
    if (m_pPressedCell == cell) m_pPressedCell = nullptr;
    m_aCells.erase(it);
    delete cell;
    return 1;
  }
  return 0;
}

void C_DXListCtrl::DeleteAll() {
  m_aColumnWidths.clear();
  m_pPressedCell = nullptr;
  for (CLCItem* cell : m_aCells) delete cell;
  m_aCells.clear();
  if (m_bBarMouse) delete m_pScrollBar;
  m_pScrollBar = nullptr;
  m_bBarMouse = 0;
  m_nRows = m_nColumns = m_nRowsInUse = m_nColumnsInUse = 0;
  m_nFirstRow = m_nFirstColumn = 0;
}

// Takes a position in the view and adds the scroll offset: with row 5 first, row 2 finds the cell
// whose m_nRow is 7. An empty place gives nullptr.
CLCItem* C_DXListCtrl::GetCell(int row, int column) const {
  if (row < 0 || column < 0 || row >= m_nRows || column >= m_nColumns) return nullptr;
  const int r = m_nFirstRow + row, c = m_nFirstColumn + column;
  for (CLCItem* cell : m_aCells)
    if (cell->m_nRow == r && cell->m_nColumn == c) return cell;
  return nullptr;
}

int C_DXListCtrl::CountLiveWindows() const {
  return (int)std::count_if(m_aCells.begin(), m_aCells.end(),
                            [](CLCItem* cell) { return cell->m_pContain->GetWnd() != nullptr; });
}

bool C_DXListCtrl::InView(const CLCItem& cell) const {
  return cell.m_nRow >= m_nFirstRow && cell.m_nRow < m_nFirstRow + m_nRows && cell.m_nColumn >= m_nFirstColumn &&
         cell.m_nColumn < m_nFirstColumn + m_nColumns;
}

// The top-left corner of a cell, counted from a first row and column.
POINT C_DXListCtrl::CellOrigin(int row, int column, int firstRow, int firstColumn) const {
  int x = m_nX;
  // Widths belong to places in the view, not to absolute columns: with column 2 first, the left
  // edge of column 4 lies after the widths of places 0 and 1 and two gaps.
  for (int c = firstColumn; c < column; ++c) x += m_nGap + Width(c - firstColumn);
  return POINT{x, m_nY + (m_nGap + m_nRowHeight) * (row - firstRow)};
}

// A window larger than its cell gets a negative offset and hangs over evenly on both sides.
void C_DXListCtrl::PlaceCentred(C_BaseWnd* wnd, int row, int column, int firstRow, int firstColumn) {
  const POINT origin = CellOrigin(row, column, firstRow, firstColumn);
  const SIZE size = wnd->GetSize();
  wnd->MoveTo(origin.x + (Width(column - firstColumn) - size.cx) / 2,
              origin.y + (m_nRowHeight - size.cy) / 2, TRUE);
}

// Cells far from the rows in view lose their windows; cells near them get theirs
// back (the grid is their notify window, as when they were inserted); the cells in
// view are placed. A button that leaves the view under the mouse lets go of it,
// since only the windows in view take input.
void C_DXListCtrl::Refresh() {
  // With row 10 first and 5 rows shown, rows 10 - kNearRows to 14 + kNearRows keep their windows.
  // Columns do not count here, so a near row keeps even the windows scrolled out sideways.
  const int nearFirst = std::max(0, m_nFirstRow - kNearRows), nearEnd = m_nFirstRow + m_nRows + kNearRows;
  for (CLCItem* cell : m_aCells) {
    CLCItem::C_Contain& content = *cell->m_pContain;
    if (cell->m_nRow < nearFirst || cell->m_nRow >= nearEnd) {
      content.Release();
      continue;
    }
    if (content.GetWnd() == nullptr && content.Create()) content.GetWnd()->SetNotifyWnd(this);
    C_BaseWnd* wnd = content.GetWnd();
    if (wnd == nullptr) continue;
    if (InView(*cell))
      PlaceCentred(wnd, cell->m_nRow, cell->m_nColumn, m_nFirstRow, m_nFirstColumn);
    else if (wnd == C_DXButton::m_pHotButton)
      static_cast<C_DXButton*>(wnd)->LeaveMouse();
  }
}

// ---------------------------------------------------------------------------
// The scroll bar

BOOL C_DXListCtrl::SetScrollBar(C_DXScrollBar* bar, int offset) {
  if (bar == nullptr) return 0;
  if (m_bBarMouse && m_pScrollBar != bar) delete m_pScrollBar;
  // Must be read before SetNotifyWnd below. A bar that reports to nobody yet becomes the grid's
  // own, which passes it the mouse and deletes it; a bar that already has a notify window is only
  // used.
  m_bBarMouse = bar->GetNotifyWnd() == nullptr;
  m_pScrollBar = bar;
  m_nScrollOffset = offset;
  bar->SetNotifyWnd(this);
  bar->SetPos(0);
  UpdateScrollRange();
  PlaceScrollBar();
  return 1;
}

// The bar reaches every row (or column) in use.
void C_DXListCtrl::UpdateScrollRange() {
  if (m_pScrollBar == nullptr) return;
  const bool horizontal = m_pScrollBar->IsHorizontal();
  const int shown = horizontal ? m_nColumns : m_nRows, used = horizontal ? m_nColumnsInUse : m_nRowsInUse;
  if (used > shown) {
    m_pScrollBar->SetPage(shown);
    m_pScrollBar->SetRange(0, used);
  } else {
    m_pScrollBar->SetPage(0);
    m_pScrollBar->SetRange(0, 0);
  }
}

void C_DXListCtrl::PlaceScrollBar() {
  if (m_pScrollBar == nullptr) return;
  if (m_pScrollBar->IsHorizontal())
    m_pScrollBar->MoveTo(m_rcWnd.left, m_rcWnd.bottom + m_nScrollOffset, TRUE);
  else
    m_pScrollBar->MoveTo(m_rcWnd.right + m_nScrollOffset, m_rcWnd.top, TRUE);
}

void C_DXListCtrl::FollowScrollBar() {
  if (m_pScrollBar == nullptr) return;
  if (m_pScrollBar->IsHorizontal())
    m_nFirstColumn = m_pScrollBar->GetPos();
  else
    m_nFirstRow = m_pScrollBar->GetPos();
  Refresh();
  AddDirtyRect(&m_rcWnd);
}

// The arguments are not needed, as the position is read from the bar itself, for both directions.
void C_DXListCtrl::OnHScroll(UINT, UINT, LPARAM) { FollowScrollBar(); }

// ---------------------------------------------------------------------------
// Row moves

void C_DXListCtrl::AfterRowMove() {
  Refresh();
  AddDirtyRect(&m_rcWnd);
  // A horizontal bar counts columns, so a row move must leave it alone.
  if (m_pScrollBar && !m_pScrollBar->IsHorizontal()) m_pScrollBar->SetPos(m_nFirstRow);
}

void C_DXListCtrl::ScrollHome() {
  m_nFirstRow = 0;
  AfterRowMove();
}

void C_DXListCtrl::ScrollEnd() {
  m_nFirstRow = std::max(0, m_nRowsInUse - m_nRows);
  AfterRowMove();
}

void C_DXListCtrl::LineUp() {
  if (m_nFirstRow > 0) --m_nFirstRow;
  AfterRowMove();
}

void C_DXListCtrl::LineDown() {
  if (m_nFirstRow < m_nRowsInUse - m_nRows) ++m_nFirstRow;
  AfterRowMove();
}

void C_DXListCtrl::PageUp() {
  if (m_nFirstRow > 0) m_nFirstRow = std::max(0, m_nFirstRow - m_nRows);
  AfterRowMove();
}

void C_DXListCtrl::PageDown() {
  // With row 4 first, 5 rows shown and 12 in use, min(9, 7) stops at 7, so the last page is full.
  // The outer max keeps 0 when fewer rows are in use than shown.
  m_nFirstRow = std::max(0, std::min(m_nFirstRow + m_nRows, m_nRowsInUse - m_nRows));
  AfterRowMove();
}

// ---------------------------------------------------------------------------
// Window operations

void C_DXListCtrl::SetFocus(BOOL bFocus) {
  // Focus is given up only when the grid holds it, so a press outside the grid does not take it
  // from another window.
  if (bFocus)
    C_BaseWnd::SetFocus(TRUE);
  else if (g_pFocusWnd == this)
    C_BaseWnd::SetFocus(FALSE);
}

BOOL C_DXListCtrl::MoveTo(int x, int y, BOOL bInvalidate) {
  // Taken before the base class moves the grid. Live windows shift by this difference, in view or
  // not, so they keep their arrangement.
  const int dx = x - m_nX, dy = y - m_nY;
  C_DXDialog::MoveTo(x, y, bInvalidate);
  for (CLCItem* cell : m_aCells)
    if (C_BaseWnd* wnd = cell->m_pContain->GetWnd()) wnd->MoveTo(wnd->GetX() + dx, wnd->GetY() + dy, bInvalidate);
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  PlaceScrollBar();
  return 1;
}

BOOL C_DXListCtrl::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) { return C_BaseWnd::WindowProc(pMsg, pW, pL); }

// Walked by index: a cell's window may scroll the grid or remove cells.
template <class F>
void C_DXListCtrl::ForEachWindowInView(F&& f) {
  // The size and the view are checked again each round, because f may change both. A false from f
  // ends the walk before m_aCells is read again, as the grid itself may be gone.
  for (std::size_t i = 0; i < m_aCells.size(); ++i) {
    CLCItem& cell = *m_aCells[i];
    if (!InView(cell)) continue;
    if (C_BaseWnd* wnd = cell.m_pContain->GetWnd()) {
      if (!f(*wnd, cell)) return;
    }
  }
}

void C_DXListCtrl::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  ForEachWindowInView([&](C_BaseWnd& wnd, CLCItem&) {
    wnd.Update(pElapsedMs);
    return true;
  });
  if (m_pScrollBar) m_pScrollBar->Update(pElapsedMs);
}

int C_DXListCtrl::Draw() {
  if (!m_bVisible) return 0;
  ForEachWindowInView([](C_BaseWnd& wnd, CLCItem&) {
    if (wnd.IsVisible()) wnd.Draw();
    return true;
  });
  if (m_pScrollBar) m_pScrollBar->Draw();
  return 0;
}

// Draws the grid as if it stood at x, y: each window is offset by the same difference and none is
// moved.
int C_DXListCtrl::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  if (!m_bVisible) return 0;
  const int dx = x - m_nX, dy = y - m_nY;
  ForEachWindowInView([&](C_BaseWnd& wnd, CLCItem&) {
    if (wnd.IsVisible()) wnd.DrawTo(surface, wnd.GetX() + dx, wnd.GetY() + dy);
    return true;
  });
  if (m_pScrollBar) m_pScrollBar->DrawTo(surface, m_pScrollBar->GetX() + dx, m_pScrollBar->GetY() + dy);
  return 0;
}

// Only the windows of the cells in view take input: the others keep old places
// that may lie under cells in view.
void C_DXListCtrl::ProcessMouse() {
  if (!m_bVisible) return;
  const C_WndWatch watch(this);
  C_DXDialog::ProcessMouse();
  if (watch.Gone()) return;
  ForEachWindowInView([&](C_BaseWnd& wnd, CLCItem&) {
    wnd.ProcessMouse();
    return !watch.Gone();
  });
  if (!watch.Gone() && m_bBarMouse && m_pScrollBar) m_pScrollBar->ProcessMouse();
}

// ---------------------------------------------------------------------------
// Keys and mouse

void C_DXListCtrl::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (g_pFocusWnd != this) return;
  switch (*pKey) {
    case DIK_HOME: ScrollHome(); break;
    case DIK_UP: LineUp(); break;
    case DIK_PRIOR: PageUp(); break;
    case DIK_END: ScrollEnd(); break;
    case DIK_DOWN: LineDown(); break;
    case DIK_NEXT: PageDown(); break;
    default: break;
  }
}

// The gap below a row belongs to it: with height 20 and gap 4, offset 23 is row 0 and offset 24 is
// row 1. A point just above the grid would also round to row 0, so callers test the rectangle
// first. Pixels left over at the bottom can give a row past the last, which GetCell refuses.
int C_DXListCtrl::RowAt(int y) const { return m_nRowHeight == 0 ? -1 : (y - m_nY) / (m_nRowHeight + m_nGap); }

// A column runs from its left edge to the next column's, the gap after it included.
int C_DXListCtrl::ColumnAt(int x) const {
  int right = m_nX;
  for (int c = 0; c < m_nColumns; ++c) {
    right += Width(c) + m_nGap;
    if (right > x) return c;
  }
  return -1;
}

void C_DXListCtrl::Notify(UINT message, WPARAM w, LPARAM l) { SendNotify(&message, &w, &l); }

void C_DXListCtrl::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!PtInRect(&m_rcWnd, *pPoint)) {
    SetFocus(FALSE);
    return;
  }
  SetFocus(TRUE);
  m_pPressedCell = nullptr;
  const int row = RowAt(pPoint->y), column = ColumnAt(pPoint->x);
  if (row >= 0 && column >= 0) m_pPressedCell = GetCell(row, column);
}

void C_DXListCtrl::OnLButtonUp(UINT*, POINT* pPoint) {
  if (!PtInRect(&m_rcWnd, *pPoint) || g_pFocusWnd != this) return;
  CLCItem* pressed = m_pPressedCell;
  m_pPressedCell = nullptr;
  const int row = RowAt(pPoint->y), column = ColumnAt(pPoint->x);
  CLCItem* cell = row >= 0 && column >= 0 ? GetCell(row, column) : nullptr;
  // Compares cells rather than positions, so if the grid scrolled between press and release,
  // another cell under the mouse makes no click.
  if (cell == nullptr || cell != pressed) return;
  C_BaseWnd* wnd = cell->m_pContain->GetWnd();
  // The release has to hit the window itself, not just the free space around it in the cell.
  if (wnd == nullptr || !PtInRect(wnd->GetRect(), *pPoint)) return;
  const C_WndWatch watch(this);
  OnCellWndClick(wnd);
  if (watch.Gone()) return;
  OnCellClick(row, column);
  if (watch.Gone()) return;
  // Column in the high word, row in the low: column 2, row 5 is 0x00020005. Both are counted from
  // the start of the view, while the hover message carries absolute ones.
  Notify(MSG_LISTCTRL_CLICK, LOWORD(m_nID), (LPARAM)((DWORD)(column & 0xFFFF) << 16 | (DWORD)(row & 0xFFFF)));
}

void C_DXListCtrl::OnMouseMove(UINT*, POINT* pPoint) {
  if (!PtInRect(&m_rcWnd, *pPoint)) return;
  for (CLCItem* cell : m_aCells) {
    C_BaseWnd* wnd = cell->m_pContain->GetWnd();
    if (wnd == nullptr || !InView(*cell) || !PtInRect(wnd->GetRect(), *pPoint)) continue;
    const WPARAM w = (WPARAM)((DWORD)LOWORD(wnd->GetID()) << 16 | LOWORD(m_nID));
    const LPARAM l = (LPARAM)((DWORD)(cell->m_nColumn & 0xFFFF) << 16 | (DWORD)(cell->m_nRow & 0xFFFF));
    Notify(MSG_LISTCTRL_HOVER, w, l);
    // Leaving right after the message matters, since its receiver may change m_aCells while this
    // loop walks it.
    return;
  }
}
