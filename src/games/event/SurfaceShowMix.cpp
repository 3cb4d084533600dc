// Kinds 15 to 18 of the transition effect, computed on RGB 565 pixels: the
// channels switching one after another (low values first), a soft band running
// down, a band running up that lets the brightest destination pixels through
// first, and cells flashing white along a four-armed spiral. On a 5-5-5 display
// kind 15 fails and kinds 16 to 18 draw only their plain copies.
#include <algorithm>

#include "engine/PixelFormat.h"
#include "games/event/ShowPixels565.h"
#include "games/event/SurfaceShow.h"

namespace {

enum MixParam {
  // kinds 16, 17: band rows, row time, spread
  kMixBand = 0, kMixRowTime = 1, kMixSpread = 2,
  // kind 18: grid side, steps, flash time, cells in an arm
  kMixGrid = 0, kMixSteps = 1, kMixFlash = 2, kMixArm = 3,
};

constexpr WORD kMixWhite = 0xFFFF;

RECT MixRect(long left, long top, long right, long bottom) {
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
}

// The field of one channel (0 red, 1 green, 2 blue) of a pixel.
int MixChannel(WORD p, int channel) {
  return channel == 0 ? SpecRed(p) : channel == 1 ? SpecGreen(p) : SpecBlue(p);
}

WORD MixWithChannel(WORD p, int channel, int value) {
  static constexpr WORD kMixMasks[3] = {0xF800, 0x07E0, 0x001F};
  static constexpr int kMixShifts[3] = {11, 5, 0};
  return static_cast<WORD>((p & ~kMixMasks[channel]) | (value << kMixShifts[channel]));
}

// The cells of the four arms of the flash spiral, arm after arm, each from its
// corner inward. Ring k of the grid is the square border from (k, k) to
// (d - 1 - k, d - 1 - k); its four sides (left going down, bottom going right,
// right going up, top going left) have d - 2k - 1 cells each. Arm 0 starts on the
// left side of the outer ring, arm 1 on the top, arm 2 on the right, arm 3 on the
// bottom; on every inner ring each arm takes the side after the one it took
// before, so it turns counter-clockwise just before it would enter another arm's
// cells. The rings give every arm d * d / 4 cells; then every arm ends on cell
// d * d / 2, the centre of an odd grid. An even grid has no centre cell: there
// that last step flashes the first cell of the left column's lower half again.
std::vector<int> MixSpiral(int d, int* armLength) {
  std::vector<std::vector<int>> arms(4);
  const int armStart[4] = {0, 3, 2, 1};  // the side each arm takes on the outer ring
  for (int k = 0; 2 * k + 1 < d; ++k) {
    const int side = d - 2 * k - 1, first = k, last = d - 1 - k;
    for (int a = 0; a < 4; ++a) {
      for (int i = 0; i < side; ++i) {
        int row = 0, col = 0;
        switch ((armStart[a] + k) % 4) {
          case 0: row = first + i, col = first; break;  // left side, going down
          case 1: row = last, col = first + i; break;   // bottom, going right
          case 2: row = last - i, col = last; break;    // right side, going up
          default: row = first, col = last - i; break;  // top, going left
        }
        arms[static_cast<std::size_t>(a)].push_back(row * d + col);
      }
    }
  }
  for (auto& arm : arms) arm.push_back(d * d / 2);
  *armLength = static_cast<int>(arms[0].size());
  std::vector<int> cells;
  for (const auto& arm : arms) cells.insert(cells.end(), arm.begin(), arm.end());
  return cells;
}

}  // namespace

void CSpecShow::PrepareMix() {
  const int W = m_nWidth, H = m_nHeight, T = m_nDuration;
  std::vector<int>& p = m_aParam;
  switch (m_byShowKind) {
    case 15: Shuffle(m_aTable, 3); break;
    case 16:
    case 17:
      p[kMixBand] = H / 4 + Random(H / 6);
      p[kMixRowTime] = Scale(p[kMixBand], T, H);
      p[kMixSpread] = T - p[kMixRowTime];
      break;
    case 18: {
      const int d = W < 14 ? W / 2 : 2 * Random(W / 60) + 7;
      p[kMixGrid] = d;
      p[kMixSteps] = d * d / 4 + 1;
      p[kMixFlash] = Scale(3, T, 20);
      m_aTable = MixSpiral(d, &p[kMixArm]);
      break;
    }
    default: break;
  }
}

namespace {

class SpecMixStep {
 public:
  SpecMixStep(CSpecShow& show, int t)
      : s(show), p(show.m_aParam), W(show.m_nWidth), H(show.m_nHeight), T(show.m_nDuration), t(t),
        b565(g_EnvironmentData.m_b565 != 0) {}

  void Channels();
  void SoftBand();
  void BrightBand();
  void FlashSpiral();

 private:
  void Row(int y, bool bDst) { s.CopyInPlace(bDst, MixRect(0, y, W, y + 1)); }
  // A cell of the flash grid faded toward white (a of 0 to 32) from the source, or
  // coming out of white toward the destination.
  void FlashCell(const RECT& rc, bool bDst, int a);

  CSpecShow& s;
  const std::vector<int>& p;
  const int W, H, T, t;
  const bool b565;
};

void SpecMixStep::Channels() {
  const int a = CSpecShow::Scale(t, 96, T);
  if (a == 0) {
    s.CopyInPlace(false, s.m_rcFin);
    return;
  }
  const int third = std::min(a / 32, 2);
  const int switching = s.m_aTable[static_cast<std::size_t>(third)];
  // Green has twice the steps in its 6-bit field.
  const int threshold = switching == 1 ? CSpecShow::Scale(t, 192, T) % 64 : a % 32;
  for (int y = 0; y < H; ++y) {
    const WORD *src = s.SrcRow(y), *dst = s.DstRow(y);
    WORD* out = s.FinRow(y);
    for (int x = 0; x < W; ++x) {
      WORD px = src[x];
      for (int i = 0; i < third; ++i) {
        const int channel = s.m_aTable[static_cast<std::size_t>(i)];
        px = MixWithChannel(px, channel, MixChannel(dst[x], channel));
      }
      // Low values switch first.
      if (MixChannel(src[x], switching) <= threshold)
        px = MixWithChannel(px, switching, MixChannel(dst[x], switching));
      out[x] = px;
    }
  }
}

void SpecMixStep::SoftBand() {
  const int rowTime = p[kMixRowTime], spread = p[kMixSpread];
  int done = 0, begun = 0;
  CSpecShow::Staggered(t, H, rowTime, spread, &done, &begun);
  for (int y = 0; y < H; ++y) {
    if (y < done || y >= begun) {
      Row(y, y < done);
      continue;
    }
    if (!b565) continue;
    const int a = rowTime > 0 ? std::clamp(CSpecShow::Scale(t - CSpecShow::Scale(y, spread, H), 32, rowTime), 0, 32) : 32;
    SpecBlendRow(s.FinRow(y), s.SrcRow(y), s.DstRow(y), W, SpecWeights::All(a));
  }
}

void SpecMixStep::BrightBand() {
  const int rowTime = p[kMixRowTime], spread = p[kMixSpread];
  for (int y = 0; y < H; ++y) {
    // The milliseconds until row y, counted from the bottom, is through.
    const int f = CSpecShow::Scale(H - y, spread, H) + rowTime - t;
    if (f <= 0 || f > rowTime) {
      Row(y, f <= 0);
      continue;
    }
    if (!b565) continue;
    const int level = CSpecShow::Scale(f, 32, rowTime), green = CSpecShow::Scale(f, 64, rowTime);
    const WORD *src = s.SrcRow(y), *dst = s.DstRow(y);
    WORD* out = s.FinRow(y);
    for (int x = 0; x < W; ++x) {
      const WORD d = dst[x];
      const bool bright = SpecRed(d) > level && SpecGreen(d) > green && SpecBlue(d) > level;
      out[x] = bright ? d : src[x];
    }
  }
}

void SpecMixStep::FlashCell(const RECT& rc, bool bDst, int a) {
  RECT cut;
  if (!IntersectRect(&cut, &rc, &s.m_rcFin)) return;
  for (int y = cut.top; y < cut.bottom; ++y) {
    const WORD* from = (bDst ? s.DstRow(y) : s.SrcRow(y)) + cut.left;
    WORD* out = s.FinRow(y) + cut.left;
    const int n = cut.right - cut.left;
    if (bDst)
      SpecBlendRowToColour(out, from, kMixWhite, n, SpecWeights::All(32 - a));
    else
      SpecBlendRowToColour(out, from, kMixWhite, n, SpecWeights::All(a));
  }
}

void SpecMixStep::FlashSpiral() {
  const int d = p[kMixGrid], steps = p[kMixSteps], flash = p[kMixFlash], arm = p[kMixArm];
  if (d <= 0) {
    s.CopyInPlace(false, s.m_rcFin);
    return;
  }
  const auto cellRect = [&](int cell) {
    const int row = cell / d, col = cell % d;
    return MixRect(CSpecShow::Scale(col, W, d), CSpecShow::Scale(row, H, d), CSpecShow::Scale(col + 1, W, d),
                   CSpecShow::Scale(row + 1, H, d));
  };
  int done = 0, begun = 0;
  CSpecShow::Staggered(t, steps, flash, T - flash, &done, &begun);
  // Step k handles the k-th cell of every arm.
  for (int k = 0; k < std::min(steps, arm); ++k) {
    for (int a = 0; a < 4; ++a) {
      const RECT rc = cellRect(s.m_aTable[static_cast<std::size_t>(a * arm + k)]);
      if (k < done || k >= begun) {
        s.CopyInPlace(k < done, rc);
        continue;
      }
      if (!b565) continue;
      const int start = CSpecShow::Scale(k, T - flash, steps);
      const int level = flash > 0 ? CSpecShow::Scale(t - start, 64, flash) : 64;
      if (level <= 32)
        FlashCell(rc, false, level);
      else
        FlashCell(rc, true, std::min(level - 32, 32));
    }
  }
}

}  // namespace

bool CSpecShow::ShowMix(int t) {
  if (m_byShowKind == 15 && !g_EnvironmentData.m_b565) return Not565();
  if (!LockPictures()) return false;
  SpecMixStep step(*this, t);
  switch (m_byShowKind) {
    case 15: step.Channels(); break;
    case 16: step.SoftBand(); break;
    case 17: step.BrightBand(); break;
    case 18: step.FlashSpiral(); break;
    default: break;
  }
  return true;
}
