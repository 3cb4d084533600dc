// Kinds 1 to 11 of the transition effect: every picture is made of rectangle
// copies of the source and the destination (some stretched) and colour fills, so
// they work on any pixel format. Each kind's numbers are worked out once when the
// show is prepared; a step only copies.
#include <algorithm>
#include <cmath>

#include "games/event/SurfaceShow.h"

namespace {

// Where the kinds keep their numbers in the parameter block.
enum BlockParam {
  // kinds 1, 2, 9: pieces and their timing
  kBlkPieces = 0, kBlkRun = 1, kBlkSpread = 2,
  // kinds 3, 8, 9: the grid
  kBlkColumns = 0, kBlkRows = 1,
  kBlkCellW = 2, kBlkCellH = 3, kBlkHomeX = 4, kBlkHomeY = 5,  // kind 8
  kBlkCellRun = 2, kBlkCellSpread = 3, kBlkCellW9 = 4, kBlkCellH9 = 5,  // kind 9
  // kinds 4 to 7: sizes, then the stage ends
  kBlkSize0 = 0, kBlkSize1 = 1, kBlkSize2 = 2, kBlkSize3 = 3, kBlkSize4 = 4,
  kBlkStageA = 5, kBlkStageB = 6, kBlkStageC = 7, kBlkStageD = 8, kBlkStageF = 9, kBlkWobble = 10,
  // kind 10: rows, row height, bar half-height, slide, open, spread
  kBlkBars = 0, kBlkBarRow = 1, kBlkBarHalf = 2, kBlkSlide = 3, kBlkOpen = 4, kBlkBarSpread = 6,
  // kind 11: perimeter, start point, centre
  kBlkPerimeter = 0, kBlkStart = 1, kBlkCentreX = 2, kBlkCentreY = 3,
};

int BlkSqrt(int v) { return v > 0 ? static_cast<int>(std::sqrt(static_cast<double>(v))) : 0; }

RECT BlkRect(long left, long top, long right, long bottom) {
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
}

// Cell c of a grid of columns by rows over w by h, numbered row by row.
RECT BlkCell(int c, int columns, int rows, int w, int h) {
  const int col = c % columns, row = c / columns;
  return BlkRect(CSpecShow::Scale(col, w, columns), CSpecShow::Scale(row, h, rows),
                 CSpecShow::Scale(col + 1, w, columns), CSpecShow::Scale(row + 1, h, rows));
}

// The staggered timing of kinds 1 and 2: a run of 20 % to 36 % of the show.
void BlkStripTiming(std::vector<int>& p, int T) {
  p[kBlkRun] = CSpecShow::Scale(T, 20, 100) + CSpecShow::Random(CSpecShow::Scale(T, 16, 100));
  p[kBlkSpread] = T - p[kBlkRun];
}

// A point of the show's geometry (pixel centres lie at +0.5).
struct BlkPoint {
  double x, y;
};

// Where the row line y crosses the edge from p to q (false when it does not).
bool BlkCross(const BlkPoint& p, const BlkPoint& q, double y, double* x) {
  if (p.y == q.y) return false;
  if (y < std::min(p.y, q.y) || y > std::max(p.y, q.y)) return false;
  *x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
  return true;
}

}  // namespace

void CSpecShow::PrepareBlocks() {
  const int W = m_nWidth, H = m_nHeight, T = m_nDuration;
  std::vector<int>& p = m_aParam;
  switch (m_byShowKind) {
    case 1:
    case 2: {
      const int side = m_byShowKind == 1 ? W : H;
      int n = side / 20 + Random(side / 5);
      if (side > 10) n = std::max(n, 10);
      p[kBlkPieces] = n;
      BlkStripTiming(p, T);
      Shuffle(m_aTable, n);
      break;
    }
    case 3: {
      int columns = W / 20 + W / 10 + 1, rows = H / 20 + H / 10 + 1;
      if (W > 30) columns = std::max(columns, 30);
      if (H > 25) rows = std::max(rows, 25);
      p[kBlkColumns] = columns;
      p[kBlkRows] = rows;
      Shuffle(m_aTable, columns * rows);
      break;
    }
    case 4:
      p[kBlkSize0] = W / 6;
      p[kBlkSize2] = 5 * W / 12;
      p[kBlkStageA] = 3 * T / 20;
      p[kBlkStageB] = T / 4;
      p[kBlkStageC] = p[kBlkStageB] + T / 5;
      p[kBlkStageD] = p[kBlkStageC] + T / 10;
      break;
    case 5:
      p[kBlkSize0] = W / 6;
      p[kBlkStageA] = 3 * T / 20;
      p[kBlkStageB] = T / 4;
      p[kBlkStageC] = p[kBlkStageB] + 3 * T / 40;
      p[kBlkStageD] = p[kBlkStageC] + T / 10;
      p[kBlkStageF] = T - 3 * T / 40 - T / 4;
      break;
    case 6:
      p[kBlkSize0] = H / 12;
      p[kBlkSize1] = H / 6;
      p[kBlkSize3] = 5 * H / 13;
      p[kBlkSize4] = 2 * H / 3;
      p[kBlkStageA] = 3 * T / 20;
      p[kBlkStageB] = T / 4;
      p[kBlkStageC] = p[kBlkStageB] + p[kBlkStageA];
      p[kBlkStageD] = T / 2;
      p[kBlkStageF] = 13 * T / 20;
      break;
    case 7:
      p[kBlkSize1] = H / 3;
      p[kBlkSize3] = H / 12;
      p[kBlkStageA] = T / 4;
      p[kBlkStageB] = p[kBlkStageA] + T / 10;
      p[kBlkStageC] = p[kBlkStageB] + T / 10;
      p[kBlkWobble] = 1;
      break;
    case 8: {
      // Played backward the grid is drawn from a wider range.
      const int divisor = m_bForward ? 29 : 19;
      int columns = W / 100 + Random(W / divisor);
      int rows = H / 100 + Random(H / divisor);
      if (W > 12) columns = std::max(columns, 12);
      if (H > 10) rows = std::max(rows, 10);
      p[kBlkColumns] = columns;
      p[kBlkRows] = rows;
      p[kBlkCellW] = columns > 0 ? W / columns : 0;
      p[kBlkCellH] = rows > 0 ? H / rows : 0;
      p[kBlkHomeX] = Random(columns);
      p[kBlkHomeY] = Random(rows);
      break;
    }
    case 9: {
      int columns = W / 88 + Random(W / 13) + 2;
      int rows = W / 88 + Random(H / 13) + 2;
      if (W > 12) columns = std::max(columns, 12);
      if (H > 10) rows = std::max(rows, 10);
      p[kBlkColumns] = columns;
      p[kBlkRows] = rows;
      p[kBlkCellRun] = 3 * T / 20;
      p[kBlkCellSpread] = T - p[kBlkCellRun];
      p[kBlkCellW9] = W / columns;
      p[kBlkCellH9] = H / rows;
      Shuffle(m_aTable, columns * rows);
      break;
    }
    case 10: {
      int rows = H / 38 + Random(H / 17) + 1;
      if (H > 12) rows = std::max(rows, 12);
      p[kBlkBars] = rows;
      p[kBlkBarRow] = H / rows;
      p[kBlkBarHalf] = p[kBlkBarRow] / 8;
      p[kBlkSlide] = T / 5;
      p[kBlkOpen] = T / 12;
      p[kBlkBarSpread] = T - p[kBlkOpen] - p[kBlkSlide];
      break;
    }
    case 11:
      p[kBlkPerimeter] = 2 * (W + H);
      p[kBlkStart] = Random(p[kBlkPerimeter]);
      p[kBlkCentreX] = W / 4 + Random(W / 2);
      p[kBlkCentreY] = H / 4 + Random(H / 2);
      break;
    default: break;
  }
  if (m_byShowKind >= 4 && m_byShowKind <= 7) m_aRects.assign(3, m_rcFin);
}

namespace {

// The pieces of kinds 1 to 11 drawn for one step.
class SpecBlockStep {
 public:
  SpecBlockStep(CSpecShow& show, int t)
      : s(show), p(show.m_aParam), W(show.m_nWidth), H(show.m_nHeight), T(show.m_nDuration), t(t) {}

  void Strips(bool bVertical);
  void Cells();
  void KnockLeft();
  void KnockRight();
  void DropAndSquash();
  void RiseAndWobble();
  void GatheringGrid();
  void GrowingCells();
  void OpeningBars();
  void RadarSweep();

 private:
  // Kinds 4 to 7 keep their last rectangles in the three-rectangle table.
  void KeepRects(const RECT& part, const RECT& place, const RECT& gap) {
    if (s.m_aRects.size() == 3) s.m_aRects = {part, place, gap};
  }
  // Copies from the source or the destination the triangle of the centre and two
  // border points, in one-pixel-high row spans.
  void Triangle(bool bDst, BlkPoint a, BlkPoint b, BlkPoint c);
  // The sector from border point `from`, clockwise over `length`.
  void Sector(bool bDst, int from, int length);

  CSpecShow& s;
  std::vector<int>& p;
  const int W, H, T, t;
};

void SpecBlockStep::Strips(bool bVertical) {
  const int n = p[kBlkPieces], t1 = p[kBlkRun], t2 = p[kBlkSpread];
  if (n <= 0) {
    s.CopyInPlace(false, s.m_rcFin);
    return;
  }
  int done = 0, begun = 0;
  CSpecShow::Staggered(t, n, t1, t2, &done, &begun);
  const int side = bVertical ? W : H, across = bVertical ? H : W;
  for (int j = 0; j < n; ++j) {
    const int piece = s.m_aTable[static_cast<std::size_t>(j)];
    const int a0 = CSpecShow::Scale(piece, side, n), a1 = CSpecShow::Scale(piece + 1, side, n);
    const RECT strip = bVertical ? BlkRect(a0, 0, a1, H) : BlkRect(0, a0, W, a1);
    if (j < done || (j < begun && t1 <= 0)) {
      s.CopyInPlace(true, strip);
      continue;
    }
    if (j >= begun) {
      s.CopyInPlace(false, strip);
      continue;
    }
    const int k = std::clamp(CSpecShow::Scale(t - CSpecShow::Scale(j, t2, n), across, t1), 0, across);
    const bool even = j % 2 == 0;
    if (bVertical && even) {
      // The destination rises from the bottom edge over the source.
      s.CopyPart(true, BlkRect(a0, 0, a1, k), a0, H - k);
      s.CopyInPlace(false, BlkRect(a0, 0, a1, H - k));
    } else if (bVertical) {
      // The destination comes down from the top edge.
      s.CopyPart(true, BlkRect(a0, H - k, a1, H), a0, 0);
      s.CopyInPlace(false, BlkRect(a0, k, a1, H));
    } else if (even) {
      // The destination pushes the source to the left.
      s.CopyPart(false, BlkRect(k, a0, W, a1), 0, a0);
      s.CopyPart(true, BlkRect(0, a0, k, a1), W - k, a0);
    } else {
      // The destination pushes the source to the right.
      s.CopyPart(false, BlkRect(0, a0, W - k, a1), k, a0);
      s.CopyPart(true, BlkRect(W - k, a0, W, a1), 0, a0);
    }
  }
}

// The picture that covers more than half is copied whole, then the fewer cells.
void SpecBlockStep::Cells() {
  const int columns = p[kBlkColumns], rows = p[kBlkRows], cells = columns * rows;
  const int changed = std::clamp(CSpecShow::Scale(cells, t, T), 0, cells);
  const bool firstHalf = t < T / 2;
  s.CopyInPlace(!firstHalf, s.m_rcFin);
  const int from = firstHalf ? 0 : changed, to = firstHalf ? changed : cells;
  for (int j = from; j < to; ++j)
    s.CopyInPlace(firstHalf, BlkCell(s.m_aTable[static_cast<std::size_t>(j)], columns, rows, W, H));
}

void SpecBlockStep::KnockLeft() {
  const int P0 = p[kBlkSize0], P2 = p[kBlkSize2];
  const int A = p[kBlkStageA], B = p[kBlkStageB], C = p[kBlkStageC], D = p[kBlkStageD];
  int d = 0, shift = 0;
  if (t < A) {
    d = shift = CSpecShow::Scale(t, P0, A);
  } else if (t < B) {
    d = P0 - CSpecShow::Scale(t - A, P0, B - A);
    shift = P0;
  } else if (t < C) {
    d = CSpecShow::Scale(t - B, P2, C - B);
    shift = std::max(P0, d);
  } else if (t < D) {
    d = P2 - CSpecShow::Scale(t - C, P2, D - C);
    shift = P2;
  } else {
    d = CSpecShow::Scale(t - D, W, T - D);
    shift = std::max(P2, d);
  }
  d = std::clamp(d, 0, W);
  shift = std::clamp(shift, 0, W);
  const RECT part = BlkRect(0, 0, W - shift, H), place = BlkRect(shift, 0, W, H), gap = BlkRect(d, 0, shift, H);
  KeepRects(part, place, gap);
  s.CopyPart(true, BlkRect(W - d, 0, W, H), 0, 0);
  s.CopyPart(false, part, shift, 0);
  if (d < shift) s.FillWork(gap);
}

void SpecBlockStep::KnockRight() {
  const int P0 = p[kBlkSize0];
  const int A = p[kBlkStageA], B = p[kBlkStageB], C = p[kBlkStageC], D = p[kBlkStageD], F = p[kBlkStageF];
  // After the third stage the destination runs on to the whole width at the end.
  const auto late = [&] { return F > 0 ? P0 + CSpecShow::Scale(t - C, W - P0, F) : W; };
  int d = 0, cut = 0;
  if (t < A) {
    d = cut = CSpecShow::Scale(BlkSqrt(A) * BlkSqrt(t), P0, A);
  } else if (t < B) {
    d = P0 - CSpecShow::Scale(t - A, P0, B - A);
    cut = P0;
  } else if (t < C) {
    d = CSpecShow::Scale(t - B, P0, C - B);
    cut = P0;
  } else if (t < D) {
    cut = P0 + CSpecShow::Scale(t - C, W - P0, D - C);
    d = late();
  } else {
    cut = W;
    d = late();
  }
  d = std::clamp(d, 0, W);
  cut = std::clamp(cut, 0, W);
  const RECT part = BlkRect(cut, 0, W, H), place = BlkRect(0, 0, W - cut, H), gap = BlkRect(W - cut, 0, W - d, H);
  KeepRects(part, place, gap);
  s.CopyPart(true, BlkRect(0, 0, d, H), W - d, 0);
  s.CopyPart(false, part, 0, 0);
  if (d < cut) s.FillWork(gap);
}

void SpecBlockStep::DropAndSquash() {
  const int P0 = p[kBlkSize0], P1 = p[kBlkSize1], P3 = p[kBlkSize3], E = p[kBlkSize4];
  const int A = p[kBlkStageA], B = p[kBlkStageB], C = p[kBlkStageC], D = p[kBlkStageD], G = p[kBlkStageF];
  const int rootA = BlkSqrt(A);
  int d = 0, e = 0;
  if (t < A) {
    d = e = CSpecShow::Scale(rootA * BlkSqrt(t), P1, A);
  } else if (t < B) {
    d = P1 - CSpecShow::Scale(t - A, P1, B - A);
    e = P1 - CSpecShow::Scale(t - A, P0, B - A);
  } else if (t < C) {
    d = CSpecShow::Scale(rootA * BlkSqrt(t - B), P3, A);
    e = std::max(d, P1 - P0);
  } else if (t < D) {
    d = P3 - CSpecShow::Scale(t - C, P3, D - C);
    e = P3 - CSpecShow::Scale(t - C, P0, D - C);
  } else if (t < G) {
    d = CSpecShow::Scale(rootA * BlkSqrt(t - D), E, A);
    e = std::max(d, P3 - P0);
  } else {
    d = e = E + CSpecShow::Scale(t - G, H - E, T - G);
  }
  d = std::clamp(d, 0, H);
  e = std::clamp(e, 0, H);
  const RECT place = BlkRect(0, e, W, H), gap = BlkRect(0, d, W, e);
  KeepRects(s.m_rcFin, place, gap);
  s.CopyPart(true, BlkRect(0, H - d, W, H), 0, 0);
  if (e < H) s.StretchPart(false, s.m_rcFin, place, false);
  if (d < e) s.FillWork(gap);
}

void SpecBlockStep::RiseAndWobble() {
  const int P1 = p[kBlkSize1], wobble = std::abs(p[kBlkSize3]);
  const int A = p[kBlkStageA], B = p[kBlkStageB], C = p[kBlkStageC];
  if (t >= C) {
    // The destination alone, stretched and squeezed by turns as the wobble dies.
    const int a = std::clamp(wobble - CSpecShow::Scale(t - C, wobble, T - C), 0, H - 1);
    const RECT shorter = BlkRect(0, 0, W, H - a);
    if (p[kBlkWobble] > 0)
      s.StretchPart(true, shorter, s.m_rcFin, false);
    else
      s.StretchPart(true, s.m_rcFin, shorter, false);
    p[kBlkWobble] = -p[kBlkWobble];
    return;
  }
  int d = 0, u = 0;
  if (t < A) {
    d = u = CSpecShow::Scale(BlkSqrt(A) * BlkSqrt(t), P1, A);
  } else if (t < B) {
    d = P1 - CSpecShow::Scale(t - A, P1, B - A);
    u = P1;
  } else {
    // The source drops back into place and the destination shoots up pushing it
    // out; on a picture narrower than H + P1 the source stops rising at W - P1.
    d = CSpecShow::Scale(t - B, H, C - B);
    u = W - P1 >= 0 ? std::min(d, W - P1) : P1;
  }
  d = std::clamp(d, 0, H);
  u = std::clamp(u, 0, H);
  const RECT part = BlkRect(0, u, W, H), place = BlkRect(0, 0, W, H - u), gap = BlkRect(0, H - u, W, H - d);
  KeepRects(part, place, gap);
  if (d > 0) s.StretchPart(true, BlkRect(0, 0, W, d), BlkRect(0, H - d, W, H), false);
  s.CopyPart(false, part, 0, 0);
  if (d < u) s.FillWork(gap);
}

void SpecBlockStep::GatheringGrid() {
  s.CopyInPlace(false, s.m_rcFin);
  const int columns = p[kBlkColumns], rows = p[kBlkRows];
  if (columns <= 0 || rows <= 0) return;
  const auto gap = [&](int side) {
    const double reached = std::pow(static_cast<double>(CSpecShow::Scale(2 * side, t, T)), 0.15);
    return 2 * side - static_cast<int>(reached * std::pow(2.0 * side, 0.85));
  };
  const int gx = gap(W), gy = gap(H);
  const int hx = p[kBlkHomeX], hy = p[kBlkHomeY];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const RECT cell = BlkCell(r * columns + c, columns, rows, W, H);
      const long dx = static_cast<long>(c - hx) * gx + gx / 2, dy = static_cast<long>(r - hy) * gy + gy / 2;
      if (std::labs(dx) >= W + W || std::labs(dy) >= H + H) continue;  // far off the picture
      s.CopyPart(true, cell, cell.left + static_cast<int>(dx), cell.top + static_cast<int>(dy));
    }
  }
}

void SpecBlockStep::GrowingCells() {
  const int columns = p[kBlkColumns], rows = p[kBlkRows], n = columns * rows;
  const int t1 = p[kBlkCellRun], t2 = p[kBlkCellSpread], cw = p[kBlkCellW9], ch = p[kBlkCellH9];
  int done = 0, begun = 0;
  CSpecShow::Staggered(t, n, t1, t2, &done, &begun);
  for (int j = 0; j < n; ++j) {
    const RECT cell = BlkCell(s.m_aTable[static_cast<std::size_t>(j)], columns, rows, W, H);
    if (j < done || (j < begun && t1 <= 0)) {
      s.CopyInPlace(true, cell);
      continue;
    }
    s.CopyInPlace(false, cell);
    if (j >= begun) continue;
    const int run = t - CSpecShow::Scale(j, t2, n);
    const int cx = cell.left + cw / 2, cy = cell.top + ch / 2;
    const int hw = CSpecShow::Scale(cw, run, t1) / 2, hh = CSpecShow::Scale(ch, run, t1) / 2;
    s.CopyInPlace(true, BlkRect(cx - hw, cy - hh, cx + hw, cy + hh));
  }
}

void SpecBlockStep::OpeningBars() {
  s.CopyInPlace(false, s.m_rcFin);
  const int rows = p[kBlkBars], h = p[kBlkBarRow], b = p[kBlkBarHalf];
  const int slide = p[kBlkSlide], open = p[kBlkOpen], spread = p[kBlkBarSpread];
  for (int k = 0; k < rows; ++k) {
    const int a = t - CSpecShow::Scale(k, spread, rows);
    if (a < 0) continue;
    const int top = k * h, bottom = k == rows - 1 ? H : top + h, centre = top + h / 2;
    if (a < slide) {
      // The bar slides in from the right edge.
      const int x = std::clamp(CSpecShow::Scale(a, W, slide), 0, W);
      s.CopyPart(true, BlkRect(0, centre - b, x, centre + b), W - x, centre - b);
    } else if (a < slide + open) {
      // It opens up and down.
      const int half = b + CSpecShow::Scale(a - slide, h / 2 - b, open);
      s.CopyInPlace(true, BlkRect(0, centre - half, W, centre + half));
    } else {
      s.CopyInPlace(true, BlkRect(0, top, W, bottom));
    }
  }
}

void SpecBlockStep::Triangle(bool bDst, BlkPoint a, BlkPoint b, BlkPoint c) {
  const double top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
  const int first = std::max(0, static_cast<int>(std::floor(top))), last = std::min(H, static_cast<int>(std::ceil(bottom)));
  for (int y = first; y < last; ++y) {
    const double line = y + 0.5;
    double lo = 1e18, hi = -1e18, x = 0;
    // The edges from the centre a are worked out the same way in the triangles on
    // either side of them, so neighbouring triangles leave no gap.
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{a, c}, std::pair{b, c}}) {
      if (!BlkCross(from, to, line, &x)) continue;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    if (lo > hi) continue;
    const int x0 = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
    const int x1 = std::min(W, static_cast<int>(std::floor(hi - 0.5)) + 1);
    if (x0 < x1) s.CopyInPlace(bDst, BlkRect(x0, y, x1, y + 1));
  }
}

void SpecBlockStep::Sector(bool bDst, int from, int length) {
  const int perimeter = p[kBlkPerimeter];
  const BlkPoint centre{static_cast<double>(p[kBlkCentreX]), static_cast<double>(p[kBlkCentreY])};
  const int corners[] = {W, W + H, 2 * W + H, perimeter};
  const auto border = [&](int at) {
    POINT pt{0, 0};
    s.GetBorderPoint(at % perimeter, pt);
    return BlkPoint{static_cast<double>(pt.x), static_cast<double>(pt.y)};
  };
  int at = from;
  while (length > 0) {
    // Up to the next corner at most.
    int end = perimeter;
    for (int corner : corners)
      if (corner > at) {
        end = corner;
        break;
      }
    end = std::min(end, at + length);
    Triangle(bDst, centre, border(at), border(end));
    length -= end - at;
    at = end >= perimeter ? end - perimeter : end;
  }
}

void SpecBlockStep::RadarSweep() {
  const int perimeter = p[kBlkPerimeter], start = p[kBlkStart];
  if (perimeter <= 0) return;
  const int swept = std::clamp(CSpecShow::Scale(t, perimeter, T), 0, perimeter);
  int sweep = start - swept;
  while (sweep < 0) sweep += perimeter;
  if (t < T / 2) {
    s.CopyInPlace(false, s.m_rcFin);
    Sector(true, sweep, swept);
  } else {
    s.CopyInPlace(true, s.m_rcFin);
    Sector(false, start, perimeter - swept);
  }
}

}  // namespace

bool CSpecShow::ShowBlocks(int t) {
  SpecBlockStep step(*this, t);
  switch (m_byShowKind) {
    case 1: step.Strips(true); break;
    case 2: step.Strips(false); break;
    case 3: step.Cells(); break;
    case 4: step.KnockLeft(); break;
    case 5: step.KnockRight(); break;
    case 6: step.DropAndSquash(); break;
    case 7: step.RiseAndWobble(); break;
    case 8: step.GatheringGrid(); break;
    case 9: step.GrowingCells(); break;
    case 10: step.OpeningBars(); break;
    case 11: step.RadarSweep(); break;
    default: break;
  }
  // A copy that fails leaves its piece out of this frame only.
  return true;
}
