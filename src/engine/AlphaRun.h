// The alpha-run blends of the TGL frame files: one run of source colours with an
// 8-bit opacity each, blended onto 16-bit pixel memory. Per channel
// (destination * (255 - a) + source * a) >> 8, so 255 is full scale and an opaque
// pixel comes out one step darker in a channel that is not 0. Every pixel of the
// run is treated alike.
//
// Source colours are little-endian 16-bit values in the layout b565 names; they
// lie inside a file image and need not be aligned, so they are passed as bytes.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

void BlendAlphaRun(WORD* dst, const BYTE* colours, const BYTE* alpha, int count, BOOL b565);
// The opacity first becomes (a * level) >> 8.
void BlendAlphaRunLevel(WORD* dst, const BYTE* colours, const BYTE* alpha, int count, int level, BOOL b565);
// The source becomes its grey value (76 R + 151 G5 + 28 B) >> 8 (G5: green's top five bits).
void BlendAlphaRunGrey(WORD* dst, const BYTE* colours, const BYTE* alpha, int count, BOOL b565);
// The source is first moved toward the tint by level: (c * (255 - L) + t * L) >> 8
// on five-bit channels, green doubled again in 5-6-5.
void BlendAlphaRunTint(WORD* dst, const BYTE* colours, const BYTE* alpha, int count, COLORREF tint, int level,
                       BOOL b565);
// 32-bit blue, green, red, opacity pixels over 32-bit destination pixels (the
// destination's fourth byte becomes 0).
void BlendAlphaRun32(BYTE* dst, const BYTE* src, int count);

// The 16-bit layout conversions of the frame files: toward 5-6-5 the lowest green
// bit repeats the highest blue bit ((v & 0x7FF0) << 1 | (v & 0x1F)); toward 5-5-5
// ((v >> 1) & 0x7FE0) | (v & 0x1F).
inline WORD Layout555To565(WORD v) { return static_cast<WORD>(((v & 0x7FF0) << 1) | (v & 0x1F)); }
inline WORD Layout565To555(WORD v) { return static_cast<WORD>(((v >> 1) & 0x7FE0) | (v & 0x1F)); }

// A COLORREF in a frame file's layout: the top five bits of each channel (red at
// 11 or 10, green at 6 or 5, blue at 0).
WORD FrameFileColour(COLORREF c, BOOL b565);
