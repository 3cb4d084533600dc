// The world of the love-route screens' tests: the shell's screen world (headless
// display and input, a game folder as the current and program folder, the message
// box's pictures, scripted runs that answer the boxes) with these screens'
// pictures and texts, the game tables, a fresh player, the heroines as people 22
// to 25 of the opponent table and the switches the screens set.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "support/ScreenWorld.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/NpcData.h"
#include "data/ZR5Data.h"
#include "data/SceneData.h"
#include "data/Switch.h"
#include "fixtures/GameTables.h"
#include "fixtures/HeroineScreens.h"
#include "platform/Files.h"
#include "support/ResourceTexts.h"

namespace heroinetest {

inline void FreshPlayer() {
  g_MainNpc.~CMainNpcData();
  new (&g_MainNpc) CMainNpcData();
}

class HeroineWorld : public screentest::ScreenWorld {
 protected:
  HeroineWorld() : ScreenWorld(false) {
    fixtures::WriteHeroineScreenArt(folder.Path().string());
    support::AddResStrings(fixtures::HeroineTexts());
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    fixtures::GameTableSizes sizes;
    sizes.units = 45;  // the love start hands out items up to 39
    fixtures::FillTables(g_ZR5Data, sizes);
    FreshPlayer();
    fixtures::PlaceHeroines();
    m_SavedSwitchNames = g_aSwitchName;
    g_aSwitchName = {"A103w-go", "B103w-go", "C104w-go", "D104x2-go", "lovestart01", "lovestart02", "lovestart03",
                     "lovestart04", "D109", "MB501x", "C111", "A108", "suiji01", "suiji02", "suiji03", "suiji04"};
    std::fill(std::begin(g_Switch), std::end(g_Switch), 0);
  }
  ~HeroineWorld() override {
    std::fill(std::begin(g_Switch), std::end(g_Switch), 0);
    g_aSwitchName = m_SavedSwitchNames;
    g_apNpcData.clear();
    FreshPlayer();
    g_ZR5Data.FreeAll();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }

  // Moves the mouse there and waits for the frames that take it in.
  void Hover(int x, int y) {
    devices.Move(x, y);
    Settle();
  }

  std::string m_strSavedProgramDir;
  std::vector<std::string> m_SavedSwitchNames;
};

}  // namespace heroinetest
