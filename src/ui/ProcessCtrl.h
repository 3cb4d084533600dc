// CProcessCtrl: a bitmap that shows only a fraction of its picture, cut from one
// of its edges, so that a full-length bar picture becomes a progress, time or
// power bar. The shown part stays where it lies in the picture.
#pragma once

#include "engine/DXBitmap.h"

class CProcessCtrl : public C_DXBitmap {
 public:
  // The edge the bar grows from: the right (leftward), the bottom (upward), the
  // left (rightward) or the top (downward).
  enum { FROM_RIGHT = 0, FROM_BOTTOM = 1, FROM_LEFT = 2, FROM_TOP = 3 };

  CProcessCtrl() = default;
  ~CProcessCtrl() override = default;

  // Shows the fraction (0.0 to 1.0) of the picture; the bitmap's SetSrcRect result.
  // A direction outside 0 to 3 leaves the picture as it is (0).
  BOOL SetPos(float fraction);
  float GetPos() const { return m_fPos; }
  // Takes effect at the next SetPos.
  void SetDirection(int direction) { m_nDirection = direction; }
  int GetDirection() const { return m_nDirection; }

 private:
  float m_fPos = 1.0f;
  int m_nDirection = FROM_LEFT;
};
