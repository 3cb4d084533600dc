// The frame pacer on the virtual clock: Sleep moves the clock, so the ticks after
// each Wait show the schedule exactly.
#include <gtest/gtest.h>

#include <vector>

#include "games/run/FPS.h"
#include "platform/Clock.h"

namespace {

class FramePacer : public ::testing::Test {
 protected:
  void SetUp() override { plat::UseVirtualClock(5000); }
  void TearDown() override { plat::UseRealClock(); }

  // The ticks after each of n waits, each frame's work taking work[i] ms first.
  static std::vector<DWORD> Ticks(CFPS& fps, const std::vector<DWORD>& work) {
    std::vector<DWORD> ticks;
    for (DWORD w : work) {
      plat::AdvanceVirtualClock(w);
      fps.Wait();
      ticks.push_back(GetTickCount());
    }
    return ticks;
  }
};

TEST_F(FramePacer, PeriodsKeepTheirFractions) {
  EXPECT_EQ(CFPS().GetRate(), 50u);
  EXPECT_EQ(CFPS().GetPeriod(), 1310720u);
  CFPS fps(60);
  EXPECT_EQ(fps.GetPeriod(), 1092266u);
  const DWORD start = GetTickCount();
  const std::vector<DWORD> ticks = Ticks(fps, std::vector<DWORD>(300, 0));
  DWORD last = start;
  for (DWORD t : ticks) {
    EXPECT_TRUE(t - last == 16 || t - last == 17) << t - last;
    last = t;
  }
  // 300 frames of 16.67 ms: 5000 ms less the fraction still owed.
  EXPECT_EQ(ticks.back() - start, 300u * 1092266u / 65536u);
  EXPECT_EQ(fps.GetFrameCount(), 300u);
  EXPECT_EQ(fps.GetMeasuredRate(), 60u);
  EXPECT_EQ(fps.GetIdlePercent(), 100);
}

// A frame that took 25 ms at 50 frames a second is 5 ms late: the next period starts
// 5 ms in the past, so the frames fall back on the 20 ms cadence without a sleep.
TEST_F(FramePacer, ALateFrameIsCaughtUpWithoutSleeping) {
  CFPS fps;
  const DWORD t = GetTickCount();
  EXPECT_EQ(Ticks(fps, {0, 25, 0, 5}), (std::vector<DWORD>{t + 20, t + 45, t + 60, t + 80}));
  EXPECT_FALSE(fps.IsLate());
  EXPECT_EQ(fps.GetTotalWork(), 0u + 5 + 5);
}

// A pause of more than 250 ms past the period restarts the schedule from now
// instead of racing through the frames it missed; after a shorter one the frames
// follow each other without sleeping until the schedule is caught up.
TEST_F(FramePacer, ALongPauseRestartsTheSchedule) {
  struct Case {
    DWORD pause;
    int raced;  // waits without a sleep after the late frame
    bool late;
  };
  for (const Case c : {Case{300, 0, false}, Case{270, 0, false}, Case{269, 12, true}, Case{100, 4, true}}) {
    SCOPED_TRACE(c.pause);
    CFPS fps;
    const DWORD t = GetTickCount();
    const std::vector<DWORD> ticks = Ticks(fps, {0, c.pause});
    EXPECT_EQ(ticks[1], t + 20 + c.pause) << "no sleep after the late frame";
    EXPECT_EQ(fps.IsLate() != 0, c.late);
    int raced = 0;
    for (DWORD before = GetTickCount(); Ticks(fps, {0}).back() == before; ++raced) {
    }
    EXPECT_EQ(raced, c.raced);
  }
}

TEST_F(FramePacer, RateZeroNeverSleeps) {
  CFPS fps(0);
  const DWORD t = GetTickCount();
  for (int i = 0; i < 100; ++i) fps.Wait();
  EXPECT_EQ(GetTickCount(), t);
  EXPECT_EQ(fps.GetFrameCount(), 100u);
  EXPECT_EQ(fps.GetMeasuredRate(), 0u) << "no time passed between the frames";
}

// A frame three periods late or more is late; the late frames of a window (as many
// frames as the rate) are told once the window is over.
TEST_F(FramePacer, LateFramesAreCountedPerWindow) {
  CFPS fps;
  std::vector<DWORD> work(50, 0);
  work[2] = 100;  // 80 ms past its period, and the next frame still 60
  work[20] = 400;  // a restart: not late
  Ticks(fps, work);
  EXPECT_EQ(fps.GetLateFrames(), 0u) << "the first window is not over";
  Ticks(fps, {0});
  EXPECT_EQ(fps.GetLateFrames(), 2u);
  EXPECT_FALSE(fps.IsLate());
}

}  // namespace
