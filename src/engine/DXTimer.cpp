/*
 * Counts frame time up to an interval and then calls the notify window directly, inside Update; a
 * stopped timer gathers no time.
 */
#include "engine/DXTimer.h"

#include "engine/BaseWnd.h"

BOOL C_DXTimer::Create(int id, C_BaseWnd* wnd, unsigned intervalMs, BOOL bRepeat) {
  SetID(id);
  SetNotifyWnd(wnd);
  Start(intervalMs, TRUE);
  SetRepeat(bRepeat);
  return TRUE;
}

void C_DXTimer::Start(unsigned intervalMs, BOOL bReset) {
  m_nInterval = intervalMs;
  if (bReset) m_nElapsed = 0;
  m_bStopped = 0;
}

void C_DXTimer::Stop() {
  m_nElapsed = 0;
  m_bStopped = 1;
}

void C_DXTimer::Update(int* pElapsedMs) {
  if (m_bStopped) return;
  m_nElapsed += *pElapsedMs;
  if ((unsigned)m_nElapsed < m_nInterval) return;
  if (m_bRepeat) {
    // Keeps the overshoot for the next tick: at interval 100, an elapsed 130 leaves 30.
    m_nElapsed -= (int)m_nInterval;
  } else {
    // Stopped before the call, so the handler may start the timer again.
    m_bStopped = 1;
    m_nElapsed = 0;
  }
  if (!m_pNotifyWnd) return;
  UINT msg = WM_TIMER;
  WPARAM w = LOWORD((std::uintptr_t)m_nID);
  LPARAM l = 0;
  m_pNotifyWnd->WindowProc(&msg, &w, &l);
}
