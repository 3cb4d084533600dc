// C_DXTimer: an interval timer on the frame clock. Its owner passes the frame
// time to Update; when the interval has passed it calls the notify window's
// WindowProc with WM_TIMER and its id, at most once per update.
#pragma once

#include "platform/WinTypes.h"

class C_BaseWnd;

class C_DXTimer {
 public:
  C_DXTimer() = default;
  virtual ~C_DXTimer() = default;

  BOOL Create(int id, C_BaseWnd* wnd, unsigned intervalMs, BOOL bRepeat);
  void Start(unsigned intervalMs, BOOL bReset);
  void Stop();
  void Pause() { m_bStopped = 1; }
  void Resume() { m_bStopped = 0; }
  void SetID(int id) { m_nID = id; }
  void SetNotifyWnd(C_BaseWnd* wnd) { m_pNotifyWnd = wnd; }
  void SetRepeat(BOOL bRepeat) { m_bRepeat = bRepeat; }
  void Update(int* pElapsedMs);

  BOOL IsStopped() const { return m_bStopped; }
  int GetElapsed() const { return m_nElapsed; }

  int m_nID = 0;
  C_BaseWnd* m_pNotifyWnd = nullptr;
  unsigned int m_nInterval = 0;
  int m_nElapsed = 0;
  int m_bRepeat = 1;
  int m_bStopped = 1;
};
