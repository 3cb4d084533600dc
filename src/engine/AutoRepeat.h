// The auto-repeat record of the button and the scroll bar: while the mouse is held
// on the button (or beside the scroll bar's thumb) the action repeats, first after
// a delay and then at an interval. The state byte counts from a base (0 for the
// button and the page-back area, 10 for the page-forward area): base + 0 idle,
// + 1 armed, + 2 waiting for the first delay, + 3 repeating. Times come from the
// tick counter (the virtual clock under test).
#pragma once

#include "platform/Clock.h"
#include "platform/WinTypes.h"

struct AUTOREPEAT {
  int nFirstDelay = 0;  // ms
  int nInterval = 0;    // ms
  DWORD dwLastTick = 0;
  BYTE byState = 0;

  // One step while the mouse stays put; true when the action is due now. A state
  // outside base + 1 .. base + 3 does nothing.
  bool Advance(BYTE base) {
    const DWORD now = GetTickCount();
    switch (byState - base) {
      case 1:
        dwLastTick = now;
        byState = static_cast<BYTE>(base + 2);
        return false;
      case 2:
        if (now - dwLastTick < static_cast<DWORD>(nFirstDelay)) return false;
        dwLastTick = now;
        byState = static_cast<BYTE>(base + 3);
        return true;
      case 3:
        if (now - dwLastTick < static_cast<DWORD>(nInterval)) return false;
        dwLastTick = now;
        return true;
      default:
        return false;
    }
  }
};
