// The command records: the type code the runner reads through the base of each, and
// the parameter list that owns (and alone deletes) its changes.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "data/PlayerCommand.h"

namespace {

// Checks the type code in the base part of each command record, and that a whole-change record
// deletes the changes in its list. Both tests hold records through GAMEMSG_PLAYERCOMMAND pointers,
// so the code is read and the deletion started from the base. A counting subclass shows how many
// changes are destroyed.
TEST(PlayerCommands, EachCarriesItsTypeCode) {
  std::vector<std::pair<std::unique_ptr<GAMEMSG_PLAYERCOMMAND>, int>> commands;
  commands.emplace_back(std::make_unique<CPlay_Music>(), 0);
  commands.emplace_back(std::make_unique<CChange_BackGround>(), 1);
  commands.emplace_back(std::make_unique<CPeople_Talk>(), 2);
  commands.emplace_back(std::make_unique<CChange_Paramater>("charm", 3, 30), 3);
  commands.emplace_back(std::make_unique<CChange_ParamaterWhole>(), 4);
  commands.emplace_back(std::make_unique<CGet_Tool>(), 5);
  commands.emplace_back(std::make_unique<CGet_Card>(), 6);
  commands.emplace_back(std::make_unique<CGoTo_Grid>(), 7);
  commands.emplace_back(std::make_unique<CMake_Choice>(), 9);
  commands.emplace_back(std::make_unique<CActive_CHOICE>(), 10);
  commands.emplace_back(std::make_unique<CChange_Switch>(), 11);
  commands.emplace_back(std::make_unique<CChange_Variable>(), 12);
  commands.emplace_back(std::make_unique<CRecord_Event>(), 13);
  commands.emplace_back(std::make_unique<CStart_Talk>(), 14);
  commands.emplace_back(std::make_unique<CFight_Boss>(), 15);
  commands.emplace_back(std::make_unique<CGoTo_Pass>(), 16);
  commands.emplace_back(std::make_unique<CPlay_Avi>(), 17);
  commands.emplace_back(std::make_unique<CPop_Interface>(), 18);
  commands.emplace_back(std::make_unique<CPlay_Bmp>(), 20);
  // m_nType is chosen at compile time from the pointer's type, so this reads the base's field even
  // for CChange_Paramater, which has one of its own.
  for (const auto& [command, type] : commands) EXPECT_EQ(command->m_nType, type);
  // A change's own m_nType is its parameter code; the base's stays the type code.
  const CChange_Paramater change("fame", 0, -5);
  EXPECT_EQ(change.m_nType, 0);
  EXPECT_EQ(static_cast<const GAMEMSG_PLAYERCOMMAND&>(change).m_nType, 3);
  EXPECT_EQ(CStart_Talk().m_bClear, 1);
}

int g_nDeleted = 0;

struct CountedChange : CChange_Paramater {
  ~CountedChange() override { ++g_nDeleted; }
};

TEST(PlayerCommands, AParameterListDeletesItsChangesAndNothingElse) {
  // Lives on the stack outside the list, so its own destructor runs only after both counts have
  // been checked.
  CountedChange kept;
  GAMEMSG_PLAYERCOMMAND* whole = new CChange_ParamaterWhole;
  static_cast<CChange_ParamaterWhole*>(whole)->m_apChange = {new CountedChange, new CountedChange};
  // Deleting through the base pointer reaches the list only because the base destructor is
  // virtual; the two changes in it bring the count to 2.
  delete whole;
  EXPECT_EQ(g_nDeleted, 2);
  delete new CChange_ParamaterWhole;  // an empty list
  EXPECT_EQ(g_nDeleted, 2);
}

}  // namespace
