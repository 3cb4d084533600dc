// The per-pixel row kernels behind the fills, blends, tints and masks of 16-bit
// pixels. Each exists in a plain form, which defines the result, and, where the
// processor has 256-bit integer registers, a wide form that gives the very same
// pixels sixteen at a time. The wide forms are chosen once, at first use.
//
// Every kernel works on n pixels from the pointers it is given (any alignment) and
// touches nothing past them.
#pragma once

#include <cstdint>

#include "platform/Surface.h"
#include "platform/WinTypes.h"

namespace plat {

// The colour a tint adds, each channel cut to 5 bits.
struct TintColour {
  unsigned red = 0, green = 0, blue = 0;
};

struct PixelRows {
  // n copies of the pixel.
  void (*Fill)(std::uint16_t* d, int n, std::uint16_t pixel);
  // Per channel, with channels taken apart by the format's masks (red shifted down by
  // 11 for 5-6-5, by 10 for 5-5-5):
  //   (d * (total - a) + s * a) >> 8, the sum saturating at 0xFFFF,
  // s from the row s, or the pixel colour when s is null; a from the row alpha, or
  // alpha when that is null. total is 255 or 256 and a at most total.
  void (*Blend)(std::uint16_t* d, const std::uint16_t* s, std::uint16_t colour, const BYTE* alpha,
                unsigned alphaConst, unsigned total, int n, const PixelFormat& format);
  // (d * a) >> 8 per channel, a from the row alpha or alphaConst (at most 256).
  void (*Scale)(std::uint16_t* d, const BYTE* alpha, unsigned alphaConst, int n, const PixelFormat& format);
  // Each channel of s halved plus the tint's, clamped to the channel's maximum, into
  // d; where keyed and s is the key, d stays.
  void (*Tint)(std::uint16_t* d, const std::uint16_t* s, int n, bool b565, TintColour tint, bool keyed,
               std::uint16_t key);
  // The brightness mask: a = the largest of s's red, green (its top five bits) and
  // blue, 0 when 4 or less; every channel of d becomes channel * a / 32.
  void (*Darken)(std::uint16_t* d, const std::uint16_t* s, int n, bool b565);
  // (d and m) or (((d and not m) and h) >> 1): kept under all-ones mask pixels,
  // halved under zero ones.
  void (*MaskHalve)(std::uint16_t* d, const std::uint16_t* m, int n, std::uint16_t h);
  // s into d, except where s is the key: there d stays.
  void (*CopyKeyed)(std::uint16_t* d, const std::uint16_t* s, int n, std::uint16_t key);
};

const PixelRows& PlainPixelRows();
// The wide forms, or null when the processor lacks them.
const PixelRows* WidePixelRows();
// The forms in use: the wide ones where the processor has them.
const PixelRows& ActivePixelRows();

}  // namespace plat
