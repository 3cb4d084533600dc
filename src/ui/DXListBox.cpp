/*
 * Shows a scrolling window of strings on a fixed set of row buttons. Button i displays string
 * m_nFirstVisible + i, so a change of the strings, the scroll position or the selection has to be
 * carried over to the buttons, mainly by RefreshRows. Keys go through ListCursor, row clicks
 * arrive in OnCommand, and the scroll bar reports through WindowProc. In a modal run selections
 * are not reported to the owner; a click on a row ends the run instead. The list owns its buttons
 * and its scroll bar.
 */
#include "ui/DXListBox.h"

#include <algorithm>

#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"
#include "engine/ListCursor.h"

namespace {

const char kRowCaption[] = "Item";
constexpr COLORREF kRowColour = 0x93D1ED;
// The pressed and disabled places of the row captions.
constexpr COLORREF kPressedText = 0xFF0000, kPressedBack = 0x0A0A0A;
constexpr COLORREF kDisabledText = 0x808080, kDisabledBack = 0x0A0A0A;
constexpr int kListCaptionAlign = 4;

}  // namespace

CDXListBox::CDXListBox() = default;

CDXListBox::~CDXListBox() {
  DeleteButtons();
  delete m_pScrollBar;
}

void CDXListBox::DeleteButtons() {
  for (C_DXButton* b : m_aButtons) delete b;
  m_aButtons.clear();
}

// ---------------------------------------------------------------------------
// Creation and placement

BOOL CDXListBox::Create(int id, C_BaseWnd* notify, int width, int height, int rows, int hMargin, int vMargin) {
  if (!C_BaseWnd::Create(id, notify, 0, 0)) return 0;
  SetNotifyWnd(notify);
  m_nRows = rows;
  m_nHMargin = hMargin;
  m_nVMargin = vMargin;
  // The row buttons are cut from the list's size, so the size has to be set first.
  Resize(width, height);
  MakeButtons();
  return 1;
}

BOOL CDXListBox::CreateWithBackground(int id, C_BaseWnd* notify, const char* background, int rows, int hMargin,
                                      int vMargin) {
  if (!C_BaseWnd::Create(id, notify, 0, 0)) return 0;
  SetNotifyWnd(notify);
  LoadBackground(background ? background : "");
  m_nRows = rows;
  m_nHMargin = hMargin;
  m_nVMargin = vMargin;
  // No size is passed in; the rows are cut from the m_nWidth and m_nHeight in force once the
  // background is loaded.
  MakeButtons();
  return 1;
}

void CDXListBox::SetCaptionColours(C_DXButton* button, COLORREF item) {
  button->SetTextColors(item, m_crSecond, item, m_crSecond, kPressedText, kPressedBack, kDisabledText,
                        kDisabledBack);
}

// One caption button per shown row; a list showing no rows gives the whole height
// to its (absent) rows.
void CDXListBox::MakeButtons() {
  const int inner = m_nHeight - 2 * m_nVMargin;
  // Integer division: a height of 200 with margins of 10 and 7 rows gives 180 / 7 = 25, and the
  // remaining 5 pixels stay empty below the last row.
  m_nRowHeight = m_nRows > 0 ? inner / m_nRows : inner;
  DeleteButtons();
  m_nRowWidth = m_nWidth - 2 * m_nHMargin;
  const SIZE size{m_nRowWidth, m_nRowHeight};
  for (int i = 0; i < m_nRows; ++i) {
    auto* b = new C_DXButton;
    // Ids run on from FIRST_ROW_ID, so the handlers recover the row by subtracting it.
    b->CreateText(FIRST_ROW_ID + i, this, m_nX + m_nHMargin, m_nY + m_nVMargin + i * m_nRowHeight, kRowCaption,
                  m_nRowWidth, m_nRowHeight, FALSE);
    b->SetTextButton(kRowCaption, kRowColour, kListCaptionAlign, &size);
    SetCaptionColours(b, kRowColour);
    // WindowProc needs these hover messages to let the selection follow the mouse.
    b->SetHoverNotify(1);
    m_aButtons.push_back(b);
  }
  if (m_pScrollBar) m_pScrollBar->SetPage(m_nRows);
}

void CDXListBox::MoveList(int x, int y) {
  CDXDialog::MoveTo(x, y, TRUE);
  for (int i = 0; i < static_cast<int>(m_aButtons.size()); ++i)
    m_aButtons[static_cast<std::size_t>(i)]->MoveTo(x + m_nHMargin, y + m_nVMargin + i * m_nRowHeight, TRUE);
  // The bar's right edge meets the margin: x 100, width 200, margin 5 and a bar 16 wide put it at
  // 279.
  if (m_pScrollBar)
    m_pScrollBar->MoveTo(x + m_nWidth - m_nHMargin - m_pScrollBar->GetSize().cx, y + m_nVMargin, TRUE);
}

BOOL CDXListBox::SetScrollBar(C_DXScrollBar* bar) {
  if (bar == nullptr) return 0;
  if (bar != m_pScrollBar) delete m_pScrollBar;
  m_pScrollBar = bar;
  bar->SetNotifyWnd(this);
  bar->SetHorizontal(FALSE);
  bar->SetPage(m_nRows);
  bar->SetRange(0, GetCount());
  // The row text gives up the bar's width: a list 200 wide with margins of 5 and a bar of 16
  // leaves 174.
  const SIZE size{m_nWidth - 2 * m_nHMargin - bar->GetSize().cx, m_nRowHeight};
  for (int i = 0; i < static_cast<int>(m_aButtons.size()); ++i) {
    const int index = m_nFirstVisible + i;
    C_DXButton* b = m_aButtons[static_cast<std::size_t>(i)];
    b->SetTextButton(Valid(index) ? m_aStrings[static_cast<std::size_t>(index)].strText.c_str() : kRowCaption,
                     m_crDefault, kListCaptionAlign, &size);
    b->SetTextColors(m_crSecond, m_crSecond, m_crSecond, m_crSecond, kPressedText, kPressedBack, kDisabledText,
                     kDisabledBack);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Strings

C_DXButton* CDXListBox::ButtonOf(int index) const {
  // With string 3 at the top, string 5 is on button 2, while string 2 gives -1 and so no button.
  const int i = index - m_nFirstVisible;
  return i >= 0 && i < static_cast<int>(m_aButtons.size()) ? m_aButtons[static_cast<std::size_t>(i)] : nullptr;
}

int CDXListBox::UsedButtons() const { return std::min(static_cast<int>(m_aButtons.size()), GetCount()); }

void CDXListBox::ShowString(int button) {
  // There is no range check here: the caller must make sure that m_nFirstVisible + button names an
  // existing string.
  const CLBItem& s = m_aStrings[static_cast<std::size_t>(m_nFirstVisible + button)];
  C_DXButton* b = m_aButtons[static_cast<std::size_t>(button)];
  b->SetCaption(s.strText.c_str());
  SetCaptionColours(b, s.crText);
}

// The current row's button is drawn unkeyed, the others keyed.
void CDXListBox::Highlight(int button, bool bOn) {
  // A selection scrolled out of view maps outside the buttons and is ignored here, so callers may
  // pass it unchecked.
  if (button < 0 || button >= static_cast<int>(m_aButtons.size())) return;
  m_aButtons[static_cast<std::size_t>(button)]->SetColorKey(bOn ? FALSE : TRUE, 0, 0);
}

void CDXListBox::HighlightOnly(int button) {
  for (int i = 0; i < static_cast<int>(m_aButtons.size()); ++i) Highlight(i, i == button);
}

BOOL CDXListBox::AddString(const char* text, DWORD data) {
  m_aStrings.push_back(CLBItem{text ? text : "", data, m_crDefault});
  if (m_pScrollBar) m_pScrollBar->SetRange(0, GetCount());
  if (GetCount() <= static_cast<int>(m_aButtons.size())) {
    for (int i = 0; i < GetCount(); ++i) ShowString(i);
    if (GetCount() == 1) Highlight(0, true);
  }
  return 1;
}

BOOL CDXListBox::SetString(int index, const char* text) {
  if (!Valid(index)) return 0;
  m_aStrings[static_cast<std::size_t>(index)].strText = text ? text : "";
  if (C_DXButton* b = ButtonOf(index)) b->SetCaption(m_aStrings[static_cast<std::size_t>(index)].strText.c_str());
  return 1;
}

BOOL CDXListBox::GetText(int index, std::string& out) const {
  if (!Valid(index)) return 0;
  out = m_aStrings[static_cast<std::size_t>(index)].strText;
  return 1;
}

DWORD CDXListBox::GetItemData(int index) const {
  return Valid(index) ? m_aStrings[static_cast<std::size_t>(index)].dwData : 0;
}

BOOL CDXListBox::SetItemData(int index, DWORD data) {
  if (!Valid(index)) return 0;
  m_aStrings[static_cast<std::size_t>(index)].dwData = data;
  return 1;
}

const char* CDXListBox::GetCurText() const {
  // The pointer reaches into the stored string, so it must not be kept across adding, changing or
  // removing strings.
  return Valid(m_nCurSel) ? m_aStrings[static_cast<std::size_t>(m_nCurSel)].strText.c_str() : nullptr;
}

int CDXListBox::FindString(const char* text) const {
  for (int i = 0; text && i < GetCount(); ++i)
    if (m_aStrings[static_cast<std::size_t>(i)].strText == text) return i;
  return -1;
}

void CDXListBox::SetItemColor(COLORREF colour, int index) {
  // The colour also becomes the default for strings added later, even when only one row is
  // recoloured or the index is not valid.
  m_crDefault = colour;
  if (index == -1) {
    for (CLBItem& s : m_aStrings) s.crText = colour;
    for (int i = 0; i < UsedButtons(); ++i) SetCaptionColours(m_aButtons[static_cast<std::size_t>(i)], colour);
    return;
  }
  if (!Valid(index)) return;
  m_aStrings[static_cast<std::size_t>(index)].crText = colour;
  if (C_DXButton* b = ButtonOf(index)) SetCaptionColours(b, colour);
}

void CDXListBox::RemoveString(int index) {
  if (!Valid(index)) return;
  m_aStrings.erase(m_aStrings.begin() + index);
  // The cursor is built after the erase, so it corrects the selection and the top row against the
  // reduced count.
  ListCursor{m_nCurSel, m_nFirstVisible, m_nRows, GetCount()}.Removed(index);
  if (m_pScrollBar) {
    m_pScrollBar->SetRange(0, GetCount());
    m_pScrollBar->SetPos(m_nFirstVisible);
  }
  RefreshRows();
}

void CDXListBox::ResetContent() {
  m_aStrings.clear();
  m_nCurSel = m_nFirstVisible = m_nSavedSel = 0;
  RefreshRows();
}

// ---------------------------------------------------------------------------
// Selection

int CDXListBox::Notify(UINT message, LPARAM l) {
  WPARAM w = LOWORD(static_cast<DWORD>(m_nID));
  return SendNotify(&message, &w, &l);
}

void CDXListBox::RefreshRows() {
  for (int i = 0; i < static_cast<int>(m_aButtons.size()); ++i) {
    const int index = m_nFirstVisible + i;
    // Buttons past the last string are left as they are, because Draw and ProcessMouse stop at
    // UsedButtons.
    if (!Valid(index)) continue;
    ShowString(i);
    Highlight(i, index == m_nCurSel);
  }
}

BOOL CDXListBox::SetCurSel(int index) {
  if (!Valid(index)) return 0;
  m_nCurSel = index;
  // The chosen string is scrolled towards the top; if it is already the first visible one, only
  // the highlight has to change.
  if (index != m_nFirstVisible) {
    ListCursor{m_nCurSel, m_nFirstVisible, m_nRows, GetCount()}.ScrollToTop(index);
    RefreshRows();
  } else {
    HighlightOnly(0);
  }
  if (m_pScrollBar) m_pScrollBar->SetPos(m_nFirstVisible);
  if (!m_bModal) Notify(MSG_LISTBOX_SELECT);
  return 1;
}

void CDXListBox::FollowScrollBar() {
  // Only the view moves; m_nCurSel stays, and no row is highlighted while that string is out of
  // view.
  if (m_pScrollBar) m_nFirstVisible = m_pScrollBar->GetPos();
  RefreshRows();
}

void CDXListBox::MoveBy(bool (ListCursor::*move)()) {
  ListCursor cursor{m_nCurSel, m_nFirstVisible, m_nRows, GetCount()};
  if (!(cursor.*move)()) return;
  if (m_pScrollBar) m_pScrollBar->SetPos(m_nFirstVisible);
  RefreshRows();
  if (!m_bModal) Notify(MSG_LISTBOX_SELECT);
}

// Up and Right go back, Left and Down forward.
void CDXListBox::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  if (g_pFocusWnd != this) return;
  switch (*pKey) {
    case DIK_HOME: MoveBy(&ListCursor::Home); break;
    case DIK_UP:
    case DIK_RIGHT: MoveBy(&ListCursor::LineUp); break;
    case DIK_LEFT:
    case DIK_DOWN: MoveBy(&ListCursor::LineDown); break;
    case DIK_PRIOR: MoveBy(&ListCursor::PageUp); break;
    case DIK_NEXT: MoveBy(&ListCursor::PageDown); break;
    case DIK_END: MoveBy(&ListCursor::End); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Messages, mouse and the frame

BOOL CDXListBox::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == WM_HSCROLL) {
    if (m_pScrollBar == nullptr) return 1;
    FollowScrollBar();
    Notify(WM_HSCROLL, m_pScrollBar->GetPos());
    return 1;
  }
  if (*pMsg == MSG_BUTTON_HOVER) {
    // While modal the selection follows the mouse over the rows, unreported.
    const int i = static_cast<int>(LOWORD(*pW)) - FIRST_ROW_ID;
    // Buttons with no string behind them are passed over. With string 4 at the top, hovering over
    // row 2 selects string 6.
    if (m_bModal && *pL != 0 && i >= 0 && i < static_cast<int>(m_aButtons.size()) && i < GetCount()) {
      HighlightOnly(i);
      m_nCurSel = m_nFirstVisible + i;
    }
    return 1;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

void CDXListBox::OnCommand(WPARAM* pW, LPARAM*) {
  const int i = static_cast<int>(LOWORD(*pW)) - FIRST_ROW_ID;
  if (i < 0 || i >= m_nRows || !Valid(m_nFirstVisible + i)) return;
  // The old highlight is cleared first, while m_nCurSel still tells which button has it.
  Highlight(m_nCurSel - m_nFirstVisible, false);
  m_nCurSel = m_nFirstVisible + i;
  Highlight(i, true);
  // The run's result is the button's id and not the string's index, so a caller has to read the
  // choice from the selection, which is set before the run ends.
  if (m_bModal)
    EndDialog(FIRST_ROW_ID + i);
  else
    Notify(MSG_LISTBOX_SELECT);
}

void CDXListBox::OnLButtonDown(UINT*, POINT* pPoint) {
  if (PtInRect(&m_rcWnd, *pPoint)) {
    SetFocus(TRUE);
    return;
  }
  if (g_pFocusWnd == this) SetFocus(FALSE);
  // The -1 tells the caller that nothing was chosen; CDXCommoBox reports only results above 0.
  if (m_bModal) EndDialog(-1);
}

// A double click over the used rows, in the column of the first row's button.
void CDXListBox::OnLButtonDblClk(UINT*, POINT* pPoint) {
  if (m_aButtons.empty()) return;
  const C_DXButton* first = m_aButtons.front();
  // Rows without strings are left out: 3 strings on 5 buttons of height 20 give an area 60 high.
  const RECT rows{first->m_nX, first->m_nY, first->m_nX + first->m_nWidth,
                  first->m_nY + UsedButtons() * first->m_nHeight};
  if (PtInRect(&rows, *pPoint)) Notify(MSG_LISTBOX_ACTIVATE);
}

void CDXListBox::ProcessMouse() {
  // A handler called from here may destroy the list, so the watch is asked before each child and
  // ahead of reading members.
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  for (int i = 0; !watch.Gone() && i < UsedButtons(); ++i) m_aButtons[static_cast<std::size_t>(i)]->ProcessMouse();
  // With no more strings than rows there is nothing to scroll, so the bar gets no mouse input.
  if (!watch.Gone() && m_pScrollBar && GetCount() > m_nRows) m_pScrollBar->ProcessMouse();
}

int CDXListBox::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  for (int i = 0; i < UsedButtons(); ++i) m_aButtons[static_cast<std::size_t>(i)]->Draw();
  if (m_pScrollBar) m_pScrollBar->Draw();
  return 0;
}

// The handlers look at m_bModal to decide whether a choice ends the run or is reported, so the
// flag is handed to the runner.
int CDXListBox::DoModal() { return RunListModal(*this, m_bModal, m_nSavedSel, 0); }
