// CPlayWnd: the program's one window as the game sees it. It turns the window's
// events into the engine's (focus, closing, typed characters), and its RunFrame is
// the body of the main loop: the program's loop and every modal run
// (PumpMessages, the screen stack's idle procedure) handle the window's messages
// and run one frame. A frame paces time, drains the notification queue (where
// deferred screen switches are done by SwitchScreen), updates, dispatches input
// to and draws the screen stack, and presents the dirty rectangle.
#pragma once

#include <atomic>

#include "platform/WinTypes.h"

class C_BaseWnd;

class CPlayWnd {
 public:
  CPlayWnd() = default;
  // Every modal run ends; the idle procedure is taken out again.
  ~CPlayWnd();
  CPlayWnd(const CPlayWnd&) = delete;
  CPlayWnd& operator=(const CPlayWnd&) = delete;

  // The window comes up: it becomes g_pPlayWnd, it is active, and PumpMessages
  // becomes the idle procedure of the screen stack.
  BOOL Create();

  // Window events.
  void OnSetFocus();   // active; the frame clock restarts; 50 whole repaints
  void OnKillFocus();  // inactive: frames pace but update and draw nothing
  void OnDestroy();    // inactive; every modal run ends
  // A typed character goes to the focused text editor.
  void OnChar(UINT ch, UINT repeat, UINT flags);

  // Handles what the window received since the last pass: its events (closing,
  // focus), then the input method's messages and typed characters.
  void DispatchMessages();
  void DispatchWindowEvents();
  // Returns the number of messages handled.
  int DispatchTextMessages();
  // One frame; the argument has no effect.
  void RunFrame(int unused = 0);
  // Takes at most one message posted to the program's thread: a quit request
  // (PostQuitMessage) ends the program's loop and every modal run, and its code
  // becomes the exit code (1 then).
  BOOL TakePostedMessage();
  int GetExitCode() const { return m_nExitCode; }
  // The idle procedure: the window's messages, then one frame.
  static void PumpMessages();
  // Deferred screen switch (notification 1074): with one screen on the stack the
  // new screen replaces it (the old one is deleted when bDelete, unless it is the
  // main board); with more, the new screen goes on top.
  static void SwitchScreen(C_BaseWnd* screen, BOOL bDelete);
  // The loading screen ends: frames update and draw again.
  void EndLoading() { m_bLoading = 0; }

  int m_bActive = 0;
  int m_nExitCode = 0;
  // 1 while the loading screen shows: frames end after the notification queue.
  std::atomic<int> m_bLoading{0};
};

extern CPlayWnd* g_pPlayWnd;
// The length of the current frame in milliseconds, at most 200.
extern int g_nFrameTime;
// Coming frames that repaint the whole screen.
extern int g_nRepaintFrames;
