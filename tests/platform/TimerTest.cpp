// Timers without a window on the virtual clock: due after their interval, called
// once per pass however late, again an interval after that, and gone once killed
// (also by another timer's procedure in the same pass).
#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "platform/Timer.h"

namespace {

std::vector<UINT_PTR> g_timerCalls;
UINT_PTR g_timerToKill = 0;

void RecordTimer(HWND, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
  g_timerCalls.push_back(id);
}

void KillOtherTimer(HWND, UINT, UINT_PTR id, DWORD) {
  g_timerCalls.push_back(id);
  KillTimer(nullptr, g_timerToKill);
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseVirtualClock(5000);
    g_timerCalls.clear();
  }
  void TearDown() override {
    for (UINT_PTR id : m_ids) KillTimer(nullptr, id);
    EXPECT_EQ(plat::TimerCount(), 0u);
    plat::UseRealClock();
  }
  UINT_PTR Start(UINT ms, TIMERPROC proc) {
    const UINT_PTR id = SetTimer(nullptr, 0, ms, proc);
    m_ids.push_back(id);
    return id;
  }
  std::vector<UINT_PTR> m_ids;
};

}  // namespace

TEST_F(TimerTest, ATimerFiresEveryIntervalOncePerPass) {
  const UINT_PTR a = Start(100, RecordTimer);
  EXPECT_NE(a, 0u);
  plat::AdvanceVirtualClock(99);
  EXPECT_EQ(plat::RunDueTimers(), 0);
  plat::AdvanceVirtualClock(1);
  EXPECT_EQ(plat::RunDueTimers(), 1);
  EXPECT_EQ(plat::RunDueTimers(), 0);
  plat::AdvanceVirtualClock(350);  // three intervals late: one call
  EXPECT_EQ(plat::RunDueTimers(), 1);
  plat::AdvanceVirtualClock(99);
  EXPECT_EQ(plat::RunDueTimers(), 0);
  EXPECT_EQ(g_timerCalls, (std::vector<UINT_PTR>{a, a}));

  // Setting a running id again restarts it; an unknown id makes a new timer.
  EXPECT_EQ(SetTimer(nullptr, a, 500, RecordTimer), a);
  plat::AdvanceVirtualClock(499);
  EXPECT_EQ(plat::RunDueTimers(), 0);
  const UINT_PTR b = SetTimer(nullptr, 9999, 10, RecordTimer);
  m_ids.push_back(b);
  EXPECT_NE(b, 9999u);
  EXPECT_NE(b, a);
  EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0u);
  EXPECT_TRUE(KillTimer(nullptr, a));
  EXPECT_FALSE(KillTimer(nullptr, a));
}

TEST_F(TimerTest, AProcedureMayKillATimerDueInTheSamePass) {
  const UINT_PTR killer = Start(50, KillOtherTimer);
  g_timerToKill = Start(50, RecordTimer);
  plat::AdvanceVirtualClock(60);
  EXPECT_EQ(plat::RunDueTimers(), 1);
  EXPECT_EQ(g_timerCalls, std::vector<UINT_PTR>{killer});
  EXPECT_EQ(plat::TimerCount(), 1u);
}
