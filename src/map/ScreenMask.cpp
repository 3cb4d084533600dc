/*
 * Tests single pixels against a borrowed one-bit mask; while no mask is set, nothing counts as
 * covered.
 */
#include "map/ScreenMask.h"

const BYTE* g_pMaskFace = nullptr;

void SetMaskFace(const BYTE* data, std::size_t size) { g_pMaskFace = size == MASKFACE_SIZE ? data : nullptr; }

BOOL IsMaskFaceSet(int x, int y) {
  if (!g_pMaskFace || x < 0 || x >= 800 || y < 0 || y >= 600) return FALSE;
  return (g_pMaskFace[y * 100 + x / 8] >> (x % 8)) & 1;
}
