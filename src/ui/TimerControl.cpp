/*
 * Turns the ticks of an interval timer into a series of Action calls. Init stores the target and
 * sets the tick count through SetTimer, and Start begins the run. Time given to Update drives
 * OnTick, which calls Action and, at the end, Finish to notify the observers.
 */
#include "ui/TimerControl.h"

#include <cstdlib>

#include "engine/DirtyRect.h"

// ---------------------------------------------------------------------------
// CTimerControl

bool CTimerControl::SetTimer(unsigned intervalMs, int count) {
  m_nRepeat = count;
  return m_Timer.Set(intervalMs, count != 1, this, &CTimerControl::OnTick, false);
}

void CTimerControl::Start() {
  m_nTicks = 0;
  m_Timer.Reset(true);
  OnStart();
}

// One tick per call, however many intervals it covers. The last tick of n ends the
// control without acting, so n - 1 ticks act.
bool CTimerControl::OnTick(unsigned, unsigned) {
  if (m_nRepeat == 1) {
    Action();
    Finish();
  } else if (m_nRepeat > 1) {
    ++m_nTicks;
    if (m_nTicks < m_nRepeat) {
      Action();
    } else {
      // Comes before Finish, whose observers may start this control again or destroy it: a reset
      // afterwards would undo the restart or touch a dead object.
      m_Timer.Reset(false);
      Finish();
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Alpha controls

void CAlphaControl::Init(C_DXBitmap* bmp, unsigned intervalMs, int from, int to) {
  m_pBmp = bmp;
  m_nCurrent = from;
  m_nFrom = from;
  m_nTo = to;
  // Going from 10 to 0 asks for 11 ticks: 10 act and the last only ends the control.
  SetTimer(intervalMs, std::abs(to - from) + 1);
}

void CAlphaControl::Action() {
  if (m_nCurrent < m_nTo) return;
  if (m_pBmp) m_pBmp->SetAlpha(TRUE, m_nCurrent);
  --m_nCurrent;
}

void CIncAlphaControl::Start() {
  CAlphaControl::Start();
  // Without this a second run would go on from the level the first one left.
  m_nCurrent = m_nFrom;
}

void CIncAlphaControl::Action() {
  if (m_nCurrent > m_nTo) return;
  if (m_pBmp) {
    m_pBmp->SetAlpha(TRUE, m_nCurrent);
    AddDirtyRect(m_pBmp->GetRect());
  }
  ++m_nCurrent;
}

// ---------------------------------------------------------------------------
// CWaitShowControl

void CWaitShowControl::Init(C_BaseWnd* wnd, unsigned intervalMs) {
  m_pWnd = wnd;
  SetTimer(intervalMs, 1);
}

void CWaitShowControl::Action() {
  if (m_pWnd) m_pWnd->Show(TRUE);
}
