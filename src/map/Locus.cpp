/*
 * Turns end points, Bezier control points or an ellipse's centre and radii into lists of integer
 * points. Each Init rebuilds m_aPoint and ends by setting m_nCount to its size, so an object can
 * be initialised again. C_LineLocus and C_ParabolaLocus also keep their end points, and
 * GetPerpendicular works from those rather than from the list. C_BezierLocus adds a cursor,
 * m_nIndex, which Init puts on the first point and which Next and GetCurrent then use.
 */
#include "map/Locus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Rand.h"

namespace {

constexpr double kPi = 3.1415926535;

// Whether v has gone past end when moving in direction dir (+1 or -1).
template <class T>
bool Passed(T v, T end, int dir) {
  // Strict on purpose: a value equal to end has not passed it, so a loop can still emit the end
  // point itself.
  return dir > 0 ? v > end : v < end;
}

// Equal values give -1. The axis loops still end then: C_LineLocus emits the start once, and
// C_ParabolaLocus makes no pass.
int Toward(int from, int to) { return to > from ? 1 : -1; }

bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// ---------------------------------------------------------------------------

void C_LineLocus::Init(int x0, int y0, int x1, int y1, int step) {
  m_aPoint.clear();
  m_ptStart = POINT{x0, y0};
  m_ptEnd = POINT{x1, y1};
  const POINT end{x1, y1};
  // A step that does not advance would never reach the end: the path is then its
  // two end points.
  if (step <= 0) {
    m_aPoint.push_back(m_ptStart);
  } else if (x1 == x0 || y1 == y0) {
    // Along one axis: from the start in whole steps while the end is not passed.
    const bool vertical = x1 == x0;
    const int from = vertical ? y0 : x0, to = vertical ? y1 : x1, dir = Toward(from, to);
    // From 0 to 10 by 4 this gives 0, 4 and 8; 12 has passed, and the check after the branches
    // appends 10.
    for (double v = from; !Passed(v, static_cast<double>(to), dir); v += dir * step) {
      const int t = static_cast<int>(v);
      m_aPoint.push_back(vertical ? POINT{x0, t} : POINT{t, y0});
    }
  } else {
    m_aPoint.push_back(m_ptStart);
    const double k = (double(y1) - y0) / (double(x1) - x0);
    const int sx = Toward(x0, x1), sy = Toward(y0, y1);
    // Stepping along the axis with the larger span keeps both dx and dy at or below step. For (0,
    // 0) to (10, 20) by 8, k is 2, dx 4 and dy 8: (4, 8) and (8, 16) are stored, y = 24 has
    // passed, and (10, 20) is appended.
    const bool steep = std::abs(std::trunc(k)) >= 1;
    const double dx = steep ? step / std::fabs(k) : step, dy = steep ? step : step * std::fabs(k);
    double x = x0, y = y0;
    for (;;) {
      x += sx * dx;
      y += sy * dy;
      if (steep ? Passed(y, static_cast<double>(y1), sy) : Passed(x, static_cast<double>(x1), sx)) break;
      // Only the stored copy is cut to whole pixels; x and y keep their fractions, so the cut does
      // not add up along the path.
      m_aPoint.push_back(POINT{static_cast<int>(x), static_cast<int>(y)});
    }
  }
  // Every branch above has stored at least the start, so back() is valid here.
  if (!Same(m_aPoint.back(), end)) m_aPoint.push_back(end);
  m_nCount = static_cast<int>(m_aPoint.size());
}

void C_LineLocus::GetPerpendicular(POINT* out, int px, int py, int dist) const {
  const double dx = double(m_ptEnd.x) - m_ptStart.x, dy = double(m_ptEnd.y) - m_ptStart.y;
  // (dy, -dx) / length is a unit vector at right angles to the path. For a path from (0, 0) to
  // (10, 0), dist 5 gives (px, py - 5); a negative dist gives the other side.
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) {  // a path of one point has no direction
    *out = POINT{px, py};
    return;
  }
  *out = POINT{px + static_cast<int>(dy * dist / length), py - static_cast<int>(dx * dist / length)};
}

int C_LineLocus::ClipToRect(const RECT* rect) {
  // PtInRect counts the left and top edges as inside, the right and bottom ones as outside. The
  // list may end up empty, while m_ptStart and m_ptEnd stay as they were.
  std::erase_if(m_aPoint, [rect](const POINT& p) { return !PtInRect(rect, p); });
  m_nCount = static_cast<int>(m_aPoint.size());
  return m_nCount;
}

// ---------------------------------------------------------------------------

void C_ParabolaLocus::Init(int x0, int y0, int x1, int y1, int step) {
  m_aPoint.clear();
  m_ptStart = POINT{x0, y0};
  m_ptEnd = POINT{x1, y1};
  const POINT end{x1, y1};
  m_aPoint.push_back(m_ptStart);
  if (step <= 0) {
    if (!Same(m_ptStart, end)) m_aPoint.push_back(end);
  } else if (x1 == x0 || y1 == y0) {
    // Along one axis: the points strictly before the end, then the end.
    const bool vertical = x1 == x0;
    const int from = vertical ? y0 : x0, to = vertical ? y1 : x1, dir = Toward(from, to);
    // 64 bits let v step beyond an end near the int limit without wrapping, which would keep the
    // loop going.
    for (long long v = from + static_cast<long long>(dir) * step; dir > 0 ? v < to : v > to; v += dir * step) {
      const int t = static_cast<int>(v);
      m_aPoint.push_back(vertical ? POINT{x0, t} : POINT{t, y0});
    }
    if (!Same(m_aPoint.back(), end)) m_aPoint.push_back(end);
  } else {
    const float k = static_cast<float>(double(y1) - y0) / static_cast<float>(double(x1) - x0);
    const int sx = Toward(x0, x1);
    float fy = static_cast<float>(y0);
    int lastY = y0;
    long long x = x0 + static_cast<long long>(sx) * step;
    for (; sx > 0 ? x < x1 : x > x1; x += static_cast<long long>(sx) * step) {
      // The y step grows with the slope: (0, 0) to (10, 20) by 4 stores (4, 8) and (8, 16), then
      // the end.
      fy += k * (static_cast<float>(sx) * static_cast<float>(step));
      lastY = static_cast<int>(fy);
      m_aPoint.push_back(POINT{static_cast<int>(x), lastY});
    }
    if (!(x == x1 && lastY == y1)) m_aPoint.push_back(end);
  }
  m_nCount = static_cast<int>(m_aPoint.size());
}

// ---------------------------------------------------------------------------

namespace {

struct PointF {
  double x, y;
};

PointF Mid(PointF a, PointF b) { return PointF{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// How far the inner control points lie from the chord.
double Flatness(const PointF (&c)[4]) {
  // A Bezier curve stays within the hull of its control points, so it strays from the chord's line
  // no further than this result.
  const double dx = c[3].x - c[0].x, dy = c[3].y - c[0].y;
  const double length = std::sqrt(dx * dx + dy * dy);
  auto distance = [&](PointF p) {
    // When both ends coincide there is no line to measure from, so the distance to that point is
    // used; a closed loop is thus still split.
    if (length == 0) return std::hypot(p.x - c[0].x, p.y - c[0].y);
    return std::fabs((p.x - c[0].x) * dy - (p.y - c[0].y) * dx) / length;
  };
  return std::max(distance(c[1]), distance(c[2]));
}

POINT Round(PointF p) { return POINT{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))}; }

}  // namespace

void C_BezierLocus::Init(HDC, const POINT control[4]) {
  for (int i = 0; i < 4; ++i) m_aControl[i] = control[i];
  m_aPoint.clear();
  m_aPoint.push_back(control[0]);
  // Halves the curve until each piece lies within half a pixel of its chord (at
  // most 2^10 pieces), first piece first; each piece adds its end point.
  struct Piece {
    PointF c[4];
    int depth;
  };
  std::vector<Piece> pending = {{{{double(control[0].x), double(control[0].y)},
                                  {double(control[1].x), double(control[1].y)},
                                  {double(control[2].x), double(control[2].y)},
                                  {double(control[3].x), double(control[3].y)}},
                                 0}};
  // The vector serves as a stack. The depth limit ends the splitting even if a piece never tests
  // flat.
  while (!pending.empty()) {
    const Piece piece = pending.back();
    pending.pop_back();
    if (piece.depth >= 10 || Flatness(piece.c) <= 0.5) {
      const POINT p = Round(piece.c[3]);
      // Short pieces can round to the same pixel; dropping repeats keeps successive points
      // different. Four equal control points leave a single point.
      if (!Same(p, m_aPoint.back())) m_aPoint.push_back(p);
      continue;
    }
    const PointF* c = piece.c;
    // De Casteljau's construction at the halfway parameter: mid lies on the curve, and the two
    // halves share it as end and start.
    const PointF ab = Mid(c[0], c[1]), bc = Mid(c[1], c[2]), cd = Mid(c[2], c[3]);
    const PointF abc = Mid(ab, bc), bcd = Mid(bc, cd), mid = Mid(abc, bcd);
    // The second half goes in first so that the first half is popped next; swapping the pushes
    // would put the points out of order.
    pending.push_back(Piece{{mid, bcd, cd, c[3]}, piece.depth + 1});
    pending.push_back(Piece{{c[0], ab, abc, mid}, piece.depth + 1});
  }
  m_nCount = static_cast<int>(m_aPoint.size());
  m_nIndex = 0;
}

BOOL C_BezierLocus::GetCurrent(POINT* out) const {
  if (m_nIndex < 0 || m_nIndex >= m_nCount) return FALSE;
  *out = m_aPoint[static_cast<std::size_t>(m_nIndex)];
  return TRUE;
}

BOOL C_BezierLocus::Next() {
  if (++m_nIndex >= m_nCount) {
    // Stepping back keeps GetCurrent on the last point however often Next is called. Before Init
    // the index returns to -1, which GetCurrent rejects.
    m_nIndex = m_nCount - 1;
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------

void C_SimpleLineLocus::Init(int x0, int y0, int x1, int y1, int n) {
  m_aPoint.clear();
  if (n > 0) {
    const double a = std::atan2(double(y1) - y0, double(x1) - x0);
    // Dividing by n rather than n - 1 is what leaves the end out: 100 pixels with n = 4 give 0,
    // 25, 50 and 75.
    const double d = std::hypot(double(x1) - x0, double(y1) - y0) / n;
    for (int i = 0; i < n; ++i)
      m_aPoint.push_back(POINT{static_cast<int>(x0 + std::cos(a) * i * d), static_cast<int>(y0 + std::sin(a) * i * d)});
  }
  m_nCount = static_cast<int>(m_aPoint.size());
}

// ---------------------------------------------------------------------------

void C_SinLocus::Init(int x0, int y0, int x1, int y1, int n, int periods) {
  m_aPoint.clear();
  const double length = std::hypot(double(x1) - x0, double(y1) - y0);
  // One wave per 160 pixels: a length of 1000 gives 6.25, cut to 6.
  if (periods <= 0) periods = static_cast<int>(length * 0.00625);
  // A segment too short for one wave still gets one: none would divide by zero.
  if (periods <= 0) periods = 1;
  if (n > 0) {
    const double dTheta = 2 * periods * kPi / n;
    double theta = 0;
    int amplitude = 0;
    long long wave = 0;
    for (int i = 0; i < n; ++i) {
      // True at the first point of a wave, which then draws a new amplitude. With n = 100 and 3
      // periods that is at i = 0, 33 and 66.
      if (i == n * wave / periods) {
        const int first = plat::rand() % 9;
        amplitude = first + plat::rand() % 5 + 2;
        ++wave;
      }
      const double s = std::sin(theta);
      // theta over its full range is the fraction of the way covered, so y grows evenly, by length
      // / n per point.
      const int y = static_cast<int>(theta * length / (2 * periods * kPi));
      // An exact crest would reach the full amplitude, one pixel beyond what truncation gives just
      // beside it; the two special cases trim that spike.
      const int x = s == 1 ? x0 + amplitude - 1 : s == -1 ? x0 - amplitude + 1 : x0 + static_cast<int>(amplitude * s);
      m_aPoint.push_back(POINT{x, y});
      theta += dTheta;
    }
  }
  m_nCount = static_cast<int>(m_aPoint.size());
}

// ---------------------------------------------------------------------------

int C_EllipseLocus::Init(int cx, int cy, int rx, int ry) {
  m_nCx = cx;
  m_nCy = cy;
  m_nRx = rx;
  m_nRy = ry;
  m_aPoint.resize(360);
  for (int i = 0; i < 360; ++i) {
    // The factor turns degrees into radians. Index 0 is (cx + rx, cy) and index 90 is (cx, cy +
    // ry).
    const double a = i * 0.017453292519444445;
    m_aPoint[static_cast<std::size_t>(i)] =
        POINT{static_cast<int>(cx + rx * std::cos(a)), static_cast<int>(cy + ry * std::sin(a))};
  }
  m_nCount = 360;
  return 360;
}
