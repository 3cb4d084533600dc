// The conditions of story events against the player's state: squares, turns,
// attributes and affections, variables, owned items and cards, chance, passes,
// boss fights, jobs and visited persons.
#include <gtest/gtest.h>

#include <functional>

#include "support/EventTestSupport.h"

namespace {

CMainNpcData& p = g_MainNpc;

LPARAM Param(const void* record) { return reinterpret_cast<LPARAM>(record); }

class EventConditions : public eventtest::EventWorld {};

TEST_F(EventConditions, SquaresTurnsPersonsAndBossFights) {
  const struct {
    const char* what;
    std::function<void()> state;
    EVENTFUNC test;
    LPARAM param;
    int result;
  } cases[] = {
      {"stopped on the square", [] { p.m_nCurGridType = 2; }, TestStopGrid, 2, 1},
      {"passing the square", [] { g_bPassingGrid = 1; }, TestStopGrid, 2, 0},
      {"on the square while passing", [] {}, TestGrid, 2, 1},
      {"another square", [] { p.m_nCurGridType = 3; }, TestGrid, 2, 0},
      {"no turn yet, at least 0", [] { p.m_nBout = 0; }, TestBout, 0, 1},
      {"4 turns, at least 5", [] { p.m_nBout = 4; }, TestBout, 5, 0},
      {"5 turns, at least 5", [] { p.m_nBout = 5; }, TestBout, 5, 1},
      {"a negative count never passes", [] { p.m_nBout = 100; }, TestBout, -1, 0},
      {"visiting person 3", [] { p.m_nCurNpc = 3; }, TestNpc, 3, 1},
      {"visiting nobody", [] { p.m_nCurNpc = -1; }, TestNpc, 3, 0},
      {"boss 4 won", [] { p.m_nLastBoss = 4, p.m_nLastBossResult = 2; }, FightBossWin, 4, 1},
      {"boss 4 won is no loss", [] {}, FightBossLose, 4, 0},
      {"boss 4 lost (3)", [] { p.m_nLastBossResult = 3; }, FightBossLose, 4, 1},
      {"boss 4 lost (1)", [] { p.m_nLastBossResult = 1; }, FightBossLose, 4, 1},
      {"another boss", [] {}, FightBossLose, 5, 0},
      {"after the next move", [] { p.m_nLastBoss = p.m_nLastBossResult = -1; }, FightBossLose, 4, 0},
  };
  for (const auto& c : cases) {
    c.state();
    EXPECT_EQ(c.test(c.param), c.result) << c.what;
  }
}

TEST_F(EventConditions, AttributesAndAffections) {
  // Kinds 5 to 8 are the affections A, D, C and B (persons 22, 25, 23 and 24). The
  // other heroines hold a decoy that would give the other answer.
  int* const a = p.GetParam(PARAM_AFFECTION_A);
  int* const b = p.GetParam(PARAM_AFFECTION_B);
  int* const c = p.GetParam(PARAM_AFFECTION_C);
  int* const d = p.GetParam(PARAM_AFFECTION_D);
  const struct {
    CTestAttribute record;
    int* value;
    int set;
    int decoy;
    int result;
  } cases[] = {
      {{4, 1000, 0}, &p.m_nMoney, 999, 0, 0},
      {{4, 1000, 0}, &p.m_nMoney, 1000, 0, 1},
      {{0, 10, 0}, &p.m_nReputation, 10, 0, 1},
      {{5, 30, 0}, a, 30, 0, 1},
      {{5, 30, 0}, a, 29, 99, 0},
      {{6, 50, 20}, d, 10, 30, 1},
      {{6, 50, 20}, d, 60, 30, 1},
      {{6, 50, 20}, d, 30, 10, 0},
      {{7, 40, 0}, c, 40, 0, 1},
      {{7, 40, 0}, c, 39, 99, 0},
      {{7, 0, 5}, c, 900, 900, 1},  // only the upper bound: always
      {{8, 40, 0}, b, 39, 99, 0},
      {{8, 40, 0}, b, 40, 0, 1},
      {{8, 0, 0}, b, 0, 0, 1},
      {{-1, 5, 0}, &p.m_nMoney, 0, 0, 1},  // an attribute no keyword named
  };
  for (const auto& t : cases) {
    for (int* heroine : {a, b, c, d}) *heroine = t.decoy;
    *t.value = t.set;
    EXPECT_EQ(TestAttribute(Param(&t.record)), t.result) << t.record.m_nType << " " << t.set;
  }
  EXPECT_EQ(a, &p.m_anAffection[0]);
  EXPECT_EQ(d, &p.m_anAffection[1]) << "person 25";
  EXPECT_EQ(c, &p.m_anAffection[2]);
  EXPECT_EQ(b, &p.m_anAffection[3]) << "person 24";
}

TEST_F(EventConditions, Variables) {
  g_fVariable[2] = 1.9f;
  const CTestVariable at12{2, 1.2f}, at2{2, 2.0f}, past{100, 1.0f}, zero{2, 0.0f};
  EXPECT_EQ(SatifiedVariable(Param(&at12)), 1);  // compared as whole numbers
  g_fVariable[2] = 1.5f;
  EXPECT_EQ(SatifiedVariable(Param(&at2)), 0);
  g_fVariable[2] = 3e38f;  // any float a script could set
  EXPECT_EQ(SatifiedVariable(Param(&at2)), 1);
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  EXPECT_EQ(SatifiedVariable(Param(&past)), 0);
  EXPECT_EQ(SatifiedVariable(Param(&zero)), 0);
  ASSERT_EQ(plat::MessageBoxLog().size(), 2u);
  EXPECT_NE(plat::MessageBoxLog()[0].find("SatifiedVariable() is wrong;Index = 100;value = 1.000000"),
            std::string::npos);
}

TEST_F(EventConditions, OwnedItemsAndCards) {
  CUnitBag& bag = p.m_aBag[CRoleCalcData::BAG_KIND1];
  bag.m_nCount = 2;
  bag.m_aEntry[0] = {3, 1, 0};
  bag.m_aEntry[1] = {3, 2, 0};
  p.m_aBag[CRoleCalcData::BAG_TOOL].m_nCount = 1;
  p.m_aBag[CRoleCalcData::BAG_TOOL].m_aEntry[0] = {9, 5, 0};
  const auto card = [](int index, int stage) {
    CCardCalcData c;
    c.m_nCardIndex = static_cast<SHORT>(index);
    c.m_nStage = static_cast<SHORT>(stage);
    return c;
  };
  p.m_aCard = {card(7, 1), card(8, 2), card(7, 0), card(7, 2)};
  const struct {
    BelongTools record;
    int result;
  } cases[] = {
      {{0, 3, 2}, 1},        // the second entry has two
      {{0, 3, 3}, 0},        // no one entry has three
      {{0, 9, 1}, 0},        // the tool bag is not looked at
      {{1, 7, 2, 1}, 1},     // two cards of stage 1 or more, another between them
      {{1, 7, 3, 1}, 0},
      {{1, 7, 3, 0}, 1},
      {{2, 7, 1}, 0},        // no such kind
  };
  for (const auto& c : cases)
    EXPECT_EQ(TestOwnItem(Param(&c.record)), c.result) << c.record.m_nKind << " " << c.record.m_nCount;
  EXPECT_EQ(TestOwnItem(0), 0);
}

TEST_F(EventConditions, ChanceJobsAndPasses) {
  const EventRates always{99}, never{0}, negative{-5}, rare{1};
  int rarePasses = 0;
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(TestChance(Param(&always)), 1);
    EXPECT_EQ(TestChance(Param(&never)), 1);  // 0 means no chance test
    EXPECT_EQ(TestChance(Param(&negative)), 1);
    rarePasses += TestChance(Param(&rare));
  }
  EXPECT_GT(rarePasses, 0);
  EXPECT_LT(rarePasses, 20);

  const ProfessionSet jobs = (ProfessionSet{1} << 2) | (ProfessionSet{1} << 63);
  p.SetIndex(2);
  EXPECT_EQ(ProfessionIs(Param(&jobs)), 1);
  p.SetIndex(63);
  EXPECT_EQ(ProfessionIs(Param(&jobs)), 1);
  p.SetIndex(3);
  EXPECT_EQ(ProfessionIs(Param(&jobs)), 0);
  p.SetIndex(-1);
  EXPECT_EQ(ProfessionIs(Param(&jobs)), 0);

  // Pass b in the low byte, the flag in the third: with the flag set the test fails
  // only inside pass b (4, 6, 7, 8 stand for the heroines' passes 22, 24, 23, 25).
  g_aPass.resize(5);
  g_aHidePass.resize(5);  // passes 0 to 9 exist
  const struct {
    int passType;
    int value;
    int result;
  } cases[] = {
      {2, 0x10002, 0}, {3, 0x10002, 1}, {2, 0x00002, 1}, {22, 0x10004, 0}, {25, 0x10008, 0},
      {24, 0x10008, 1}, {5, 0x10005, 0}, {0, 0x10009, 0}, {0, 0x00009, 1}, {0, 0x1000A, 1},
  };
  for (const auto& c : cases) {
    p.m_nPassType = c.passType;
    const EventRates rates{c.value};
    EXPECT_EQ(TestNotInPass(Param(&rates)), c.result) << c.passType << " " << std::hex << c.value;
  }
}

}  // namespace
