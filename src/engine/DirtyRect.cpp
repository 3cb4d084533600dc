#include "engine/DirtyRect.h"

RECT g_rcScreen{0, 0, 800, 600};
RECT g_rcDirty{0, 0, 0, 0};

void AddDirtyRect(const RECT* rc) {
  if (!rc) {
    g_rcDirty = g_rcScreen;
    return;
  }
  RECT u;
  UnionRect(&u, &g_rcDirty, rc);
  IntersectRect(&g_rcDirty, &u, &g_rcScreen);
}

int ClipBltRect(int* pX, int* pY, RECT* s, const RECT* c) {
  bool cut = false;
  if (*pX + (s->right - s->left) > c->right) {
    s->right = c->right - *pX + s->left;
    cut = true;
  }
  if (*pX < c->left) {
    s->left += c->left - *pX;
    *pX = c->left;
    cut = true;
  }
  if (*pY < c->top) {
    s->top += c->top - *pY;
    *pY = c->top;
    cut = true;
  }
  if (*pY + (s->bottom - s->top) > c->bottom) {
    s->bottom = c->bottom - *pY + s->top;
    cut = true;
  }
  if (s->left >= s->right || s->top >= s->bottom) return 0;
  return cut ? -1 : 1;
}
