// The headless driver: brings the display up on the headless presenter with the
// virtual clock, creates the main window (the program's own CPlayWnd, whose
// frames and modal-run idle procedure it then drives) and captures the screen.
// Its construction and destruction reset the engine's globals, so tests do not
// depend on their order. One driver at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/PlayWnd.h"
#include "support/BoardPlayerView.h"
#include "platform/Surface.h"
#include "platform/WinTypes.h"
#include "platform/headless/HeadlessPresenter.h"

namespace support {

class HeadlessDriver {
 public:
  explicit HeadlessDriver(plat::PixelFormat format = plat::PixelFormat::Rgb565(), DWORD startTicks = 1000);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // Lets workMs pass (the time a frame's work takes), then runs one pass of the
  // main window (its messages and one frame); returns the frame time.
  int RunFrame(DWORD workMs = 0);
  void RunFrames(int n, DWORD workMs = 0);
  // Called once before each frame, a modal run's too (input scripts use it).
  void SetBeforeFrame(std::function<void(int frame)> hook) { m_beforeFrame = std::move(hook); }
  // Called before each frame ahead of the before-frame hook and kept when that one
  // changes: the standing answers of a test fixture (screens its tests do not
  // look at).
  void SetStanding(std::function<void(int frame)> hook) { m_standing = std::move(hook); }
  int FramesRun() const { return m_frames; }

  // Window events that the main window takes at its next pass.
  void CloseWindow() { m_presenter->QueueWindowEvents({.closed = true}); }
  void GainFocus() { m_presenter->QueueWindowEvents({.focusGained = true}); }
  void LoseFocus() { m_presenter->QueueWindowEvents({.focusLost = true}); }

  std::unique_ptr<plat::Surface> CapturePrimary() const { return m_presenter->Capture(); }
  bool SaveFrame(const std::string& gamePath) const { return m_presenter->SaveFrame(gamePath); }
  plat::HeadlessPresenter& Presenter() { return *m_presenter; }
  plat::Surface& BackBuffer();
  CPlayWnd& Window() { return *m_pWnd; }

 private:
  // The player's changes show as on the board while the driver runs.
  BoardPlayerViewScope m_playerView;
  plat::HeadlessPresenter* m_presenter = nullptr;  // owned by g_lpDD
  std::unique_ptr<CPlayWnd> m_pWnd;
  std::function<void(int)> m_beforeFrame;
  std::function<void(int)> m_standing;
  int m_frames = 0;
};

}  // namespace support
