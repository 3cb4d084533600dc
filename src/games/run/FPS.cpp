/*
 * Each Wait notes the time, works out this frame's whole milliseconds and sleeps what is left of
 * them; the rings of notes then feed the measured rate and the idle share.
 */
#include "games/run/FPS.h"

#include "platform/Clock.h"

CFPS::CFPS() : CFPS(50) {}

CFPS::CFPS(DWORD rate) { SetRate(rate); }

void CFPS::SetRate(DWORD rate) {
  Reset();
  m_dwTotalWork = 0;
  m_dwFrames = 0;
  m_dwStamp = 0;
  m_dwRate = rate;
  if (rate != 0) {
    m_dwAccum = 0;
    m_dwPeriod = 65536000u / rate;
  }
}

void CFPS::Reset() {
  m_dwFrameStart = GetTickCount();
  m_bLate = 0;
  m_dwLastLate = 0;
  m_dwCurLate = 0;
}

void CFPS::Wait() {
  const DWORD now = GetTickCount();
  if (m_dwRate != 0 && m_dwFrames % m_dwRate == 0) {
    m_dwLastLate = m_dwCurLate;
    m_dwCurLate = 0;
  }
  m_adwTick[m_dwStamp % kRing] = now;
  if (++m_dwStamp == 2 * kRing) m_dwStamp = kRing;
  ++m_dwFrames;
  DWORD& work = m_adwWork[m_dwStamp % kRing];
  if (m_dwRate == 0) {
    work = 0;
    return;
  }
  // The low 16 bits carry the fraction into the next frame: rate 60 adds 1092266 each time and
  // gives 16, 17, 16, 17 ms.
  m_dwAccum = (m_dwAccum & 0xFFFF) + m_dwPeriod;
  const DWORD period = m_dwAccum >> 16;
  const DWORD used = now - m_dwFrameStart;
  if (used < period) {
    m_dwTotalWork += used;
    work = used;
    m_bLate = 0;
    Sleep(period - used);
    // The schedule keeps its cadence even when the sleep took longer.
    m_dwFrameStart += period;
    return;
  }
  DWORD over = used - period;
  if (over >= kRestartMs) over = 0;
  m_bLate = over >= 3 * period;
  if (m_bLate) ++m_dwCurLate;
  // At a period of 20, a frame that took 30 starts the next one 10 ms in the past, leaving it 10.
  m_dwFrameStart = now - over;
  work = 0;
}

DWORD CFPS::GetMeasuredRate() const {
  const DWORD n = m_dwStamp;
  if (n < 16) return 0;
  DWORD d = 0, intervals = 0;
  if (n < kRing) {
    d = m_adwTick[n - 1] - m_adwTick[n - 16];
    intervals = 15;
  } else {
    d = m_adwTick[(n - 1) % kRing] - m_adwTick[n % kRing];
    intervals = 31;
  }
  if (d == 0) return 0;
  return (d / 2 + intervals * 1000) / d;
}

int CFPS::GetIdlePercent() const {
  if (m_dwStamp < 16) return 0;
  DWORD sum = 0;
  for (DWORD i = 0; i < 16; ++i) sum += m_adwWork[i];
  // At rate 50, 16 frames of 10 ms work sum to 160: 160 * 50 / 160 leaves 50 percent idle.
  return 100 - static_cast<int>(sum * m_dwRate / 160);
}
