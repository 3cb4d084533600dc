// Blending of 16-bit pixel rows in the display's layout (g_EnvironmentData).
// The row family works in two parts, as the game's packed code did: the first
// groups of four pixels take each channel apart and weight it out of 256; the
// one to three pixels left over use the spread-pixel method at 32 levels
// (alpha / 8). Results are exact to the bit in both parts.
#pragma once

#include <cstdint>

#include "platform/Surface.h"
#include "platform/WinTypes.h"

// With a source: (d * (255 - a) + s * a) >> 8 per channel; without: (d * a) >> 8.
void BlendRowAlphaRow(WORD* d, const WORD* s, const BYTE* alpha, int n);
// (d * (255 - a) + c * a) >> 8 with a from the alpha row.
void BlendRowColorAlphaRow(WORD* d, WORD colour, const BYTE* alpha, int n);
// (d * (255 - a) + c * a) >> 8 with one alpha.
void BlendRowColor(WORD* d, WORD colour, int alpha, int n);
// With a source: (d * (256 - a) + s * a) >> 8 with one alpha of 0 to 256; without: (d * a) >> 8.
void BlendRowSrcAlpha(WORD* d, const WORD* s, int alpha, int n);

// Halves the destination where the mask pixel is 0 and keeps it where it is all
// ones: (d and m) or (((d and not m) and h) >> 1). maskRect is the part of the
// mask (maskPitch bytes a row) drawn at (x, y); it is cut to the surface.
void AsmDrawHalfShadow(DDSURFACEDESC2* desc, int x, int y, const WORD* maskBits, const RECT* maskRect, int maskPitch,
                       BOOL b565);

// The blue channel of every pixel scaled to 0-248: (p and 0x1F) << 3, row by row.
void ExtractBlueChannel(const DDSURFACEDESC2* desc, WORD* out, int width, int height);

// Row kernels of the picture drawing.
// (picture * level + destination * (32 - level)) >> 5 per channel, level 0 to 32.
void AlphaRow32(WORD* d, const WORD* s, int n, int level, bool keyed, WORD key);
// ((d and h) >> 1) + ((s and h) >> 1).
void ShadowRow(WORD* d, const WORD* s, int n, bool keyed, WORD key);
// The spread-pixel blend of two pixels at 32 levels (a of 0 to 32 weights q2).
WORD SpreadBlend(WORD p1, WORD p2, int a);
// The fade of a row toward a colour: (s * level + colour * (32 - level)) >> 5 per
// channel, level 0 to 32, into d (which may be s). The channels stay apart by
// spreading each pixel over 32 bits with spreadMask: red and blue in the low half,
// green in the high half (any 16-bit layout whose masks are given so). Four pixels
// go at a step as one 64-bit value, the one to three left one at a time; a layout
// whose channels would reach each other four at a time goes one at a time throughout.
void FadeRow(WORD* d, const WORD* s, int n, WORD colour, int level, DWORD spreadMask);
