// Firing: the seeded generator picks among a group's enabled members whose tests
// pass (the alternatives first, then the head), the pick's tests run again, its
// actions run, a one-shot pick disables its group and writes the event-log block,
// and its replay record is marked. Which lists a kind walks, and the test dialog's
// firing.
#include <gtest/gtest.h>

#include "support/EventTestSupport.h"
#include "event/TestEventDlg.h"

namespace {

using eventtest::BackgroundsRun;
using fixtures::KeywordFunction;
using fixtures::WithValues;
using Texts = std::vector<std::string>;

const std::string kDots(40, '.');
const std::string kHeader = "------------------------09:05, 02.03, 2004";

// An event that passes its one test (at least 0 turns) and names itself in its
// background, so that the commands run tell which event fired.
CTrigEvent Event(const std::string& name, const std::string& group, int kind = 0, int repeat = 0) {
  CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, name, kind);
  part.m_strGroup = group;
  part.m_bRepeat = repeat;
  part.m_strBackground = name;
  part.AddTest(KeywordFunction(281, {}, "", {}, "0"));
  return fixtures::MakeTrgEvent({part});
}

// The same with a chance test instead.
CTrigEvent ChanceEvent(const std::string& name, int percent) {
  CTrigEvent event = Event(name, name);
  event.m_pRoot->m_Data.m_listTest = {WithValues(KeywordFunction(592), percent, -1)};
  return event;
}

class EventFiring : public eventtest::EventWorld {
 protected:
  CEventPool m_Pool;
};

TEST_F(EventFiring, TheSeededGeneratorPicksAmongTheGroupAlternativesFirst) {
  // Members in the order they are drawn from: alt 1, alt 2, head. A one-shot head
  // takes its whole group with it; an alternative only itself.
  const struct {
    unsigned seed;
    const char* fired;
    std::vector<int> flags;  // head, alt 1, alt 2 afterwards
  } cases[] = {{2, "alt 1", {1, 0, 1}}, {6, "alt 2", {1, 1, 0}}, {1, "head", {0, 0, 0}}};
  for (const auto& c : cases) {
    m_Pool.Clear();
    m_Pool.AddEvent({Event("head", "G"), Event("alt 1", "G"), Event("alt 2", "G")});
    RunCommandLog().clear();
    plat::srand(c.seed);
    EXPECT_EQ(m_Pool.TriggerEvent(0), 1);
    EXPECT_EQ(BackgroundsRun(), (Texts{c.fired})) << c.seed;
    const CGameEvent& head = *m_Pool.m_aEvent[0][0];
    EXPECT_EQ((std::vector<int>{head.m_bEnable, head.m_apAlternative[0]->m_bEnable,
                                head.m_apAlternative[1]->m_bEnable}),
              c.flags)
        << c.seed;
  }
  EXPECT_EQ(m_Pool.TriggerEvent(0), 0);
  EXPECT_EQ(EventLogLines(), (Texts{kHeader, kDots, "alt 1", "G", kDots, "alt 2", "G", kDots, "head", "G"}));

  // A new game enables every event again and clears the switches.
  g_Switch[3] = 1;
  m_Pool.ResetState();
  EXPECT_EQ(g_Switch[3], 0);
  EXPECT_EQ(m_Pool.TriggerEvent(0), 1);
}

TEST_F(EventFiring, DisabledOrUntestedMembersAreNeverPicked) {
  CTrigEvent untested = Event("untested", "G");
  untested.m_pRoot->m_Data.m_listTest.clear();
  m_Pool.AddEvent({Event("head", "G"), Event("off 1", "G"), Event("off 2", "G"), untested});
  for (auto& alternative : m_Pool.m_aEvent[0][0]->m_apAlternative)
    if (alternative->m_strName != "untested") alternative->m_bEnable = 0;
  for (unsigned seed : {1u, 2u, 6u}) {
    plat::srand(seed);
    RunCommandLog().clear();
    m_Pool.m_aEvent[0][0]->m_bEnable = 1;
    EXPECT_EQ(m_Pool.TriggerEvent(0), 1);
    EXPECT_EQ(BackgroundsRun(), (Texts{"head"}));
  }
  // A repeatable head stays enabled; so does its group.
  m_Pool.Clear();
  m_Pool.AddEvent({Event("again", "R", 0, 1), untested});
  EXPECT_EQ(m_Pool.TriggerEvent(0), 1);
  EXPECT_EQ(m_Pool.TriggerEvent(0), 1);
  EXPECT_EQ(m_Pool.m_aEvent[0][0]->m_bEnable, 1);
  EXPECT_EQ(m_Pool.m_aEvent[0][0]->PickCandidate(), m_Pool.m_aEvent[0][0].get());
  m_Pool.m_aEvent[0][0]->m_bEnable = 0;
  EXPECT_EQ(m_Pool.m_aEvent[0][0]->PickCandidate(), nullptr);
}

// The pick's tests run again before its actions: a chance that passed when the
// candidates were gathered can fail the second time.
TEST_F(EventFiring, ThePicksTestsRunAgain) {
  m_Pool.AddEvent({ChanceEvent("lucky", 50)});
  plat::srand(2);  // draws 45 (passes), the pick, then 98 (fails)
  EXPECT_EQ(m_Pool.TriggerEvent(0), 0);
  EXPECT_TRUE(RunCommandLog().empty());
  EXPECT_EQ(m_Pool.m_aEvent[0][0]->m_bEnable, 1);
  plat::srand(1);  // 41, the pick, 34
  EXPECT_EQ(m_Pool.TriggerEvent(0), 1);
  EXPECT_EQ(BackgroundsRun(), (Texts{"lucky"}));
}

TEST_F(EventFiring, WhichListsAKindWalks) {
  m_Pool.AddEvent({Event("one a", "1a", 1), Event("one b", "1b", 1), Event("two", "2", 2), Event("four", "4", 4)});
  // Kind 1: every entry of the list can fire in one call.
  EXPECT_EQ(m_Pool.TriggerEvent(1), 1);
  EXPECT_EQ(BackgroundsRun(), (Texts{"one a", "one b"}));
  // Other kinds: lists 0 to 3, up to the first in which an event fired; never list 4.
  for (int kind : {-1, 7}) {
    m_Pool.ResetState();
    RunCommandLog().clear();
    EXPECT_EQ(m_Pool.TriggerEvent(kind), 1);
    EXPECT_EQ(BackgroundsRun(), (Texts{"one a", "one b"})) << kind;
  }
  RunCommandLog().clear();
  EXPECT_EQ(m_Pool.TriggerEvent(-1), 1);
  EXPECT_EQ(BackgroundsRun(), (Texts{"two"}));
  EXPECT_EQ(m_Pool.TriggerEvent(-1), 0);
  EXPECT_EQ(m_Pool.TriggerEvent(4), 1);
}

TEST_F(EventFiring, TheEventLogAndTheReplayRecords) {
  g_MainNpc.m_nPassType = 23;  // the replay list of the heroine's pass 23
  g_MainNpc.m_aReplayEvent[6] = {{" Repeat ", 0}, {"Once", 0}, {"Once", 0}};
  g_MainNpc.m_aReplayEvent[0] = {{"Once", 0}};
  m_Pool.AddEvent({Event("Repeatable", "Repeat", 0, 1), Event("Named", "Once", 1), Event("", "Unnamed", 2),
                   Event("", "", 3)});
  EXPECT_EQ(m_Pool.TriggerEvent(0), 1);
  EXPECT_EQ(m_Pool.TriggerEvent(1), 1);
  EXPECT_EQ(m_Pool.TriggerEvent(2), 1);
  EXPECT_EQ(m_Pool.TriggerEvent(3), 1);
  // A repeatable event and one with neither name nor group write nothing.
  EXPECT_EQ(EventLogLines(), (Texts{kHeader, kDots, "Named", "Once", kDots, "", "Unnamed"}));
  // Every fired group marks the first record of its name, names compared trimmed.
  EXPECT_EQ(g_MainNpc.m_aReplayEvent[6][0].m_nState, 1);
  EXPECT_EQ(g_MainNpc.m_aReplayEvent[6][1].m_nState, 1);
  EXPECT_EQ(g_MainNpc.m_aReplayEvent[6][2].m_nState, 0);
  EXPECT_EQ(g_MainNpc.m_aReplayEvent[0][0].m_nState, 0);

  // Another run of the game opens a block of its own below.
  CloseEventLog();
  m_Pool.ResetState();
  EXPECT_EQ(m_Pool.TriggerEvent(1), 1);
  EXPECT_EQ(EventLogLines().size(), 11u);
  EXPECT_EQ(EventLogLines()[7], kHeader);
}

TEST_F(EventFiring, TheTestDialogsFiring) {
  g_MainNpc.m_aReplayEvent[0] = {{"Square", 0}};
  m_Pool.AddEvent({Event("On the square", "Square", 4), Event("Again", "Again", 4, 1), Event("", "Quiet", 4)});
  CTestEventDlg dialog;
  // Other kinds walk list 4 too; every named pick gets a row and a log block.
  EXPECT_EQ(m_Pool.TriggerEventForTest(-1, [&dialog](const CGameEvent& event) { dialog.AddRow(event); }), 1);
  EXPECT_EQ(dialog.m_aRow, (std::vector<std::pair<std::string, std::string>>{{"On the square", ""}, {"Again", ""}}));
  EXPECT_EQ(EventLogLines(), (Texts{kHeader, kDots, "On the square", "Square", kDots, "Again", "Again"}));
  EXPECT_EQ(BackgroundsRun(), (Texts{"On the square", "Again", ""}));
  EXPECT_EQ(g_MainNpc.m_aReplayEvent[0][0].m_nState, 0);
  EXPECT_EQ(m_Pool.m_aEvent[4][0]->m_bEnable, 0);
}

}  // namespace
