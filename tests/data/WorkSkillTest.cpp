// Works and work skills: first taking-up rewards, levels when a work is taken up
// again, upgrades and their requirements, skill values, special works, deck limits.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"

namespace {

using playertest::ClearScreenLogs;
using playertest::MessageTexts;

class WorkSkill : public playertest::PlayerWorld {
 protected:
  CMainNpcData& p = g_MainNpc;
  CWorkSkillData& Skill(int s) { return *p.m_aWorkSkillData[static_cast<std::size_t>(s)]; }
};

TEST_F(WorkSkill, FirstTakingUpGivesTheWorkCardOnce) {
  p.SetWorkEnabled(9, 1);  // locked in the fixtures
  ASSERT_EQ(p.ChangeWork(9), 1);
  ASSERT_TRUE(p.HasCard(7));
  const std::string typeName = g_ZR5Data.m_apWorkType[9]->m_strName;
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{typeName + " brings " + p.FindCard(7)->GetName()}));
  EXPECT_EQ(CardScreenLog(), (std::vector<std::string>{"appear:7"}));
  EXPECT_EQ(p.m_astrJournal, (std::vector<std::string>{"week 13: " + g_ZR5Data.m_apWork[9]->m_strName}));
  ClearScreenLogs();
  p.ChangeWork(0);
  p.ChangeWork(9);
  EXPECT_TRUE(CardScreenLog().empty());
  EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(WorkSkill, ChangeWorkIsRefusedOutsideTheTableOrWhenLocked) {
  EXPECT_EQ(p.ChangeWork(-1), 0);
  EXPECT_EQ(p.ChangeWork(36), 0);
  EXPECT_EQ(p.ChangeWork(5), 0);  // locked
  EXPECT_EQ(p.GetIndex(), 0);
}

TEST_F(WorkSkill, TakingAWorkUpAgainLosesProgressBelowLevelThree) {
  p.SetWorkLevel(3, 2);
  Skill(5).m_byLevel = 2;
  Skill(5).m_bActive = 1;
  Skill(6).m_byLevel = 4;
  Skill(6).m_bActive = 1;
  ASSERT_EQ(p.ChangeWork(3), 1);
  EXPECT_EQ(p.GetWorkLevel(3), 1);
  EXPECT_EQ(Skill(5).m_byLevel, 1);
  EXPECT_EQ(Skill(5).m_bActive, 0);
  EXPECT_EQ(Skill(6).m_byLevel, 4);
  EXPECT_EQ(Skill(6).m_bActive, 1);
  EXPECT_EQ(Skill(6).m_bOwned, 0);
  // Work 3 teaches skill 3, now in effect at the work's level.
  EXPECT_EQ(Skill(3).m_bOwned, 1);
  EXPECT_EQ(Skill(3).m_bActive, 1);
  EXPECT_EQ(Skill(3).m_byLevel, 1);
  EXPECT_EQ(p.m_strTitle, g_ZR5Data.m_apWork[3]->m_strName);
  EXPECT_EQ(p.GetMaxMV(), 100);
}

TEST_F(WorkSkill, LateWorksStartAtLevelThree) {
  p.SetWorkEnabled(28, 1);
  ASSERT_EQ(p.ChangeWork(28), 1);
  EXPECT_EQ(p.GetWorkLevel(28), 3);
  EXPECT_EQ(p.CanWork(), 0);
  EXPECT_EQ(p.m_strTitle, g_ZR5Data.m_apWork[28]->m_strText2);
  EXPECT_EQ(p.GetMaxMV(), 300);
  p.SetWorkEnabled(31, 1);
  ASSERT_EQ(p.ChangeWork(31), 1);
  EXPECT_EQ(p.GetWorkLevel(31), 3);
  EXPECT_EQ(p.CanWork(), 1);
}

TEST_F(WorkSkill, UpgradesStopAtLevelThreeOrFourForWorkTwo) {
  for (int work : {2, 3}) {
    ASSERT_EQ(p.ChangeWork(work), 1);
    const int top = work == 2 ? 4 : 3;
    for (int level = 2; level <= top; ++level) {
      EXPECT_EQ(p.UpgradeWork(), 1) << work;
      EXPECT_EQ(p.GetWorkLevel(work), level);
      EXPECT_EQ(Skill(work).m_byLevel, level);  // work w teaches skill w
    }
    EXPECT_EQ(p.UpgradeWork(), 0) << work;
  }
  EXPECT_EQ(p.m_strTitle, g_ZR5Data.m_apWork[3]->m_strText2);
  p.ChangeWork(2);
  EXPECT_EQ(p.m_strTitle, "Grand master");
}

TEST_F(WorkSkill, UpgradeRequirementsAreCompared) {
  ASSERT_EQ(p.ChangeWork(3), 1);
  EXPECT_EQ(p.CanUpgradeWork(), 0);  // row 1 asks 103, 113, 123, 133, 143
  p.SetAttributes(103, 123, 113, 133, 143);
  EXPECT_EQ(p.CanUpgradeWork(), 1);
  p.AddCharm(-1);
  EXPECT_EQ(p.CanUpgradeWork(), 0);
  for (int& v : g_ZR5Data.m_apWork[3]->m_anRequire[1]) v = 0;
  EXPECT_EQ(p.CanUpgradeWork(), 1);
  p.ChangeWork(2);
  EXPECT_EQ(p.CanUpgradeWork(), 0);  // works 0..2 never
}

TEST_F(WorkSkill, SkillValuesByLevel) {
  // Skill 4 is worth 9, 14 and 19 at levels 1, 2 and 3.
  const struct { int level, value; } cases[] = {{0, 9}, {1, 9}, {2, 14}, {3, 19}, {5, 19}};
  Skill(4).m_bOwned = 1;
  for (const auto& c : cases) {
    Skill(4).m_byLevel = static_cast<BYTE>(c.level);
    int value = -1;
    EXPECT_EQ(p.GetWorkSkillValue(4, &value), 1);
    EXPECT_EQ(value, c.value) << c.level;
  }
  Skill(4).m_bOwned = 0;
  int value = -1;
  EXPECT_EQ(p.GetWorkSkillValue(4, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(p.GetWorkSkillValue(20, &value), 0);
  EXPECT_EQ(p.GetWorkSkillValue(-1, &value), 0);
}

TEST_F(WorkSkill, SpecialWorkRenamesAndHealsUntilLeft) {
  p.SetCurHP(10);
  ASSERT_EQ(p.EnterSpecialWork(33), 1);
  EXPECT_EQ(p.GetName(), "Special33");
  EXPECT_EQ(p.GetCurHP(), p.GetMaxHP());
  EXPECT_EQ(p.GetIndex(), 33);
  EXPECT_EQ(p.m_nSavedWork, 0);
  // A second special work keeps the first saved values.
  ASSERT_EQ(p.EnterSpecialWork(31), 1);
  EXPECT_EQ(p.m_nSavedWork, 0);
  EXPECT_EQ(p.m_strSavedName, "Hero");
  // Work 31 teaches skill 11 at level 3, as does work 11, never taken up: the skill
  // goes back to that work's level and is not kept.
  EXPECT_EQ(Skill(11).m_byLevel, 3);
  EXPECT_EQ(Skill(11).m_bActive, 1);
  ASSERT_EQ(p.LeaveSpecialWork(), 1);
  EXPECT_EQ(p.GetName(), "Hero");
  EXPECT_EQ(p.GetIndex(), 0);
  EXPECT_EQ(p.m_nSavedWork, -1);
  EXPECT_EQ(Skill(11).m_byLevel, 1);
  EXPECT_EQ(Skill(11).m_bActive, 0);
  EXPECT_EQ(Skill(11).m_bOwned, 0);
  // A skill whose work reached level 4 comes back at that level, kept.
  p.SetWorkLevel(13, 4);
  ASSERT_EQ(p.EnterSpecialWork(33), 1);
  ASSERT_EQ(p.LeaveSpecialWork(), 1);
  EXPECT_EQ(Skill(13).m_byLevel, 4);
  EXPECT_EQ(Skill(13).m_bActive, 1);
  EXPECT_EQ(p.LeaveSpecialWork(), 0);
}

// A new game keeps the four notes and the saved name as the character had them;
// the saved name never reaches the new character: no special work is left before
// one is entered, and entering one saves the new name first.
TEST_F(WorkSkill, ANewGameKeepsTheNotesAndASavedNameThatNeverShows) {
  p.m_astrNote[2] = "an old note";
  ASSERT_EQ(p.EnterSpecialWork(33), 1);
  ASSERT_EQ(p.m_strSavedName, "Hero");
  p.Reset(0);
  p.SetName("Newcomer");
  EXPECT_EQ(p.m_astrNote[2], "an old note");
  EXPECT_EQ(p.m_strSavedName, "Hero");
  EXPECT_EQ(p.LeaveSpecialWork(), 0);
  EXPECT_EQ(p.GetName(), "Newcomer");
  ASSERT_EQ(p.EnterSpecialWork(32), 1);
  ASSERT_EQ(p.LeaveSpecialWork(), 1);
  EXPECT_EQ(p.GetName(), "Newcomer");
}

TEST_F(WorkSkill, TheDeckKeepsTheWorksLimitOfCardsOfNonzeroKind) {
  p.m_aCard.clear();
  p.m_aDeck.clear();
  for (int c : {1, 2, 5, 7, 8, 9, 10, 11, 13, 14, 16, 17, 19, 20}) {
    CCardCalcData card;
    card.SetCard(c, 0);
    p.m_aCard.push_back(card);
    p.m_aDeck.push_back(static_cast<WORD>(p.m_aDeck.size()));
  }
  ASSERT_EQ(p.ChangeWork(0), 1);
  EXPECT_EQ(p.m_aDeck, (std::vector<WORD>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  const struct {
    int work, limit;
  } limits[] = {{0, 10}, {1, 11}, {7, 12}, {22, 13}, {33, 14}, {26, 15}, {34, 16}, {24, 17}, {30, 18}, {35, 10}};
  for (const auto& l : limits) {
    p.m_nIndex = static_cast<SHORT>(l.work);
    EXPECT_EQ(p.GetDeckLimit(), l.limit) << l.work;
  }
}

}  // namespace
