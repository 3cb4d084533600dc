/*
 * Chooses between SDL and headless devices and owns the one start of SDL's video. StartVideo and
 * EndVideo keep a flag and a count under a lock, and DesktopSize starts the video on its way.
 * StartDevices installs the message boxes and the input backend, and on the desktop also a hook
 * that passes SDL events to the text input and the main thread's queue.
 */
#include "platform/Desktop.h"

#include <memory>
#include <mutex>

#include "platform/Input.h"
#include "platform/KeyCodes.h"
#include "platform/Sync.h"
#include "platform/Presenter.h"
#include "platform/System.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlTextInput.h"

namespace plat {

namespace {

// A key also reaches the main window as a key message (its VK code, the repeat
// count 1 and the scan code in lParam), which a focused text editor takes its keys
// from.
void PostKeyMessage(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  const int scanCode = SdlScancodeToScanCode(e.key.keysym.scancode);
  const int vk = ScanCodeToVk(scanCode);
  if (vk == 0) return;
  // Releasing scan code 0x1E gives 0xC01E0001: count 1, the code in bits 16 to 23, and the two top
  // bits set for a key going up.
  const LPARAM lParam = static_cast<LPARAM>(1 | (scanCode & 0xFF) << 16 | (e.type == SDL_KEYUP ? 0xC0000000u : 0));
  MainThreadQueue().Post(nullptr, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), lParam);
}

std::mutex g_videoLock;
bool g_videoOn = false;
int g_videoStarts = 0;

}  // namespace

bool StartVideo() {
  std::lock_guard<std::mutex> lock(g_videoLock);
  if (g_videoOn) return true;
  g_videoOn = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (g_videoOn) ++g_videoStarts;
  return g_videoOn;
}

void EndVideo() {
  std::lock_guard<std::mutex> lock(g_videoLock);
  // SDL counts the starts of a subsystem, so only a start made here is given back.
  if (g_videoOn) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_videoOn = false;
}

int VideoStarts() {
  std::lock_guard<std::mutex> lock(g_videoLock);
  return g_videoStarts;
}

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void StartDevices(Presenter* screen, bool headless) {
  if (headless || screen == nullptr) {
    SetMessageBoxHandler({});
    SetInputBackend(std::make_unique<HeadlessInput>());
    return;
  }
  sdl::InstallMessageBoxHandler();
  // Both functions keep the bare pointer, so the screen must live as long as the input backend can
  // call them.
  SetInputBackend(MakeSdlInput([screen](int x, int y) { return screen->WindowToScreen(x, y); },
                               [screen](int x, int y) { return screen->ScreenToWindow(x, y); }));
  sdl::SetEventHook([](const SDL_Event& e) {
    sdl::HandleTextEvent(e);
    PostKeyMessage(e);
  });
  sdl::StartTextInput();
}

void StartMessageBoxes(bool headless) {
  if (headless)
    SetMessageBoxHandler({});
  else
    sdl::InstallMessageBoxHandler();
}

ScreenSize DesktopSize(bool headless) {
  if (headless) return {800, 600};
  ScreenSize size;
  // Video stays started for the window that follows (see StartVideo).
  if (!StartVideo()) return size;
  SDL_DisplayMode mode;
  // Asks for display 0; on failure the size stays 0 by 0.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) size = {mode.w, mode.h};
  return size;
}

}  // namespace plat
