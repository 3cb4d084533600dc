// The TGA animation widget: loading by name from packages and disk, the drawing
// modes, clipping to the dirty rectangle and to clip rectangles, the hit test,
// silhouettes, scaling and shared stores.
#include <gtest/gtest.h>

#include <sstream>

#include "support/GameFolder.h"
#include "engine/AlphaRun.h"
#include "engine/Blend.h"
#include "engine/DXTGA.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "engine/ZipPackage.h"
#include "fixtures/FrameFileWriter.h"
#include "support/HeadlessDriver.h"
#include "support/RectEquality.h"

using fixtures::Bytes;
using pkgtest::GameFolder;


namespace {

constexpr WORD kBack = 0x8410;

// Frame 0: row 0 holds red, green, blue, white at opacities 255, 255, 128, 0
// from column 1; row 2 a white pixel at column 3. Frame 1: one pixel at (0, 0).
fixtures::TglFile TestFile(int widthExtra = 0) {
  fixtures::TglFile f;
  f.width = 6 + widthExtra;
  f.height = 3;
  f.delay = 40;
  f.frames.push_back({{{3, 2, {0xFFFF}, {255}, {}}, {1, 0, {0xF800, 0x07E0, 0x001F, 0xFFFF}, {255, 255, 128, 0}, {}}}});
  f.frames.push_back({{{0, 0, {0x1234}, {255}, {}}}});
  return f;
}

WORD Blend1(WORD d, WORD s, BYTE a) {
  BYTE c[2] = {static_cast<BYTE>(s), static_cast<BYTE>(s >> 8)};
  BlendAlphaRun(&d, c, &a, 1, TRUE);
  return d;
}

class DXTGATest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_RunLogFile.Open((folder.Path() / "RunLog.txt").c_str(), TRUE);
    folder.Write("anim/t.tgl", fixtures::Tgl(TestFile()));
  }
  void TearDown() override {
    delete g_pPackage;
    g_pPackage = nullptr;
    SetRectEmpty(&g_rcDirty);
  }
  std::string RunLog() { return folder.Read("RunLog.txt"); }
  WORD Pixel(int x, int y) { return driver.BackBuffer().Row(y)[x]; }
  void ClearBack() { plat::Fill(driver.BackBuffer(), nullptr, kBack); }
  void DrawAll(C_BaseWnd& w) {
    g_rcDirty = g_rcScreen;
    w.Draw();
  }

  GameFolder folder;
  support::HeadlessDriver driver;
};

}  // namespace

TEST_F(DXTGATest, LoadsFromPackagesFirstThenDiskAndOnlyOnce) {
  folder.Write("data/ui/b.tgl", fixtures::Tgl(TestFile(4)));  // a loose copy the package hides
  folder.Write("data/ui/disk.tgl", fixtures::Tgl(TestFile(2)));
  folder.Write("data/ui.zip", fixtures::WritePackage({{"ui/b.tgl", pkgtest::Str(fixtures::Tgl(TestFile(1)))}}).bytes);
  folder.Write("package.ini", "data\\ui.zip\r\n");
  g_pPackage = new CZipPackageMgr;
  ASSERT_TRUE(g_pPackage->Init("package.ini"));

  C_DXTGA tga;
  ASSERT_TRUE(tga.Load("data\\ui\\b.tgl", FALSE));
  EXPECT_EQ(tga.GetFrameWidth(), 7);  // the package's
  EXPECT_EQ(tga.GetFrameCount(), 2);
  EXPECT_EQ(tga.GetFrameDelay(), 40u);
  EXPECT_EQ(tga.GetPlayState(), IMAGELIST_STOPPED);
  EXPECT_EQ(tga.GetArea(), g_rcScreen);
  EXPECT_EQ(tga.m_nWidth, 7);
  ASSERT_TRUE(tga.Load("data\\ui\\disk.tgl", FALSE));
  EXPECT_EQ(tga.GetFrameWidth(), 8);

  // ".lra" reads the ".tgl" file and keeps its own name, so a second load of it
  // is recognised; the same name again reads nothing (the file is gone by then).
  ASSERT_TRUE(tga.Load("anim\\T.lra", FALSE));
  EXPECT_EQ(tga.GetFileName(), "anim\\T.lra");
  std::filesystem::remove(folder.Path() / "anim/t.tgl");
  CTgaData* store = tga.GetData();
  ASSERT_TRUE(tga.Load("ANIM\\t.LRA", FALSE));
  EXPECT_EQ(tga.GetData(), store);
  // Loading it again mirrored mirrors the frames in place.
  const DWORD run = store->Frames().Runs(0)[0];
  EXPECT_EQ(store->Frames().RunX(run), 3);
  ASSERT_TRUE(tga.Load("anim\\t.lra", TRUE));
  EXPECT_EQ(store->Frames().RunX(run), 6 - 1 - 3);
  ASSERT_TRUE(tga.Load("anim\\t.lra", TRUE));
  EXPECT_EQ(store->Frames().RunX(run), 2);

  // Another extension is refused silently and the frames stay.
  EXPECT_FALSE(tga.Load("anim\\t.bmp", FALSE));
  EXPECT_EQ(tga.GetData(), store);
  EXPECT_TRUE(tga.m_bCreated);
  EXPECT_EQ(RunLog(), "");

  // A missing or broken file leaves no frames and says so in the run log.
  folder.Write("anim/bad.tgl", std::string("TGL\0junk", 8));
  EXPECT_FALSE(tga.Load("anim\\bad.tgl", FALSE));
  EXPECT_FALSE(tga.Load("anim\\none.lra", FALSE));
  EXPECT_EQ(tga.GetData(), nullptr);
  EXPECT_EQ(tga.GetFrameCount(), 0);
  EXPECT_EQ(tga.HitTest(3, 2, 0), 0);
  EXPECT_EQ(RunLog(), "Load File anim\\bad.tgl return false!\r\nLoad File anim\\none.tgl return false!\r\n");
  ClearBack();
  DrawAll(tga);
  EXPECT_EQ(Pixel(0, 0), kBack);
}

TEST_F(DXTGATest, TheModeDecidesTheBlendAndGreyWins) {
  C_DXTGA tga;
  ASSERT_TRUE(tga.Load("anim\\t.tgl", FALSE));
  tga.MoveTo(100, 50, FALSE);
  tga.SetLevel(100);
  tga.SetTint(RGB(0, 255, 0));
  auto drawn = [&](int flags) {
    tga.SetPlayFlags(flags);
    ClearBack();
    DrawAll(tga);
    return Pixel(101, 50);  // the red pixel
  };
  const BYTE red[2] = {0x00, 0xF8}, opaque = 255;
  auto expect = [&](void (*blend)(WORD*, const BYTE*, const BYTE*, int, BOOL)) {
    WORD d = kBack;
    blend(&d, red, &opaque, 1, TRUE);
    return d;
  };
  WORD level = kBack, tint = kBack;
  BlendAlphaRunLevel(&level, red, &opaque, 1, 100, TRUE);
  BlendAlphaRunTint(&tint, red, &opaque, 1, RGB(0, 255, 0), 100, TRUE);
  EXPECT_EQ(drawn(0), expect(BlendAlphaRun));
  EXPECT_EQ(drawn(TGA_DRAW_LEVEL), level);
  EXPECT_EQ(drawn(TGA_DRAW_TINT), tint);
  EXPECT_EQ(drawn(TGA_DRAW_GREY), expect(BlendAlphaRunGrey));
  EXPECT_EQ(drawn(TGA_DRAW_GREY | TGA_DRAW_LEVEL | TGA_DRAW_TINT), expect(BlendAlphaRunGrey));
  EXPECT_EQ(drawn(TGA_DRAW_LEVEL | TGA_DRAW_TINT), level);
  // Every pixel lands at its run's place; the rest of the frame is left alone.
  tga.SetPlayFlags(0);
  ClearBack();
  DrawAll(tga);
  EXPECT_EQ(Pixel(100, 50), kBack);
  EXPECT_EQ(Pixel(102, 50), Blend1(kBack, 0x07E0, 255));
  EXPECT_EQ(Pixel(103, 50), Blend1(kBack, 0x001F, 128));
  EXPECT_EQ(Pixel(104, 50), Blend1(kBack, 0xFFFF, 0));
  EXPECT_EQ(Pixel(103, 52), Blend1(kBack, 0xFFFF, 255));
  EXPECT_EQ(Pixel(105, 50), kBack);

  tga.SetFrame(1);
  ClearBack();
  DrawAll(tga);
  EXPECT_EQ(Pixel(100, 50), Blend1(kBack, 0x1234, 255));
  EXPECT_EQ(Pixel(101, 50), kBack);
}

TEST_F(DXTGATest, OnlyTheDirtyRectangleAndTheAreaAreDrawn) {
  C_DXTGA tga;
  ASSERT_TRUE(tga.Load("anim\\t.tgl", FALSE));
  tga.MoveTo(100, 50, FALSE);
  ClearBack();
  g_rcDirty = RECT{102, 0, 800, 51};  // columns from 102, only row 50
  tga.Draw();
  EXPECT_EQ(Pixel(101, 50), kBack);
  EXPECT_EQ(Pixel(102, 50), Blend1(kBack, 0x07E0, 255));
  EXPECT_EQ(Pixel(103, 52), kBack);

  // An area cuts the visible part; the window rectangle follows.
  const RECT area{0, 0, 103, 600};
  tga.SetArea(&area);
  EXPECT_EQ(*tga.GetRect(), (RECT{100, 50, 103, 53}));  // the bounds of all frames, cut
  ClearBack();
  DrawAll(tga);
  EXPECT_EQ(Pixel(102, 50), Blend1(kBack, 0x07E0, 255));
  EXPECT_EQ(Pixel(103, 50), kBack);

  // Off the screen's edge nothing is written outside the back buffer.
  tga.SetArea(&g_rcScreen);
  tga.MoveTo(797, 598, FALSE);
  ClearBack();
  DrawAll(tga);
  EXPECT_EQ(Pixel(798, 598), Blend1(kBack, 0xF800, 255));
  EXPECT_EQ(Pixel(799, 598), Blend1(kBack, 0x07E0, 255));
  DDSURFACEDESC2* back = g_lpDD->GetBackDesc();
  EXPECT_TRUE(tga.DrawFrame(0, back, -3, 598));
  EXPECT_TRUE(tga.DrawFrame(0, back, 795, -2));
  EXPECT_FALSE(tga.DrawFrame(2, back, 0, 0));
  EXPECT_FALSE(tga.DrawFrame(-1, back, 0, 0));
}

TEST_F(DXTGATest, ClippedSilhouetteAndScaledDrawing) {
  C_DXTGA tga;
  ASSERT_TRUE(tga.Load("anim\\t.tgl", FALSE));
  plat::Surface target(20, 10);
  DDSURFACEDESC2 desc = DescribeSurface(&target);
  // The clip (2, 0, 4, 3) of frame 0, its corner at (10, 5): the run of row 0
  // enters from the left (green, blue), the pixel of row 2 starts inside.
  const RECT clip{2, 0, 4, 3};
  ASSERT_TRUE(tga.DrawFrameClipped(0, &desc, 10, 5, &clip));
  EXPECT_EQ(target.Row(5)[9], 0);
  EXPECT_EQ(target.Row(5)[10], Blend1(0, 0x07E0, 255));
  EXPECT_EQ(target.Row(5)[11], Blend1(0, 0x001F, 128));
  EXPECT_EQ(target.Row(5)[12], 0);
  EXPECT_EQ(target.Row(7)[11], Blend1(0, 0xFFFF, 255));

  plat::Fill(target, nullptr, 0);
  ASSERT_TRUE(tga.DrawSilhouette(0, &desc, 0, 0, 0xFFFF));
  EXPECT_EQ(target.Row(0)[1], SpreadBlend(0, 0xFFFF, 31));
  EXPECT_EQ(target.Row(0)[3], SpreadBlend(0, 0xFFFF, 16));
  EXPECT_EQ(target.Row(0)[4], 0);  // opacity 0: weight 0
  plat::Fill(target, nullptr, 0);
  ASSERT_TRUE(tga.DrawSilhouetteClipped(0, &desc, 0, 0, &clip, 0xFFFF));
  EXPECT_EQ(target.Row(0)[0], SpreadBlend(0, 0xFFFF, 31));
  EXPECT_EQ(target.Row(0)[2], 0);

  // Doubled: every source pixel covers two by two, rows from the bottom up.
  plat::Fill(target, nullptr, 0);
  ASSERT_TRUE(tga.DrawScaled(0, &desc, 0, 0, 12, 6));
  EXPECT_EQ(target.Row(0)[2], Blend1(0, 0xF800, 255));
  EXPECT_EQ(target.Row(1)[3], Blend1(0, 0xF800, 255));
  EXPECT_EQ(target.Row(0)[4], Blend1(0, 0x07E0, 255));
  EXPECT_EQ(target.Row(5)[6], Blend1(0, 0xFFFF, 255));
  EXPECT_EQ(target.Row(2)[2], 0);
  EXPECT_EQ(target.Row(0)[0], 0);
  EXPECT_FALSE(tga.DrawScaled(0, &desc, 0, 0, 0, 6));

  // DrawTo puts the frame at a point of any surface.
  plat::Fill(target, nullptr, 0);
  tga.DrawTo(&target, 5, 1);
  EXPECT_EQ(target.Row(1)[6], Blend1(0, 0xF800, 255));
  EXPECT_EQ(tga.GetDrawPos().x, 0);  // restored
}

TEST_F(DXTGATest, HitTestFollowsTheRuns) {
  C_DXTGA tga;
  EXPECT_EQ(tga.HitTest(1, 0, -1), 0);  // no store
  ASSERT_TRUE(tga.Load("anim\\t.tgl", FALSE));
  EXPECT_EQ(tga.HitTest(1, 0, -1), 1);
  EXPECT_EQ(tga.HitTest(4, 0, -1), 1);  // opacity 0 is still a run's pixel
  EXPECT_EQ(tga.HitTest(2, 2, -1), 0);  // transparent inside the bounds
  EXPECT_EQ(tga.HitTest(3, 2, 0), 1);
  EXPECT_EQ(tga.HitTest(5, 0, 0), 0);   // outside the bounds
  EXPECT_EQ(tga.HitTest(0, 0, 0), 0);
  EXPECT_EQ(tga.HitTest(0, 0, 1), 1);   // frame 1's pixel
  EXPECT_EQ(tga.HitTest(1, 0, 7), 0);   // no such frame
}

TEST_F(DXTGATest, AttachedStoresAreSharedAndNotOwned) {
  auto store = std::make_unique<CTgaData>();
  std::istringstream in(pkgtest::Str(fixtures::Tgl(TestFile())));
  ASSERT_TRUE(store->LoadFromStream(in, TRUE));
  {
    C_DXTGA a, b;
    EXPECT_FALSE(a.AttachData(nullptr, FALSE));
    ASSERT_TRUE(a.AttachData(store.get(), FALSE));
    ASSERT_TRUE(b.AttachData(store.get(), FALSE));
    EXPECT_EQ(a.GetFileName(), "");
    EXPECT_EQ(a.GetFrameCount(), 2);
    a.MirrorFrames();
    EXPECT_EQ(b.HitTest(2, 2, 0), 1);  // b sees the mirrored frames
    EXPECT_EQ(b.HitTest(3, 2, 0), 0);
    a.FlipFrames();
    EXPECT_EQ(b.HitTest(2, 0, 0), 1);
    a.MirrorFrames();
    a.FlipFrames();
  }
  EXPECT_EQ(store->GetFrameCount(), 2);  // still alive
}
