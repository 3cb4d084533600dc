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
  // The last colour of a two-colour table and the first past it; the transparent
  // colour the last.
  GifFrameSpec last = SolidGifFrame(0, 0, 2, 2, 1, 10, 1);
  last.transparent = 1;
  seeds.push_back(bytes(WriteGif(2, 2, {pal[0], pal[1]}, {last, SolidGifFrame(0, 0, 2, 2, 2, 10)})));
  const Bytes bmp = BmpDirect(3, 2, 24, std::vector<COLORREF>(6, RGB(0, 255, 0)));
  seeds.push_back(bmp);
  return seeds;
}

namespace {

// The picture size an input claims (a GIF's screen, a BMP's header), so that the
// run keeps to small pictures: a claim of millions of pixels is valid up to the
// reader's own limit and would spend each run filling them.
std::int64_t ClaimedPixels(const std::uint8_t* data, std::size_t size) {
  const auto le16 = [&](std::size_t at) { return std::int64_t{data[at]} | std::int64_t{data[at + 1]} << 8; };
  const auto le32 = [&](std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(le16(at)) | static_cast<std::uint32_t>(le16(at + 2)) << 16);
  };
  if (size >= 10 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') return le16(6) * le16(8);
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    const std::int64_t w = le32(18), h = le32(22);
    return (w < 0 ? -w : w) * (h < 0 ? -h : h);
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ClaimedPixels(data, size) > (std::int64_t{1} << 20)) return 0;
  CGifPicture pic;
  if (pic.LoadData(data, size)) {
    pic.SetKeyColour(RGB(0, 255, 0));
    pic.Show();
    int step = 250;
    for (int i = 0; i < 8; ++i) pic.Update(&step);
  }
  return 0;
}
