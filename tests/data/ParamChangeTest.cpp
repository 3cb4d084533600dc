// Parameter changes applied to the player, their message and animation, and the
// formatting of resource texts that the messages are built from.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "data/TextFormat.h"

namespace {

// Runs lists of parameter changes through the player's ShowParamChanges and checks the new values,
// the message text and the animation items; the table at the end checks FormatResText by itself.
// The fixture allocates each change into m_List and deletes whatever is still listed after the
// test, so a change that the call takes off the list must have been freed by then.
class ParamChange : public playertest::PlayerWorld {
 protected:
  CMainNpcData& p = g_MainNpc;
  std::vector<CChange_Paramater*> m_List;
  void TearDown() override {
    for (auto* c : m_List) delete c;
    PlayerWorld::TearDown();
  }
  void Add(int code, int amount) { m_List.push_back(new CChange_Paramater("", code, amount)); }
};

TEST_F(ParamChange, EachValueIsCappedAtItsOwnLimits) {
  const struct {
    int code, start, amount, expected;
    const char* line;
  } cases[] = {
      {PARAM_CHARM, 9990, 50, 9999, "Charm at most"},
      {PARAM_MONEY, 9999000, 5000, 9999999, "Money at most"},
      {PARAM_REPUTATION, 10, -50, 1, "Fame at least"},
      {PARAM_STAMINA, 100, 20, 120, "Stamina +20"},
      {PARAM_INTELLIGENCE, 100, -5, 95, "Wits -5"},
      {PARAM_AFFECTION_D, 3, 4, 7, "Ling +4"},
      {PARAM_EXTRA, 0, 9, 9, "Extra +9"},
      {PARAM_MONEY, 5, -2000000000, 1, "Money at least"},
  };
  // Each row starts with an empty message log and an empty list, since a change left over from the
  // row before would be applied again. Charm 9990 + 50 would be 10040, so it stops at 9999 and the
  // line names the limit instead of the amount.
  for (const auto& c : cases) {
    *p.GetParam(c.code) = c.start;
    ShownMessages().clear();
    Add(c.code, c.amount);
    p.ShowParamChanges(m_List, TRUE);
    EXPECT_EQ(*p.GetParam(c.code), c.expected) << c.line;
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0].text, std::string(c.line) + "\n");
    for (auto* ch : m_List) delete ch;
    m_List.clear();
  }
  EXPECT_EQ(p.m_anAffection[1], 7);  // person 25 is kept second
}

TEST_F(ParamChange, OneMessageAndOneAnimationPerList) {
  struct Board : CMainProc {
    void UpdateStatus() override { ++m_nStatusUpdates; }
    int m_nStatusUpdates = 0;
  } board;
  g_pMainProc = &board;
  p.m_nMoney = 9999000;
  p.m_nCharm = 9990;
  Add(PARAM_MONEY, 5000);
  Add(PARAM_CHARM, 50);
  Add(PARAM_STAMINA, 0);  // no line, no animation
  Add(PARAM_EXTRA, 2);    // a line but no animation
  p.ShowParamChanges(m_List, TRUE);
  EXPECT_EQ(p.m_nCharm, 9999);
  EXPECT_EQ(p.m_nMoney, 9999999);
  EXPECT_EQ(playertest::MessageTexts(), (std::vector<std::string>{"Money at most\nCharm at most\nExtra +2\n"}));
  ASSERT_EQ(PropertyAnimationRuns().size(), 1u);
  // The items carry the amounts asked for, 5000 and 50, not what the caps let through, 999 and 9.
  EXPECT_EQ(PropertyAnimationRuns()[0], (std::vector<C_PlayPropertyAnimation::Item>{{16, 1, 5000}, {2, 1, 50}}));
  EXPECT_EQ(board.m_nStatusUpdates, 1);
}

TEST_F(ParamChange, FirstAffectionGainShowsTheHeroine) {
  Add(PARAM_AFFECTION_B, 5);
  p.ShowParamChanges(m_List, FALSE);
  // Applying does not use up the list: the second call adds 5 again, giving 10, and by then the
  // affection is no longer zero.
  p.ShowParamChanges(m_List, FALSE);
  // The heroine's picture is asked for once (this world has no picture files).
  EXPECT_EQ(plat::MessageBoxLog(), (std::vector<std::string>{"Can't play uidata\\pvd\\select_girl_ui\\xiaoya.bmp"}));
  EXPECT_EQ(p.m_anAffection[3], 10);  // person 24 is kept last
  EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(ParamChange, ChangesAfterTheFourthFollowInASecondShownPass) {
  for (int code :
       {PARAM_REPUTATION, PARAM_INTELLIGENCE, PARAM_STAMINA, PARAM_CHARM, PARAM_MONEY, PARAM_EXTRA, PARAM_REPUTATION})
    Add(code, 10);
  // FALSE keeps the first four changes silent, yet the three moved to the second pass do show a
  // message. Fame occurs in both passes, so it rises twice, 100 + 10 + 10 = 120.
  p.ShowParamChanges(m_List, FALSE);
  // The caller keeps the first four; the other three were applied and freed.
  EXPECT_EQ(m_List.size(), 4u);
  EXPECT_EQ(p.m_nReputation, 120);
  EXPECT_EQ(p.m_nMoney, 1010);
  EXPECT_EQ(p.m_nExtraParam, 10);
  EXPECT_EQ(playertest::MessageTexts(), (std::vector<std::string>{"Money +10\nExtra +10\nFame +10\n"}));
  ASSERT_EQ(PropertyAnimationRuns().size(), 1u);
  EXPECT_EQ(PropertyAnimationRuns()[0].size(), 2u);
}

// Specifiers without a fitting argument come out empty: with "text" and 3, both %d and %s meet the
// wrong type and only the bar is left. %n takes no argument, so the y still reaches the second %s,
// and %x prints -1 as 32 bits.
TEST(TextFormat, OnlyTheArgumentsGivenAreSubstituted) {
  const struct {
    const char* format;
    std::initializer_list<FormatArg> args;
    const char* expected;
  } cases[] = {
      {"%d apples", {5LL}, "5 apples"},
      {"%s and %s", {std::string("a")}, "a and "},
      {"%s%n%s%d", {std::string("x"), std::string("y")}, "xy"},
      {"%d|%s", {std::string("text"), 3LL}, "|"},
      {"100%%", {}, "100%"},
      {"%5d|%-4s|", {42LL, std::string("ab")}, "   42|ab  |"},
      {"%*d", {3LL}, "d"},
      {"[%99999s]", {std::string("a")}, "[]"},
      {"%lld %hs", {7LL, std::string("z")}, "7 z"},
      {"%x %c", {-1LL, 65LL}, "ffffffff A"},
      {"end %", {1LL}, "end "},
      {"%p %f", {1LL, 2LL}, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatResText(c.format, c.args), c.expected) << c.format;
}

}  // namespace
