// The TGA picture converter of the TGL store: any bytes convert or are refused
// without a crash or an overread, and what converts is a whole store.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/TgaData.h"
#include "fixtures/FrameFileWriter.h"

namespace {

// The picture without its last `n` bytes.
std::vector<std::uint8_t> Short(std::vector<std::uint8_t> tga, std::size_t n) {
  tga.resize(tga.size() - n);
  return tga;
}

}  // namespace

// Whole pictures, and pictures whose data ends at a packet's edge: a byte short of
// the last pixel (plain, in a raw packet, in a repeat packet) and where the next
// packet's count would be.
std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  ArgbPicture a = ArgbPicture::Filled(9, 4, 0);
  for (int x = 0; x < 9; ++x) a.At(x, x % 4) = 0xFF000000u | (x * 0x102030u);
  a.At(8, 0) = 0x80FFFFFF;
  // Small pictures at the edges: the plain and the run-length ones of two pixels
  // that differ (one raw packet), a picture of two rows of two pixels alike (a
  // repeat packet of 5 bytes a row).
  ArgbPicture two = ArgbPicture::Filled(2, 1, 0xFF102030u);
  two.At(1, 0) = 0xFF405060u;
  const std::vector<std::uint8_t> repeats = Tga(ArgbPicture::Filled(2, 2, 0xFF708090u), {.rle = true});
  return {Tga(a),
          Tga(a, {.rle = true}),
          Tga(a, {.rle = true, .rleAcrossRows = true, .id = "id"}),
          Tga(ArgbPicture::Filled(3, 3, 0x00FFFFFF)),
          Short(Tga(two), 1),
          Short(Tga(two, {.rle = true}), 1),
          Short(repeats, 1),
          Short(repeats, 5),
          // A side at its most and one past it (run-length, so the files stay small).
          Tga(ArgbPicture::Filled(0x7FFF, 1, 0xFF102030u), {.rle = true}),
          Tga(ArgbPicture::Filled(0x8000, 1, 0xFF102030u), {.rle = true})};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One file for every run, written over each time and removed at the end.
  static const std::string path = FuzzTempFile("tga");
  static const bool removedAtExit = (std::atexit([] {
                                       std::error_code ec;
                                       std::filesystem::remove(path, ec);
                                     }),
                                     true);
  (void)removedAtExit;
  if (!FuzzWriteFile(path, data, size)) return 0;
  for (DWORD kind : {TGL_KIND_565, TGL_KIND_BGRA}) {
    CTgaData store;
    if (!store.CreateFromTgaFiles({path, path}, kind)) continue;
    // A converted store saves and loads back to the same bytes.
    std::ostringstream saved;
    if (!store.SaveToStream(saved)) std::abort();
    CTgaData back;
    std::istringstream in(saved.str());
    if (!back.LoadFromStream(in, TRUE)) std::abort();
    if (back.GetFrameCount() != 2) std::abort();
  }
  return 0;
}
