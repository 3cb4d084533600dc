#include "engine/Blend.h"

#include <algorithm>

#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"

namespace {

struct Channels {
  unsigned rMask, gMask, bMask, rShift;
};

Channels Layout() {
  const CEnvironmentData& e = g_EnvironmentData;
  return Channels{(unsigned)(e.m_qwRedMask & 0xFFFF), (unsigned)(e.m_qwGreenMask & 0xFFFF),
                  (unsigned)(e.m_qwBlueMask & 0xFFFF), e.m_b565 ? 11u : 10u};
}

unsigned Sat16(unsigned v) { return v > 0xFFFF ? 0xFFFF : v; }

// One pixel of the packed part: each channel weighted by wd and ws out of 256.
WORD Weigh(const Channels& c, unsigned d, unsigned s, unsigned wd, unsigned ws) {
  const unsigned r = Sat16(((d & c.rMask) >> c.rShift) * wd + ((s & c.rMask) >> c.rShift) * ws) >> 8;
  const unsigned g = Sat16(((d & c.gMask) >> 5) * wd + ((s & c.gMask) >> 5) * ws) >> 8;
  const unsigned b = Sat16((d & c.bMask) * wd + (s & c.bMask) * ws) >> 8;
  return (WORD)(((r << c.rShift) & c.rMask) | ((g << 5) & c.gMask) | (b & c.bMask));
}

unsigned SpreadMask(const Channels& c) { return c.rMask | (c.gMask << 16) | c.bMask; }

// q = (p * 65537) and m; ((q1 * (32 - a) + q2 * a) >> 5) and m, folded back.
WORD SpreadWith(unsigned m, unsigned p1, unsigned p2, unsigned a) {
  const unsigned q1 = (p1 * 65537u) & m, q2 = (p2 * 65537u) & m;
  const unsigned r = ((q1 * (32 - a) + q2 * a) >> 5) & m;
  return (WORD)((r >> 16) | r);
}

// The tail of the row blends, in the display's layout.
WORD Spread(const Channels& c, unsigned p1, unsigned p2, unsigned a) { return SpreadWith(SpreadMask(c), p1, p2, a); }

WORD SpreadScale(const Channels& c, unsigned p, unsigned a) {
  const unsigned m = SpreadMask(c);
  const unsigned r = ((((p * 65537u) & m) * a) >> 5) & m;
  return (WORD)((r >> 16) | r);
}

}  // namespace

WORD SpreadBlend(WORD p1, WORD p2, int a) { return Spread(Layout(), p1, p2, (unsigned)std::clamp(a, 0, 32)); }

void FadeRow(WORD* d, const WORD* s, int n, WORD colour, int level, DWORD spreadMask) {
  const unsigned a = (unsigned)std::clamp(level, 0, 32);
  for (int i = 0; i < n; ++i) d[i] = SpreadWith(spreadMask, colour, s[i], a);
}

void BlendRowAlphaRow(WORD* d, const WORD* s, const BYTE* alpha, int n) {
  const Channels c = Layout();
  const int packed = n & ~3;
  for (int i = 0; i < packed; ++i)
    d[i] = s ? Weigh(c, d[i], s[i], 255 - alpha[i], alpha[i]) : Weigh(c, d[i], 0, alpha[i], 0);
  for (int i = packed; i < n; ++i)
    d[i] = s ? Spread(c, d[i], s[i], alpha[i] / 8) : SpreadScale(c, d[i], alpha[i] / 8);
}

void BlendRowColorAlphaRow(WORD* d, WORD colour, const BYTE* alpha, int n) {
  const Channels c = Layout();
  const int packed = n & ~3;
  for (int i = 0; i < packed; ++i) d[i] = Weigh(c, d[i], colour, 255 - alpha[i], alpha[i]);
  for (int i = packed; i < n; ++i) d[i] = Spread(c, d[i], colour, alpha[i] / 8);
}

void BlendRowColor(WORD* d, WORD colour, int alpha, int n) {
  const Channels c = Layout();
  const unsigned a = (unsigned)std::clamp(alpha, 0, 255);
  const int packed = n & ~3;
  for (int i = 0; i < packed; ++i) d[i] = Weigh(c, d[i], colour, 255 - a, a);
  for (int i = packed; i < n; ++i) d[i] = Spread(c, d[i], colour, a / 8);
}

void BlendRowSrcAlpha(WORD* d, const WORD* s, int alpha, int n) {
  const Channels c = Layout();
  const unsigned a = (unsigned)std::clamp(alpha, 0, 256);
  const int packed = n & ~3;
  for (int i = 0; i < packed; ++i) d[i] = s ? Weigh(c, d[i], s[i], 256 - a, a) : Weigh(c, d[i], 0, a, 0);
  for (int i = packed; i < n; ++i) d[i] = s ? Spread(c, d[i], s[i], a / 8) : SpreadScale(c, d[i], a / 8);
}

void AsmDrawHalfShadow(DDSURFACEDESC2* desc, int x, int y, const WORD* maskBits, const RECT* maskRect, int maskPitch,
                       BOOL b565) {
  if (!desc || !desc->lpSurface) {
    DXTrace("void AsmDrawHalfShadow(LPDSDESC lpDDSD,RECT* rcSrc)", DDERR_INVALIDPARAMS);
    return;
  }
  if (!maskBits || !maskRect) return;
  RECT src = *maskRect;
  const RECT clip{0, 0, (LONG)desc->dwWidth, (LONG)desc->dwHeight};
  if (!ClipBltRect(&x, &y, &src, &clip)) return;
  const WORD h = b565 ? 0xF7DE : 0x7BDE;
  const int w = src.right - src.left;
  for (int row = 0; row < src.bottom - src.top; ++row) {
    WORD* d = DescRow(*desc, y + row) + x;
    const WORD* m = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(maskBits) +
                                                  (std::ptrdiff_t)(src.top + row) * maskPitch) + src.left;
    for (int i = 0; i < w; ++i) d[i] = (WORD)((d[i] & m[i]) | (((d[i] & ~m[i]) & h) >> 1));
  }
}

void ExtractBlueChannel(const DDSURFACEDESC2* desc, WORD* out, int width, int height) {
  if (!desc || !desc->lpSurface || !out) return;
  width = std::min(width, (int)desc->dwWidth);
  height = std::min(height, (int)desc->dwHeight);
  for (int y = 0; y < height; ++y) {
    const WORD* s = DescRow(*desc, y);
    for (int x = 0; x < width; ++x) *out++ = (WORD)((s[x] & 0x1F) << 3);
  }
}

namespace {

// The 32-level blend of one row in a fixed layout. All arithmetic stays within
// 16 bits (31 * 32 and 63 * 32 fit), so the compiler packs eight pixels a step.
template <int RShift, unsigned GMask, bool Keyed>
void AlphaRowFixed(WORD* __restrict d, const WORD* __restrict s, int n, unsigned lv, WORD key) {
  const std::uint16_t a = (std::uint16_t)lv, b = (std::uint16_t)(32 - lv);
  for (int i = 0; i < n; ++i) {
    const std::uint16_t sp = s[i], dp = d[i];
    const std::uint16_t r = (std::uint16_t)((std::uint16_t)((sp >> RShift) & 31) * a + (std::uint16_t)((dp >> RShift) & 31) * b) >> 5;
    const std::uint16_t g = (std::uint16_t)((std::uint16_t)((sp >> 5) & GMask) * a + (std::uint16_t)((dp >> 5) & GMask) * b) >> 5;
    const std::uint16_t bl = (std::uint16_t)((std::uint16_t)(sp & 31) * a + (std::uint16_t)(dp & 31) * b) >> 5;
    const std::uint16_t out = (std::uint16_t)((r << RShift) | (g << 5) | bl);
    d[i] = Keyed && sp == key ? dp : out;
  }
}

}  // namespace

void AlphaRow32(WORD* __restrict d, const WORD* __restrict s, int n, int level, bool keyed, WORD key) {
  const unsigned lv = (unsigned)std::clamp(level, 0, 32);
  if (g_EnvironmentData.m_b565) {
    if (keyed)
      AlphaRowFixed<11, 63, true>(d, s, n, lv, key);
    else
      AlphaRowFixed<11, 63, false>(d, s, n, lv, key);
  } else {
    if (keyed)
      AlphaRowFixed<10, 31, true>(d, s, n, lv, key);
    else
      AlphaRowFixed<10, 31, false>(d, s, n, lv, key);
  }
}

void ShadowRow(WORD* __restrict d, const WORD* __restrict s, int n, bool keyed, WORD key) {
  const WORD h = g_EnvironmentData.m_b565 ? 0xF7DE : 0x7BDE;
  for (int i = 0; i < n; ++i) {
    const WORD out = (WORD)(((d[i] & h) >> 1) + ((s[i] & h) >> 1));
    d[i] = keyed && s[i] == key ? d[i] : out;
  }
}
