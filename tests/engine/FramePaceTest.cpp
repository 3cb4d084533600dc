/*
 * Checks frame pacing, dirty-rectangle merging, blit clipping and 16-bit colour conversion. The
 * pacing tests run on a virtual clock, so elapsed milliseconds are exact, and they share the last
 * frame tick, the sleep debt and the dialog list's restart flag. The other tests set the global
 * screen, dirty rectangle or pixel format they need before calling the function under test.
 */
#include <gtest/gtest.h>

#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/FramePace.h"
#include "engine/PixelFormat.h"
#include "platform/Clock.h"

namespace {

class Pace : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseVirtualClock(5000);
    ResetFramePace();
    // A flag left set would make the next FramePace return the minimum instead of the time
    // measured.
    g_DialogList.m_bResetFrameTime = 0;
  }
  void TearDown() override {
    ResetFramePace();
    plat::UseRealClock();
  }
};

TEST_F(Pace, GranularityIsTheMeanOfTheSleepsTheClockSaw) {
  const DWORD before = plat::GetTickCount();
  EXPECT_EQ(GetSleepGranularity(), 1u) << "the virtual clock moves exactly 1 ms per 1 ms sleep";
  EXPECT_EQ(plat::GetTickCount() - before, 8u);
}

TEST_F(Pace, ARestartedFrameTakesExactlyTheMinimum) {
  // Done first because measuring sleeps, which would move the clock inside the part checked below.
  FramePace(10);  // measures the granularity
  plat::AdvanceVirtualClock(500);
  g_DialogList.m_bResetFrameTime = 1;
  const DWORD before = plat::GetTickCount();
  EXPECT_EQ(FramePace(10), 10u);
  EXPECT_EQ(plat::GetTickCount(), before) << "no sleep";
  EXPECT_EQ(g_DialogList.m_bResetFrameTime, 0);
  EXPECT_EQ(g_dwLastFrameTick, before);
}

TEST_F(Pace, ShortFramesRunUpADebtThatIsSleptInWholeGranules) {
  // A fixed granularity keeps measuring sleeps out of the timings.
  SetSleepGranularity(10);
  g_dwLastFrameTick = plat::GetTickCount();
  DWORD start = plat::GetTickCount();
  plat::AdvanceVirtualClock(3);
  EXPECT_EQ(FramePace(10), 3u);
  EXPECT_EQ(g_nFrameSleepDebt, 7u);
  EXPECT_EQ(plat::GetTickCount() - start, 3u) << "a debt within one granule waits";

  // The debt grows from 7 to 14, which exceeds one granule of 10, so 10 ms are slept and 4 stay
  // owed.
  start = plat::GetTickCount();
  plat::AdvanceVirtualClock(3);
  EXPECT_EQ(FramePace(10), 13u) << "3 ms of work and a 10 ms sleep";
  EXPECT_EQ(g_nFrameSleepDebt, 4u);
  EXPECT_EQ(plat::GetTickCount() - start, 13u);

  // A frame that already took the minimum adds nothing and sleeps not.
  plat::AdvanceVirtualClock(25);
  EXPECT_EQ(FramePace(10), 25u);
  EXPECT_EQ(g_nFrameSleepDebt, 4u);
}

TEST(DirtyRect, UnionCutToTheScreen) {
  g_rcScreen = RECT{0, 0, 800, 600};
  struct Case {
    RECT before, add, after;
  } cases[] = {
      {{0, 0, 0, 0}, {900, 10, 950, 20}, {0, 0, 0, 0}},           // wholly outside, was empty
      {{10, 10, 20, 20}, {900, 700, 950, 750}, {10, 10, 800, 600}},  // the union is cut to the screen
      {{10, 10, 20, 20}, {30, 5, 40, 15}, {10, 5, 40, 20}},
      {{0, 0, 0, 0}, {-5, -5, 10, 10}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    g_rcDirty = c.before;
    AddDirtyRect(&c.add);
    // Any two empty rectangles count as equal, since clipping may leave an empty one with other
    // coordinates.
    EXPECT_TRUE(EqualRect(&g_rcDirty, &c.after) || (IsRectEmpty(&g_rcDirty) && IsRectEmpty(&c.after)))
        << g_rcDirty.left << "," << g_rcDirty.top << "," << g_rcDirty.right << "," << g_rcDirty.bottom;
  }
  // A null rectangle marks the whole screen dirty.
  g_rcDirty = RECT{1, 1, 2, 2};
  AddDirtyRect(nullptr);
  EXPECT_TRUE(EqualRect(&g_rcDirty, &g_rcScreen));
  SetRectEmpty(&g_rcDirty);
}

TEST(ClipBlt, CutsEachSideAndReportsIt) {
  const RECT clip{100, 100, 200, 200};
  // The result is 1 for an untouched blit, -1 for a cut one and 0 when nothing is left. At x 95
  // against a clip edge of 100, five columns go: x becomes 100 and the source's left 5. With
  // result 0 the position and source are still changed, and the source may be inverted.
  struct Case {
    int x, y;
    RECT src;
    int result, x2, y2;
    RECT src2;
  } cases[] = {
      {120, 130, {0, 0, 10, 10}, 1, 120, 130, {0, 0, 10, 10}},         // inside
      {195, 130, {0, 0, 10, 10}, -1, 195, 130, {0, 0, 5, 10}},         // right
      {95, 130, {0, 0, 10, 10}, -1, 100, 130, {5, 0, 10, 10}},         // left
      {120, 90, {0, 0, 10, 20}, -1, 120, 100, {0, 10, 10, 20}},        // top
      {120, 195, {4, 4, 14, 14}, -1, 120, 195, {4, 4, 14, 9}},         // bottom
      {50, 130, {0, 0, 10, 10}, 0, 100, 130, {50, 0, 10, 10}},         // wholly left
      {90, 90, {0, 0, 200, 200}, -1, 100, 100, {10, 10, 110, 110}},    // every side
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    RECT s = c.src;
    EXPECT_EQ(ClipBltRect(&x, &y, &s, &clip), c.result) << c.x << "," << c.y;
    EXPECT_EQ(x, c.x2);
    EXPECT_EQ(y, c.y2);
    EXPECT_TRUE(EqualRect(&s, &c.src2)) << s.left << "," << s.top << "," << s.right << "," << s.bottom;
  }
}

TEST(PixelFormat, ColourConversionAndMasksIn565And555) {
  CEnvironmentData saved = g_EnvironmentData;
  g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
  EXPECT_EQ(g_EnvironmentData.m_b565, 1);
  // The mask drops the top bit of each colour field, repeated for four pixels.
  EXPECT_EQ(g_EnvironmentData.m_qwHalfMask, 0x7BEF7BEF7BEF7BEFull);
  EXPECT_EQ(g_EnvironmentData.m_qwGreenMask, 0x07E007E007E007E0ull);
  EXPECT_EQ(ColorTo16(RGB(255, 255, 255)), 0xFFFF);
  // Low bits are cut, not rounded: 0x84 >> 3 is 0x10, 0x86 >> 2 is 0x21, 0x0F >> 3 is 1.
  EXPECT_EQ(ColorTo16(RGB(0x84, 0x86, 0x0F)), (0x10 << 11) | (0x21 << 5) | 0x01);
  g_EnvironmentData.SetFromMasks(0x7C00, 0x03E0, 0x001F);
  EXPECT_EQ(g_EnvironmentData.m_b565, 0);
  EXPECT_EQ(g_EnvironmentData.m_qwHalfMask, 0xBDEFBDEFBDEFBDEFull);
  EXPECT_EQ(ColorTo16(RGB(255, 255, 255)), 0x7FFF);
  // Green now has five bits, so 0x86 >> 3 gives 0x10.
  EXPECT_EQ(ColorTo16(RGB(0x84, 0x86, 0x0F)), (0x10 << 10) | (0x10 << 5) | 0x01);
  g_EnvironmentData = saved;
}

}  // namespace
