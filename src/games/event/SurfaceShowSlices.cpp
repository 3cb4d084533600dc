// Kinds 19 to 22 and 34 of the transition effect: leaning strips of doubling
// widths, a book page turning over the middle line, rows crumbling cell by cell to
// the right, and a column wipe with eased time; kind 34 holds the source until the
// end picture. All are rectangle copies, so they work on any pixel format.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "games/event/SurfaceShow.h"

namespace {

enum SliceParam {
  // kind 19: strip time, spread, band width, strips, lean, band height, bands
  kSlcRun = 0, kSlcSpread = 1, kSlcBand = 2, kSlcStrips = 3, kSlcLean = 4, kSlcBandH = 5, kSlcBands = 6,
  // kind 21: cells per row, rows, slide time, picks
  kSlcCells = 0, kSlcRows = 1, kSlcSlide = 2, kSlcPicks = 3,
  // kind 22: columns, column time
  kSlcColumns = 0, kSlcColumnTime = 1,
};

RECT SlcRect(long left, long top, long right, long bottom) {
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
}

int SlcBitLength(int v) {
  int bits = 0;
  for (; v > 0; v >>= 1) ++bits;
  return bits;
}

// Kind 19's strip widths: five groups of 1, 2, 4, ... and the rest of the group
// width, then the rest of the band.
std::vector<int> SlcStripWidths(int band) {
  const int group = band / 5, bits = SlcBitLength(group);
  std::vector<int> widths;
  for (int g = 0; g < 5; ++g) {
    for (int i = 0; i + 1 < bits; ++i) widths.push_back(1 << i);
    if (bits > 0) widths.push_back(group - (1 << (bits - 1)) + 1);
  }
  widths.push_back(band - 5 * group);
  return widths;
}

}  // namespace

void CSpecShow::PrepareSlices() {
  const int W = m_nWidth, H = m_nHeight, T = m_nDuration;
  std::vector<int>& p = m_aParam;
  switch (m_byShowKind) {
    case 19: {
      p[kSlcRun] = Scale(3, T, 20) + Random(T / 10);
      p[kSlcSpread] = T - p[kSlcRun];
      const int band = W + Random(W);
      std::vector<int> widths = SlcStripWidths(band);
      const int n = static_cast<int>(widths.size());
      for (int i = 0; i < n; ++i) std::swap(widths[static_cast<std::size_t>(i)], widths[Random(n)]);
      // The table: the strips' left edges (n + 1 running sums), then the order.
      m_aTable.assign(1, 0);
      for (int w : widths) m_aTable.push_back(m_aTable.back() + w);
      std::vector<int> order;
      Shuffle(order, n);
      m_aTable.insert(m_aTable.end(), order.begin(), order.end());
      const int lean = band - W;
      int h = H / 300 + Random(H / 200);
      // Enough bands that each moves the strip by at least a pixel more; without a
      // lean the bands do not move.
      h = std::max(h, lean > 0 ? H / lean + 1 : 1);
      int bands = H / h;
      if (bands * h < H) ++bands;
      p[kSlcBand] = band;
      p[kSlcStrips] = n;
      p[kSlcLean] = lean;
      p[kSlcBandH] = h;
      p[kSlcBands] = bands;
      break;
    }
    case 21: {
      const int per = W / 240 + 1;
      const int cells = (W / 10 + Random(W / 2)) / per;
      const int rows = std::min((H / 10 + Random(6 * H / 10)) / per, 255);
      const int picks = cells * rows;
      p[kSlcCells] = cells;
      p[kSlcRows] = rows;
      p[kSlcSlide] = T / 5;
      p[kSlcPicks] = picks;
      // For each pick its row and its cell: the row's rightmost cell left.
      std::vector<int> left(static_cast<std::size_t>(std::max(rows, 0)), cells);
      m_aTable.assign(static_cast<std::size_t>(2 * picks), 0);
      for (int j = 0; j < picks; ++j) {
        int row = Random(rows);
        if (left[static_cast<std::size_t>(row)] == 0) {
          row = Random(rows);
          while (left[static_cast<std::size_t>(row)] == 0) row = (row + 1) % rows;
        }
        m_aTable[static_cast<std::size_t>(2 * j)] = row;
        m_aTable[static_cast<std::size_t>(2 * j + 1)] = --left[static_cast<std::size_t>(row)];
      }
      break;
    }
    case 22:
      p[kSlcColumns] = W / 60 + Random(W / 80) + 1;
      p[kSlcColumnTime] = T / 3;
      break;
    default: break;
  }
}

namespace {

class SpecSliceStep {
 public:
  SpecSliceStep(CSpecShow& show, int t)
      : s(show), p(show.m_aParam), W(show.m_nWidth), H(show.m_nHeight), T(show.m_nDuration), t(t) {}

  void LeaningStrips();
  void BookPage();
  void CrumblingRows();
  void ColumnWipe();

 private:
  CSpecShow& s;
  const std::vector<int>& p;
  const int W, H, T, t;
};

void SpecSliceStep::LeaningStrips() {
  const int run = p[kSlcRun], spread = p[kSlcSpread], n = p[kSlcStrips], lean = p[kSlcLean];
  const int h = p[kSlcBandH], bands = p[kSlcBands];
  const auto edge = [&](int strip) { return s.m_aTable[static_cast<std::size_t>(strip)]; };
  const auto order = [&](int j) { return s.m_aTable[static_cast<std::size_t>(n + 1 + j)]; };
  int done = 0, begun = 0;
  CSpecShow::Staggered(t, n, run, spread, &done, &begun);
  // Up to half time the source lies below and the destination's bands are drawn
  // over it; later the other way round.
  const bool dstBands = 2 * t <= T;
  s.CopyInPlace(!dstBands, s.m_rcFin);
  for (int j = 0; j < n; ++j) {
    // Bands from the bottom up to `covered` show the destination.
    int covered = j < done ? bands : 0;
    if (j >= done && j < begun)
      covered = run > 0 ? std::min(CSpecShow::Scale(bands, t - CSpecShow::Scale(j, spread, n), run), bands) : bands;
    const int strip = order(j), left = edge(strip), right = edge(strip + 1);
    if (left >= right) continue;
    for (int k = 0; k < bands; ++k) {
      const bool bDst = k >= bands - covered;
      if (bDst != dstBands) continue;
      const int shift = CSpecShow::Scale(k, lean, bands);
      s.CopyInPlace(bDst, SlcRect(left - shift, k * h, right - shift, std::min((k + 1) * h, H)));
    }
  }
}

void SpecSliceStep::BookPage() {
  const int P = W / 2;
  if (2 * t == T) {
    s.CopyInPlace(false, SlcRect(0, 0, P, H));
    s.CopyInPlace(true, SlcRect(P, 0, W, H));
    return;
  }
  const bool first = 2 * t < T;
  const double angle = (first ? t : T - t) * std::numbers::pi / T;
  const int w = static_cast<int>(std::floor(P * std::cos(angle)));
  const int e = static_cast<int>(std::floor(P * std::sin(angle)));
  const int behind = e > H ? 0 : H - e;
  if (first) {
    // The source's right half turns over the middle line.
    s.CopyInPlace(false, SlcRect(0, 0, P, H));
    if (e <= 0) return;
    s.CopyInPlace(true, SlcRect(P + w, 0, W, H));
    s.CopyInPlace(true, SlcRect(P, behind, P + w, H));
    const int q = e < w ? w / e : 1;
    for (int k = 0; k * q < w; ++k) {
      const int width = std::min(q, w - k * q);
      const int column = P + CSpecShow::Scale(k * q, W - P, w), top = CSpecShow::Scale(k * q, e, w);
      s.CopyPart(false, SlcRect(column, top, column + width, H), P + k * q, top);
    }
    return;
  }
  // The destination's left half comes down over the source's, mirrored.
  s.CopyInPlace(true, SlcRect(P, 0, W, H));
  if (e <= 0) return;
  s.CopyInPlace(false, SlcRect(0, 0, P - w, H));
  s.CopyInPlace(false, SlcRect(P - w, behind, P, H));
  const int q = P - w >= e ? (P - w) / e : 1;
  for (int k = 0; k * q < w; ++k) {
    const int right = P - k * q, width = std::min(q, right - (P - w));
    const int column = P - CSpecShow::Scale(k * q, P, w) - width, top = CSpecShow::Scale(k * q, e, w);
    s.CopyPart(true, SlcRect(column, top, column + width, H), right - width, top);
  }
}

void SpecSliceStep::CrumblingRows() {
  const int cells = p[kSlcCells], rows = p[kSlcRows], slide = p[kSlcSlide], picks = p[kSlcPicks];
  if (picks <= 0) {
    s.CopyInPlace(false, s.m_rcFin);
    return;
  }
  const int spread = T - slide;
  int done = 0, begun = 0;
  CSpecShow::Staggered(t, picks, slide, spread, &done, &begun);
  // Each row: the source left of its leftmost begun cell, the destination from there.
  std::vector<int> leftmost(static_cast<std::size_t>(rows), cells);
  for (int j = 0; j < begun; ++j) {
    int& cell = leftmost[static_cast<std::size_t>(s.m_aTable[static_cast<std::size_t>(2 * j)])];
    cell = std::min(cell, s.m_aTable[static_cast<std::size_t>(2 * j + 1)]);
  }
  for (int r = 0; r < rows; ++r) {
    const int top = CSpecShow::Scale(r, H, rows), bottom = CSpecShow::Scale(r + 1, H, rows);
    const int x = CSpecShow::Scale(leftmost[static_cast<std::size_t>(r)], W, cells);
    s.CopyInPlace(false, SlcRect(0, top, x, bottom));
    s.CopyInPlace(true, SlcRect(x, top, W, bottom));
  }
  // The running cells of the source slide out to the right.
  for (int j = done; j < begun; ++j) {
    const int r = s.m_aTable[static_cast<std::size_t>(2 * j)], c = s.m_aTable[static_cast<std::size_t>(2 * j + 1)];
    const int moved = slide > 0 ? CSpecShow::Scale(t - CSpecShow::Scale(j, spread, picks), W, slide) : W;
    const RECT cell = SlcRect(CSpecShow::Scale(c, W, cells), CSpecShow::Scale(r, H, rows), CSpecShow::Scale(c + 1, W, cells),
                              CSpecShow::Scale(r + 1, H, rows));
    s.CopyPart(false, cell, cell.left + moved, cell.top);
  }
}

void SpecSliceStep::ColumnWipe() {
  const int columns = p[kSlcColumns], run = p[kSlcColumnTime], spread = T - run;
  // Eased time: fast at both ends, slow in the middle.
  const auto root = [](long long v) { return v > 0 ? static_cast<int>(std::sqrt(static_cast<double>(v))) : 0; };
  const int d = 2 * t < T ? root(static_cast<long long>(t) * (T / 2)) : T - root(static_cast<long long>(T - t) * (T / 2));
  const int done = std::clamp(d > run ? CSpecShow::Scale(columns, d - run, spread) : 0, 0, columns);
  const int begun = std::clamp(d < spread ? CSpecShow::Scale(d, columns, spread) + 1 : columns, done, columns);
  for (int j = 0; j < columns; ++j) {
    const int left = CSpecShow::Scale(j, W, columns), right = CSpecShow::Scale(j + 1, W, columns);
    if (j < done || j >= begun) {
      s.CopyInPlace(j < done, SlcRect(left, 0, right, H));
      continue;
    }
    const int reached = run > 0 ? CSpecShow::Scale(d - CSpecShow::Scale(j, spread, columns), right - left, run)
                                : right - left;
    const int x = left + std::clamp(reached, 0, right - left);
    s.CopyInPlace(true, SlcRect(left, 0, x, H));
    s.CopyInPlace(false, SlcRect(x, 0, right, H));
  }
}

}  // namespace

bool CSpecShow::ShowSlices(int t) {
  SpecSliceStep step(*this, t);
  switch (m_byShowKind) {
    case 19: step.LeaningStrips(); break;
    case 20: step.BookPage(); break;
    case 21: step.CrumblingRows(); break;
    case 22: step.ColumnWipe(); break;
    default: break;  // kind 34 holds the picture it has
  }
  return true;
}
