// Kinds 12 to 14 of the transition effect: the page turn (with mirrored strips of
// the turned-over page), blocks falling into columns, and window strips closing on
// the colour and opening on the destination. Like kinds 1 to 11 they are made of
// rectangle copies and fills; the numbers of a step live in the step, the numbers
// of a show in the effect object.
#include <algorithm>
#include <cmath>

#include "games/event/SurfaceShow.h"

namespace {

enum BaseParam {
  // kind 12: curl size, turn size, curl radius, slices, curl offset, time scale
  kTurnCurl = 0, kTurnSize = 1, kTurnRadius = 2, kTurnSlices = 3, kTurnOffset = 5, kTurnEase = 12, kTurnRun = 13,
  // kind 13: cell size, columns, rows, row height, cells, fall time
  kFallCell = 0, kFallColumns = 1, kFallRows = 2, kFallRowH = 3, kFallCells = 4, kFallTime = 5,
  // kind 14: strips, strip time
  kWindowStrips = 0, kWindowTime = 2, kWindowShuffled = 3,
};

RECT BaseRect(long left, long top, long right, long bottom) {
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
}

// D * 4 / pi: the curl's size for a page turn of D.
constexpr double kTurnCurlScale = 1.2732395447715545;

}  // namespace

void CSpecShow::PrepareShowBase() {
  const int W = m_nWidth, H = m_nHeight, T = m_nDuration;
  std::vector<int>& p = m_aParam;
  switch (m_byShowKind) {
    case 12: {
      const int D = H / 8 + 4 * Random(H / 32) + 1;
      const int curl = static_cast<int>(std::floor(D * kTurnCurlScale));
      const int r = curl / 2, n = std::max(D / 4, 1);
      p[kTurnCurl] = curl;
      p[kTurnSize] = D;
      p[kTurnRadius] = r;
      p[kTurnSlices] = n;
      p[kTurnOffset] = D - r;
      // The curl's lower edge, slice by slice.
      m_aTable.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const int u = Scale(i, r, n);
        m_aTable[static_cast<std::size_t>(i)] = static_cast<int>(std::floor(std::sqrt(double(u) * (2.0 * r - u)))) + r + 1;
      }
      const int scaled = Scale(T, 30, 19);
      p[kTurnEase] = Scale(D / 2, scaled, W);
      p[kTurnRun] = Scale(W - D, scaled, W);
      break;
    }
    case 13: {
      const int cell = H < 11 ? H / 2 + 1 : (Random(H / 60) + 1) * 10;
      const int columns = W / cell, rows = H / cell, n = columns * rows;
      p[kFallCell] = cell;
      p[kFallColumns] = columns;
      p[kFallRows] = rows;
      p[kFallRowH] = rows > 0 ? H / rows : 0;
      p[kFallCells] = n;
      p[kFallTime] = T / 5;
      // The order, then for each position how many cells of its column land before it.
      std::vector<int> order;
      Shuffle(order, n);
      m_aTable.assign(static_cast<std::size_t>(2 * n), 0);
      std::vector<int> landed(static_cast<std::size_t>(std::max(columns, 0)), 0);
      for (int j = 0; j < n; ++j) {
        const int column = order[static_cast<std::size_t>(j)] / rows;
        m_aTable[static_cast<std::size_t>(j)] = order[static_cast<std::size_t>(j)];
        m_aTable[static_cast<std::size_t>(n + j)] = landed[static_cast<std::size_t>(column)]++;
      }
      break;
    }
    case 14: {
      int n = Random(H / 12) + 2;
      if (H > 10) n = std::max(n, 10);
      p[kWindowStrips] = n;
      p[kWindowTime] = T / 4;
      p[kWindowShuffled] = Random(2);
      if (p[kWindowShuffled]) {
        Shuffle(m_aTable, n);
      } else {
        m_aTable.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) m_aTable[static_cast<std::size_t>(i)] = i;
      }
      break;
    }
    default: break;
  }
}

namespace {

class SpecBaseStep {
 public:
  SpecBaseStep(CSpecShow& show, int t)
      : s(show), p(show.m_aParam), W(show.m_nWidth), H(show.m_nHeight), T(show.m_nDuration), t(t) {}

  bool PageTurn();
  void FallingBlocks();
  void WindowStrips();

 private:
  CSpecShow& s;
  const std::vector<int>& p;
  const int W, H, T, t;
};

bool SpecBaseStep::PageTurn() {
  const int curl = p[kTurnCurl], D = p[kTurnSize], r = p[kTurnRadius], n = p[kTurnSlices];
  const int offset = p[kTurnOffset], ease = p[kTurnEase], run = p[kTurnRun];
  const auto profile = [&](int i) { return s.m_aTable[static_cast<std::size_t>(i)]; };
  // The page starts slowly, then turns at an even pace.
  const int u = CSpecShow::Scale(t, 30, 19);
  int d;
  if (u < ease)
    d = CSpecShow::Scale(u, D / 2, ease);
  else if (u < 3 * ease)
    d = D / 2 + CSpecShow::Scale(D / 2, u - ease, 2 * ease);
  else
    d = run > 0 ? CSpecShow::Scale(u - 3 * ease, W, run) + D : W + D;
  const int e = 2 * d;
  const int flat = e > W ? W - D - e / 2 : e / 2 - D;
  const int k = e <= 2 * D ? CSpecShow::Scale(n, e, 2 * D) : n;
  const int front = 2 * k <= n ? n - 2 * k : 0;
  const int left = e < D ? CSpecShow::Scale(offset, e, D) : (e < 2 * D ? offset - D + e : offset + d);
  int edge = e > D ? left - offset - 1 + D : CSpecShow::Scale(n - front, r, n) - 1 + left;
  edge = std::min(edge, W);
  // Left of the fold the destination, right of it the source lying flat.
  s.CopyInPlace(true, BaseRect(0, 0, edge, H));
  s.CopyInPlace(false, BaseRect(edge, H - 2 * D, W, H));
  if (e < W) s.CopyInPlace(false, BaseRect(e, 0, W, H - 2 * D));
  // The front slices of the curl.
  for (int i = front; i < n; ++i) {
    const int x = e < D ? CSpecShow::Scale(i - front, D, n)
                        : (e >= 2 * D ? CSpecShow::Scale(D, i, n) + d : CSpecShow::Scale(D, i, n) - D + e);
    const int top = std::max(0, e > 2 * D ? curl - 2 * profile(i) - 2 + H : curl - profile(i) - 1);
    const int to = CSpecShow::Scale(i - front, r, n) - 1 + left;
    const int right = std::min(CSpecShow::Scale(i - front + 1, r, n) + 2 + left, W);
    const int y = e > 2 * D ? H - profile(i) - 2 : 0;
    if (right > to) s.CopyPart(false, BaseRect(x, top, x + (right - to), H), to, y);
  }
  // The turned-over part of the curl, mirrored; a slice that fails is left out.
  const int slice = D / n + 1;
  for (int i = 0; 2 * k > n && i < 2 * k - n; ++i) {
    const int x = d - CSpecShow::Scale(D, i, n), to = CSpecShow::Scale(r, i, n) - 1 + left;
    s.StretchPart(false, BaseRect(x, profile(i), x + slice, H),
                  BaseRect(to, 0, std::min(to + slice, W), H - profile(i)), true);
  }
  // The flat turned-over part, mirrored.
  if (e > 2 * D && flat > 0) {
    const int x = e > W ? e - W : 0, to = D - 1 + d;
    if (!s.StretchPart(false, BaseRect(x, curl, x + flat + 1, H), BaseRect(to, 0, std::min(to + flat + 1, W), H - curl),
                       true))
      return s.ReportError("eSSPTAMirror", "SetShowBase");
  }
  return true;
}

void SpecBaseStep::FallingBlocks() {
  const int columns = p[kFallColumns], rows = p[kFallRows], n = p[kFallCells], fall = p[kFallTime];
  if (n <= 0) {
    s.CopyInPlace(false, s.m_rcFin);
    return;
  }
  const auto place = [&](int j) {
    const int column = s.m_aTable[static_cast<std::size_t>(j)] / rows;
    const int row = rows - 1 - s.m_aTable[static_cast<std::size_t>(n + j)];
    return BaseRect(CSpecShow::Scale(column, W, columns), CSpecShow::Scale(row, H, rows),
                    CSpecShow::Scale(column + 1, W, columns), CSpecShow::Scale(row + 1, H, rows));
  };
  int done = 0, begun = 0;
  CSpecShow::Staggered(t, n, fall, T - fall, &done, &begun);
  // Landed cells rebuild every column from the bottom up.
  for (int j = 0; j < n; ++j) s.CopyInPlace(j < done, place(j));
  if (fall <= 0) return;
  for (int j = done; j < begun; ++j) {
    const RECT cell = place(j);
    const int level = s.m_aTable[static_cast<std::size_t>(n + j)];
    const int bottom = CSpecShow::Scale(H - CSpecShow::Scale(level, H, rows), t - CSpecShow::Scale(j, T - fall, n), fall);
    s.CopyPart(true, cell, cell.left, bottom - (cell.bottom - cell.top));
  }
}

void SpecBaseStep::WindowStrips() {
  const int n = p[kWindowStrips], strip = p[kWindowTime], half = strip / 2;
  int done = 0, begun = 0;
  CSpecShow::Staggered(t, n, strip, T - strip, &done, &begun);
  for (int j = 0; j < n; ++j) {
    const int which = s.m_aTable[static_cast<std::size_t>(j)];
    const int top = CSpecShow::Scale(which, H, n), bottom = CSpecShow::Scale(which + 1, H, n);
    const RECT whole = BaseRect(0, top, W, bottom);
    if (j < done || (j < begun && half <= 0)) {
      s.CopyInPlace(true, whole);
      continue;
    }
    if (j >= begun) {
      s.CopyInPlace(false, whole);
      continue;
    }
    // The window on the source shrinks to the strip's centre, then one on the
    // destination grows out of it; around them the colour.
    const int a = t - CSpecShow::Scale(j, T - strip, n), h = bottom - top;
    s.FillWork(whole);
    const bool closing = a < half;
    const int towards = closing ? a : strip - a;
    const int ix = CSpecShow::Scale(towards, W / 2, half), iy = CSpecShow::Scale(towards, h / 2, half);
    s.CopyInPlace(!closing, BaseRect(ix, top + iy, W - ix, bottom - iy));
  }
}

}  // namespace

bool CSpecShow::SetShowBase(int t) {
  SpecBaseStep step(*this, t);
  switch (m_byShowKind) {
    case 12: return step.PageTurn();
    case 13: step.FallingBlocks(); break;
    case 14: step.WindowStrips(); break;
    default: break;
  }
  return true;
}
