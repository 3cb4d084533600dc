/*
 * Keeps a process-wide table of timers and calls their procedures when RunDueTimers is run.
 * SetTimer and KillTimer change the table under its mutex. RunDueTimers first collects the due
 * ids, then looks each one up again and calls it with the mutex released.
 */
#include "platform/Timer.h"

#include <mutex>
#include <vector>

#include "platform/Clock.h"

namespace {

struct WindowlessTimer {
  UINT_PTR id = 0;
  HWND hWnd = nullptr;
  DWORD intervalMs = 0;
  DWORD lastTick = 0;  // when it was set or last called
  TIMERPROC proc = nullptr;
};

struct TimerTable {
  std::mutex mutex;
  std::vector<WindowlessTimer> timers;
  UINT_PTR nextId = 1;
};

TimerTable& WindowlessTimers() {
  static TimerTable table;
  return table;
}

WindowlessTimer* FindTimerLocked(TimerTable& t, UINT_PTR id) {
  for (WindowlessTimer& w : t.timers)
    if (w.id == id) return &w;
  return nullptr;
}

}  // namespace

UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC proc) {
  if (proc == nullptr) return 0;
  TimerTable& t = WindowlessTimers();
  std::lock_guard lock(t.mutex);
  const DWORD now = plat::GetTickCount();
  if (WindowlessTimer* w = idEvent ? FindTimerLocked(t, idEvent) : nullptr) {
    *w = {idEvent, hWnd, elapseMs, now, proc};
    return idEvent;
  }
  UINT_PTR id = t.nextId++;
  // Id 0 reports failure, so it is skipped if the counter wraps.
  if (id == 0) id = t.nextId++;
  t.timers.push_back({id, hWnd, elapseMs, now, proc});
  return id;
}

BOOL KillTimer(HWND, UINT_PTR idEvent) {
  TimerTable& t = WindowlessTimers();
  std::lock_guard lock(t.mutex);
  for (auto it = t.timers.begin(); it != t.timers.end(); ++it) {
    if (it->id == idEvent) {
      t.timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

namespace plat {

int RunDueTimers() {
  TimerTable& t = WindowlessTimers();
  std::vector<UINT_PTR> due;
  const DWORD now = GetTickCount();
  {
    std::lock_guard lock(t.mutex);
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    for (const WindowlessTimer& w : t.timers)
      if (now - w.lastTick >= w.intervalMs) due.push_back(w.id);
  }
  int called = 0;
  for (UINT_PTR id : due) {
    // Each is looked up again: an earlier procedure may have killed or reset it.
    WindowlessTimer copy;
    {
      std::lock_guard lock(t.mutex);
      WindowlessTimer* w = FindTimerLocked(t, id);
      if (w == nullptr || now - w->lastTick < w->intervalMs) continue;
      w->lastTick = now;
      // The procedure is called from a copy outside the lock. It may call SetTimer or KillTimer,
      // which would deadlock on the held mutex or move the vector's entries.
      copy = *w;
    }
    copy.proc(copy.hWnd, WM_TIMER, copy.id, now);
    ++called;
  }
  return called;
}

std::size_t TimerCount() {
  TimerTable& t = WindowlessTimers();
  std::lock_guard lock(t.mutex);
  return t.timers.size();
}

}  // namespace plat
