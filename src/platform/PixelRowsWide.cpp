// The wide forms of the pixel row kernels: sixteen 16-bit pixels a step in 256-bit
// registers, compiled for AVX2 whatever the rest of the program is built for, and
// used only where the processor has it. Every channel value and product fits in a
// 16-bit lane (63 * 256 at most), so the lanes give exactly the plain results; the
// pixels after the last full step go through the plain form.
#include <cstring>

#include "platform/NoCoverage.h"
#include "platform/PixelRows.h"

namespace plat {

#if defined(__x86_64__) || defined(__i386__)

namespace {

#define WIDE __attribute__((target("avx2")))

typedef std::uint16_t V16 __attribute__((vector_size(32)));
typedef std::uint8_t V8 __attribute__((vector_size(16)));
constexpr int kLanes = 16;

WIDE inline V16 Load(const std::uint16_t* p) {
  V16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
WIDE inline void Store(std::uint16_t* p, V16 v) { std::memcpy(p, &v, sizeof v); }
WIDE inline V16 Splat(unsigned x) { return V16{} + (std::uint16_t)x; }
WIDE inline V16 LoadBytes(const BYTE* p) {
  V8 v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, V16);
}
// Lane masks are all ones or all zeros.
WIDE inline V16 Select(V16 mask, V16 a, V16 b) { return (a & mask) | (b & ~mask); }
WIDE inline V16 Min(V16 a, V16 b) { return Select((V16)(a < b), a, b); }
WIDE inline V16 Max(V16 a, V16 b) { return Select((V16)(a > b), a, b); }

bool Standard(const PixelFormat& f) { return f == PixelFormat::Rgb565() || f == PixelFormat::Rgb555(); }

WIDE void FillWide(std::uint16_t* d, int n, std::uint16_t pixel) {
  if ((pixel & 0xFF) == (pixel >> 8)) {
    std::memset(d, pixel & 0xFF, (std::size_t)n * 2);
    return;
  }
  if (n < 256) {  // short rows: the compiler's own loop starts faster
    for (int i = 0; i < n; ++i) d[i] = pixel;
    return;
  }
#if defined(__x86_64__)
  // Long runs (a whole frame's rows at once) go as memset does: the processor's own
  // string store, here of four pixels a step, from an 8-byte boundary.
  if (n >= 4096) {
    int head = 0;
    for (; (reinterpret_cast<std::uintptr_t>(d + head) & 7) != 0; ++head) d[head] = pixel;
    const int end = head + (n - head) / 4 * 4;
    std::uint64_t quads = (std::uint64_t)(end - head) / 4;
    const std::uint64_t four = pixel * 0x0001000100010001ull;
    std::uint16_t* p = d + head;
    asm volatile("rep stosq" : "+D"(p), "+c"(quads) : "a"(four) : "memory");
    for (int i = end; i < n; ++i) d[i] = pixel;
    return;
  }
#endif
  const V16 v = Splat(pixel);
  // One unaligned store covers the start; the rest go to 32-byte boundaries, and one
  // more unaligned store, overlapping, ends the row.
  Store(d, v);
  const std::size_t skip = (32 - (reinterpret_cast<std::uintptr_t>(d) & 31)) & 31;
  int i = (int)(skip / 2);
  for (; i + 4 * kLanes <= n; i += 4 * kLanes) {
    Store(d + i, v);
    Store(d + i + kLanes, v);
    Store(d + i + 2 * kLanes, v);
    Store(d + i + 3 * kLanes, v);
  }
  for (; i + kLanes <= n; i += kLanes) Store(d + i, v);
  Store(d + n - kLanes, v);
}

// The channels of a 5-6-5 or 5-5-5 pixel, each in its own lanes.
struct Split {
  V16 r, g, b;
};
WIDE inline Split Apart(V16 p, unsigned rs, unsigned gMask) {
  return Split{(p >> rs) & 31, (p >> 5) & (std::uint16_t)gMask, p & 31};
}
WIDE inline V16 Together(const Split& c, unsigned rs) { return (c.r << rs) | (c.g << 5) | c.b; }

template <bool SrcRow, bool AlphaRow>
WIDE void BlendSteps(std::uint16_t* d, const std::uint16_t* s, std::uint16_t colour, const BYTE* alpha,
                     unsigned alphaConst, unsigned total, int steps, bool b565) {
  const unsigned rs = b565 ? 11 : 10, gMask = b565 ? 63 : 31;
  const Split c = Apart(Splat(colour), rs, gMask);
  for (int k = 0; k < steps; ++k, d += kLanes) {
    const V16 a = AlphaRow ? LoadBytes(alpha + k * kLanes) : Splat(alphaConst);
    const V16 w = Splat(total) - a;
    const Split dc = Apart(Load(d), rs, gMask);
    const Split sc = SrcRow ? Apart(Load(s + k * kLanes), rs, gMask) : c;
    Store(d, Together(Split{(dc.r * w + sc.r * a) >> 8, (dc.g * w + sc.g * a) >> 8, (dc.b * w + sc.b * a) >> 8}, rs));
  }
}

WIDE void BlendWide(std::uint16_t* d, const std::uint16_t* s, std::uint16_t colour, const BYTE* alpha,
                    unsigned alphaConst, unsigned total, int n, const PixelFormat& f) {
  const int steps = Standard(f) ? n / kLanes : 0;
  if (s && alpha)
    BlendSteps<true, true>(d, s, colour, alpha, alphaConst, total, steps, f.b565);
  else if (s)
    BlendSteps<true, false>(d, s, colour, alpha, alphaConst, total, steps, f.b565);
  else if (alpha)
    BlendSteps<false, true>(d, s, colour, alpha, alphaConst, total, steps, f.b565);
  else
    BlendSteps<false, false>(d, s, colour, alpha, alphaConst, total, steps, f.b565);
  const int done = steps * kLanes;
  PlainPixelRows().Blend(d + done, s ? s + done : nullptr, colour, alpha ? alpha + done : nullptr, alphaConst, total,
                         n - done, f);
}

WIDE void ScaleWide(std::uint16_t* d, const BYTE* alpha, unsigned alphaConst, int n, const PixelFormat& f) {
  const int steps = Standard(f) ? n / kLanes : 0;
  const unsigned rs = f.b565 ? 11 : 10, gMask = f.b565 ? 63 : 31;
  for (int k = 0; k < steps; ++k) {
    const V16 a = alpha ? LoadBytes(alpha + k * kLanes) : Splat(alphaConst);
    const Split dc = Apart(Load(d + k * kLanes), rs, gMask);
    Store(d + k * kLanes, Together(Split{(dc.r * a) >> 8, (dc.g * a) >> 8, (dc.b * a) >> 8}, rs));
  }
  const int done = steps * kLanes;
  PlainPixelRows().Scale(d + done, alpha ? alpha + done : nullptr, alphaConst, n - done, f);
}

WIDE void TintWide(std::uint16_t* d, const std::uint16_t* s, int n, bool b565, TintColour t, bool keyed,
                   std::uint16_t key) {
  const unsigned rs = b565 ? 11 : 10, gMax = b565 ? 63 : 31;
  const V16 tr = Splat(t.red), tg = Splat(t.green), tb = Splat(t.blue);
  const V16 top5 = Splat(31), topG = Splat(gMax), k = Splat(key);
  const int steps = n / kLanes;
  for (int i = 0; i < steps * kLanes; i += kLanes) {
    const V16 p = Load(s + i);
    const Split c = Apart(p, rs, gMax);
    const V16 out = Together(Split{Min((c.r >> 1) + tr, top5), Min((c.g >> 1) + tg, topG), Min((c.b >> 1) + tb, top5)}, rs);
    Store(d + i, keyed ? Select((V16)(p == k), Load(d + i), out) : out);
  }
  const int done = steps * kLanes;
  PlainPixelRows().Tint(d + done, s + done, n - done, b565, t, keyed, key);
}

WIDE void DarkenWide(std::uint16_t* d, const std::uint16_t* s, int n, bool b565) {
  const unsigned rs = b565 ? 11 : 10, gMask = b565 ? 63 : 31;
  const int steps = n / kLanes;
  for (int i = 0; i < steps * kLanes; i += kLanes) {
    const Split c = Apart(Load(s + i), rs, gMask);
    V16 a = Max(Max(c.r, b565 ? c.g >> 1 : c.g), c.b);
    a &= (V16)(a > Splat(4));
    const Split dc = Apart(Load(d + i), rs, gMask);
    Store(d + i, Together(Split{(dc.r * a) >> 5, (dc.g * a) >> 5, (dc.b * a) >> 5}, rs));
  }
  const int done = steps * kLanes;
  PlainPixelRows().Darken(d + done, s + done, n - done, b565);
}

WIDE void MaskHalveWide(std::uint16_t* d, const std::uint16_t* m, int n, std::uint16_t h) {
  const V16 hv = Splat(h);
  const int steps = n / kLanes;
  for (int i = 0; i < steps * kLanes; i += kLanes) {
    const V16 dv = Load(d + i), mv = Load(m + i);
    Store(d + i, (dv & mv) | (((dv & ~mv) & hv) >> 1));
  }
  const int done = steps * kLanes;
  PlainPixelRows().MaskHalve(d + done, m + done, n - done, h);
}

ZR5_NO_COVERAGE WIDE void CopyKeyedWide(std::uint16_t* d, const std::uint16_t* s, int n, std::uint16_t key) {
  const V16 kv = Splat(key);
  const int steps = n / kLanes;
  for (int i = 0; i < steps * kLanes; i += kLanes) {
    const V16 sv = Load(s + i);
    Store(d + i, Select((V16)(sv == kv), Load(d + i), sv));
  }
  const int done = steps * kLanes;
  PlainPixelRows().CopyKeyed(d + done, s + done, n - done, key);
}

#undef WIDE

constexpr PixelRows kWide{FillWide, BlendWide, ScaleWide, TintWide, DarkenWide, MaskHalveWide, CopyKeyedWide};

}  // namespace

const PixelRows* WidePixelRowsIfBuilt() { return &kWide; }

#else

const PixelRows* WidePixelRowsIfBuilt() { return nullptr; }

#endif

}  // namespace plat
