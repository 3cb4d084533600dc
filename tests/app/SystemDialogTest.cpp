// The system dialog: the volume levels and their lamps, each step stored in the
// registry at once, the confirmations, the save and load dialogs it runs, the
// screens it opens and the codes it ends with.
#include <gtest/gtest.h>

#include "app/SystemDialog.h"
#include "support/ScreenWorld.h"
#include "support/ScreenPlaces.h"
#include "data/MainNpcData.h"
#include "engine/DXBGWavePlayer.h"
#include "platform/Registry.h"
#include "screens/activity/HelpDialog.h"

namespace {

using screentest::Action;
using screentest::ClickAt;
using screentest::KeyPress;
using screentest::RightClick;

// The middle of a button by its top-left corner (the dialog's buttons are 90 by
// 30, the volume buttons 16 by 16).
POINT Big(int x, int y) { return POINT{x + 45, y + 15}; }
POINT Small(int x, int y) { return POINT{x + 8, y + 8}; }
const POINT kSave = Big(338, 256), kNewGame = Big(338, 217), kLoad = Big(338, 296), kHotKey = Big(338, 336),
            kHelp = Big(338, 376), kExit = Big(338, 417), kBackButton = Big(587, 206);
const POINT kMusicUp = Small(382, 466), kMusicDown = Small(241, 466), kSoundUp = Small(598, 466),
            kSoundDown = Small(457, 466);

// A volume as the next run will read it from the registry file (-1: none).
int StoredVolume(const std::string& file, const char* name) {
  plat::SetRegistryFile(file);  // drops what is cached
  HKEY key = nullptr;
  if (RegOpenKey(HKEY_LOCAL_MACHINE, g_szRegistryKey, &key) != ERROR_SUCCESS) return -1;
  int v = -1;
  ReadRegDword(key, g_szRegistryKey, name, v, -1, false);
  RegCloseKey(key);
  return v;
}

class SystemDialog : public screentest::ScreenWorld {
 protected:
  SystemDialog() {
    m_nMusic = g_docGame.m_nMusicVolume;
    m_nSound = g_docGame.m_nSoundVolume;
    plat::SetRegistryFile(Registry());
  }
  ~SystemDialog() override {
    g_docGame.m_nMusicVolume = m_nMusic;
    g_docGame.m_nSoundVolume = m_nSound;
    const char* shared = std::getenv("ZR5_REGISTRY");
    plat::SetRegistryFile(shared ? shared : "");
  }
  std::string Registry() const { return (folder.Path() / "registry").string(); }
  int Run(CSystemDialog& dlg, std::vector<Action> actions, std::vector<int> answers = {}) {
    dlg.Create(0, &screen, 0, 0);
    return RunModal(dlg, std::move(actions), std::move(answers));
  }
  // The lamps lit in a row, read from the screen.
  int LitLamps(int firstX) {
    int lit = 0;
    for (int i = 0; i < CSystemDialog::kLamps; ++i)
      if (Pixel(firstX + 18 * i + 6, 468 + 6) == PixelOf(fixtures::kLampColour)) ++lit;
    return lit;
  }
  static std::uint16_t PixelOf(COLORREF c) { return plat::PixelFormat::Rgb565().FromColor(c); }

  int m_nMusic = 0, m_nSound = 0;
};

TEST_F(SystemDialog, LevelsAndVolumes) {
  struct Case {
    int stored, level, kept;
  };
  const Case cases[] = {{50, -1, 0}, {0, -1, 0}, {69, -1, 0}, {70, 0, 70}, {74, 0, 74},
                        {99, 5, 99}, {100, 6, 100}, {130, 6, 100}};
  for (const Case& c : cases) {
    int v = c.stored;
    EXPECT_EQ(CSystemDialog::LevelOfVolume(v), c.level) << c.stored;
    EXPECT_EQ(v, c.kept) << c.stored;
  }
  const int volumes[] = {0, 70, 75, 80, 85, 90, 95, 100};
  for (int level = -1; level <= 6; ++level) EXPECT_EQ(CSystemDialog::VolumeOfLevel(level), volumes[level + 1]);
}

// Each step of a row: the setting, the lamps, the registry at once; a step past
// the end of the row changes nothing.
TEST_F(SystemDialog, VolumeStepsLightTheLampsAndGoToTheRegistryAtOnce) {
  g_docGame.m_nMusicVolume = 50;
  g_docGame.m_nSoundVolume = 100;
  CSystemDialog dlg;
  EXPECT_EQ(g_docGame.m_nMusicVolume, 0) << "opening pulls the setting into range";
  EXPECT_EQ(dlg.m_nMusicLevel, -1);
  EXPECT_EQ(dlg.m_nSoundLevel, 6);
  struct Step {
    POINT button;
    int music, sound;  // the settings afterwards
  };
  const Step steps[] = {
      {kMusicUp, 70, 100},  {kSoundUp, 70, 100},   // already at the top
      {kSoundDown, 70, 95}, {kMusicDown, 0, 95},   // level 0 down to none: volume 0
      {kMusicDown, 0, 95},  {kMusicUp, 70, 95},    {kMusicUp, 75, 95},
  };
  std::vector<Action> actions;
  for (const Step& s : steps) actions.push_back(ClickAt(s.button));
  // After each step: the settings, the registry and the lamps on the screen.
  std::vector<std::pair<int, int>> seen, stored, lamps;
  dlg.Create(0, &screen, 0, 0);
  EXPECT_EQ(RunModal(dlg, actions, {},
                     [&](std::size_t) {
                       seen.push_back({g_docGame.m_nMusicVolume, g_docGame.m_nSoundVolume});
                       stored.push_back({StoredVolume(Registry(), "Volume1"), StoredVolume(Registry(), "Volume2")});
                       lamps.push_back({LitLamps(259), LitLamps(475)});
                     }),
            -7);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto expected = std::make_pair(steps[i].music, steps[i].sound);
    EXPECT_EQ(seen[i], expected) << i;
    EXPECT_EQ(stored[i], expected) << "written at once " << i;
    int m = steps[i].music, s = steps[i].sound;
    EXPECT_EQ(lamps[i], std::make_pair(CSystemDialog::LevelOfVolume(m) + 1, CSystemDialog::LevelOfVolume(s) + 1))
        << i;
  }
}

TEST_F(SystemDialog, TheCodesItEndsWith) {
  struct Case {
    const char* what;
    std::vector<Action> actions;
    std::vector<int> answers;
    int code;
  };
  const Case cases[] = {
      {"exit confirmed", {ClickAt(kExit)}, {6}, 30},
      {"exit cancelled", {ClickAt(kExit)}, {7}, -7},
      {"new game confirmed", {ClickAt(kNewGame)}, {6}, 32},
      {"new game cancelled", {ClickAt(kNewGame)}, {7}, -7},
      {"back", {ClickAt(kBackButton)}, {}, 35},
      {"Escape", {KeyPress(1)}, {}, -1},
      {"right button", {RightClick()}, {}, -1},
  };
  for (const Case& c : cases) {
    ShownMessages().clear();
    CSystemDialog dlg;
    EXPECT_EQ(Run(dlg, c.actions, c.answers), c.code) << c.what;
    EXPECT_TRUE(ShownMessages().empty()) << "the confirmations are the dialog's own box";
  }
  CSystemDialog dlg;
  dlg.Create(0, &screen, 0, 0);
  EXPECT_EQ(dlg.GetX(), 171);
  EXPECT_EQ(dlg.m_Confirm.GetText().GetText(), "Temp");
}

// Save and load run their dialogs with the system dialog hidden; hot keys and
// help run their screens and come back.
TEST_F(SystemDialog, ItRunsTheSaveLoadHotKeyAndHelpScreens) {
  g_MainNpc.SetName("Traveller");
  WriteSlot(4, "Bob", "Smith", "Hill", 7, 14, 15);
  const POINT slot0{263, 267}, slot4{263 + 141, 267 + 68}, ok{377, 454}, back{486, 454};
  {
    CSystemDialog dlg;
    EXPECT_EQ(Run(dlg, {ClickAt(kSave), ClickAt(slot0), ClickAt(ok)}), 31);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Saved"});
    CSaveHeader h;
    EXPECT_EQ(g_docGame.ReadSaveHeader(0, &h), 1);
    EXPECT_EQ(h.m_strName, "Traveller");
  }
  {
    CSystemDialog dlg;
    EXPECT_EQ(Run(dlg, {ClickAt(kSave), ClickAt(back)}), -7) << "back from the save dialog keeps it open";
  }
  {
    CSystemDialog dlg;
    EXPECT_EQ(Run(dlg, {ClickAt(kLoad), ClickAt(slot4), ClickAt(ok)}), 33);
    EXPECT_EQ(dlg.m_nLoadSlot, 4);
  }
  {
    // The hot keys left with their back button, the help screen with the right
    // button: the system dialog is on top again after each.
    CSystemDialog dlg;
    EXPECT_EQ(dlg.m_nLoadSlot, -1);
    std::vector<std::string> tops;
    const auto top = [&] {
      C_BaseWnd* w = g_DialogList.GetTop();
      return std::string(dynamic_cast<CHotKeyDialog*>(w) ? "hotkey" : dynamic_cast<CHelpDialog*>(w) ? "help"
                         : w == &dlg                         ? "system"
                                                             : "other");
    };
    dlg.Create(0, &screen, 0, 0);
    EXPECT_EQ(RunModal(dlg, {ClickAt(kHotKey), ClickAt(Big(507, 446)), ClickAt(kHelp), RightClick()}, {},
                       [&](std::size_t) { tops.push_back(top()); }),
              -7);
    EXPECT_EQ(tops, (std::vector<std::string>{"hotkey", "system", "help", "system"}));
  }
}


// Every piece of the menu and of the slot dialogs it runs stands where its dialog
// puts it; the menu's buttons light under the pointer and each slot frame is its own click area, the gaps between
// frames none.
TEST_F(SystemDialog, EachPieceOfTheMenuAndItsSlotDialogsStandsWhereItsDialogPutsIt) {
  using screentest::Box;
  using screentest::Corner;
  using screentest::Place;
  CSystemDialog menu;
  ASSERT_EQ(menu.Create(0, &screen, 0, 0), 1);
  struct Button {
    const char* what;
    int id, x, y;
  };
  const Button buttons[] = {
      {"save", 31, 338, 256},         {"new game", 32, 338, 217},     {"load", 33, 338, 296},
      {"hot keys", 34, 338, 336},     {"help", 40, 338, 376},         {"exit", 30, 338, 417},
      {"back", 35, 587, 206},         {"music louder", 36, 382, 466}, {"music softer", 37, 241, 466},
      {"sound louder", 38, 598, 466}, {"sound softer", 39, 457, 466},
  };
  std::vector<Place> menuPlaces = {
      {"dialog", &menu, Corner(171, 181)},
      {"panel", &menu.m_Panel, Box(178, 189, 448, 296)},
      {"music label", &menu.m_MusicLabel, Corner(187, 459)},
      {"sound label", &menu.m_SoundLabel, Corner(403, 459)},
  };
  for (int i = 0; i < CSystemDialog::kLamps; ++i) {
    menuPlaces.push_back({"music lamp", &menu.m_aMusicLamp[i], Corner(259 + 18 * i, 468)});
    menuPlaces.push_back({"sound lamp", &menu.m_aSoundLamp[i], Corner(475 + 18 * i, 468)});
  }
  ASSERT_EQ(std::size(buttons), std::size(menu.m_aButton));
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    const Button& b = buttons[i];
    menuPlaces.push_back({b.what, &menu.m_aButton[i], Corner(b.x, b.y), b.id});
  }
  {
    SCOPED_TRACE("system menu");
    screentest::ExpectPlaces(menuPlaces);
  }

  // The pointer over each button in turn (four frames each): that button, and no
  // other, lights.
  std::vector<std::vector<int>> lit;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &menu) return;
    const std::size_t k = static_cast<std::size_t>(age / 4);
    if (k >= std::size(buttons)) {
      menu.EndDialog(0);
      return;
    }
    const C_BaseWnd& b = menu.m_aButton[k];
    if (age % 4 == 0) devices.Move(b.GetX() + b.m_nWidth / 2, b.GetY() + b.m_nHeight / 2);
    if (age % 4 == 3) {
      lit.emplace_back();
      for (int i = 0; i < CSystemDialog::kButtons; ++i)
        if (menu.m_aButton[i].IsHover()) lit.back().push_back(i);
    }
  };
  menu.DoModal();
  m_Script = nullptr;
  ASSERT_EQ(lit.size(), std::size(buttons));
  for (std::size_t i = 0; i < lit.size(); ++i)
    EXPECT_EQ(lit[i], std::vector<int>{static_cast<int>(i)}) << "under the pointer: " << buttons[i].what;

  // The two slot dialogs share their grid; only their titles differ in picture.
  for (CSlotDialog* slots : {static_cast<CSlotDialog*>(&menu.m_Save), static_cast<CSlotDialog*>(&menu.m_Load)}) {
    SCOPED_TRACE(slots == &menu.m_Save ? "save dialog" : "load dialog");
    ASSERT_EQ(slots->Create(0, &menu, 10, 10), 1);
    std::vector<Place> places = {
        {"dialog", slots, Corner(171, 181)},
        {"panel", &slots->m_Panel, Box(178, 189, 448, 296)},
        {"title", &slots->m_Title, Corner(337, 204)},
        {"OK", &slots->m_OK, Corner(332, 439)},
        {"back", &slots->m_Back, Corner(441, 439)},
    };
    struct Text {
      const char* what;
      RECT box;
      int fontHeight;
    };
    const Text texts[] = {
        {"name", {196, 245, 196 + 74, 245 + 16}, 13},  {"work", {271, 245, 271 + 58, 245 + 16}, 13},
        {"place", {195, 261, 195 + 54, 261 + 14}, 12}, {"turn", {251, 261, 251 + 78, 261 + 14}, 12},
        {"time", {197, 277, 197 + 132, 277 + 15}, 12},
    };
    for (int i = 0; i < CSlotDialog::kSlots; ++i) {
      const int c = i % 3 * 141, e = i / 3 * 68;
      const auto shifted = [&](RECT r) {
        return r.right == 0 ? Corner(r.left + c, r.top + e) : RECT{r.left + c, r.top + e, r.right + c, r.bottom + e};
      };
      CSlotDialog::SlotItem& item = slots->m_aSlot[i];
      places.push_back({"frame", &item.m_Frame, shifted(Corner(195, 241))});
      places.push_back({"selected frame", &item.m_SelectedFrame, shifted(Corner(195, 241))});
      for (int t = 0; t < CSlotDialog::SlotItem::TEXTS; ++t) {
        places.push_back({texts[t].what, &item.m_aText[t], shifted(texts[t].box)});
        EXPECT_EQ(item.m_aText[t].GetTextInfo().GetFontHeight(), texts[t].fontHeight) << texts[t].what << " " << i;
      }
      // The click area is the frame, 136 by 52; the gaps right of it and below it
      // belong to no slot.
      const RECT area = shifted(RECT{195, 241, 331, 293});
      EXPECT_EQ(slots->m_arcSlot[i], area) << "slot " << i;
      if (slots == &menu.m_Save) {
        EXPECT_EQ(slots->SlotAt(POINT{area.left, area.top}), i);
        EXPECT_EQ(slots->SlotAt(POINT{area.right - 1, area.bottom - 1}), i);
        EXPECT_EQ(slots->SlotAt(POINT{area.right, area.top}), -1) << "right of slot " << i;
        EXPECT_EQ(slots->SlotAt(POINT{area.left, area.bottom}), -1) << "below slot " << i;
      }
    }
    screentest::ExpectPlaces(places);
  }
}

}  // namespace
