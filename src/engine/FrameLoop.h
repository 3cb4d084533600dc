// One frame of the main window in the order the application runs it: pace,
// full repaints, the music step, the message step, then (unless the loading
// screen is up) the music step again, the screens' update, the top screen's
// input, drawing, the input step with the cursor, and the present of the dirty
// rectangle, which is then emptied.
#pragma once

#include <atomic>
#include <functional>

#include "platform/WinTypes.h"

class C_BaseWnd;

class C_FrameLoop {
 public:
  // Runs one frame; returns the frame time handed to the updates.
  int RunFrame();

  // The application's deferred screen switch (notification 1074).
  std::function<void(C_BaseWnd*)> m_fnSwitchScreen;
  int m_nFrameTime = 0;       // milliseconds, at most 200
  int m_nRepaintFrames = 0;   // frames still to be repainted whole
  BOOL m_bActive = TRUE;      // the main window is active
  // While the loading screen's thread presents, frames end after the message step.
  std::atomic<bool> m_bLoadingScreen{false};

  static constexpr unsigned kMinFrameMs = 10;
  static constexpr int kMaxFrameMs = 200;
};
