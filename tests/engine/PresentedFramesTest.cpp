// The presenter copies and shows only the pixels of a present that differ from
// the screen. What the screen shows must be exactly what a plain copy of every
// presented rectangle gives: a sequence of draws of every kind (fills, keyed and
// blended pictures cut at the screen's edges, text, fades, pixels written through
// the back buffer's locked description, a redraw of the same picture) is presented
// through the display and compared, after each present, with a reference screen
// that takes the whole presented rectangle each time; also across a lost and
// restored screen, a change of display mode, a frame presented by another thread
// and a stretched present.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/DibBmp.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/headless/HeadlessPresenter.h"
#include "support/HeadlessDriver.h"
#include "ui/Alpha.h"

namespace {

// A picture of w by h with a pattern of its own; with keyHoles, its corners carry
// the colour key (magenta).
void PaintPicture(C_DibBmp& pic, int w, int h, int seed, bool keyHoles) {
  pic.CreateSurface(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int dx = 2 * c - w, dy = 2 * r - h;
      const bool hole = keyHoles && dx * dx + dy * dy > w * h;
      pic.GetSurface()->Row(r)[c] = hole ? 0xF81F : static_cast<WORD>(r * 31 + c * 7 + seed * 977);
    }
  if (keyHoles) pic.SetColorKey(RGB(255, 0, 255));
}

// "x,y-x,y" of the first pixel where two surfaces differ, "" when they are equal
// ("size" when their sizes differ).
std::string FirstDifference(const plat::Surface& a, const plat::Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
  for (int y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.Row(y), b.Row(y), static_cast<std::size_t>(a.Width()) * 2) == 0) continue;
    for (int x = 0; x < a.Width(); ++x)
      if (a.Row(y)[x] != b.Row(y)[x])
        return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.Row(y)[x]) + " not " +
               std::to_string(b.Row(y)[x]);
  }
  return "";
}

// The display on a headless screen, with the reference screen beside it.
class PresentedFrames : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_saved = g_EnvironmentData;
    m_savedScreen = g_rcScreen;
    const plat::PixelFormat format = GetParam() ? plat::PixelFormat::Rgb565() : plat::PixelFormat::Rgb555();
    m_dd = std::make_unique<CDirectDraw>(plat::MakeHeadlessPresenter(format));
    m_screen = static_cast<plat::HeadlessPresenter*>(m_dd->GetPresenter());
    ASSERT_TRUE(m_dd->CreatePrimary(nullptr, 800, 600, 16, FALSE, TRUE));
    Remake();
  }
  void TearDown() override {
    m_dd.reset();
    g_EnvironmentData = m_saved;
    g_rcScreen = m_savedScreen;
    SetRectEmpty(&g_rcDirty);
  }
  // A new reference screen of the display's size, black as a new screen is.
  void Remake() {
    const plat::Surface& back = *m_dd->GetBackBuffer();
    m_reference = std::make_unique<plat::Surface>(back.Width(), back.Height(), back.Format());
  }
  plat::Surface& Back() { return *m_dd->GetBackBuffer(); }
  // Presents rc (the whole screen when none) as the frame loop does, and what a
  // plain copy gives to the reference; then both screens must be equal.
  void Present(const RECT* rc, const char* what) {
    const RECT r = rc ? *rc : g_rcScreen;
    const bool lost = m_screen->IsLost();
    ASSERT_TRUE(m_dd->UpdateFrontBuf(&r, &r)) << what;
    if (!lost) plat::Blit(*m_reference, r.left, r.top, Back(), r);
    ExpectSameScreen(what);
  }
  void ExpectSameScreen(const char* what) {
    const auto shown = m_screen->Capture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(FirstDifference(*shown, *m_reference), "") << what;
  }
  std::size_t Changes() const { return m_screen->ChangedRects().size(); }

  CEnvironmentData m_saved;
  RECT m_savedScreen{};
  std::unique_ptr<CDirectDraw> m_dd;
  plat::HeadlessPresenter* m_screen = nullptr;
  std::unique_ptr<plat::Surface> m_reference;
};

TEST_P(PresentedFrames, EveryKindOfDrawShowsWhatAWholeCopyShows) {
  C_DibBmp background, sprite, panel;
  PaintPicture(background, 800, 600, 1, false);
  PaintPicture(sprite, 64, 48, 2, true);
  PaintPicture(panel, 240, 160, 3, true);
  HDC dc = plat::CreateSurfaceDC(Back());
  HFONT font = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, "\xCB\xCE\xCC\xE5");
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  const std::string line = plat::Utf8ToAnsi("第 12 回合 金钱 12345");
  const RECT whole = g_rcScreen, corner{700, 500, 800, 600};

  struct Step {
    const char* what;
    std::function<void()> draw;
    RECT presented;
  };
  const std::vector<Step> steps = {
      {"the background", [&] { background.DrawClipped(0, 0, &Back(), &whole, FALSE); }, whole},
      {"the same background again", [&] { background.DrawClipped(0, 0, &Back(), &whole, FALSE); }, whole},
      {"a fill", [&] { m_dd->FillBackBuf(nullptr, 0x1234); }, {100, 100, 300, 200}},
      {"keyed sprites cut at each edge",
       [&] {
         for (const POINT p : {POINT{-20, 100}, POINT{770, 300}, POINT{400, -30}, POINT{500, 580}, POINT{-40, -30}})
           sprite.DrawClipped(p.x, p.y, &Back(), &whole, TRUE);
       },
       whole},
      {"a blended sprite at the right edge",
       [&] { sprite.DrawAlphaKeyed(m_dd->GetBackDesc(), 760, 200, 20); }, {700, 150, 800, 300}},
      {"a tinted panel", [&] { panel.DrawTinted(m_dd->GetBackDesc(), 540, 420, nullptr, RGB(0, 40, 80), TRUE); },
       {540, 420, 780, 580}},
      {"text", [&] { TextOutA(dc, 556, 436, line.data(), static_cast<int>(line.size())); }, {540, 420, 780, 580}},
      {"pixels written through the locked description",
       [&] {
         const DDSURFACEDESC2& d = *m_dd->GetBackDesc();
         DescRow(d, 0)[0] = 0xFFFF;
         DescRow(d, 599)[799] = 0x0001;
         DescRow(d, 300)[400] ^= 0x0800;
       },
       whole},
      {"a fade of the whole frame",
       [&] {
         CAlphaFadeColor fade;
         fade.Init(&Back(), 30, 1);
         fade.SetFade(RGB(0, 0, 0), 30, 1);
         fade.Blend(m_dd->GetBackDesc(), 12, 0, 0);
       },
       whole},
      {"a fill to white, presented only in part", [&] { m_dd->FillBackBuf(nullptr, 0xFFFF); }, {0, 0, 400, 300}},
      {"the rest of it", [] {}, whole},
      {"a rectangle reaching past the screen", [&] { m_dd->FillBackBuf(&corner, 0x00FF); }, {700, 500, 900, 700}},
  };
  for (const Step& step : steps) {
    step.draw();
    Present(&step.presented, step.what);
  }
  DeleteDC(dc);
  DeleteObject(font);
}

// A present that changes no pixel copies and shows nothing, though it counts as
// presented; a small change shows just the rectangle around it.
TEST_P(PresentedFrames, OnlyChangedPixelsAreShown) {
  m_dd->FillBackBuf(nullptr, 0x0841);
  Present(nullptr, "the first frame");
  ASSERT_EQ(Changes(), 1u);
  EXPECT_TRUE(EqualRect(&m_screen->ChangedRects()[0], &g_rcScreen));

  m_screen->ClearShownRects();
  m_dd->FillBackBuf(nullptr, 0x0841);
  Present(nullptr, "the same frame");
  EXPECT_EQ(m_screen->ShownRects().size(), 1u) << "the present still counts";
  EXPECT_EQ(Changes(), 0u) << "nothing changed: nothing is copied or shown";

  // Two pixels in a wide presented rectangle: the rectangle around them.
  Back().Row(210)[130] = 0xFFFF;
  Back().Row(215)[122] = 0xFFFF;
  const RECT band{0, 200, 800, 300};
  Present(&band, "two pixels");
  ASSERT_EQ(Changes(), 1u);
  const RECT around{122, 210, 131, 216};
  EXPECT_TRUE(EqualRect(&m_screen->ChangedRects()[0], &around));

  // A change outside the presented rectangle is not shown until it is presented.
  Back().Row(10)[10] = 0xF800;
  Present(&band, "a change elsewhere");
  EXPECT_EQ(Changes(), 1u);
  EXPECT_EQ(m_screen->Capture()->Row(10)[10], 0x0841);
  Present(nullptr, "the change presented");
  EXPECT_EQ(Changes(), 2u);
}

TEST_P(PresentedFrames, LostScreensModeChangesOtherThreadsAndStretches) {
  m_dd->FillBackBuf(nullptr, 0x2222);
  Present(nullptr, "before the loss");

  // A lost screen takes nothing; restored, the next frame completes the picture.
  const RECT topLeft{0, 0, 50, 50};
  m_dd->FillBackBuf(&topLeft, 0x3333);
  m_screen->SetLost(true);
  Present(nullptr, "the present that restores");
  Present(nullptr, "after the restore");

  // Another thread's frame is shown at the main thread's next pump.
  plat::Surface frame(800, 600, Back().Format());
  const RECT patch{200, 200, 260, 230};
  plat::Fill(frame, &patch, 0x4444);
  std::thread([&] { EXPECT_TRUE(m_dd->PresentFrame(frame)); }).join();
  plat::Blit(*m_reference, 0, 0, frame, frame.Bounds());
  m_screen->PumpEvents();
  ExpectSameScreen("a frame of another thread");
  ASSERT_FALSE(m_screen->ChangedRects().empty());
  EXPECT_TRUE(EqualRect(&m_screen->ChangedRects().back(), &g_rcScreen)) << "the frame's black replaced the grey";

  // A stretched picture (a video's) is copied whole.
  plat::Surface small(4, 3, Back().Format());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) small.Row(y)[x] = static_cast<std::uint16_t>(0x1000 + 16 * y + x);
  const RECT dst{-10, 100, 390, 400};
  ASSERT_TRUE(m_screen->Present(small, dst, small.Bounds()));
  plat::StretchBlit(*m_reference, dst, small, small.Bounds());
  ExpectSameScreen("a stretched present");

  // A new display mode makes new, black surfaces of the new size.
  ASSERT_TRUE(m_dd->SetDisplayMode(640, 480, FALSE, TRUE));
  Remake();
  const RECT first{0, 0, 10, 10}, last{630, 470, 640, 480}, lastQuarter{600, 400, 640, 480};
  m_dd->FillBackBuf(&first, 0x5555);
  Present(nullptr, "after the mode change");
  m_dd->FillBackBuf(&last, 0x6666);
  Present(&lastQuarter, "a corner of the new mode");
}

INSTANTIATE_TEST_SUITE_P(Layouts, PresentedFrames, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rgb565" : "Rgb555"; });

// The frames of the main window go on when nothing changes: each runs its pump
// (where the tests' input scripts and the window's messages come in) and counts
// as presented, while nothing is copied or shown.
TEST(PresentedFrameLoop, IdleFramesStillPumpAndPresentNothing) {
  support::HeadlessDriver driver;
  int pumps = 0;
  driver.SetBeforeFrame([&](int) { ++pumps; });
  driver.RunFrame();
  driver.Presenter().ClearShownRects();
  pumps = 0;
  for (int i = 0; i < 3; ++i) {
    AddDirtyRect(nullptr);  // a screen redraws the same picture every frame
    driver.RunFrame();
  }
  EXPECT_EQ(pumps, 3);
  EXPECT_EQ(driver.Presenter().ShownRects().size(), 3u);
  EXPECT_TRUE(driver.Presenter().ChangedRects().empty());
}

}  // namespace
