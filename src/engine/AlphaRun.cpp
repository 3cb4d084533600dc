/*
 * Blends runs of pixels with one shared loop. The public 16-bit functions choose a source
 * treatment and an opacity level, Blend checks the arguments and picks the pixel layout, and
 * BlendRun does the work. Treatment and layout are template parameters, so they are chosen once
 * per run and not per pixel. The 32-bit blend and the colour conversion stand apart from that
 * path.
 */
#include "engine/AlphaRun.h"

#include <algorithm>
#include <cstring>

#include "platform/NoCoverage.h"

namespace {

// Every product below fits in 16 bits (63 * 255 * 2 < 65536), so the compiler can
// work on eight pixels at a time.
using U16 = std::uint16_t;

// G gives green at the layout's full width for blending, while G5 gives its top five bits, so that
// grey and tint can weigh three channels of equal range. Pack does not mask: its arguments must
// already fit their fields.
template <bool k565>
struct Layout {
  static constexpr int kRShift = k565 ? 11 : 10;
  static constexpr U16 kGMask = k565 ? 63 : 31;
  static U16 R(U16 v) { return (v >> kRShift) & 31; }
  static U16 G(U16 v) { return (v >> 5) & kGMask; }
  static U16 B(U16 v) { return v & 31; }
  static U16 G5(U16 v) { return k565 ? (v >> 6) & 31 : (v >> 5) & 31; }
  static U16 Pack(U16 r, U16 g, U16 b) { return static_cast<U16>((r << kRShift) | (g << 5) | b); }
};

// memcpy reads the value at an odd address too, where dereferencing a cast pointer would be
// undefined.
inline U16 Load16(const BYTE* p) {
  U16 v;
  std::memcpy(&v, p, 2);
  return v;
}

// The source as it is.
struct Plain {
  template <class L>
  U16 operator()(U16 s) const {
    return s;
  }
};

struct Grey {
  template <class L>
  U16 operator()(U16 s) const {
    // The weights add up to 255, so white (31, 31, 31) becomes 7905 >> 8 = 30. Green is then
    // doubled to 60 in 5-6-5.
    const U16 g = static_cast<U16>((76 * L::R(s) + 151 * L::G5(s) + 28 * L::B(s)) >> 8);
    return L::Pack(g, L::kGMask == 63 ? static_cast<U16>(2 * g) : g, g);
  }
};

struct Tint {
  // The tint channels have five bits, and keep + level is 255, so a mixed channel stays within 31.
  U16 cr, cg, cb, keep, level;
  template <class L>
  U16 operator()(U16 s) const {
    const U16 r = static_cast<U16>((L::R(s) * keep + cr * level) >> 8);
    U16 g = static_cast<U16>((L::G5(s) * keep + cg * level) >> 8);
    const U16 b = static_cast<U16>((L::B(s) * keep + cb * level) >> 8);
    if (L::kGMask == 63) g = static_cast<U16>(g * 2);
    return L::Pack(r, g, b);
  }
};

template <class L, class Source>
ZR5_NO_COVERAGE void BlendRun(WORD* __restrict d, const BYTE* __restrict colours, const BYTE* __restrict alpha, int n, U16 level,
              Source source) {
  for (int i = 0; i < n; ++i) {
    const U16 s = source.template operator()<L>(Load16(colours + 2 * i));
    U16 a = alpha[i];
    // 256 means "leave the opacity alone". A level of 255 is not the same: it turns opacity 255
    // into 65025 >> 8 = 254.
    if (level != 256) a = static_cast<U16>((a * level) >> 8);
    const U16 ia = static_cast<U16>(255 - a), dp = d[i];
    const U16 r = static_cast<U16>((L::R(dp) * ia + L::R(s) * a) >> 8);
    const U16 g = static_cast<U16>((L::G(dp) * ia + L::G(s) * a) >> 8);
    const U16 b = static_cast<U16>((L::B(dp) * ia + L::B(s) * a) >> 8);
    d[i] = L::Pack(r, g, b);
  }
}

// A null pointer or a count of 0 or less draws nothing.
template <class Source>
void Blend(WORD* d, const BYTE* colours, const BYTE* alpha, int n, U16 level, BOOL b565, Source source) {
  if (d == nullptr || colours == nullptr || alpha == nullptr || n <= 0) return;
  if (b565)
    BlendRun<Layout<true>>(d, colours, alpha, n, level, source);
  else
    BlendRun<Layout<false>>(d, colours, alpha, n, level, source);
}

}  // namespace

void BlendAlphaRun(WORD* dst, const BYTE* colours, const BYTE* alpha, int count, BOOL b565) {
  Blend(dst, colours, alpha, count, 256, b565, Plain{});
}

// The clamp stops at 255, so a caller's level never becomes the 256 that skips scaling.
void BlendAlphaRunLevel(WORD* dst, const BYTE* colours, const BYTE* alpha, int count, int level, BOOL b565) {
  Blend(dst, colours, alpha, count, static_cast<U16>(std::clamp(level, 0, 255)), b565, Plain{});
}

void BlendAlphaRunGrey(WORD* dst, const BYTE* colours, const BYTE* alpha, int count, BOOL b565) {
  Blend(dst, colours, alpha, count, 256, b565, Grey{});
}

void BlendAlphaRunTint(WORD* dst, const BYTE* colours, const BYTE* alpha, int count, COLORREF tint, int level,
                       BOOL b565) {
  // Clamped first, since 255 - l would wrap round in 16 bits for a larger level. The level moves
  // only the colour; the opacity is used unscaled.
  const U16 l = static_cast<U16>(std::clamp(level, 0, 255));
  const Tint t{static_cast<U16>(GetRValue(tint) >> 3), static_cast<U16>(GetGValue(tint) >> 3),
               static_cast<U16>(GetBValue(tint) >> 3), static_cast<U16>(255 - l), l};
  Blend(dst, colours, alpha, count, 256, b565, t);
}

void BlendAlphaRun32(BYTE* dst, const BYTE* src, int count) {
  if (dst == nullptr || src == nullptr) return;
  for (int i = 0; i < count; ++i, dst += 4, src += 4) {
    const unsigned a = src[3], ia = 255 - a;
    // Destination 100, source 200 and opacity 128 give (12700 + 25600) >> 8 = 149.
    for (int c = 0; c < 3; ++c) dst[c] = static_cast<BYTE>((dst[c] * ia + src[c] * a) >> 8);
    dst[3] = 0;
  }
}

WORD FrameFileColour(COLORREF c, BOOL b565) {
  const WORD r = GetRValue(c) >> 3, g = GetGValue(c) >> 3, b = GetBValue(c) >> 3;
  // In 5-6-5 the five green bits go to the top of the six-bit field and its lowest bit stays 0, so
  // white is 0xFFDF; in 5-5-5 it is 0x7FFF.
  return static_cast<WORD>(b565 ? (r << 11) | (g << 6) | b : (r << 10) | (g << 5) | b);
}
