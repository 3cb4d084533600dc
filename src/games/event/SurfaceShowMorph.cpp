// The computed kinds that move or remodel the picture: the source spinning away
// into the centre over the destination (23), a flap folding about the middle line
// (26), a colour morph through lightness, saturation and hue (31) and a morph of
// the source's figure into the destination's on the colour (33); and the two
// analyses these morphs make when a show is prepared (colour planes, figure rows).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/PixelFormat.h"
#include "games/event/ShowPixels565.h"
#include "games/event/SurfaceShow.h"

namespace {

enum MorphParam {
  // kind 23: centre and half-diagonal
  kMphCentreX = 0, kMphCentreY = 1, kMphRadius = 2,
  // kind 26: first half, second half, half height, greatest inset
  kMphFirst = 0, kMphSecond = 1, kMphHalf = 2, kMphInset = 3,
  // kind 31: the weights last drawn (hue, the others)
  kMphHueWeight = 0, kMphWeight = 1,
  // kind 33: the figures' first and past-the-last rows
  kMphSrcTop = 0, kMphSrcBottom = 1, kMphDstTop = 2, kMphDstBottom = 3,
};

// A product of the spin, rounded by 0.005 away from zero, then truncated.
int MphRound(double v) { return static_cast<int>(v + (v < 0 ? -0.005 : 0.005)); }

// A segment of a morph row: source columns [s0, s1) of the source run [sLo, sHi),
// destination columns [d0, d1) of the run [dLo, dHi).
struct MphSegment {
  int s0, s1, sLo, sHi, d0, d1, dLo, dHi;
};

// Cuts a source row's runs and a destination row's runs into matching segments:
// both rows' runs, laid end to end, are scaled to one length (the product of their
// totals), and every boundary of either row cuts both.
void MphMatch(const std::vector<int>& src, const std::vector<int>& dst, std::vector<MphSegment>* out) {
  out->clear();
  const auto total = [](const std::vector<int>& runs) {
    long long n = 0;
    for (std::size_t i = 0; i + 1 < runs.size(); i += 2) n += runs[i + 1] - runs[i];
    return std::max(n, 1LL);
  };
  const long long ts = total(src), td = total(dst);
  std::size_t i = 0, j = 0;
  long long pos = 0, srcBefore = 0, dstBefore = 0;  // lengths of the runs passed, in each row's own pixels
  while (i + 1 < src.size() && j + 1 < dst.size()) {
    const int sLo = src[i], sHi = src[i + 1], dLo = dst[j], dHi = dst[j + 1];
    const long long srcEnd = (srcBefore + sHi - sLo) * td, dstEnd = (dstBefore + dHi - dLo) * ts;
    const long long next = std::min(srcEnd, dstEnd);
    if (next > pos) {
      out->push_back(MphSegment{static_cast<int>(sLo + pos / td - srcBefore), static_cast<int>(sLo + next / td - srcBefore),
                                sLo, sHi, static_cast<int>(dLo + pos / ts - dstBefore),
                                static_cast<int>(dLo + next / ts - dstBefore), dLo, dHi});
    }
    pos = next;
    if (next == srcEnd) {
      srcBefore += sHi - sLo;
      i += 2;
    }
    if (next == dstEnd) {
      dstBefore += dHi - dLo;
      j += 2;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The analyses

bool CSpecShow::CheckColorESL(LPDIRECTDRAWSURFACE7 surface, BYTE* const planes[3], int x, int y, int width,
                              int height) {
  DDSURFACEDESC2 desc;
  if (!Lock(surface, &desc)) return ReportError("lpdds->Lock", "CheckColorESL", DDERR_SURFACELOST);
  if (desc.ddpfPixelFormat.dwGBitMask != 0x07E0) return true;
  const int w = static_cast<int>(desc.dwWidth), h = static_cast<int>(desc.dwHeight);
  for (int row = 0; row < height; ++row) {
    if (y + row < 0 || y + row >= h) continue;
    const WORD* pixels = DescRow(desc, y + row);
    for (int col = 0; col < width; ++col) {
      if (x + col < 0 || x + col >= w) continue;
      const SpecTriple c = SpecColorTriple(pixels[x + col]);
      const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(col);
      planes[0][at] = c.light;
      planes[1][at] = c.sat;
      planes[2][at] = c.hue;
    }
  }
  return true;
}

bool CSpecShow::CheckSideLine(LPDIRECTDRAWSURFACE7 surface, const RECT& rc, std::vector<std::vector<int>>* rows,
                              POINT* extent) {
  DDSURFACEDESC2 desc;
  if (!Lock(surface, &desc)) return ReportError("lpdds->Lock", "CheckSideLine", DDERR_SURFACELOST);
  if (desc.ddpfPixelFormat.dwRGBBitCount != 16) return ReportError("not 16bit", "CheckSideLine");
  const RECT bounds{0, 0, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
  RECT cut;
  const int height = std::max<LONG>(0, rc.bottom - rc.top);
  rows->assign(static_cast<std::size_t>(height), {});
  *extent = POINT{0, 0};
  if (!IntersectRect(&cut, &rc, &bounds) || cut.left != rc.left || cut.top != rc.top) return true;
  const WORD background = DescRow(desc, rc.top)[rc.left];
  const int width = cut.right - cut.left;
  bool any = false;
  for (int r = 0; r < cut.bottom - cut.top; ++r) {
    const WORD* pixels = DescRow(desc, rc.top + r) + rc.left;
    std::vector<int>& runs = (*rows)[static_cast<std::size_t>(r)];
    bool inside = false;
    for (int x = 0; x < width; ++x) {
      const bool figure = pixels[x] != background;
      if (figure != inside) {
        runs.push_back(x);
        inside = figure;
      }
    }
    // A run still open at the row's end closes at the rectangle's width.
    if (inside) runs.push_back(width);
    if (runs.empty()) continue;
    if (!any) extent->x = r;
    extent->y = r + 1;
    any = true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Preparation

void CSpecShow::PrepareMorph() {
  const int W = m_nWidth, H = m_nHeight, T = m_nDuration;
  std::vector<int>& p = m_aParam;
  switch (m_byShowKind) {
    case 23: {
      const int cx = W / 2, cy = H / 2;
      p[kMphCentreX] = cx;
      p[kMphCentreY] = cy;
      p[kMphRadius] = static_cast<int>(std::floor(std::sqrt(double(cx) * cx + double(cy) * cy)));
      break;
    }
    case 26:
      p[kMphFirst] = T / 2;
      p[kMphSecond] = T - T / 2;
      p[kMphHalf] = H / 2;
      p[kMphInset] = W / 6;
      break;
    case 31: {
      const std::size_t plane = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
      m_aPlanes.assign(6 * plane, 0);
      BYTE* const dstPlanes[3] = {&m_aPlanes[0], &m_aPlanes[plane], &m_aPlanes[2 * plane]};
      BYTE* const srcPlanes[3] = {&m_aPlanes[3 * plane], &m_aPlanes[4 * plane], &m_aPlanes[5 * plane]};
      if (plane > 0) {
        CheckColorESL(m_lpddsDst, dstPlanes, m_rcDst.left, m_rcDst.top, W, H);
        CheckColorESL(m_lpddsSrc, srcPlanes, m_rcSrc.left, m_rcSrc.top, W, H);
      }
      p[kMphHueWeight] = p[kMphWeight] = 0;
      break;
    }
    case 33: {
      std::vector<std::vector<int>> dstRows;
      POINT srcExtent{}, dstExtent{};
      CheckSideLine(m_lpddsSrc, m_rcSrc, &m_aRowRuns, &srcExtent);
      CheckSideLine(m_lpddsDst, m_rcDst, &dstRows, &dstExtent);
      m_aRowRuns.resize(static_cast<std::size_t>(H));
      dstRows.resize(static_cast<std::size_t>(H));
      for (auto& row : dstRows) m_aRowRuns.push_back(std::move(row));
      p[kMphSrcTop] = srcExtent.x;
      p[kMphSrcBottom] = srcExtent.y;
      p[kMphDstTop] = dstExtent.x;
      p[kMphDstBottom] = dstExtent.y;
      // A caller may copy the work surface keyed on the colour.
      SetTrans0(m_lpddsFin.get(), m_dwColor);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Steps

namespace {

class SpecMorphStep {
 public:
  SpecMorphStep(CSpecShow& show, int t)
      : s(show), p(show.m_aParam), W(show.m_nWidth), H(show.m_nHeight), T(show.m_nDuration), t(t),
        b565(g_EnvironmentData.m_b565 != 0) {}

  void Spin();
  void Flap();
  void ColourMorph();
  void Silhouette();

 private:
  // One output row of the flap: n pixels from the source row sampled across the
  // columns from `from` to `to`.
  void FlapRow(int y, bool bDst, int sourceRow, int left, int right, int from, int to);

  CSpecShow& s;
  std::vector<int>& p;
  const int W, H, T, t;
  const bool b565;
};

void SpecMorphStep::Spin() {
  const int cx = p[kMphCentreX], cy = p[kMphCentreY], R = p[kMphRadius];
  // A picture of one pixel has no diagonal to turn on: the source stays.
  if (R <= 0) return;
  s.CopyInPlace(true, s.m_rcFin);
  if (!b565) return;
  const double phi = 2 * std::numbers::pi * t / T, shrink = double(T - t) / T;
  const double alpha = std::asin(std::min(1.0, double(cy) / R));
  const double c1x = MphRound(R * std::cos(phi + alpha) * shrink), c1y = MphRound(R * std::sin(phi + alpha) * shrink);
  const double c2x = MphRound(R * std::cos(phi - alpha) * shrink), c2y = MphRound(R * std::sin(phi - alpha) * shrink);
  // The corners in their order around the centre.
  const double xs[4] = {cx + c2x, cx + c1x, cx - c2x, cx - c1x}, ys[4] = {cy + c2y, cy + c1y, cy - c2y, cy - c1y};
  const double r = std::floor(std::sqrt(c1x * c1x + c1y * c1y));
  if (r <= 0) return;
  // Where a point of the turning picture comes from in the source.
  const auto back = [&](double x, double y, double* sx, double* sy) {
    const double dx = x - cx, dy = y - cy, dist = std::sqrt(dx * dx + dy * dy);
    double angle = dist > 0 ? std::asin(std::min(1.0, std::fabs(dy) / dist)) : 0;
    if (dx < 0) angle = std::numbers::pi - angle;
    if (dy < 0) angle = -angle;
    const double d = dist * R / r;
    *sx = cx + d * std::cos(angle - phi);
    *sy = cy + d * std::sin(angle - phi);
  };
  const int top = std::max(0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
  const int bottom = std::min(H - 1, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
  for (int y = top; y <= bottom; ++y) {
    double left = 1e9, right = -1e9;
    for (int k = 0; k < 4; ++k) {
      const double ax = xs[k], ay = ys[k], bx = xs[(k + 1) % 4], by = ys[(k + 1) % 4];
      if (ay == by || y < std::min(ay, by) || y > std::max(ay, by)) continue;
      const double x = ax + (y - ay) * (bx - ax) / (by - ay);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    left = std::max(left, 0.0);
    right = std::min(right, double(W));
    if (left >= right) continue;
    double lx, ly, rx, ry;
    back(left, y, &lx, &ly);
    back(right, y, &rx, &ry);
    WORD* out = s.FinRow(y);
    const int x0 = static_cast<int>(left), x1 = std::min(W, static_cast<int>(std::ceil(right)));
    for (int x = x0; x < x1; ++x) {
      const double f = (x - left) / (right - left);
      const int sx = static_cast<int>(std::floor(lx + (rx - lx) * f)), sy = static_cast<int>(std::floor(ly + (ry - ly) * f));
      if (sx >= 0 && sx < W && sy >= 0 && sy < H) out[x] = s.SrcRow(sy)[sx];
    }
  }
}

void SpecMorphStep::FlapRow(int y, bool bDst, int sourceRow, int left, int right, int from, int to) {
  if (y < 0 || y >= H || left >= right || from >= to) return;
  sourceRow = std::clamp(sourceRow, 0, H - 1);
  const WORD* in = bDst ? s.DstRow(sourceRow) : s.SrcRow(sourceRow);
  WORD* out = s.FinRow(y);
  for (int x = std::max(left, 0); x < std::min(right, W); ++x)
    out[x] = in[std::clamp(from + CSpecShow::Scale(x - left, to - from, right - left), 0, W - 1)];
}

void SpecMorphStep::Flap() {
  const int first = p[kMphFirst], second = p[kMphSecond], h = p[kMphHalf], most = p[kMphInset];
  if (t == first) return;
  const bool tilting = t < first;
  const int f = tilting ? CSpecShow::Scale(t, h, first) : CSpecShow::Scale(T - t, h, second);
  const int m = tilting ? CSpecShow::Scale(t, most, first) : CSpecShow::Scale(T - t, most, second);
  if (tilting) {
    s.FillWork(s.m_rcFin);
  } else {
    // Coming back only the margins take the colour (the top and bottom bands and
    // the lower half's side insets); without RGB 565 pixel work the rest keeps
    // the last picture.
    s.FillWork(MakeRect(0, 0, W, f));
    s.FillWork(MakeRect(0, H - f, W, H));
    s.FillWork(MakeRect(0, h, m, H - f));
    s.FillWork(MakeRect(W - m, h, W, H - f));
  }
  if (!b565) return;
  const bool bDst = !tilting;
  // The upper half squeezed into rows f to h, the lower half into rows h to H - f.
  // Tilting away (the source) the upper half narrows toward the top and the lower
  // half widens toward the bottom; coming back (the destination) the other way round.
  // Output rows map linearly onto the half's source rows; a narrowed row takes its
  // pixels nearest-neighbour across the whole source row, a widened one spreads
  // the source columns between its insets over the whole width.
  const int upper = h - f, lower = H - f - h;
  for (int y = f; y < h; ++y) {
    const int row = CSpecShow::Scale(y - f, h, upper);
    const int inset = CSpecShow::Scale(m, h - y, upper);
    if (tilting)
      FlapRow(y, bDst, row, inset, W - inset, 0, W);
    else
      FlapRow(y, bDst, row, 0, W, inset, W - inset);
  }
  for (int y = h; y < H - f; ++y) {
    const int row = h + CSpecShow::Scale(y - h, H - h, lower);
    const int inset = CSpecShow::Scale(m, y - h, lower);
    if (tilting)
      FlapRow(y, bDst, row, 0, W, inset, W - inset);
    else
      FlapRow(y, bDst, row, inset, W - inset, 0, W);
  }
}

void SpecMorphStep::ColourMorph() {
  if (!b565) return;
  const int f = CSpecShow::Scale(t, 31, T) + 1, g = CSpecShow::Scale(t, 256, T) + 1;
  const int lastG = p[kMphHueWeight], lastF = p[kMphWeight];
  if (g == lastG) return;
  const std::size_t plane = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
  if (s.m_aPlanes.size() < 6 * plane) return;
  const BYTE* planes = s.m_aPlanes.data();
  const auto between = [](int from, int to, int w, int scale) { return (from * scale + (to - from) * w) / scale; };
  for (int y = 0; y < H; ++y) {
    WORD* out = s.FinRow(y);
    for (int x = 0; x < W; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x);
      const SpecTriple d{planes[at], planes[plane + at], planes[2 * plane + at]};
      const SpecTriple c{planes[3 * plane + at], planes[4 * plane + at], planes[5 * plane + at]};
      if (c == d) continue;
      const auto mix = [&](int fw, int gw) {
        return SpecTriple{static_cast<BYTE>(between(c.light, d.light, fw, 32)), static_cast<BYTE>(between(c.sat, d.sat, fw, 32)),
                          static_cast<BYTE>(between(c.hue, d.hue, gw, 256))};
      };
      const SpecTriple now = mix(f, g);
      // A pixel that already shows the triple of the last step is left as it is.
      if (now == mix(lastF, lastG)) continue;
      out[x] = SpecTriplePixel(now);
    }
  }
  p[kMphHueWeight] = g;
  p[kMphWeight] = f;
}

void SpecMorphStep::Silhouette() {
  s.FillWork(s.m_rcFin);
  const int a = CSpecShow::Scale(t, 32, T);
  const long long tt = t, rest = T - t;
  const int srcTop = p[kMphSrcTop], srcBottom = p[kMphSrcBottom], dstTop = p[kMphDstTop], dstBottom = p[kMphDstBottom];
  const int top = static_cast<int>((tt * dstTop + rest * srcTop) / T);
  const int bottom = static_cast<int>((tt * dstBottom + rest * srcBottom) / T);
  if (bottom <= top || s.m_aRowRuns.size() < 2 * static_cast<std::size_t>(H)) return;
  std::vector<MphSegment> segments;
  for (int y = std::max(top, 0); y < std::min(bottom, H); ++y) {
    const int sy = srcTop + CSpecShow::Scale(y - top, srcBottom - srcTop, bottom - top);
    const int dy = dstTop + CSpecShow::Scale(y - top, dstBottom - dstTop, bottom - top);
    if (sy < 0 || sy >= H || dy < 0 || dy >= H) continue;
    MphMatch(s.m_aRowRuns[static_cast<std::size_t>(sy)], s.m_aRowRuns[static_cast<std::size_t>(H + dy)], &segments);
    const WORD *src = s.SrcRow(sy), *dst = s.DstRow(dy);
    WORD* out = s.FinRow(y);
    for (const MphSegment& g : segments) {
      // Drawn between its two places, its pixels taken proportionally from both.
      const int left = g.s0 + CSpecShow::Scale(g.d0 - g.s0, t, T), right = g.s1 + CSpecShow::Scale(g.d1 - g.s1, t, T);
      for (int x = std::max(left, 0); x < std::min(right, W); ++x) {
        const int sx = std::clamp(g.s0 + CSpecShow::Scale(x - left, g.s1 - g.s0, right - left), g.sLo, g.sHi - 1);
        const int dx = std::clamp(g.d0 + CSpecShow::Scale(x - left, g.d1 - g.d0, right - left), g.dLo, g.dHi - 1);
        out[x] = SpecBlendPixel(src[sx], dst[dx], SpecWeights::All(a));
      }
    }
  }
}

}  // namespace

bool CSpecShow::ShowMorph(int t) {
  SpecMorphStep step(*this, t);
  switch (m_byShowKind) {
    case 23: step.Spin(); break;
    case 26: step.Flap(); break;
    case 31: step.ColourMorph(); break;
    case 33: step.Silhouette(); break;
    default: break;
  }
  return true;
}
