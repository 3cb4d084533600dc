/*
 * Keeps item windows in one vector and shows a run of them, starting at m_nFirstVisible, in a grid
 * of equal cells. The scroll bar, keys and selection move that index, and Layout then puts the
 * items of the run into their cells; items outside it keep their old places and get no update,
 * drawing or mouse. The view counts items while the scroll bar counts lines, so each change
 * converts between the two. A click goes from HitTest through SetCurSel to the hooks and then to
 * the notify window. Those calls may destroy the list, so the click, selection and mouse paths ask
 * a C_WndWatch before going on.
 */
#include "engine/DXListBoxEx.h"

#include "engine/DirtyRect.h"
#include "engine/InputSeam.h"
#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"

C_DXListBoxEx::C_DXListBoxEx() {
  m_nType = WNDTYPE_LISTBOXEX;
  ResetState();
}

C_DXListBoxEx::~C_DXListBoxEx() {
  delete m_pBackground;
  if (m_bScrollBarOwned) delete m_pScrollBar;
  DeleteOwnedItems();
}

// Entries not marked as owned are dropped without deleting their windows. The selection and view
// indexes are not touched here; ResetState and DeleteAllItems set them back.
void C_DXListBoxEx::DeleteOwnedItems() {
  for (ItemEntry& e : m_aItems)
    if (e.bOwned) delete e.pWnd;
  m_aItems.clear();
}

// ---------------------------------------------------------------------------
// Construction and shape

BOOL C_DXListBoxEx::Create(int id, C_BaseWnd* notify, int x, int y, const char* background, SIZE itemSize, int lines,
                           int itemsPerLine) {
  // Must come first: it deletes earlier items and zeroes the shape that the next lines fill in.
  ResetState();
  m_nItemWidth = itemSize.cx;
  m_nItemHeight = itemSize.cy;
  m_nLines = lines;
  m_nItemsPerLine = itemsPerLine;
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  CreateBackground(background);
  if (m_pScrollBar) {
    m_pScrollBar->SetPage(m_nLines);
    if (ItemLines() > 0) m_pScrollBar->SetRange(0, ItemLines());
  }
  SetSize(itemsPerLine * m_nItemWidth, lines * m_nItemHeight);
  return 1;
}

void C_DXListBoxEx::ResetState() {
  m_nPrevSel = m_nCurSel = -1;
  m_nFirstVisible = 0;
  m_nHover = -1;
  m_bRowMajor = 1;
  m_nLines = m_nItemsPerLine = m_nItemWidth = m_nItemHeight = 0;
  m_bModal = 0;
  DeleteOwnedItems();
}

void C_DXListBoxEx::SetScrollBar(C_DXScrollBar* bar, bool bOwned) {
  // Handing in the same bar again must not delete it; only its ownership and settings are renewed.
  if (bar != m_pScrollBar) {
    if (m_bScrollBarOwned) delete m_pScrollBar;
    m_pScrollBar = bar;
  }
  m_bScrollBarOwned = bar && bOwned;
  if (bar == nullptr) return;
  bar->SetNotifyWnd(this);
  bar->SetPage(m_nLines);
  if (ItemLines() > 0) bar->SetRange(0, ItemLines());
}

BOOL C_DXListBoxEx::CreateBackground(const char* name) {
  if (name == nullptr) return 0;
  delete m_pBackground;
  m_pBackground = new C_DXBitmap;
  return 1;
}

void C_DXListBoxEx::SetLines(int n) {
  if (n == m_nLines) return;
  m_nLines = n;
  if (m_pScrollBar) m_pScrollBar->SetPage(n);
  // When the items would fit even at one per line, item 0 is selected, which also brings the view
  // back to the start.
  if (GetItemCount() >= 1 && GetItemCount() <= n) SetCurSel(0);
  Layout();
}

void C_DXListBoxEx::SetItemsPerLine(int n) {
  if (n == m_nItemsPerLine) return;
  m_nItemsPerLine = n;
  Layout();
}

void C_DXListBoxEx::SetRowMajor(int bRowMajor) {
  if (bRowMajor == m_bRowMajor) return;
  m_bRowMajor = bRowMajor;
  Layout();
}

// Rounds up so that a partly filled last line counts: 7 items at 3 per line give (7 + 2) / 3 = 3.
// Without a shape the answer is 0.
int C_DXListBoxEx::ItemLines() const {
  return m_nItemsPerLine > 0 ? (GetItemCount() + m_nItemsPerLine - 1) / m_nItemsPerLine : 0;
}

// ---------------------------------------------------------------------------
// Items

BOOL C_DXListBoxEx::InsertItem(C_BaseWnd* item, int index) {
  if (item == nullptr) return 0;  // every walk over the items calls into them
  item->SetNotifyWnd(this);
  const bool append = index < 0 || index > GetItemCount();
  // The entry is marked as owned, so the list deletes the item unless RemoveItem hands it back
  // first.
  m_aItems.insert(append ? m_aItems.end() : m_aItems.begin() + index, ItemEntry{true, item});
  UpdateScrollRange();
  return 1;
}

BOOL C_DXListBoxEx::AppendItem(C_BaseWnd* item) {
  if (item == nullptr) return 0;
  item->SetNotifyWnd(this);
  m_aItems.push_back(ItemEntry{true, item});
  // Only the range is renewed, since UpdateScrollRange would lay out all the cells again.
  SetScrollRange();
  PlaceItem(GetItemCount() - 1);
  return 1;
}

// Ownership passes to the caller with the pointer, whatever the entry's flag said; an index out of
// range gives nullptr.
C_BaseWnd* C_DXListBoxEx::RemoveItem(int index) {
  C_BaseWnd* item = TakeOutItem(index);
  if (item) Layout();
  return item;
}

C_BaseWnd* C_DXListBoxEx::TakeOutItem(int index) {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  C_BaseWnd* item = m_aItems[(std::size_t)index].pWnd;
  m_aItems.erase(m_aItems.begin() + index);
  // Later items move down one index, so the view follows: with item 5 first, removing item 2 makes
  // the index 4, still the same window. Removing the first shown item brings the one before it
  // into view.
  if (m_nFirstVisible >= index && m_nFirstVisible > 0) --m_nFirstVisible;
  ScrollBarToFirst();
  SetScrollRange();
  return item;
}

void C_DXListBoxEx::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  // The flag disappears with the entry, so it is read before the removal; the item is deleted only
  // after the layout.
  const bool owned = m_aItems[(std::size_t)index].bOwned;
  C_BaseWnd* item = RemoveItem(index);
  if (owned) delete item;
}

void C_DXListBoxEx::DeleteFirstItem() {
  if (GetItemCount() == 0) return;
  // Shown from a later item, one cell a line: each one shown keeps its cell.
  const bool cellsKept = m_nFirstVisible > 0 && m_nItemsPerLine == 1;
  const bool owned = m_aItems.front().bOwned;
  C_BaseWnd* item = TakeOutItem(0);
  // With item 4 first, taking out item 0 makes the first index 3, which is the same window in the
  // same cell.
  if (!cellsKept) Layout();
  if (owned) delete item;
}

void C_DXListBoxEx::DeleteAllItems() {
  DeleteOwnedItems();
  m_nPrevSel = m_nCurSel = -1;
  m_nFirstVisible = 0;
  UpdateScrollRange();
}

C_BaseWnd* C_DXListBoxEx::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_aItems[(std::size_t)index].pWnd : nullptr;
}

int C_DXListBoxEx::FindItem(C_BaseWnd* item) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_aItems[(std::size_t)i].pWnd == item) return i;
  return -1;
}

// ---------------------------------------------------------------------------
// Selection and layout

void C_DXListBoxEx::Notify(UINT message, LPARAM l) {
  WPARAM w = LOWORD(m_nID);
  SendNotify(&message, &w, &l);
}

void C_DXListBoxEx::ScrollBarToFirst() {
  if (m_pScrollBar) m_pScrollBar->SetPos(LineOf(m_nFirstVisible));
}

// An item outside the cells comes to the first cell.
BOOL C_DXListBoxEx::SetCurSel(int index) {
  if (index < 0 || index >= GetItemCount()) return 0;
  m_nPrevSel = m_nCurSel;
  m_nCurSel = index;
  // With item 4 first and a page of 6, items 4 to 9 are shown. Selecting 10 makes 10 the first, so
  // the view can start in the middle of a line.
  if (index < m_nFirstVisible || index > m_nFirstVisible + Page() - 1) {
    m_nFirstVisible = index;
    Layout();
  }
  ScrollBarToFirst();
  // During a modal run the selection is recorded silently, with no item hooks and no message.
  if (!m_bModal) {
    const C_WndWatch watch(this);
    OnSelChange(m_nCurSel);
    if (watch.Gone()) return 1;
    Notify(MSG_LISTBOXEX_SELECT, m_nCurSel);
  }
  return 1;
}

// The old item hears first. Selecting the current item again makes both indexes equal, so it gets
// OnDeselect and then OnSelect.
void C_DXListBoxEx::OnSelChange(int) {
  if (C_BaseWnd* old = GetItem(m_nPrevSel)) {
    if (CLBItemEXOp* op = Op(old)) op->OnDeselect();
    old->Invalidate();
  }
  if (C_BaseWnd* now = GetItem(m_nCurSel)) {
    if (CLBItemEXOp* op = Op(now)) op->OnSelect();
    now->Invalidate();
  }
}

void C_DXListBoxEx::UpdateScrollRange() {
  SetScrollRange();
  Layout();
}

void C_DXListBoxEx::SetScrollRange() {
  if (m_pScrollBar && ItemLines() > 0) m_pScrollBar->SetRange(0, ItemLines());
}

void C_DXListBoxEx::PlaceItem(int index) {
  if (index < m_nFirstVisible || index > LastVisible() || m_nItemsPerLine <= 0) return;
  MoveToCell(index);
  m_aItems[(std::size_t)index].pWnd->Invalidate();
}

void C_DXListBoxEx::MoveToCell(int index) {
  const int line = (index - m_nFirstVisible) / m_nItemsPerLine, p = (index - m_nFirstVisible) % m_nItemsPerLine;
  const int across = m_bRowMajor ? p : line, down = m_bRowMajor ? line : p;
  m_aItems[(std::size_t)index].pWnd->MoveTo(m_nX + across * m_nItemWidth, m_nY + down * m_nItemHeight, FALSE);
}

void C_DXListBoxEx::Layout() {
  AddDirtyRect(&m_rcWnd);
  for (int line = 0; line < m_nLines; ++line) {
    for (int p = 0; p < m_nItemsPerLine; ++p) {
      const int index = m_nFirstVisible + line * m_nItemsPerLine + p;
      if (index >= GetItemCount()) return;
      MoveToCell(index);
    }
  }
}

int C_DXListBoxEx::HitTest(const POINT* pt) {
  const int across = m_bRowMajor ? m_nItemsPerLine : m_nLines, down = m_bRowMajor ? m_nLines : m_nItemsPerLine;
  const RECT active{m_nX, m_nY, m_nX + m_nItemWidth * across, m_nY + m_nItemHeight * down};
  // An empty rectangle contains no point, so a cell width or height of 0 never reaches the
  // divisions below.
  if (!PtInRect(&active, *pt)) return -1;
  const int column = (pt->x - m_nX) / m_nItemWidth, row = (pt->y - m_nY) / m_nItemHeight;
  // For cells of 40 by 20, 3 per line and item 6 first, a point 90 across and 25 down is column 2,
  // row 1: item 6 + 2 + 3 = 11 when row-major.
  const int index = m_nFirstVisible + (m_bRowMajor ? column + row * m_nItemsPerLine : row + column * m_nItemsPerLine);
  return index >= m_nFirstVisible && index <= LastVisible() ? index : -1;
}

void C_DXListBoxEx::OnScroll() {
  if (m_pScrollBar == nullptr) return;
  m_nFirstVisible = m_pScrollBar->GetPos() * m_nItemsPerLine;
  Layout();
  Notify(MSG_LISTBOXEX_SCROLL, m_pScrollBar->GetPos());
}

// ---------------------------------------------------------------------------
// Line and page moves: they change what is shown, never the selection.

void C_DXListBoxEx::LineUp() {
  if (m_nFirstVisible <= 0) return;
  m_nFirstVisible = std::max(0, m_nFirstVisible - m_nItemsPerLine);
  ScrollBarToFirst();
  Layout();
}

void C_DXListBoxEx::LineDown() {
  if (m_nItemsPerLine <= 0) return;
  // Ten items at 3 per line with 2 lines shown: from item 3, (10 - 3 + 2) / 3 = 3 lines are left,
  // so the view moves to 6; there 2 are left and it stays.
  const int linesLeft = (GetItemCount() - m_nFirstVisible + m_nItemsPerLine - 1) / m_nItemsPerLine;
  if (linesLeft <= m_nLines) return;  // the rest fits
  m_nFirstVisible += m_nItemsPerLine;
  ScrollBarToFirst();
  Layout();
}

// Replays the current cursor position as a mouse move. The page moves call it before changing the
// view, so it judges the items still in the cells.
void C_DXListBoxEx::ReEvaluateHover() {
  if (g_pInputSeam == nullptr) return;
  UINT flags = 0;
  POINT pt = g_pInputSeam->GetCursorPos();
  OnMouseMove(&flags, &pt);
}

void C_DXListBoxEx::PageUp() {
  ReEvaluateHover();
  if (m_nFirstVisible == 0) return;
  m_nFirstVisible = std::max(0, m_nFirstVisible - Page());
  ScrollBarToFirst();
  Layout();
}

// The last page may be partly empty.
void C_DXListBoxEx::PageDown() {
  ReEvaluateHover();
  const int first = m_nFirstVisible + Page();
  if (first >= GetItemCount() - 1) return;
  m_nFirstVisible = first;
  ScrollBarToFirst();
  Layout();
}

// End shows the last page whole and selects the last item.
void C_DXListBoxEx::End() {
  if (GetItemCount() == 0) return;
  // Ten items at 3 per line make 4 lines; with 2 shown the view starts at (4 - 2) * 3 = 6. The
  // last item then has a cell, so SetCurSel does not pull it to the first one.
  m_nFirstVisible = std::max(0, ItemLines() - m_nLines) * m_nItemsPerLine;
  Layout();
  SetCurSel(GetItemCount() - 1);
}

// ---------------------------------------------------------------------------
// Window operations

BOOL C_DXListBoxEx::MoveTo(int x, int y, BOOL bInvalidate) {
  C_DXDialog::MoveTo(x, y, bInvalidate);
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  Layout();
  return 1;
}

BOOL C_DXListBoxEx::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == WM_HSCROLL) {
    OnScroll();
    return 1;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

// Walks the items in the cells by index: an item may change the list. Stops when
// f answers false and says so.
template <class F>
bool C_DXListBoxEx::ForEachVisible(F&& f) {
  // LastVisible() is worked out anew each round, so when an item shortens the list the walk ends
  // before reading past it.
  for (int i = m_nFirstVisible; i <= LastVisible(); ++i)
    if (!f(*m_aItems[(std::size_t)i].pWnd)) return false;
  return true;
}

void C_DXListBoxEx::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  ForEachVisible([&](C_BaseWnd& item) {
    item.Update(pElapsedMs);
    return true;
  });
}

// The items and the bar of a hidden list take no input.
void C_DXListBoxEx::ProcessMouse() {
  if (!m_bVisible) return;
  const C_WndWatch watch(this);
  C_DXDialog::ProcessMouse();
  if (watch.Gone()) return;
  if (!ForEachVisible([&](C_BaseWnd& item) {
        item.ProcessMouse();
        return !watch.Gone();
      }))
    return;
  if (m_pScrollBar && ItemLines() > m_nLines) m_pScrollBar->ProcessMouse();
}

int C_DXListBoxEx::Draw() {
  if (!m_bVisible) return 0;
  C_DXDialog::Draw();
  int result = 0;
  if (!ForEachVisible([&](C_BaseWnd& item) {
        // A negative result ends the drawing and becomes the list's own answer; the bar is then
        // not drawn.
        result = item.Draw();
        return result >= 0;
      }))
    return result;
  if (m_pScrollBar) m_pScrollBar->Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// Mouse and keys

// A click or a double click on an item selects it, runs the hook and reports.
void C_DXListBoxEx::ItemEvent(const POINT* pt, void (C_DXListBoxEx::*hook)(int), UINT message) {
  const int index = HitTest(pt);
  if (index < 0) return;
  const C_WndWatch watch(this);
  // Outside a modal run this sends MSG_LISTBOXEX_SELECT, so the notify window hears of the
  // selection before the click itself.
  SetCurSel(index);
  if (watch.Gone()) return;
  (this->*hook)(index);
  if (watch.Gone()) return;
  // Reads m_nCurSel rather than index, so a selection changed by the hook is the one reported.
  Notify(message, m_nCurSel);
}

void C_DXListBoxEx::OnLButtonUp(UINT*, POINT* pPoint) {
  ItemEvent(pPoint, &C_DXListBoxEx::OnItemClick, MSG_LISTBOXEX_RELEASE);
}

void C_DXListBoxEx::OnLButtonDblClk(UINT*, POINT* pPoint) {
  ItemEvent(pPoint, &C_DXListBoxEx::OnItemDblClk, MSG_LISTBOXEX_DBLCLK);
}

void C_DXListBoxEx::OnMouseMove(UINT*, POINT* pPoint) {
  const int index = HitTest(pPoint);
  if (index >= 0) {
    if (index == m_nHover) return;
    if (C_BaseWnd* old = GetItem(m_nHover)) {
      if (CLBItemEXOp* op = Op(old)) op->OnHoverLeave();
      old->Invalidate();
    }
    C_BaseWnd* now = GetItem(index);
    if (CLBItemEXOp* op = Op(now)) op->OnHoverEnter();
    now->Invalidate();
    m_nHover = index;
  } else if (C_BaseWnd* old = GetItem(m_nHover)) {
    if (CLBItemEXOp* op = Op(old)) op->OnHoverLeave();
    old->Invalidate();
    m_nHover = -1;
  }
}

void C_DXListBoxEx::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (g_pFocusWnd != this) return;
  switch (*pKey) {
    case DIK_HOME:
      m_nFirstVisible = 0;
      SetCurSel(0);
      // SetCurSel finds item 0 already in view and skips the layout, so it is done here.
      Layout();
      break;
    case DIK_UP: LineUp(); break;
    case DIK_PRIOR: PageUp(); break;
    case DIK_END: End(); break;
    case DIK_DOWN: LineDown(); break;
    case DIK_NEXT: PageDown(); break;
    default: break;
  }
}

// Modal: clicks select without moving the highlight; the owner ends the run, and
// -1 puts the selection back.
int C_DXListBoxEx::DoModal() {
  m_nPrevSel = m_nCurSel;
  int saved = m_nCurSel;
  return RunListModal(*this, m_bModal, saved, -1);
}
