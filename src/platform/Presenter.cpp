#include "platform/Presenter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {
bool g_forceHeadless = false;
}

Presenter::~Presenter() = default;

bool Presenter::Open(int width, int height, bool fullScreen) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_mainThread = std::this_thread::get_id();
    m_primary = std::make_unique<Surface>(width, height, Format());
    if (!m_primary->Valid()) {
      m_primary.reset();
      return false;
    }
    m_fullScreen = fullScreen;
    SetRectEmpty(&m_pending);
  }
  return OpenScreen(width, height, fullScreen);
}

bool Presenter::Present(const Surface& back, const RECT& dst, const RECT& src) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_primary) return false;
  if (IsLost()) return false;
  RECT screen = m_primary->Bounds(), changed;
  if (!IntersectRect(&changed, &dst, &screen)) return true;
  const bool sameSize = RectWidth(dst) == RectWidth(src) && RectHeight(dst) == RectHeight(src);
  if (sameSize)
    Blit(*m_primary, dst.left, dst.top, back, src, kBlitPlain);
  else
    StretchBlit(*m_primary, dst, back, src, kBlitPlain);
  UnionRect(&m_pending, &m_pending, &changed);
  if (OnMainThread()) {
    Display(*m_primary, m_pending);
    SetRectEmpty(&m_pending);
  }
  return true;
}

void Presenter::ShowPending() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_primary || IsRectEmpty(&m_pending)) return;
  Display(*m_primary, m_pending);
  SetRectEmpty(&m_pending);
}

std::unique_ptr<Surface> Presenter::Capture() const {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_primary) return nullptr;
  auto copy = std::make_unique<Surface>(m_primary->Width(), m_primary->Height(), m_primary->Format());
  Blit(*copy, 0, 0, *m_primary, m_primary->Bounds());
  return copy;
}

WindowEvents Presenter::PumpEvents() {
  ShowPending();
  return {};
}

RECT ScaledRect(int winW, int winH, int w, int h) {
  if (w <= 0 || h <= 0 || winW <= 0 || winH <= 0) return RECT{0, 0, w, h};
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
  const double ox = p.winW ? (double)x * p.outW / p.winW : x, oy = p.winH ? (double)y * p.outH / p.winH : y;
  return POINT{(LONG)((ox - p.placed.left) * p.w / pw), (LONG)((oy - p.placed.top) * p.h / ph)};
}

POINT PictureToWindowPoint(const WindowPlacement& p, int x, int y) {
  const int pw = p.placed.right - p.placed.left, ph = p.placed.bottom - p.placed.top;
  if (pw <= 0 || ph <= 0 || p.w <= 0 || p.h <= 0) return POINT{x, y};
  const double ox = p.placed.left + (x + 0.5) * pw / p.w, oy = p.placed.top + (y + 0.5) * ph / p.h;
  const double wx = p.outW ? ox * p.winW / p.outW : ox, wy = p.outH ? oy * p.winH / p.outH : oy;
  return POINT{(LONG)std::floor(wx), (LONG)std::floor(wy)};
}

bool HeadlessRequested() {
  const char* v = std::getenv("ZR5_HEADLESS");
  return v && *v && std::strcmp(v, "0") != 0;
}

void ForceHeadless(bool headless) { g_forceHeadless = headless; }

bool HeadlessSelected() { return g_forceHeadless || HeadlessRequested(); }

std::unique_ptr<Presenter> MakeDefaultPresenter() {
  if (g_forceHeadless || HeadlessRequested()) return MakeHeadlessPresenter();
  return MakeDesktopPresenter();
}

}  // namespace plat
