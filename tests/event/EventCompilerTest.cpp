// The event compiler: a folder of event files becomes events with exactly the tests,
// commands and branches their scripts ask for, with every script error reported
// and left out; keyword texts that the language library lacks name nothing; and a
// tree of any depth compiles and is freed.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/EventTestSupport.h"

namespace {

using eventtest::Actions;
using eventtest::Tests;
using fixtures::KeywordFunction;
using fixtures::MakeTrgFunction;
using fixtures::WithValues;
using Texts = std::vector<std::string>;

class EventCompiler : public eventtest::EventWorld {};

TEST_F(EventCompiler, TheStoryCompilesToItsTestsActionsAndBranches) {
  fixtures::WriteTrgFiles(m_Dir.Path(), fixtures::StoryFiles());
  ASSERT_TRUE(g_AllEventPool.LoadEventFromOneDir("ALL"));
  const CEventPool& pool = g_AllEventPool;
  // The person test made "Ask the cook" a person event; the event of kind 9 is left out.
  EXPECT_EQ(eventtest::Entries(pool), (Texts{"1: Meet the cook (Second greeting)", "2: Rich", "5: Ask the cook"}));

  const CGameEvent& cook = *pool.m_aEvent[1][0];
  EXPECT_EQ(cook.m_strGroup, "cook");
  EXPECT_EQ(cook.m_bRepeat, 0);
  EXPECT_EQ(cook.m_bEnable, 1);
  // The switch tests come last, as one test; the test of no keyword is left out.
  EXPECT_EQ(Tests(cook), (Texts{"StopGrid 2", "Bout 3", "Switches [all 1=0 OFF, 4=1 ON]"}));
  EXPECT_EQ(Actions(cook), (Texts{"Background inn.bmp", "Music inn.mp3",
                                  "Record 0 Journal The cook: Met the cook at the inn", "StartTalk",
                                  "Talk 1 The cook/smile: Welcome!", "Parameters 3+5 4-20",
                                  "Switch 4=1 004 met the cook", "Talk 0 Player/ON: Hello.", "Choice Stay Leave"}));
  const auto& choice = eventtest::As<CMake_Choice>(cook.m_aAction.back().m_nParam);
  EXPECT_EQ(choice.m_pEvent, &cook);
  ASSERT_TRUE(cook.m_apBranch[0] && cook.m_apBranch[1]);
  EXPECT_FALSE(cook.m_apBranch[2] || cook.m_apBranch[3]);
  // A branch names no background, so its first command takes the event background away.
  EXPECT_EQ(Actions(*cook.m_apBranch[0]), (Texts{"Background ", "Pass Pass2"}));
  EXPECT_EQ(Actions(*cook.m_apBranch[1]), (Texts{"Background ", "GoToGrid 3"}));

  const CGameEvent& again = *cook.m_apAlternative[0];
  EXPECT_EQ(again.m_bRepeat, 1);
  EXPECT_EQ(Tests(again), (Texts{"Chance 50"}));
  EXPECT_EQ(Actions(again), (Texts{"Background ", "Tool give 3x2", "Card give 7x1 stage 2 level 9", "Tool lose 3x1"}));

  const CGameEvent& ask = *pool.m_aEvent[5][0];
  EXPECT_EQ(ask.m_nKind, 5);
  EXPECT_EQ(Tests(ask), (Texts{"Npc 1", "Jobs 0x24"}));
  EXPECT_EQ(Actions(ask), (Texts{"Background ", "Variable 5=2.5", "Variable 6=-1", "Boss 4", "Avi cook.avi",
                                 "Bmp cook.bmp", "Interface diaoyu", "ActiveChoice"}));
  ASSERT_TRUE(ask.m_apBranch[0]);
  EXPECT_EQ(Actions(*ask.m_apBranch[0]), (Texts{"Background ", "StartTalk", "Talk 1 The cook/ON: Ask away."}));

  const CGameEvent& rich = *pool.m_aEvent[2][0];
  EXPECT_EQ(Tests(rich), (Texts{"Attribute 4 1000/0", "Attribute 5 0/20", "Attribute -1 0/0", "Variable 2>=1.5",
                                "BossWin 4", "BossLose 4", "Own item 3x2 stage 0", "Own card 7x1 stage 1",
                                "NotInPass 0x10003", "Grid 1"}));
  EXPECT_EQ(Actions(rich), (Texts{"Background "}));

  // Script errors: each left out with its line, and the name of an event that had one.
  EXPECT_EQ(m_Dir.LogLines(),
            (Texts{"ON is absent",
                   "CEventPool::CompileTrigEvent(Ask the cook)::ProfessionIs job 70 is not a work number 0 to 63",
                   "Value in VariableEqualTo is less than or equal to 0.0", "Dragon is not exist", "\n",
                   "Ask the cook", "\n", "CEventPool::AddEvent(Broken)::kind 9 is unknown, the event is left out",
                   "Cellar is absent", "Nowhere is not exist", "\n", "Rich", "\n"}));
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  ASSERT_EQ(pool.m_apTestSwitch.size(), 1u);
  EXPECT_EQ(pool.m_apTestSwitch[0]->size(), 2u);
}

// An affection test of a script tests the heroine its keyword names: with only that
// heroine's affection at the bound the event's tests pass, with any other's they fail.
TEST_F(EventCompiler, EachAffectionKeywordTestsItsOwnHeroine) {
  const struct {
    UINT keyword;
    int param;
    int kind;
  } cases[] = {{274, PARAM_AFFECTION_A, 5}, {275, PARAM_AFFECTION_B, 8}, {276, PARAM_AFFECTION_C, 7},
               {277, PARAM_AFFECTION_D, 6}};
  for (const auto& c : cases) {
    CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, fixtures::Keyword(c.keyword));
    part.AddTest(KeywordFunction(268, {"", fixtures::Keyword(c.keyword)}, "", {}, "40"));
    CEventPool pool;
    pool.AddEvent({fixtures::MakeTrgEvent({part})});
    ASSERT_EQ(pool.m_aEvent[0].size(), 1u);
    const CGameEvent& e = *pool.m_aEvent[0][0];
    EXPECT_EQ(Tests(e), (Texts{"Attribute " + std::to_string(c.kind) + " 40/0"}));
    for (const auto& other : cases) {
      for (const auto& any : cases) *g_MainNpc.GetParam(any.param) = 0;
      *g_MainNpc.GetParam(other.param) = 40;
      EXPECT_EQ(e.TestConditions(), other.param == c.param ? 1 : 0)
          << e.m_strName << " with " << fixtures::Keyword(other.keyword) << " at 40";
    }
  }
}

// A square test is named by text 278 or 279; it asks for a stop when its name is
// also text 280, so which of the two stops depends on the word text 280 holds.
TEST_F(EventCompiler, ASquareTestStopsWhenItsNameIsAlsoTheStopWord) {
  const std::string own = "Stopped on square";
  const struct {
    const char* what;
    std::string stopWord;  // text 280
    std::string name;
    Texts tests;
    int passingOver;  // the tests' answer while the piece passes over the square
  } cases[] = {
      {"the stop word is 278's", fixtures::Keyword(278), fixtures::Keyword(278), {"StopGrid 2"}, 0},
      {"the stop word is 278's", fixtures::Keyword(278), fixtures::Keyword(279), {"Grid 2"}, 1},
      {"the stop word is 279's", fixtures::Keyword(279), fixtures::Keyword(279), {"StopGrid 2"}, 0},
      {"the stop word is 279's", fixtures::Keyword(279), fixtures::Keyword(278), {"Grid 2"}, 1},
      {"a stop word of its own", own, fixtures::Keyword(278), {"Grid 2"}, 1},
      {"a stop word of its own", own, fixtures::Keyword(279), {"Grid 2"}, 1},
      {"a stop word of its own", own, own, {}, 0},  // names no square test: no test, never fires
  };
  ASSERT_NE(fixtures::Keyword(279), fixtures::Keyword(280));
  for (const auto& c : cases) {
    support::SetResString(280, c.stopWord);
    CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, "Square");
    part.AddTest(MakeTrgFunction(c.name, {}, "", {}, "Home"));
    CEventPool pool;
    pool.AddEvent({fixtures::MakeTrgEvent({part})});
    ASSERT_EQ(pool.m_aEvent[0].size(), 1u);
    const CGameEvent& e = *pool.m_aEvent[0][0];
    EXPECT_EQ(Tests(e), c.tests) << c.what << ", named " << c.name;
    g_MainNpc.m_nCurGridType = 2;
    g_bPassingGrid = 1;
    EXPECT_EQ(e.TestConditions(), c.passingOver) << c.what << ", named " << c.name;
    g_bPassingGrid = 0;
    EXPECT_EQ(e.TestConditions(), c.tests.empty() ? 0 : 1) << c.what << ", named " << c.name;
  }
}

// With the keyword texts missing, an unnamed test or action must not read as the
// first keyword: only the fixed English keywords still compile.
TEST_F(EventCompiler, MissingKeywordTextsNameNothing) {
  CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, "Quiet");
  part.AddTest(MakeTrgFunction("", {"", ""}, "", {}, "5"));
  part.AddTest(WithValues(MakeTrgFunction("FightBossWin"), -1, 4));
  part.AddAction(MakeTrgFunction("", {"x"}, "y", {}, "z"));
  part.m_Record.m_strText = "";
  support::ClearResStrings();
  CEventPool pool;
  pool.AddEvent({fixtures::MakeTrgEvent({part})});
  ASSERT_EQ(pool.m_aEvent[0].size(), 1u);
  EXPECT_EQ(Tests(*pool.m_aEvent[0][0]), (Texts{"BossWin 4"}));
  EXPECT_EQ(Actions(*pool.m_aEvent[0][0]), (Texts{"Background "}));
}

// Switches the switch table does not name (or names past its 1000 cells): a switch
// test keeps an entry without a switch, which fails the test when it runs; a switch
// command keeps index -1 for the runner to refuse. Both tell the developer.
TEST_F(EventCompiler, UnknownSwitchesAreReportedAndKept) {
  g_aSwitchName.resize(SWITCH_COUNT + 1);
  g_aSwitchName[SWITCH_COUNT] = "late";
  g_aSwitchName[5] = "known";
  g_Switch[5] = 1;
  CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, "Switches");
  part.AddTest(KeywordFunction(283, {"known"}));
  part.AddTest(KeywordFunction(283, {"no such"}));
  part.AddTest(KeywordFunction(283, {"late"}));
  part.AddAction(KeywordFunction(287, {"gone"}, "", {"OFF"}));
  CEventPool pool;
  pool.AddEvent({fixtures::MakeTrgEvent({part})});
  const CGameEvent& e = *pool.m_aEvent[0][0];
  EXPECT_EQ(Tests(e), (Texts{"Switches [5=1 ON, none=0 , none=0 ]"}));
  EXPECT_EQ(Actions(e), (Texts{"Background ", "Switch -1=0 gone"}));
  EXPECT_EQ(plat::MessageBoxLog().size(), 3u);
  for (const char* text :
       {"The switch 'no such' is lost", "The switch 'late' is lost", "The switch 'gone' is invalidate"})
    EXPECT_TRUE(std::any_of(plat::MessageBoxLog().begin(), plat::MessageBoxLog().end(),
                            [&](const std::string& shown) { return shown.find(text) != std::string::npos; }))
        << text;
  EXPECT_EQ(m_Dir.LogLines(), (Texts{"Unable to find switchno such", "Unable to find switchlate", "Switches", "\n"}));
  // The plain entry whose switch is set passes before the entries without a switch.
  EXPECT_EQ(e.TestConditions(), 1);
  g_Switch[5] = 0;
  EXPECT_EQ(e.TestConditions(), 0);
  EXPECT_EQ(m_Dir.LogLines().back(), "switch.ini haven't switch or have wrong switch");
}

// A tree as deep as a damaged file can make compiles and is freed without running
// the stack out.
TEST_F(EventCompiler, ADeepChainOfBranchesCompilesAndFrees) {
  constexpr int kDepth = 100000;
  CTrigEvent chain;
  const CTrigPartEvent part = fixtures::MakeTrgPart(0, -1);
  chain.m_pRoot = new CTrigNode(part);
  CTrigNode* last = chain.m_pRoot;
  for (int i = 1; i < kDepth; ++i) last = last->m_pChild[0] = new CTrigNode(part, last);
  chain.m_nCount = kDepth;

  CEventPool pool;
  auto event = std::make_unique<CGameEvent>();
  int error = 0;
  const std::size_t before = g_aPlayerCommand.size();
  EXPECT_EQ(pool.CompileTrigEvent(event.get(), chain.m_pRoot, &error), 0);
  EXPECT_EQ(error, 0);
  int depth = 0;
  for (const CGameEvent* e = event.get(); e; e = e->m_apBranch[0].get()) ++depth;
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(g_aPlayerCommand.size() - before, static_cast<std::size_t>(2 * kDepth - 1));
  event.reset();
  g_aPlayerCommand.resize(before);  // the chain's commands, with nothing left that refers to them
}

}  // namespace
