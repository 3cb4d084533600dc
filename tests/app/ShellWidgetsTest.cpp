// The shell's small pieces: the command queue keeps and frees its commands, the
// money animation picks its size by the amount and always ends, and the number
// label counts at its rate and stops at its target.
#include <gtest/gtest.h>

#include "support/ScreenWorld.h"
#include "app/ShellWidgets.h"
#include "fixtures/ShellWidgetsArt.h"

namespace {

class CountedCommand : public CCommandCenter::Command {
 public:
  explicit CountedCommand(int& gone) : m_rGone(gone) {}
  ~CountedCommand() override { ++m_rGone; }
  int& m_rGone;
};

// Pending commands run once into the finished table and live until the centre
// goes; a full pending table refuses; a command run when the finished table is
// full is deleted at once.
TEST(CommandCenter, KeepsEveryCommandItRunsAndFreesThemAll) {
  int gone = 0;
  std::vector<CountedCommand*> spare;
  {
    CCommandCenter centre;
    EXPECT_EQ(centre.Init(), 1);
    for (int i = 0; i < CCommandCenter::kSlots; ++i) ASSERT_TRUE(centre.Add(new CountedCommand(gone)));
    CountedCommand refused(gone);
    EXPECT_FALSE(centre.Add(&refused));
    EXPECT_EQ(centre.Run(), 1);
    EXPECT_NE(centre.m_apFinished[99], nullptr);
    EXPECT_EQ(centre.m_apPending[0], nullptr);
    EXPECT_TRUE(centre.m_abDone[0]);
    EXPECT_EQ(gone, 0);
    ASSERT_TRUE(centre.Add(new CountedCommand(gone)));
    EXPECT_FALSE(centre.m_abDone[0]);
    centre.Run();
    EXPECT_EQ(gone, 1) << "no finished slot was free: the command goes at once";
    ASSERT_TRUE(centre.Add(new CountedCommand(gone)));
    gone = 0;
  }
  EXPECT_EQ(gone, 101 + 1) << "finished and pending commands, then the refused one on the stack";
}

class MoneyMotion : public screentest::ScreenWorld {
 protected:
  MoneyMotion() : ScreenWorld(false) {}
  // Plays the amount; the box that closes it is answered, and a run that nothing
  // ends is ended after 300 frames with -7.
  int Play(CMoneyMotion& motion, int amount) {
    m_Script = [&](C_BaseWnd* top, int age) {
      AnswerBox(top, age % 8, 6);
      if (top == &motion && age > 300) motion.EndDialog(-7);
    };
    const int result = motion.Play(amount);
    m_Script = nullptr;
    return result;
  }
};

TEST_F(MoneyMotion, PicksItsSizeByTheAmountAndEndsAfterItsMessage) {
  fixtures::WriteMoneyMotionArt(folder.Path().string(), 3);
  const struct {
    int amount;
    const char* file;
  } cases[] = {{1000, "lv1"}, {1001, "lv2"}, {2400, "lv2"}, {3500, "lv3"}, {3501, "lv4"}};
  for (const auto& c : cases) {
    ShownMessages().clear();
    CMoneyMotion motion;
    ASSERT_TRUE(motion.Create(0, &screen, 0, 0));
    EXPECT_EQ(Play(motion, c.amount), 0) << c.amount;
    EXPECT_NE(motion.m_tgaLevel.GetFileName().find(c.file), std::string::npos) << c.amount;
    EXPECT_EQ(motion.m_tgaLevel.GetX(), 270);
    EXPECT_TRUE(motion.m_bDone);
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].text, "\xAA\xF7\xBF\xFA\xBC\x57\xA5\x5B" + std::to_string(c.amount));
  }
}

// Without lv4 the run still ends with its message.
TEST_F(MoneyMotion, EndsWhenAnAnimationFailedToLoad) {
  fixtures::WriteMoneyMotionArt(folder.Path().string(), 3, 0x7);
  CMoneyMotion motion;
  ASSERT_TRUE(motion.Create(0, &screen, 0, 0));
  EXPECT_EQ(Play(motion, 5000), 0);
  EXPECT_EQ(ShownMessages().size(), 1u);
}

class NumberAct : public screentest::ScreenWorld {
 protected:
  NumberAct() : ScreenWorld(false) {}
  void Step(CNumberAct& act, int ms) { act.Update(&ms); }
};

// 0 to 100 over 1000 ms in 16 ms frames: each step adds 1 while the change left
// drops by 2; after 50 steps 50 shows, and the next stops at 100.
TEST_F(NumberAct, CountsUpAtItsRateAndEndsOnTheTarget) {
  CNumberAct act;
  ASSERT_EQ(act.CreateNumber(7, &screen, 10, 20, 60, 16, 0, 0, TRUE), 1);
  EXPECT_EQ(act.GetID(), 7);
  act.SetValues(0, 100, TRUE);
  EXPECT_EQ(act.SetDuration(1000), 1000);
  act.Start();
  Step(act, 16);
  EXPECT_EQ(act.m_nValue, 1);
  EXPECT_EQ(act.m_nDelta, 98);
  Step(act, 16);
  EXPECT_EQ(act.m_nDelta, 96);
  for (int i = 2; i < 50; ++i) Step(act, 16);
  EXPECT_EQ(act.m_text.GetText(), "50");
  EXPECT_EQ(act.m_nDelta, 0);
  EXPECT_TRUE(act.m_bRunning);
  Step(act, 16);
  EXPECT_FALSE(act.m_bRunning);
  EXPECT_EQ(act.m_text.GetText(), "100");
}

// Counting down stops at the target; running out of time keeps the last value.
TEST_F(NumberAct, CountsDownNoFurtherThanItsTargetAndStopsWhenTimeRunsOut) {
  CNumberAct act;
  act.CreateNumber(1, &screen, 0, 0, 40, 16, 0, 0, TRUE);
  act.SetValues(50, 10, FALSE);
  act.SetDuration(80);  // 0.125 a millisecond
  act.Start();
  Step(act, 48);
  EXPECT_EQ(act.m_nValue, 44);
  Step(act, 48);
  EXPECT_EQ(act.m_nValue, 40) << "not below the target";
  Step(act, 5);
  EXPECT_FALSE(act.m_bRunning) << "the time is used up";
  EXPECT_EQ(act.m_text.GetText(), "40");
}

// A duration of 0 would divide by zero: it is refused and changes nothing.
TEST_F(NumberAct, ADurationOfZeroIsRefused) {
  CNumberAct act;
  act.CreateNumber(1, &screen, 0, 0, 40, 16, 0, 0, TRUE);
  act.SetValues(0, 100, TRUE);
  act.SetDuration(1000);
  act.SetDuration(0);
  EXPECT_EQ(act.m_nTimeLeft, 1000);
  EXPECT_FLOAT_EQ(act.m_fRate, 0.1f);
}

}  // namespace
