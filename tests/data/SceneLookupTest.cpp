// The look-ups from a name to an index: exact, first match, -1 when none.
#include <gtest/gtest.h>

#include "support/SceneTestSupport.h"
#include "data/ZR5Data.h"
#include "data/SceneLookup.h"

namespace {

// Fills the global scene tables and the records of g_ZR5Data by hand, then checks which index each
// find function returns. The three tests share one fixture, which adds nothing to
// eventtest::SceneWorld. Duplicate entries are planted so that a search returning the last match
// would fail, and near misses in letter case, or in one half of a pair, must give -1.
class SceneLookup : public eventtest::SceneWorld {};

TEST_F(SceneLookup, WalkSquareAndHearsayNames) {
  g_aWalkInfo = {{"Pass1", "Shop", "a.map", ""}, {"Pass2", "Field", "b.map", ""}, {"Pass2", "Field", "c.map", ""}};
  EXPECT_EQ(FindWalkInfo("Pass2", "Field"), 1);
  EXPECT_EQ(FindWalkInfo("Pass1", "Field"), -1);  // the square is there, but in another pass
  EXPECT_EQ(FindWalkInfo("pass2", "Field"), -1);

  g_aGridName = {"Empty", "Shop", "Shop"};
  EXPECT_EQ(FindSquareTypeIndex("Shop"), 1);
  EXPECT_EQ(FindSquareTypeIndex("shop"), -1);

  // The names run from kind0 to kind7 only while HEARSAY_KINDS is 8, so the two look-ups below
  // also pin the size of the table.
  for (int k = 0; k < HEARSAY_KINDS; ++k) g_aHearsayKind[k].m_strName = "kind" + std::to_string(k);
  EXPECT_EQ(FindHearsayKind("kind7"), 7);
  EXPECT_EQ(FindHearsayKind("kind8"), -1);

  const struct {
    int pass;
    int girl;
  } girls[] = {{22, 0}, {23, 2}, {24, 3}, {25, 1}, {21, -1}, {26, -1}, {0, -1}};
  // The index is not the type minus 22: type 23 gives 2 while type 25 gives 1.
  for (const auto& g : girls) EXPECT_EQ(GirlIndexOfType(g.pass), g.girl) << g.pass;
}

TEST_F(SceneLookup, BackgroundsCompareAsFullTrimmedPaths) {
  g_aBackground = {{"lake.bmp  ", "the lake"}, {"inn.bmp", "the inn"}, {"..\\..\\inn.bmp", "outside"}};
  const std::string folder = Exe() + "\\Data\\event\\data\\beijing\\";
  EXPECT_EQ(FindBackground(folder + "lake.bmp"), 0);
  EXPECT_EQ(FindBackground(folder + "inn.bmp"), 1);
  EXPECT_EQ(FindBackground("inn.bmp"), -1);
  EXPECT_EQ(FindBackground(Exe() + "\\inn.bmp"), -1);
}

TEST_F(SceneLookup, TableRecordsByName) {
  // The tables are global, and the indices expected below count from empty ones.
  g_ZR5Data.FreeAll();
  EXPECT_EQ(FindNpcByName("Wolf"), -1);  // empty tables
  for (int i = 0; i < 3; ++i) {
    g_ZR5Data.m_apNpcInfor.push_back(std::make_unique<CNpcInfor>());
    g_ZR5Data.m_apUint.push_back(std::make_unique<CUnitInfor>());
    g_ZR5Data.m_apCardInfor.push_back(std::make_unique<CCardInfor>());
  }
  g_ZR5Data.m_apNpcInfor[1]->m_astrName[0] = "Wolf";
  g_ZR5Data.m_apNpcInfor[2]->m_astrName[0] = "Wolf";
  g_ZR5Data.m_apNpcInfor[0]->m_astrName[1] = "Bear";  // only the first bracket's name counts
  g_ZR5Data.m_apUint[2]->m_strName = "Apple";
  g_ZR5Data.m_apCardInfor[0]->m_astrName[0] = "Fire";
  g_ZR5Data.m_apCardInfor[1]->m_astrName[2] = "Ice";
  EXPECT_EQ(FindNpcByName("Wolf"), 1);
  EXPECT_EQ(FindNpcByName("Bear"), -1);
  EXPECT_EQ(FindUnitByName("Apple"), 2);
  EXPECT_EQ(FindUnitByName("apple"), -1);
  EXPECT_EQ(FindCardByName("Fire"), 0);
  EXPECT_EQ(FindCardByName("Ice"), -1);
  g_ZR5Data.FreeAll();
}

}  // namespace
