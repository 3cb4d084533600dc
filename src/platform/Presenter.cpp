/*
 * Keeps a copy of the screen's picture in memory, works out which part of each new frame differs
 * from it, and passes that on for display. Present may run on any thread: it updates the copy and
 * gathers two rectangles under the lock, the area presented and the part that changed. On the main
 * thread they are displayed at once; otherwise they wait for ShowPending, which PumpEvents calls.
 * The rest converts between window and picture coordinates and chooses a headless or desktop
 * presenter.
 */
#include "platform/Presenter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/NoCoverage.h"

namespace plat {

namespace {
bool g_forceHeadless = false;

// The first of the pixels [0, n) where rows a and b differ; n when none does.
ZR5_NO_COVERAGE int PresenterFirstDifference(const std::uint16_t* a, const std::uint16_t* b, int n) {
  // Compares four pixels at a time; the block that differs is left to the single-pixel loop, which
  // finds the exact column.
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    std::uint64_t pa, pb;
    std::memcpy(&pa, a + i, 8);
    std::memcpy(&pb, b + i, 8);
    if (pa != pb) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// One past the last of the pixels [from, n) where rows a and b differ; from when
// none does.
ZR5_NO_COVERAGE int PresenterEndOfDifference(const std::uint16_t* a, const std::uint16_t* b, int from, int n) {
  int i = n;
  for (; i - 4 >= from; i -= 4) {
    std::uint64_t pa, pb;
    std::memcpy(&pa, a + i - 4, 8);
    std::memcpy(&pb, b + i - 4, 8);
    if (pa != pb) break;
  }
  while (i > from && a[i - 1] == b[i - 1]) --i;
  return i;
}

// The smallest rectangle of the w by h area at (x, y) of `shown` whose pixels
// differ from the area of the same size at (sx, sy) of `next`, in the
// coordinates of `shown`; empty when the two areas are equal.
RECT PresenterChangedPart(const Surface& shown, int x, int y, const Surface& next, int sx, int sy, int w, int h) {
  const auto rowDiffers = [&](int i) {
    return std::memcmp(shown.Row(y + i) + x, next.Row(sy + i) + sx, (std::size_t)w * 2) != 0;
  };
  int top = 0;
  while (top < h && !rowDiffers(top)) ++top;
  if (top == h) return RECT{};
  int bottom = h - 1;
  while (bottom > top && !rowDiffers(bottom)) --bottom;
  // Between them, each row is read only where it can still widen the columns
  // that the rows before it found changed.
  int left = w, right = 0;
  for (int i = top; i <= bottom; ++i) {
    const std::uint16_t* a = shown.Row(y + i) + x;
    const std::uint16_t* b = next.Row(sy + i) + sx;
    // The columns found so far bound the next search: with left 10 and right 20, the next row is
    // compared only in columns 0 to 9 and from 20 on. The top row is known to differ, so left ends
    // up below right.
    left = PresenterFirstDifference(a, b, left);
    right = PresenterEndOfDifference(a, b, right, w);
  }
  return RECT{x + left, y + top, x + right, y + bottom + 1};
}

}  // namespace

Presenter::~Presenter() = default;

bool Presenter::Open(int width, int height, bool fullScreen) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_mainThread = std::this_thread::get_id();
    m_openFailure.clear();
    m_primary = std::make_unique<Surface>(width, height, Format());
    if (!m_primary->Valid()) {
      m_primary.reset();
      m_openFailure = "no memory for a screen of " + std::to_string(width) + " by " + std::to_string(height);
      return false;
    }
    m_fullScreen = fullScreen;
    SetRectEmpty(&m_pending);
    SetRectEmpty(&m_pendingChanged);
  }
  // Called with the lock released, since std::mutex is not recursive and anything here that took
  // it again would deadlock.
  return OpenScreen(width, height, fullScreen);
}

bool Presenter::Present(const Surface& back, const RECT& dst, const RECT& src) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_primary) return false;
  if (IsLost()) return false;
  RECT screen = m_primary->Bounds(), presented;
  // A target wholly off the screen counts as presented, with nothing to show.
  if (!IntersectRect(&presented, &dst, &screen)) return true;
  RECT changed{};
  const bool sameSize = RectWidth(dst) == RectWidth(src) && RectHeight(dst) == RectHeight(src);
  if (sameSize) {
    // Only what differs from the screen is copied (and later uploaded).
    int x = dst.left, y = dst.top;
    RECT s = src;
    if (ClipBlit(x, y, s, back.Bounds(), screen)) {
      changed = PresenterChangedPart(*m_primary, x, y, back, s.left, s.top, RectWidth(s), RectHeight(s));
      if (!IsRectEmpty(&changed)) {
        // Moves the changed part from screen to source coordinates: with x 100 and s.left 0, a
        // change starting at 130 is read from column 30.
        const RECT part{s.left + (changed.left - x), s.top + (changed.top - y), s.left + (changed.right - x),
                        s.top + (changed.bottom - y)};
        Blit(*m_primary, changed.left, changed.top, back, part, kBlitPlain);
      }
    }
  } else {
    // A stretched present is rare (videos): it is copied and shown whole.
    StretchBlit(*m_primary, dst, back, src, kBlitPlain);
    changed = presented;
  }
  // The whole presented area is recorded even when no pixel changed, so Display still runs, with
  // an empty changed part. Both unions grow until the next showing, so frames from other threads
  // merge.
  UnionRect(&m_pending, &m_pending, &presented);
  UnionRect(&m_pendingChanged, &m_pendingChanged, &changed);
  if (OnMainThread()) ShowPendingLocked();
  return true;
}

void Presenter::ShowPending() {
  std::lock_guard<std::mutex> lock(m_lock);
  ShowPendingLocked();
}

// The caller must hold m_lock. The rectangles are cleared after Display has used them, so the same
// area is not shown twice.
void Presenter::ShowPendingLocked() {
  if (!m_primary || IsRectEmpty(&m_pending)) return;
  Display(*m_primary, m_pending, m_pendingChanged);
  SetRectEmpty(&m_pending);
  SetRectEmpty(&m_pendingChanged);
}

std::unique_ptr<Surface> Presenter::Capture() const {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_primary) return nullptr;
  auto copy = std::make_unique<Surface>(m_primary->Width(), m_primary->Height(), m_primary->Format());
  // Copied under the lock, so a Present on another thread cannot change the picture halfway
  // through.
  Blit(*copy, 0, 0, *m_primary, m_primary->Bounds());
  return copy;
}

WindowEvents Presenter::PumpEvents() {
  RaiseIfRequested();
  ShowPending();
  return {};
}

namespace {
std::atomic<bool> g_bRaiseRequested{false};
}

void RequestWindowRaise() { g_bRaiseRequested = true; }
// Reads and clears in one step, so a request made meanwhile is not lost; several requests before
// one pump count as one.
bool TakeWindowRaiseRequest() { return g_bRaiseRequested.exchange(false); }

void Presenter::RaiseIfRequested() {
  if (TakeWindowRaiseRequest()) Raise();
}

RECT ScaledRect(int winW, int winH, int w, int h) {
  if (w <= 0 || h <= 0 || winW <= 0 || winH <= 0) return RECT{0, 0, w, h};
  // Whole multiples are preferred: 640 by 480 in a 1920 by 1080 window is doubled to 1280 by 960
  // at (320, 60). In a 600 by 400 window no multiple fits, so the height decides and it becomes
  // 533 by 400.
  const int whole = std::min(winW / w, winH / h);
  int dw, dh;
  if (whole >= 1) {
    dw = w * whole;
    dh = h * whole;
  } else if ((long long)winW * h <= (long long)winH * w) {
    dw = winW;
    dh = (int)((long long)h * winW / w);
  } else {
    dh = winH;
    dw = (int)((long long)w * winH / h);
  }
  const int x = (winW - dw) / 2, y = (winH - dh) / 2;
  return RECT{x, y, x + dw, y + dh};
}

POINT WindowPointToPicture(const WindowPlacement& p, int x, int y) {
  const int pw = p.placed.right - p.placed.left, ph = p.placed.bottom - p.placed.top;
  if (pw <= 0 || ph <= 0) return POINT{x, y};
  // Window units are first scaled to output pixels, which may be finer. With a window 960 wide,
  // output 1920, and 640 columns placed over 1280 from 320, x 480 becomes 960 and then column 320.
  // The result is not clamped to the picture.
  const double ox = p.winW ? (double)x * p.outW / p.winW : x, oy = p.winH ? (double)y * p.outH / p.winH : y;
  return POINT{(LONG)((ox - p.placed.left) * p.w / pw), (LONG)((oy - p.placed.top) * p.h / ph)};
}

POINT PictureToWindowPoint(const WindowPlacement& p, int x, int y) {
  const int pw = p.placed.right - p.placed.left, ph = p.placed.bottom - p.placed.top;
  if (pw <= 0 || ph <= 0 || p.w <= 0 || p.h <= 0) return POINT{x, y};
  // Aims at the middle of the picture's pixel, so rounding down does not slip into its neighbour:
  // in the same layout column 320 gives 961, then 480.5, then 480, which maps back to 320.
  const double ox = p.placed.left + (x + 0.5) * pw / p.w, oy = p.placed.top + (y + 0.5) * ph / p.h;
  const double wx = p.outW ? ox * p.winW / p.outW : ox, wy = p.outH ? oy * p.winH / p.outH : oy;
  return POINT{(LONG)std::floor(wx), (LONG)std::floor(wy)};
}

bool HeadlessRequested() {
  const char* v = std::getenv("ZR5_HEADLESS");
  // Unset, empty and "0" all mean no.
  return v && *v && std::strcmp(v, "0") != 0;
}

void ForceHeadless(bool headless) { g_forceHeadless = headless; }

// Either source is enough: ForceHeadless(false) does not override the environment variable.
bool HeadlessSelected() { return g_forceHeadless || HeadlessRequested(); }

std::unique_ptr<Presenter> MakeDefaultPresenter() {
  if (g_forceHeadless || HeadlessRequested()) return MakeHeadlessPresenter();
  return MakeDesktopPresenter();
}

}  // namespace plat
