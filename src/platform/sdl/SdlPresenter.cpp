#include "platform/sdl/SdlPresenter.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/Desktop.h"

namespace plat::sdl {

namespace {
std::mutex g_hookLock;
EventHook g_hook;
SDL_Window* g_programWindow = nullptr;
}  // namespace

SDL_Window* ProgramWindow() { return g_programWindow; }

void SetEventHook(EventHook hook) {
  std::lock_guard<std::mutex> lock(g_hookLock);
  g_hook = std::move(hook);
}

bool DriverShowsNothing() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

// Without a display SDL falls back to drivers that show nothing, and a window there
// would run unseen for ever: such a driver counts as no display unless it was asked
// for by name.
static bool IsInvisibleFallback() {
  if (!DriverShowsNothing()) return false;
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  return !wanted || SDL_strstr(wanted, SDL_GetCurrentVideoDriver()) == nullptr;
}

static SDL_Rect ToSdl(const RECT& r) { return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

SdlPresenter::~SdlPresenter() { Close(); }

bool SdlPresenter::OpenScreen(int width, int height, bool fullScreen) {
  Close();
  // Each failure keeps the display library's own reason, which the program's
  // message and its run log show.
  const auto failed = [this](const char* what) {
    const char* why = SDL_GetError();
    m_openFailure = std::string(what) + (why && *why ? std::string(": ") + why : std::string());
    return false;
  };
  SDL_ClearError();
  if (!StartVideo()) return failed("no video driver started");
  if (IsInvisibleFallback()) {
    m_openFailure = std::string("no display: only the video driver \"") + SDL_GetCurrentVideoDriver() +
                    "\", which shows nothing, started";
    return false;
  }
  m_width = width;
  m_height = height;
  {
    std::lock_guard<std::mutex> lock(m_drawnLock);
    m_hasDrawn = false;
  }
  const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Rect made{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
  // A full-screen window is made as large as the desktop, at its corner. A window
  // manager makes a window full screen by resizing it; on a display without one the
  // window keeps the size it was made with, and the display library, which takes
  // it as full screen all the same, would place the picture for a screen the window
  // does not cover.
  if (fullScreen) {
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) made = desktop;
  }
  m_window = SDL_CreateWindow("ZR5", made.x, made.y, made.w, made.h, flags);
  if (!m_window) return failed("no window");
  g_programWindow = m_window;
  m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
  if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
  if (!m_renderer) return failed("no renderer");
  // Nearest-neighbour scaling keeps the pixels sharp at whole factors.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  std::lock_guard<std::mutex> lock(m_lock);
  if (!CreateTexture()) return failed("no texture for the screen");
  Render();
  return true;
}

bool SdlPresenter::CreateTexture() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
  if (!m_texture) return false;
  // Later presents upload only what changed against the primary, so the texture
  // starts as the whole of it.
  if (m_primary && m_primary->Width() == m_width && m_primary->Height() == m_height)
    SDL_UpdateTexture(m_texture, nullptr, m_primary->Pixels(), m_primary->Pitch());
  return true;
}

void SdlPresenter::Close() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
  if (g_programWindow == m_window) g_programWindow = nullptr;
  m_texture = nullptr;
  m_renderer = nullptr;
  m_window = nullptr;
}

bool SdlPresenter::Restore() {
  if (!m_renderer) return false;
  std::lock_guard<std::mutex> lock(m_lock);
  if (!CreateTexture()) return false;
  Render();
  return true;
}

void SdlPresenter::Display(const Surface& primary, const RECT& presented, const RECT& changed) {
  if (!m_texture || IsRectEmpty(&changed)) return;
  const SDL_Rect r = ToSdl(changed);
  SDL_UpdateTexture(m_texture, &r, primary.Row(changed.top) + changed.left, primary.Pitch());
  Render();
}

void SdlPresenter::Render() {
  const WindowPlacement placement = Placement();
  const SDL_Rect dst = ToSdl(placement.placed);
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_renderer);
  SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
  SDL_RenderPresent(m_renderer);
  std::lock_guard<std::mutex> lock(m_drawnLock);
  m_drawn = placement;
  m_hasDrawn = true;
}

WindowEvents SdlPresenter::PumpEvents() {
  RaiseIfRequested();
  WindowEvents ev;
  SDL_Event e;
  bool redraw = false, reset = false;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        ev.closed = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ev.focusGained = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ev.focusLost = true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) ev.closed = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          redraw = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        reset = true;
        break;
      default:
        break;
    }
    std::lock_guard<std::mutex> lock(g_hookLock);
    if (g_hook) g_hook(e);
  }
  if (reset) Restore();
  ShowPending();
  if (redraw && m_texture) {
    std::lock_guard<std::mutex> lock(m_lock);
    Render();
  }
  return ev;
}

WindowPlacement SdlPresenter::Placement() const {
  WindowPlacement p;
  SDL_GetWindowSize(m_window, &p.winW, &p.winH);
  SDL_GetRendererOutputSize(m_renderer, &p.outW, &p.outH);
  p.w = m_width;
  p.h = m_height;
  p.placed = ScaledRect(p.outW, p.outH, m_width, m_height);
  return p;
}

WindowPlacement SdlPresenter::Drawn() const {
  {
    std::lock_guard<std::mutex> lock(m_drawnLock);
    if (m_hasDrawn) return m_drawn;
  }
  return Placement();
}

// The pointer is where the player sees the picture: the placement it was drawn with
// counts, not the window's size of this moment, which a window manager may have
// changed since (the next pump draws it anew).
POINT SdlPresenter::WindowToScreen(int x, int y) const {
  if (!m_renderer) return POINT{x, y};
  return WindowPointToPicture(Drawn(), x, y);
}

POINT SdlPresenter::ScreenToWindow(int x, int y) const {
  if (!m_renderer) return POINT{x, y};
  return PictureToWindowPoint(Drawn(), x, y);
}

void SdlPresenter::ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// Raising only asks a window manager to activate the window; on a display without
// one the window comes to the top but the keyboard stays where it was, and the game,
// which runs its frames only while it is active, would wait unseen for a click or a
// key that never reaches it. So the window takes the keyboard itself as well (where
// the display does not let it, the raise alone stands).
void SdlPresenter::Raise() {
  if (!m_window) return;
  if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(m_window);
  SDL_RaiseWindow(m_window);
  SDL_SetWindowInputFocus(m_window);
}

void SdlPresenter::SetTitle(const std::string& utf8) {
  if (m_window) SDL_SetWindowTitle(m_window, utf8.c_str());
}

void SdlPresenter::SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) {
  if (!m_window || width <= 0 || height <= 0 || argb.size() != static_cast<std::size_t>(width) * height) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb.data()), width, height, 32,
                                                         width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(m_window, icon);  // the window keeps its own copy
  SDL_FreeSurface(icon);
}

std::vector<DisplayMode> SdlPresenter::ListModes() const {
  std::vector<DisplayMode> modes;
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    int bpp = SDL_BITSPERPIXEL(m.format);
    if (bpp == 15) bpp = 16;  // 5-5-5 counts as a 16-bit mode
    modes.push_back(DisplayMode{m.w, m.h, bpp, m.refresh_rate});
  }
  return modes;
}

}  // namespace plat::sdl

namespace plat {
std::unique_ptr<Presenter> MakeDesktopPresenter() { return std::make_unique<sdl::SdlPresenter>(); }
}  // namespace plat
