// CPlayWnd: the program's one window as the game sees it. Its window procedure
// turns the window's messages into the engine's (focus, closing, keys for the
// keyboard message object, characters for the focused editor, the input method's
// messages for CIME, the wheel for the top screen, online messages for the main
// board), and its RunFrame is the body of the main loop: the application's idle
// handler and every modal run (PumpMessages, the screen stack's idle procedure)
// run one frame per pass. A frame paces time, drains the notification queue (where
// deferred screen switches are done by SwitchScreen), updates, dispatches input to
// and draws the screen stack, and presents the dirty rectangle; after it a pending
// cheat prompt runs.
//
// The window also carries the loading screen: while a long load runs on the main
// thread, a thread of its own animates the loading picture in a surface of its own
// (never the back buffer, which the main thread keeps drawing into as it loads)
// and presents it (the presenter keeps the frame and the main thread shows it at
// its next pump), and the main thread's frames stop after their notification drain.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "net/NetPacket.h"  // MSG_NET: online messages that the transport threads post
#include "platform/WinTypes.h"

class C_BaseWnd;

class CPlayWnd {
 public:
  CPlayWnd() = default;
  // Deletes a main board that is not the base screen, ends every modal run and the
  // loading screen's thread; the idle procedure is taken out again.
  ~CPlayWnd();
  CPlayWnd(const CPlayWnd&) = delete;
  CPlayWnd& operator=(const CPlayWnd&) = delete;

  // The window comes up (its creation message): it becomes g_pPlayWnd and
  // g_hMainWnd, it is active, and PumpMessages becomes the idle procedure.
  BOOL Create();

  // Every message of the window, as the window system would deliver it.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSetFocus();   // active; the frame clock restarts; 50 whole repaints
  void OnKillFocus();  // inactive: frames pace but update and draw nothing
  void OnDestroy();    // inactive; every modal run ends
  // A typed character goes to the focused text editor.
  void OnChar(UINT ch, UINT repeat, UINT flags);
  // Keys (VK codes) go to the keyboard message object.
  void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  void OnKeyUp(UINT vk, UINT repeat, UINT flags);

  // Handles what the window received since the last pass: its events (closing,
  // focus), then the input method's messages and typed characters.
  void DispatchMessages();
  void DispatchWindowEvents();
  // Returns the number of messages handled.
  int DispatchTextMessages();
  // Takes at most one message posted to the program's thread and hands it to the
  // window procedure (keys, online messages); a quit request (PostQuitMessage)
  // ends the program's loop and every modal run instead, and its code becomes the
  // exit code (1 then).
  BOOL TakePostedMessage();
  // TakePostedMessage, then the online records (MSG_NET) that follow it at the
  // front of the queue, as many as a small budget of real time and of records
  // allows: a flood of them cannot leave the game one record a frame behind, and
  // never arrives faster than the community's pump takes it. TRUE as TakePostedMessage.
  BOOL TakePostedMessages();
  int GetExitCode() const { return m_nExitCode; }
  // One frame; the argument has no effect.
  void RunFrame(int unused = 0);
  // Headless: the frames the program runs in all, those of modal runs included
  // (below 0: no limit). When they are run the program ends as on a quit request.
  void SetFrameLimit(long frames) { m_nFrameLimit = frames; }
  long GetFramesRun() const { return m_nFramesRun; }
  bool FrameLimitReached() const { return m_nFrameLimit >= 0 && m_nFramesRun >= m_nFrameLimit; }
  // The idle procedure: the window's messages and the posted messages that
  // TakePostedMessages takes, then one frame (none when the program is to end).
  static void PumpMessages();
  // Deferred screen switch (notification 1074): with one screen on the stack the
  // new screen replaces it (the old one is deleted when bDelete, unless it is the
  // main board); with more, the new screen goes on top.
  static void SwitchScreen(C_BaseWnd* screen, BOOL bDelete);
  // Pushes a screen on the stack (the deferred switch with bReplace).
  static void PushDialog(C_BaseWnd* screen, BOOL bReplace);

  // ---- the loading screen
  // Shows it for a kind of load (the kind picks the picture and the tip; keepScreen
  // keeps the pieces of the last one; a startProgress of 0 or more resets the
  // progress) and starts its thread. Nothing while a thread runs.
  void BeginLoading(int kind, BOOL keepScreen, int startProgress);
  // Raises the progress (never lowers it) and the bar and percent with it.
  void SetLoadingProgress(int percent);
  // Ends the loading screen: its thread has ended its last frame on return.
  void EndLoading();
  // Loads and places the pieces for a kind. TRUE.
  BOOL PrepareLoading(int kind);
  // One loading frame (the thread's): paces, moves the figure, draws every piece
  // into the loading frame and presents the whole of it; nothing while the window
  // is inactive.
  void DrawLoading();
  int GetLoadingProgress() const { return m_nLoadingProgress.load(); }
  // Loading frames drawn since the window was made (the thread counts them).
  int GetLoadingFrames() const { return m_nLoadingFrames.load(); }
  bool IsLoadingThreadRunning() const { return m_LoadingThread.joinable(); }

  // 1 while the window has the focus: frames update and draw only then.
  std::atomic<int> m_bActive{0};
  // 1 while the loading screen shows: frames end after the notification queue.
  std::atomic<int> m_bLoading{0};
  // The exit code of a quit request taken from the main thread's queue.
  int m_nExitCode = 0;

  C_DXBitmap m_LoadingBack;
  C_DXTGA m_LoadingBar;
  C_DXStaticText m_LoadingPercent;
  C_DXStaticText m_LoadingTip;
  C_DXTGA m_LoadingRunner;

 private:
  void LoadingThreadMain();
  // The loading frame starts as a copy of the back buffer (main thread, no thread running).
  void TakeLoadingFrame();
  void StopLoadingThread();
  // The bar shows as much of its width as the progress.
  void ShowBarProgress(int percent);
  void RunCheatPrompt();

  std::atomic<int> m_nLoadingProgress{0};
  std::atomic<int> m_nLoadingFrames{0};
  std::thread m_LoadingThread;
  // The loading thread's picture: made from the back buffer when the loading
  // screen begins, then touched by that thread alone until it is joined.
  std::unique_ptr<plat::Surface> m_pLoadingFrame;
  std::mutex m_LoadingStopLock;
  std::condition_variable m_LoadingStop;  // wakes the thread's wait between frames
  DWORD m_dwLastLoadingTick = 0;          // the loading thread's own frame clock
  long m_nFrameLimit = -1;
  long m_nFramesRun = 0;
};

extern CPlayWnd* g_pPlayWnd;
// The length of the current frame in milliseconds, at most 200.
extern int g_nFrameTime;
// Coming frames that repaint the whole screen.
extern int g_nRepaintFrames;
// The loading thread's frame time.
extern int g_nLoadingFrameTime;
// Serialises the loading screen's pieces between the main thread and the loading
// thread.
extern std::mutex g_LoadingMutex;
// 1: the cheat prompt opens at the end of the current frame (F11 on the main board).
extern int g_bCheatPrompt;
// The prompt's text: the last text typed, which the next prompt shows again.
extern char g_szCheatCode[101];

// The top and the bottom screen of the stack (null when it is empty).
C_BaseWnd* GetTopDialog();
C_BaseWnd* GetBottomDialog();
