/*
 * Rectangle arithmetic on plain 32-bit integers, with no window system behind it. The functions
 * keep no state between calls. A null pointer makes them answer FALSE, except that IsRectEmpty
 * counts null as empty. The two combining calls ask IsRectEmpty about their inputs before they
 * write a result, and the two moving calls do their sums through AddWrapped.
 */
#include "platform/WinTypes.h"

#include <algorithm>
#include <cstdint>

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }

BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Built in a local, so dst may be the same rectangle as a or b. {0,0,10,10} with {10,0,20,10}
  // gives left 10 and right 10: rectangles that merely touch have an empty intersection.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle must not stretch the result: {0,0,0,0} joined with {5,5,9,9} is {5,5,9,9},
  // not {0,0,9,9}.
  const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (ea) {
    *dst = *b;
  } else if (eb) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

namespace {
// Rectangle arithmetic wraps in 32 bits, as the machine the game was made for does;
// in C++ a signed overflow would be undefined.
LONG AddWrapped(LONG a, int b) {
  // Unsigned sums wrap by definition: 2147483647 + 1 comes out as -2147483648.
  return static_cast<LONG>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
}  // namespace

BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left = AddWrapped(rc->left, dx);
  rc->right = AddWrapped(rc->right, dx);
  rc->top = AddWrapped(rc->top, dy);
  rc->bottom = AddWrapped(rc->bottom, dy);
  return TRUE;
}

// Both sides move, so a width of 10 inflated by 2 becomes 14. A negative amount shrinks, and may
// leave right below left, which IsRectEmpty then reports as empty.
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  // Negated as unsigned because -dx would overflow for the lowest int.
  rc->left = AddWrapped(rc->left, static_cast<int>(0u - static_cast<std::uint32_t>(dx)));
  rc->right = AddWrapped(rc->right, dx);
  rc->top = AddWrapped(rc->top, static_cast<int>(0u - static_cast<std::uint32_t>(dy)));
  rc->bottom = AddWrapped(rc->bottom, dy);
  return TRUE;
}

// The right and bottom edges lie outside: {0,0,10,10} holds x = 9 but not x = 10.
BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
