/*
 * Switches the mouse between the normal and the hand cursor, with g_bHandCursor recording which is
 * shown so that repeated calls return at once.
 */
#include "map/MapCursor.h"

#include "services/BeginData.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"

C_DXFlic g_bmpMapCursor;
BYTE g_bHandCursor = 0;

namespace {

// The frame count doubles as the loaded flag. After a failed load, a new attempt waits until
// RestoreNormalCursor has cleared g_bHandCursor.
bool HandLoaded() { return g_bmpMapCursor.GetFrameCount() > 0; }

}  // namespace

void ShowHandCursor() {
  if (g_bHandCursor) return;
  if (!HandLoaded() && g_bmpMapCursor.Load("Data\\mouse\\mouse002_48.flk", FALSE)) {
    g_bmpMapCursor.SetPlayFlags(IMAGELIST_LOOP);
    g_bmpMapCursor.Stop();
    g_bmpMapCursor.Play();
  }
  if (HandLoaded() && g_pInput) {
    const POINT hotspot{5, 5};
    g_pInput->SetMouseShape(&g_bmpMapCursor, &hotspot);
    AddDirtyRect(nullptr);
  }
  g_bHandCursor = 1;
}

void RestoreNormalCursor(BOOL bDrawNow) {
  if (!g_bHandCursor) return;
  if (g_pInput) {
    const POINT hotspot{6, 7};
    g_pInput->SetMouseShape(&g_MouseCursor, &hotspot);
    if (bDrawNow) g_pInput->DrawMouseDirect();
  }
  if (!bDrawNow) AddDirtyRect(nullptr);
  g_bHandCursor = 0;
}

int HandCursorHeight() { return HandLoaded() ? g_bmpMapCursor.GetFrameHeight() : 0; }
