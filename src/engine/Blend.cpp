#include "engine/Blend.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "platform/NoCoverage.h"
#include "platform/PixelRows.h"

namespace {

// The display's layout as g_EnvironmentData holds it (its own masks, which the plain
// kernels take apart whatever they are).
plat::PixelFormat ScreenLayout() {
  const CEnvironmentData& e = g_EnvironmentData;
  return plat::PixelFormat{e.m_b565 != 0, (std::uint16_t)(e.m_qwRedMask & 0xFFFF),
                           (std::uint16_t)(e.m_qwGreenMask & 0xFFFF), (std::uint16_t)(e.m_qwBlueMask & 0xFFFF)};
}

unsigned SpreadMask(const plat::PixelFormat& f) { return f.red | ((unsigned)f.green << 16) | f.blue; }

// q = (p * 65537) and m; ((q1 * (32 - a) + q2 * a) >> 5) and m, folded back.
WORD SpreadWith(unsigned m, unsigned p1, unsigned p2, unsigned a) {
  const unsigned q1 = (p1 * 65537u) & m, q2 = (p2 * 65537u) & m;
  const unsigned r = ((q1 * (32 - a) + q2 * a) >> 5) & m;
  return (WORD)((r >> 16) | r);
}

// The tail of the row blends, in the display's layout.
WORD Spread(const plat::PixelFormat& f, unsigned p1, unsigned p2, unsigned a) {
  return SpreadWith(SpreadMask(f), p1, p2, a);
}

WORD SpreadScale(const plat::PixelFormat& f, unsigned p, unsigned a) {
  const unsigned m = SpreadMask(f);
  const unsigned r = ((((p * 65537u) & m) * a) >> 5) & m;
  return (WORD)((r >> 16) | r);
}

// The packed part of a row: its first n & ~3 pixels.
int Packed(int n) { return n & ~3; }

}  // namespace

WORD SpreadBlend(WORD p1, WORD p2, int a) { return Spread(ScreenLayout(), p1, p2, (unsigned)std::clamp(a, 0, 32)); }

namespace {

// Whether every channel field of the mask (a run of set bits), weighted by up to 32
// (five bits more), stays below the next field and inside its 32 bits.
bool FieldsKeepApart(std::uint32_t m) {
  while (m != 0) {
    const int top = std::countr_zero(m) + std::countr_one(m >> std::countr_zero(m)) - 1;
    if (top + 5 > 31) return false;
    const std::uint32_t above = m >> (top + 1) << (top + 1);
    if (above != 0 && std::countr_zero(above) <= top + 5) return false;
    m = above;
  }
  return true;
}

// The packed fade: mask A holds each pixel pair's red and blue of the first pixel and
// green of the second, mask B (A's halves swapped) the others, pre-shifted right by 5
// so that its products end where the channels are. It holds when no field's
// product reaches its neighbour and B loses nothing by the shift.
struct PackedFade {
  std::uint64_t maskA, maskB;
  bool usable;
  explicit PackedFade(std::uint32_t a) {
    const std::uint32_t b = (a >> 16) | (a << 16);
    maskA = a | (std::uint64_t)a << 32;
    maskB = b | (std::uint64_t)b << 32;
    // B's lowest five bits would leave their lane (or the value) by the shift.
    usable = (b & 0x1Fu) == 0 && FieldsKeepApart(a) && FieldsKeepApart(b >> 5);
  }
};

}  // namespace

// Four pixels a step as one 64-bit value (two 32-bit lanes of two pixels, each lane's
// products below its 32 bits, so no lane reaches the next); the one to three left one
// at a time with the spread mask. Both give the same channels.
void FadeRow(WORD* d, const WORD* s, int n, WORD colour, int level, DWORD spreadMask) {
  const unsigned a = (unsigned)std::clamp(level, 0, 32);
  const PackedFade p(spreadMask);
  int i = 0;
  if (p.usable) {
    const std::uint64_t c4 = colour * 0x0001000100010001ull;
    const std::uint64_t colourA = (c4 & p.maskA) * (32 - a), colourB = ((c4 & p.maskB) >> 5) * (32 - a);
    for (; i + 4 <= n; i += 4) {
      std::uint64_t v;
      std::memcpy(&v, s + i, sizeof v);
      const std::uint64_t ra = (((v & p.maskA) * a + colourA) >> 5) & p.maskA;
      const std::uint64_t rb = (((v & p.maskB) >> 5) * a + colourB) & p.maskB;
      v = ra | rb;
      std::memcpy(d + i, &v, sizeof v);
    }
  }
  for (; i < n; ++i) d[i] = SpreadWith(spreadMask, colour, s[i], a);
}

void BlendRowAlphaRow(WORD* d, const WORD* s, const BYTE* alpha, int n) {
  const plat::PixelFormat f = ScreenLayout();
  const plat::PixelRows& rows = plat::ActivePixelRows();
  if (s)
    rows.Blend(d, s, 0, alpha, 0, 255, Packed(n), f);
  else
    rows.Scale(d, alpha, 0, Packed(n), f);
  for (int i = Packed(n); i < n; ++i)
    d[i] = s ? Spread(f, d[i], s[i], alpha[i] / 8) : SpreadScale(f, d[i], alpha[i] / 8);
}

void BlendRowColorAlphaRow(WORD* d, WORD colour, const BYTE* alpha, int n) {
  const plat::PixelFormat f = ScreenLayout();
  plat::ActivePixelRows().Blend(d, nullptr, colour, alpha, 0, 255, Packed(n), f);
  for (int i = Packed(n); i < n; ++i) d[i] = Spread(f, d[i], colour, alpha[i] / 8);
}

void BlendRowColor(WORD* d, WORD colour, int alpha, int n) {
  const plat::PixelFormat f = ScreenLayout();
  const unsigned a = (unsigned)std::clamp(alpha, 0, 255);
  plat::ActivePixelRows().Blend(d, nullptr, colour, nullptr, a, 255, Packed(n), f);
  for (int i = Packed(n); i < n; ++i) d[i] = Spread(f, d[i], colour, a / 8);
}

void BlendRowSrcAlpha(WORD* d, const WORD* s, int alpha, int n) {
  const plat::PixelFormat f = ScreenLayout();
  const unsigned a = (unsigned)std::clamp(alpha, 0, 256);
  const plat::PixelRows& rows = plat::ActivePixelRows();
  if (s)
    rows.Blend(d, s, 0, nullptr, a, 256, Packed(n), f);
  else
    rows.Scale(d, nullptr, a, Packed(n), f);
  for (int i = Packed(n); i < n; ++i) d[i] = s ? Spread(f, d[i], s[i], a / 8) : SpreadScale(f, d[i], a / 8);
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
    plat::ActivePixelRows().MaskHalve(d, m, w, h);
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

ZR5_NO_COVERAGE void ShadowRow(WORD* __restrict d, const WORD* __restrict s, int n, bool keyed, WORD key) {
  const WORD h = g_EnvironmentData.m_b565 ? 0xF7DE : 0x7BDE;
  for (int i = 0; i < n; ++i) {
    const WORD out = (WORD)(((d[i] & h) >> 1) + ((s[i] & h) >> 1));
    d[i] = keyed && s[i] == key ? d[i] : out;
  }
}
