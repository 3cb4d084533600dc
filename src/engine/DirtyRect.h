// The screen rectangle, the dirty rectangle that limits drawing and presenting to
// what changed in a frame, and the clipping of a blit against a rectangle.
//
// g_rcDirty belongs to the thread that draws. Threads that load or animate beside
// it (the background loader's worker, the loading screen) mark themselves as
// deferring: what they add is kept as an owed redraw under a lock of its own, and
// the drawing thread adds it to g_rcDirty at the start of its next frame.
#pragma once

#include "platform/WinTypes.h"

extern RECT g_rcScreen;  // (0, 0, 800, 600), set at start
extern RECT g_rcDirty;   // grown by AddDirtyRect, emptied after each present

// None marks the whole screen; otherwise the union with rc, cut to the screen.
// On a deferring thread the rectangle is owed instead (see above).
void AddDirtyRect(const RECT* rc);
// Makes AddDirtyRect on the calling thread record owed redraws (or write
// g_rcDirty again, with false).
void DeferRedrawsOnThisThread(bool bDefer);
// The drawing thread: adds what other threads owe to g_rcDirty and forgets it.
void AddOwedRedraws();
// Forgets what is owed without adding it (a reset of the engine's state).
void DropOwedRedraws();
// Clips the blit of *pSrc drawn at (*pX, *pY) against *pClip: 0 nothing left,
// 1 nothing cut, -1 something cut.
int ClipBltRect(int* pX, int* pY, RECT* pSrc, const RECT* pClip);
