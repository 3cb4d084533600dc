#include "platform/Bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/NoCoverage.h"

namespace plat {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

std::uint16_t U16(const std::uint8_t* p) { return (std::uint16_t)(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return (std::uint32_t)p[0] | ((std::uint32_t)p[1] << 8) | ((std::uint32_t)p[2] << 16) | ((std::uint32_t)p[3] << 24);
}

// One channel of a bit-field mask: where it lies and how wide it is.
struct Field {
  int shift = 0, bits = 0;
  std::uint32_t mask = 0;
  bool Set(std::uint32_t m) {
    mask = m;
    if (!m) return true;
    shift = std::countr_zero(m);
    bits = std::popcount(m);
    return std::countr_one(m >> shift) == bits;  // contiguous
  }
  // The channel as 8 bits, the low bits filled by repeating the high ones.
  unsigned Get(std::uint32_t px) const {
    if (!mask) return 0;
    unsigned v = (px & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    unsigned out = 0;
    for (int have = 0; have < 8; have += bits) out = (out << bits) | v;
    return (out >> ((bits * ((8 + bits - 1) / bits)) - 8)) & 0xFF;
  }
};

// Writes a pixel of DIB row y (bottom-up or top-down) at column x.
struct RowWriter {
  Surface& dst;
  const DibInfo& info;
  std::uint16_t* Row(int y) const { return dst.Row(info.topDown ? y : info.height - 1 - y); }
};

BmpStatus DecodeRle(const DibInfo& info, const std::uint8_t* bits, std::size_t size, const std::uint16_t* pal,
                    Surface& dst) {
  const bool four = info.compression == kRle4;
  RowWriter w{dst, info};
  int x = 0, y = 0;
  std::size_t i = 0;
  // Runs that reach past the row's end are cut there, as the window system and the
  // common viewers do (encoders write such runs); a run below the last row is refused.
  auto put = [&](unsigned index) {
    if (x < info.width) w.Row(y)[x++] = pal[index & 0xFF];
  };
  while (i + 1 < size) {
    const unsigned count = bits[i], value = bits[i + 1];
    i += 2;
    if (count) {
      if (y >= info.height) return BmpStatus::BadRle;
      for (unsigned k = 0; k < count; ++k) put(four ? ((k & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return BmpStatus::Ok;
    } else if (value == 2) {  // move right and up
      if (i + 1 >= size) return BmpStatus::Truncated;
      x += bits[i];
      y += bits[i + 1];
      i += 2;
      if (x > info.width || y > info.height) return BmpStatus::BadRle;
    } else {  // a run of literal pixels, padded to a whole word
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (i + bytes > size) return BmpStatus::Truncated;
      if (y >= info.height) return BmpStatus::BadRle;
      for (unsigned k = 0; k < value; ++k)
        put(four ? ((k & 1) ? bits[i + k / 2] & 15 : bits[i + k / 2] >> 4) : bits[i + k]);
      i += (bytes + 1) & ~std::size_t{1};
    }
  }
  return BmpStatus::Ok;  // the data ended without an end mark: what was drawn stays
}

}  // namespace

const char* BmpStatusText(BmpStatus s) {
  switch (s) {
    case BmpStatus::Ok: return "ok";
    case BmpStatus::NotBmp: return "not a BMP file";
    case BmpStatus::Truncated: return "truncated";
    case BmpStatus::BadHeader: return "bad header";
    case BmpStatus::Unsupported: return "unsupported format";
    case BmpStatus::BadPalette: return "bad colour table";
    case BmpStatus::BadRle: return "bad run-length data";
  }
  return "?";
}

BmpStatus ParseDibHeader(const std::uint8_t* p, std::size_t size, DibInfo& out) {
  out = DibInfo{};
  if (!p || size < 4) return BmpStatus::Truncated;
  const std::uint32_t hs = U32(p);
  if (hs != 12 && (hs < 40 || hs > 124)) return BmpStatus::BadHeader;
  if (hs > size) return BmpStatus::Truncated;
  out.headerSize = hs;
  std::int64_t w, h;
  std::size_t entry = 4;  // bytes per colour-table entry
  std::uint32_t clrUsed = 0;
  if (hs == 12) {
    w = U16(p + 4);
    h = U16(p + 6);
    out.bitCount = U16(p + 10);
    entry = 3;
  } else {
    w = (std::int32_t)U32(p + 4);
    h = (std::int32_t)U32(p + 8);
    out.bitCount = U16(p + 14);
    out.compression = U32(p + 16);
    clrUsed = U32(p + 32);
  }
  if (w <= 0 || h == 0) return BmpStatus::BadHeader;
  out.topDown = h < 0;
  if (h < 0) h = -h;
  if (w > Surface::kMaxSide || h > Surface::kMaxSide || w * h > Surface::kMaxPixels) return BmpStatus::BadHeader;
  out.width = (int)w;
  out.height = (int)h;

  const int bpp = out.bitCount;
  switch (out.compression) {
    case kRgb:
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return BmpStatus::Unsupported;
      break;
    case kRle8:
      if (bpp != 8 || out.topDown) return BmpStatus::Unsupported;
      break;
    case kRle4:
      if (bpp != 4 || out.topDown) return BmpStatus::Unsupported;
      break;
    case kBitFields:
      if (bpp != 16 && bpp != 32) return BmpStatus::Unsupported;
      break;
    default:
      return BmpStatus::Unsupported;
  }

  std::size_t tableAt = hs;
  if (out.compression == kBitFields) {
    // A plain info header is followed by the three masks; the larger ones hold them.
    if (hs == 40) {
      if (size < 52) return BmpStatus::Truncated;
      tableAt = 52;
    }
    if (hs < 52 && hs != 40) return BmpStatus::BadHeader;
    for (int c = 0; c < 3; ++c) out.masks[c] = U32(p + 40 + 4 * c);
  } else if (bpp == 16) {
    out.masks[0] = 0x7C00, out.masks[1] = 0x03E0, out.masks[2] = 0x001F;
  } else if (bpp == 32) {
    out.masks[0] = 0xFF0000, out.masks[1] = 0xFF00, out.masks[2] = 0xFF;
  }

  if (bpp <= 8) {
    const std::uint32_t count = clrUsed ? clrUsed : (1u << bpp);
    if (count > 256) return BmpStatus::BadPalette;
    if (tableAt + count * entry > size) return BmpStatus::Truncated;
    out.paletteCount = (int)count;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = p + tableAt + i * entry;
      out.palette[i][0] = e[2];
      out.palette[i][1] = e[1];
      out.palette[i][2] = e[0];
    }
    out.rowsOffset = tableAt + count * entry;
  } else {
    out.rowsOffset = tableAt;
  }
  return BmpStatus::Ok;
}

BmpStatus ParsePackedDib(const std::uint8_t* data, std::size_t size, DibInfo& out, const std::uint8_t*& bits,
                         std::size_t& bitsSize) {
  const BmpStatus s = ParseDibHeader(data, size, out);
  if (s != BmpStatus::Ok) return s;
  // Above 8 bits a used-colour count still puts a table of that many entries
  // before the rows (the package reader gives 16-bit pictures one). Bit-field
  // masks after a plain info header lie at the start of that table.
  if (out.bitCount > 8 && out.headerSize >= 40) {
    const std::uint64_t table = std::uint64_t{out.headerSize} + 4ull * U32(data + 32);
    if (table > size) return BmpStatus::Truncated;
    out.rowsOffset = std::max<std::size_t>(out.rowsOffset, (std::size_t)table);
  }
  if (out.rowsOffset > size) return BmpStatus::Truncated;
  bits = data + out.rowsOffset;
  bitsSize = size - out.rowsOffset;
  return BmpStatus::Ok;
}

BmpStatus ParseBmpFile(const std::uint8_t* data, std::size_t size, DibInfo& out, const std::uint8_t*& info,
                       std::size_t& infoSize, const std::uint8_t*& bits, std::size_t& bitsSize) {
  if (!data || size < 14) return size >= 2 && data[0] == 'B' && data[1] == 'M' ? BmpStatus::Truncated : BmpStatus::NotBmp;
  if (U16(data) != 19778) return BmpStatus::NotBmp;
  const std::uint32_t offBits = U32(data + 10);
  if (offBits < 14 + 12 || offBits > size) return BmpStatus::BadHeader;
  info = data + 14;
  infoSize = offBits - 14;
  bits = data + offBits;
  bitsSize = size - offBits;
  return ParseDibHeader(info, infoSize, out);
}

BmpStatus CheckDibRows(const DibInfo& info, std::size_t size) {
  if (info.compression == kRle8 || info.compression == kRle4) return BmpStatus::Ok;
  if (info.width <= 0 || info.height <= 0) return BmpStatus::BadHeader;
  const std::size_t stride = (((std::size_t)info.width * info.bitCount + 31) / 32) * 4;
  const std::size_t used = ((std::size_t)info.width * info.bitCount + 7) / 8;
  // The last row may lack its padding.
  return (std::size_t)(info.height - 1) * stride + used > size ? BmpStatus::Truncated : BmpStatus::Ok;
}

namespace {

// The rows of an uncompressed picture, pixel by pixel: which of them a picture takes
// is decided by the caller, once a row.
ZR5_NO_COVERAGE void PaletteRow1(std::uint16_t* d, const std::uint8_t* s, int n, const std::uint16_t* pal) {
  for (int x = 0; x < n; ++x) d[x] = pal[(s[x >> 3] >> (7 - (x & 7))) & 1];
}
ZR5_NO_COVERAGE void PaletteRow4(std::uint16_t* d, const std::uint8_t* s, int n, const std::uint16_t* pal) {
  for (int x = 0; x < n; ++x) d[x] = pal[(x & 1) ? s[x >> 1] & 15 : s[x >> 1] >> 4];
}
ZR5_NO_COVERAGE void PaletteRow8(std::uint16_t* d, const std::uint8_t* s, int n, const std::uint16_t* pal) {
  for (int x = 0; x < n; ++x) d[x] = pal[s[x]];
}
// As PixelFormat::FromColor, which is not inlined here.
ZR5_NO_COVERAGE void ColourRow24(std::uint16_t* d, const std::uint8_t* s, int n, const PixelFormat& fmt) {
  const unsigned rShift = fmt.b565 ? 11 : 10, gDrop = fmt.b565 ? 2 : 3;
  for (int x = 0; x < n; ++x) {
    const unsigned r = s[3 * x + 2], g = s[3 * x + 1], b = s[3 * x];
    d[x] = (std::uint16_t)(((r >> 3) << rShift) | ((g >> gDrop) << 5) | (b >> 3));
  }
}
// Pixels of `Bytes` bytes whose channels the three fields pick.
template <int Bytes>
ZR5_NO_COVERAGE void FieldRow(std::uint16_t* d, const std::uint8_t* s, int n, const Field* f, const PixelFormat& fmt) {
  for (int x = 0; x < n; ++x) {
    const std::uint32_t px = Bytes == 2 ? U16(s + 2 * x) : U32(s + 4 * x);
    d[x] = fmt.FromColor(RGB(f[0].Get(px), f[1].Get(px), f[2].Get(px)));
  }
}

}  // namespace

BmpStatus DecodeDibRows(const DibInfo& info, const std::uint8_t* bits, std::size_t size, Surface& dst) {
  if (!dst.Valid() || dst.Width() < info.width || dst.Height() < info.height) return BmpStatus::BadHeader;
  const PixelFormat& fmt = dst.Format();
  std::uint16_t pal[256] = {};
  for (int i = 0; i < info.paletteCount; ++i)
    pal[i] = fmt.FromColor(RGB(info.palette[i][0], info.palette[i][1], info.palette[i][2]));
  if (info.compression == kRle8 || info.compression == kRle4) return DecodeRle(info, bits, size, pal, dst);

  const int bpp = info.bitCount;
  const std::size_t stride = (((std::size_t)info.width * bpp + 31) / 32) * 4;
  if (!bits || CheckDibRows(info, size) != BmpStatus::Ok) return BmpStatus::Truncated;

  Field f[3];
  for (int c = 0; c < 3; ++c)
    if (!f[c].Set(info.masks[c])) return BmpStatus::Unsupported;
  const bool same16 = bpp == 16 && info.masks[0] == fmt.red && info.masks[1] == fmt.green && info.masks[2] == fmt.blue;
  RowWriter w{dst, info};
  for (int y = 0; y < info.height; ++y) {
    const std::uint8_t* s = bits + (std::size_t)y * stride;
    std::uint16_t* d = w.Row(y);
    const int n = info.width;
    switch (bpp) {
      case 1: PaletteRow1(d, s, n, pal); break;
      case 4: PaletteRow4(d, s, n, pal); break;
      case 8: PaletteRow8(d, s, n, pal); break;
      case 24: ColourRow24(d, s, n, fmt); break;
      case 16:
        if (same16)
          std::memcpy(d, s, (std::size_t)n * 2);
        else
          FieldRow<2>(d, s, n, f, fmt);
        break;
      case 32: FieldRow<4>(d, s, n, f, fmt); break;
    }
  }
  return BmpStatus::Ok;
}

std::vector<std::uint8_t> EncodeBmp16(const Surface& s) {
  if (!s.Valid()) return {};
  const std::uint32_t stride = ((std::uint32_t)s.Width() * 2 + 3) & ~3u;
  const std::uint32_t offBits = 14 + 40 + 12;
  const std::uint32_t total = offBits + stride * (std::uint32_t)s.Height();
  // Written in place (the rows' padding stays 0): a frame is half a megabyte.
  std::vector<std::uint8_t> out(total);
  std::uint8_t* at = out.data();
  auto u16 = [&](std::uint32_t v) {
    *at++ = (std::uint8_t)v;
    *at++ = (std::uint8_t)(v >> 8);
  };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  u16(19778); u32(total); u32(0); u32(offBits);
  u32(40); u32((std::uint32_t)s.Width()); u32((std::uint32_t)s.Height()); u16(1); u16(16);
  u32(kBitFields); u32(stride * (std::uint32_t)s.Height()); u32(2835); u32(2835); u32(0); u32(0);
  u32(s.Format().red); u32(s.Format().green); u32(s.Format().blue);
  for (int y = s.Height() - 1; y >= 0; --y) {
    const std::uint16_t* row = s.Row(y);
    if constexpr (std::endian::native == std::endian::little) {
      // The pixels' bytes are the file's already: a row at once (a test run saves
      // many frames, and a byte at a time costs the sanitizers a check each).
      std::memcpy(at, row, static_cast<std::size_t>(s.Width()) * 2);
    } else {
      for (int x = 0; x < s.Width(); ++x) {
        at[2 * x] = (std::uint8_t)row[x];
        at[2 * x + 1] = (std::uint8_t)(row[x] >> 8);
      }
    }
    at += stride;
  }
  return out;
}

}  // namespace plat
