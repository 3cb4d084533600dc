// The face picture's reader: every GIF or BMP input either loads or fails cleanly,
// and a loaded one animates for a while without reading outside its frames.
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/GifWriter.h"
#include "joinwell/GifPicture.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  const std::vector<COLORREF> pal = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)};
  GifFrameSpec clear = SolidGifFrame(1, 1, 2, 2, 2, 10, 2);
  clear.transparent = 2;
  GifFrameSpec tall = SolidGifFrame(0, 0, 3, 9, 1, 3, 3);
  const auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  std::vector<std::vector<std::uint8_t>> seeds = {
      bytes(WriteGif(4, 4, pal, {SolidGifFrame(0, 0, 4, 4, 0)})),
      bytes(WriteGif(4, 4, pal, {SolidGifFrame(0, 0, 4, 4, 0, 0), clear, SolidGifFrame(0, 0, 2, 2, 1, 50, 3)})),
      bytes(WriteGif(3, 9, pal, {tall, SolidGifFrame(0, 0, 3, 9, 0, 5)}, "87a")),
  };
  const Bytes bmp = BmpDirect(3, 2, 24, std::vector<COLORREF>(6, RGB(0, 255, 0)));
  seeds.push_back(bmp);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CGifPicture pic;
  if (pic.LoadData(data, size)) {
    pic.SetKeyColour(RGB(0, 255, 0));
    pic.Show();
    int step = 250;
    for (int i = 0; i < 8; ++i) pic.Update(&step);
  }
  return 0;
}
