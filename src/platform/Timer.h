// Timers without a window: a procedure that the main thread's message pump calls
// once its interval has passed on the tick counter (virtual under test), and again
// after every further interval until the timer is killed. A pass of the pump calls
// a due timer once however late it is, as the window system coalesces a timer's
// messages. Only timers with a procedure exist here.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

using UINT_PTR = std::uintptr_t;
using TIMERPROC = void (*)(HWND hWnd, UINT message, UINT_PTR idEvent, DWORD dwTime);

// Starts a timer and returns its id (never 0). An id of a running timer restarts
// that timer with the new interval and procedure; any other id is ignored and a new
// one is made. 0, with no timer, when proc is null.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC proc);
// Stops the timer; FALSE when there is none with this id.
BOOL KillTimer(HWND hWnd, UINT_PTR idEvent);

namespace plat {
// Calls the procedure of every due timer (main thread, from the message pump);
// returns how many were called. A procedure may set and kill timers.
int RunDueTimers();
// How many timers run (for tests).
std::size_t TimerCount();
}  // namespace plat
