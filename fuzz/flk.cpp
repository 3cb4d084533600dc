// The FLK frame store and the FLIC widget: any bytes load or are refused without
// a crash or an overread, and whatever loads can be drawn in every mode.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzRunFrames.h"
#include "FuzzSeeds.h"
#include "engine/DXFlic.h"
#include "fixtures/FrameFileWriter.h"

// Supplies starting inputs and puts each input through load, draw and transform. Input that fails
// to load ends the run; otherwise the store is attached to a widget, at most eight frames are
// drawn on a surface kept between runs, and the store itself is changed last.
std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  const std::uint16_t k = 0xF81F;
  const std::vector<std::uint16_t> a = {k, 1, 2, 3, k, 0xFFFF, 0x8410, k, 0x1234, 0x4321, 0xF800, 0x07E0};
  const std::vector<std::uint16_t> b(12, 0x07E0);
  std::vector<std::vector<std::uint8_t>> seeds = {Flk(FlkFromPictures(4, 3, {a, b}, k, 70)),
                                                  Flk(FlkFromPictures(4, 3, {}, k)),
                                                  Flk(FlkFromPictures(4, 3, {std::vector<std::uint16_t>(12, k)}, k))};
  FlkFile row;
  row.width = 5;
  row.height = 3;
  // The first frame's five pixels match the width of 5; the second frame has no rows at all.
  row.frames = {{{{0, 2, std::vector<std::uint16_t>(5, 0x07E0)}}}, {}};
  for (auto& seed : RunFrameLimitSeeds(WriteFlk(row))) seeds.push_back(std::move(seed));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Declared before the widget that is attached to it, so it is destroyed after it.
  CFlicData store;
  std::istringstream in(bytes);
  if (!store.LoadFromStream(in, TRUE)) return 0;
  static plat::Surface target(64, 48);
  C_DXFlic flic;
  flic.AttachData(&store, FALSE);
  flic.SetFillColour(FALSE, 0, 0, 0);
  const RECT part{1, 1, 20, 9};
  DDSURFACEDESC2 desc = DescribeSurface(&target);
  for (int f = 0; f < store.GetFrameCount() && f < 8; ++f) {
    flic.SetFrame(f);
    for (int flags : {0, FLIC_DRAW_MIRROR, FLIC_DRAW_FLIP, FLIC_DRAW_MIRROR | FLIC_DRAW_FLIP | FLIC_DRAW_FILL}) {
      flic.SetPlayFlags(flags);
      // On the 64 by 48 target, x -4 starts left of the edge and y 45 leaves three rows; x 60
      // below leaves four columns.
      flic.DrawFrame(&target, &part, -4, 45);
      flic.DrawTo(&target, 60, 2);
    }
    flic.DrawGlow(&desc, 50, -1);
    flic.DrawGlowClipped(&desc, &part, -2, 40);
    // The product is taken in 64 bits so large sizes cannot overflow; 64 by 64 still passes.
    if (std::int64_t{store.GetWidth()} * store.GetHeight() <= 4096) {
      std::vector<BYTE> header, bits;
      store.GetFrameDIB(f, header, bits, FALSE, RGB(9, 9, 9));
    }
  }
  store.MirrorX();
  store.FlipY();
  store.ConvertFormat(FALSE);
  return 0;
}
