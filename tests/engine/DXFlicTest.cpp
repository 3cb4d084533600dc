// The FLIC animation widget: which file a name reads, packages against loose
// files, mirrored, flipped and filled drawing, the glow, drawing onto surfaces
// and copies of empty widgets.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "support/GameFolder.h"
#include "engine/DXFlic.h"
#include "engine/DXTGA.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "engine/ZipPackage.h"
#include "fixtures/FlicWriter.h"
#include "fixtures/FrameFileWriter.h"
#include "support/HeadlessDriver.h"

using fixtures::Bytes;
using pkgtest::GameFolder;

namespace {

constexpr WORD kBack = 0x8410;
constexpr WORD A = 0x1111, B = 0x2222, C = 0x3333, D = 0x4444;

// 4 by 2: row 0 holds A, B, C from column 0, row 1 holds D at column 3.
fixtures::FlkFile Frames() {
  fixtures::FlkFile f;
  f.width = 4;
  f.height = 2;
  f.delay = 30;
  f.frames.push_back({{{3, 1, {D}}, {0, 0, {A, B, C}}}});
  f.frames.push_back({{{0, 1, {D, D}}}});
  return f;
}

// Two frames of 4 by 2 with index 0 (black) as the key.
fixtures::IndexedAnimation Anim() {
  fixtures::IndexedAnimation a;
  a.width = 4;
  a.height = 2;
  a.palette = {RGB(0, 0, 0), RGB(248, 0, 0), RGB(0, 0, 248)};
  a.frames = {{0, 1, 1, 0, 2, 2, 0, 1}, {0, 2, 0, 2, 1, 1, 1, 1}};
  a.delayMs = 50;
  return a;
}

Bytes Image(const CFlicData* store) {
  std::ostringstream out;
  const_cast<CFlicData*>(store)->SaveToStream(out);
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

class DXFlicTest : public ::testing::Test {
 protected:
  void SetUp() override { g_RunLogFile.Open((folder.Path() / "RunLog.txt").c_str(), TRUE); }
  void TearDown() override {
    delete g_pPackage;
    g_pPackage = nullptr;
    SetRectEmpty(&g_rcDirty);
  }
  std::string RunLog() { return folder.Read("RunLog.txt"); }
  WORD Pixel(int x, int y) { return driver.BackBuffer().Row(y)[x]; }
  void DrawFresh(C_BaseWnd& w) {
    plat::Fill(driver.BackBuffer(), nullptr, kBack);
    g_rcDirty = g_rcScreen;
    w.Draw();
  }

  GameFolder folder;
  support::HeadlessDriver driver;
};

}  // namespace

TEST_F(DXFlicTest, AFlcNameReadsItsFlkFirst) {
  folder.Write("ani/a.flk", fixtures::Flk(Frames()));
  folder.Write("ani/a.flc", std::string("not a flic"));
  folder.Write("ani/b.flc", fixtures::Flc(Anim()));
  folder.Write("ani/c.flc", fixtures::Flc(Anim()));

  C_DXFlic flic;
  ASSERT_TRUE(flic.Load("ani\\a.flc", FALSE));
  EXPECT_EQ(flic.GetFrameCount(), 2);
  EXPECT_EQ(flic.GetFrameDelay(), 30u);
  EXPECT_EQ(RunLog(), "");

  ASSERT_TRUE(flic.Load("ani\\b.flc", FALSE));
  EXPECT_EQ(flic.GetFrameDelay(), 50u);
  EXPECT_EQ(RunLog(), "Flic Load (ani\\b.flc) failed!,load from (ani\\b.flc) now \r\n");

  // Another extension that does not exist is tried as ".flc" from disk.
  ASSERT_TRUE(flic.Load("ani\\c.flk", FALSE));
  EXPECT_EQ(flic.GetFrameWidth(), 4);

  // The same name again reads nothing; with the other mirror flag it mirrors in place.
  CFlicData* store = flic.GetData();
  std::filesystem::remove(folder.Path() / "ani/c.flc");
  ASSERT_TRUE(flic.Load("ANI\\C.FLK", TRUE));
  EXPECT_EQ(flic.GetData(), store);
  EXPECT_EQ(flic.m_bMirrored, 1);

  EXPECT_FALSE(flic.Load("ani\\none.flc", FALSE));
  EXPECT_EQ(flic.GetData(), nullptr);
  EXPECT_EQ(flic.GetFrameCount(), 0);
  const std::string log = RunLog();
  EXPECT_NE(log.find("Flic Load (ani\\none.flc) failed!,load from (ani\\none.flc) now \r\n"
                     "Can't Open the Flic\n\r\n"
                     "Flic Load (ani\\none.flc) failed!\r\n"),
            std::string::npos);
  DrawFresh(flic);
  EXPECT_EQ(Pixel(0, 0), kBack);
}

TEST_F(DXFlicTest, PackagesAndLooseFilesGiveTheSameFrames) {
  const auto anim = Anim();
  // The converted frames, as an FLK file the game would ship.
  CFlicData converted;
  folder.Write("src.flc", fixtures::Flc(anim));
  ASSERT_TRUE(converted.CreateFromFlic("src.flc", TRUE, TRUE));
  const Bytes flk = Image(&converted);
  folder.Write("data/ani.zip", fixtures::WritePackage({{"ani/p.flk", pkgtest::Str(flk)}}).bytes);
  folder.Write("data/ani/p.flc", std::string("the loose copy is hidden by the package"));
  folder.Write("data/ani/q.flc", fixtures::Flc(anim));
  folder.Write("data/ani/r.flk", flk);
  folder.Write("package.ini", "data\\ani.zip\r\n");
  g_pPackage = new CZipPackageMgr;
  ASSERT_TRUE(g_pPackage->Init("package.ini"));

  C_DXFlic fromPackage, fromFlc, fromFlk;
  ASSERT_TRUE(fromPackage.Load("data\\ani\\p.flc", FALSE));
  ASSERT_TRUE(fromFlc.Load("data\\ani\\q.flc", FALSE));
  ASSERT_TRUE(fromFlk.Load("data\\ani\\r.flc", FALSE));
  EXPECT_EQ(Image(fromPackage.GetData()), flk);
  EXPECT_EQ(Image(fromFlc.GetData()), flk);
  EXPECT_EQ(Image(fromFlk.GetData()), flk);
  // And they draw the same pixels, frame by frame.
  for (int frame = 0; frame < 2; ++frame) {
    std::vector<WORD> shown[3];
    C_DXFlic* all[3] = {&fromPackage, &fromFlc, &fromFlk};
    for (int i = 0; i < 3; ++i) {
      all[i]->MoveTo(10, 10, FALSE);
      all[i]->SetFrame(frame);
      DrawFresh(*all[i]);
      for (int y = 10; y < 12; ++y)
        for (int x = 10; x < 14; ++x) shown[i].push_back(Pixel(x, y));
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[0], shown[2]);
    EXPECT_EQ(shown[0][1], ColorTo16(frame == 0 ? RGB(248, 0, 0) : RGB(0, 0, 248)));
    EXPECT_EQ(shown[0][0], kBack);  // the key colour is not drawn
  }
}

TEST_F(DXFlicTest, MirroredFlippedAndFilledDrawing) {
  folder.Write("f.flk", fixtures::Flk(Frames()));
  C_DXFlic flic;
  ASSERT_TRUE(flic.Load("f.flk", FALSE));
  flic.MoveTo(100, 50, FALSE);
  struct Case {
    const char* what;
    int flags;
    std::vector<WORD> row0, row1;  // columns 100..103
  };
  const Case cases[] = {
      {"plain", 0, {A, B, C, kBack}, {kBack, kBack, kBack, D}},
      {"mirrored", FLIC_DRAW_MIRROR, {kBack, C, B, A}, {D, kBack, kBack, kBack}},
      {"upside down", FLIC_DRAW_FLIP, {kBack, kBack, kBack, D}, {A, B, C, kBack}},
      {"half a turn", FLIC_DRAW_MIRROR | FLIC_DRAW_FLIP, {D, kBack, kBack, kBack}, {kBack, C, B, A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flic.SetPlayFlags(c.flags);
    DrawFresh(flic);
    std::vector<WORD> row0, row1;
    for (int x = 100; x < 104; ++x) {
      row0.push_back(Pixel(x, 50));
      row1.push_back(Pixel(x, 51));
    }
    EXPECT_EQ(row0, c.row0);
    EXPECT_EQ(row1, c.row1);
  }
  flic.SetPlayFlags(0);
  EXPECT_TRUE(flic.SetFillColour(TRUE, 255, 128, 8));
  EXPECT_EQ(flic.GetFillColour(), (31 << 11) | (32 << 5) | 1);
  DrawFresh(flic);
  EXPECT_EQ(Pixel(101, 50), flic.GetFillColour());
  EXPECT_EQ(Pixel(103, 50), kBack);
  EXPECT_FALSE(flic.SetFillColour(FALSE, 0, 0, 0));
  EXPECT_EQ(flic.GetPlayFlags() & FLIC_DRAW_FILL, 0);

  // Drawn onto a surface where it crosses the area: only the part inside, in place.
  plat::Surface target(200, 100);
  const RECT area{0, 0, 102, 600};
  flic.SetArea(&area);
  flic.DrawTo(&target, 100, 50);
  EXPECT_EQ(target.Row(50)[100], A);
  EXPECT_EQ(target.Row(50)[101], B);
  EXPECT_EQ(target.Row(50)[102], 0);
  EXPECT_EQ(target.Row(51)[103], 0);
  // Cut at the surface's edge without writing past it.
  flic.SetArea(&g_rcScreen);
  EXPECT_EQ(flic.DrawTo(&target, 198, 99), 0);
  EXPECT_EQ(target.Row(99)[198], A);
  EXPECT_EQ(flic.DrawFrame(&target, &g_rcScreen, -2, -1), 1);
}

TEST_F(DXFlicTest, TheGlowLetsBrightPixelsShineThrough) {
  const WORD white = 0xFFFF, dimRed = (20 << 11) | (4 << 5) | 2, dark = (4 << 11);
  fixtures::FlkFile f;
  f.width = 5;
  f.height = 1;
  f.frames.push_back({{{0, 0, {0x0000, white, dimRed, dark, dimRed}}}});
  folder.Write("g.flk", fixtures::Flk(f));
  C_DXFlic flic;
  ASSERT_TRUE(flic.Load("g.flk", FALSE));
  flic.MoveTo(10, 20, FALSE);
  flic.SetPlayFlags(IMAGELIST_LOOP | FLIC_DRAW_GLOW);
  DrawFresh(flic);
  EXPECT_EQ(Pixel(10, 20), kBack);  // black leaves the background
  EXPECT_EQ(Pixel(11, 20), 0xF7DE);  // white covers it 31 of 32
  // Red dominant: floors red 23, green 8, blue 8, then weight 20 of 32.
  EXPECT_EQ(Pixel(12, 20), (20 << 11) | (17 << 5) | 11);
  EXPECT_EQ(Pixel(13, 20), kBack);  // no channel above 4
  // The fifth pixel is past the groups of four: the same weight without floors.
  EXPECT_EQ(Pixel(14, 20), (18 << 11) | (14 << 5) | 7);
  EXPECT_EQ(Pixel(15, 20), kBack);

  // Clipped by the dirty rectangle: only the pixels inside change, and the three
  // drawn make no group of four.
  plat::Fill(driver.BackBuffer(), nullptr, kBack);
  g_rcDirty = RECT{12, 0, 800, 600};
  flic.Draw();
  EXPECT_EQ(Pixel(11, 20), kBack);
  EXPECT_EQ(Pixel(12, 20), (18 << 11) | (14 << 5) | 7);
}

// The floors of the dominant channel (ties go to green, then blue), with green
// floored in its six bits: a run of four pixels of one colour glows over the
// background (5-6-5 red 16, green 32, blue 16), weight the brightest channel.
TEST_F(DXFlicTest, TheGlowFloorsFollowTheDominantChannel) {
  const struct {
    const char* what;
    WORD source;
    WORD glow;
  } cases[] = {
      {"red", (20 << 11) | (10 << 5) | 3, 0xA24B},          // floors 23, 8, 8
      {"green", (5 << 11) | (40 << 5) | 5, 0x6CAC},         // floors 12, 23, 10
      {"blue", (6 << 11) | (4 << 5) | 20, 0x5B54},          // floors 8, 23, 23
      {"red and green equal", (20 << 11) | (40 << 5), 0x94AC},
      {"green and blue equal", (40 << 5) | 20, 0x5CB4},
      {"red and blue equal", (20 << 11) | (4 << 5) | 20, 0x9354},
      {"weight 5", 5 << 11, 0x8B8E},
  };
  C_DXFlic flic;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::FlkFile f;
    f.width = 4;
    f.height = 1;
    f.frames.push_back({{{0, 0, {c.source, c.source, c.source, c.source}}}});
    const std::string name = std::string(c.what) + ".flk";  // a name of its own: the same name is not read again
    folder.Write(name, fixtures::Flk(f));
    ASSERT_TRUE(flic.Load(name.c_str(), FALSE));
    flic.MoveTo(10, 20, FALSE);
    flic.SetPlayFlags(IMAGELIST_LOOP | FLIC_DRAW_GLOW);
    DrawFresh(flic);
    EXPECT_EQ(Pixel(10, 20), c.glow);
    EXPECT_EQ(Pixel(13, 20), c.glow);
  }
}

// The one-colour mode's colour: each channel cut to its top bits, 5-6-5.
TEST_F(DXFlicTest, TheFillColourTakesTheTopBitsOfEachChannel) {
  folder.Write("f.flk", fixtures::Flk(Frames()));
  C_DXFlic flic;
  ASSERT_TRUE(flic.Load("f.flk", FALSE));
  const struct {
    BYTE r, g, b;
    WORD fill;
  } cases[] = {
      {255, 255, 255, 0xFFFF}, {7, 3, 7, 0x0000},       {8, 4, 8, 0x0821},  {248, 0, 0, 0xF800},
      {0, 252, 0, 0x07E0},     {0, 0, 248, 0x001F},     {255, 128, 8, 0xFC01}, {127, 127, 127, 0x7BEF},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(flic.SetFillColour(TRUE, c.r, c.g, c.b));
    EXPECT_EQ(flic.GetFillColour(), c.fill) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST_F(DXFlicTest, CopiesOfAnEmptyWidgetTakeItsSettings) {
  struct Catcher {
    int calls = 0;
    void OnFrame(C_ImageList*, int, int) { ++calls; }
  } catcher;
  C_DXFlic empty;
  empty.SetID(9);
  empty.SetPlayFlags(IMAGELIST_LOOP | FLIC_DRAW_GLOW);
  empty.SetLoopCount(3);
  empty.SetFrameCallback(make_function_3param_noreturn<C_ImageList::FrameCallback>(&catcher, &Catcher::OnFrame));
  std::vector<C_DXFlic> many(3, empty);
  EXPECT_EQ(many[0].GetID(), 9);
  EXPECT_EQ(many[2].GetPlayFlags(), IMAGELIST_LOOP | FLIC_DRAW_GLOW);
  EXPECT_EQ(many[1].GetLoopCount(), 3);
  EXPECT_EQ(empty.m_pFrameCallback.get(), nullptr);  // passed on to a copy

  folder.Write("f.flk", fixtures::Flk(Frames()));
  ASSERT_TRUE(many[1].Load("f.flk", FALSE));
  EXPECT_EQ(many[1].GetFrameCount(), 2);
  EXPECT_EQ(many[0].GetFrameCount(), 0);

  CFlicData shared;
  std::istringstream in(pkgtest::Str(fixtures::Flk(Frames())));
  ASSERT_TRUE(shared.LoadFromStream(in, TRUE));
  EXPECT_FALSE(many[2].AttachData(nullptr, FALSE));
  ASSERT_TRUE(many[2].AttachData(&shared, FALSE));
  EXPECT_EQ(many[2].GetFrameDelay(), 30u);
  RECT rc;
  EXPECT_TRUE(many[2].GetFrameRect(&rc));
  EXPECT_EQ(rc.right, 4);
}

TEST_F(DXFlicTest, LoadsFromOnePackageOnTwoThreadsStayWhole) {
  // The background loader and the main thread read the same package file: each
  // read keeps the package to itself from the look-up to its last byte.
  const Bytes flk = fixtures::Flk(Frames());
  fixtures::TglFile tglFile;
  tglFile.width = 300;
  tglFile.height = 1;
  tglFile.frames.push_back({{{0, 0, std::vector<std::uint16_t>(300, 0x1234), std::vector<std::uint8_t>(300, 200), {}}}});
  const Bytes tgl = fixtures::Tgl(tglFile);
  folder.Write("data/mix.zip",
               fixtures::WritePackage({{"mix/a.flk", pkgtest::Str(flk)}, {"mix/b.tgl", pkgtest::Str(tgl)}}).bytes);
  folder.Write("package.ini", "data\\mix.zip\r\n");
  g_pPackage = new CZipPackageMgr;
  ASSERT_TRUE(g_pPackage->Init("package.ini"));
  std::atomic<int> failures{0};
  std::thread loader([&] {
    for (int i = 0; i < 40; ++i) {
      C_DXTGA tga;
      if (!tga.Load("data\\mix\\b.tgl", FALSE) || tga.GetFrameWidth() != 300) ++failures;
    }
  });
  for (int i = 0; i < 40; ++i) {
    C_DXFlic flic;
    if (!flic.Load("data\\mix\\a.flc", FALSE) || Image(flic.GetData()) != flk) ++failures;
  }
  loader.join();
  EXPECT_EQ(failures.load(), 0);
}
