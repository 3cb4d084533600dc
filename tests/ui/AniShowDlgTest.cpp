// The animation pop-up: it ends at the end of its animation, or on input when
// asked, and a least time keeps it open after the animation's end.
#include <gtest/gtest.h>

#include "support/WidgetWorld.h"
#include "ui/AniShowDlg.h"
#include "fixtures/FlicWriter.h"

namespace {

constexpr int kReportFrames = 0x10;

class AniShowDlgTest : public widgettest::WidgetWorld {
 protected:
  AniShowDlgTest() {
    fixtures::IndexedAnimation anim;
    anim.width = 40;
    anim.height = 20;
    anim.palette = {RGB(0, 0, 0), RGB(200, 30, 30)};
    anim.frames = {std::vector<std::uint8_t>(40 * 20, 1), std::vector<std::uint8_t>(40 * 20, 0),
                   std::vector<std::uint8_t>(40 * 20, 1)};
    anim.delayMs = 50;
    folder.Write("flic/pop.flc", fixtures::Flc(anim));
  }
};

TEST_F(AniShowDlgTest, LoadsCentredAndANothingLoadedRunEndsAtOnce) {
  CAniShowDlg pop;
  ASSERT_TRUE(pop.LoadAnimationCentered("flic\\pop.flc", 1, 1, kReportFrames));
  EXPECT_EQ(pop.m_Player.GetX(), 380);
  EXPECT_EQ(pop.m_Player.GetY(), 290);
  CAniShowDlg left;
  ASSERT_TRUE(left.LoadAnimationCentered("flic\\pop.flc", 0, 1, kReportFrames));
  EXPECT_EQ(left.m_Player.GetX(), 0);

  CAniShowDlg missing;
  EXPECT_FALSE(missing.LoadAnimation("flic\\none.flc", 5, 5, kReportFrames));
  const int before = driver.FramesRun();
  EXPECT_EQ(missing.DoModal(), 0);
  EXPECT_EQ(driver.FramesRun(), before) << "nothing shown";
}

// How a run ends by the end options; every run is ended by the test after 400
// frames (-1) if nothing else ends it. The animation lasts 150 ms, a frame 10 ms.
TEST_F(AniShowDlgTest, EndsByTheAnimationTheLeastTimeOrInput) {
  struct Case {
    const char* what;
    int byInput;
    unsigned least;
    bool click;  // a click at frame 5
    int result;
    int minFrames, maxFrames;  // the run's length
  };
  const Case cases[] = {
      {"the end of the animation", 0, 0, false, 0, 10, 40},
      {"a click, when input ends it", 1, 0, true, 0, 5, 12},
      {"a click, when input does not end it", 0, 0, true, 0, 10, 40},
      // The least time counts from the animation's end; without input ending
      // nothing but that time closes the pop-up.
      {"the least time after the end", 0, 1000, false, 0, 100, 160},
      // With input ending on, only input closes it, however long it stays.
      {"input only, once a least time is given", 1, 1000, false, -1, 400, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAniShowDlg pop;
    ASSERT_TRUE(pop.LoadAnimation("flic\\pop.flc", 10, 10, kReportFrames));
    pop.SetSize(800, 600);
    pop.SetEndOptions(c.byInput, c.least);
    const int start = driver.FramesRun();
    std::map<int, std::function<void()>> script;
    if (c.click) {
      script[5] = [&] {
        devices.Move(100, 100);
        devices.Press();
      };
      script[7] = [&] { devices.Release(); };
    }
    EXPECT_EQ(RunModal(pop, script, 400), c.result);
    const int frames = driver.FramesRun() - start;
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
  }
}

}  // namespace
