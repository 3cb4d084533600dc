// The title screen's ways into a game: the load panel's slots (their places,
// texts, selection and hover colours) and the load of a slot, and the new-game
// set-up (the choices, the table of starting gains, the name and the start).
#include <gtest/gtest.h>

#include <filesystem>

#include "TitleTestSupport.h"
#include "app/PlayWnd.h"
#include "data/ZR5Data.h"
#include "fixtures/MapFiles.h"
#include "map/FloatSprite.h"
#include "platform/Rand.h"
#include "platform/System.h"

namespace {

using titletest::TitleWorld;

constexpr COLORREF kCyan = RGB(45, 228, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

COLORREF ColourOf(const C_DXStaticText& text) {
  COLORREF c = 0;
  text.GetColors(&c, nullptr, nullptr);
  return c;
}

// The middle of slot n's hit area.
POINT SlotPoint(int n) { return POINT{304 + n % 3 * 109, 262 + n / 3 * 53}; }

class TitleStart : public TitleWorld {
 protected:
  void OpenLoadPanel(C_First_UI& t) {
    t.OnLoadButton();
    Frames(2);
  }
};

TEST_F(TitleStart, TheLoadPanelShowsUsedSlotsInTheirCells) {
  WriteSlot(0, "Ann", "Baker", "Harbour", 18, 14, 5);
  WriteSlot(4, "Bob", "Smith", "Hill", 7, 9, 30);
  C_First_UI& t = Make();
  // The slots are read once, when the title is made: a save written later does not show.
  WriteSlot(7, "Cy", "Smith", "Hill", 7, 9, 30);
  for (int n = 0; n < 9; ++n) {
    EXPECT_EQ(t.m_aSlotRow[n].m_bUsed, n == 0 || n == 4) << n;
    EXPECT_EQ(t.m_aSlotRow[n].m_Date.m_bCreated != 0, n == 0 || n == 4) << "texts of used slots only " << n;
  }
  const CSlotRow& a = t.m_aSlotRow[0];
  const CSlotRow& b = t.m_aSlotRow[4];
  // The used slots' texts follow the load panel's buttons in the control list.
  int back = 0;
  while (back < t.GetControlCount() && t.GetAddedControl(back) != &t.m_LoadBack) ++back;
  const std::vector<const C_BaseWnd*> after{&a.m_JobTitle, &a.m_PassName, &a.m_Date,
                                            &b.m_JobTitle, &b.m_PassName, &b.m_Date, &t.m_MovieFrame};
  ASSERT_LT(back + static_cast<int>(after.size()), t.GetControlCount());
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(t.GetAddedControl(back + 1 + static_cast<int>(i)), after[i]) << i;
  OpenLoadPanel(t);
  EXPECT_FALSE(t.m_aSlotRow[7].m_bUsed);
  EXPECT_EQ(a.m_JobTitle.GetText(), "Baker");
  EXPECT_EQ(a.m_PassName.GetText(), "Harbour");
  EXPECT_EQ(a.m_Date.GetText(), "2004/2/3\n14:05") << "text 587 below ten minutes";
  EXPECT_EQ(b.m_Date.GetText(), "2004/2/3\n9:30") << "text 119 from ten minutes";
  EXPECT_EQ(a.m_PassName.GetX(), 246);
  EXPECT_EQ(a.m_JobTitle.GetX(), 298);
  EXPECT_EQ(b.m_PassName.GetX(), 246 + 109);
  EXPECT_EQ(b.m_PassName.GetY(), 245 + 53);
  EXPECT_EQ(b.m_Date.GetY(), 263 + 53);
  EXPECT_EQ(b.m_rcHit, (RECT{247 + 109, 245 + 53, 361 + 109, 279 + 53}));
  EXPECT_TRUE(a.m_PassName.IsVisible());
  EXPECT_FALSE(t.m_SlotHighlight.IsVisible());
  EXPECT_EQ(ColourOf(a.m_Date), kCyan);
}

TEST_F(TitleStart, ClicksSelectUsedSlotsAndTheMouseLightsThem) {
  WriteSlot(0, "Ann", "Baker", "Harbour", 18, 14, 5);
  WriteSlot(4, "Bob", "Smith", "Hill", 7, 9, 30);
  C_First_UI& t = Make();
  OpenLoadPanel(t);
  const CSlotRow& a = t.m_aSlotRow[0];
  const CSlotRow& b = t.m_aSlotRow[4];
  // The mouse over slot 4 lights it, and leaving puts it back.
  MoveTo(SlotPoint(4).x, SlotPoint(4).y);
  EXPECT_EQ(ColourOf(b.m_PassName), kWhite);
  MoveTo(700, 550);
  EXPECT_EQ(ColourOf(b.m_PassName), kCyan);
  // An empty cell changes nothing; slot 0 is selected, then slot 4.
  Click(SlotPoint(1).x, SlotPoint(1).y);
  EXPECT_EQ(t.m_nSelSlot, -1);
  Click(SlotPoint(0).x, SlotPoint(0).y);
  EXPECT_EQ(t.m_nSelSlot, 0);
  EXPECT_EQ(ColourOf(a.m_JobTitle), kWhite);
  EXPECT_TRUE(t.m_SlotHighlight.IsVisible());
  EXPECT_EQ(t.m_SlotHighlight.GetX(), 244);
  EXPECT_EQ(t.m_SlotHighlight.GetY(), 242);
  Click(SlotPoint(4).x, SlotPoint(4).y);
  EXPECT_EQ(t.m_nSelSlot, 4);
  EXPECT_EQ(ColourOf(a.m_JobTitle), kCyan);
  EXPECT_EQ(ColourOf(b.m_Date), kWhite);
  EXPECT_EQ(t.m_SlotHighlight.GetX(), 244 + 109);
  EXPECT_EQ(t.m_SlotHighlight.GetY(), 242 + 53);
  // Moving off the selected slot leaves it lit.
  MoveTo(700, 550);
  EXPECT_EQ(ColourOf(b.m_Date), kWhite);
  Frames(2);
  EXPECT_TRUE(Alike(Pixel(244 + 109 + 2, 242 + 53 + 2), PixelOfArgb(fixtures::kHighlightArgb)));
}

TEST_F(TitleStart, WithoutSavesTheLoadPanelLoadsNothing) {
  C_First_UI& t = Make();
  OpenLoadPanel(t);
  for (const CSlotRow& row : t.m_aSlotRow) EXPECT_FALSE(row.m_bUsed);
  DoubleClick(SlotPoint(0).x, SlotPoint(0).y);
  Click(257 + 40, 421 + 15);  // the load button
  Frames(2);
  EXPECT_TRUE(TitleListed());
  EXPECT_TRUE(t.IsVisible());
  EXPECT_EQ(g_pMainProc, nullptr);
}

// A double click on a slot loads it: the board enters the saved pass, the title
// gives its place to the board at the next frame and the loading screen ends.
TEST_F(TitleStart, ADoubleClickLoadsTheSlotIntoTheBoard) {
  g_MainNpc.m_apWorkData.clear();  // no work table here: a player of other tests' works would not load
  g_MainNpc.SetName("Traveller");
  g_MainNpc.m_strCurPassName = "Harbour";
  g_MainNpc.m_nPassType = 0;
  ASSERT_TRUE(g_docGame.SaveGame(2));
  g_MainNpc.SetName("Someone else");
  g_MainNpc.m_strCurPassName.clear();
  C_First_UI& t = Make();
  OpenLoadPanel(t);
  DoubleClick(SlotPoint(2).x, SlotPoint(2).y);
  ASSERT_NE(g_pMainProc, nullptr);
  EXPECT_EQ(g_MainNpc.GetName(), "Traveller") << RunLog();
  EXPECT_TRUE(ShownMessages().empty());
  EXPECT_EQ(g_CurPass.m_strPass, "Harbour") << "the board entered the saved pass";
  EXPECT_FALSE(TitleListed() && t.IsVisible());
  Frames(2);
  EXPECT_FALSE(TitleListed()) << "the switch deleted the title";
  m_pTitle = nullptr;
  EXPECT_EQ(g_DialogList.GetBottom(), g_pMainProc);
  EXPECT_FALSE(driver.Window().m_bLoading);
}

// A slot that cannot be loaded is listed as empty and ignores clicks: random
// bytes, and a slot that reads but that this world's tables refuse (a work more
// than its empty works table). A slot the tables take is listed whole; when it is
// damaged after the title was made, its load is refused with one box at once, over
// the title, with the game as it was.
TEST_F(TitleStart, ASlotThatCannotBeLoadedIsListedEmptyOrRefusedWithOneBox) {
  std::vector<std::uint8_t> random(400);
  plat::srand(94);
  for (auto& b : random) b = static_cast<std::uint8_t>(plat::rand());
  plat::CreateFolder("save");
  ASSERT_TRUE(plat::WriteFileAtomic(CGameDoc::GetSlotPath(1), random));
  g_MainNpc.m_apWorkData.clear();
  g_MainNpc.m_apWorkData.push_back(std::make_unique<CMainNpcData::CWorkData>());
  g_MainNpc.SetName("Traveller");
  g_MainNpc.m_strCurPassName = "Harbour";
  ASSERT_TRUE(g_docGame.SaveGame(2));
  g_MainNpc.m_apWorkData.clear();
  ASSERT_TRUE(g_docGame.SaveGame(3));
  C_First_UI& t = Make();
  OpenLoadPanel(t);
  EXPECT_EQ(t.m_aSlotRow[3].m_PassName.GetText(), "Harbour");
  ASSERT_TRUE(plat::WriteFileAtomic(CGameDoc::GetSlotPath(3), random));
  for (int slot : {1, 2, 3}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(t.m_aSlotRow[slot].m_bUsed, slot == 3);
    EXPECT_EQ(t.m_aSlotRow[slot].m_Date.m_bCreated != 0, slot == 3) << "no texts for an unreadable slot";
    ShownMessages().clear();
    DoubleClick(SlotPoint(slot).x, SlotPoint(slot).y);
    const std::vector<std::string> refused{"The game could not be saved or loaded.\nSee RunLog.txt about " +
                                           CGameDoc::GetSlotPath(slot)};
    EXPECT_EQ(Shown(), slot == 3 ? refused : std::vector<std::string>{});
    EXPECT_EQ(g_pMainProc, nullptr) << "refused before anything was loaded";
    Frames(2);
    EXPECT_TRUE(TitleListed());
    EXPECT_TRUE(t.IsVisible());
    EXPECT_EQ(g_DialogList.GetCount(), 1);
    EXPECT_FALSE(driver.Window().m_bLoading);
    EXPECT_EQ(g_MainNpc.GetName(), "Traveller");
  }
}

// ---------------------------------------------------------------------------
// New game

// The table of starting gains: for each second choice its money, then
// reputation, stamina, intelligence and charm for the blood types A, B, AB, O.
struct GainRow {
  int money;
  int gains[4][4];
};
constexpr GainRow kGains[12] = {
    {0, {{40, 20, 20, -10}, {0, 20, 20, 10}, {30, 0, 20, 10}, {30, 0, 30, -10}}},
    {0, {{30, 40, 10, 0}, {-10, 40, 10, 20}, {20, 20, 10, 20}, {20, 20, 20, 0}}},
    {-200, {{20, 20, 30, 0}, {-20, 20, 30, 20}, {10, 0, 30, 20}, {10, 0, 40, 0}}},
    {500, {{20, 10, 20, 20}, {-20, 10, 20, 40}, {10, -10, 20, 40}, {10, -10, 30, 20}}},
    {-200, {{50, 30, 10, -10}, {10, 30, 10, 10}, {40, 10, 10, 10}, {40, 10, 20, -10}}},
    {500, {{20, 10, 30, 10}, {-20, 10, 30, 30}, {10, -10, 10, 30}, {10, -10, 40, 10}}},
    {0, {{20, 20, 30, 0}, {-20, 20, 30, 20}, {10, 0, 30, 20}, {10, 0, 40, 0}}},
    {0, {{30, 20, 10, 20}, {-10, 20, 10, 40}, {20, 0, 10, 40}, {20, 0, 20, 20}}},
    {-200, {{40, 20, 10, 0}, {0, 20, 10, 20}, {30, 0, 10, 20}, {30, 0, 20, 0}}},
    {500, {{20, 30, 20, 0}, {-20, 30, 20, 20}, {10, 10, 20, 20}, {10, 10, 30, 0}}},
    {-200, {{30, 30, 30, -10}, {-10, 30, 30, 10}, {20, 10, 30, 10}, {20, 10, 40, -10}}},
    {-200, {{20, 10, 10, 30}, {-20, 10, 10, 50}, {10, -10, 10, 50}, {10, -10, 20, 30}}},
};

// The player's attributes after the gains of a choice, from a start of 100 each
// and money 100 (a money loss of 200 stops at 0).
TEST_F(TitleStart, EveryChoiceAddsItsRowOfStartingGains) {
  C_First_UI& t = Make();
  for (int second = 0; second < 12; ++second) {
    for (int blood = 0; blood < 4; ++blood) {
      g_MainNpc.Create(0, 0, TRUE);
      for (auto add : {&CRoleCalcData::AddReputation, &CRoleCalcData::AddStamina, &CRoleCalcData::AddIntelligence,
                       &CRoleCalcData::AddCharm})
        (g_MainNpc.*add)(100 - 0);
      const int r0 = g_MainNpc.GetReputation(), s0 = g_MainNpc.GetStamina(), i0 = g_MainNpc.GetIntelligence(),
                c0 = g_MainNpc.GetCharm();
      g_MainNpc.AddMoney(100 - g_MainNpc.GetMoney());
      t.m_nBloodType = blood;
      t.m_nSecondChoice = second;
      t.ApplyInitialAttributes();
      const int* g = kGains[second].gains[blood];
      EXPECT_EQ(g_MainNpc.GetReputation() - r0, g[0]) << blood << "/" << second;
      EXPECT_EQ(g_MainNpc.GetStamina() - s0, g[1]) << blood << "/" << second;
      EXPECT_EQ(g_MainNpc.GetIntelligence() - i0, g[2]) << blood << "/" << second;
      EXPECT_EQ(g_MainNpc.GetCharm() - c0, g[3]) << blood << "/" << second;
      EXPECT_EQ(g_MainNpc.GetMoney(), std::max(0, 100 + kGains[second].money)) << blood << "/" << second;
    }
  }
  // Choices out of range count as the first.
  g_MainNpc.Create(0, 0, TRUE);
  const int r0 = g_MainNpc.GetReputation();
  t.m_nBloodType = 7;
  t.m_nSecondChoice = -2;
  t.ApplyInitialAttributes();
  EXPECT_EQ(t.m_nBloodType, 0);
  EXPECT_EQ(t.m_nSecondChoice, 0);
  EXPECT_EQ(g_MainNpc.GetReputation() - r0, 40);
}

TEST_F(TitleStart, TheArrowsStepTheChoicesRoundAndTheLabelsFollow) {
  plat::srand(7);
  const int blood = plat::rand() % 4, second = plat::rand() % 12;
  plat::srand(7);
  C_First_UI& t = Make();
  EXPECT_EQ(t.m_nBloodType, blood) << "drawn when the title is made";
  EXPECT_EQ(t.m_nSecondChoice, second);
  EXPECT_EQ(t.m_editName.GetText(), "Hero");
  struct Case {
    void (C_First_UI::*step)();
    int bloodBefore, secondBefore;
    const char* bloodLabel;
    const char* secondLabel;
  };
  const Case cases[] = {
      {&C_First_UI::PrevBloodType, 0, 5, "O", "Choice 5"},    {&C_First_UI::NextBloodType, 3, 5, "A", "Choice 5"},
      {&C_First_UI::NextBloodType, 1, 5, "AB", "Choice 5"},   {&C_First_UI::PrevSecondChoice, 0, 0, "A", "Choice 11"},
      {&C_First_UI::NextSecondChoice, 0, 11, "A", "Choice 0"}, {&C_First_UI::NextSecondChoice, 2, 4, "AB", "Choice 5"},
  };
  for (const Case& c : cases) {
    t.m_nBloodType = c.bloodBefore;
    t.m_nSecondChoice = c.secondBefore;
    (t.*c.step)();
    EXPECT_EQ(t.m_BloodTypeLabel.GetText(), c.bloodLabel);
    EXPECT_EQ(t.m_SecondChoiceLabel.GetText(), c.secondLabel);
  }
  // Through the panel's arrows: up on the blood type.
  t.OnNewGameButton();
  Frames(2);
  t.m_nBloodType = 0;
  Click(498 + 8, 359 + 5);
  EXPECT_EQ(t.m_nBloodType, 3);
  EXPECT_EQ(t.m_BloodTypeLabel.GetText(), "O");
}

// A pointer that comes to an arrow and presses it in one frame (a tablet, a touch
// screen, a remote desktop) steps the choice at once, though it rested on another
// button before: the menu's "New game" that opened the panel, then the arrow beside.
TEST_F(TitleStart, AnArrowTakesAClickThatComesWithThePointer) {
  C_First_UI& t = Make();
  const C_DXButton& newGame = t.m_aMenuButton[0];
  Click(newGame.GetX() + newGame.m_nWidth / 2, newGame.GetY() + newGame.m_nHeight / 2);
  for (int i = 0; i < 60 && !t.m_StartButton.IsVisible(); ++i) Frames(1);
  Frames(2);  // the pointer stands still there
  ASSERT_EQ(t.m_nPanel, C_First_UI::PANEL_NEWGAME);
  ASSERT_EQ(C_DXButton::m_pHotButton, &newGame) << "the pointer rests on the menu's button";
  t.m_nBloodType = 0;
  t.m_nSecondChoice = 0;
  const struct {
    int arrow;
    int blood, second;  // after the click
  } steps[] = {{0, 3, 0}, {1, 0, 0}, {1, 1, 0}, {3, 1, 1}, {2, 1, 0}};
  for (const auto& s : steps) {
    const C_DXButton& arrow = t.m_aArrow[s.arrow];
    devices.Move(arrow.GetX() + 8, arrow.GetY() + 5);
    devices.Press();
    Settle();
    devices.Release();
    Settle();
    EXPECT_EQ(t.m_nBloodType, s.blood) << "arrow " << s.arrow;
    EXPECT_EQ(t.m_nSecondChoice, s.second) << "arrow " << s.arrow;
  }
  EXPECT_EQ(t.m_BloodTypeLabel.GetText(), "B");
}

TEST_F(TitleStart, TheNameTakesTenBytesAndAnEmptyNameIsRefused) {
  C_First_UI& t = Make();
  t.m_editName.SetText("");
  t.m_editName.SetFocus(TRUE);
  for (char ch : std::string("Abcdefghijk")) {
    UINT c = static_cast<unsigned char>(ch), repeat = 1, flags = 0;
    t.m_editName.OnChar(&c, &repeat, &flags);
  }
  EXPECT_EQ(t.m_editName.GetText(), "Abcdefghij");
  t.m_editName.SetText("");
  t.StartNewGame();
  EXPECT_EQ(Shown(), std::vector<std::string>{"Enter a name"});
  EXPECT_TRUE(t.IsVisible());
  EXPECT_EQ(g_pMainProc, nullptr);
}

// F2 starts a game with the default name from any panel: the opening video, the
// loading screen, a fresh player with the name and the gains, the first pass
// entered, and at the next frame the board in the title's place.
TEST_F(TitleStart, F2StartsANewGameOnTheFirstPass) {
  WriteVideo("SO.avi", RGB(0, 0, 255));
  g_ZR5Data.m_bNewCardRule = 1;
  g_MainNpc.SetName("Old");
  C_First_UI& t = Make();
  t.OnExitButton();
  t.m_nBloodType = 2;       // AB
  t.m_nSecondChoice = 5;    // +10 reputation, -10 stamina, +10 intelligence, +30 charm, +500 money
  CMainNpcData fresh;
  fresh.Create(0, 0, TRUE);
  Key(60);
  ASSERT_NE(g_pMainProc, nullptr);
  EXPECT_EQ(g_MainNpc.GetName(), "Hero");
  EXPECT_EQ(g_MainNpc.GetReputation(), std::max(0, fresh.GetReputation() + 10));
  EXPECT_EQ(g_MainNpc.GetCharm(), fresh.GetCharm() + 30);
  EXPECT_EQ(g_MainNpc.GetMoney(), fresh.GetMoney() + 500);
  EXPECT_EQ(g_ZR5Data.m_bNewCardRule, 0);
  EXPECT_EQ(g_CurPass.m_strPass, "Harbour");
  const std::string log = RunLog();
  EXPECT_NE(log.find("g_docGame.NewGameData() start\r\n"), std::string::npos);
  EXPECT_NE(log.find("g_docGame.NewGameData() end\r\n"), std::string::npos);
  EXPECT_EQ(log.find("No video"), std::string::npos) << "the opening video played";
  Frames(2);
  EXPECT_FALSE(TitleListed());
  m_pTitle = nullptr;
  EXPECT_EQ(g_DialogList.GetBottom(), g_pMainProc);
  EXPECT_FALSE(driver.Window().m_bLoading);
}

// A board map that cannot be read, or one without squares (its chip file damaged
// or missing), ends the new game with messages that name the file: a fresh title
// takes the old one's place, the loading screen closes and the piece is not left busy.
TEST_F(TitleStart, ABoardThatCannotBePlayedOnBringsTheTitleBack) {
  WriteVideo("SO.avi", RGB(0, 0, 255));
  const struct {
    const char* damaged;
    bool removed;
    const char* first;
    const char* message;
  } cases[] = {
      {"mapData/board.map", false, "The map file \"mapData\\board.map\" is damaged: it ends before all of it was read.",
       "The board map \"board.map\" cannot be played on: the game returns to the title."},
      {"mapData/board.chp", false, "The map file \"mapData\\board.chp\" is damaged: it ends before all of it was read.",
       "The board map's chip file \"board.chp\" cannot be read: the game returns to the title."},
      {"mapData/board.chp", true, "The map file \"mapData\\board.chp\" is missing.",
       "The board map's chip file \"board.chp\" cannot be read: the game returns to the title."},
  };
  for (const auto& c : cases) {
    const std::string damaged = c.damaged + std::string(c.removed ? " removed" : "");
    fixtures::WriteBoardFiles(folder.Path().string(), fixtures::DefaultBoard());
    if (c.removed)
      std::filesystem::remove(folder.Path() / c.damaged);
    else
      folder.Write(c.damaged, std::string(200, 'Z'));
    C_First_UI& t = Make();
    plat::ClearMessageBoxLog();
    t.StartNewGame();
    Frames(2);
    EXPECT_FALSE(TitleListed()) << damaged;
    m_pTitle = dynamic_cast<C_First_UI*>(g_DialogList.GetBottom());  // deleted with the world
    EXPECT_NE(m_pTitle, nullptr) << damaged;
    EXPECT_EQ(g_DialogList.GetCount(), 1) << damaged;
    EXPECT_FALSE(driver.Window().m_bLoading) << damaged;
    EXPECT_EQ(g_bPieceBusy, 0) << damaged;
    ASSERT_FALSE(plat::MessageBoxLog().empty()) << damaged;
    EXPECT_EQ(plat::MessageBoxLog().back(), c.message) << damaged;
    // The first box says what is wrong with which file, in plain words and with the
    // path as the game writes it.
    EXPECT_EQ(plat::MessageBoxLog().front(), c.first) << damaged;
  }
}

TEST_F(TitleStart, WithoutAPassTheGameStartsWithThePassAsItStood) {
  WriteVideo("SO.avi", RGB(0, 0, 255));
  g_aPass.clear();
  g_CurPass.m_strPass = "Kept";
  C_First_UI& t = Make();
  t.StartNewGame();
  // The title's box first; the board then reports the pass's missing files.
  ASSERT_FALSE(plat::MessageBoxLog().empty());
  EXPECT_EQ(plat::MessageBoxLog().front(), "try to get pass not existing");
  ASSERT_NE(g_pMainProc, nullptr);
  EXPECT_EQ(g_CurPass.m_strPass, "Kept");
  g_CurPass = CPass();
}

}  // namespace
