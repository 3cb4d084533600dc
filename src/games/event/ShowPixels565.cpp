/*
 * Blends RGB 565 pixels and converts them to and from a lightness, saturation and hue triple. The
 * row functions clamp the weights once, take four pixels at a time as 16-bit lanes of one 64-bit
 * word, and give the remaining pixels to the single-pixel blend. The triple functions work with
 * five bits per channel and integer division, so a pixel taken there and back may come out
 * slightly darker or lighter.
 */
#include "games/event/ShowPixels565.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kPixLanes5 = 0x001F001F001F001FULL;
constexpr std::uint64_t kPixLanes6 = 0x003F003F003F003FULL;

// One channel of four packed pixels blended: every lane's product stays within
// its 16 bits (63 * 32 at most), so the lanes never carry into each other.
inline std::uint64_t PixLaneBlend(std::uint64_t a, std::uint64_t b, int w, std::uint64_t mask) {
  // The shift also pushes the low bits of each lane into the top of the lane below; the mask
  // removes them. With a = 10, b = 20 and w = 8 a lane gives (240 + 160) >> 5 = 12.
  const std::uint64_t mixed = (a * static_cast<std::uint64_t>(32 - w) + b * static_cast<std::uint64_t>(w)) >> 5;
  return mixed & mask;
}

inline std::uint64_t PixBlend4(std::uint64_t first, std::uint64_t second, const SpecWeights& w) {
  // Shifting the whole word brings bits of the neighbouring pixel into each lane, so the channel
  // is masked before it is multiplied.
  const std::uint64_t r = PixLaneBlend((first >> 11) & kPixLanes5, (second >> 11) & kPixLanes5, w.red, kPixLanes5);
  const std::uint64_t g = PixLaneBlend((first >> 5) & kPixLanes6, (second >> 5) & kPixLanes6, w.green, kPixLanes6);
  const std::uint64_t b = PixLaneBlend(first & kPixLanes5, second & kPixLanes5, w.blue, kPixLanes5);
  return (r << 11) | (g << 5) | b;
}

inline std::uint64_t PixLoad4(const WORD* p) {
  std::uint64_t v = 0;
  // Pixel 0 ends in the lowest lane whatever the machine's byte order, and p needs no 8-byte
  // alignment. PixStore4 unpacks in the same order.
  for (int i = 3; i >= 0; --i) v = (v << 16) | p[i];
  return v;
}

inline void PixStore4(WORD* p, std::uint64_t v) {
  for (int i = 0; i < 4; ++i, v >>= 16) p[i] = static_cast<WORD>(v);
}

SpecWeights PixClampWeights(const SpecWeights& w) {
  // The lane arithmetic needs weights from 0 to 32: a negative factor would turn into a huge
  // unsigned one and spill across the lanes.
  return SpecWeights{std::clamp(w.red, 0, 32), std::clamp(w.green, 0, 32), std::clamp(w.blue, 0, 32)};
}

int PixMix(int a, int b, int w, int max) { return std::min((a * (32 - w) + b * w) / 32, max); }

}  // namespace

WORD SpecBlendPixel(WORD first, WORD second, const SpecWeights& weights) {
  const SpecWeights w = PixClampWeights(weights);
  return SpecPixel(PixMix(SpecRed(first), SpecRed(second), w.red, 31),
                   PixMix(SpecGreen(first), SpecGreen(second), w.green, 63),
                   PixMix(SpecBlue(first), SpecBlue(second), w.blue, 31));
}

void SpecBlendRow(WORD* out, const WORD* first, const WORD* second, int n, const SpecWeights& weights) {
  const SpecWeights w = PixClampWeights(weights);
  int i = 0;
  // Both inputs are loaded before the store, which is what lets out be the same row as first or
  // second.
  for (; i + 4 <= n; i += 4) PixStore4(out + i, PixBlend4(PixLoad4(first + i), PixLoad4(second + i), w));
  for (; i < n; ++i) out[i] = SpecBlendPixel(first[i], second[i], w);
}

void SpecBlendRowToColour(WORD* out, const WORD* first, WORD colour, int n, const SpecWeights& weights) {
  const SpecWeights w = PixClampWeights(weights);
  // The multiplication repeats the colour in all four lanes: 0x1234 becomes 0x1234123412341234.
  const std::uint64_t c = colour * 0x0001000100010001ULL;
  int i = 0;
  for (; i + 4 <= n; i += 4) PixStore4(out + i, PixBlend4(PixLoad4(first + i), c, w));
  for (; i < n; ++i) out[i] = SpecBlendPixel(first[i], colour, w);
}

// ---------------------------------------------------------------------------
// The colour triple

namespace {

enum PixChannel { kPixRed, kPixGreen, kPixBlue };

}  // namespace

SpecTriple SpecColorTriple(WORD pixel) {
  const int r = pixel >> 11, g = (pixel >> 6) & 31, b = pixel & 31;
  // The largest, middle and smallest channel, and which channel the first two are.
  int mx, md, mn;
  PixChannel big, mid;
  if (r < g) {
    if (g < b) {
      mx = b, md = g, mn = r, big = kPixBlue, mid = kPixGreen;
    } else if (r < b) {
      mx = g, md = b, mn = r, big = kPixGreen, mid = kPixBlue;
    } else {
      mx = g, md = r, mn = b, big = kPixGreen, mid = kPixRed;
    }
  } else if (r < b) {
    mx = b, md = r, mn = g, big = kPixBlue, mid = kPixRed;
  } else if (b <= g) {
    mx = r, md = g, mn = b, big = kPixRed, mid = kPixGreen;
  } else {
    mx = r, md = b, mn = g, big = kPixRed, mid = kPixBlue;
  }
  const int light = mx + mn;
  // Brought to the middle lightness.
  const auto norm = [light](int v) {
    // Scales the channels so that largest and smallest add up to about 31. Red 20, green 10, blue
    // 0 have lightness 20 and become 31, 15 and 0.
    if (light == 32) return v;
    if (light < 32) return v * 31 / light;
    return (v - 31) * 31 / (62 - light) + 31;
  };
  int mx2 = 16, md2 = 16, mn2 = 16;
  // Black (0) and white (62) would divide by zero in norm; they keep the equal values 16 and so
  // get saturation 0.
  if (light != 0 && light != 62) mx2 = norm(mx), md2 = norm(md), mn2 = norm(mn);
  const int sat = mx2 - mn2;
  int pos;
  if (sat == 0)
    pos = 0;
  else if (sat == 31 || md2 == 16)
    pos = md2;
  else
    pos = (md2 - 16) * 31 / sat + 16;
  if (pos > 40) pos = 31;
  int hue = 0;
  switch (big) {
    // Red sits at 0 (and 192), green at 64 and blue at 128; pos is the distance from the largest
    // channel toward the middle one. The pixel 20, 10, 0 gets hue 15.
    case kPixRed: hue = mid == kPixGreen ? pos : 192 - pos; break;
    case kPixGreen: hue = mid == kPixBlue ? 64 + pos : 64 - pos; break;
    case kPixBlue: hue = mid == kPixRed ? 128 + pos : 128 - pos; break;
  }
  return SpecTriple{static_cast<BYTE>(light), static_cast<BYTE>(sat), static_cast<BYTE>(hue & 0xFF)};
}

WORD SpecTriplePixel(const SpecTriple& c) {
  const int sat = c.sat, light = c.light;
  // Low and high lie evenly about the middle: saturation 31 gives 0 and 31, saturation 11 gives 10
  // and 21.
  const int low = (31 - sat) / 2, high = 31 - low;
  int hue = c.hue;
  // The hue codes form a circle, so 192 is red again.
  if (hue >= 192) hue = 0;
  const auto middle = [sat](int v) { return v <= 16 ? 16 - (16 - v) * sat / 31 : (v - 16) * sat / 31 + 16; };
  int r = 0, g = 0, b = 0;
  switch (hue / 32) {
    // Each sector of 32 codes fixes which channel is high and which low. Hue 100 falls in sector
    // 3: blue high, red low, green from middle(28).
    case 0: r = high, b = low, g = middle(hue); break;
    case 1: g = high, b = low, r = middle(64 - hue); break;
    case 2: g = high, r = low, b = middle(hue - 64); break;
    case 3: b = high, r = low, g = middle(128 - hue); break;
    case 4: b = high, g = low, r = middle(hue - 128); break;
    default: r = high, g = low, b = middle(192 - hue); break;
  }
  const auto lit = [light](int v) {
    // Lightness 32 changes nothing, less scales toward 0 and more moves toward 31: v = 20 at
    // lightness 48 becomes 20 + 11 * 16 / 32 = 25.
    if (light < 32) v = v * light / 32;
    else if (light > 32) v += (31 - v) * (light - 32) / 32;
    return std::clamp(v, 0, 31);
  };
  return static_cast<WORD>((lit(r) << 11) | (lit(g) << 6) | lit(b));
}
