// The FLIC reader and its conversion to FLK frames: any bytes are read or refused
// without a crash or an overread, and every frame read decodes inside the picture.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/FlicData.h"
#include "fixtures/FlicWriter.h"
#include "platform/Archive.h"
#include "engine/Flic.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  IndexedAnimation a;
  a.width = 7;
  a.height = 3;
  a.palette = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0)};
  a.frames = {{0, 1, 1, 2, 2, 2, 0, 1, 1, 1, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 1},
              {0, 1, 1, 2, 2, 2, 2, 1, 0, 1, 0, 0, 2, 2, 0, 0, 0, 1, 1, 0, 1},
              {2, 2, 2, 2, 2, 2, 2, 1, 0, 1, 0, 0, 2, 2, 1, 1, 1, 1, 1, 1, 1}};
  FlicFile every;
  every.width = 5;
  every.height = 2;
  const std::vector<std::uint8_t> p = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, q = {1, 9, 9, 9, 5, 6, 7, 8, 9, 11};
  every.frames = {{{FlicLiteral(5, 2, p), FlicColour256({RGB(1, 2, 3)}, 3)}},
                  {{FlicDeltaFli(5, 2, p, q), FlicBlack(), FlicColour64({RGB(4, 8, 12)})}},
                  {{FlicByteRun(5, 2, q), FlicDeltaFlc(5, 2, q, p)}}};
  // Colour chunks at the palette's end: its last entry, one past it, and the whole
  // palette (its count written as 0).
  const std::vector<COLORREF> all(256, RGB(9, 8, 7));
  FlicFile colours;
  colours.width = 5;
  colours.height = 2;
  colours.frames = {{{FlicLiteral(5, 2, p), FlicColour256({RGB(1, 2, 3)}, 255), FlicColour64({RGB(4, 8, 12)}, 255)}},
                    {{FlicColour256({RGB(1, 2, 3), RGB(3, 2, 1)}, 255), FlicColour64({RGB(4, 8, 12), RGB(0, 0, 4)}, 255)}},
                    {{FlicColour256(all), FlicColour64(all)}}};
  return {Flc(a), Fli(a), WriteFlic(every).bytes, WriteFlic(colours).bytes};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  const std::vector<std::uint8_t> bytes(data, data + size);
  CMemFile file(bytes);
  FLIC flic;
  if (flic.ReadFlicFile(&file)) {
    for (int i = 1; i <= flic.GetFramesRead() + 1; ++i) flic.GetFrame(i);
  }
  // The conversion reads the file by name; small pictures only, to keep runs short.
  if (flic.IsLoaded() && std::int64_t{flic.GetWidth()} * flic.GetHeight() <= 4096) {
    static const std::string path = FuzzTempFile("flc");
    if (std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size))) {
      CFlicData store;
      store.CreateFromFlic(path.c_str(), TRUE, TRUE);
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  }
  return 0;
}
