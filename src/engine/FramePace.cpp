/*
 * Measures how long a short sleep really lasts, then holds frames to a minimum time by sleeping in
 * whole multiples of that length. FramePace reports the span between its calls, sleep included.
 */
#include "engine/FramePace.h"

#include <mutex>

#include "engine/DialogList.h"
#include "platform/Clock.h"

unsigned int g_nSleepGranularity = 0;
unsigned int g_nFrameSleepDebt = 0;
DWORD g_dwLastFrameTick = 0;

namespace {
std::mutex g_PaceLock;
bool g_bGranularityMeasured = false;
}  // namespace

unsigned GetSleepGranularity() {
  unsigned sum = 0, count = 0;
  for (int i = 0; i < 8; ++i) {
    const DWORD before = plat::GetTickCount();
    plat::Sleep(1);
    const DWORD diff = plat::GetTickCount() - before;
    // Sleeps the counter did not register are left out: seven zeros and one 16 give 16, not 2.
    if (diff) {
      sum += diff;
      ++count;
    }
  }
  return count ? sum / count : 15;
}

unsigned FramePace(unsigned minMs) {
  std::lock_guard<std::mutex> lock(g_PaceLock);
  if (!g_bGranularityMeasured) {
    g_nSleepGranularity = GetSleepGranularity();
    g_bGranularityMeasured = true;
  }
  const DWORD now = plat::GetTickCount();
  // A pending reset drops the time gone by, so a long pause is not reported as one frame.
  if (g_DialogList.m_bResetFrameTime.exchange(0)) {
    g_dwLastFrameTick = plat::GetTickCount();
    return minMs;
  }
  const DWORD elapsed = now - g_dwLastFrameTick;
  if (elapsed < minMs) {
    // With a minimum of 10, a granularity of 15 and frames of 4 ms, the debt grows 6, 12, 18; then
    // 15 is slept and 3 stays.
    g_nFrameSleepDebt += minMs - elapsed;
    if (g_nFrameSleepDebt > g_nSleepGranularity && g_nSleepGranularity) {
      const unsigned sleep = g_nFrameSleepDebt / g_nSleepGranularity * g_nSleepGranularity;
      plat::Sleep(sleep);
      g_nFrameSleepDebt -= sleep;
    }
  }
  const DWORD after = plat::GetTickCount();
  const unsigned result = after - g_dwLastFrameTick;
  g_dwLastFrameTick = after;
  return result;
}

void ResetFramePace() {
  std::lock_guard<std::mutex> lock(g_PaceLock);
  g_bGranularityMeasured = false;
  g_nSleepGranularity = 0;
  g_nFrameSleepDebt = 0;
  g_dwLastFrameTick = 0;
}

void SetSleepGranularity(unsigned ms) {
  std::lock_guard<std::mutex> lock(g_PaceLock);
  g_nSleepGranularity = ms;
  g_bGranularityMeasured = true;
}
