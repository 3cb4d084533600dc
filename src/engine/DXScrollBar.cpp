/*
 * Turns a position, a range and a page into thumb and paging rectangles, and mouse and key input
 * back into positions. Arrows, keys, paging and dragging all end in Move, which stores the
 * position, lays the bar out again and then notifies; SetPos, SetRange and SetPage do the same
 * layout without notifying. Layout does nothing until the previous arrow and the first thumb
 * picture are loaded, and three-piece sizing adds up the arrows, so button images come before
 * thumb images. A notified window may delete the bar, so code that goes on after a notification
 * asks a C_WndWatch first.
 */
#include "engine/DXScrollBar.h"

#include <algorithm>

#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"

namespace {

bool DXScrollBarNoText(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

C_DXScrollBar::C_DXScrollBar() {
  m_nType = WNDTYPE_SCROLLBAR;
  m_PrevButton.Enable(FALSE);
  m_NextButton.Enable(FALSE);
}

C_DXScrollBar::~C_DXScrollBar() { delete m_pAutoRepeat; }

void C_DXScrollBar::Delete(C_DXScrollBar*& bar) {
  delete bar;
  bar = nullptr;
}

// ---------------------------------------------------------------------------
// Creation

BOOL C_DXScrollBar::Create(int id, C_BaseWnd* notify, int x, int y, BOOL bHideArrows) {
  m_bHideArrows = bHideArrows;
  return C_BaseWnd::Create(id, notify, x, y);
}

BOOL C_DXScrollBar::SetButtonImages(const char* prev, const char* next) {
  // The bar is the arrows' notify window, so their clicks come back to OnCommand with these IDs.
  // Their place at 0, 0 is provisional; MoveTo puts them at the two ends.
  if (!m_PrevButton.CreateButton(ID_PREV, this, 0, 0, prev, FALSE)) return 0;
  if (!m_NextButton.CreateButton(ID_NEXT, this, 0, 0, next, FALSE)) return 0;
  MoveTo(m_nX, m_nY, TRUE);
  return 1;
}

BOOL C_DXScrollBar::SetThumbImages(const char* first, const char* middle, const char* last) {
  if (m_bSinglePiece) {
    // A single-piece bar without a thumb picture counts as success and keeps its size.
    if (DXScrollBarNoText(first)) return 1;
    if (!m_Thumb[0].Create(first, m_nX, m_nY, FALSE)) return 0;
    const SIZE t = m_Thumb[0].GetSize();
    SetSize(t.cx, t.cy);
  } else {
    if (!m_Thumb[0].Create(first, m_nX, m_nY, FALSE)) return 0;
    if (!m_Thumb[1].Create(middle, m_nX, m_nY, FALSE) || !m_Thumb[2].Create(last, m_nX, m_nY, FALSE)) return 0;
    // The three pieces at full length make up the track. Pieces of 5, 60 and 5 with arrows of 15
    // give a height of 70 + 30 = 100.
    const int height = m_Thumb[0].GetSize().cy + m_Thumb[1].GetSize().cy + m_Thumb[2].GetSize().cy +
                       m_PrevButton.GetSize().cy + m_NextButton.GetSize().cy;
    SetSize(m_Thumb[1].GetSize().cx, height);
  }
  MoveTo(m_nX, m_nY, TRUE);
  return 1;
}

BOOL C_DXScrollBar::SetBackImage(const char* picture) {
  if (DXScrollBarNoText(picture) || !m_Back.Create(picture, m_nX, m_nY, FALSE)) return 0;
  MoveTo(m_nX, m_nY, TRUE);
  return 1;
}

// Builds a single-piece bar in one call and refuses any other kind. The steps depend on each
// other: arrows first, since the track length and the fallback size are computed from them.
BOOL C_DXScrollBar::CreateEx(const ScrollBarInfo& info) {
  if (!info.bSinglePiece) return 0;
  m_bSinglePiece = 1;
  m_bHorizontal = info.bHorizontal;
  m_nPage = info.nPage;
  if (!Create(info.nID, info.pNotifyWnd, info.x, info.y, FALSE)) return 0;
  if (!SetButtonImages(info.pszPrevImage, info.pszNextImage)) return 0;
  SetThumbImages(info.pszThumbImage, nullptr, nullptr);
  const SIZE a = m_PrevButton.GetSize();
  m_nLength = info.nLength;
  // A length that includes the arrows is cut down to the track: 200 with arrows of 16 leaves 168.
  if (info.bLengthWithArrows) m_nLength -= 2 * (m_bHorizontal ? a.cx : a.cy);
  if (!MoveTo(m_nX, m_nY, TRUE)) return 0;
  // Without a background picture the size is made up of the track and both arrows.
  if (!SetBackImage(info.pszBackImage)) {
    if (m_bHorizontal)
      SetSize(m_nLength + 2 * a.cx, a.cy);
    else
      SetSize(a.cx, m_nLength + 2 * a.cy);
  }
  if (info.bPrevKeyed) m_PrevButton.SetColorKey(TRUE, 0, 0);
  if (info.bNextKeyed) m_NextButton.SetColorKey(TRUE, 0, 0);
  if (info.bThumbKeyed) m_Thumb[0].SetColorKey(0, 0, TRUE);
  if (info.bBackKeyed) m_Back.SetColorKey(0, 0, TRUE);
  // Laid out and placed again: the next arrow goes to the end of the size just set.
  MoveTo(m_nX, m_nY, TRUE);
  return 1;
}

// ---------------------------------------------------------------------------
// Range and position

void C_DXScrollBar::AfterChange(bool bEnableArrows) {
  // Layout goes first because it turns a page of 0 into 1, and both arrow steps compute with
  // m_nPage.
  Layout();
  ShowArrows();
  if (bEnableArrows) EnableArrows();
}

int C_DXScrollBar::SetPos(int pos) {
  // Returns the old position, or 0 when refused, so a 0 can also mean that the old position was 0.
  // Positions up to m_nMax are accepted here, while keys, paging and dragging stop at m_nMax -
  // m_nPage.
  if (pos < m_nMin || pos > m_nMax) return 0;
  const int old = m_nPos;
  m_nPos = pos;
  AfterChange(true);
  return old;
}

void C_DXScrollBar::GetRange(int* pMin, int* pMax) const {
  if (pMin) *pMin = m_nMin;
  if (pMax) *pMax = m_nMax;
}

BOOL C_DXScrollBar::SetRange(int min, int max) {
  const bool valid = min < max;
  if (valid) {
    // Keeps the distance from the start of the range, so it must run before m_nMin is replaced.
    // Position 30 in 0..100 becomes min(30 - 0 + 50, 90) = 80 in 50..90.
    m_nPos = std::min(m_nPos - m_nMin + min, max);
    m_nMin = min;
    m_nMax = max;
  }
  // A refused range leaves the old limits in place but clears m_bShown, which stops mouse handling
  // and the drawing of a three-piece thumb.
  m_bShown = valid && max - min >= m_nPage;
  AfterChange(true);
  return valid;
}

BOOL C_DXScrollBar::SetPage(int page) {
  if (page > 0) {
    m_nPage = page;
    m_bShown = m_nMin < m_nMax && page < m_nMax - m_nMin;
  }
  AfterChange(true);
  return page > 0;
}

void C_DXScrollBar::SetHorizontal(BOOL bHorizontal) {
  m_bHorizontal = bHorizontal;
  AfterChange(false);
}

int C_DXScrollBar::Notify(int code) {
  UINT msg = WM_HSCROLL;
  // Position 5 with SB_LINEDOWN gives 0x00050001. The high word has 16 bits, so positions must fit
  // in them.
  WPARAM w = (WPARAM)((DWORD)m_nPos << 16 | (DWORD)code);
  LPARAM l = (LPARAM)this;
  return SendNotify(&msg, &w, &l);
}

int C_DXScrollBar::Move(int pos, int code, bool bEnableArrows) {
  m_nPos = pos;
  AfterChange(bEnableArrows);
  // Notifying comes last: the handler sees the new position and layout, and no member is touched
  // after it, as the bar may be gone by then.
  return Notify(code);
}

int C_DXScrollBar::LineUp() { return m_nPos > m_nMin ? Move(m_nPos - 1, SB_LINEUP) : 0; }

// The last position is m_nMax - m_nPage, where the page ends with the range: 15 for a range of
// 0..20 and a page of 5. At the limit nothing moves and nobody is notified.
int C_DXScrollBar::LineDown() { return m_nPos < m_nMax - m_nPage ? Move(m_nPos + 1, SB_LINEDOWN) : 0; }

int C_DXScrollBar::PageUp() {
  return m_nPos > m_nMin ? Move(std::max(m_nPos - m_nPage, m_nMin), SB_PAGEUP) : 0;
}

int C_DXScrollBar::PageDown() {
  // Cut off at the last position: from 12 in 0..20 with a page of 5, min(17, 15) gives 15.
  return m_nPos < m_nMax - m_nPage ? Move(std::min(m_nPos + m_nPage, m_nMax - m_nPage), SB_PAGEDOWN) : 0;
}

void C_DXScrollBar::SetAutoRepeat(int firstDelay, int interval) {
  // Without this record a press beside the thumb pages just once. Calling again reuses the record
  // and resets its state.
  if (m_pAutoRepeat == nullptr) m_pAutoRepeat = new AUTOREPEAT;
  *m_pAutoRepeat = AUTOREPEAT{firstDelay, interval, 0, 0};
}

void C_DXScrollBar::ClearAutoRepeat() {
  delete m_pAutoRepeat;
  m_pAutoRepeat = nullptr;
}

void C_DXScrollBar::ShowArrows() {
  if (!m_bHideArrows) return;
  // Both are shown first, since the branches below only hide. Otherwise an arrow hidden at one end
  // would not come back when the position leaves it.
  m_PrevButton.Show(TRUE);
  m_NextButton.Show(TRUE);
  if (m_nPage < m_nMax - m_nMin) {
    if (m_nPos >= m_nMax - m_nPage)
      m_NextButton.Show(FALSE);
    else if (m_nPos <= m_nMin)
      m_PrevButton.Show(FALSE);
  } else {
    m_PrevButton.Show(FALSE);
    m_NextButton.Show(FALSE);
  }
}

void C_DXScrollBar::EnableArrows() {
  // The same limits as in LineUp and LineDown, so an arrow is enabled just when its step would
  // move.
  m_PrevButton.Enable(m_nPos > m_nMin);
  m_NextButton.Enable(m_nPos < m_nMax - m_nPage);
}

// ---------------------------------------------------------------------------
// Layout: the thumb, the areas beside and under it, and the window rectangle.
// Areas are relative to the bar's position; divisions truncate.

void C_DXScrollBar::Layout() {
  if (!m_PrevButton.m_bCreated || !m_Thumb[0].m_bCreated) return;
  if (m_nPage == 0) m_nPage = 1;
  const SIZE a = m_PrevButton.GetSize();
  const int range = m_nMax - m_nMin;
  if (m_bSinglePiece)
    LayoutSinglePiece(a.cx, a.cy, range);
  else
    LayoutThreePiece(a.cx, a.cy, range);
  // Both layouts build the window rectangle at the origin. It alone is shifted to the bar's place,
  // while the areas stay relative and are tested with Relative().
  OffsetRect(&m_rcWnd, m_nX, m_nY);
}

void C_DXScrollBar::LayoutSinglePiece(int aw, int ah, int range) {
  const SIZE t = m_Thumb[0].GetSize();
  const int T = m_nLength - 2, pos = m_nPos - m_nMin;
  if (m_bHorizontal) {
    const int extent = range > 0 ? t.cx : 0;
    // Multiplied before dividing, since pos / range would truncate to 0 below the end. With T =
    // 100, a thumb of 20, an arrow of 16 and position 5 of 10, s = 16 + 5 * 80 / 10 = 56. An empty
    // range leaves the thumb at the start and avoids dividing by 0.
    const int s = range > 0 ? aw + pos * (T - extent) / range : aw;
    const int e = m_nPos == m_nMax ? T + aw : s + extent;
    m_rcPageBack = RECT{aw, 0, s, t.cy};
    m_rcThumb = RECT{s, 0, e, t.cy};
    m_rcPageForward = RECT{e, 0, T + aw, t.cy};
    m_Thumb[0].MoveTo(m_nX + s, m_nY, TRUE);
    m_rcWnd = RECT{0, 0, T + 2 * aw, ah + 1};
    m_nDragTrack = T;
  } else {
    const int extent = range > 0 ? t.cy : 0;
    const int s = range > 0 ? ah + 1 + pos * (T - extent) / range : ah + 1;
    // The vertical mouse area is sized by the page, not by the picture: T = 100 with a page of 2
    // in a range of 10 makes it 20 high.
    const int e = m_nPos == m_nMax ? T + ah + 1 : (range > 0 ? s + T * m_nPage / range : s);
    m_rcPageBack = RECT{0, ah + 1, t.cx, s};
    m_rcThumb = RECT{0, s, t.cx, e};
    m_rcPageForward = RECT{0, e, t.cx, T + ah + 1};
    m_Thumb[0].MoveTo(m_nX, m_nY + s, TRUE);
    m_rcWnd = RECT{0, 0, aw, T + 2 * (ah + 1)};
    m_nDragTrack = m_nLength;
  }
}

void C_DXScrollBar::LayoutThreePiece(int aw, int ah, int range) {
  const SIZE f = m_Thumb[0].GetSize(), m = m_Thumb[1].GetSize(), l = m_Thumb[2].GetSize();
  const int P = m_nPage, pos = m_nPos - m_nMin;
  int s, e;
  RECT middle;
  if (m_bHorizontal) {
    const int T = f.cx + m.cx + l.cx;
    s = range > 0 ? aw + pos * T / range : aw;
    e = m_nPos == m_nMax ? aw + T : (range > 0 ? s + P * T / range : s);
    m_rcPageBack = RECT{aw, 0, s, m.cy};
    m_rcThumb = RECT{s, 0, e, m.cy};
    // SetPos allows positions past m_nMax - m_nPage, where e can run beyond the track. With T =
    // 100, range 20, page 5 and position 18, e is aw + 115; the limit makes this area empty
    // instead of inverted.
    m_rcPageForward = RECT{std::min(e, T + aw), 0, T + aw, m.cy};
    m_Thumb[0].MoveTo(m_nX + s, m_nY, TRUE);
    m_Thumb[1].MoveTo(m_nX + s + f.cx, m_nY, TRUE);
    m_Thumb[2].MoveTo(m_nX + e - l.cx, m_nY, TRUE);
    middle = RECT{0, 0, std::max(0, e - s - f.cx - l.cx), m.cy};
    m_rcWnd = RECT{0, 0, T + 2 * aw, ah};
    m_nDragTrack = T;
  } else {
    const int T = f.cy + m.cy + l.cy;
    // D is how far the thumb's start can travel. T = 100, range 20 and page 5 give 75, spread over
    // the 15 possible steps.
    const int D = range > 0 ? (range - P) * T / range : 0;
    s = m_nMax - P == m_nMin ? ah : ah + pos * D / (m_nMax - P - m_nMin);
    // The last position takes the track's end directly, because truncation could fall short. T =
    // 100, range 30 and page 7 give a start of 76 and a length of 23, one pixel too few.
    e = m_nPos == m_nMax - P ? ah + T : (range > 0 ? s + P * T / range : s);
    m_rcPageBack = RECT{0, ah, m.cx, s};
    m_rcThumb = RECT{0, s, m.cx, e};
    m_rcPageForward = RECT{0, e, m.cx, ah + T};
    m_Thumb[0].MoveTo(m_nX, m_nY + s, TRUE);
    m_Thumb[1].MoveTo(m_nX, m_nY + s + f.cy, TRUE);
    m_Thumb[2].MoveTo(m_nX, m_nY + e - l.cy, TRUE);
    // The middle piece fills what the end pieces leave, or nothing when the thumb is shorter than
    // those two together.
    middle = RECT{0, 0, m.cx, std::max(0, e - s - f.cy - l.cy)};
    m_rcWnd = RECT{0, 0, aw, T + 2 * ah};
    m_nDragTrack = T;
  }
  if (P >= range) middle = RECT{0, 0, 0, 0};
  m_Thumb[1].SetSrcRect(&middle, TRUE, TRUE);
}

// ---------------------------------------------------------------------------
// Placement and drawing

BOOL C_DXScrollBar::MoveTo(int x, int y, BOOL) {
  // Invalidate runs before and after the move, once with the old rectangle and once with the new
  // one, whatever the caller passes as the third argument.
  Invalidate();
  C_BaseWnd::MoveTo(x, y, FALSE);
  Layout();
  ShowArrows();
  Invalidate();
  m_Back.MoveTo(x, y, TRUE);
  m_PrevButton.MoveTo(x, y, TRUE);
  const SIZE next = m_NextButton.GetSize();
  // Set by its far corner against the bar's size, so the size must be known before the call.
  m_NextButton.MoveTo(x + m_nWidth - next.cx, y + m_nHeight - next.cy, TRUE);
  m_nHeight = RectHeight(m_rcWnd);
  return 1;
}

void C_DXScrollBar::Show(BOOL bShow) {
  C_BaseWnd::Show(bShow);
  m_PrevButton.Show(bShow);
  m_NextButton.Show(bShow);
  for (C_DXBitmap& piece : m_Thumb) piece.Show(bShow);
  m_Back.Show(bShow);
}

void C_DXScrollBar::Update(int* pElapsedMs) {
  if (m_nPage >= m_nMax) return;
  m_PrevButton.Update(pElapsedMs);
  m_NextButton.Update(pElapsedMs);
  for (C_DXBitmap& piece : m_Thumb) piece.Update(pElapsedMs);
  m_Back.Update(pElapsedMs);
}

int C_DXScrollBar::Draw() {
  if (!m_bVisible) return 0;
  // The background goes first, because the thumb and arrows lie on top of it.
  m_Back.Draw();
  if (m_bSinglePiece) {
    m_Thumb[0].Draw();
  } else if (m_bShown) {
    for (C_DXBitmap& piece : m_Thumb) piece.Draw();
  }
  m_PrevButton.Draw();
  m_NextButton.Draw();
  return 0;
}

int C_DXScrollBar::DrawTo(LPDIRECTDRAWSURFACE7 surface, int sx, int sy) {
  if (!m_bVisible) return 0;
  // Parts hold absolute positions, so each is shifted by the same amount: a bar at 100, 50 drawn
  // to 0, 0 puts a part at 100, 80 to 0, 30.
  const int dx = sx - m_nX, dy = sy - m_nY;
  auto at = [&](C_BaseWnd& part) { part.DrawTo(surface, part.GetX() + dx, part.GetY() + dy); };
  at(m_Back);
  if (m_bSinglePiece) {
    at(m_Thumb[0]);
  } else if (m_bShown) {
    for (C_DXBitmap& piece : m_Thumb) at(piece);
  }
  at(m_PrevButton);
  at(m_NextButton);
  return 0;
}

// ---------------------------------------------------------------------------
// Mouse and keys

void C_DXScrollBar::ProcessMouse() {
  if (!m_bShown || !m_bMouseEnabled) return;
  const C_WndWatch watch(this);
  // During a drag the arrows get no mouse, so passing over one does not press it. A click on an
  // arrow can reach the notify window through OnCommand, hence the check after each.
  if (!m_bDragging) {
    m_PrevButton.ProcessMouse();
    if (watch.Gone()) return;
    m_NextButton.ProcessMouse();
    if (watch.Gone()) return;
  }
  C_BaseWnd::ProcessMouse();
}

void C_DXScrollBar::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!PtInRect(&m_rcWnd, *pPoint)) return;
  const POINT p = Relative(pPoint);
  const C_WndWatch watch(this);
  // PtInRect leaves out the right and bottom edges, so a point on the border between two areas
  // belongs to the later one only.
  if (PtInRect(&m_rcPageBack, p)) {
    PageUp();
    // States 1 and 11 mark a hold before and after the thumb. They are set after paging, once the
    // bar is known to exist still.
    if (!watch.Gone() && m_pAutoRepeat) m_pAutoRepeat->byState = 1;
  } else if (PtInRect(&m_rcPageForward, p)) {
    PageDown();
    if (!watch.Gone() && m_pAutoRepeat) m_pAutoRepeat->byState = 11;
  } else {
    if (m_pAutoRepeat) m_pAutoRepeat->byState = 0;
    if (PtInRect(&m_rcThumb, p)) {
      m_bDragging = 1;
      // The drag is measured from this point and position, not from the previous move, so rounding
      // does not add up.
      m_nDragStartX = p.x;
      m_nDragStartY = p.y;
      m_nDragStartPos = m_nPos;
    }
  }
}

void C_DXScrollBar::OnLButtonUp(UINT*, POINT*) {
  if (m_pAutoRepeat) m_pAutoRepeat->byState = 0;
  m_bDragging = 0;
}

void C_DXScrollBar::OnMouseMove(UINT*, POINT* pPoint) {
  const POINT p = Relative(pPoint);
  if (m_bDragging && m_nMin < m_nMax) {
    if (p.x == m_nDragStartX && p.y == m_nDragStartY) return;
    const int d = m_bHorizontal ? p.x - m_nDragStartX : p.y - m_nDragStartY;
    const int range = m_nMax - m_nMin;
    // k is the thumb's travel in pixels. Range 20, page 5 and a track of 100 give 75, so dragging
    // 30 pixels makes 20 * 30 / 75 = 8 steps. When the page fills the range, k is not positive and
    // the drag makes no steps.
    const int k = (m_nMax - m_nPage - m_nMin) * m_nDragTrack / range;
    const int steps = k > 0 ? range * d / k : 0;
    // The lower limit is applied last, so m_nMin wins when the page is larger than the range.
    const int pos = std::max(m_nMin, std::min(m_nDragStartPos + steps, m_nMax - m_nPage));
    // The arrows follow as they do for every other move.
    const C_WndWatch watch(this);
    Move(pos, SB_THUMBTRACK);
    // Ends the drag even if the button came up without OnLButtonUp being called.
    if (!watch.Gone() && !IsLButtonHeld()) m_bDragging = 0;
    return;
  }
  if (m_pAutoRepeat && m_pAutoRepeat->byState != 0) StepAutoRepeat(p);
}

// Paging repeats while the mouse is held beside the thumb; it stops by itself once
// the thumb reaches the mouse.
void C_DXScrollBar::StepAutoRepeat(const POINT& p) {
  // A hold begun after the thumb has state 11 and fails this test, so it does not page back.
  // Paging is the last act in both branches, as its handler may delete the bar.
  if (PtInRect(&m_rcPageBack, p) && m_pAutoRepeat->byState < 10) {
    if (m_pAutoRepeat->Advance(0)) PageUp();
  } else if (PtInRect(&m_rcPageForward, p) && m_pAutoRepeat->byState < 20) {
    if (m_pAutoRepeat->Advance(10)) PageDown();
  }
}

void C_DXScrollBar::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_PREV: LineUp(); break;
    case ID_NEXT: LineDown(); break;
    default: break;
  }
}

void C_DXScrollBar::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  // Keys count only with the focus. Both pairs of arrow keys work in either orientation, and
  // DIK_PRIOR and DIK_NEXT are Page Up and Page Down.
  if (g_pFocusWnd != this) return;
  switch (*pKey) {
    case DIK_HOME:
      if (m_nPos > m_nMin) Move(m_nMin, SB_TOP, false);
      break;
    case DIK_END:
      if (m_nPos < m_nMax - m_nPage) Move(m_nMax - m_nPage, SB_BOTTOM, false);
      break;
    case DIK_UP:
    case DIK_LEFT: LineUp(); break;
    case DIK_DOWN:
    case DIK_RIGHT: LineDown(); break;
    case DIK_PRIOR: PageUp(); break;
    case DIK_NEXT: PageDown(); break;
    default: break;
  }
}
