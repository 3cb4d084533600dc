// The screen rectangle, the dirty rectangle that limits drawing and presenting to
// what changed in a frame, and the clipping of a blit against a rectangle.
#pragma once

#include "platform/WinTypes.h"

extern RECT g_rcScreen;  // (0, 0, 800, 600), set at start
extern RECT g_rcDirty;   // grown by AddDirtyRect, emptied after each present

// None marks the whole screen; otherwise the union with rc, cut to the screen.
void AddDirtyRect(const RECT* rc);
// Clips the blit of *pSrc drawn at (*pX, *pY) against *pClip: 0 nothing left,
// 1 nothing cut, -1 something cut.
int ClipBltRect(int* pX, int* pY, RECT* pSrc, const RECT* pClip);
