/*
 * Sequences an animation's frames over time and clips its picture to an area. Update adds the
 * elapsed time, steps the current frame and reports through NotifyFrame, either to the callback or
 * as a message. Changes of position, source or area go through RecalcRect to PlaceRects, with the
 * old place marked for redrawing before and the new one after. Frame count and size are 0 here, so
 * a subclass has to supply them and call SetUpFrames once its frames exist.
 */
#include "engine/ImageList.h"

#include <algorithm>

#include "engine/RunLog.h"

C_ImageList::C_ImageList() { m_nType = WNDTYPE_IMAGELIST; }

C_ImageList::~C_ImageList() = default;

void C_ImageList::SetArea(const RECT* area) {
  if (m_bCreated) Invalidate();
  // A null area keeps the old one and only places the rectangles again. Before loading, the area
  // is just stored, and SetUpFrames applies it later.
  if (area) m_rcArea = *area;
  RecalcRect();
  if (m_bCreated) Invalidate();
}

BOOL C_ImageList::SetSrcRect(const RECT* source, BOOL bInvalidate, BOOL bAbsolute) {
  if (!m_bCreated || source == nullptr) return 0;
  m_bAbsoluteSrc = bAbsolute ? 1 : 0;
  if (RectWidth(*source) > GetFrameWidth() || RectHeight(*source) > GetFrameHeight()) return 0;
  m_rcSrc = *source;
  if (bInvalidate) Invalidate();
  RecalcRect();
  if (bInvalidate) Invalidate();
  return 1;
}

BOOL C_ImageList::MoveTo(int x, int y, BOOL bInvalidate) {
  if (x == m_nX && y == m_nY) return 1;
  const bool paint = m_bCreated && bInvalidate;
  if (paint) Invalidate();
  C_BaseWnd::MoveTo(x, y, FALSE);
  // PlaceRects reads the window position, so this has to follow the base class's move.
  RecalcRect();
  if (paint) Invalidate();
  return 1;
}

// A stopped list starts over from the first frame of its direction with a full loop count; a
// paused one resumes with frame, loops and elapsed time kept. A fresh start returns the loop
// count, which is -1 by default, so a negative result is not in itself a refusal.
int C_ImageList::Play() {
  switch (m_nPlayState) {
    case IMAGELIST_STOPPED:
      m_nCurFrame = (m_nPlayFlags & IMAGELIST_REVERSE) ? m_nLastFrame : m_nFirstFrame;
      m_nLoopsLeft = m_nLoopCount;
      m_nElapsed = 0;
      m_nPlayState = IMAGELIST_PLAYING;
      return m_nLoopCount;
    case IMAGELIST_PAUSED:
      m_nPlayState = IMAGELIST_PLAYING;
      return 0;
    case IMAGELIST_PLAYING:
      return 2;
    default:
      return -2;  // never stopped: nothing to play yet
  }
}

void C_ImageList::Pause() { m_nPlayState = IMAGELIST_PAUSED; }
// The state is set whatever it was before, so Stop also takes a new list out of the state in which
// Play refuses.
void C_ImageList::Stop() { m_nPlayState = IMAGELIST_STOPPED; }
int C_ImageList::GetFrameCount() { return 0; }

unsigned C_ImageList::SetFrameDelay(unsigned ms) {
  m_nFrameDelay = ms;
  return m_nFrameDelay;
}

void C_ImageList::SetPlayFlags(int flags) { m_nPlayFlags = flags; }

// Repaints only when a flag really changes, because the higher bits affect drawing. SetPlayFlags
// stores the flags without repainting.
int C_ImageList::AndFlags(int mask) {
  const int flags = m_nPlayFlags & mask;
  if (flags != m_nPlayFlags) {
    m_nPlayFlags = flags;
    Invalidate();
  }
  return m_nPlayFlags;
}

int C_ImageList::OrFlags(int bits) {
  const int flags = m_nPlayFlags | bits;
  if (flags != m_nPlayFlags) {
    m_nPlayFlags = flags;
    Invalidate();
  }
  return m_nPlayFlags;
}

int C_ImageList::GetPlayFlags() { return m_nPlayFlags; }

void C_ImageList::SetFrameRange(int first, int last) {
  const int count = GetFrameCount();
  // The order of the three checks matters. With 10 frames, (5, 3) becomes 5 to 5 and (12, 20)
  // becomes 0 to 9; with no frames the last frame ends up as -1.
  if (first < 0 || first >= count) first = 0;
  if (last < first) last = first;
  if (last >= count) last = count - 1;
  m_nFirstFrame = first;
  m_nLastFrame = last;
  m_nCurFrame = first;
}

BOOL C_ImageList::GetFrameRange(int* pFirst, int* pLast) {
  if (!m_bCreated) return 0;
  if (pFirst) *pFirst = m_nFirstFrame;
  if (pLast) *pLast = m_nLastFrame;
  return 1;
}

void C_ImageList::SetFrame(int frame) { m_nCurFrame = (frame < 0 || frame >= GetFrameCount()) ? 0 : frame; }

int C_ImageList::HitTest(int, int, int) { return 0; }
int C_ImageList::GetFrameWidth() { return 0; }
int C_ImageList::GetFrameHeight() { return 0; }
BOOL C_ImageList::GetFrameRect(RECT*) { return 1; }

// A new frame of a picture with no part in its area (a board spirit scrolled out of
// the map's view) changes no pixel; marking its empty rectangle would mark the whole
// screen for every frame it plays.
void C_ImageList::InvalidateShownPart() {
  if (!IsRectEmpty(&m_rcWnd)) Invalidate();
}

void C_ImageList::Update(int* pElapsedMs) {
  if (m_nPlayState != IMAGELIST_PLAYING) return;
  // Tested before visibility, so a hidden play without frames still reports its end. A hidden play
  // with frames stands still, as no time is added for it.
  if (!m_bCreated) return EndUnloaded();
  if (!m_bVisible) return;
  // With a delay of 0 the loop below would never run out of elapsed time, and an endless animation
  // would never leave it.
  if (m_nFrameDelay == 0) m_nFrameDelay = 100;
  m_nElapsed += pElapsedMs ? static_cast<unsigned>(*pElapsedMs) : 0u;
  if (m_nElapsed < m_nFrameDelay) return;
  const bool reverse = (m_nPlayFlags & IMAGELIST_REVERSE) != 0;
  // Catches up after a long gap: at a delay of 100, 250 ms give two steps, each reported, and
  // leave 50 for the next call. The state is tested again each round because a report may pause or
  // stop the play.
  while (m_nPlayState == IMAGELIST_PLAYING) {
    m_nElapsed -= m_nFrameDelay;
    const int endFrame = reverse ? m_nFirstFrame : m_nLastFrame;
    BOOL atEnd = m_nCurFrame == endFrame;
    if (!atEnd) {
      m_nCurFrame += reverse ? -1 : 1;
      InvalidateShownPart();
    } else if ((m_nPlayFlags & IMAGELIST_LOOP) && (m_nLoopCount < 0 || m_nLoopsLeft >= 2)) {
      // The loop count is the total number of passes: with 3, the counter falls to 2 and then 1 at
      // the two wraps, and the third pass ends the play. A negative count wraps for ever.
      if (m_nLoopCount > 0) --m_nLoopsLeft;
      m_nCurFrame = reverse ? m_nLastFrame : m_nFirstFrame;
      // A wrap is reported as an ordinary frame with offset 0, not as an end.
      atEnd = FALSE;
      InvalidateShownPart();
    } else {
      m_nElapsed = 0;
      m_nCurFrame = m_nLastFrame;
      // Set before the report goes out, so a receiver can call Play from within it and start a new
      // pass.
      m_nPlayState = IMAGELIST_STOPPED;
    }
    NotifyFrame(atEnd);
    if (m_nElapsed < m_nFrameDelay) break;
  }
}

// Whoever waits for the end of a play whose frames did not load would wait for
// ever: such a play ends at its first update, with its end report. The run log
// tells it once until frames come (some screens restart such a play every frame).
void C_ImageList::EndUnloaded() {
  m_nElapsed = 0;
  m_nPlayState = IMAGELIST_STOPPED;
  if (!m_bToldUnloaded) WriteRunLogLine("Animation (" + m_strFile + ") not loaded, ended at once");
  m_bToldUnloaded = true;
  NotifyFrame(TRUE);
}

void C_ImageList::NotifyFrame(BOOL bAtEnd) {
  if (!(m_nPlayFlags & IMAGELIST_REPORT)) return;
  // For frames 0 to 3 played forward once, the reports carry offsets 1, 2 and 3, then 4, the
  // count, as the end mark. That last one comes a full delay after the last frame appeared.
  const int count = m_nLastFrame - m_nFirstFrame + 1;
  int offset;
  if (bAtEnd)
    offset = count;
  else
    offset = (m_nPlayFlags & IMAGELIST_REVERSE) ? m_nLastFrame - m_nCurFrame : m_nCurFrame - m_nFirstFrame;
  // A callback replaces the message altogether. Update goes on reading this object after the
  // report, so the callback must not delete it.
  if (m_pFrameCallback) {
    (*m_pFrameCallback)(this, offset, count);
    return;
  }
  UINT msg = MSG_IMAGELIST_EVENT;
  WPARAM w = static_cast<WPARAM>(LOWORD(static_cast<std::uintptr_t>(m_nID)));
  // The count goes in the high word and the offset in the low word: offset 3 of 12 gives
  // 0x000C0003.
  LPARAM l = static_cast<LPARAM>(static_cast<DWORD>(count) << 16 | (static_cast<DWORD>(offset) & 0xFFFF));
  SendNotify(&msg, &w, &l);
}

void C_ImageList::RecalcRect() {
  if (!m_bCreated) return;
  PlaceRects();
}

// The draw position shares the area's coordinates, while the visible rectangle stays in frame
// coordinates. In absolute mode the source's corner lands on the window position; otherwise the
// source keeps its offset within the frame.
void C_ImageList::PlaceRects() {
  const int x = m_nX, y = m_nY;
  const RECT& s = m_rcSrc;
  int top;
  if (m_bAbsoluteSrc) {
    m_nDrawX = std::max<int>(x, m_rcArea.left);
    top = y;
  } else {
    m_nDrawX = std::max<int>(x + s.left, m_rcArea.left);
    top = y + s.top;
  }
  m_nDrawY = std::max<int>(top, m_rcArea.top);

  RECT v = s;
  if (m_bAbsoluteSrc) {
    // Take x = 100, a source from 20 to 60 and an area from 110 to 130. Drawing starts at 110, the
    // left edge moves to 30 and the right edge to 130 + 20 - 100 = 50, so 20 columns remain.
    v.left += m_nDrawX - x;
    v.top += m_nDrawY - y;
    if (m_rcArea.right < s.right + x - s.left) v.right = m_rcArea.right + s.left - x;
    if (m_rcArea.bottom < s.bottom + y - s.top) v.bottom = m_rcArea.bottom + s.top - y;
  } else {
    v.left += m_nDrawX - x - s.left;
    v.top += m_nDrawY - y - s.top;
    if (m_rcArea.right < m_nDrawX + s.right) v.right += m_rcArea.right - s.right - m_nDrawX;
    if (m_rcArea.bottom < m_nDrawY + s.bottom) v.bottom += m_rcArea.bottom - s.bottom - m_nDrawY;
  }
  m_rcVisible = v;
  if (!GetFrameRect(&m_rcWnd)) m_rcWnd = s;
  // With nothing left to show this gives an empty rectangle, which stays empty when shifted;
  // InvalidateShownPart relies on that.
  IntersectRect(&m_rcWnd, &m_rcWnd, &v);
  OffsetRect(&m_rcWnd, x, y);
}

// Play state, flags, loop settings, area and position are left alone, so they may be set before
// the frames arrive.
void C_ImageList::SetUpFrames(unsigned delay, int count, int width, int height) {
  m_bToldUnloaded = false;
  m_nFrameDelay = delay;
  m_rcVisible = m_rcSrc = RECT{0, 0, width, height};
  m_nWidth = width;
  m_nHeight = height;
  m_nFirstFrame = 0;
  m_nLastFrame = count - 1;
  m_nCurFrame = m_nFirstFrame;
  m_nMiddleFrame = count / 2;
  PlaceRects();  // the loaded flag is published after this
}

// The loaded flag is not taken over, so the caller has to set it once this list has frames of its
// own. A new setting must be added here by hand to survive the transfer.
void C_ImageList::TakeSettings(C_ImageList& o) {
  m_nID = o.m_nID;
  m_nType = o.m_nType;
  m_bVisible = o.m_bVisible;
  m_nX = o.m_nX;
  m_nY = o.m_nY;
  m_nWidth = o.m_nWidth;
  m_nHeight = o.m_nHeight;
  m_rcWnd = o.m_rcWnd;
  m_pNotifyWnd = o.m_pNotifyWnd;
  m_pFrameCallback = std::move(o.m_pFrameCallback);
  m_nFirstFrame = o.m_nFirstFrame;
  m_nLastFrame = o.m_nLastFrame;
  m_nMiddleFrame = o.m_nMiddleFrame;
  m_nCurFrame = o.m_nCurFrame;
  m_nPlayState = o.m_nPlayState;
  m_nPlayFlags = o.m_nPlayFlags;
  m_nLoopCount = o.m_nLoopCount;
  m_nLoopsLeft = o.m_nLoopsLeft;
  m_bAbsoluteSrc = o.m_bAbsoluteSrc;
  m_strFile = o.m_strFile;
  m_nElapsed = o.m_nElapsed;
  m_nFrameDelay = o.m_nFrameDelay;
  m_nDrawX = o.m_nDrawX;
  m_nDrawY = o.m_nDrawY;
  m_rcArea = o.m_rcArea;
  m_rcSrc = o.m_rcSrc;
  m_rcVisible = o.m_rcVisible;
  m_bBlend = o.m_bBlend;
  m_nBlendValue = o.m_nBlendValue;
  m_bMirrored = o.m_bMirrored;
}
