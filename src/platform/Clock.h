// The tick counter and Sleep, real or virtual. Under the virtual clock time moves
// only when told (AdvanceVirtualClock) or when a thread sleeps: Sleep then adds its
// milliseconds to the clock and returns at once, so a headless run takes no real
// time and gives the same ticks every time. Any thread may read, sleep or advance.
// Timed waits on events and queues (platform/Sync.h) always take real time and do
// not move the virtual clock.
#pragma once

#include "platform/WinTypes.h"

namespace plat {

// Milliseconds, 32 bits, wrapping after 2^32 ms like the original. Real: counted
// on the steady clock; virtual: the virtual clock's value.
DWORD GetTickCount();
// Real: blocks for ms milliseconds (0 only yields). Virtual: advances the clock.
void Sleep(DWORD ms);

// Switches to the virtual clock, which then reads startTicks.
void UseVirtualClock(DWORD startTicks = 0);
void UseRealClock();
bool IsVirtualClock();
void AdvanceVirtualClock(DWORD ms);  // wraps like the tick counter

// Called after every advance of the virtual clock, on the thread that advanced it
// (the headless sound sink plays the time that passed). None by default.
void SetVirtualClockHook(void (*hook)());

}  // namespace plat

using plat::GetTickCount;
using plat::Sleep;
