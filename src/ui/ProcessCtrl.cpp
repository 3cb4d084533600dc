/*
 * Cuts the bitmap's source rectangle down to the part a fraction stands for, measured from the
 * edge that the direction names.
 */
#include "ui/ProcessCtrl.h"

#include <algorithm>

BOOL CProcessCtrl::SetPos(float fraction) {
  const SIZE size = GetSize();
  const int w = size.cx, h = size.cy;
  // A fraction outside 0..1 would reach outside the picture.
  const float f = std::clamp(fraction, 0.0f, 1.0f);
  RECT src;
  switch (m_nDirection) {
    // At w = 200 a fraction of 0.25 cuts from 150 to 200.
    case FROM_RIGHT: src = RECT{static_cast<LONG>((1 - f) * w), 0, w, h}; break;
    case FROM_BOTTOM: src = RECT{0, static_cast<LONG>((1 - f) * h), w, h}; break;
    case FROM_LEFT: src = RECT{0, 0, static_cast<LONG>(f * w), h}; break;
    case FROM_TOP: src = RECT{0, 0, w, static_cast<LONG>(f * h)}; break;
    default: return 0;
  }
  m_fPos = fraction;
  return SetSrcRect(&src, TRUE, FALSE);
}
