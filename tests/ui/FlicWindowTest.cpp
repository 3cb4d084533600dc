// The FLIC window: frames decoded as the sequence moves, colour keys by point or
// colour, pixels read back, and keyed drawing onto the back buffer.
#include <gtest/gtest.h>

#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "fixtures/FlicWriter.h"
#include "support/HeadlessDriver.h"
#include "support/TempDir.h"
#include "ui/FlicWindow.h"

namespace {

const COLORREF kRed = RGB(248, 0, 0), kBlue = RGB(0, 0, 248), kWhite = RGB(248, 252, 248);

// Three frames of 4 by 2: index 0 red, 1 blue, 2 white.
fixtures::IndexedAnimation Pages() {
  fixtures::IndexedAnimation a;
  a.width = 4;
  a.height = 2;
  a.palette = {kRed, kBlue, kWhite};
  a.frames = {{0, 1, 1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 2, 2, 2, 2}, {2, 0, 0, 0, 0, 0, 0, 0}};
  a.delayMs = 0;
  return a;
}

class FlicWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_RunLogFile.Open((dir / "RunLog.txt").c_str(), TRUE);
    const auto bytes = fixtures::Flc(Pages());
    dir.Write("1.FLC", std::string(bytes.begin(), bytes.end()));
    path = dir / "1.FLC";
  }
  void TearDown() override { SetRectEmpty(&g_rcDirty); }
  COLORREF At(CDXFlic& w, int x, int y) {
    COLORREF c = 0;
    w.GetPixelColor(&c, x, y);
    return c;
  }

  testutil::TempDir dir;
  std::string path;
  support::HeadlessDriver driver;
};

}  // namespace

TEST_F(FlicWindowTest, FramesAreDecodedAsTheSequenceMoves) {
  CDXFlic w;
  ASSERT_TRUE(w.Init(path.c_str()));
  EXPECT_EQ(w.GetFrameCount(), 3);
  EXPECT_EQ(w.GetFrameDelay(), 100u);  // a speed of 0
  EXPECT_EQ(w.GetMiddleFrame(), 1);
  EXPECT_EQ(w.m_nWidth, 4);
  EXPECT_EQ(w.GetLastDecoded(), 0);
  EXPECT_EQ(w.GetFrameWidth(), 0);  // the base's
  EXPECT_EQ(At(w, 0, 0), kRed);
  EXPECT_EQ(At(w, 3, 1), kWhite);
  EXPECT_EQ(At(w, 4, 0), static_cast<COLORREF>(-1));  // outside the frame

  w.SetPlayFlags(IMAGELIST_LOOP);
  w.Play();
  int ms = 100;
  w.Update(&ms);
  EXPECT_EQ(w.GetLastDecoded(), 1);
  EXPECT_EQ(At(w, 0, 0), kBlue);
  EXPECT_EQ(At(w, 0, 1), kWhite);
  w.Update(&ms);
  EXPECT_EQ(At(w, 0, 0), kWhite);
  EXPECT_EQ(At(w, 1, 1), kRed);
  w.Update(&ms);  // back to frame 1: its whole picture
  EXPECT_EQ(w.GetCurrentFrame(), 0);
  EXPECT_EQ(At(w, 0, 0), kRed);
  EXPECT_EQ(At(w, 3, 1), kWhite);

  // Init with the file shown returns at once and keeps the frame.
  w.SetFrame(1);
  EXPECT_EQ(At(w, 0, 0), kBlue);
  ASSERT_TRUE(w.Init(path.c_str()));
  EXPECT_EQ(w.GetCurrentFrame(), 1);
  EXPECT_EQ(w.GetPlayState(), IMAGELIST_STOPPED);

  CDXFlic none;
  EXPECT_FALSE(none.Init((dir / "2.FLC").c_str()));
  EXPECT_EQ(none.GetFrameCount(), 0);
  COLORREF c = 0;
  EXPECT_FALSE(none.GetPixelColor(&c, 0, 0));
  EXPECT_EQ(c, static_cast<COLORREF>(-1));
  RECT rc{1, 1, 1, 1};
  EXPECT_FALSE(none.GetFrameRect(&rc));
  EXPECT_TRUE(IsRectEmpty(&rc));
}

TEST_F(FlicWindowTest, ColourKeysFollowTheFrames) {
  CDXFlic w;
  w.SetColorKeyPoint(3, 1);  // before Init: applied to the first frame
  ASSERT_TRUE(w.Init(path.c_str()));
  EXPECT_EQ(w.GetSurface().GetColorKey16(), ColorTo16(kWhite));
  w.Play();
  int ms = 100;
  w.Update(&ms);  // frame 2: the point is white again
  EXPECT_EQ(w.GetSurface().GetColorKey16(), ColorTo16(kWhite));
  w.Update(&ms);  // frame 3: the point is red now
  EXPECT_EQ(w.GetSurface().GetColorKey16(), ColorTo16(kRed));

  // A point on the right edge lies outside: the key is the top-left pixel.
  CDXFlic edge;
  ASSERT_TRUE(edge.Init(path.c_str()));
  EXPECT_TRUE(edge.SetColorKeyPoint(4, 0));
  EXPECT_EQ(edge.GetSurface().GetColorKey16(), ColorTo16(kRed));
  EXPECT_FALSE(edge.SetColorKey(kBlue));
  EXPECT_EQ(edge.GetSurface().GetColorKey16(), ColorTo16(kBlue));
  EXPECT_EQ(edge.GetColorKeyMode(), CDXFlic::KEY_COLOUR);

  // Keyed drawing leaves the background where the key colour is.
  edge.MoveTo(20, 30, FALSE);
  plat::Fill(driver.BackBuffer(), nullptr, 0x1234);
  g_rcDirty = g_rcScreen;
  edge.Draw();
  EXPECT_EQ(driver.BackBuffer().Row(30)[20], ColorTo16(kRed));
  EXPECT_EQ(driver.BackBuffer().Row(30)[21], 0x1234);
  EXPECT_EQ(driver.BackBuffer().Row(31)[23], ColorTo16(kWhite));
  EXPECT_TRUE(edge.ClearColorKey());
  edge.Draw();
  EXPECT_EQ(driver.BackBuffer().Row(30)[21], ColorTo16(kBlue));
}
