// The TGL frame store and the TGA widget: any bytes load or are refused without
// a crash or an overread, and whatever loads can be changed and drawn every way.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzRunFrames.h"
#include "FuzzSeeds.h"
#include "engine/DXTGA.h"
#include "fixtures/FrameFileWriter.h"
#include "platform/Archive.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures;
  ArgbPicture a = ArgbPicture::Filled(7, 4, 0);
  // Colours run from 80102031 to 80102035 hex; columns 0 and 6 stay clear, so the filled stretch
  // begins and ends inside the row.
  for (int x = 1; x < 6; ++x) a.At(x, 1) = 0x80102030u + x;
  a.At(6, 3) = 0xFFFFFFFF;
  const ArgbPicture b = ArgbPicture::Filled(3, 2, 0xC0FF8000);
  TglFile empty;
  TglFile manual;
  manual.width = 8;
  manual.height = 2;
  // Each run carries one alpha per colour, and the second frame has no runs at all.
  manual.frames = {{{{1, 1, {0xF800, 0x07E0}, {255, 9}, {}}, {0, 0, {0x001F}, {128}, {}}}}, {}};
  std::vector<std::vector<std::uint8_t>> seeds = {Tgl(TglFromPictures({a, b})), Tgl(TglFromPictures({a}, 200)),
                                                  Tgl(empty), Tgl(manual)};
  TglFile row;
  row.width = 5;
  row.height = 3;
  row.frames = {{{{0, 2, std::vector<std::uint16_t>(5, 0x07E0), std::vector<std::uint8_t>(5, 255), {}}}}, {}};
  for (auto& seed : RunFrameLimitSeeds(WriteTgl(row))) seeds.push_back(std::move(seed));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CTgaData store;
  std::istringstream in(bytes);
  if (!store.LoadFromStream(in, TRUE)) {
    CMemFile file(std::vector<std::uint8_t>(data, data + size));
    if (store.LoadFromPackage(&file, FALSE)) std::abort();  // the same bytes cannot load one way only
    return 0;
  }
  // One surface serves every input, so pixels drawn by earlier inputs stay on it.
  static plat::Surface target(64, 48);
  DDSURFACEDESC2 desc = DescribeSurface(&target);
  C_DXTGA tga;
  tga.AttachData(&store, FALSE);
  const RECT clip{2, 1, 30, 20};
  // Eight frames at most, which bounds the time a store with many frames can take.
  for (int f = 0; f < store.GetFrameCount() && f < 8; ++f) {
    for (int flags : {0, TGA_DRAW_LEVEL, TGA_DRAW_TINT, TGA_DRAW_GREY}) {
      tga.SetPlayFlags(flags);
      tga.DrawFrame(f, &desc, -3, 5);
      // Column 40 lies past the clip's right edge of 30, and row -2 above its top of 1.
      tga.DrawFrameClipped(f, &desc, 40, -2, &clip);
    }
    tga.DrawSilhouette(f, &desc, 10, 10, 0x1234);
    // From -5, a width of 70 reaches 65, over both sides of the 64-wide surface.
    tga.DrawScaled(f, &desc, -5, 3, 70, 9);
    tga.HitTest(1, 1, f);
    // The product is taken in 64 bits so that large sides cannot overflow; 64 by 64 still gets its
    // bitmap, 65 by 64 does not.
    if (std::int64_t{store.GetWidth()} * store.GetHeight() <= 4096) {
      std::vector<BYTE> header, bits;
      store.GetFrameDIB(f, header, bits, FALSE, RGB(1, 2, 3));
    }
  }
  // The changes come after the drawing, which thus sees the frames as loaded; the save then walks
  // the changed store.
  store.MirrorX();
  store.FlipY();
  store.ConvertFormat(FALSE);
  std::ostringstream out;
  store.SaveToStream(out);
  return 0;
}
