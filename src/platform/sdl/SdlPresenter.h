// The desktop presenter: one SDL window of the game's size (or full screen on the
// desktop's own mode: the monitor's mode is never changed), the screen kept in an
// RGB565 streaming texture. Each present that changed pixels uploads only the
// changed rectangle and draws the texture scaled to the window (a present that
// changed nothing uploads and draws nothing): by the largest whole factor when the
// picture fits, otherwise shrunk keeping its aspect. A change of the window's size
// draws the picture again at once, and a pointer position is mapped through the
// placement the picture was last drawn with, so that the two always agree.
//
// The desktop event pump also lives here: window events reach the presenter's
// caller; every SDL event also goes to the event hook, where the input layer
// takes mouse, keyboard and text events. Only src/platform/ includes this header.
#pragma once

#include <SDL.h>

#include <functional>
#include <mutex>

#include "platform/Presenter.h"

namespace plat::sdl {

using EventHook = std::function<void(const SDL_Event&)>;
void SetEventHook(EventHook hook);

// Whether the video driver that runs is one that shows nothing (dummy, offscreen).
bool DriverShowsNothing();
// The window of the open desktop presenter, the program's own; null while none is
// open (main thread).
SDL_Window* ProgramWindow();

class SdlPresenter : public Presenter {
 public:
  SdlPresenter() = default;
  ~SdlPresenter() override;

  void Close() override;
  bool IsLost() const override { return m_texture == nullptr; }
  bool Restore() override;
  std::vector<DisplayMode> ListModes() const override;
  WindowEvents PumpEvents() override;
  POINT WindowToScreen(int x, int y) const override;
  POINT ScreenToWindow(int x, int y) const override;
  void ShowSystemCursor(bool show) override;
  void Raise() override;
  void SetIcon(int width, int height, const std::vector<std::uint32_t>& argb) override;
  void SetTitle(const std::string& utf8) override;

  SDL_Window* Window() const { return m_window; }

 protected:
  bool OpenScreen(int width, int height, bool fullScreen) override;
  void Display(const Surface& primary, const RECT& presented, const RECT& changed) override;

 private:
  // A new texture holds nothing: it is made and filled with the whole screen.
  bool CreateTexture();
  // Where the picture goes in the window as it is now.
  WindowPlacement Placement() const;
  // Draws the texture into the window and keeps the placement it used.
  void Render();
  // The placement of the picture as last drawn (the window's own before the first
  // drawing).
  WindowPlacement Drawn() const;

  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_width = 0, m_height = 0;
  // Written by Render (under m_lock) and read by the pointer's mapping, which the
  // input layer calls under its own lock: a lock of its own, held only to copy.
  mutable std::mutex m_drawnLock;
  WindowPlacement m_drawn;
  bool m_hasDrawn = false;
};

}  // namespace plat::sdl
