// The BMP and packed-DIB reader: every input either loads or fails cleanly.
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/DibBmp.h"
#include "fixtures/BmpWriter.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  const std::vector<COLORREF> pal = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 10, 10), RGB(10, 200, 10)};
  const std::vector<std::uint8_t> idx = {0, 1, 2, 3, 3, 3, 2, 2, 1, 0, 0, 1, 2, 2, 2, 2, 3, 1, 0, 0, 1};
  std::vector<COLORREF> colours;
  for (auto i : idx) colours.push_back(pal[i]);
  std::vector<std::vector<std::uint8_t>> seeds = {
      BmpIndexed(7, 3, 1, {pal[0], pal[1]}, std::vector<std::uint8_t>(21, 1)),
      BmpIndexed(7, 3, 4, pal, idx),
      BmpIndexed(7, 3, 8, pal, idx),
      BmpIndexed(7, 3, 8, pal, idx, true),
      BmpIndexed(7, 3, 8, pal, idx, false, kBmpRgb, true),
      BmpIndexed(7, 3, 8, pal, idx, false, kBmpRle8),
      BmpIndexed(7, 3, 4, pal, idx, false, kBmpRle4),
      BmpDirect(7, 3, 16, colours),
      BmpDirect(7, 3, 16, colours, false, true),
      BmpDirect(7, 3, 24, colours),
      BmpDirect(7, 3, 32, colours, true),
      BmpDirect(7, 3, 32, colours, false, true),
  };
  // A palette of the most colours, its last used, and one of a colour more; a short
  // palette with indexes past its end.
  std::vector<COLORREF> full;
  for (int i = 0; i < 257; ++i) full.push_back(RGB(i, 255 - i, i / 2));
  seeds.push_back(BmpIndexed(4, 1, 8, std::vector<COLORREF>(full.begin(), full.end() - 1), {0, 255, 254, 1}));
  seeds.push_back(BmpIndexed(4, 1, 8, full, {0, 255, 254, 1}));
  seeds.push_back(BmpIndexed(4, 1, 8, pal, {3, 4, 255, 0}));
  seeds.push_back(BmpIndexed(4, 1, 4, std::vector<COLORREF>(full.begin(), full.begin() + 16), {15, 0, 15, 1}));
  // Packed DIBs start with a 40-byte header instead of "BM": the target tells them apart.
  seeds.push_back(PackedDib(BmpIndexed(7, 3, 8, pal, idx, false, kBmpRle8)));
  seeds.push_back(PackedDib(BmpDirect(7, 3, 16, colours, false, true)));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  C_DibBmp pic;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    pic.AttachFileImage(data, size, "fuzz.bmp");
  else
    pic.AttachPackedDIB(data, size);
  // A loaded picture must be whole: touch both ends of every row (every pixel of a
  // picture of millions would make each such input take seconds).
  if (pic.GetSurface()) {
    unsigned sum = 0;
    for (int y = 0; y < pic.GetHeight(); ++y)
      sum += pic.GetSurface()->Row(y)[0] + pic.GetSurface()->Row(y)[pic.GetWidth() - 1];
    (void)sum;
  }
  return 0;
}
