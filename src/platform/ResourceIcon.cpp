/*
 * Turns an icon group of a resource library into one image of ARGB pixels. LoadIconImage drives
 * it: ParseIconGroup reads the list of sizes, ChooseIcon picks an entry, and that entry's id leads
 * to a second resource for DecodeIconImage. The decoder patches the height in a copy of the image
 * so that the general bitmap parser can read it, then combines colour rows and mask. A failed
 * decode leaves the image empty.
 */
#include "platform/ResourceIcon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "platform/Bmp.h"
#include "platform/ByteView.h"

namespace plat {

namespace {

constexpr std::size_t kGroupHeader = 6, kGroupEntry = 14;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Rows are padded to whole 32-bit units: 17 pixels of 24 bits are 408 bits, so (408 + 31) / 32 =
// 13 units, or 52 bytes.
std::size_t Stride(int width, int bits) { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }

// Pixels narrower than a byte start at its high bits. The top byte of the result is filled only
// for 32-bit pixels and is 0 for the rest, so the caller supplies their alpha. An index past the
// palette gives black instead of a read beyond it.
std::uint32_t PixelAt(const DibInfo& info, const std::uint8_t* row, int x) {
  const auto fromPalette = [&](unsigned index) -> std::uint32_t {
    if (index >= static_cast<unsigned>(info.paletteCount)) return 0;
    return std::uint32_t{info.palette[index][0]} << 16 | std::uint32_t{info.palette[index][1]} << 8 |
           info.palette[index][2];
  };
  switch (info.bitCount) {
    case 1: return fromPalette((row[x / 8] >> (7 - x % 8)) & 1);
    case 4: return fromPalette((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case 8: return fromPalette(row[x]);
    case 24: return std::uint32_t{row[3 * x + 2]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
    default:
      return std::uint32_t{row[4 * x + 3]} << 24 | std::uint32_t{row[4 * x + 2]} << 16 |
             std::uint32_t{row[4 * x + 1]} << 8 | row[4 * x];
  }
}

}  // namespace

bool ParseIconGroup(std::span<const std::uint8_t> bytes, std::vector<IconGroupEntry>& out) {
  out.clear();
  const ByteView v(bytes);
  std::uint16_t reserved = 0, type = 0, count = 0;
  if (!v.U16(0, reserved) || !v.U16(2, type) || !v.U16(4, count) || reserved != 0 || type != 1 || count == 0)
    return false;
  // This one test covers every entry, so the reads in the loop need no checks. Two images need 6 +
  // 2 * 14 = 34 bytes.
  if (!v.Has(kGroupHeader, std::uint64_t{count} * kGroupEntry)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at = kGroupHeader + kGroupEntry * i;
    IconGroupEntry e;
    std::uint8_t w = 0, h = 0;
    v.U8(at, w);
    v.U8(at + 1, h);
    // A size byte cannot hold 256, so 0 stands for it.
    e.width = w ? w : 256;
    e.height = h ? h : 256;
    v.U8(at + 2, e.colorCount);
    v.U16(at + 4, e.planes);
    v.U16(at + 6, e.bitCount);
    v.U32(at + 8, e.bytesInRes);
    v.U16(at + 12, e.id);
    out.push_back(e);
  }
  return true;
}

// For size 40 with widths 32 and 48, both score -8 and 48 wins by its width. On a full tie the
// earlier entry stays. The result points into entries, so that vector must outlive it unchanged.
const IconGroupEntry* ChooseIcon(const std::vector<IconGroupEntry>& entries, int size) {
  const IconGroupEntry* best = nullptr;
  const auto rank = [size](const IconGroupEntry& e) {
    // Nearer is better; at the same distance larger, then deeper.
    return std::make_tuple(-std::abs(e.width - size), e.width, e.bitCount);
  };
  for (const IconGroupEntry& e : entries)
    if (best == nullptr || rank(e) > rank(*best)) best = &e;
  return best;
}

bool DecodeIconImage(std::span<const std::uint8_t> bytes, IconImage& out) {
  out = IconImage{};
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
    return false;
  // The header counts the colour rows and the mask rows together: read it as
  // the colour rows' own header.
  std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
  std::uint32_t headerSize = 0, doubled = 0;
  ByteView v(image);
  if (!v.U32(0, headerSize) || headerSize < 40 || !v.U32(8, doubled)) return false;
  // A 32 by 32 icon has 64 here, which gives 32 rows. Zero and negative heights are refused.
  const auto height = static_cast<std::int32_t>(doubled) / 2;
  if (height <= 0) return false;
  for (int i = 0; i < 4; ++i) image[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (8 * i));

  DibInfo info;
  const std::uint8_t* bits = nullptr;
  std::size_t bitsSize = 0;
  if (ParsePackedDib(image.data(), image.size(), info, bits, bitsSize) != BmpStatus::Ok) return false;
  const int bpp = info.bitCount;
  if (info.compression != 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) return false;
  const std::size_t colourStride = Stride(info.width, bpp), maskStride = Stride(info.width, 1);
  const std::size_t colourBytes = colourStride * static_cast<std::size_t>(info.height);
  // Also keeps the subtraction in the mask test from wrapping round.
  if (colourBytes > bitsSize) return false;
  // An image without its mask is opaque (32-bit images carry their own alpha).
  const bool hasMask = bitsSize - colourBytes >= maskStride * static_cast<std::size_t>(info.height);

  // A 32-bit image whose alpha is all zero is an old one that relies on its mask.
  bool ownAlpha = false;
  // Rows of 32-bit pixels have no padding, so every fourth byte from offset 3 is an alpha byte,
  // and one that is not zero settles it.
  if (bpp == 32)
    for (std::size_t i = 3; i < colourBytes && !ownAlpha; i += 4) ownAlpha = bits[i] != 0;

  out.width = info.width;
  out.height = info.height;
  out.argb.resize(static_cast<std::size_t>(info.width) * info.height);
  for (int y = 0; y < info.height; ++y) {
    const int src = info.topDown ? y : info.height - 1 - y;
    const std::uint8_t* row = bits + colourStride * src;
    const std::uint8_t* mask = bits + colourBytes + maskStride * src;
    for (int x = 0; x < info.width; ++x) {
      const std::uint32_t px = PixelAt(info, row, x);
      const bool clear = hasMask && (mask[x / 8] >> (7 - x % 8) & 1);
      // The image's own alpha wins over the mask; otherwise a set mask bit means transparent.
      const std::uint32_t alpha = ownAlpha ? px >> 24 : clear ? 0 : 0xFF;
      out.argb[static_cast<std::size_t>(y) * info.width + x] = alpha << 24 | (px & 0xFFFFFF);
    }
  }
  return true;
}

bool LoadIconImage(const ResourceLibrary& lib, const ResId& group, int size, IconImage& out) {
  std::span<const std::uint8_t> data;
  std::vector<IconGroupEntry> entries;
  if (!lib.LoadData(RT_GROUP_ICON, group, data) || !ParseIconGroup(data, entries)) return false;
  const IconGroupEntry* chosen = ChooseIcon(entries, size);
  std::span<const std::uint8_t> image;
  return chosen && lib.LoadData(RT_ICON, chosen->id, image) && DecodeIconImage(image, out);
}

}  // namespace plat
