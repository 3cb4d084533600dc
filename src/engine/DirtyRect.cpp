/*
 * Collects changed areas into one bounding rectangle. AddDirtyRect either grows g_rcDirty directly
 * or, on a thread flagged as deferring, adds to a locked record that AddOwedRedraws later moves
 * over.
 */
#include "engine/DirtyRect.h"

#include <mutex>

RECT g_rcScreen{0, 0, 800, 600};
RECT g_rcDirty{0, 0, 0, 0};

namespace {

thread_local bool t_bDeferRedraws = false;

// Redraws owed by deferring threads: the union of their rectangles, or the whole
// screen. Only touched under the lock.
struct OwedRedraws {
  std::mutex lock;
  bool bWholeScreen = false;
  RECT rc{0, 0, 0, 0};
};

// Built on first use, which the language makes safe even when several threads arrive at once.
OwedRedraws& Owed() {
  static OwedRedraws owed;
  return owed;
}

void AddToDirty(const RECT* rc) {
  if (!rc) {
    g_rcDirty = g_rcScreen;
    return;
  }
  RECT u;
  // UnionRect ignores an empty rectangle, so the first area added after a reset is not stretched
  // to (0, 0).
  UnionRect(&u, &g_rcDirty, rc);
  IntersectRect(&g_rcDirty, &u, &g_rcScreen);
}

}  // namespace

void AddDirtyRect(const RECT* rc) {
  if (!t_bDeferRedraws) {
    AddToDirty(rc);
    return;
  }
  // The screen rectangle is not read here: the drawing thread cuts to it.
  OwedRedraws& owed = Owed();
  std::lock_guard<std::mutex> hold(owed.lock);
  if (!rc)
    owed.bWholeScreen = true;
  else
    UnionRect(&owed.rc, &owed.rc, rc);
}

void DeferRedrawsOnThisThread(bool bDefer) { t_bDeferRedraws = bDefer; }

void AddOwedRedraws() {
  bool whole;
  RECT rc;
  {
    // Copying and clearing under one lock means a redraw added meanwhile is kept for the next
    // call, not lost.
    OwedRedraws& owed = Owed();
    std::lock_guard<std::mutex> hold(owed.lock);
    whole = owed.bWholeScreen;
    rc = owed.rc;
    owed.bWholeScreen = false;
    SetRectEmpty(&owed.rc);
  }
  if (whole)
    AddToDirty(nullptr);
  else if (!IsRectEmpty(&rc))
    AddToDirty(&rc);
}

void DropOwedRedraws() {
  OwedRedraws& owed = Owed();
  std::lock_guard<std::mutex> hold(owed.lock);
  owed.bWholeScreen = false;
  SetRectEmpty(&owed.rc);
}

// Cutting left or top moves position and source together. A 50-pixel-wide source from 0 drawn at x
// = 790 against right = 800 keeps columns 0 to 9 and returns -1.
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
