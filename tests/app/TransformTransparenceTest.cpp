// The cross-fade window: the level's 30 steps over the fade's length, the end of
// its run at the first update at or after the length, a picture that is not loaded,
// and the picture blended over the screen at the level.
#include <gtest/gtest.h>

#include "app/TransformTransparence.h"
#include "support/ScreenWorld.h"

namespace {

class Fade : public screentest::ScreenWorld {
 protected:
  Fade() {
    Plain("pic/white.bmp", 100, 50, RGB(255, 255, 255));
    picture.Create("pic\\white.bmp", 300, 200, FALSE);
    fade.Create(0, &screen, 0, 0);
  }
  // Runs the fade, recording the level and the time of each frame.
  int Run() {
    m_Script = [this](C_BaseWnd* top, int) {
      if (top != &fade) return;
      levels.push_back(fade.m_nLevel);
      elapsed.push_back(fade.m_nElapsed);
    };
    return fade.DoModal();
  }

  C_DXBitmap picture;
  CTransform_Transparence fade;
  std::vector<int> levels, elapsed;
};

// The level for a given elapsed time, as the steps count it.
TEST_F(Fade, TheLevelStepsThirtyTimesOverTheLength) {
  struct Case {
    int direction, duration, elapsedMs, level, step;
  };
  const Case cases[] = {
      {1, 500, 0, 1, 1},     // 500 / (500 x 0.033333335) lies just below 30: 29 left
      {1, 500, 250, 16, 1},  // 250 / 16.67 = 14.99: 14 left
      {1, 500, 499, 30, 1},  {0, 500, 0, 29, 1},  {0, 500, 499, 0, 1},
      {1, 500, 500, -1, 0},  // the time is up: nothing changes
      {1, 0, -5, 25, 1},     // a zero length steps by 1: 5 left
      {2, 1000, 90, 27, 1},  // any direction but 1 fades out
  };
  for (const Case& c : cases) {
    CTransform_Transparence f;
    f.SetFade(&picture, c.direction, c.duration);
    f.m_nLevel = -1;
    f.AddElapsed(c.elapsedMs);
    EXPECT_EQ(f.StepFade(), c.step) << c.duration << " " << c.elapsedMs;
    EXPECT_EQ(f.m_nLevel, c.level) << c.direction << " " << c.duration << " " << c.elapsedMs;
  }
}

TEST_F(Fade, AFadeInEndsAtTheTopLevelWhenItsTimeIsUp) {
  fade.SetFade(&picture, 1, 500);
  EXPECT_EQ(Run(), 0);
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.back(), 30) << "the last step before the end";
  EXPECT_LT(elapsed.back(), 500);
  EXPECT_GE(fade.m_nElapsed, 500) << "the run ended at the first update at or after 500 ms";
  EXPECT_LT(fade.m_nElapsed, 500 + 200);
  for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_GE(levels[i], levels[i - 1]);
  // The window can run a second fade, out this time.
  levels.clear();
  fade.SetFade(&picture, 0, 300);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(levels.back(), 0);
  EXPECT_EQ(fade.m_pBitmap, &picture) << "borrowed, not taken";
}

TEST_F(Fade, APictureThatIsNotLoadedShowsNothingForTheDefaultSecond) {
  C_DXBitmap empty;
  fade.SetFade(&empty, 1, 200);
  EXPECT_EQ(fade.m_pBitmap, nullptr);
  EXPECT_EQ(fade.m_nDuration, 1000);
  const std::uint16_t back = widgettest::Screen::kBack;
  std::vector<std::uint16_t> seen;
  AddDirtyRect(nullptr);
  Frames(2);
  m_Script = [&](C_BaseWnd* top, int) {
    if (top == &fade) seen.push_back(Pixel(350, 220));
  };
  fade.DoModal();
  EXPECT_GE(fade.m_nElapsed, 1000);
  for (std::uint16_t p : seen) EXPECT_EQ(p, back);
}

// Halfway through a fade in, the picture lies blended over the screen; at the
// end it stands nearly whole (level 30 of 32).
TEST_F(Fade, ThePictureIsBlendedOverTheScreenAtTheLevel) {
  fade.SetFade(&picture, 1, 600);
  std::vector<std::pair<int, int>> redAtLevel;
  m_Script = [&](C_BaseWnd* top, int) {
    if (top != &fade) return;
    const int red = (Pixel(350, 220) >> 11) & 31;
    redAtLevel.push_back({fade.m_nLevel, red});
  };
  fade.DoModal();
  ASSERT_GT(redAtLevel.size(), 4u);
  // Before a frame, the level and the picture the frame before drew with it.
  for (std::size_t i = 1; i < redAtLevel.size(); ++i) {
    const auto [level, red] = redAtLevel[i];
    const int expected = (31 * level + 1 * (32 - level)) / 32;  // white over the screen's 0x0841
    EXPECT_NEAR(red, expected, 1) << "level " << level;
  }
  EXPECT_EQ(Pixel(350, 260), widgettest::Screen::kBack) << "nothing outside the picture";
}

}  // namespace
