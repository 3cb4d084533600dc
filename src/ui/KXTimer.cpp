#include "ui/KXTimer.h"

namespace KX {

namespace {

// The counting rule both timers share. Returns whether the interval has passed and
// fills the two handler arguments; a one-shot timer stops (running becomes false).
bool Count(unsigned elapsed, unsigned interval, bool loop, bool& running, unsigned& accumulated, unsigned& extra,
           unsigned& total) {
  accumulated += elapsed;
  if (accumulated < interval) return false;
  if (!loop || interval == 0) {
    // A looping timer without an interval cannot take a remainder: it fires like
    // a one-shot each update and keeps running.
    if (!loop) running = false;
    extra = 0;
    total = accumulated;
    if (loop) accumulated = 0;
    return true;
  }
  const unsigned n = accumulated / interval;
  total = accumulated;
  accumulated -= n * interval;
  extra = n - 1;
  return true;
}

}  // namespace

void Timer::Update(unsigned elapsed) {
  if (!m_bEnabled) return;
  unsigned extra = 0, total = 0;
  if (!Count(elapsed, m_nInterval, m_bLoop, m_bEnabled, m_nAccumulated, extra, total)) return;
  if (m_pHandler) (*m_pHandler)(extra, total);
}

void CClock::Start() { m_Timer.Set(m_nTickInterval, true, this, &CClock::OnTimer, true); }

int CClock::OnTimer(unsigned extra, unsigned) {
  for (unsigned i = 0; i <= extra; ++i) {
    ++m_nCount;
    if (m_pOnTick) (*m_pOnTick)();
  }
  return m_nCount;
}

void TimerSubject::Update(unsigned elapsed) {
  if (m_nState != kRunning) return;
  bool running = true;
  unsigned extra = 0, total = 0;
  const bool fired = Count(elapsed, m_nInterval, m_bLoop, running, m_nAccumulated, extra, total);
  if (!running) m_nState = kStopped;
  if (!fired) return;
  for (auto& handler : m_aHandlers)
    if (handler) (*handler)(extra, total);
}

}  // namespace KX
