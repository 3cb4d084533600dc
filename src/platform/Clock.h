// The tick counter and Sleep, real or virtual. Under the virtual clock time moves
// only when told (AdvanceVirtualClock) or when a thread sleeps.
#pragma once

#include "platform/WinTypes.h"

namespace plat {

DWORD GetTickCount();  // milliseconds, 32 bits, wraps
void Sleep(DWORD ms);

void UseVirtualClock(DWORD startTicks = 0);
void UseRealClock();
bool IsVirtualClock();
void AdvanceVirtualClock(DWORD ms);

}  // namespace plat

using plat::GetTickCount;
using plat::Sleep;
