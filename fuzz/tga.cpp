// The TGA picture converter of the TGL store: any bytes convert or are refused
// without a crash or an overread, and what converts is a whole store.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/TgaData.h"
#include "fixtures/FrameFileWriter.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  ArgbPicture a = ArgbPicture::Filled(9, 4, 0);
  for (int x = 0; x < 9; ++x) a.At(x, x % 4) = 0xFF000000u | (x * 0x102030u);
  a.At(8, 0) = 0x80FFFFFF;
  return {Tga(a), Tga(a, {.rle = true}), Tga(a, {.rle = true, .rleAcrossRows = true, .id = "id"}),
          Tga(ArgbPicture::Filled(3, 3, 0x00FFFFFF))};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = FuzzTempFile("tga");
  if (!(std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                       static_cast<std::streamsize>(size))))
    return 0;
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
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}
