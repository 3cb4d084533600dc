// The fades: their steps over frame time and their end report, the blend of a
// surface toward a colour in both pixel layouts, and a whole fade run by the
// headless frame loop over virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/WidgetWorld.h"
#include "ui/Alpha.h"

namespace {

using widgettest::Note;

std::unique_ptr<plat::Surface> Filled(int w, int h, std::uint16_t pixel,
                                      plat::PixelFormat f = plat::PixelFormat::Rgb565()) {
  auto s = std::make_unique<plat::Surface>(w, h, f);
  plat::Fill(*s, nullptr, pixel);
  return s;
}

class Fade : public widgettest::WidgetWorld {
 protected:
  Fade() { GetSurfaceMasks(&rgb565); }  // the display's layout
  // A fade toward black of one level every 30 ms, reporting to the owner.
  void Start(CAlpha& fade, int id) {
    fade.Create(id, &owner, 0, 0);
    fade.Init(&rgb565, 30, 1);
    fade.SetFade(RGB(0, 0, 0), 0, 0);
  }
  plat::Surface rgb565{1, 1, plat::PixelFormat::Rgb565()};
  plat::Surface rgb555{1, 1, plat::PixelFormat::Rgb555()};
};

// Levels after each frame of the given length, and the frame of the end report.
struct Steps {
  std::vector<int> levels;
  int endFrame = -1;
};

Steps RunSteps(CAlpha& fade, widgettest::Owner& owner, int frames, int frameMs) {
  Steps out;
  for (int i = 0; i < frames; ++i) {
    int ms = frameMs;
    fade.Update(&ms);
    out.levels.push_back(fade.GetLevel());
    if (out.endFrame < 0 && !owner.Take(MSG_FADE_END).empty()) out.endFrame = i;
  }
  return out;
}

TEST_F(Fade, ColourToScreenStepsWhenMoreThanTheStepTimeHasPassed) {
  CAlphaFadeC2S fade;
  Start(fade, 9);
  EXPECT_EQ(fade.GetLevel(), 0);
  const Steps s = RunSteps(fade, owner, 36, 30);
  EXPECT_EQ(std::vector<int>(s.levels.begin(), s.levels.begin() + 4), (std::vector<int>{0, 2, 2, 4}))
      << "30 ms is not above the step time; 60 ms are two steps";
  EXPECT_EQ(s.levels[31], 32);
  EXPECT_EQ(s.endFrame, 33);
  EXPECT_EQ(s.levels[33], 33);
  EXPECT_TRUE(fade.IsFinished());
  EXPECT_EQ(*fade.GetFinishFlag(), 1);

  EXPECT_EQ(RunSteps(fade, owner, 3, 30).endFrame, -1) << "reported once";

  // The report: the fade's id in the low word, lParam 0. With 40 levels a step
  // the first step ends a new fade.
  fade.SetFade(RGB(0, 0, 0), 0, 40);
  int ms = 31;
  fade.Update(&ms);
  EXPECT_EQ(owner.Take(MSG_FADE_END), (std::vector<Note>{{MSG_FADE_END, 9, 0}}));
}

TEST_F(Fade, ScreenToColourStepsAtTheStepTimeAndEndsAtZero) {
  CAlphaFadeS2C fade;
  Start(fade, 4);
  EXPECT_EQ(fade.GetLevel(), 32);
  const Steps s = RunSteps(fade, owner, 34, 30);
  EXPECT_EQ(std::vector<int>(s.levels.begin(), s.levels.begin() + 3), (std::vector<int>{31, 30, 29}));
  EXPECT_EQ(s.levels[30], 1);
  EXPECT_EQ(s.endFrame, 31) << "the frame that would reach 0 ends it";
  EXPECT_EQ(s.levels[31], 0);

  // Once over it blends nothing.
  auto pic = Filled(4, 1, 0xFFFF);
  DDSURFACEDESC2 desc = DescribeSurface(pic.get());
  fade.Fade(&desc, 0, 0);
  EXPECT_EQ(pic->Row(0)[0], 0xFFFF);
}

TEST_F(Fade, SettingsKeepWhatIsNotGivenAndATimelessFadeWaits) {
  CAlphaFadeS2C fade;
  fade.Create(1, &owner, 0, 0);
  int ms = 100;
  fade.Update(&ms);  // no step time yet: nothing, and no division by it
  EXPECT_EQ(fade.GetLevel(), 0);
  EXPECT_FALSE(fade.IsFinished());
  fade.Init(&rgb565, 30, 2);
  fade.SetFade(RGB(255, 255, 255), 0, 0);
  EXPECT_EQ(fade.GetStepTime(), 30u);
  EXPECT_EQ(fade.GetStep(), 2);
  EXPECT_EQ(fade.GetColor(), 0xFFFF);
  fade.SetFade(RGB(0, 0, 0), 50, 0);
  EXPECT_EQ(fade.GetStepTime(), 50u);
  EXPECT_EQ(fade.GetStep(), 2);
  ms = 40;
  fade.Update(&ms);
  // The time gathered before the step time was set still counts: 140 ms, two steps.
  EXPECT_EQ(fade.GetLevel(), 28);
}

// (L * p + (32 - L) * c) / 32 per channel, truncated, in either layout; the pixels
// past the last group of four give the same results.
TEST_F(Fade, BlendsEachChannelTowardTheColour) {
  struct Case {
    plat::PixelFormat format;
    std::uint16_t picture;
    COLORREF colour;
    int level;
    int r, g, b;
  };
  const Case cases[] = {
      {plat::PixelFormat::Rgb565(), 0xFFFF, RGB(0, 0, 0), 16, 15, 31, 15},
      {plat::PixelFormat::Rgb565(), 0xFFFF, RGB(0, 0, 0), 0, 0, 0, 0},
      {plat::PixelFormat::Rgb565(), 0x1234, RGB(0, 0, 0), 32, 0x1234 >> 11, (0x1234 >> 5) & 63, 0x1234 & 31},
      {plat::PixelFormat::Rgb565(), 0x0000, RGB(255, 255, 255), 8, 23, 47, 23},
      {plat::PixelFormat::Rgb555(), 0x7FFF, RGB(0, 0, 0), 16, 15, 15, 15},
      {plat::PixelFormat::Rgb555(), 0x0000, RGB(255, 255, 255), 1, 30, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " 565 " << c.format.b565);
    g_EnvironmentData.SetFromMasks(c.format.red, c.format.green, c.format.blue);
    auto pic = Filled(5, 2, c.picture, c.format);
    GetSurfaceMasks(pic.get());
    CAlphaFadeColor fade;
    fade.SetFade(c.colour, 10, 1);
    DDSURFACEDESC2 desc = DescribeSurface(pic.get());
    fade.Blend(&desc, c.level, 0, 0);
    const int gShift = 5, rShift = c.format.b565 ? 11 : 10, gMask = c.format.b565 ? 63 : 31;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x) {
        const std::uint16_t p = pic->Row(y)[x];
        EXPECT_EQ(p >> rShift, c.r) << x;
        EXPECT_EQ((p >> gShift) & gMask, c.g) << x;
        EXPECT_EQ(p & 31, c.b) << x;
      }
  }
}

// Into a second surface: the source stays; the size asked is cut to both surfaces.
TEST_F(Fade, BlendsIntoASecondSurfaceWithinBothSurfaces) {
  auto source = Filled(6, 3, 0xFFFF), target = Filled(4, 5, 0x0841);
  CAlphaFadeC2S fade;
  fade.Init(source.get(), 10, 16);
  fade.SetFade(RGB(0, 0, 0), 0, 0);
  int ms = 11;
  fade.Update(&ms);
  ASSERT_EQ(fade.GetLevel(), 16);
  DDSURFACEDESC2 s = DescribeSurface(source.get()), t = DescribeSurface(target.get());
  fade.FadeTo(&s, &t, 100, 100);
  EXPECT_EQ(target->Row(2)[3], 0x7BEF);  // half of white, truncated
  EXPECT_EQ(target->Row(3)[0], 0x0841) << "beyond the source's rows";
  EXPECT_EQ(source->Row(0)[0], 0xFFFF);
  plat::Fill(*target, nullptr, 0x0841);
  fade.FadeTo(&s, &t, 2, 1);  // a part only
  EXPECT_EQ(target->Row(0)[1], 0x7BEF);
  EXPECT_EQ(target->Row(0)[2], 0x0841);
  EXPECT_EQ(target->Row(1)[0], 0x0841);
  fade.Blend(nullptr, 16, 0, 0);  // nothing to blend: nothing happens
}

TEST_F(Fade, MasksAndColoursFollowTheSurfacesLayout) {
  GetSurfaceMasks(&rgb555);
  EXPECT_EQ(CAlpha::s_dwMaskA, 0x7C1Fu | (0x03E0u << 16));
  EXPECT_EQ(CAlpha::s_dwMaskB, 0x03E0u | (0x7C1Fu << 16));
  GetSurfaceMasks(&rgb565);
  EXPECT_EQ(CAlpha::s_dwMaskA, 0xF81Fu | (0x07E0u << 16));
  // Init probes only while the masks are not known.
  CAlpha probe;
  probe.Init(&rgb555, 1, 1);
  EXPECT_EQ(CAlpha::s_dwMaskA, 0xF81Fu | (0x07E0u << 16));
  EXPECT_EQ(SurfaceColorMatch(&rgb565, RGB(255, 0, 0)), 0xF800u);
  EXPECT_EQ(SurfaceColorMatch(&rgb555, RGB(0, 255, 0)), 0x03E0u);
}

// A screen that fades the back buffer from white to black each frame: the fade
// runs over the frames' virtual time to its report.
TEST_F(Fade, AScreenFadesOverVirtualTimeToTheEndReport) {
  class FadingScreen : public widgettest::Screen {
   public:
    int Draw() override {
      plat::Fill(*g_lpDD->GetBackBuffer(), &g_rcDirty, 0xFFFF);
      DDSURFACEDESC2 desc = DescribeSurface(g_lpDD->GetBackBuffer());
      fade.Fade(&desc, 0, 0);
      return 0;
    }
    CAlphaFadeS2C fade;
  };
  FadingScreen fading;
  g_DialogList.Push(&fading, FALSE);
  fading.fade.Create(12, &owner, 0, 0);
  fading.AddChild(&fading.fade, FALSE);  // the frame updates it
  fading.fade.Init(g_lpDD->GetBackBuffer(), 40, 4);
  fading.fade.SetFade(RGB(0, 0, 0), 0, 0);
  std::vector<std::uint16_t> shades;
  int frames = 0, elapsed = 0;  // the frame time the fade was given
  while (owner.Take(MSG_FADE_END).empty() && frames < 200) {
    AddDirtyRect(nullptr);
    Frame(10);
    elapsed += g_nFrameTime;
    shades.push_back(Pixel(400, 300));
    ++frames;
  }
  EXPECT_TRUE(fading.fade.IsFinished());
  EXPECT_GE(elapsed, 8 * 40) << "eight steps of four levels, 40 ms each";
  EXPECT_LT(elapsed, 8 * 40 + g_nFrameTime);
  ASSERT_GE(shades.size(), 3u);
  EXPECT_LT(shades[shades.size() / 2], 0xFFFF) << "darker half way";
  EXPECT_GT(shades[shades.size() / 2], 0x0000);
  g_DialogList.Remove(&fading);
}

}  // namespace
