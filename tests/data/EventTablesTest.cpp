// The exploration and work event tables: layouts, round trips and damaged files.
#include <gtest/gtest.h>

#include "support/DataTestSupport.h"
#include "data/EventTables.h"
#include "fixtures/GameTables.h"

using datatest::B;
using datatest::Bytes;
using datatest::ScratchDir;

namespace {

// Checks the exploration and work event tables by turning bytes into records and back. The Read
// calls parse bytes into the global tables, the Load calls do so from files under data/WorkEvent,
// and the Write calls turn the tables into bytes again, which the tests compare with the input. A
// reading that fails, or that finds no records, leaves the table as it was. Both tables are shared
// by all tests here, so each test starts from the empty tables the one before left behind.
class EventTablesTest : public ::testing::Test {
 protected:
  // The tables are globals that outlive the fixture; clearing them also frees the records, which
  // they own through unique pointers.
  void TearDown() override {
    g_apMonsterExplore.clear();
    g_apWorkEvent.clear();
  }
  ScratchDir m_dir;
};

}  // namespace

TEST_F(EventTablesTest, NewRecordsAreValidAndWriteTheirLayoutExactly) {
  g_apMonsterExplore.push_back(std::make_unique<CMonsterExplore>());
  g_apMonsterExplore[0]->m_strName = "N";
  // After the texts come level 1 and duration 0, four suitable cards of -1, chance 0 and five
  // rewards of 0. Of the next eight values the reserved one, the reward card and the unit are -1;
  // the badge, penalties and losses are 0. A changed default in the constructor shows up here.
  EXPECT_EQ(WriteExploreEvents(), B().u32(1).ar("N").ar("").ar("").i32s({1, 0}).i32n(4, -1).i32(0).i32n(5, 0)
                                      .i32s({0, 0, 0, -1, -1, 0, -1, 0}).i32n(5, 0).i32s({0, 0, 0}).get());
  g_apWorkEvent.push_back(std::make_unique<CWorkEvent>());
  // Picture and note are set because they lie apart from the three leading texts: the picture
  // follows the first four numbers and the note ends the record.
  g_apWorkEvent[0]->m_strPicture = "p.bmp";
  g_apWorkEvent[0]->m_strNote = "z";
  // Only the pass, third of the first four numbers, and the reward card start at -1; the other
  // numbers start at 0.
  EXPECT_EQ(WriteWorkEvents(), B().u32(1).ar("").ar("").ar("").i32s({0, 0, -1, 0}).ar("p.bmp").i32n(5, 0).i32(0)
                                   .i32n(5, 0).i32s({-1, 0, 0, 0}).i32n(5, 0).ar("z").get());
}

TEST_F(EventTablesTest, TablesRoundTripThroughTheirFiles) {
  auto x = fixtures::MakeMany<CMonsterExplore>(6, fixtures::MakeExplore);
  auto w = fixtures::MakeMany<CWorkEvent>(5, fixtures::MakeWorkEvent);
  const Bytes xb = fixtures::ExploreBytes(x);
  const Bytes wb = fixtures::WorkEventBytes(w);
  // The loaders take no path, so the files must lie exactly where they look.
  fixtures::WriteHostFile(m_dir.Host("data/WorkEvent/ExploreEvent.exp"), xb);
  fixtures::WriteHostFile(m_dir.Host("data/WorkEvent/WorkEvent.wep"), wb);
  ASSERT_TRUE(LoadExploreEvents());
  ASSERT_TRUE(LoadWorkEvents());
  ASSERT_EQ(g_apMonsterExplore.size(), 6u);
  ASSERT_EQ(g_apWorkEvent.size(), 5u);
  // The probes take different records and different parts of them: a text near the start, one of
  // the suitable cards, and the work level loss, the last field of a record. A reader that slipped
  // by one field would miss at least the later ones.
  EXPECT_EQ(g_apMonsterExplore[5]->m_strDescription, x[5]->m_strDescription);
  EXPECT_EQ(g_apMonsterExplore[3]->m_anCard[3], x[3]->m_anCard[3]);
  EXPECT_EQ(g_apMonsterExplore[4]->m_nWorkLevelLoss, x[4]->m_nWorkLevelLoss);
  EXPECT_EQ(g_apWorkEvent[4]->m_strNote, w[4]->m_strNote);
  EXPECT_EQ(g_apWorkEvent[3]->m_anRequire[3], w[3]->m_anRequire[3]);
  // Written back, the same bytes.
  EXPECT_EQ(WriteExploreEvents(), xb);
  EXPECT_EQ(WriteWorkEvents(), wb);
  // Saving goes to the same file the load read, so it must hold the same bytes afterwards.
  ASSERT_TRUE(SaveWorkEvents());
  std::vector<std::uint8_t> saved;
  ASSERT_TRUE(plat::ReadWholeFile("data\\WorkEvent\\WorkEvent.wep", saved));
  EXPECT_EQ(saved, wb);
}

TEST_F(EventTablesTest, EmptyMissingOrDamagedTablesKeepWhatWasLoaded) {
  auto x = fixtures::MakeMany<CMonsterExplore>(3, fixtures::MakeExplore);
  auto w = fixtures::MakeMany<CWorkEvent>(3, fixtures::MakeWorkEvent);
  const Bytes xb = fixtures::ExploreBytes(x);
  const Bytes wb = fixtures::WorkEventBytes(w);
  // Three good records go into each table first, so there is something to lose; the second
  // argument is the name a log message gives the source.
  ASSERT_TRUE(ReadExploreEvents(xb, "x"));
  ASSERT_TRUE(ReadWorkEvents(wb, "w"));

  // No file was written to this test's scratch folder, so the load fails for want of one.
  EXPECT_FALSE(LoadExploreEvents());
  // A count of 0 is a valid table and returns true, yet it does not empty the one already loaded.
  EXPECT_TRUE(ReadExploreEvents(B().u32(0).get(), "zero"));
  EXPECT_TRUE(ReadWorkEvents(B().u32(0).get(), "zero"));
  // Every proper prefix must be refused, from no bytes at all to one byte short of the whole.
  for (std::size_t len = 0; len < xb.size(); ++len)
    EXPECT_FALSE(ReadExploreEvents(Bytes(xb.begin(), xb.begin() + static_cast<std::ptrdiff_t>(len)), "cut")) << len;
  // A step of 3 still cuts a 4-byte number at each of its offsets: lengths 0, 3, 6 and 9 leave
  // remainders 0, 3, 2 and 1.
  for (std::size_t len = 0; len < wb.size(); len += 3)
    EXPECT_FALSE(ReadWorkEvents(Bytes(wb.begin(), wb.begin() + static_cast<std::ptrdiff_t>(len)), "cut")) << len;
  // The count claims 1073741824 records while only one short text follows.
  EXPECT_FALSE(ReadWorkEvents(B().u32(0x40000000).ar("a").get(), "huge"));
  // After the missing file, the zero counts and all the cuts, both tables still write the bytes
  // first read.
  EXPECT_EQ(WriteExploreEvents(), xb);
  EXPECT_EQ(WriteWorkEvents(), wb);
  // The message bears the name LoadWorkEvents even though ReadWorkEvents was called directly,
  // followed by the source name passed in.
  EXPECT_NE(m_dir.Log().find("LoadWorkEvents(huge)::"), std::string::npos) << m_dir.Log();
}

// Records laid out by hand in file order with a distinct value in every field: the
// reward and penalty blocks (and the work event's requirements, whose order differs
// from its rewards') land in their own members, and write back byte for byte.
TEST_F(EventTablesTest, RecordsByteForByteWithDistinctFields) {
  const Bytes explore = B()
                            .u32(1)
                            .ar("Lake task").ar("first").ar("Go to the lake")
                            .i32(3).i32(4)                          // level, duration
                            .i32s({11, 12, 13, 14})                 // suitable cards
                            .i32(55)                                // chance
                            .i32s({101, 102, 103, 104, 105})        // reward
                            .i32(6).i32(7).i32(8).i32(9)            // card exp, exp, work level, reserved
                            .i32(10).i32(15).i32(16).i32(17)        // card, its level, unit, badge
                            .i32s({201, 202, 203, 204, 205})        // penalty
                            .i32(18).i32(19).i32(20)                // card exp, exp and work level lost
                            .get();
  ASSERT_TRUE(ReadExploreEvents(explore, "x"));
  ASSERT_EQ(g_apMonsterExplore.size(), 1u);
  // Refers to the record inside the table, so it must not be used after another successful reading
  // or a clear.
  const CMonsterExplore& x = *g_apMonsterExplore[0];
  EXPECT_EQ(x.m_strName, "Lake task");
  EXPECT_EQ(x.m_strText1, "first");
  EXPECT_EQ(x.m_strDescription, "Go to the lake");
  EXPECT_EQ(x.m_nLevel, 3);
  EXPECT_EQ(x.m_nDuration, 4);
  // Copied into a vector so that all four cards are compared at once and in order.
  EXPECT_EQ(std::vector<int>(x.m_anCard, x.m_anCard + 4), (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(x.m_nChance, 55);
  EXPECT_EQ(x.m_anReward[EV_REPUTATION], 101);
  // In the reward block intelligence comes second and charm third, so 102 and 103 would trade
  // places if the order of the work event's requirements were used.
  EXPECT_EQ(x.m_anReward[EV_INTELLIGENCE], 102);
  EXPECT_EQ(x.m_anReward[EV_CHARM], 103);
  EXPECT_EQ(x.m_anReward[EV_STAMINA], 104);
  EXPECT_EQ(x.m_anReward[EV_MONEY], 105);
  EXPECT_EQ(x.m_nCardExp, 6);
  EXPECT_EQ(x.m_nExp, 7);
  EXPECT_EQ(x.m_nWorkLevel, 8);
  EXPECT_EQ(x.m_nReserved, 9);
  EXPECT_EQ(x.m_nRewardCard, 10);
  EXPECT_EQ(x.m_nRewardCardLevel, 15);
  EXPECT_EQ(x.m_nRewardUnit, 16);
  EXPECT_EQ(x.m_nBadge, 17);
  // Penalties share the reward's indices. Only 201, 203 and 205 are looked up by name; 202 and 204
  // are covered by the byte comparison below.
  EXPECT_EQ(x.m_anPenalty[EV_REPUTATION], 201);
  EXPECT_EQ(x.m_anPenalty[EV_CHARM], 203);
  EXPECT_EQ(x.m_anPenalty[EV_MONEY], 205);
  EXPECT_EQ(x.m_nCardExpLoss, 18);
  EXPECT_EQ(x.m_nExpLoss, 19);
  EXPECT_EQ(x.m_nWorkLevelLoss, 20);
  // Catches what the single checks cannot: a field written in the wrong place, or one read but not
  // written.
  EXPECT_EQ(WriteExploreEvents(), explore);

  const Bytes work = B()
                         .u32(1)
                         .ar("Harvest").ar("Help with the harvest").ar("Dear helper")
                         .i32s({1, 2, 3, 4})                 // value, duration, pass, value
                         .ar("harvest.bmp")
                         .i32s({301, 302, 303, 304, 305})    // requirements
                         .i32(5)                             // special kind
                         .i32s({401, 402, 403, 404, 405})    // reward
                         .i32s({6, 7, 8, 9})                 // card, its level, work unlocked, value
                         .i32s({501, 502, 503, 504, 505})    // penalty
                         .ar("note")
                         .get();
  ASSERT_TRUE(ReadWorkEvents(work, "w"));
  ASSERT_EQ(g_apWorkEvent.size(), 1u);
  const CWorkEvent& w = *g_apWorkEvent[0];
  EXPECT_EQ(w.m_strName, "Harvest");
  EXPECT_EQ(w.m_strDescription, "Help with the harvest");
  EXPECT_EQ(w.m_strLetter, "Dear helper");
  EXPECT_EQ(w.m_nValue1, 1);
  EXPECT_EQ(w.m_nDuration, 2);
  EXPECT_EQ(w.m_nPass, 3);
  EXPECT_EQ(w.m_nValue2, 4);
  EXPECT_EQ(w.m_strPicture, "harvest.bmp");
  EXPECT_EQ(w.m_anRequire[CWorkEvent::REQ_REPUTATION], 301);
  // Here charm comes before intelligence, 302 and 303, which is why requirements have their own
  // REQ_ indices.
  EXPECT_EQ(w.m_anRequire[CWorkEvent::REQ_CHARM], 302);
  EXPECT_EQ(w.m_anRequire[CWorkEvent::REQ_INTELLIGENCE], 303);
  EXPECT_EQ(w.m_anRequire[CWorkEvent::REQ_STAMINA], 304);
  EXPECT_EQ(w.m_anRequire[CWorkEvent::REQ_MONEY], 305);
  EXPECT_EQ(w.m_nSpecial, 5);
  EXPECT_EQ(w.m_anReward[EV_REPUTATION], 401);
  // Back to the order of the exploration rewards: intelligence 402, then charm 403.
  EXPECT_EQ(w.m_anReward[EV_INTELLIGENCE], 402);
  EXPECT_EQ(w.m_anReward[EV_CHARM], 403);
  EXPECT_EQ(w.m_anReward[EV_STAMINA], 404);
  EXPECT_EQ(w.m_anReward[EV_MONEY], 405);
  EXPECT_EQ(w.m_nRewardCard, 6);
  EXPECT_EQ(w.m_nRewardCardLevel, 7);
  EXPECT_EQ(w.m_nWorkUnlocked, 8);
  EXPECT_EQ(w.m_nValue3, 9);
  // The penalty block again uses the EV_ order; its 502 and 503 are checked only through the bytes
  // written back.
  EXPECT_EQ(w.m_anPenalty[EV_REPUTATION], 501);
  EXPECT_EQ(w.m_anPenalty[EV_STAMINA], 504);
  EXPECT_EQ(w.m_anPenalty[EV_MONEY], 505);
  EXPECT_EQ(w.m_strNote, "note");
  EXPECT_EQ(WriteWorkEvents(), work);
}
