// The exploration and work event tables: layouts, round trips and damaged files.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "data/EventTables.h"
#include "fixtures/GameTables.h"

using datatest::B;
using datatest::Bytes;
using datatest::ScratchDir;

namespace {

class EventTablesTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(WriteExploreEvents(), B().u32(1).ar("N").ar("").ar("").i32s({1, 0}).i32n(4, -1).i32(0).i32n(5, 0)
                                      .i32s({0, 0, 0, -1, -1, 0, -1, 0}).i32n(5, 0).i32s({0, 0, 0}).get());
  g_apWorkEvent.push_back(std::make_unique<CWorkEvent>());
  g_apWorkEvent[0]->m_strPicture = "p.bmp";
  g_apWorkEvent[0]->m_strNote = "z";
  EXPECT_EQ(WriteWorkEvents(), B().u32(1).ar("").ar("").ar("").i32s({0, 0, -1, 0}).ar("p.bmp").i32n(5, 0).i32(0)
                                   .i32n(5, 0).i32s({-1, 0, 0, 0}).i32n(5, 0).ar("z").get());
}

TEST_F(EventTablesTest, TablesRoundTripThroughTheirFiles) {
  auto x = fixtures::MakeMany<CMonsterExplore>(6, fixtures::MakeExplore);
  auto w = fixtures::MakeMany<CWorkEvent>(5, fixtures::MakeWorkEvent);
  const Bytes xb = fixtures::ExploreBytes(x);
  const Bytes wb = fixtures::WorkEventBytes(w);
  fixtures::WriteHostFile(m_dir.Host("data/WorkEvent/ExploreEvent.exp"), xb);
  fixtures::WriteHostFile(m_dir.Host("data/WorkEvent/WorkEvent.wep"), wb);
  ASSERT_TRUE(LoadExploreEvents());
  ASSERT_TRUE(LoadWorkEvents());
  ASSERT_EQ(g_apMonsterExplore.size(), 6u);
  ASSERT_EQ(g_apWorkEvent.size(), 5u);
  EXPECT_EQ(g_apMonsterExplore[5]->m_strDescription, x[5]->m_strDescription);
  EXPECT_EQ(g_apMonsterExplore[3]->m_anCard[3], x[3]->m_anCard[3]);
  EXPECT_EQ(g_apMonsterExplore[4]->m_nWorkLevelLoss, x[4]->m_nWorkLevelLoss);
  EXPECT_EQ(g_apWorkEvent[4]->m_strNote, w[4]->m_strNote);
  EXPECT_EQ(g_apWorkEvent[3]->m_anRequire[3], w[3]->m_anRequire[3]);
  // Written back, the same bytes.
  EXPECT_EQ(WriteExploreEvents(), xb);
  EXPECT_EQ(WriteWorkEvents(), wb);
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
  ASSERT_TRUE(ReadExploreEvents(xb, "x"));
  ASSERT_TRUE(ReadWorkEvents(wb, "w"));

  EXPECT_FALSE(LoadExploreEvents());
  EXPECT_TRUE(ReadExploreEvents(B().u32(0).get(), "zero"));
  EXPECT_TRUE(ReadWorkEvents(B().u32(0).get(), "zero"));
  for (std::size_t len = 0; len < xb.size(); ++len)
    EXPECT_FALSE(ReadExploreEvents(Bytes(xb.begin(), xb.begin() + static_cast<std::ptrdiff_t>(len)), "cut")) << len;
  for (std::size_t len = 0; len < wb.size(); len += 3)
    EXPECT_FALSE(ReadWorkEvents(Bytes(wb.begin(), wb.begin() + static_cast<std::ptrdiff_t>(len)), "cut")) << len;
  EXPECT_FALSE(ReadWorkEvents(B().u32(0x40000000).ar("a").get(), "huge"));
  EXPECT_EQ(WriteExploreEvents(), xb);
  EXPECT_EQ(WriteWorkEvents(), wb);
  EXPECT_NE(m_dir.Log().find("LoadWorkEvents(huge)::"), std::string::npos) << m_dir.Log();
}
