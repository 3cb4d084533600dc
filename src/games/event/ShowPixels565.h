// The RGB 565 pixel arithmetic of the transition effect's computed kinds: the
// per-channel blend with weights out of 32 (a pixel at a time, and a row at a
// time four pixels to a 64-bit word, as packed 16-bit lanes), and the colour
// triple (lightness, saturation, hue code) that the colour morph works in.
// Both blend paths give the same pixel for the same weights.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// Weights of the blend from a first pixel toward a second, per channel (0 to 32:
// 0 keeps the first, 32 takes the second).
struct SpecWeights {
  int red = 0, green = 0, blue = 0;
  static SpecWeights All(int a) { return SpecWeights{a, a, a}; }
};

inline int SpecRed(WORD p) { return p >> 11; }
inline int SpecGreen(WORD p) { return (p >> 5) & 63; }
inline int SpecBlue(WORD p) { return p & 31; }
inline WORD SpecPixel(int r, int g, int b) { return static_cast<WORD>((r << 11) | (g << 5) | b); }

// The reference: (first * (32 - a) + second * a) / 32 in each channel's field,
// kept at most the field's maximum.
WORD SpecBlendPixel(WORD first, WORD second, const SpecWeights& w);

// out[i] = SpecBlendPixel(first[i], second[i], w); four pixels at a time, the
// rest one by one. out may be first or second.
void SpecBlendRow(WORD* out, const WORD* first, const WORD* second, int n, const SpecWeights& w);
// out[i] = SpecBlendPixel(first[i], colour, w).
void SpecBlendRowToColour(WORD* out, const WORD* first, WORD colour, int n, const SpecWeights& w);

// A pixel's colour triple: lightness 0 to 62, saturation 0 to 31, hue code 0 to 192.
struct SpecTriple {
  BYTE light = 0, sat = 0, hue = 0;
  bool operator==(const SpecTriple&) const = default;
};
SpecTriple SpecColorTriple(WORD pixel);
// The pixel of a triple (green's lowest bit 0).
WORD SpecTriplePixel(const SpecTriple& c);
