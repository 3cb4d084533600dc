/*
 * A scroll bar whose thumb moves between count + 1 fixed stops and which reports its moves to its
 * owner. SetRange builds two lists of equal length: the stops, where the thumb can stand, and the
 * areas, which turn a pointer height into a stop. It uses the thumb's size, so SetThumbImage has
 * to come first. Buttons and wheel go through StepBy, dragging through DragTo, and both end in
 * MoveThumb followed by Notify. Until a range is set the bar neither draws nor takes clicks.
 */
#include "ui/SimpleScrollBar.h"

#include <algorithm>

#include "engine/WndWatch.h"

namespace {

// The buttons' picture is 16 pixels high below the last stop.
constexpr int kBottomButtonRoom = 16;

}  // namespace

CSimpleScrollBar::CSimpleScrollBar() { m_nType = WNDTYPE_SCROLLBAR; }

CSimpleScrollBar::~CSimpleScrollBar() = default;

C_BaseWnd& CSimpleScrollBar::Thumb() {
  if (m_bThumbTga) return m_ThumbTga;
  return m_ThumbBmp;
}

// ---------------------------------------------------------------------------
// Pictures, stops and position

BOOL CSimpleScrollBar::SetThumbImage(const char* file, BOOL bKeyed, int keyX, int keyY, BOOL bTga) {
  // Set before Thumb() is called below, which picks the picture by this flag.
  m_bThumbTga = bTga ? 1 : 0;
  if (bTga) {
    m_ThumbTga.Create(0, this, 0, 0);
    m_ThumbTga.Load(file, FALSE);
  } else {
    m_ThumbBmp.LoadFile(file, FALSE);
    if (bKeyed) m_ThumbBmp.SetColorKey(keyX, keyY, TRUE);
  }
  const SIZE size = Thumb().GetSize();
  m_nThumbWidth = size.cx;
  m_nThumbHeight = size.cy;
  return 1;
}

BOOL CSimpleScrollBar::SetButtonImages(const char* upFile, int upX, int upY, const char* downFile, int downX,
                                       int downY, BOOL bKeyed, int upKeyX, int upKeyY, int downKeyX,
                                       int downKeyY) {
  // The bar is the buttons' parent, so their presses arrive in OnCommand as ID_UP and ID_DOWN.
  m_UpButton.CreateButton(ID_UP, this, 0, 0, upFile, FALSE);
  m_DownButton.CreateButton(ID_DOWN, this, 0, 0, downFile, FALSE);
  // Kept relative to the bar; MoveTo adds them to its place.
  m_ptUpOffset = POINT{upX, upY};
  m_ptDownOffset = POINT{downX, downY};
  if (bKeyed) {
    m_UpButton.SetColorKey(TRUE, upKeyX, upKeyY);
    m_DownButton.SetColorKey(TRUE, downKeyX, downKeyY);
  }
  return 1;
}

// count + 1 stops from (x1, y1) to (x2, y2); area i is the band of the track
// that stands for stop i.
BOOL CSimpleScrollBar::SetRange(int x1, int y1, int x2, int y2, int count, int position) {
  count = std::max(count, 0);
  // From y1 = 50 to y2 = 266 with count 4, y2 becomes 250 and the span 200. The stops lie at 50,
  // 100, 150, 200 and 250, and the areas are 40 high: 50 to 90, 90 to 130 and so on up to 250.
  y2 -= kBottomButtonRoom;
  m_aStops.clear();
  m_aAreas.clear();
  m_nCount = count;
  m_nPos = std::clamp(position, 0, count);
  if (count == 0) {
    m_bRangeSet = 0;
    m_nThumbX = m_nThumbY = 0;
    return 0;
  }
  const int span = y2 - y1;
  m_nStep = span / count;
  const float f = static_cast<float>(span) / static_cast<float>(count);
  // Filling with the end point puts the last stop exactly there, whatever the rounding. If y1 is
  // not above y2, the loop ends at once and the stops after the first stay at the end point.
  m_aStops.assign(static_cast<std::size_t>(count) + 1, POINT{x2, y2});
  m_aStops[0] = POINT{x1, y1};
  for (int i = 1; i < count && m_aStops[i - 1].y < y2; ++i)
    m_aStops[i] = POINT{x1, y1 + static_cast<int>(f * static_cast<float>(i))};
  // Stops are the thumb's top left corner, so the track reaches one thumb size past the last.
  m_rcTrack = RECT{x1, y1, x2 + m_nThumbWidth, y2 + m_nThumbHeight};

  // Divided by count + 1, not count, because there is one area for each stop.
  const float a = static_cast<float>(span) / static_cast<float>(count + 1);
  const int right = x1 + m_nThumbWidth;
  m_aAreas.push_back(RECT{x1, y1, right, static_cast<int>(static_cast<float>(y1) + a)});
  for (int i = 1; i <= count; ++i) {
    const int top = y1 + static_cast<int>(static_cast<float>(i) * a);
    const int bottom = i == count ? y2 : y1 + static_cast<int>(static_cast<float>(i + 1) * a);
    m_aAreas.push_back(RECT{x1, top, right, bottom});
  }
  m_bRangeSet = 1;
  m_nThumbX = m_aStops[m_nPos].x;
  m_nThumbY = m_aStops[m_nPos].y;
  MoveTo(0, 0);
  // FALSE tells that no height was left for the track; the range is set all the same.
  return y1 < y2;
}

// Moves without reporting. The index must lie in 0 to m_nCount, which the callers see to, since it
// is used on m_aStops unchecked.
void CSimpleScrollBar::MoveThumb(int index) {
  m_nPos = index;
  m_nThumbX = m_aStops[index].x;
  m_nThumbY = m_aStops[index].y;
  MoveTo(m_nX, m_nY);
}

int CSimpleScrollBar::Notify(WPARAM w) {
  UINT msg = MSG_SIMPLESCROLL;
  LPARAM l = 0;
  return SendNotify(&msg, &w, &l);
}

// Reported also when the position stays.
void CSimpleScrollBar::SetPos(int index) {
  if (!m_bRangeSet) return;
  MoveThumb(std::clamp(index, 0, m_nCount));
  // The high word carries the position and the low word the code.
  Notify(static_cast<WPARAM>(m_nPos) << 16 | CODE_JUMP);
}

void CSimpleScrollBar::StepBy(int delta) {
  const int to = m_nPos + delta;
  // A step past either end is dropped without a report, where SetPos would clamp and report.
  if (!m_bRangeSet || to < 0 || to > m_nCount) return;
  MoveThumb(to);
  Notify(delta < 0 ? ID_UP : ID_DOWN);
}

// ---------------------------------------------------------------------------
// Placement and drawing

BOOL CSimpleScrollBar::MoveTo(int dx, int dy) {
  // Despite their names dx and dy are the bar's new place, not a distance: MoveThumb passes the
  // present place to update just the thumb.
  C_BaseWnd::MoveTo(dx, dy, FALSE);
  m_UpButton.MoveTo(dx + m_ptUpOffset.x, dy + m_ptUpOffset.y, TRUE);
  m_DownButton.MoveTo(dx + m_ptDownOffset.x, dy + m_ptDownOffset.y, TRUE);
  if (m_aStops.empty()) return 0;
  Thumb().MoveTo(dx + m_nThumbX, dy + m_nThumbY, TRUE);
  m_rcThumb = RECT{m_nThumbX, m_nThumbY, m_nThumbX + m_nThumbWidth, m_nThumbY + m_nThumbHeight};
  OffsetRect(&m_rcThumb, dx, dy);
  return 1;
}

// Takes final places, not offsets, and holds until the next MoveTo sets the buttons by their
// offsets again.
void CSimpleScrollBar::MoveButtons(int upX, int upY, int downX, int downY) {
  m_UpButton.MoveTo(upX, upY, TRUE);
  m_DownButton.MoveTo(downX, downY, TRUE);
}

void CSimpleScrollBar::Show(BOOL bShow) {
  m_bVisible = bShow;
  m_UpButton.Show(bShow);
  m_DownButton.Show(bShow);
  Thumb().Show(bShow);
}

int CSimpleScrollBar::Draw() {
  if (!m_bVisible || !m_bRangeSet) return 0;
  m_UpButton.Draw();
  m_DownButton.Draw();
  Thumb().Draw();
  return 0;
}

int CSimpleScrollBar::DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) {
  // x and y are the surface's own origin: a part at 130 on a surface that starts at 100 is drawn
  // at 30.
  for (C_BaseWnd* part : {static_cast<C_BaseWnd*>(&m_UpButton), static_cast<C_BaseWnd*>(&m_DownButton), &Thumb()})
    if (part->m_bCreated) part->DrawTo(surface, part->GetX() - x, part->GetY() - y);
  return 0;
}

// ---------------------------------------------------------------------------
// Mouse

void CSimpleScrollBar::ProcessMouse() {
  if (!m_bVisible) return;
  // A handler run by the mouse processing may delete the bar, so Gone() is asked before a member
  // is touched again.
  const C_WndWatch watch(this);
  C_BaseWnd::ProcessMouse();
  if (watch.Gone() || !m_bRangeSet) return;
  m_UpButton.ProcessMouse();
  if (!watch.Gone()) m_DownButton.ProcessMouse();
}

void CSimpleScrollBar::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!m_bVisible || !m_bRangeSet || !PtInRect(&m_rcTrack, *pPoint)) return;
  // The thumb is tested first because it lies within the track.
  if (PtInRect(&m_rcThumb, *pPoint))
    m_bDragging = 1;
  else
    m_bTrackPressed = 1;
}

// The thumb follows the pointer's height: past either end it snaps to that end
// (reported only when it moved); between them to the stop whose area holds it.
void CSimpleScrollBar::DragTo(int y) {
  if (m_aStops.empty()) return;
  int to = -1;
  if (y <= m_aStops.front().y) {
    if (m_nPos != 0) to = 0;
  } else if (y >= m_aStops.back().y) {
    if (m_nPos != m_nCount) to = m_nCount;
  } else {
    // Using the thumb's own x lets the pointer stray sideways during a drag. Area 0 is not
    // searched: in the example of SetRange y = 70 moves nothing, while y = 100 falls in area 1.
    const POINT p{m_nThumbX, y};
    for (int i = 1; i < m_nCount && to < 0; ++i)
      if (PtInRect(&m_aAreas[i], p)) to = i;
  }
  if (to < 0) return;
  MoveThumb(to);
  Notify(static_cast<WPARAM>(m_nPos) << 16 | CODE_JUMP);
}

void CSimpleScrollBar::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  if (!m_bDragging) return;
  if (!IsLButtonHeld()) {
    OnLButtonUp(pFlags, pPoint);  // the release was missed
    return;
  }
  DragTo(pPoint->y);
}

// A press on the track steps one stop toward the pointer when it is let go there.
void CSimpleScrollBar::OnLButtonUp(UINT*, POINT* pPoint) {
  if (m_bDragging) {
    m_bDragging = 0;
    DragTo(pPoint->y);
    return;
  }
  if (!m_bTrackPressed) return;
  m_bTrackPressed = 0;
  // Letting go outside the track cancels the press.
  if (!PtInRect(&m_rcTrack, *pPoint)) return;
  for (int i = 0; i < static_cast<int>(m_aAreas.size()); ++i) {
    if (!PtInRect(&m_aAreas[i], *pPoint)) continue;
    // One stop whatever the distance: a click in area 4 with the thumb at 1 moves it to 2.
    if (i != m_nPos) StepBy(i < m_nPos ? -1 : 1);
    return;
  }
}

void CSimpleScrollBar::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_UP: StepBy(-1); break;
    case ID_DOWN: StepBy(1); break;
    default: break;
  }
}

BOOL CSimpleScrollBar::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg != WM_MOUSEWHEEL) return C_BaseWnd::WindowProc(pMsg, pW, pL);
  // The cast keeps the sign: a delta of -120 would otherwise read as 65416 and scroll the wrong
  // way. A message moves one stop, however large its delta.
  const SHORT delta = static_cast<SHORT>(HIWORD(*pW));
  if (delta < 0)
    StepBy(1);  // as the down button
  else if (delta > 0)
    StepBy(-1);
  return 1;
}
