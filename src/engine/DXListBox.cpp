/*
 * Shows a window of m_nRows strings out of a longer list by writing them into a fixed set of row
 * labels. m_nFirstVisible is the string in the top row and m_nCurSel the current string; mouse,
 * keys and scroll bar change these two, and Highlight or RefreshRows then brings the labels in
 * line. The list owns its labels, background and scroll bar and moves, sizes and draws them
 * itself. SetSize works out the row height and MoveTo places the rows by it, so a change of size
 * needs both, in that order.
 */
#include "engine/DXListBox.h"

#include <algorithm>
#include <cstring>

#include "engine/DXButton.h"
#include "engine/DXTGA.h"
#include "engine/DirtyRect.h"
#include "engine/FileName.h"
#include "engine/ListCursor.h"
#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"

int C_DXListBox::s_nLastHoverIndex = -1;

namespace {

const char kRowText[] = "item";

}  // namespace

C_DXListBox::C_DXListBox() { m_nType = WNDTYPE_LISTBOX; }

C_DXListBox::~C_DXListBox() {
  DeleteRows();
  delete m_pScrollBar;
  delete m_pBackground;
}

void C_DXListBox::DeleteRows() {
  for (C_DXStaticText* row : m_aRows) delete row;
  m_aRows.clear();
}

// ---------------------------------------------------------------------------
// Construction and contents

BOOL C_DXListBox::Create(int id, C_BaseWnd* notify, const char* background, int x, int y, int rows, int hMargin,
                         int vMargin, const char* secondPicture) {
  SetNotifyWnd(notify);
  // Comes before the row layout because a background sets the list's size, from which the row
  // width and height are worked out.
  SetBackground(background);
  m_nRows = rows;
  m_nHMargin = hMargin;
  m_nVMargin = vMargin;
  const int inner = m_nHeight - 2 * vMargin;
  // With no rows the whole inner height is used, which avoids a division by zero. Example: height
  // 110, margin 5 and 4 rows give (110 - 10) / 4 = 25.
  m_nRowHeight = rows ? inner / rows : inner;
  DeleteRows();
  int rowWidth = m_nWidth - 2 * hMargin, rowHeight = m_nRowHeight;
  // A list without a usable width gets labels of 1 by 1 until SetSize gives them a real size.
  if (rowWidth <= 0) rowWidth = rowHeight = 1;
  for (int n = 0; n < rows; ++n) {
    auto* row = new C_DXStaticText;
    // Row n gets the id `id + n` and has this list, not the owner, as its notify window.
    row->Create(kRowText, rowWidth, rowHeight, 0, 0, id + n, this);
    row->SetBkColor(m_crSelBk);
    row->EnableClick(TRUE);
    row->MoveTo(m_nX + hMargin, m_nY + vMargin + n * m_nRowHeight, FALSE);
    m_aRows.push_back(row);
  }
  if (m_pScrollBar) m_pScrollBar->SetPage(rows);
  if (secondPicture) {
    m_SecondPicture.Create(secondPicture, m_nX, m_nY, FALSE);
    m_SecondPicture.SetColorKey(0, 0, TRUE);
  }
  return C_BaseWnd::Create(id, notify, x, y);
}

void C_DXListBox::SetBackground(const char* name) {
  delete m_pBackground;
  m_pBackground = nullptr;
  // The old picture is already gone here, so a null name just removes the background and leaves
  // the list's size as it was.
  if (name == nullptr) return;
  if (HasExtension(name, ".bmp")) {
    auto* bmp = new C_DXBitmap;
    bmp->Create(name, m_nX, m_nY, FALSE);
    m_pBackground = bmp;
  } else {
    auto* tga = new C_DXTGA;
    tga->Load(name, FALSE);
    tga->MoveTo(m_nX, m_nY, FALSE);
    m_pBackground = tga;
  }
  const SIZE size = m_pBackground->GetSize();
  SetSize(size.cx, size.cy);
}

void C_DXListBox::SetGroundColor(COLORREF colour) {
  auto* ground = new C_DXBitmap;
  // The bitmap is kept at least 1 by 1 for a list that has no size yet.
  ground->CreateEmpty(std::max(m_nWidth, 1), std::max(m_nHeight, 1), m_nX, m_nY, colour);
  delete m_pBackground;
  m_pBackground = ground;
}

void C_DXListBox::UpdateScrollBarRange() {
  if (m_pScrollBar == nullptr) return;
  m_pScrollBar->SetRange(0, GetCount());
  m_pScrollBar->SetPage(m_nRows);
}

int C_DXListBox::AddString(const char* text, DWORD data, int) {
  m_aStrings.push_back(StringRecord{text ? text : "", data, m_crDefaultItem});
  UpdateScrollBarRange();
  const int index = GetCount() - 1;
  // Only a string inside the window has a label: with 6 rows and the window at 0, strings 0 to 5
  // are written at once, while string 6 waits until the window moves.
  if (C_DXStaticText* row = RowOf(index)) row->SetText(m_aStrings.back().strText.c_str());
  MoveTo(m_nX, m_nY, FALSE);
  return 1;
}

BOOL C_DXListBox::SetString(int index, const char* text) {
  if (!Valid(index)) return 0;
  m_aStrings[(std::size_t)index].strText = text ? text : "";
  if (C_DXStaticText* row = RowOf(index)) row->SetText(m_aStrings[(std::size_t)index].strText.c_str());
  return 1;
}

void C_DXListBox::RemoveString(int index) {
  if (!Valid(index)) return;
  m_aStrings.erase(m_aStrings.begin() + index);
  // The string is erased first, so the cursor works with the new count. It corrects the selection
  // and the first visible string, and the bar below takes the corrected position.
  ListCursor{m_nCurSel, m_nFirstVisible, m_nRows, GetCount()}.Removed(index);
  if (m_pScrollBar) {
    m_pScrollBar->SetRange(0, GetCount());
    m_pScrollBar->SetPos(m_nFirstVisible);
  }
  RefreshRows();
}

void C_DXListBox::ResetContent() {
  m_aStrings.clear();
  m_nCurSel = m_nFirstVisible = m_nSavedSel = 0;
  RefreshRows();
}

// The pointer leads into the stored string, so it holds only until that string changes or strings
// are added or removed.
const char* C_DXListBox::GetText(int index) const {
  return Valid(index) ? m_aStrings[(std::size_t)index].strText.c_str() : nullptr;
}

// An index out of range gives 0, which cannot be told from a stored 0.
DWORD C_DXListBox::GetItemData(int index) const { return Valid(index) ? m_aStrings[(std::size_t)index].dwData : 0; }

BOOL C_DXListBox::SetItemData(int index, DWORD data) {
  if (!Valid(index)) return 0;
  m_aStrings[(std::size_t)index].dwData = data;
  return 1;
}

// Compares whole strings, case included, and returns the first match; a null text matches nothing.
int C_DXListBox::FindString(const char* text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (text && m_aStrings[(std::size_t)i].strText == text) return i;
  return -1;
}

void C_DXListBox::SetItemColor(COLORREF colour, int index) {
  // Strings added later take this colour too, even when index is out of range. SetItemTextColor
  // alone leaves the default as it is.
  m_crDefaultItem = colour;
  SetItemTextColor(colour, index);
}

BOOL C_DXListBox::SetItemTextColor(COLORREF colour, int index) {
  // -1 stands for all strings. The labels are coloured along with the records, so the change shows
  // without RefreshRows.
  if (index == -1) {
    for (StringRecord& s : m_aStrings) s.crText = colour;
    for (C_DXStaticText* row : m_aRows) row->SetTextColor(colour);
    return 1;
  }
  if (!Valid(index)) return 0;
  m_aStrings[(std::size_t)index].crText = colour;
  if (C_DXStaticText* row = RowOf(index)) row->SetTextColor(colour);
  return 1;
}

void C_DXListBox::SetSelBkColor(COLORREF colour) {
  m_crSelBk = colour;
  for (C_DXStaticText* row : m_aRows) row->SetBkColor(colour);
}

void C_DXListBox::SetFont(const char* face, int weight, int height, int width) {
  // Reaches only the labels that exist now. Create makes new ones, so the font has to be set after
  // it.
  for (C_DXStaticText* row : m_aRows) row->SetFont(face, weight, height, width);
}

BOOL C_DXListBox::SetScrollBar(C_DXScrollBar* bar) {
  if (bar == nullptr) return 0;
  // The list takes ownership of the bar and deletes it when it is replaced or the list goes.
  // Passing the same bar again keeps it.
  if (bar != m_pScrollBar) delete m_pScrollBar;
  m_pScrollBar = bar;
  bar->SetNotifyWnd(this);
  if (GetCount() > 0) {
    bar->SetPage(m_nRows);
    bar->SetRange(0, GetCount());
  } else {
    bar->SetPage(0);
    bar->SetRange(0, 0);
  }
  bar->SetPos(0);
  SetSize(m_nWidth, m_nHeight);  // the rows make room for the bar
  MoveTo(m_nX, m_nY, FALSE);
  return 1;
}

// ---------------------------------------------------------------------------
// Selection and rows

void C_DXListBox::Highlight(int index, bool bOn) {
  // A string outside the window has no label, so nothing happens; RefreshRows highlights the
  // current one when it comes into view.
  C_DXStaticText* row = RowOf(index);
  if (row == nullptr) return;
  if (bOn) row->SetBkColor(m_crSelBk);
  row->SetTransparent(bOn ? FALSE : TRUE);
}

// Each row shows its string in the string's own colour, the current one highlighted.
void C_DXListBox::RefreshRows() {
  for (int n = 0; n < (int)m_aRows.size(); ++n) {
    const int index = m_nFirstVisible + n;
    // A row without a string is left as it is; with the window at string 0, Draw leaves such rows
    // out through DrawnRows.
    if (!Valid(index)) continue;
    const StringRecord& s = m_aStrings[(std::size_t)index];
    m_aRows[(std::size_t)n]->SetText(s.strText.c_str());
    m_aRows[(std::size_t)n]->SetTextColor(s.crText);
    Highlight(index, index == m_nCurSel);
  }
}

int C_DXListBox::Notify(UINT message) {
  // The selection goes in the high 16 bits and the id in the low ones: selection 3 of list 200
  // gives 0x000300C8. m_nCurSel must therefore be up to date before the call.
  WPARAM w = (WPARAM)((DWORD)m_nCurSel << 16 | LOWORD(m_nID));
  LPARAM l = 0;
  return SendNotify(&message, &w, &l);
}

BOOL C_DXListBox::SetCurSel(int index) {
  if (!Valid(index)) return 0;
  // Choosing the current string again succeeds without a notification.
  if (index == m_nCurSel) return 1;
  Highlight(m_nCurSel, false);
  // The window does not scroll here: an index outside it becomes current without a visible
  // highlight.
  m_nCurSel = index;
  Highlight(index, true);
  // RunListModal clears the modal flag before it puts a cancelled selection back, so a restore
  // that changes the selection is reported.
  if (!m_bModal) Notify(MSG_LISTBOX_SELECT);
  return 1;
}

int C_DXListBox::HitTest(POINT pt) {
  // Stops at the first row without a string, so empty rows give -1. The result is a string index:
  // row 2 with the window at 5 gives 7.
  for (int n = 0; n < (int)m_aRows.size() && Valid(m_nFirstVisible + n); ++n)
    if (PtInRect(m_aRows[(std::size_t)n]->GetRect(), pt)) return m_nFirstVisible + n;
  return -1;
}

void C_DXListBox::GetBounds(RECT* out) {
  if (m_pBackground && m_pBackground->m_bCreated) {
    m_pBackground->GetBounds(out);
    return;
  }
  *out = m_rcWnd;
  if (m_pScrollBar == nullptr) return;
  const SIZE bar = m_pScrollBar->GetSize();
  if (m_pScrollBar->IsHorizontal())
    out->bottom += bar.cy;
  else
    out->right += bar.cx;
}

// ---------------------------------------------------------------------------
// Placement

void C_DXListBox::SetArea(const RECT* area) {
  if (area == nullptr) return;
  m_rcArea = *area;
  if (m_pBackground) m_pBackground->SetArea(area);
  for (C_DXStaticText* row : m_aRows) row->SetClipRect(area->left, area->top, area->right, area->bottom);
}

void C_DXListBox::SetFocus(BOOL bFocus) {
  // Only the list that holds the focus gives it up, so a click outside this list does not take the
  // focus from another window.
  if (bFocus) {
    C_BaseWnd::SetFocus(TRUE);
  } else if (g_pFocusWnd == this) {
    C_BaseWnd::SetFocus(FALSE);
    if (m_pScrollBar) C_DXButton::m_pHotButton = nullptr;
  }
}

BOOL C_DXListBox::MoveTo(int x, int y, BOOL bInvalidate) {
  C_DXDialog::MoveTo(x, y, bInvalidate);
  m_SecondPicture.MoveTo(x, y, bInvalidate);
  if (m_pBackground) m_pBackground->MoveTo(x, y, bInvalidate);
  for (int n = 0; n < (int)m_aRows.size(); ++n)
    m_aRows[(std::size_t)n]->MoveTo(x + m_nHMargin, y + m_nVMargin + n * m_nRowHeight, bInvalidate);
  if (m_pScrollBar) {
    // The bar sits inside the margins at the right or bottom edge: with x = 100, width 200, margin
    // 5 and a bar 16 wide, it starts at 100 + 200 - 5 - 16 = 279.
    const SIZE bar = m_pScrollBar->GetSize();
    if (m_pScrollBar->IsHorizontal())
      m_pScrollBar->MoveTo(x + m_nHMargin, y + m_nHeight - m_nVMargin - bar.cy, TRUE);
    else
      m_pScrollBar->MoveTo(x + m_nWidth - m_nHMargin - bar.cx, y + m_nVMargin, TRUE);
  }
  m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
  return 1;
}

void C_DXListBox::SetSize(int width, int height) {
  C_DXDialog::SetSize(width, height);
  int inner = height - 2 * m_nVMargin;
  int rowWidth = width - 2 * m_nHMargin;
  if (m_pScrollBar) {
    const SIZE bar = m_pScrollBar->GetSize();
    if (m_pScrollBar->IsHorizontal())
      inner -= bar.cy;
    else
      rowWidth -= bar.cx;
  }
  const int rowHeight = m_nRows ? inner / m_nRows : inner;
  // The last row takes the pixels the division leaves over: an inner height of 95 with 4 rows
  // gives 23 each and 3 over, so the last is 26 high.
  const int remainder = inner - m_nRows * rowHeight;
  m_nRowHeight = rowHeight;
  for (std::size_t n = 0; n < m_aRows.size(); ++n)
    m_aRows[n]->SetSize(rowWidth, n + 1 == m_aRows.size() ? rowHeight + remainder : rowHeight);
}

void C_DXListBox::Invalidate() {
  AddDirtyRect(IsRectEmpty(&m_rcWnd) ? nullptr : &m_rcWnd);
  if (m_pScrollBar) m_pScrollBar->Invalidate();
  if (m_pBackground) m_pBackground->Invalidate();
}

// ---------------------------------------------------------------------------
// Frame

// The rows and the bar take no input of a hidden list (a closed drop-down).
void C_DXListBox::ProcessMouse() {
  if (!m_bVisible) return;
  // Handling the mouse can destroy this list, so the watch is asked before members are touched
  // again. In the conditions below it has to stand first.
  const C_WndWatch watch(this);
  C_DXDialog::ProcessMouse();
  for (int n = 0; !watch.Gone() && n < DrawnRows(); ++n) m_aRows[(std::size_t)n]->ProcessMouse();
  // The bar takes the mouse only when there are more strings than rows, though Draw shows it
  // either way.
  if (!watch.Gone() && m_pScrollBar && GetCount() > m_nRows) m_pScrollBar->ProcessMouse();
}

int C_DXListBox::Draw() {
  if (!m_bVisible) return 0;
  // Painted from back to front, so the second picture lies under the background and the rows lie
  // over both.
  if (m_SecondPicture.m_bCreated) m_SecondPicture.Draw();
  if (m_pBackground) m_pBackground->Draw();
  for (int n = 0; n < DrawnRows(); ++n) m_aRows[(std::size_t)n]->Draw();
  if (m_pScrollBar) m_pScrollBar->Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// Mouse

void C_DXListBox::OnLButtonDown(UINT*, POINT* pPoint) {
  if (PtInRect(&m_rcWnd, *pPoint)) {
    SetFocus(TRUE);
    const int index = HitTest(*pPoint);
    // A click on a margin or an empty row takes the focus but keeps the selection and any modal
    // run.
    if (index < 0) return;
    if (Valid(m_nCurSel)) Highlight(m_nCurSel, false);
    // Set directly instead of through SetCurSel, so a click on the row that is already current is
    // reported again.
    m_nCurSel = index;
    Highlight(index, true);
    Invalidate();
    if (!m_bModal) Notify(MSG_LISTBOX_SELECT);
    return;
  }
  // A click on the bar does not count as outside: the focus stays and a modal run goes on.
  if (m_pScrollBar && PtInRect(m_pScrollBar->GetRect(), *pPoint)) return;
  SetFocus(FALSE);
  if (m_bModal) EndDialog(-1);
}

void C_DXListBox::OnLButtonDblClk(UINT*, POINT* pPoint) {
  if (m_aRows.empty()) return;
  const RECT& first = *m_aRows[0]->GetRect();
  // The area spans all rows at the first one's height, so a double click on an empty row also
  // reports, with the current selection.
  const RECT rows{first.left, first.top, first.right, first.top + m_nRows * RectHeight(first)};
  if (PtInRect(&rows, *pPoint)) Notify(MSG_LISTBOX_ACTIVATE);
}

// The highlight follows the mouse without notifying; the click that follows reports.
void C_DXListBox::OnMouseMove(UINT*, POINT* pPoint) {
  if (m_bModal) return;
  RECT active;
  GetBounds(&active);
  if (!PtInRect(&active, *pPoint)) return;
  SetFocus(TRUE);
  const int index = HitTest(*pPoint);
  // Moving within one row changes nothing, so a small mouse movement does not undo a move made by
  // the keys.
  if (index == s_nLastHoverIndex) return;
  s_nLastHoverIndex = index;
  if (index < 0) return;
  const int old = m_nCurSel;
  // The old current string is outside the window and has no label to restore.
  if (RowOf(old) == nullptr) {
    m_nCurSel = index;
    Highlight(index, true);
  } else {
    Highlight(old, false);
    // The row under the mouse is shown in m_crSelText, so the old one needs its own colour back.
    // RowOf(index) below is not null, because HitTest returns only strings that have a row.
    if (Valid(old)) RowOf(old)->SetTextColor(m_aStrings[(std::size_t)old].crText);
    m_nCurSel = index;
    RowOf(index)->SetTextColor(m_crSelText);
    Highlight(index, true);
  }
  Invalidate();
}

void C_DXListBox::OnHScroll(UINT, UINT, LPARAM lParam) {
  if (m_pScrollBar == nullptr || (C_BaseWnd*)lParam != m_pScrollBar || m_pScrollBar->IsHorizontal()) return;
  // The bar's position is the index of the first visible string. The selection does not move along
  // and may end up outside the window.
  m_nFirstVisible = m_pScrollBar->GetPos();
  RefreshRows();
  Invalidate();
}

// ---------------------------------------------------------------------------
// Keys

void C_DXListBox::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (g_pFocusWnd != this) return;
  // The rows already show the new selection when the owner is told.
  if (MoveByKey(*pKey) && !m_bModal) Notify(MSG_LISTBOX_SELECT);
}

bool C_DXListBox::MoveByKey(UINT key) {
  bool moved = false;
  switch (key) {
    case DIK_HOME: moved = Home(); break;
    case DIK_UP:
    case DIK_RIGHT: moved = SelectPrev(); break;
    case DIK_PRIOR: moved = PageUp(); break;
    case DIK_LEFT:
    case DIK_DOWN: moved = SelectNext(); break;
    case DIK_END: moved = End(); break;
    case DIK_NEXT: moved = PageDown(); break;
    default: break;
  }
  if (moved) ShowKeyMove();
  return moved;
}

void C_DXListBox::ShowKeyMove() {
  if (m_pScrollBar) m_pScrollBar->SetPos(m_nFirstVisible);
  RefreshRows();
  Invalidate();
}

bool C_DXListBox::Home() {
  if (m_nCurSel <= 0) return false;
  m_nCurSel = m_nFirstVisible = 0;
  return true;
}

bool C_DXListBox::End() {
  if (!Valid(m_nCurSel)) return false;
  m_nCurSel = GetCount() - 1;
  // Puts the last string in the last row: 20 strings in 6 rows start the window at 14.
  m_nFirstVisible = GetCount() > m_nRows ? GetCount() - m_nRows : 0;
  return true;
}

bool C_DXListBox::SelectPrev() {
  if (m_nCurSel <= 0) return false;
  // Inside the window only the highlight moves; from the top row, or from above the window, the
  // window goes to the new selection.
  if (m_nCurSel > m_nFirstVisible) {
    --m_nCurSel;
  } else {
    --m_nCurSel;
    m_nFirstVisible = m_nCurSel;
  }
  return true;
}

bool C_DXListBox::SelectNext() {
  if (m_nCurSel >= GetCount() - 1) return false;
  // Example: with 6 rows and the window at 4, string 9 is in the last row, so moving on from it
  // shifts the window to 5 and selects 10.
  if (m_nCurSel >= m_nFirstVisible + m_nRows - 1) ++m_nFirstVisible;  // in the last row or below the window
  ++m_nCurSel;
  return true;
}

bool C_DXListBox::PageDown() {
  const int count = GetCount();
  if (m_nCurSel >= count - 1) return false;
  // Both move by a page, then are pulled back. Example: 20 strings, 6 rows, selection 15, window
  // 12 give 21 and 18; the overshoot of 2 makes that 19 and 16, the next limit cuts the window to
  // 13, and the last one raises it to 14 so that string 19 is in view.
  m_nCurSel += m_nRows;
  m_nFirstVisible += m_nRows;
  if (m_nCurSel > count - 1) {
    m_nFirstVisible -= m_nCurSel - (count - 1);
    m_nCurSel = count - 1;
  }
  if (count > m_nRows) m_nFirstVisible = std::min(m_nFirstVisible, count - m_nRows - 1);
  m_nFirstVisible = std::min(m_nFirstVisible, m_nCurSel);
  m_nFirstVisible = std::max(m_nFirstVisible, m_nCurSel - m_nRows + 1);
  // Everything fits: nothing to scroll.
  if (count <= m_nRows) m_nFirstVisible = 0;
  return true;
}

bool C_DXListBox::PageUp() {
  if (m_nCurSel <= 0) return false;
  m_nCurSel = std::max(m_nCurSel - m_nRows, 0);
  m_nFirstVisible = std::max(m_nFirstVisible - m_nRows, 0);
  // These two limits keep the selection in view when the bar had scrolled away from it: with 6
  // rows, selection 10 and window 30 first become 4 and 24, and then the window drops to 4.
  m_nFirstVisible = std::min(m_nFirstVisible, m_nCurSel);
  m_nFirstVisible = std::max(m_nFirstVisible, m_nCurSel - m_nRows + 1);
  return true;
}

// ---------------------------------------------------------------------------
// Modal run: clicks select without notifying; a click outside ends it with -1;
// the owner ends it with any other code, and 0 puts the selection back.

int C_DXListBox::DoModal() { return RunListModal(*this, m_bModal, m_nSavedSel, 0); }
