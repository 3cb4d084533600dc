// Switches by name and by number, the switch test, and the saved values of an
// event pool's switch tests.
#include <gtest/gtest.h>

#include "support/SceneTestSupport.h"
#include "data/ArchiveTable.h"

namespace {

using datatest::B;
using Bytes = std::vector<std::uint8_t>;

CSwitch Entry(int* cell, bool all, int wanted) {
  CSwitch s;
  s.m_pnSwitch = cell;
  s.m_bAll = all ? 1 : 0;
  s.m_nValue = wanted;
  return s;
}

class Switches : public eventtest::SceneWorld {};

TEST_F(Switches, ByNameAndByNumber) {
  g_aSwitchName = {"001 start", "diaoyu01", "", "  12 twelve", "-3 below", "12 again", "diaoyu01"};
  EXPECT_TRUE(SetSwitchByName("diaoyu01", 1));
  EXPECT_EQ(g_Switch[1], 1);
  EXPECT_EQ(GetSwitchByName("diaoyu01"), 1);
  EXPECT_TRUE(SetSwitchByName("diaoyu01", 0));
  EXPECT_EQ(g_Switch[1], 0);
  EXPECT_TRUE(SetSwitchByName("", 200));  // an empty line names a switch too
  EXPECT_EQ(g_Switch[2], 200);
  EXPECT_EQ(GetSwitchByName("Diaoyu01"), 0);
  EXPECT_TRUE(m_Dir.LogLines().empty());  // reading an unknown name says nothing
  EXPECT_FALSE(SetSwitchByName("diaoyu02", 1));
  EXPECT_EQ(m_Dir.LogLines(), (std::vector<std::string>{"There is no switch called diaoyu02"}));

  EXPECT_EQ(FindSwitchIndex("diaoyu01"), 1);
  EXPECT_EQ(FindSwitchByNumber(1), 0);
  EXPECT_EQ(FindSwitchByNumber(12), 3);
  EXPECT_EQ(FindSwitchByNumber(-3), 4);
  EXPECT_EQ(FindSwitchByNumber(0), 1);  // a name without a number counts as 0
  EXPECT_EQ(FindSwitchByNumber(7), -1);

  // Names past the 1000th have no switch: they count as not found.
  g_aSwitchName.resize(SWITCH_COUNT);
  g_aSwitchName.push_back("late");
  EXPECT_EQ(FindSwitchIndex("late"), SWITCH_COUNT);
  EXPECT_FALSE(SetSwitchByName("late", 1));
  EXPECT_EQ(GetSwitchByName("late"), 0);
  EXPECT_EQ(GetSwitchCell(SWITCH_COUNT), nullptr);
  EXPECT_EQ(GetSwitchCell(-1), nullptr);
}

TEST_F(Switches, TheSwitchTest) {
  int* on = &g_Switch[1];
  int* off = &g_Switch[2];
  *on = 1;
  const struct {
    const char* what;
    CTestSwitch list;
    int result;
  } cases[] = {
      {"empty", {}, 1},
      {"all ON, switch set", {Entry(on, true, 1)}, 1},
      {"all ON, switch clear", {Entry(off, true, 1)}, 0},
      {"all OFF, switch clear", {Entry(off, true, 0)}, 1},
      {"all OFF, switch set", {Entry(on, true, 0)}, 0},
      {"plain clear, then plain set", {Entry(off, false, 1), Entry(on, false, 1)}, 1},
      {"plain set after a failing all", {Entry(off, true, 1), Entry(on, false, 1)}, 1},
      {"plain clear after a passing all", {Entry(on, true, 1), Entry(off, false, 1)}, 0},
      {"plain set passes before a missing switch", {Entry(on, false, 1), Entry(nullptr, true, 1)}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(TestSwitchList(c.list), c.result) << c.what;
  EXPECT_TRUE(m_Dir.LogLines().empty());
  EXPECT_EQ(TestSwitchList({Entry(on, true, 1), Entry(nullptr, true, 1), Entry(on, false, 1)}), 0);
  EXPECT_EQ(m_Dir.LogLines(), (std::vector<std::string>{"switch.ini haven't switch or have wrong switch"}));
}

TEST_F(Switches, SavedValuesOfTheSwitchTests) {
  g_Switch[3] = 1;
  g_Switch[4] = 7;
  std::vector<std::unique_ptr<CTestSwitch>> lists;
  lists.push_back(
      std::make_unique<CTestSwitch>(CTestSwitch{Entry(&g_Switch[3], true, 1), Entry(&g_Switch[4], false, 1)}));
  lists.push_back(std::make_unique<CTestSwitch>(CTestSwitch{Entry(nullptr, true, 1)}));
  const Bytes stored = archive_table::StoreArchive([&](CArchive& ar) { SerializeSwitchTests(ar, lists); });
  EXPECT_EQ(stored, B().i32(2).i32(2).i32s({1, 7}).i32(1).i32(1).get());  // no switch: the value 1
  EXPECT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_NE(plat::MessageBoxLog()[0].find("Switch is scared"), std::string::npos);

  // A save from a pool with one more list, whose first list had three entries: the
  // values that have a place are loaded, the rest are read past.
  const Bytes saved = B().i32(3).i32(3).i32s({0, 9, 5}).i32(1).i32(4).i32(2).i32s({8, 8}).i32(6).get();
  CMemFile file(saved);
  CArchive ar(&file, CArchive::load);
  SerializeSwitchTests(ar, lists);
  EXPECT_EQ(ar.BytesLeft(), 4u);
  EXPECT_EQ(g_Switch[3], 0);
  EXPECT_EQ(g_Switch[4], 9);
  ASSERT_NE((*lists[1])[0].m_pnSwitch, nullptr);  // an entry without a switch got a cell of its own
  EXPECT_EQ(*(*lists[1])[0].m_pnSwitch, 4);
  EXPECT_EQ(m_Dir.LogLines(), (std::vector<std::string>{"switch is inconsistent at switch with Event Editor"}));
  std::vector<int> expected(SWITCH_COUNT, 0);
  expected[4] = 9;
  EXPECT_EQ(std::vector<int>(std::begin(g_Switch), std::end(g_Switch)), expected);
}

}  // namespace
