// A pool's state in a save: the enabled flags list by list and the values of the
// switches its switch tests name, byte for byte; a pool that changed since the save
// takes what matches; a damaged state is reported and changes nothing.
#include <gtest/gtest.h>

#include "support/EventTestSupport.h"
#include "data/ArchiveTable.h"

namespace {

using datatest::B;
using fixtures::Bytes;
using fixtures::KeywordFunction;
using fixtures::MakeOnePartEvent;

class EventPoolState : public eventtest::EventWorld {
 protected:
  void SetUp() override {
    EventWorld::SetUp();
    CTrigEvent switches = MakeOnePartEvent("switches", "S", 3);
    switches.m_pRoot->m_Data.AddTest(KeywordFunction(283, {"diaoyu01"}));
    switches.m_pRoot->m_Data.AddTest(KeywordFunction(283, {"004 met the cook"}));
    m_Pool.AddEvent({MakeOnePartEvent("a", "A"), MakeOnePartEvent("a2", "A", 2), MakeOnePartEvent("b", "B", 2),
                     switches});
  }
  Bytes Store() {
    return archive_table::StoreArchive([&](CArchive& ar) { m_Pool.SerializeState(ar); });
  }
  // Loads a saved state into the pool; false when the archive gave up.
  bool Load(const Bytes& bytes) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
      m_Pool.SerializeState(ar);
    } catch (const CArchiveException&) {
      return false;
    }
    return ar.BytesLeft() == 0;
  }
  std::vector<int> Flags() const {
    std::vector<int> flags;
    for (const auto& list : m_Pool.m_aEvent)
      for (const auto& e : list) {
        flags.push_back(e->m_bEnable);
        for (const auto& a : e->m_apAlternative) flags.push_back(a->m_bEnable);
      }
    return flags;
  }
  CEventPool m_Pool;
};

TEST_F(EventPoolState, FlagsAndSwitchValuesComeBack) {
  m_Pool.m_aEvent[0][0]->m_bEnable = 0;  // a, with its alternative a2 still enabled
  m_Pool.m_aEvent[2][0]->m_bEnable = 0;  // b
  g_Switch[1] = 1;
  g_Switch[4] = 7;
  const Bytes saved = Store();
  EXPECT_EQ(saved, B().i32(1).i32s({0, 1, 1})   // list 0: a, one alternative
                       .i32(0)                   // list 1
                       .i32(1).i32s({0, 0})      // list 2: b
                       .i32(1).i32s({1, 0})      // list 3: the switch tests' event
                       .i32n(3, 0)               // lists 4 to 6
                       .i32(1).i32(2).i32s({1, 7})  // one switch test of two switches
                       .get());
  m_Pool.ResetState();
  EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(g_Switch[4], 0);
  ASSERT_TRUE(Load(saved));
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(g_Switch[1], 1);
  EXPECT_EQ(g_Switch[4], 7);
  EXPECT_TRUE(m_Dir.LogLines().empty());
}

// A save of a pool that had more entries and alternatives than this one: a line in
// the run log, and what has a place takes its flag; entries past the saved ones keep
// theirs.
TEST_F(EventPoolState, APoolThatChangedTakesWhatMatches) {
  const Bytes saved = B().i32(1).i32s({0, 3, 0, 1, 1})   // list 0: a and three alternatives
                          .i32(0)
                          .i32(3).i32s({0, 0, 1, 0, 0, 0})  // list 2: three entries
                          .i32(0)                           // list 3: none saved
                          .i32n(3, 0)
                          .i32(1).i32(1).i32(5)             // one value of the two switches
                          .get();
  m_Pool.m_aEvent[2].push_back(std::make_unique<CGameEvent>());
  m_Pool.m_aEvent[2][1]->m_bEnable = 0;
  m_Pool.m_aEvent[3][0]->m_bEnable = 0;
  // Read alone, the state changes nothing: a load that fails later leaves the pool.
  {
    CMemFile file(saved);
    CArchive ar(&file, CArchive::load);
    const CEventPoolState state = m_Pool.ReadState(ar);
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(state.m_aList[2].size(), 3u);
  }
  ASSERT_TRUE(Load(saved));
  EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 1, 0}));
  EXPECT_EQ(g_Switch[1], 5);
  const std::vector<std::string> inconsistent(4, "Save file is inconsistent with EventEditor");
  EXPECT_EQ(m_Dir.LogLines(), inconsistent);
}

TEST_F(EventPoolState, ADamagedStateIsReportedAndChangesNothing) {
  const Bytes cases[] = {
      B().i32(1).i32s({0, 1000000}).get(),  // more alternatives than bytes
      B().i32(0x10000000).get(),            // more entries than bytes
      B().i32(1).i32s({0, 0}).i32n(6, 0).i32(2).i32(1).get(),  // the switch values cut short
  };
  for (const Bytes& bytes : cases) {
    plat::ClearMessageBoxLog();
    EXPECT_FALSE(Load(bytes));
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(plat::MessageBoxLog().size(), 1u);
  }
}

}  // namespace
