// Point paths ("loci"): precomputed lists of integer map points that a moving piece
// visits one per move step. The pieces walk square maps along a C_LineLocus and
// jump along a C_ParabolaLocus (which, despite its name, runs straight); the other
// kinds give a Bezier curve, evenly spaced points, a wavy line and an ellipse.
#pragma once

#include <vector>

#include "platform/Text.h"
#include "platform/WinTypes.h"

// A straight path from (x0, y0) to (x1, y1): steps of `step` pixels along the
// longer axis, the end point always included.
class C_LineLocus {
 public:
  virtual ~C_LineLocus() = default;
  void Init(int x0, int y0, int x1, int y1, int step);
  // The point at distance dist from (px, py), perpendicular to the path's line.
  void GetPerpendicular(POINT* out, int px, int py, int dist) const;
  // Drops the points outside the rectangle; the new count.
  int ClipToRect(const RECT* rect);

  std::vector<POINT> m_aPoint;
  int m_nCount = 0;
  POINT m_ptStart{0, 0};
  POINT m_ptEnd{0, 0};
  int m_nIndex = 0;  // the point the user moves to next
};

// A straight path in steps of `step` pixels along x whatever the slope (along y
// when it is vertical), in single precision.
class C_ParabolaLocus {
 public:
  virtual ~C_ParabolaLocus() = default;
  void Init(int x0, int y0, int x1, int y1, int step);

  std::vector<POINT> m_aPoint;
  int m_nCount = 0;
  POINT m_ptStart{0, 0};
  POINT m_ptEnd{0, 0};
  int m_nIndex = 0;
};

// A cubic Bezier curve flattened into points.
class C_BezierLocus {
 public:
  virtual ~C_BezierLocus() = default;
  // The device context is not drawn on: the curve is flattened directly.
  void Init(HDC dc, const POINT control[4]);
  // The point at the current index; false when the index is outside the points.
  virtual BOOL GetCurrent(POINT* out) const;
  // The next point; 0 (and the last point kept) at the end.
  virtual BOOL Next();
  virtual void Reset() { m_nIndex = 0; }

  int m_nCount = 0;
  std::vector<POINT> m_aPoint;
  int m_nIndex = -1;
  POINT m_aControl[4] = {};
};

// n evenly spaced points from the start toward the end (the end left out).
class C_SimpleLineLocus {
 public:
  virtual ~C_SimpleLineLocus() = default;
  void Init(int x0, int y0, int x1, int y1, int n);

  std::vector<POINT> m_aPoint;
  int m_nCount = 0;
};

// n points of a wavy line as long as the segment, with `periods` waves of random
// amplitudes (2 to 14 pixels) around x0; y counts the distance from 0.
class C_SinLocus {
 public:
  virtual ~C_SinLocus() = default;
  void Init(int x0, int y0, int x1, int y1, int n, int periods);

  std::vector<POINT> m_aPoint;
  int m_nCount = 0;
};

// 360 points of an ellipse, one per degree.
class C_EllipseLocus {
 public:
  int Init(int cx, int cy, int rx, int ry);

  int m_nCount = 360;
  std::vector<POINT> m_aPoint;
  int m_nCx = 0, m_nCy = 0, m_nRx = 0, m_nRy = 0;
};
