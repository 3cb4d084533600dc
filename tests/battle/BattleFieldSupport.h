// The world of the battle field's widget tests: the battle world's tables and the
// battle art with the card pictures, written once per suite into a folder that is
// both the current folder and the program folder (for table names made into
// paths); each test runs in the headless widget world over it, with the tables
// filled anew and the texts it sets cleared after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/WidgetWorld.h"
#include "battle/widgets/FightCardDeclare.h"
#include "engine/IniFile.h"
#include "data/ZR5Data.h"
#include "fixtures/BattleArt.h"
#include "fixtures/BattleWorld.h"
#include "fixtures/CardArt.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "support/ResourceTexts.h"

namespace battlefield {

class BattleFieldTest : public widgettest::WidgetWorld {
 protected:
  static void SetUpTestSuite() {
    s_savedProgramDir = plat::ProgramDir();
    s_world = std::make_unique<pkgtest::GameFolder>();
    CZR5Data tables;
    fixtures::battle::FillBattleTables(tables);
    fixtures::WriteBattleArt(s_world->Path().string(), tables);
    fixtures::WriteCardArt(s_world->Path().string(), tables);
    plat::SetProgramDir(s_world->Path().string());
    GetModulePath();
  }
  static void TearDownTestSuite() {
    CFight_Carddeclare::FreeSharedPlate();
    plat::SetProgramDir(s_savedProgramDir);
    GetModulePath();
    s_world.reset();
  }

  BattleFieldTest() {
    // The widget world made a folder of its own for the run log; pictures are
    // read from the suite's world.
    std::filesystem::current_path(s_world->Path());
    fixtures::battle::FillBattleTables(g_ZR5Data);
    plat::srand(1);
  }
  ~BattleFieldTest() override {
    g_ZR5Data.FreeAll();
    support::ClearResStrings();
  }

  static std::string WorldPath(const std::string& rel) { return (s_world->Path() / rel).string(); }

  static inline std::unique_ptr<pkgtest::GameFolder> s_world;
  static inline std::string s_savedProgramDir;
};

}  // namespace battlefield
