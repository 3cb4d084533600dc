/*
 * Checks the way from the back buffer to the screen: the choice of refresh rate, presenting and
 * restoring a lost screen, changing the display mode, the pixel layout, and drawing a bitmap
 * through a screen on the stack. The tests use a headless presenter that remembers the rectangles
 * it showed, and they read pixels back from the captured primary surface. The Display fixture
 * sends the run log to a temporary folder, so failures can be looked up as text. The last test
 * presents from a second thread while the main thread runs frames.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DibBmp.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FramePace.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "fixtures/BmpWriter.h"
#include "platform/Bmp.h"
#include "platform/System.h"
#include "support/TempDir.h"
#include "support/HeadlessDriver.h"

namespace {

// Only 16-bit modes of the asked size count. In the second case 85 is listed just for 1024 by 768,
// so the highest rate for 800 by 600, 75, is taken. In the third neither mode fits, and 0 stands
// for the default rate.
TEST(RefreshRate, WantedWhenListedElseTheHighestElseDefault) {
  using M = plat::DisplayMode;
  struct Case {
    std::vector<M> modes;
    unsigned want;
  } cases[] = {
      {{{800, 600, 16, 60}, {800, 600, 16, 75}, {800, 600, 16, 85}}, 85},
      {{{800, 600, 16, 60}, {800, 600, 16, 75}, {1024, 768, 16, 85}}, 75},
      {{{800, 600, 32, 85}, {640, 480, 16, 85}}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseRefreshRate(c.modes, 800, 600, 85), c.want);

  support::HeadlessDriver driver;
  driver.Presenter().SetModes({{800, 600, 16, 60}, {800, 600, 16, 85}});
  EXPECT_EQ(GetRefreshRate(800, 600, 85), 85u);
}

class Display : public ::testing::Test {
 protected:
  // The run log is a global, so it is pointed at this test's own folder before anything can write
  // to it.
  void SetUp() override { g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE); }
  void TearDown() override { g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE); }
  std::string Log() const { return m_dir.Read("RunLog.txt"); }
  testutil::TempDir m_dir;
};

TEST_F(Display, PresentWithoutRectanglesCopiesTheWholeScreen) {
  support::HeadlessDriver driver;
  g_lpDD->FillBackBuf(nullptr, 0xABCD);
  EXPECT_EQ(driver.BackBuffer().Row(599)[799], 0xABCD) << "FillBackBuf without a rectangle fills everything";
  // Forgets the rectangles shown so far, so the single one found below must come from this
  // present.
  driver.Presenter().ClearShownRects();
  EXPECT_TRUE(g_lpDD->UpdateFrontBuf(nullptr, nullptr));
  const auto shown = driver.Presenter().ShownRects();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(EqualRect(&shown[0], &g_rcScreen));
  auto screen = driver.CapturePrimary();
  EXPECT_EQ(screen->Row(0)[0], 0xABCD);
  EXPECT_EQ(screen->Row(599)[799], 0xABCD);
}

TEST_F(Display, ALostScreenIsRestoredAndTheFrameCountsAsShown) {
  support::HeadlessDriver driver;
  g_lpDD->FillBackBuf(nullptr, 0x1111);
  driver.Presenter().SetLost(true);
  // TRUE here does not mean that the picture is on the screen. The call only restores the surface,
  // which stays black until the next present copies the back buffer.
  EXPECT_TRUE(g_lpDD->UpdateFrontBuf(nullptr, nullptr));
  EXPECT_FALSE(driver.Presenter().IsLost());
  EXPECT_EQ(driver.CapturePrimary()->Row(0)[0], 0) << "the restore does not copy the frame";
  EXPECT_TRUE(g_lpDD->UpdateFrontBuf(nullptr, nullptr));
  EXPECT_EQ(driver.CapturePrimary()->Row(0)[0], 0x1111);

  // With the second argument true the present fails: it returns FALSE and leaves its name in the
  // run log.
  driver.Presenter().SetLost(true, true);
  EXPECT_FALSE(g_lpDD->UpdateFrontBuf(nullptr, nullptr));
  EXPECT_NE(Log().find("UpdateFrontBuf"), std::string::npos);
}

TEST_F(Display, ABackBufferThatCannotBeMadeFailsEitherMode) {
  for (BOOL full : {FALSE, TRUE}) {
    CDirectDraw dd(plat::MakeHeadlessPresenter());
    // A size of 0 by 0 is what makes the creation fail. No back buffer may be left behind,
    // windowed or full screen.
    EXPECT_FALSE(dd.CreatePrimary(nullptr, 0, 0, 16, full, TRUE));
    EXPECT_EQ(dd.GetBackBuffer(), nullptr);
  }
  EXPECT_NE(Log().find("Back bufferCreate"), std::string::npos);
}

TEST_F(Display, SetDisplayModeRemakesTheSurfacesAndSaysSo) {
  std::string debug;
  plat::SetDebugOutputSink([&](const std::string& s) { debug += s; });
  CDirectDraw dd(plat::MakeHeadlessPresenter());
  ASSERT_TRUE(dd.CreatePrimary(nullptr, 800, 600, 16, FALSE, TRUE));
  // Drops what CreatePrimary may have written, so the comparison covers the mode change alone.
  debug.clear();
  EXPECT_TRUE(dd.SetDisplayMode(640, 480, TRUE, TRUE));
  EXPECT_EQ(debug, "SetDisplayMode1 succeed!\nSetDisplayMode2 succeed!\nSetDisplayMode3 succeed!\n"
                   "SetDisplayMode succeed!\n");
  const RECT screen{0, 0, 640, 480};
  EXPECT_TRUE(EqualRect(&g_rcScreen, &screen));
  ASSERT_NE(dd.GetBackBuffer(), nullptr);
  EXPECT_EQ(dd.GetBackBuffer()->Width(), 640);
  // The surface description has to follow the new back buffer; the old pixel pointer would lead
  // into a surface that was replaced.
  EXPECT_EQ(dd.GetBackDesc()->lpSurface, dd.GetBackBuffer()->Pixels());
  EXPECT_TRUE(dd.IsFullScreen());

  debug.clear();
  EXPECT_TRUE(dd.SetDisplayMode(800, 600, FALSE, TRUE));
  EXPECT_EQ(debug, "SetDisplayMode succeed!\n");
  EXPECT_FALSE(dd.IsFullScreen());

  EXPECT_FALSE(dd.SetDisplayMode(0, 0, FALSE, TRUE));
  EXPECT_NE(Log().find(" in module Primary Surface Create\n"), std::string::npos);
  // The sink writes into the local debug string, so it has to be taken out before that string
  // goes.
  plat::SetDebugOutputSink(nullptr);
  // The mode changes write the global screen rectangle, so it is put back to 800 by 600 for the
  // tests that follow.
  g_rcScreen = RECT{0, 0, 800, 600};
}

TEST_F(Display, PixelLayoutComesFromTheScreen) {
  CEnvironmentData saved = g_EnvironmentData;
  {
    support::HeadlessDriver driver(plat::PixelFormat::Rgb555());
    EXPECT_EQ(g_EnvironmentData.m_b565, 0);
    // White in the 5-5-5 layout sets 15 bits and leaves the top one clear, which gives 0x7FFF;
    // with 5-6-5 it would be 0xFFFF.
    EXPECT_EQ(ColorTo16(RGB(255, 255, 255)), 0x7FFF);
    EXPECT_EQ(g_lpDD->GetBackDesc()->lPitch, driver.BackBuffer().Pitch());
    EXPECT_EQ(g_lpDD->GetBackDesc()->lpSurface, driver.BackBuffer().Pixels());
  }
  support::HeadlessDriver driver;
  EXPECT_EQ(g_EnvironmentData.m_b565, 1);
  g_EnvironmentData = saved;
}

// A picture widget: draws its bitmap at its position, clipped to the dirty rectangle.
class Picture : public C_BaseWnd {
 public:
  explicit Picture(C_DibBmp& bmp) : m_bmp(bmp) {}
  int Draw() override {
    if (!m_bVisible) return 0;
    RECT src{0, 0, m_bmp.GetWidth(), m_bmp.GetHeight()};
    m_bmp.SetSrcRect(&src);
    // Clipping to the dirty rectangle keeps a partial repaint from touching pixels outside the
    // area that is about to be shown.
    return m_bmp.DrawClipped(m_nX, m_nY, g_lpDD->GetBackBuffer(), &g_rcDirty, TRUE);
  }
  C_DibBmp& m_bmp;
};

// A screen that paints its background black, then its children.
class DisplayScreen : public C_DXDialog {
 public:
  int Draw() override {
    // The background must come first, since it would paint over the children, and it fills only
    // the dirty area.
    g_lpDD->FillBackBuf(&g_rcDirty, 0);
    return C_DXDialog::Draw();
  }
};

TEST_F(Display, AScreenWithABitmapReachesTheScreen) {
  support::HeadlessDriver driver;
  // A 4 by 2 picture: red, green, the key colour (magenta), blue / white row.
  const std::vector<COLORREF> px = {RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 0, 255),   RGB(0, 0, 255),
                                    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  const fixtures::Bytes file = fixtures::BmpDirect(4, 2, 24, px);
  C_DibBmp bmp;
  ASSERT_TRUE(bmp.AttachFileImage(file.data(), file.size(), "pic.bmp"));
  bmp.SetColorKey(RGB(255, 0, 255));

  DisplayScreen screen;
  screen.SetSize(800, 600);
  Picture pic(bmp);
  pic.MoveTo(100, 50, FALSE);
  pic.SetSize(4, 2);
  // A colour that is neither black nor in the picture, so the black pixels checked below prove
  // that the screen painted its background.
  g_lpDD->FillBackBuf(nullptr, 0x1234);
  screen.AddChild(&pic, FALSE);
  g_DialogList.Push(&screen, FALSE);
  screen.Invalidate();
  driver.RunFrame();

  auto frame = driver.CapturePrimary();
  EXPECT_EQ(frame->Row(50)[100], 0xF800);
  EXPECT_EQ(frame->Row(50)[101], 0x07E0);
  EXPECT_EQ(frame->Row(50)[102], 0x0000) << "the key pixel shows the background";
  EXPECT_EQ(frame->Row(50)[103], 0x001F);
  EXPECT_EQ(frame->Row(51)[100], 0xFFFF);
  EXPECT_EQ(frame->Row(49)[100], 0x0000);

  // A later change repaints and shows only the window's rectangle.
  driver.Presenter().ClearShownRects();
  // The move itself marks nothing dirty. Only the Invalidate at the new place counts, so the old
  // picture is not erased and one 4 by 2 rectangle is shown.
  pic.MoveTo(300, 300, FALSE);
  pic.SetSize(4, 2);
  pic.Invalidate();
  driver.RunFrame();
  const auto shown = driver.Presenter().ShownRects();
  ASSERT_EQ(shown.size(), 1u);
  const RECT want{300, 300, 304, 302};
  EXPECT_TRUE(EqualRect(&shown[0], &want));
  frame = driver.CapturePrimary();
  EXPECT_EQ(frame->Row(300)[300], 0xF800);
  EXPECT_EQ(frame->Row(50)[100], 0xF800) << "outside the dirty rectangle the old picture stays";

  // The saved frame reads back as the same pixels.
  ASSERT_TRUE(driver.SaveFrame(m_dir / "frame.bmp"));
  C_DibBmp saved;
  ASSERT_TRUE(saved.Attach((m_dir / "frame.bmp").c_str()));
  EXPECT_EQ(saved.GetSurface()->Row(300)[300], 0xF800);
  EXPECT_EQ(saved.GetSurface()->Row(51)[103], 0xFFFF);
}

TEST_F(Display, AnEmptyStackShowsBlack) {
  support::HeadlessDriver driver;
  g_nRepaintFrames = 2;
  // The counter falls by one with each repainted frame, so the third frame presents nothing.
  driver.RunFrames(3);
  auto frame = driver.CapturePrimary();
  // The uneven steps sample points spread over the screen instead of testing all 480,000 pixels.
  for (int y = 0; y < 600; y += 37)
    for (int x = 0; x < 800; x += 41) ASSERT_EQ(frame->Row(y)[x], 0);
  EXPECT_EQ(driver.Presenter().ShownRects().size(), 2u) << "one full present per repaint frame";
  EXPECT_EQ(g_nRepaintFrames, 0);
}

TEST_F(Display, FrameTimeIsCappedAt200) {
  support::HeadlessDriver driver;
  // The first frame only starts the clock, so the next one has a time to measure from.
  driver.RunFrame();
  EXPECT_EQ(driver.RunFrame(5000), 200);
  EXPECT_EQ(driver.RunFrame(30), 30);
}

// The loading screen's thread paces and presents while the main thread's frames
// end after their message step; the main thread shows the newest frame.
TEST_F(Display, TheLoadingThreadPresentsWhileTheMainThreadRuns) {
  support::HeadlessDriver driver;
  // While this is set, the main thread's frames stop after the messages and leave the presenting
  // to the loader.
  driver.Window().m_bLoading = 1;
  std::atomic<bool> stop{false};
  std::atomic<int> presented{0};
  std::thread loader([&] {
    while (!stop) {
      FramePace(40);
      g_lpDD->UpdateFrontBuf(nullptr, nullptr);
      ++presented;
    }
  });
  // The main thread has to keep pumping, because that is where the loader's frames get shown.
  while (presented < 20) {
    driver.RunFrame(1);
    driver.Presenter().PumpEvents();
  }
  stop = true;
  loader.join();
  // The loader may have presented once more after the last pump. Newer frames can replace older
  // ones before they are shown, so the test asks for at least one rectangle, not twenty.
  driver.Presenter().PumpEvents();
  EXPECT_GE(driver.Presenter().ShownRects().size(), 1u);
}

}  // namespace
