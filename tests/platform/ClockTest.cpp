/*
 * Tests the tick clock in both modes, virtual and real. The mode is shared by all threads and
 * outlasts a test, so each test picks its clock first and the fixture restores the real one.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::UseRealClock(); }
};

}  // namespace

TEST_F(ClockTest, VirtualClockMovesOnlyWhenToldOrSleeping) {
  plat::UseVirtualClock(1000);
  EXPECT_TRUE(plat::IsVirtualClock());
  EXPECT_EQ(GetTickCount(), 1000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // real time passes, ticks do not
  EXPECT_EQ(GetTickCount(), 1000u);
  plat::AdvanceVirtualClock(25);
  EXPECT_EQ(GetTickCount(), 1025u);
  Sleep(100000);  // returns at once
  EXPECT_EQ(GetTickCount(), 101025u);
  plat::UseVirtualClock();
  EXPECT_EQ(GetTickCount(), 0u);
}

TEST_F(ClockTest, TicksWrapAtTwoToThe32AndDifferencesStayRight) {
  // 0x10 below 2^32, so the sleep lands exactly on 0.
  plat::UseVirtualClock(0xFFFFFFF0u);
  const DWORD start = GetTickCount();
  Sleep(0x10);
  EXPECT_EQ(GetTickCount(), 0u);
  plat::AdvanceVirtualClock(0x25);
  EXPECT_EQ(GetTickCount(), 0x25u);
  // Unsigned subtraction works modulo 2^32: 0x25 - 0xFFFFFFF0 = 0x35, the 0x10 slept plus the 0x25
  // advanced.
  EXPECT_EQ(GetTickCount() - start, 0x35u);  // elapsed time across the wrap
}

TEST_F(ClockTest, SleepsFromManyThreadsAllCount) {
  plat::UseVirtualClock(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) Sleep(3);
    });
  for (auto& t : threads) t.join();
  // 4 threads * 1000 sleeps * 3 ms; one lost update would leave the sum short.
  EXPECT_EQ(GetTickCount(), 12000u);
}

TEST_F(ClockTest, RealClockFollowsRealTime) {
  plat::UseVirtualClock(5);
  plat::UseRealClock();
  EXPECT_FALSE(plat::IsVirtualClock());
  const DWORD start = GetTickCount();
  Sleep(30);
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_GE(elapsed, 29u);  // whole milliseconds: the two readings may round apart by one
  // Loose for a busy machine, yet a clock running backwards would wrap to a huge difference and
  // fail.
  EXPECT_LT(elapsed, 60000u);
}
