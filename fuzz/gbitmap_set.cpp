// The bitmap class's set-file reader: every set and image index of any file
// either loads an image or fails, without reading outside the file.
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "fixtures/BmpWriter.h"
#include "joinwell/GBitmap.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  const Bytes a = PackedDib(BmpDirect(2, 2, 24, std::vector<COLORREF>(4, RGB(255, 0, 0))));
  const Bytes b = PackedDib(BmpIndexed(3, 1, 4, {RGB(0, 0, 255), RGB(0, 255, 0)}, {0, 1, 0}));
  const Bytes c = PackedDib(BmpDirect(1, 3, 16, std::vector<COLORREF>(3, RGB(0, 255, 0))));
  return {BitmapSetFile({{a}, {a, b, c}}), BitmapSetFile({{b, c}, {}, {a}})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CMemFile file(std::vector<std::uint8_t>(data, data + size));
  CGBitmap bm;
  for (int set = -1; set < 4; ++set)
    for (int image = -1; image < 4; ++image)
      if (bm.LoadFromSet(file, set, image)) bm.To24Bit();
  return 0;
}
