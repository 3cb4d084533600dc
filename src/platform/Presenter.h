// The screen behind the display: a presenter takes frames from the back buffer
// and shows them. Two implementations stand behind this interface: the desktop
// one (a window, or full screen on the desktop) and the headless one (a memory
// surface the tests read).
//
// The screen's picture is kept in memory (the primary surface). Present copies
// the given rectangle of the back buffer into it under the presenter's lock, so
// any thread may present (the loading screen does); on the main thread the
// changed part is shown at once, a frame from another thread at the main
// thread's next Present or PumpEvents. Only the pixels that differ from the
// primary are copied and shown: a frame that redraws the same picture copies and
// uploads nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Surface.h"
#include "platform/WinTypes.h"

namespace plat {

struct DisplayMode {
  int width = 0, height = 0;
  int bitsPerPixel = 0;  // 16 for the 5-6-5 and 5-5-5 layouts
  int refreshRate = 0;   // Hz, 0 when unknown
};

// What the window reported since the last pump.
struct WindowEvents {
  bool closed = false;      // the player closed the window
  bool focusGained = false;
  bool focusLost = false;
};

class Presenter {
 public:
  virtual ~Presenter();

  // Opens the screen of width by height; false when it cannot be shown (frames
  // then still reach the primary surface).
  bool Open(int width, int height, bool fullScreen);
  // Why the last Open failed, in the display library's own words where it gave
  // any; empty after an Open that succeeded.
  const std::string& OpenFailure() const { return m_openFailure; }
  virtual void Close() {}
  bool IsOpen() const { return m_primary != nullptr; }
  bool IsFullScreen() const { return m_fullScreen; }
  // The layout of the screen's pixels; the back buffer is made in it.
  virtual PixelFormat Format() const { return PixelFormat::Rgb565(); }

  // Copies src of back to dst of the screen (stretched when the sizes differ),
  // clipped to the screen. False when the screen surface is lost: Restore then.
  bool Present(const Surface& back, const RECT& dst, const RECT& src);
  // Shows what other threads presented since (main thread).
  void ShowPending();
  // A copy of the screen as it stands.
  std::unique_ptr<Surface> Capture() const;
  // The screen surface can be lost (a display reset); a lost screen takes no frames.
  virtual bool IsLost() const { return false; }
  virtual bool Restore() { return true; }

  // The display modes the adapter lists.
  virtual std::vector<DisplayMode> ListModes() const { return {}; }
  // Window events since the last call (main thread); also shows pending frames.
  virtual WindowEvents PumpEvents();
  // A point of the window in screen coordinates (the picture may be scaled).
  virtual POINT WindowToScreen(int x, int y) const { return POINT{x, y}; }
  // The inverse: the window point that shows a screen point (where the cursor
  // goes when the game places it).
  virtual POINT ScreenToWindow(int x, int y) const { return POINT{x, y}; }
  virtual void ShowSystemCursor(bool show) {}
  // Brings the window to the front, restored when it was minimised (main thread).
  virtual void Raise() {}
  // The window's icon, 32-bit pixels with alpha, rows top-down (0xAARRGGBB).
  virtual void SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) {}
  // The window's caption, in UTF-8.
  virtual void SetTitle(const std::string& utf8) {}

 protected:
  // False when the screen cannot be shown, with the reason in m_openFailure.
  virtual bool OpenScreen(int width, int height, bool fullScreen) { return true; }
  // Called by every event pump: a raise that another thread asked for happens here.
  void RaiseIfRequested();
  // Main thread, under the lock: `presented` of the primary was presented since
  // the last show, and `changed` (inside it, empty when nothing differs) is the
  // part whose pixels changed and is to be shown.
  virtual void Display(const Surface& primary, const RECT& presented, const RECT& changed) {}

  bool OnMainThread() const { return std::this_thread::get_id() == m_mainThread; }
  // ShowPending with the lock held.
  void ShowPendingLocked();

  mutable std::mutex m_lock;
  std::unique_ptr<Surface> m_primary;
  RECT m_pending{};         // presented by other threads, not yet shown
  RECT m_pendingChanged{};  // the part of it whose pixels changed
  bool m_fullScreen = false;
  std::thread::id m_mainThread;
  std::string m_openFailure;
};

// Another copy of the program asked this one to come to the front: any thread may
// ask; the presenter's next event pump on the main thread raises the window.
void RequestWindowRaise();
bool TakeWindowRaiseRequest();

// Where a picture of w by h goes in a window of winW by winH: scaled by the
// largest whole factor when it fits, otherwise shrunk keeping its aspect; centred.
RECT ScaledRect(int winW, int winH, int w, int h);

// A window of winW by winH points drawn on outW by outH output pixels (more on
// high-density displays), showing a picture of w by h at `placed` (output pixels).
struct WindowPlacement {
  int winW = 0, winH = 0;
  int outW = 0, outH = 0;
  int w = 0, h = 0;
  RECT placed{};
};
// A window point as a picture point, and a picture point as the window point at
// the centre of the area that shows it. Without a usable placement, unchanged.
POINT WindowPointToPicture(const WindowPlacement& p, int x, int y);
POINT PictureToWindowPoint(const WindowPlacement& p, int x, int y);

// The headless presenter in the display's 5-6-5 layout or in 5-5-5.
std::unique_ptr<Presenter> MakeHeadlessPresenter(PixelFormat format = PixelFormat::Rgb565());
// The desktop presenter (an SDL window).
std::unique_ptr<Presenter> MakeDesktopPresenter();
// True when ZR5_HEADLESS is set to a value other than "0" or empty.
bool HeadlessRequested();
// The presenter the program uses: headless when requested or forced, else the desktop one.
std::unique_ptr<Presenter> MakeDefaultPresenter();
void ForceHeadless(bool headless);
// Whether the program runs on the headless devices (forced or requested).
bool HeadlessSelected();

}  // namespace plat
