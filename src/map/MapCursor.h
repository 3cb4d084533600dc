// The hand cursor that the maps show while the mouse points at something that can
// be clicked or named, and the return to the normal cursor.
#pragma once

#include "engine/DXFlic.h"
#include "platform/WinTypes.h"

// "Data\mouse\mouse002_48.flk", loaded the first time it is needed, looping, hot
// spot (5, 5).
extern C_DXFlic g_bmpMapCursor;
// The hand cursor is the mouse cursor now.
extern BYTE g_bHandCursor;

// Makes the hand the mouse cursor (loading it first if needed) and repaints the
// screen; g_bHandCursor is set even when the hand could not be loaded.
void ShowHandCursor();
// Makes the normal cursor the mouse cursor again when the hand is shown; with
// bDrawNow the cursor is drawn at once, else the screen is repainted.
void RestoreNormalCursor(BOOL bDrawNow);
// The height of the hand cursor, 0 until it is loaded.
int HandCursorHeight();
