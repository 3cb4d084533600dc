// Card rules: the two level rules, attack and defence, values, pictures and names.
#include <gtest/gtest.h>

#include "data/CardData.h"
#include "data/ZR5Data.h"

namespace {

// A card table of 40 plain cards with known values; particular cards are set up by
// the tests that need them.
class CardTest : public ::testing::Test {
 protected:
  // The cards read the global table, so it is rebuilt before each test: exactly 40 records, each
  // at the position equal to its number, with the rule flag at 0 for the table rule. A test that
  // wants the series rule sets the flag itself.
  void SetUp() override {
    g_ZR5Data.FreeAll();
    g_ZR5Data.m_bNewCardRule = 0;
    for (int i = 0; i < 40; ++i) {
      auto c = std::make_unique<CCardInfor>();
      c->m_nNumber = i;
      c->m_nKind = 1;
      // The effect index cycles through -1, 0 and 1.
      c->m_nEffectIndex = i % 3 - 1;
      c->m_astrName[0] = "card" + std::to_string(i);
      for (int s = 0; s < 3; ++s)
        for (int b = 0; b < 3; ++b) c->m_astrPicture[s][b] = "p" + std::to_string(s) + std::to_string(b);
      g_ZR5Data.m_apCardInfor.push_back(std::move(c));
    }
  }
  // The table and the rule flag are global and would outlive the test, so both are put back for
  // whatever runs next in this program.
  void TearDown() override {
    g_ZR5Data.FreeAll();
    g_ZR5Data.m_bNewCardRule = 0;
  }
  // Takes 0 to 39 and gives the table's own record, so a change shows in the cards that read it.
  // The reference dies when the table is cleared.
  CCardInfor& Rec(int i) { return *g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(i)]; }
  CCardCalcData Card(int index, int exp) {
    CCardCalcData c;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(c.SetCard(index, exp), 1);
    return c;
  }
};

}  // namespace

// A fresh card reports index 0, yet its kind is 0 while record 0 has kind 1: nothing is derived
// until SetCard accepts an index. A refused SetCard leaves the earlier index and experience as
// they were, and with an empty table even index 0 is refused.
TEST_F(CardTest, NewAndRefusedCardsDeriveNothing) {
  CCardCalcData fresh;
  EXPECT_EQ(fresh.GetCardIndex(), 0);
  EXPECT_EQ(fresh.GetKind(), 0);
  EXPECT_EQ(fresh.GetAttack(), 0);
  EXPECT_EQ(fresh.GetEffectIndex(), -1);

  CCardCalcData c = Card(4, 250);
  for (int bad : {40, -1, 1000}) {
    EXPECT_EQ(c.SetCard(bad, 7), 0) << bad;
    EXPECT_EQ(c.GetCardIndex(), 4);
    EXPECT_EQ(c.GetExp(), 250);
  }
  g_ZR5Data.m_apCardInfor.clear();
  EXPECT_EQ(c.SetCard(0, 0), 0);
}

TEST_F(CardTest, ExperienceWordHoldsExperienceAndExtraValue) {
  CCardBaseData b;
  b.SetExp(0x12345);
  b.SetExtra(-2);
  // Experience is the low 16 bits of the word, so 0x12345 loses its top digit. The extra value is
  // the signed high half: -2 is stored as 0xFFFE.
  EXPECT_EQ(b.GetExp(), 0x2345);
  EXPECT_EQ(b.GetExtra(), -2);
  EXPECT_EQ(b.m_dwExp, 0xFFFE2345u);
  CCardCalcData c;
  c.SetExtra(9);
  c.SetCard(3, 120);
  EXPECT_EQ(c.GetExtra(), 9) << "SetCard keeps the extra value";
}

// Under the table rule a level takes 100 experience and a stage 99 levels, 9900 in all. 19899 is
// thus 2 x 9900 + 99: stage 2, level 0, 99 percent, 1 to go.
TEST_F(CardTest, TableRuleLevels) {
  struct Case {
    int kind, exp;
    int expAfter, level, stage, percent, toNext;
  };
  // The kind decides which stage is the last. Kind 0 ends with stage 0, so 9950 is pulled back to
  // 9800, the start of level 98, while 9850 stays. Kind 1 goes on to stage 2, where 29750 becomes
  // 19800 + 9800 = 29600.
  const Case cases[] = {
      {0, 9950, 9800, 98, 0, 0, 100},   {0, 9850, 9850, 98, 0, 50, 50},  {1, 29750, 29600, 98, 2, 0, 100},
      {1, 9750, 9750, 97, 0, 50, 50},   {2, 9900, 9900, 0, 1, 0, 100},   {1, 150, 150, 1, 0, 50, 50},
      {1, 19899, 19899, 0, 2, 99, 1}, {0, 0, 0, 0, 0, 0, 100},
  };
  for (const Case& k : cases) {
    // Set before the card is made, since SetCard already limits the experience by the kind.
    Rec(2).m_nKind = k.kind;
    const CCardCalcData c = Card(2, k.exp);
    EXPECT_EQ(c.GetExp(), k.expAfter) << k.kind << "/" << k.exp;
    EXPECT_EQ(c.GetLevel(), k.level) << k.kind << "/" << k.exp;
    EXPECT_EQ(c.GetStage(), k.stage) << k.kind << "/" << k.exp;
    EXPECT_EQ(c.GetPercent(), k.percent) << k.kind << "/" << k.exp;
    EXPECT_EQ(c.GetExpToNext(), k.toNext) << k.kind << "/" << k.exp;
    EXPECT_EQ(c.GetKind(), k.kind);
  }
}

TEST_F(CardTest, TableRuleExperienceGainAndLevels) {
  CCardCalcData full = Card(1, 29600);
  EXPECT_EQ(full.AddExp(500), 0) << "stage 2 level 98 is complete";
  EXPECT_EQ(full.GetExp(), 29600);

  CCardCalcData c = Card(1, 9750);
  // AddExp returns the levels gained, counted across stages: 9750 is level 97, and 10000 is stage
  // 1 level 1, or 99 + 1 = 100, so 3.
  EXPECT_EQ(c.AddExp(250), 3);
  EXPECT_EQ(c.GetStage(), 1);
  EXPECT_EQ(c.GetLevel(), 1);

  EXPECT_EQ(c.SetLevel(98, 2), 1);
  EXPECT_EQ(c.GetExp(), 29600);
  EXPECT_EQ(c.SetLevel(5, 1), 1);
  EXPECT_EQ(c.GetExp(), 10400);
  EXPECT_EQ(c.GetLevel(), 5);
  // Level 0 to 98 and stage 0 to 2 are accepted; a refused call leaves the experience alone.
  for (auto [level, stage] : {std::pair{99, 0}, {-1, 0}, {0, 3}, {0, -1}}) {
    EXPECT_EQ(c.SetLevel(level, stage), 0);
    EXPECT_EQ(c.GetExp(), 10400);
  }
}

TEST_F(CardTest, SeriesRuleFunctions) {
  struct Case {
    int exp, level;
  };
  // Level n of a stage costs n + 4 points, so it starts at n(n + 9) / 2: 5, 11, and 5346 for level
  // 99, where the next stage begins and the costs start over. These functions count levels through
  // all stages: 296 is 2 x 99 + 98.
  for (const Case& k : {Case{-5, 0}, Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{10, 1}, Case{11, 2}, Case{5345, 98},
                        Case{5346, 99}, Case{5351, 100}, Case{10692, 198}, Case{15935, 296}})
    EXPECT_EQ(GetCardLevelForExp(k.exp), k.level) << k.exp;
  // The inverse gives the lowest experience of a level: 10 is still level 1, but level 1 gives 5.
  // Level 104 is 5346 + 35.
  for (const Case& k : {Case{0, 0}, Case{5, 1}, Case{11, 2}, Case{5346, 99}, Case{5381, 104}, Case{10692, 198},
                        Case{15935, 296}})
    EXPECT_EQ(GetCardExpForLevel(k.level), k.exp) << k.level;
  EXPECT_EQ(GetCardExpForLevel(-3), 0);
  EXPECT_EQ(g_nCardStage1Exp, 5346);
  EXPECT_EQ(g_nCardStage2Exp, 10692);

  // A separate scale, whose steps here are 30, 40 and 50 points. Points between two levels count
  // as the lower one, and negative input gives 0.
  for (const Case& k : {Case{0, 0}, Case{30, 1}, Case{70, 2}, Case{120, 3}}) {
    EXPECT_EQ(GetPointsForLevel(k.level), k.exp) << k.level;
    EXPECT_EQ(GetLevelForPoints(k.exp), k.level) << k.exp;
  }
  EXPECT_EQ(GetLevelForPoints(29), 0);
  EXPECT_EQ(GetLevelForPoints(69), 1);
  EXPECT_EQ(GetLevelForPoints(-100), 0);
  EXPECT_EQ(GetPointsForLevel(-1), 0);
}

TEST_F(CardTest, SeriesRuleNeverCarriesACardOverAStage) {
  g_ZR5Data.m_bNewCardRule = 1;
  CCardCalcData c = Card(1, 5345);
  EXPECT_EQ(c.GetStage(), 0);
  EXPECT_EQ(c.GetLevel(), 98);
  EXPECT_EQ(c.GetExpToNext(), 1);

  struct Case {
    int fromLevel, add, gained, expAfter, stage, level;
  };
  // Level 90 starts at 4455; adding 10000 stops at 5345, still level 98, so 8 levels are gained.
  // Level 150 is stage 1 level 51 and stops at level 98 of that stage, 47 higher. A card starting
  // exactly at 5346 is already in stage 1.
  const Case cases[] = {
      {0, 11, 2, 11, 0, 2},
      {90, 10000, 8, 5345, 0, 98},      // stops one point short of stage 1
      {150, 20000, 47, 10691, 1, 98},   // and of stage 2
      {99, 5, 1, 5351, 1, 1},
  };
  for (const Case& k : cases) {
    CCardCalcData card = Card(3, GetCardExpForLevel(k.fromLevel));
    EXPECT_EQ(card.AddExp(k.add), k.gained) << k.fromLevel;
    EXPECT_EQ(card.GetExp(), k.expAfter) << k.fromLevel;
    EXPECT_EQ(card.GetStage(), k.stage) << k.fromLevel;
    EXPECT_EQ(card.GetLevel(), k.level) << k.fromLevel;
  }
  // Experience is kept in 16 bits, whatever the amount.
  CCardCalcData big = Card(3, 100);
  big.AddExp(0x7FFFFFFF);
  // The expected sum is formed in 64 bits so that it can't overflow here; its low 16 bits are 99,
  // one less than the card began with.
  EXPECT_EQ(big.GetExp(), (100 + 0x7FFFFFFFLL) & 0xFFFF);
  for (int stage : {0, 2}) EXPECT_EQ(big.SetLevel(0x7FFFFFFF, stage), 1) << "the series rule has no range check";

  // Entering the next stage takes SetLevel.
  CCardCalcData s = Card(3, 0);
  EXPECT_EQ(s.SetLevel(5, 1), 1);
  EXPECT_EQ(s.GetExp(), 5381);
  EXPECT_EQ(s.GetStage(), 1);
  EXPECT_EQ(s.GetLevel(), 5);
  EXPECT_EQ(s.GetPercent(), 0);
  // Level 6 starts 45 points into the stage and level 5 at 35, hence 10.
  EXPECT_EQ(s.GetExpToNext(), 10);
}

TEST_F(CardTest, CollectionCardsCountCopies) {
  Rec(30).m_nKind = 3;
  // For kind 3 the stage-0 attack base serves as the number of copies required, and the experience
  // counts the copies held.
  Rec(30).m_anAttackBase[0] = 3;
  for (int rule : {0, 1}) {
    g_ZR5Data.m_bNewCardRule = static_cast<BYTE>(rule);
    CCardCalcData c;
    c.SetExtra(5);
    c.SetCard(30, 2);
    EXPECT_EQ(c.GetLevel(), 0) << rule;
    // Unlike the other kinds, a collection card loses its extra value in SetCard, under both
    // rules.
    EXPECT_EQ(c.GetExtra(), 0) << rule;
    EXPECT_EQ(c.GetRequiredCount(), 3);
    EXPECT_EQ(c.GetPicture(), "data\\KaPian\\qeb\\wq\\kptsdy.bmp");
    EXPECT_EQ(c.GetValue(), 4800u);
    c.SetExtra(6);
    // The third copy completes the card: level 1, and its own picture in place of the shared one
    // shown until then.
    c.AddExp(1);
    EXPECT_EQ(c.GetLevel(), 1) << rule;
    EXPECT_EQ(c.GetExp(), 3);
    // Completing the card clears the extra value under the table rule only.
    EXPECT_EQ(c.GetExtra(), rule == 0 ? 0 : 6) << rule;
    c.AddExp(4);
    EXPECT_EQ(c.GetExp(), 3) << "capped at the required count";
    EXPECT_EQ(c.GetPicture(), "p00");
  }
}

TEST_F(CardTest, AttackAndDefenceWithStageBonuses) {
  CCardInfor& r = Rec(7);
  r.m_nKind = 2;
  r.m_anAttackBase[0] = 5;
  r.m_afAttackGrowth[0] = 1.5f;
  r.m_anDefenceBase[0] = 4;
  r.m_afDefenceGrowth[0] = 1.0f;
  r.m_anBonus[0][CCardInfor::BONUS_ATTACK30] = 10;
  r.m_anBonus[0][CCardInfor::BONUS_DEFENCE30] = 20;
  r.m_anBonus[0][CCardInfor::BONUS_ATTACK60] = 100;
  r.m_anBonus[0][CCardInfor::BONUS_DEFENCE60] = 200;
  r.m_anAttackBase[1] = 999;  // only the stage-0 values count
  struct Case {
    int level, stage, attack, defence;
  };
  // Growth multiplies the levels of all stages and drops the fraction: stage 1 level 30 is 129
  // levels, and 129 x 1.5 gives 193. The bonuses go by the level within the stage, so those 129
  // levels don't bring the level 60 ones. Each bonus is multiplied by stage + 1, except the level
  // 60 attack bonus, which is added once.
  const Case cases[] = {
      {29, 0, 48, 33},
      {30, 1, 193 + 5 + 2 * 10, 129 + 4 + 2 * 20},
      {60, 1, 238 + 5 + 2 * 10 + 100, 159 + 4 + 2 * 20 + 2 * 200},
      {60, 2, 387 + 5 + 3 * 10 + 100, 258 + 4 + 3 * 20 + 3 * 200},
  };
  for (const Case& k : cases) {
    CCardCalcData c = Card(7, 0);
    ASSERT_EQ(c.SetLevel(k.level, k.stage), 1);
    EXPECT_EQ(c.GetAttack(), k.attack) << k.level << "/" << k.stage;
    EXPECT_EQ(c.GetDefence(), k.defence) << k.level << "/" << k.stage;
  }
}

TEST_F(CardTest, ValuesPicturesAndNames) {
  struct Case {
    int index, exp;
    unsigned value;
  };
  for (const Case& k : {Case{0, 500, 0}, Case{11, 500, 0}, Case{35, 500, 0}, Case{5, 9900 + 200, 102 * 10000},
                        Case{33, 0, 600}})
    EXPECT_EQ(Card(k.index, k.exp).GetValue(), k.value) << k.index;

  Rec(9).m_astrName[1] = "";
  Rec(9).m_astrName[2] = "late";
  EXPECT_EQ(Card(9, 100).GetName(), "card9");
  EXPECT_EQ(Card(9, 9900).GetName(), "card9") << "an empty stage name shows stage 0's";
  EXPECT_EQ(Card(9, 19800).GetName(), "late");

  struct Pic {
    int exp;
    const char* picture;
  };
  // The picture changes at levels 30 and 60 within the stage: 2900 is level 29, 3000 is level 30.
  for (const Pic& p : {Pic{2900, "p00"}, Pic{3000, "p01"}, Pic{6000, "p02"}, Pic{9900 + 6500, "p12"}})
    EXPECT_EQ(Card(9, p.exp).GetPicture(), p.picture) << p.exp;
  // A missing picture falls back to the first of its stage, passing over p11 though it is there,
  // then to the first of stage 0, and at last to an empty string.
  Rec(9).m_astrPicture[1][2] = "";
  EXPECT_EQ(Card(9, 9900 + 6500).GetPicture(), "p10");
  Rec(9).m_astrPicture[1][0] = "";
  EXPECT_EQ(Card(9, 9900 + 6500).GetPicture(), "p00");
  Rec(9).m_astrPicture[0][0] = "";
  EXPECT_EQ(Card(9, 9900 + 6500).GetPicture(), "");
}

TEST_F(CardTest, TradeValues) {
  // With attack and defence both zero, the divisor used for the second card below would be zero,
  // so this case pins the value such a card gets.
  CCardInfor& zero = Rec(12);
  zero.m_anAttackBase[0] = zero.m_anDefenceBase[0] = 0;
  zero.m_afAttackGrowth[0] = zero.m_afDefenceGrowth[0] = 0;
  for (int b = 0; b < 4; ++b) zero.m_anBonus[0][b] = 0;
  CCardItem item;
  item.Set(12, 19800, 0, 1);  // stage 2, level 0
  EXPECT_EQ(GetCardTradeValue(item, false), 30000);
  // The second argument takes a tenth off: 30000 becomes 27000, and 800 becomes 720.
  EXPECT_EQ(GetCardTradeValue(item, true), 27000);

  CCardInfor& small = Rec(13);
  small.m_anAttackBase[0] = 3;
  small.m_anDefenceBase[0] = 4;
  small.m_afAttackGrowth[0] = small.m_afDefenceGrowth[0] = 0;
  // The 7 is attack 3 plus defence 4, and the division is whole: 25 / 7 is 3, so 4 x 100 x 2 =
  // 800.
  item.Set(13, 9900 + 100, 0, 0);  // stage 1, level 1: (25 / 7 + 1) x 100 x 2
  EXPECT_EQ(GetCardTradeValue(item, false), 800);
  EXPECT_EQ(GetCardTradeValue(item, true), 720);
}

TEST(CardItem, ClearSetAndEquality) {
  CCardItem a;
  // An empty item has index -1, because 0 is a real card.
  EXPECT_EQ(a.m_nCardIndex, -1);
  EXPECT_EQ(a.m_nExp, 0);
  EXPECT_EQ(a.m_nCount, 0);
  EXPECT_EQ(a.m_bFlag, 0);
  CCardItem b;
  b.Set(4, 100, 0, 1);
  EXPECT_FALSE(a == b);
  a = b;
  EXPECT_TRUE(a == b);
  // Equality covers the flag too: two items alike in all else differ by it.
  b.m_bFlag = 0;
  EXPECT_FALSE(a == b);
  b.Clear();
  EXPECT_TRUE(b == CCardItem());
}
