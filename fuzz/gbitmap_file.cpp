// The bitmap class's BMP reader: every file either loads or fails with its error,
// and a loaded image converts, masks, draws and saves without reading outside it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "FuzzSeeds.h"
#include "fixtures/BmpWriter.h"
#include "joinwell/GBitmap.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  const std::vector<COLORREF> pal = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)};
  Bytes zeroSize = BmpDirect(3, 2, 24, std::vector<COLORREF>(6, RGB(0, 255, 0)));
  PutU32(zeroSize, 14 + 20, 0);
  // Pixels naming the last colour of a table and one past it; a full table of 256
  // colours and one that says 257; the pixels' offset at the file's end and one past;
  // a pixel size one byte short of the rows.
  const Bytes pastTable = BmpIndexed(4, 2, 4, pal, {0, 1, 2, 3, 2, 1, 0, 3});
  std::vector<COLORREF> full(256);
  for (std::size_t i = 0; i < full.size(); ++i) full[i] = RGB(i, 255 - i, i / 2);
  const Bytes fullTable = BmpIndexed(2, 2, 8, full, {0, 255, 255, 0});
  Bytes tooMany = fullTable;
  PutU32(tooMany, 14 + 32, 257);
  Bytes atEnd = pastTable, pastEnd = pastTable, shortRows = BmpIndexed(9, 2, 4, pal, std::vector<std::uint8_t>(18, 2));
  PutU32(atEnd, 10, static_cast<std::uint32_t>(atEnd.size()));
  PutU32(pastEnd, 10, static_cast<std::uint32_t>(pastEnd.size() + 1));
  PutU32(shortRows, 14 + 20, 2 * 8 - 1);
  return {pastTable, fullTable, tooMany, atEnd, pastEnd, shortRows,
          BmpIndexed(5, 3, 8, pal, std::vector<std::uint8_t>(15, 1)),
          BmpIndexed(9, 2, 4, pal, std::vector<std::uint8_t>(18, 2)),
          BmpIndexed(17, 2, 1, pal, std::vector<std::uint8_t>(34, 1)),
          BmpDirect(3, 3, 16, std::vector<COLORREF>(9, RGB(8, 16, 24))),
          zeroSize,
          BmpDirect(2, 2, 32, std::vector<COLORREF>(4, RGB(1, 2, 3)), false, true)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = FuzzTempFile("gbitmap.bmp");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  CGBitmap bm;
  const bool loaded = bm.LoadFile(path.c_str());
  // Removed each time: rewriting a file cut to nothing makes the file system write it out.
  std::remove(path.c_str());
  if (!loaded) return 0;
  bm.MakeKeyMask(POINT{0, 0});
  std::vector<std::uint16_t> pixels(16 * 16);
  HDC dc = plat::CreatePixelDC(plat::PixelView{pixels.data(), 32, 16, 16, RECT{0, 0, 16, 16}, false});
  bm.Draw(dc, nullptr, nullptr);
  const RECT all{0, 0, 16, 16};
  bm.StretchDrawTransparent(dc, POINT{0, 0}, &all, nullptr);
  DeleteDC(dc);
  // (SaveFile writes through the atomic file write: its own tests cover it.)
  CGBitmap back;
  back.Create(4, 4, 24);
  back.BlendRect(bm, 1, 1, nullptr, POINT{0, 0}, 128);
  bm.To16Bit();
  bm.MakeKeyMask(POINT{0, 0});
  return 0;
}
