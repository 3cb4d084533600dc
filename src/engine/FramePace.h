// Frame pacing: holds a minimum frame time with whole sleeps of the measured
// sleep granularity, carrying the rest over as a debt. The main thread and the
// loading-screen thread both pace; the state is changed under one lock.
#pragma once

#include "platform/WinTypes.h"

extern unsigned int g_nSleepGranularity;  // measured on the first FramePace
extern unsigned int g_nFrameSleepDebt;
extern DWORD g_dwLastFrameTick;

// The mean of eight 1 ms sleeps as the tick counter sees them; 15 when it never moved.
unsigned GetSleepGranularity();
// Paces the frame; returns the milliseconds since the previous call.
unsigned FramePace(unsigned minMs);
// Forgets the measured granularity (tests, a new run).
void ResetFramePace();
// Takes a granularity as measured (tests of the sleep debt).
void SetSleepGranularity(unsigned ms);
