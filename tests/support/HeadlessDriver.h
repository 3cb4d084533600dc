// The headless driver: brings the display up on the headless presenter with the
// virtual clock, runs frames in the application's order (pace, message step,
// update, input to the top screen, draw, present) and captures the screen.
// While it exists, modal runs take their frames from it. One driver at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/FrameLoop.h"
#include "platform/Surface.h"
#include "platform/WinTypes.h"
#include "platform/headless/HeadlessPresenter.h"

class C_BaseWnd;

namespace support {

class HeadlessDriver {
 public:
  explicit HeadlessDriver(plat::PixelFormat format = plat::PixelFormat::Rgb565(), DWORD startTicks = 1000);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // Lets workMs pass (the time a frame's work takes), then runs one frame.
  int RunFrame(DWORD workMs = 0);
  void RunFrames(int n, DWORD workMs = 0);
  // Called once before each frame a modal run takes (input scripts use it).
  void SetBeforeFrame(std::function<void(int frame)> hook) { m_beforeFrame = std::move(hook); }
  int FramesRun() const { return m_frames; }

  std::unique_ptr<plat::Surface> CapturePrimary() const { return m_presenter->Capture(); }
  bool SaveFrame(const std::string& gamePath) const { return m_presenter->SaveFrame(gamePath); }
  plat::HeadlessPresenter& Presenter() { return *m_presenter; }
  plat::Surface& BackBuffer();
  C_FrameLoop& Loop() { return m_loop; }

  // Stand-in for the application's deferred screen switch until it exists: with
  // one screen on the stack that screen is popped (and deleted when bDelete)
  // and wnd replaces it; otherwise wnd goes on top. Then the frame clock
  // restarts, the focus is cleared and the whole screen repainted.
  static void SwitchScreen(C_BaseWnd* wnd, bool bDelete);

 private:
  static void Idle();

  plat::HeadlessPresenter* m_presenter = nullptr;  // owned by g_lpDD
  C_FrameLoop m_loop;
  std::function<void(int)> m_beforeFrame;
  int m_frames = 0;
};

}  // namespace support
