// Reading of BMP files and packed device-independent bitmaps of every depth the
// window system accepts (1, 4 and 8 bits with a colour table, 16 bits 5-5-5 or
// with bit fields, 24 and 32 bits, RLE4 and RLE8, bottom-up and top-down rows),
// converted to a 16-bit surface; and writing a surface as a 16-bit BMP.
// Every size, count and offset is checked against the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Surface.h"

namespace plat {

enum class BmpStatus {
  Ok,
  NotBmp,       // no "BM" at the start of a file
  Truncated,    // a header, table or rows reach past the bytes given
  BadHeader,    // a size or offset that cannot be
  Unsupported,  // a depth or compression the window system does not take
  BadPalette,   // more than 256 colours
  BadRle,       // a run or a move below the image
};

const char* BmpStatusText(BmpStatus s);

struct DibInfo {
  int width = 0;
  int height = 0;  // rows, positive
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
  std::uint32_t masks[3] = {0, 0, 0};
  int paletteCount = 0;
  std::uint8_t palette[256][3] = {};  // red, green, blue
  std::size_t headerSize = 0;
  std::size_t rowsOffset = 0;  // where the rows start in a packed DIB
};

// The header and colour table at info (infoSize bytes: everything before the rows).
BmpStatus ParseDibHeader(const std::uint8_t* info, std::size_t infoSize, DibInfo& out);
// A packed DIB: header, table and rows in one block; bits and bitsSize give the rows.
BmpStatus ParsePackedDib(const std::uint8_t* data, std::size_t size, DibInfo& out, const std::uint8_t*& bits,
                         std::size_t& bitsSize);
// A BMP file image: the 14-byte file header, then header and table up to the pixel offset.
BmpStatus ParseBmpFile(const std::uint8_t* data, std::size_t size, DibInfo& out, const std::uint8_t*& info,
                       std::size_t& infoSize, const std::uint8_t*& bits, std::size_t& bitsSize);
// Checks that uncompressed rows fit in bitsSize bytes (run-length rows are
// checked while they are decoded).
BmpStatus CheckDibRows(const DibInfo& info, std::size_t bitsSize);
// Converts the rows into dst, which must be at least width by height.
BmpStatus DecodeDibRows(const DibInfo& info, const std::uint8_t* bits, std::size_t bitsSize, Surface& dst);

// A 16-bit BMP with bit fields of the surface's layout, bottom-up.
std::vector<std::uint8_t> EncodeBmp16(const Surface& s);

}  // namespace plat
