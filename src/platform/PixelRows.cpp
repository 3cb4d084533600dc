/*
 * Holds the plain, one-pixel-at-a-time row kernels and picks the table of kernels the program
 * draws with. Callers go through a PixelRows table of function pointers, so plain and wide forms
 * are interchangeable. The choice depends on the processor and is made once; the wide kernels also
 * call the plain table for the pixels left over at a row's end.
 */
#include "platform/PixelRows.h"

#include <algorithm>

#include "platform/Cpu.h"
#include "platform/NoCoverage.h"

namespace plat {

namespace {

void FillPlain(std::uint16_t* d, int n, std::uint16_t pixel) {
  for (int i = 0; i < n; ++i) d[i] = pixel;
}

unsigned Sat16(unsigned v) { return v > 0xFFFF ? 0xFFFF : v; }

// One pixel: each channel weighted by wd and ws out of 256.
std::uint16_t Weigh(const PixelFormat& f, unsigned d, unsigned s, unsigned wd, unsigned ws) {
  // The weights may add up to 255 instead of 256, which loses a little: a full channel of 31 at
  // weight 255 gives 7905 >> 8 = 30.
  const unsigned rs = f.b565 ? 11 : 10;
  const unsigned r = Sat16(((d & f.red) >> rs) * wd + ((s & f.red) >> rs) * ws) >> 8;
  const unsigned g = Sat16(((d & f.green) >> 5) * wd + ((s & f.green) >> 5) * ws) >> 8;
  const unsigned b = Sat16((d & f.blue) * wd + (s & f.blue) * ws) >> 8;
  return (std::uint16_t)(((r << rs) & f.red) | ((g << 5) & f.green) | (b & f.blue));
}

void BlendPlain(std::uint16_t* d, const std::uint16_t* s, std::uint16_t colour, const BYTE* alpha,
                unsigned alphaConst, unsigned total, int n, const PixelFormat& f) {
  for (int i = 0; i < n; ++i) {
    const unsigned a = alpha ? alpha[i] : alphaConst;
    d[i] = Weigh(f, d[i], s ? s[i] : colour, total - a, a);
  }
}

void ScalePlain(std::uint16_t* d, const BYTE* alpha, unsigned alphaConst, int n, const PixelFormat& f) {
  // A zero source with zero weight leaves only d * a >> 8 of the blend.
  for (int i = 0; i < n; ++i) d[i] = Weigh(f, d[i], 0, alpha ? alpha[i] : alphaConst, 0);
}

void TintPlain(std::uint16_t* d, const std::uint16_t* s, int n, bool b565, TintColour t, bool keyed,
               std::uint16_t key) {
  const unsigned rs = b565 ? 11 : 10, gMax = b565 ? 63 : 31;
  for (int i = 0; i < n; ++i) {
    if (keyed && s[i] == key) continue;
    // For example 31 halves to 15, and a tint of 20 makes 35, which is cut to 31.
    const unsigned r = std::min(((s[i] >> rs) & 31u) / 2 + t.red, 31u);
    const unsigned g = std::min(((s[i] >> 5) & gMax) / 2 + t.green, gMax);
    const unsigned b = std::min((s[i] & 31u) / 2 + t.blue, 31u);
    d[i] = (std::uint16_t)((r << rs) | (g << 5) | b);
  }
}

void DarkenPlain(std::uint16_t* d, const std::uint16_t* s, int n, bool b565) {
  const unsigned rs = b565 ? 11 : 10, gMask = b565 ? 63 : 31;
  for (int i = 0; i < n; ++i) {
    const unsigned p = s[i];
    const unsigned g = (p >> 5) & gMask;
    // Six-bit green loses its lowest bit so that all three channels compare on a scale of 0 to 31.
    unsigned a = std::max({(p >> rs) & 31u, b565 ? g >> 1 : g, p & 31u});
    if (a <= 4) a = 0;
    const unsigned q = d[i];
    const unsigned dr = ((q >> rs) & 31) * a / 32, dg = ((q >> 5) & gMask) * a / 32, db = (q & 31) * a / 32;
    d[i] = (std::uint16_t)((dr << rs) | (dg << 5) | db);
  }
}

void MaskHalvePlain(std::uint16_t* d, const std::uint16_t* m, int n, std::uint16_t h) {
  // h should have each channel's lowest bit clear (0xF7DE for 5-6-5), or the shift would carry
  // that bit into the channel below.
  for (int i = 0; i < n; ++i) d[i] = (std::uint16_t)((d[i] & m[i]) | (((d[i] & ~m[i]) & h) >> 1));
}

ZR5_NO_COVERAGE void CopyKeyedPlain(std::uint16_t* d, const std::uint16_t* s, int n, std::uint16_t key) {
  for (int i = 0; i < n; ++i) {
    const std::uint16_t p = s[i];
    d[i] = p == key ? d[i] : p;
  }
}

constexpr PixelRows kPlain{FillPlain, BlendPlain, ScalePlain, TintPlain, DarkenPlain, MaskHalvePlain, CopyKeyedPlain};

}  // namespace

// The wide forms live in PixelRowsWide.cpp.
const PixelRows* WidePixelRowsIfBuilt();

const PixelRows& PlainPixelRows() { return kPlain; }

// The processor is asked first, so the wide table is never handed out where its instructions would
// fault.
const PixelRows* WidePixelRows() { return CpuHasAvx2() ? WidePixelRowsIfBuilt() : nullptr; }

const PixelRows& ActivePixelRows() {
  static const PixelRows& active = WidePixelRows() ? *WidePixelRows() : kPlain;
  return active;
}

}  // namespace plat
