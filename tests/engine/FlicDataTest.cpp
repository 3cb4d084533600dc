// The FLK frame store: files round trip through every reader and writer, FLIC
// animations and bitmaps are cut into the runs the game cuts, the key colour
// drops out by colour, and files that lie are refused.
#include <gtest/gtest.h>

#include <sstream>

#include "support/GameFolder.h"
#include "engine/DibHeader.h"
#include "engine/FlicData.h"
#include "engine/PixelFormat.h"
#include "engine/ZipPackage.h"
#include "fixtures/FlicWriter.h"
#include "fixtures/FrameFileWriter.h"
#include "platform/Archive.h"

using fixtures::Bytes;
using fixtures::Rgb565;
using pkgtest::GameFolder;

namespace {

Bytes Saved(CFlicData& store) {
  std::ostringstream out;
  EXPECT_TRUE(store.SaveToStream(out));
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

BOOL LoadBytes(CFlicData& store, const Bytes& bytes, BOOL b565 = TRUE) {
  std::istringstream in(pkgtest::Str(bytes));
  return store.LoadFromStream(in, b565);
}

// Palette 0 and 5 are both black (the key); the others differ in 5-6-5.
const std::vector<COLORREF> kPalette = {RGB(0, 0, 0), RGB(248, 0, 0), RGB(0, 252, 0),
                                        RGB(0, 0, 248), RGB(200, 100, 48), RGB(0, 0, 0)};
// Every frame's top-left and bottom-left pixels are black: the key either way.

fixtures::IndexedAnimation Anim() {
  fixtures::IndexedAnimation a;
  a.width = 5;
  a.height = 3;
  a.palette = kPalette;
  a.frames = {{0, 1, 1, 0, 2, 3, 5, 4, 4, 0, 0, 0, 0, 0, 1},
              {0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 5, 1, 5, 2, 5},
              {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2}};
  a.delayMs = 80;
  return a;
}

// The animation as 16-bit pictures, cut with the top-left colour as the key.
fixtures::FlkFile Expected(const fixtures::IndexedAnimation& a) {
  std::vector<std::vector<std::uint16_t>> pics;
  for (const auto& f : a.frames) {
    auto& p = pics.emplace_back();
    for (auto i : f) p.push_back(Rgb565(GetRValue(kPalette[i]), GetGValue(kPalette[i]), GetBValue(kPalette[i])));
  }
  return fixtures::FlkFromPictures(a.width, a.height, pics, 0, a.delayMs);
}

fixtures::FlkFile SmallFlk() {
  fixtures::FlkFile f;
  f.width = 6;
  f.height = 2;
  f.delay = 70;
  f.frames.push_back({{{1, 1, {0xF800, 0x07E0, 0x001F}}, {4, 0, {0x0010, 0xFFFF}}}});
  f.frames.push_back({});
  return f;
}

}  // namespace

TEST(FlicData, FilesRoundTripThroughEveryReaderAndWriter) {
  const Bytes file = fixtures::Flk(SmallFlk());
  CFlicData store;
  ASSERT_TRUE(LoadBytes(store, file));
  EXPECT_EQ(store.GetFrameCount(), 2);
  EXPECT_EQ(store.GetFrameDelay(), 70);
  EXPECT_EQ(Saved(store), file);
  EXPECT_EQ(store.GetPackedSize(), file.size());

  GameFolder folder;
  folder.Write("a.flk", file);
  CFlicData disk;
  ASSERT_TRUE(disk.Load("A.FLK", TRUE));
  EXPECT_EQ(Saved(disk), file);
  ASSERT_TRUE(disk.SaveFile("b.flk"));
  EXPECT_EQ(folder.Read("b.flk"), pkgtest::Str(file));
  EXPECT_FALSE(disk.Load(".flk", TRUE));
  EXPECT_FALSE(disk.Load("none.flk", TRUE));

  CMemFile handle(file);
  CFlicData other;
  ASSERT_TRUE(other.LoadFromHandle(&handle, FALSE));
  EXPECT_FALSE(other.Is565());
  other.ConvertFormat(TRUE);
  EXPECT_EQ(Saved(other), fixtures::Flk([] {
              auto f = SmallFlk();
              // Back from 5-5-5 the lowest green bit repeats the highest blue bit.
              f.frames[0].runs[0].pixels = {0xF800, 0x07C0, 0x003F};
              f.frames[0].runs[1].pixels[0] = 0x0030;
              return f;
            }()));

  // The package manager hands a positioned entry to the store, in the display's layout.
  folder.Write("data/ani.zip", fixtures::WritePackage({{"ani/x.flk", pkgtest::Str(file)}}).bytes);
  folder.Write("package.ini", "data\\ani.zip\r\n");
  CZipPackageMgr mgr;
  ASSERT_TRUE(mgr.Init("package.ini"));
  g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
  CFlicData fromPackage;
  ASSERT_TRUE(mgr.LoadFlic(&fromPackage, "data\\ani\\x.flk"));
  EXPECT_EQ(Saved(fromPackage), file);
  EXPECT_FALSE(mgr.LoadFlic(&fromPackage, "data\\ani\\none.flk"));
  EXPECT_FALSE(mgr.LoadFlic(nullptr, "data\\ani\\x.flk"));
}

TEST(FlicData, FlicAnimationsBecomeFramesWithoutTheKeyColour) {
  GameFolder folder;
  const auto anim = Anim();
  folder.Write("a.flc", fixtures::Flc(anim));
  folder.Write("a.fli", fixtures::Fli(anim));
  const Bytes expected = fixtures::Flk(Expected(anim));

  CFlicData store;
  ASSERT_TRUE(store.CreateFromFlic("a.flc", TRUE, TRUE));
  EXPECT_EQ(Saved(store), expected);
  // Load of a ".flc" name converts it and keeps 5-6-5 whatever is asked.
  ASSERT_TRUE(store.Load("a.flc", FALSE));
  EXPECT_TRUE(store.Is565());
  EXPECT_EQ(Saved(store), expected);

  // The FLI's palette has 64 levels and its speed seventieths of a second.
  ASSERT_TRUE(store.CreateFromFlic("a.fli", TRUE, TRUE));
  EXPECT_EQ(store.GetFrameDelay(), 5 * 1000 / 70);
  EXPECT_EQ(store.Frames().Runs(0).size(), fixtures::WriteFlk(Expected(anim)).runAt[0].size());

  // Without the key every pixel is visible: one run per row.
  ASSERT_TRUE(store.CreateFromFlic("a.flc", FALSE, TRUE));
  EXPECT_EQ(store.Frames().Runs(1).size(), 3u);
  // With the key from the first stored pixel (bottom-left: index 0, black) the same.
  ASSERT_TRUE(store.CreateFromFlic("a.flc", TRUE, FALSE));
  EXPECT_EQ(Saved(store), expected);

  EXPECT_FALSE(store.CreateFromFlic("none.flc", TRUE, TRUE));
  EXPECT_FALSE(store.IsLoaded());
}

TEST(FlicData, BitmapsOfEveryDepthAreCut) {
  GameFolder folder;
  const COLORREF key = RGB(255, 0, 255);
  const std::vector<COLORREF> pic = {key, RGB(10, 20, 30), key, RGB(200, 100, 50), key, key};  // 3 by 2
  const std::vector<COLORREF> pal = {key, RGB(10, 20, 30), RGB(200, 100, 50), key};
  folder.Write("b24.bmp", fixtures::BmpDirect(3, 2, 24, pic));
  folder.Write("b32.bmp", fixtures::BmpDirect(3, 2, 32, pic));
  // Index 3 has the key's colour under another index: transparent too.
  folder.Write("b8.bmp", fixtures::BmpIndexed(3, 2, 8, pal, {3, 1, 0, 2, 3, 0}));
  auto pixel = [](COLORREF c) { return Rgb565(GetRValue(c), GetGValue(c), GetBValue(c)); };
  // Bottom row first; the key is the top-left pixel.
  fixtures::FlkFrame frame{{{0, 1, {pixel(RGB(200, 100, 50))}}, {1, 0, {pixel(RGB(10, 20, 30))}}}};
  fixtures::FlkFile want;
  want.width = 3;
  want.height = 2;
  want.frames = {frame, frame, frame};

  CFlicData store;
  const char list[] = "b24.bmp\0b32.bmp\0b8.bmp\0";
  ASSERT_TRUE(store.CreateFromBitmapFiles(list, TRUE, TRUE));
  EXPECT_EQ(Saved(store), fixtures::Flk(want));
  const char missing[] = "b24.bmp\0none.bmp\0";
  EXPECT_FALSE(store.CreateFromBitmapFiles(missing, TRUE, TRUE));
  folder.Write("b16.bmp", fixtures::BmpDirect(3, 2, 16, pic));
  const char deep[] = "b16.bmp\0";
  EXPECT_FALSE(store.CreateFromBitmapFiles(deep, TRUE, TRUE));  // another pixel size

  // 24-bit rows in memory, bottom row first; without the key nothing drops out.
  const BYTE rows[2][12] = {{1, 2, 3, 4, 5, 6, 1, 2, 3, 0, 0, 0}, {1, 2, 3, 1, 2, 3, 9, 9, 9, 0, 0, 0}};
  ASSERT_TRUE(store.CreateFromBitmap(&rows[0][0], 3, 2, TRUE, FALSE));
  ASSERT_EQ(store.Frames().Runs(0).size(), 2u);  // the key is blue 1, green 2, red 3
  EXPECT_EQ(store.Frames().RunX(store.Frames().Runs(0)[0]), 1);
  ASSERT_TRUE(store.CreateFromBitmap(&rows[0][0], 3, 2, FALSE, FALSE));
  EXPECT_EQ(store.Frames().Runs(0).size(), 2u);
  EXPECT_EQ(store.Frames().RunLength(store.Frames().Runs(0)[0]), 3);
}

TEST(FlicData, FramesBecomeBitmapsAndTurnAround) {
  CFlicData store;
  const Bytes file = fixtures::Flk(SmallFlk());
  ASSERT_TRUE(LoadBytes(store, file));
  std::vector<BYTE> header, bits;
  ASSERT_TRUE(store.GetFrameDIB(0, header, bits, TRUE, RGB(0, 0, 255)));
  auto px = [&](int x, int y) {
    const BYTE* p = bits.data() + DibStride(6, 16) * (1 - y) + 2 * x;
    return static_cast<WORD>(p[0] | (p[1] << 8));
  };
  EXPECT_EQ(px(0, 0), 0x001F);
  EXPECT_EQ(px(1, 1), 0xF800);  // copied, not blended
  EXPECT_EQ(px(5, 0), 0xFFFF);
  ASSERT_TRUE(store.GetFrameDIB(1, header, bits, TRUE, 0));
  EXPECT_EQ(px(1, 1), 0);
  EXPECT_FALSE(store.GetFrameDIB(2, header, bits, TRUE, 0));

  store.MirrorX();
  const DWORD run = store.Frames().Runs(0)[0];
  EXPECT_EQ(store.Frames().RunX(run), 6 - 3 - 1);
  EXPECT_EQ(store.RunPixels(run)[0] | (store.RunPixels(run)[1] << 8), 0x001F);
  store.MirrorX();
  store.FlipY();
  EXPECT_EQ(store.Frames().RunY(run), 0);
  store.FlipY();
  EXPECT_EQ(Saved(store), file);
}

TEST(FlicData, LyingFilesAreRefused) {
  const fixtures::RunFileImage img = fixtures::WriteFlk(SmallFlk());
  struct Damage {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  const Damage damages[] = {
      {"magic", 0, 0x004C4754},  // a TGL's
      {"size past the end", 8, static_cast<std::uint32_t>(img.bytes.size() + 4)},
      {"run longer than its bytes", img.runAt[0][1] + 4, 3},
      {"runs sharing bytes", img.runAt[0][0] + 4, 4},
      {"run table count", img.tableAt[1], 7},
      {"frame table entry", img.frameTableAt + 4, 3},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes bad = img.bytes;
    fixtures::PutU32(bad, d.at, d.value);
    CFlicData store;
    EXPECT_FALSE(LoadBytes(store, bad));
    EXPECT_EQ(store.GetFrameCount(), 0);
  }
}
