// The computed kinds drawn by ShowPixels, and of them the fades, wipes and the
// mosaic: a flash through white (24, and 35 for the destination's figure only),
// cross-fades (27, 29 channel by channel, 32 keyed on the destination's
// background), a ragged soft wipe (28) and a mosaic that coarsens, swaps its
// cells and sharpens again (25). The spin, the flap and the two morphs are in
// SpecShowMorph.cpp. Every kind works on RGB 565 pixels: on a 5-5-5 display kinds
// 27, 29, 32 and 33 fail and the others draw only their plain copies and fills.
#include <algorithm>

#include "engine/PixelFormat.h"
#include "games/event/ShowPixels565.h"
#include "games/event/SurfaceShow.h"

namespace {

enum PixelParam {
  // kinds 24, 35: the fade to white, the fade from it
  kPixToWhite = 0, kPixFromWhite = 1,
  // kind 32: the key
  kPixKey = 0,
  // kind 28: soft edge width, the edge's whole way
  kPixSoft = 0, kPixWay = 1,
  // kind 25: third, block size limit, coarse columns, coarse rows, cells, cell
  // time, grids, first time with blocks
  kPixThird = 0, kPixLimit = 1, kPixCoarseC = 2, kPixCoarseR = 3, kPixCells = 4, kPixCellTime = 5,
  kPixGrids = 6, kPixFirstK = 7,
};

constexpr WORD kPixWhite = 0xFFFF;
// The mosaic's table of grids holds at most this many.
constexpr int kPixMaxGrids = 500;

}  // namespace

void CSpecShow::PreparePixels() {
  const int W = m_nWidth, H = m_nHeight, T = m_nDuration;
  std::vector<int>& p = m_aParam;
  switch (m_byShowKind) {
    case 24:
    case 35:
      p[kPixToWhite] = Scale(2, T, 5);
      p[kPixFromWhite] = T - p[kPixToWhite];
      break;
    case 29: Shuffle(m_aTable, 3); break;
    case 32: {
      DWORD key = 0;
      GetColorForPoint(m_bForward ? m_lpddsDst : m_lpddsSrc, &key, 0, 0);
      p[kPixKey] = static_cast<int>(key);
      break;
    }
    case 28: {
      m_aTable.resize(static_cast<std::size_t>(H));
      for (int& offset : m_aTable) offset = Random(W / 5);
      const auto [low, high] = std::minmax_element(m_aTable.begin(), m_aTable.end());
      p[kPixSoft] = H > 0 ? *high - *low : 0;
      p[kPixWay] = W + 2 * p[kPixSoft];
      break;
    }
    case 25: {
      const int third = T / 3, limit = std::max(W, H) / 12 + 1;
      const int columns = W / limit + 1, rows = H / limit + 1, cells = columns * rows;
      p[kPixThird] = third;
      p[kPixLimit] = limit;
      p[kPixCoarseC] = columns;
      p[kPixCoarseR] = rows;
      p[kPixCells] = cells;
      p[kPixCellTime] = Scale(2, third, 5);
      Shuffle(m_aTable, cells);
      // The grids of the block sizes k * limit / third for k = 1 to third, each
      // once: only the k where the size changes are visited.
      int grids = 0, firstK = 0, lastC = -1, lastR = -1;
      for (long long k = third > 0 ? (third + limit - 1) / limit : 1; k <= third && grids < kPixMaxGrids;) {
        const int size = Scale(k, limit, third);
        if (!firstK) firstK = static_cast<int>(k);
        const int c = W / size + 1, r = H / size + 1;
        if (c != lastC || r != lastR) {
          m_aTable.push_back(c);
          m_aTable.push_back(r);
          lastC = c, lastR = r;
          ++grids;
        }
        // The first k whose size is larger.
        k = (static_cast<long long>(size + 1) * third + limit - 1) / limit;
      }
      p[kPixGrids] = grids;
      p[kPixFirstK] = firstK;
      break;
    }
    default: PrepareMorph(); break;
  }
}

namespace {

class SpecPixelStep {
 public:
  SpecPixelStep(CSpecShow& show, int t)
      : s(show), p(show.m_aParam), W(show.m_nWidth), H(show.m_nHeight), T(show.m_nDuration), t(t),
        b565(g_EnvironmentData.m_b565 != 0) {}

  void FlashWhite(bool bKeyed);
  void CrossFade();
  void ChannelFade();
  void KeyedFade();
  void RaggedWipe();
  void Mosaic();

 private:
  void MosaicBlocks(bool bDst, int time);
  WORD Sample(bool bDst, int x, int y) const {
    x = std::clamp(x, 0, W - 1);
    y = std::clamp(y, 0, H - 1);
    return (bDst ? s.DstRow(y) : s.SrcRow(y))[x];
  }
  void FillBlock(const RECT& rc, WORD px) {
    for (int y = rc.top; y < rc.bottom; ++y) std::fill(s.FinRow(y) + rc.left, s.FinRow(y) + rc.right, px);
  }

  CSpecShow& s;
  const std::vector<int>& p;
  const int W, H, T, t;
  const bool b565;
};

void SpecPixelStep::FlashWhite(bool bKeyed) {
  if (!b565) return;
  const int toWhite = p[kPixToWhite], fromWhite = p[kPixFromWhite];
  const WORD background = s.DstRow(0)[0];
  for (int y = 0; y < H; ++y) {
    const WORD *src = s.SrcRow(y), *dst = s.DstRow(y);
    WORD* out = s.FinRow(y);
    if (t < toWhite)
      SpecBlendRowToColour(out, src, kPixWhite, W, SpecWeights::All(CSpecShow::Scale(t, 32, toWhite)));
    else if (t == toWhite)
      std::fill(out, out + W, kPixWhite);
    else
      SpecBlendRowToColour(out, dst, kPixWhite, W, SpecWeights::All(CSpecShow::Scale(T - t, 32, fromWhite)));
    if (!bKeyed) continue;
    // The destination's background keeps the source as it is.
    for (int x = 0; x < W; ++x)
      if (dst[x] == background) out[x] = src[x];
  }
}

void SpecPixelStep::CrossFade() {
  const int a = CSpecShow::Scale(t, 32, T);
  if (a <= 0 || a >= 32) {
    s.CopyInPlace(a >= 32, s.m_rcFin);
    return;
  }
  for (int y = 0; y < H; ++y) SpecBlendRow(s.FinRow(y), s.SrcRow(y), s.DstRow(y), W, SpecWeights::All(a));
}

void SpecPixelStep::ChannelFade() {
  const int a = CSpecShow::Scale(t, 96, T);
  if (a <= 0) return;
  const int third = std::min(a / 32, 2);
  int weight[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    weight[s.m_aTable[static_cast<std::size_t>(i)]] = i < third ? 32 : i == third ? a % 32 : 0;
  const SpecWeights w{weight[0], weight[1], weight[2]};
  for (int y = 0; y < H; ++y) SpecBlendRow(s.FinRow(y), s.SrcRow(y), s.DstRow(y), W, w);
}

void SpecPixelStep::KeyedFade() {
  const int a = CSpecShow::Scale(t, 32, T);
  const bool forward = s.m_bForward != 0;
  if (a <= 0 || a >= 32) {
    const bool bDst = a >= 32;
    plat::Surface* from = bDst ? s.m_lpddsDst : s.m_lpddsSrc;
    plat::Blit(*s.m_lpddsFin, 0, 0, *from, bDst ? s.m_rcDst : s.m_rcSrc, plat::kBlitKeyed, &s.m_rcFin);
    return;
  }
  // The given destination (in the source slot when backward) holds the key; where
  // it shows it, the given source stays.
  const WORD key = static_cast<WORD>(p[kPixKey]);
  for (int y = 0; y < H; ++y) {
    const WORD *src = s.SrcRow(y), *dst = s.DstRow(y);
    const WORD *keyed = forward ? dst : src, *plain = forward ? src : dst;
    WORD* out = s.FinRow(y);
    SpecBlendRow(out, src, dst, W, SpecWeights::All(a));
    for (int x = 0; x < W; ++x)
      if (keyed[x] == key) out[x] = plain[x];
  }
}

void SpecPixelStep::RaggedWipe() {
  const int soft = p[kPixSoft], way = p[kPixWay];
  const int front = CSpecShow::Scale(t, way, T);
  for (int y = 0; y < H; ++y) {
    const int e = front - s.m_aTable[static_cast<std::size_t>(y)];
    const int hard = std::clamp(e - soft, 0, W), edge = std::clamp(e, 0, W);
    s.CopyInPlace(true, RECT{0, y, hard, y + 1});
    s.CopyInPlace(false, RECT{edge, y, W, y + 1});
    if (!b565) continue;
    const WORD *src = s.SrcRow(y), *dst = s.DstRow(y);
    WORD* out = s.FinRow(y);
    // The soft edge: the destination at its left end, the source at its right.
    for (int x = hard; x < edge; ++x) {
      if (src[x] == dst[x]) {
        out[x] = src[x];
        continue;
      }
      const int a = 32 - CSpecShow::Scale(x - (e - soft), 32, soft);
      out[x] = SpecBlendPixel(src[x], dst[x], SpecWeights::All(a));
    }
  }
}

void SpecPixelStep::MosaicBlocks(bool bDst, int time) {
  const int third = p[kPixThird], limit = p[kPixLimit], grids = p[kPixGrids], firstK = p[kPixFirstK];
  const int size = CSpecShow::Scale(limit, time, third);
  if (size <= 0 || grids <= 0) {
    s.CopyInPlace(bDst, s.m_rcFin);
    return;
  }
  if (!b565) return;
  const int entry = std::clamp(CSpecShow::Scale(grids - 1, time - firstK, third - firstK), 0, grids - 1);
  const std::size_t at = static_cast<std::size_t>(p[kPixCells] + 2 * entry);
  const int columns = s.m_aTable[at], rows = s.m_aTable[at + 1];
  for (int r = 0; r < rows; ++r) {
    const int top = CSpecShow::Scale(r, H, rows), bottom = CSpecShow::Scale(r + 1, H, rows);
    for (int c = 0; c < columns; ++c) {
      const int left = CSpecShow::Scale(c, W, columns), right = CSpecShow::Scale(c + 1, W, columns);
      if (left < right && top < bottom)
        FillBlock(RECT{left, top, right, bottom}, Sample(bDst, left + size / 2, top + size / 2));
    }
  }
}

void SpecPixelStep::Mosaic() {
  const int third = p[kPixThird];
  if (third <= 0) {
    // Too short a show for any grid: the source until the end picture.
    s.CopyInPlace(false, s.m_rcFin);
    return;
  }
  if (t <= third) return MosaicBlocks(false, t);
  if (t >= T - third) return MosaicBlocks(true, T - t);
  if (!b565) return;
  // The middle: the coarse cells swap from the source's colour to the destination's.
  const int columns = p[kPixCoarseC], rows = p[kPixCoarseR], cells = p[kPixCells], cellTime = p[kPixCellTime];
  const int limit = p[kPixLimit], u = t - third, spread = third - cellTime;
  int done = 0, begun = 0;
  CSpecShow::Staggered(u, cells, cellTime, spread, &done, &begun);
  for (int j = 0; j < cells; ++j) {
    const int cell = s.m_aTable[static_cast<std::size_t>(j)], c = cell % columns, r = cell / columns;
    const RECT rc{CSpecShow::Scale(c, W, columns), CSpecShow::Scale(r, H, rows), CSpecShow::Scale(c + 1, W, columns),
                  CSpecShow::Scale(r + 1, H, rows)};
    if (rc.left >= rc.right || rc.top >= rc.bottom) continue;
    const WORD from = Sample(false, rc.left + limit / 2, rc.top + limit / 2);
    const WORD to = Sample(true, rc.left + limit / 2, rc.top + limit / 2);
    WORD px = j < done ? to : from;
    if (j >= done && j < begun && cellTime > 0) {
      const int a = CSpecShow::Scale(u - CSpecShow::Scale(j, spread, cells), 32, cellTime);
      px = SpecBlendPixel(from, to, SpecWeights::All(a));
    }
    FillBlock(rc, px);
  }
}

}  // namespace

bool CSpecShow::ShowPixels(int t) {
  const bool b565 = g_EnvironmentData.m_b565 != 0;
  const BYTE kind = m_byShowKind;
  if (!b565 && (kind == 27 || kind == 29 || kind == 32 || kind == 33)) return Not565();
  if (!LockPictures()) return false;
  SpecPixelStep step(*this, t);
  switch (kind) {
    case 24: step.FlashWhite(false); break;
    case 35: step.FlashWhite(true); break;
    case 25: step.Mosaic(); break;
    case 27: step.CrossFade(); break;
    case 28: step.RaggedWipe(); break;
    case 29: step.ChannelFade(); break;
    case 32: step.KeyedFade(); break;
    default: return ShowMorph(t);
  }
  return true;
}
