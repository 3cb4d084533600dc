// The picture widget: placement and area clipping, the drawing modes, and loading
// from packages first and from disk second.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "support/GameFolder.h"
#include "engine/DXBitmap.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "engine/ZipPackage.h"
#include "fixtures/ZipWriter.h"
#include "support/HeadlessDriver.h"
#include "support/RectEquality.h"

using pkgtest::GameFolder;


namespace {

class DXBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_RunLogFile.Open((folder.Path() / "RunLog.txt").c_str(), TRUE);
    folder.Write("pic/a.bmp", fixtures::MakeBmp(40, 30, 24));
  }
  void TearDown() override {
    delete g_pPackage;
    g_pPackage = nullptr;
  }
  std::string RunLog() { return folder.Read("RunLog.txt"); }
  std::uint16_t Pixel(int x, int y) { return driver.BackBuffer().Row(y)[x]; }
  void ClearBack(std::uint16_t p) { plat::Fill(driver.BackBuffer(), nullptr, p); }
  void DrawAll(C_BaseWnd& w) {
    g_rcDirty = g_rcScreen;
    w.Draw();
  }

  GameFolder folder;
  support::HeadlessDriver driver;
};

}  // namespace

TEST_F(DXBitmapTest, PlacementAndAreaClipping) {
  struct Case {
    const char* what;
    RECT src;
    BOOL atWindowPos;
    RECT area;
    POINT draw;
    RECT visible;
    RECT wnd;
  };
  const RECT screen{0, 0, 800, 600};
  const Case cases[] = {
      {"at the window position", {10, 5, 30, 25}, TRUE, screen, {100, 50}, {10, 5, 30, 25}, {100, 50, 120, 70}},
      {"at the picture's place", {10, 5, 30, 25}, FALSE, screen, {110, 55}, {10, 5, 30, 25}, {110, 55, 130, 75}},
      {"cut on the left and top", {0, 0, 40, 30}, TRUE, {120, 60, 800, 600}, {120, 60}, {20, 10, 40, 30},
       {120, 60, 140, 80}},
      {"cut on the right and bottom", {0, 0, 40, 30}, TRUE, {0, 0, 120, 60}, {100, 50}, {0, 0, 20, 10},
       {100, 50, 120, 60}},
      {"picture's place, cut on the right", {10, 5, 30, 25}, FALSE, {0, 0, 115, 600}, {110, 55}, {10, 5, 15, 25},
       {110, 55, 115, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C_DXBitmap bmp;
    ASSERT_TRUE(bmp.Create("pic\\a.bmp", 100, 50, FALSE));
    EXPECT_EQ(bmp.m_nWidth, 40);
    ASSERT_TRUE(bmp.SetSrcRect(&c.src, FALSE, c.atWindowPos));
    bmp.SetArea(&c.area);
    EXPECT_EQ(bmp.GetDrawPos().x, c.draw.x);
    EXPECT_EQ(bmp.GetDrawPos().y, c.draw.y);
    EXPECT_EQ(bmp.GetVisibleRect(), c.visible);
    EXPECT_EQ(*bmp.GetRect(), c.wnd);

    // What is drawn is the visible part, at the draw position.
    ClearBack(0x0001);
    DrawAll(bmp);
    const C_DibBmp* pic = bmp.GetBmp();
    const int px = c.visible.left, py = c.visible.top;
    EXPECT_EQ(Pixel(c.wnd.left, c.wnd.top), pic->GetSurface()->Row(py)[px]);
    EXPECT_EQ(Pixel(c.wnd.right - 1, c.wnd.bottom - 1), pic->GetSurface()->Row(c.visible.bottom - 1)[c.visible.right - 1]);
    EXPECT_EQ(Pixel(c.wnd.right, c.wnd.top), 0x0001);
    EXPECT_EQ(Pixel(c.wnd.left, c.wnd.bottom), 0x0001);
  }
}

TEST_F(DXBitmapTest, SourceRectanglesAndMoves) {
  C_DXBitmap bmp;
  const RECT tooWide{0, 0, 41, 30};
  EXPECT_FALSE(bmp.SetSrcRect(&tooWide, TRUE, TRUE));  // nothing loaded
  ASSERT_TRUE(bmp.Create("pic\\a.bmp", 0, 0, FALSE));
  EXPECT_FALSE(bmp.SetSrcRect(&tooWide, TRUE, TRUE));
  const RECT tooHigh{0, 0, 40, 31};
  EXPECT_FALSE(bmp.SetSrcRect(&tooHigh, TRUE, TRUE));
  RECT got{};
  bmp.GetSrcRect(&got);
  EXPECT_EQ(got, (RECT{0, 0, 40, 30}));

  SetRectEmpty(&g_rcDirty);
  EXPECT_TRUE(bmp.MoveTo(10, 20, TRUE));
  EXPECT_EQ(g_rcDirty, (RECT{0, 0, 50, 50}));  // old and new places
  EXPECT_FALSE(bmp.MoveTo(10, 20, TRUE));
  EXPECT_EQ(*bmp.GetRect(), (RECT{10, 20, 50, 50}));

  // A clip around a point cuts the picture there.
  const RECT clip{0, 0, 30, 35};
  EXPECT_FALSE(bmp.ClipTo(&clip, POINT{40, 10}));
  EXPECT_TRUE(bmp.ClipTo(&clip, POINT{10, 20}));
  bmp.GetSrcRect(&got);
  EXPECT_EQ(got, (RECT{0, 0, 20, 15}));
}

TEST_F(DXBitmapTest, DrawingModes) {
  const std::uint16_t under = 0x0841, colour = ColorTo16(RGB(255, 255, 255));
  struct Case {
    const char* what;
    std::function<void(C_DXBitmap&)> mode;
    std::uint16_t expect;
  };
  const Case cases[] = {
      {"plain", [](C_DXBitmap&) {}, colour},
      {"keyed on its own colour", [](C_DXBitmap& b) { b.SetColorKey(0, 0, TRUE); }, under},
      {"shadow", [](C_DXBitmap& b) { b.SetShadow(TRUE); },
       static_cast<std::uint16_t>(((under & 0xF7DE) >> 1) + ((colour & 0xF7DE) >> 1))},
      {"alpha 0 draws nothing", [](C_DXBitmap& b) { b.SetAlpha(TRUE, 0); }, under},
      {"alpha 32 draws nothing", [](C_DXBitmap& b) { b.SetAlpha(TRUE, 32); }, under},
      // Each channel (picture x 31 + backdrop x 1) / 32: (30, 61, 30).
      {"alpha 31", [](C_DXBitmap& b) { b.SetAlpha(TRUE, 31); }, 0xF7BE},
      // White has the brightness 31: each backdrop channel x 31 / 32 gives (0, 1, 0).
      {"brightness mask of white", [](C_DXBitmap& b) { b.SetEffectMode(TRUE); }, 0x0020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C_DXBitmap bmp;
    ASSERT_TRUE(bmp.CreateEmpty(8, 8, 100, 100, RGB(255, 255, 255)));
    c.mode(bmp);
    ClearBack(under);
    DrawAll(bmp);
    EXPECT_EQ(Pixel(103, 103), c.expect);
    EXPECT_EQ(Pixel(108, 103), under);
  }
}

// Blended with a colour key, the key's pixels leave the backdrop and the others
// blend: at level 16 each channel is the mean (31 + 1, 63 + 2, 31 + 1) / 2.
TEST_F(DXBitmapTest, TheKeyedAlphaDrawLeavesTheKeysPixels) {
  const std::uint16_t under = 0x0841;
  C_DXBitmap bmp;
  ASSERT_TRUE(bmp.CreateEmpty(8, 8, 100, 100, RGB(255, 255, 255)));
  const RECT left{0, 0, 4, 8};
  bmp.GetBmp()->Fill(RGB(255, 0, 255), &left, 0);
  bmp.SetColorKeyColor(RGB(255, 0, 255), TRUE);
  bmp.SetAlpha(TRUE, 16);
  ClearBack(under);
  DrawAll(bmp);
  for (int x = 100; x < 104; ++x) EXPECT_EQ(Pixel(x, 103), under) << x;
  for (int x = 104; x < 108; ++x) EXPECT_EQ(Pixel(x, 103), 0x8410) << x;
  EXPECT_EQ(Pixel(108, 103), under);
}

// The brightness mask scales every backdrop channel by the picture's brightness
// a / 32 (a = the largest of red, the top five bits of green, and blue). A row's
// last width-modulo-4 pixels leave the backdrop alone for an a above 28 and scale
// it even for an a of 4 or less, which the other pixels treat as black.
TEST_F(DXBitmapTest, TheBrightnessMaskScalesTheBackdropByThePicturesBrightness) {
  struct Case {
    COLORREF picture;
    std::uint16_t first4, last2;
  };
  const Case cases[] = {
      {RGB(128, 128, 128), 0x7BEF, 0x7BEF},  // a = 16: (15, 31, 15)
      {RGB(255, 255, 255), 0xF7BE, 0xFFFF},  // a = 31: (30, 61, 30), the last two unchanged
      {RGB(32, 32, 32), 0x0000, 0x18E3},     // a = 4: black, then (3, 7, 3)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    C_DXBitmap mask;
    ASSERT_TRUE(mask.CreateEmpty(6, 2, 200, 100, c.picture));
    mask.SetEffectMode(TRUE);
    ClearBack(0xFFFF);
    DrawAll(mask);
    for (int x = 200; x < 204; ++x) EXPECT_EQ(Pixel(x, 101), c.first4) << x;
    for (int x = 204; x < 206; ++x) EXPECT_EQ(Pixel(x, 101), c.last2) << x;
    EXPECT_EQ(Pixel(206, 101), 0xFFFF);
  }
}

// The background loader's thread creates pictures that the main thread shows once
// the loaded flag is set: every way of giving the widget a picture places it
// whole before the flag is set.
TEST_F(DXBitmapTest, TheLoadedFlagIsSetOnlyOnceTheWidgetIsPlaced) {
  class Probe : public C_DXBitmap {
   public:
    BOOL MoveTo(int x, int y, BOOL bRedraw) override {
      if (m_bCreated) m_bPublishedEarly = true;
      return C_DXBitmap::MoveTo(x, y, bRedraw);
    }
    void RecalcRect() override {
      if (m_bCreated) m_bPublishedEarly = true;
      C_DXBitmap::RecalcRect();
    }
    std::atomic<bool> m_bPublishedEarly{false};
  };
  C_DibBmp picture;
  ASSERT_TRUE(picture.CreateSurface(12, 10));
  const std::pair<const char*, std::function<BOOL(Probe&)>> loads[] = {
      {"file", [](Probe& p) { return p.Create("pic\\a.bmp", 100, 50, FALSE); }},
      {"empty", [](Probe& p) { return p.CreateEmpty(40, 30, 100, 50, RGB(1, 2, 3)); }},
      {"attached", [&](Probe& p) { return p.AttachBmp(&picture); }},
  };
  for (const auto& [what, load] : loads) {
    SCOPED_TRACE(what);
    Probe p;
    ASSERT_TRUE(load(p));
    EXPECT_TRUE(p.m_bCreated);
    EXPECT_FALSE(p.m_bPublishedEarly);
  }

  // As the loader runs it: once the flag shows on this thread, the placement does too.
  Probe shown;
  std::thread loader([&] { shown.Create("pic\\a.bmp", 100, 50, FALSE); });
  while (!shown.m_bCreated) std::this_thread::yield();
  EXPECT_EQ(*shown.GetRect(), (RECT{100, 50, 140, 80}));
  EXPECT_EQ(shown.GetDrawPos().x, 100);
  loader.join();
}

TEST_F(DXBitmapTest, OnlyTheDirtyRectangleIsDrawn) {
  C_DXBitmap bmp;
  ASSERT_TRUE(bmp.CreateEmpty(20, 20, 100, 100, RGB(255, 0, 0)));
  ClearBack(0);
  g_rcDirty = RECT{0, 0, 50, 50};
  bmp.Draw();
  EXPECT_EQ(Pixel(105, 105), 0);
  g_rcDirty = RECT{110, 110, 200, 200};
  bmp.Draw();
  EXPECT_EQ(Pixel(105, 105), 0);
  EXPECT_EQ(Pixel(112, 112), ColorTo16(RGB(255, 0, 0)));
  // The brightness mask too stays inside the dirty part.
  C_DXBitmap mask;
  ASSERT_TRUE(mask.CreateEmpty(20, 20, 100, 100, RGB(0, 0, 0)));
  mask.SetEffectMode(TRUE);
  mask.Draw();
  EXPECT_EQ(Pixel(112, 112), 0);
  plat::Fill(driver.BackBuffer(), nullptr, 0xFFFF);
  mask.Draw();
  EXPECT_EQ(Pixel(105, 105), 0xFFFF);
  EXPECT_EQ(Pixel(112, 112), 0);
  bmp.Show(FALSE);
  g_rcDirty = g_rcScreen;
  ClearBack(7);
  bmp.Draw();
  EXPECT_EQ(Pixel(112, 112), 7);
}

TEST_F(DXBitmapTest, DrawToASurface) {
  C_DXBitmap bmp;
  ASSERT_TRUE(bmp.Create("pic\\a.bmp", 100, 50, FALSE));
  plat::Surface target(30, 20);
  EXPECT_EQ(bmp.DrawTo(&target, 10, 5), 0);
  EXPECT_EQ(target.Row(5)[10], bmp.GetBmp()->GetSurface()->Row(0)[0]);
  EXPECT_EQ(target.Row(19)[29], bmp.GetBmp()->GetSurface()->Row(14)[19]);
  EXPECT_EQ(target.Row(4)[10], 0);
  plat::Surface whole(40, 30);
  EXPECT_EQ(bmp.DrawToSurface(&whole), 0);  // at the window position: off the surface
  EXPECT_EQ(whole.Row(0)[0], 0);
  EXPECT_EQ(bmp.DrawTo(nullptr, 0, 0), 0);
}

TEST_F(DXBitmapTest, LoadingFromPackagesFirstAndDiskSecond) {
  folder.Write("data/ui/pic/a.bmp", fixtures::MakeBmp(7, 3, 24));
  folder.Write("data/ui/pic/diskonly.bmp", fixtures::MakeBmp(9, 2, 8));
  std::string broken = fixtures::MakeBmp(4, 4, 24);
  broken[0] = 'X';
  folder.Write("data/ui.zip", fixtures::WritePackage({{"ui/pic/a.bmp", fixtures::MakeBmp(5, 4, 24)},
                                                      {"ui/pic/broken.bmp", broken}})
                                  .bytes);
  folder.Write("package.ini", "data\\ui.zip\r\n");
  g_pPackage = new CZipPackageMgr;
  ASSERT_TRUE(g_pPackage->Init("package.ini"));

  C_DXBitmap bmp;
  ASSERT_TRUE(bmp.Create("data\\ui\\pic\\a.bmp", 0, 0, FALSE));
  EXPECT_EQ(bmp.m_nWidth, 5);  // the package's
  EXPECT_TRUE(bmp.m_bCreated);
  EXPECT_STREQ(bmp.GetFileName(), "data\\ui\\pic\\a.bmp");
  C_DibBmp* first = bmp.GetBmp();
  ASSERT_TRUE(bmp.Create("data\\ui\\pic\\a.bmp", 30, 40, FALSE));
  EXPECT_EQ(bmp.GetBmp(), first);  // kept, only moved
  EXPECT_EQ(bmp.GetX(), 30);
  ASSERT_TRUE(bmp.Create("data\\ui\\pic\\a.bmp", 30, 40, TRUE));
  EXPECT_EQ(bmp.m_nWidth, 5);

  ASSERT_TRUE(bmp.Create("data\\ui\\pic\\diskonly.bmp", 0, 0, FALSE));
  EXPECT_EQ(bmp.m_nWidth, 9);

  EXPECT_FALSE(bmp.Create("data\\ui\\pic\\broken.bmp", 0, 0, FALSE));
  EXPECT_FALSE(bmp.m_bCreated);
  EXPECT_EQ(bmp.GetSurface(), nullptr);
  EXPECT_FALSE(bmp.Create("data\\ui\\pic\\nowhere.bmp", 0, 0, FALSE));
  EXPECT_FALSE(bmp.Create("", 0, 0, FALSE));
  const std::string log = RunLog();
  EXPECT_NE(log.find("C_DXBitmap::Load()::g_pPackage->LoadBitmap(data\\ui\\pic\\broken.bmp) return false\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("C_DXBitmap::Create(data\\ui\\pic\\nowhere.bmp)::Attach() return FALSE;\r\n"), std::string::npos);
  EXPECT_NE(log.find("C_DXBitmap::Create()::File name is NULL;\r\n"), std::string::npos);

  // An unloaded widget draws nothing and ignores colour keys.
  EXPECT_FALSE(bmp.SetColorKey(0, 0, TRUE));
  ClearBack(3);
  DrawAll(bmp);
  EXPECT_EQ(Pixel(0, 0), 3);
}

TEST_F(DXBitmapTest, AttachedPicturesAreNotOwned) {
  C_DibBmp pic;
  ASSERT_TRUE(pic.Attach("pic\\a.bmp"));
  {
    C_DXBitmap bmp;
    EXPECT_TRUE(bmp.AttachBmp(&pic));
    EXPECT_EQ(bmp.GetArea(), g_rcScreen);
    EXPECT_EQ(*bmp.GetRect(), (RECT{0, 0, 40, 30}));
    bmp.SetColorKeyColor(RGB(0, 0, 0), TRUE);
    EXPECT_TRUE(bmp.IsTransparentAt(POINT{0, 0}));  // pixel 0 is black
  }
  EXPECT_EQ(pic.GetWidth(), 40);  // still there
}
