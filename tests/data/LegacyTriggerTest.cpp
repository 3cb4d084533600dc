// The older trigger list: its file is read (and refused when damaged), its one
// condition type never passes, its parameter parsers, and its worker thread
// waking and ending.
#include <gtest/gtest.h>

#include "support/SceneTestSupport.h"
#include "data/LegacyTrigger.h"
#include "fixtures/LegacyTriggerFile.h"

namespace {

using fixtures::LegacyCondition;
using fixtures::LegacyTriggerBytes;
using fixtures::LegacyTriggerRecord;

class LegacyTriggers : public eventtest::SceneWorld {
 protected:
  void Put(const std::string& rel, const std::vector<std::uint8_t>& bytes) {
    fixtures::WriteHostFile(m_Dir.Host(rel), bytes);
  }
};

TEST_F(LegacyTriggers, ReadsItsRecordsAndAnEmptyList) {
  Put("empty.tgr", LegacyTriggerBytes({}));
  CTrigger list;
  EXPECT_TRUE(list.Load("empty.tgr"));
  EXPECT_EQ(list.GetCount(), 0);

  LegacyTriggerRecord r;
  r.value = 42;
  r.name = "door";
  r.conditions = {LegacyCondition{1, CConditionActionData::TYPE_RECT, {"r,a:1,b:2,c:3,d:4"}}, LegacyCondition{1, 7, {}}};
  r.actions = {LegacyCondition{1, 3, {"x", "y"}}};
  Put("sub/two.tgr", LegacyTriggerBytes({r, LegacyTriggerRecord{}}));
  ASSERT_TRUE(list.Load("sub\\two.tgr"));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.m_nCount, 2);
  const CTriggerData first = list.GetAt(0);
  EXPECT_EQ(first.m_nFlag, 0);
  EXPECT_EQ(first.m_nValue, 42);
  EXPECT_EQ(first.m_strName, "door");
  ASSERT_EQ(first.m_aCondition.size(), 2u);
  EXPECT_EQ(first.m_aCondition[0].m_nFlag, 0);
  EXPECT_EQ(first.m_aCondition[0].m_nType, CConditionActionData::TYPE_RECT);
  EXPECT_EQ(first.m_aAction.at(0).m_astrParam, (std::vector<std::string>{"x", "y"}));

  // The one open rectangle condition never passes, so it stays open.
  list.m_nCurrent = 0;
  EXPECT_FALSE(list.CheckConditions());
  list.Run();
  EXPECT_EQ(list.GetAt(0).m_aCondition[0].m_nFlag, 0);
  list.m_nCurrent = 1;
  EXPECT_TRUE(list.CheckConditions()) << "no rectangle condition";

  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.RemoveAt(0), 1);
}

// A wrong head or version says so in a box; a damaged file, an unsafe name or a
// missing file fails with nothing kept.
TEST_F(LegacyTriggers, RefusesWrongAndDamagedFiles) {
  LegacyTriggerRecord r;
  r.conditions = {LegacyCondition{1, 5, {"a", "b"}}};
  std::vector<std::uint8_t> cut = LegacyTriggerBytes({r, r});
  cut.resize(cut.size() - 6);
  std::vector<std::uint8_t> huge = LegacyTriggerBytes({});
  huge[huge.size() - 1] = 0x7F;  // a record count far beyond the bytes left
  Put("head.tgr", LegacyTriggerBytes({}, "TRG"));
  Put("version.tgr", LegacyTriggerBytes({}, "", 4095));
  Put("cut.tgr", cut);
  Put("huge.tgr", huge);
  Put("good.tgr", LegacyTriggerBytes({r}));
  const struct {
    const char* file;
    const char* box;
  } cases[] = {{"head.tgr", "File head error!"}, {"version.tgr", "File version error"}, {"cut.tgr", nullptr},
               {"huge.tgr", nullptr},           {"..\\good.tgr", nullptr},              {"none.tgr", nullptr}};
  for (const auto& c : cases) {
    plat::ClearMessageBoxLog();
    CTrigger list;
    ASSERT_TRUE(list.Load("good.tgr"));
    EXPECT_FALSE(list.Load(c.file)) << c.file;
    EXPECT_EQ(list.GetCount(), 0) << c.file;
    if (c.box)
      EXPECT_EQ(plat::MessageBoxLog(), (std::vector<std::string>{c.box})) << c.file;
    else
      EXPECT_TRUE(plat::MessageBoxLog().empty()) << c.file;
  }
}

TEST(LegacyTriggerParams, ReadTheirNumbers) {
  const TriggerRect rect = ParseRectParam("r,a:1,b:2,c:3,d:4");
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.right, 3);
  EXPECT_EQ(rect.bottom, 4);
  const TriggerRect cut = ParseRectParam("r,a:15");
  EXPECT_EQ(cut.left, 15);
  EXPECT_EQ(cut.bottom, 0);
  EXPECT_EQ(ParseRectParam("r,a:123456789012345").left, 2147483647) << "eleven characters at most, then clamped";
  EXPECT_EQ(ParseIntParam("-17"), -17);
  EXPECT_EQ(ParseNumberBeforeColon("xy25:rest"), 25);
  EXPECT_EQ(ParseNumberBeforeColon("x"), 0);
  std::vector<int> list{9};
  ParseNumberList("[a3:p,b14:q,c7:r", list);
  EXPECT_EQ(list, (std::vector<int>{3, 14, 7}));
  ParseNumberList("", list);
  EXPECT_TRUE(list.empty());
}

// The thread waits for its event; Stop wakes it and joins it.
TEST(LegacyTriggerThread, WakesOnItsEventAndStops) {
  CTriggerThread thread;
  thread.Init();
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.IsStarted());
  thread.Signal();
  for (int i = 0; i < 2000 && thread.Wakes() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(thread.Wakes(), 1);
  thread.Stop();
  EXPECT_FALSE(thread.IsStarted());
  thread.Stop();
}

}  // namespace
