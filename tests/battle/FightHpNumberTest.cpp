// The floating hit-point numbers: which digits a value shows from which set, where
// a number stands over its fighter, how the miss mark moves, and how a list plays
// its numbers one after another and then calls its end callback once.
#include <gtest/gtest.h>

#include <cstdio>

#include "BattleFieldSupport.h"
#include "battle/screen/FightHpNumber.h"
#include "engine/PixelFormat.h"

namespace {

using battlefield::BattleFieldTest;

struct Counter {
  void Hit() { ++hits; }
  int hits = 0;
};

class HpNumberTest : public BattleFieldTest {
 protected:
  HpNumberTest() {
    const char* const names[4] = {"g", "w", "r", "y"};
    for (int s = 0; s < 4; ++s) {
      for (int d = 0; d < 10; ++d) {
        char file[80];
        std::snprintf(file, sizeof file, "Data\\trw\\Fight\\hp_number\\%s%d.tgl", names[s], d);
        EXPECT_TRUE(sets[s][d].LoadFile(file, g_EnvironmentData.m_b565)) << file;
      }
    }
  }
  void Give(CDXFight_HpNumber& n) { n.SetDigitSets(sets[0], sets[1], sets[2], sets[3]); }
  void Give(CDXFight_HpNumberList& l) { l.SetDigitSets(sets[0], sets[1], sets[2], sets[3]); }

  CTgaData sets[4][10];
};

TEST_F(HpNumberTest, ValuesShowUpToFourDigitsOfTheirSet) {
  const struct {
    int value, style;
    int set;
    int digits[4];  // -1: hidden
  } cases[] = {
      {12345, 0, 0, {9, 9, 9, 9}},  {7, 0, 0, {-1, -1, -1, 7}},   {-305, 0, 1, {-1, 3, 0, 5}},
      {42, 1, 2, {-1, -1, 4, 2}},   {-42, 2, 3, {-1, -1, 4, 2}},  {1000, 0, 0, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CDXFight_HpNumber n;
    n.Create(0, &owner, 0, 0);
    Give(n);
    n.Set(c.value, c.style, 200, 300, FALSE);
    int x = 200;
    for (int i = 0; i < 4; ++i) {
      C_DXTGA& digit = n.Digit(i);
      if (c.digits[i] < 0) {
        EXPECT_FALSE(digit.IsVisible()) << i;
        continue;
      }
      EXPECT_TRUE(digit.IsVisible()) << i;
      EXPECT_EQ(digit.GetData(), &sets[c.set][c.digits[i]]) << i;
      EXPECT_EQ(digit.GetX(), x) << i;
      EXPECT_EQ(digit.GetY(), 300);
      EXPECT_EQ(digit.GetFrameDelay(), 75u);
      x += fixtures::kHpDigitWidth;
    }
    EXPECT_TRUE(n.IsPlaying());
  }
}

TEST_F(HpNumberTest, NumbersStandOverTheirFighterAndASeventhIsIgnored) {
  C_BaseWnd fighter;
  fighter.SetSize(40, 60);
  CDXFight_HpNumberList list;
  EXPECT_TRUE(list.Create(0, &owner));
  Give(list);
  const struct {
    int fighterY, numberY;
  } cases[] = {{150, 160}, {209, 160}, {215, 165}, {300, 250}};
  for (const auto& c : cases) {
    fighter.MoveTo(100, c.fighterY, FALSE);
    list.Add(12, 0, &fighter, FALSE);
    const int i = list.GetCount() - 1;
    EXPECT_EQ(list.Number(i).GetX(), 100 + 20 - 15);
    EXPECT_EQ(list.Number(i).GetY(), c.numberY) << "fighter at " << c.fighterY;
  }
  list.Add(5, 0, &fighter, FALSE);
  list.Add(6, 0, &fighter, FALSE);
  EXPECT_EQ(list.GetCount(), 6);
  EXPECT_EQ(list.Number(5).GetValue(), 6);
  EXPECT_EQ(list.Start(), 6);
  CDXFight_HpNumberList none;
  EXPECT_FALSE(none.Create(0, nullptr));
  EXPECT_EQ(none.Start(), 0);
  EXPECT_FALSE(none.IsPlaying());
}

// A hit of 0 shows the miss mark: it rises 5 pixels a frame for its whole run and
// drifts 2 pixels right a frame during the first two thirds of its frames.
TEST_F(HpNumberTest, TheMissMarkRisesAndDrifts) {
  CDXFight_HpNumber n;
  n.Create(0, &owner, 0, 0);
  Give(n);
  n.Set(0, 0, 200, 300, FALSE);
  n.Restart();
  ASSERT_TRUE(n.IsPlaying());
  EXPECT_EQ(n.Miss().GetX(), 200);
  for (int frame = 1; frame < fixtures::kMissFrames; ++frame) {
    int dt = 100;
    n.Update(&dt);
    EXPECT_EQ(n.Miss().GetY(), 300 - 5 * frame) << frame;
    EXPECT_EQ(n.Miss().GetX(), 200 + 2 * std::min(frame, 2 * fixtures::kMissFrames / 3)) << frame;
  }
}

// Each number starts when the one before is half way; the last one's end calls the
// callback once. A miss that takes the place of an earlier number ends too.
TEST_F(HpNumberTest, AListPlaysItsNumbersInTurnThenCallsBack) {
  C_BaseWnd fighter;
  fighter.MoveTo(100, 300, FALSE);
  CDXFight_HpNumberList list;
  list.Create(0, &owner);
  Give(list);
  Counter ends;
  list.SetEndCallback(make_callback(&ends, &Counter::Hit));
  auto run = [&](int limitMs, std::vector<int>* startedAt) {
    int t = 0, last = 0;
    for (; t < limitMs && list.IsPlaying(); t += 25) {
      int dt = 25;
      list.Update(&dt);
      if (startedAt && list.GetCurrent() != last) startedAt->push_back(t + 25);
      last = list.GetCurrent();
    }
    return t;
  };

  list.Add(20, 0, &fighter, TRUE);
  list.Add(12, 0, &fighter, FALSE);
  ASSERT_EQ(list.Start(), 2);
  std::vector<int> started;
  run(5000, &started);
  EXPECT_FALSE(list.IsPlaying());
  EXPECT_EQ(ends.hits, 1);
  // The second started after three of the first's six 75 ms frames.
  EXPECT_EQ(started, std::vector<int>{225});

  list.Clear();
  list.Add(12, 0, &fighter, FALSE);
  list.Add(0, 0, &fighter, FALSE);  // where 12 stood before
  list.Add(7, 0, &fighter, FALSE);
  ASSERT_EQ(list.Start(), 3);
  started.clear();
  const int took = run(5000, &started);
  EXPECT_FALSE(list.IsPlaying());
  EXPECT_LT(took, 5000);
  EXPECT_EQ(ends.hits, 2);
  // The miss (nine 100 ms frames) let the last start after five of them.
  EXPECT_EQ(started, (std::vector<int>{225, 725}));
  int dt = 25;
  list.Update(&dt);
  EXPECT_EQ(ends.hits, 2) << "the callback runs once per run";
}

}  // namespace
