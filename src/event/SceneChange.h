// The wind effect around a square's own screen, and the hiding and showing of a
// window together with the windows it reports to.
#pragma once

#include "platform/WinTypes.h"

class C_BaseWnd;

// Before a square's or a special screen opens: captures the screen into
// g_pSceneBitmap (freeing an older capture) and runs the opening change on it.
void BeginSceneExchange();
// After that screen closed: runs the closing change on the capture with the wind
// sound and frees the capture; nothing without a capture.
void EndSceneExchange();

// Shows or hides the window and then each window its notify window leads to, at
// most count windows (-1: no limit); a window met again ends the walk. 1 when a
// window was handled, 0 for none.
int ShowWindowChain(C_BaseWnd* window, BOOL bShow, int count);

// Input polling off or on, and the mouse cursor hidden or shown, around the scene
// changes and videos (nothing without the input object).
void SetInputPolling(BOOL bOn);
void ShowMouseCursor(BOOL bShow);
