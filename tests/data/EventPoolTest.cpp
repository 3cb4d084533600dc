// Event pools: a script folder's files are taken in name order, a group's head comes
// from the first file that has the group, loading replaces what the pool held (and
// frees it, but for the commands, which stay in the global list), and the start-up
// fails on a folder without event files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/EventTestSupport.h"

namespace {

using fixtures::MakeOnePartEvent;
using Texts = std::vector<std::string>;

class EventPools : public eventtest::EventWorld {
 protected:
  void WriteFile(const std::string& folder, const std::string& name, const std::vector<CTrigEvent>& events) {
    fixtures::WriteTrgFile(m_Dir.Path(), folder, name, fixtures::TrgBytes(events));
  }
};

TEST_F(EventPools, FilesAreTakenInNameOrderAndTheFirstSuppliesAGroupsHead) {
  WriteFile("forest", "b.trg", {MakeOnePartEvent("b1", "G"), MakeOnePartEvent("b2", "", 3)});
  WriteFile("forest", "A.trg", {MakeOnePartEvent("a1", "H", 2), MakeOnePartEvent("a2", "G", 1)});
  WriteFile("forest", "c.trg", {MakeOnePartEvent("c1", "H")});
  WriteFile("forest", "notes.txt", {MakeOnePartEvent("not an event file")});
  std::filesystem::create_directories(m_Dir.Host("data/event/script/forest/old.trg"));
  ASSERT_TRUE(g_PassEventPool.LoadEventFromOneDir("forest"));
  EXPECT_EQ(eventtest::Entries(g_PassEventPool), (Texts{"1: a2 (b1)", "2: a1 (c1)", "3: b2"}));
  EXPECT_EQ(g_PassEventPool.GetEventCount(), 3);
  EXPECT_EQ(g_PassEventPool.FindGroup("H"), g_PassEventPool.m_aEvent[2][0].get());
  EXPECT_EQ(g_PassEventPool.FindGroup("c1"), nullptr);  // names are not groups
  EXPECT_TRUE(m_Dir.LogLines().empty());
}

TEST_F(EventPools, LoadingReplacesThePoolAndFreesWhatItHeldButTheCommands) {
  fixtures::WriteTrgFiles(m_Dir.Path(), fixtures::StoryFiles());
  WriteFile("001", "one.trg", {MakeOnePartEvent("pass one")});
  const std::size_t before = g_aPlayerCommand.size();
  ASSERT_TRUE(g_PassEventPool.LoadEventFromOneDir("ALL"));
  const std::size_t commands = g_aPlayerCommand.size() - before;
  ASSERT_GT(commands, 0u);
  ASSERT_EQ(g_PassEventPool.m_apTestSwitch.size(), 1u);
  // The commands the first load's events ran, as the events refer to them.
  std::vector<std::pair<LPARAM, int>> first;
  for (const auto& list : g_PassEventPool.m_aEvent)
    for (const auto& event : list)
      for (const COneParameterFunc& action : event->m_aAction)
        if (action.m_pFunc == RunPlayerCommand)
          first.emplace_back(action.m_nParam,
                             reinterpret_cast<const GAMEMSG_PLAYERCOMMAND*>(action.m_nParam)->m_nType);
  ASSERT_FALSE(first.empty());
  // Each load compiles its commands next to those of the loads before; freeing the
  // events leaves every command whole.
  ASSERT_TRUE(g_PassEventPool.LoadEventFromOneDir("ALL"));
  EXPECT_EQ(g_aPlayerCommand.size(), before + 2 * commands);
  ASSERT_TRUE(g_PassEventPool.LoadEventFromOneDir("001"));
  EXPECT_EQ(eventtest::Entries(g_PassEventPool), (Texts{"0: pass one"}));
  EXPECT_TRUE(g_PassEventPool.m_apTestSwitch.empty());
  EXPECT_EQ(g_aPlayerCommand.size(), before + 2 * commands + 1);
  for (const auto& command : first) {
    const auto held = std::find_if(g_aPlayerCommand.begin(), g_aPlayerCommand.end(), [&command](const auto& c) {
      return reinterpret_cast<LPARAM>(c.get()) == command.first;
    });
    ASSERT_NE(held, g_aPlayerCommand.end());
    EXPECT_EQ((*held)->m_nType, command.second);
  }
  EXPECT_TRUE(g_PassEventPool.m_aTestAttribute.empty());
  EXPECT_TRUE(g_PassEventPool.m_aEventRates.empty());
}

TEST_F(EventPools, AFolderWithoutEventFilesEmptiesThePool) {
  WriteFile("001", "one.trg", {MakeOnePartEvent("pass one")});
  ASSERT_TRUE(g_PassEventPool.LoadEventFromOneDir("001"));
  std::filesystem::create_directories(m_Dir.Host("data/event/script/002"));
  for (const char* folder : {"002", "missing", "..\\001"}) {
    EXPECT_FALSE(g_PassEventPool.LoadEventFromOneDir(folder)) << folder;
    EXPECT_EQ(g_PassEventPool.HasEvents(), 0) << folder;
  }
  EXPECT_EQ(m_Dir.LogLines(), (Texts{"No .trg files found.", "No .trg files found.",
                                     "Refused the file name ..\\001\\*.trg under \\Data\\event\\script\\",
                                     "No .trg files found."}));
}

// The start-up reads the scene data, then the common events; without them it fails.
TEST_F(EventPools, TheStartUpNeedsTheCommonEvents) {
  std::filesystem::create_directories(m_Dir.Host("data/event/script/ALL"));
  EXPECT_FALSE(InitEvent());
  EXPECT_EQ(m_Dir.LogLines(), (Texts{"LoadZr5Information() start", "Unable to open file: mapdata\\zr5.ini",
                                     "Unable to open file for Walk::Data\\event\\Walk.ini",
                                     "LoadZr5Information() end and success", "LoadEventFromOneDir(\"ALL\") start",
                                     "No .trg files found."}));
  fixtures::WriteTrgFiles(m_Dir.Path(), fixtures::StoryFiles());
  EXPECT_TRUE(InitEvent());
  EXPECT_EQ(m_Dir.LogLines().back(), "LoadEventFromOneDir(\"ALL\") end and success");
  EXPECT_EQ(g_AllEventPool.GetEventCount(), 3);
}

}  // namespace
