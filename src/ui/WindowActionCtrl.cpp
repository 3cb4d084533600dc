/*
 * Runs timed actions: Start sets one going, repeated Update calls carry it on, and Finish ends it,
 * either from the animation's last frame or from the timer.
 */
#include "ui/WindowActionCtrl.h"

// ---------------------------------------------------------------------------
// CPlayTGACtrl

void CPlayTGACtrl::Start() {
  if (m_pAnim) {
    m_pAnim->Show(TRUE);
    m_pAnim->Play();
  }
  m_bEnded = 0;
}

void CPlayTGACtrl::Update(unsigned elapsedMs) {
  if (m_pAnim == nullptr) return;
  int ms = static_cast<int>(elapsedMs);
  m_pAnim->Update(&ms);
  // Tested before the flag is set below, so the last frame stays up until the next update.
  if (m_bEnded) {
    m_pAnim->Show(FALSE);
    const LifeWatch watch(Life());
    Finish();
    // Finish may destroy this control; no member may be touched after that.
    if (watch.Gone()) return;
    m_bEnded = 0;
  }
  // An animation without frames (its file did not load) has ended at once.
  const int count = m_pAnim->GetFrameCount();
  if (count == 0 || count == m_pAnim->GetCurrentFrame() + 1) m_bEnded = 1;
}

// ---------------------------------------------------------------------------
// CWindowActionCtrl

void CWindowActionCtrl::SetInterval(unsigned intervalMs) {
  m_Timer.Set(intervalMs, false, this, &CWindowActionCtrl::OnTimer, false);
}

void CWindowActionCtrl::Start() {
  m_Timer.Reset(true);
  OnStart();
}

bool CWindowActionCtrl::OnTimer(unsigned, unsigned) {
  Finish();
  return true;
}

// ---------------------------------------------------------------------------
// CChangeWindowCtrl

void CChangeWindowCtrl::OnStart() {
  if (m_pWnd == nullptr) return;
  // Must precede Show(FALSE), or the window would count as hidden.
  m_bWasShown = m_pWnd->IsVisible();
  m_pWnd->Show(FALSE);
  m_ptSaved = POINT{m_pWnd->GetX(), m_pWnd->GetY()};
  m_pWnd->MoveTo(m_ptTarget.x, m_ptTarget.y, TRUE);
}

void CChangeWindowCtrl::Finish() {
  if (m_pWnd && m_bWasShown) m_pWnd->Show(TRUE);
  // Comes last and runs even without a window, so observers find it already shown again.
  Notify(this, m_Observers, 0);
}
