// The main board played headless on the fixture world, from the game data's
// loading and a new game: the board built from the layout, the first pass's map
// and events, throws of a seeded die with the autosave before each, the walk the
// die's stop starts, the turn and week counters, a square event, the key that
// reloads the autosave and the half-health warning.
#include "BoardTestSupport.h"

#include "data/SaveHeader.h"
#include "data/Switch.h"

namespace {

using boardtest::BoardWorld;

// The square event's command ran: it set the square's switch.
bool SquareEventRan() { return GetSwitchByName(fixtures::kBoardSquareSwitch) == 1; }

class MainBoardRun : public BoardWorld {};

TEST_F(MainBoardRun, ANewGamePlaysTurnsOnTheFirstPass) {
  CMainProc& board = NewGame();

  // The board is built from dialog 0 of the layout and shows the player.
  ASSERT_NE(board.m_pTxtPassTurn, nullptr);
  EXPECT_EQ(board.m_pHpBar, board.GetControl(CMainProc::IDC_HPBAR));
  EXPECT_EQ(Text(board.m_pTxtName), "Hero");
  EXPECT_EQ(Text(board.m_pTxtLevel), "LV:1");
  // The count dice are made shown: the die of a stored count shows over the
  // spinning die until the walk of the next throw hides it.
  for (int k = 1; k <= 8; ++k) EXPECT_TRUE(board.m_tgaDice[k].IsVisible()) << k;

  // Going to the first pass loaded its map and its events.
  ASSERT_NE(g_pMap, nullptr);
  EXPECT_TRUE(g_pMap->m_bLoaded);
  EXPECT_EQ(g_pMap->GetNodeCount(), 16);
  EXPECT_EQ(g_MainNpc.m_strCurPassName, "Pass1");
  EXPECT_EQ(g_MainNpc.m_nPassType, 0);
  ASSERT_EQ(g_PassEventPool.GetEventCount(), 1);
  EXPECT_EQ(g_PassEventPool.m_aEvent[0][0]->m_strName, "Pass1 event");
  EXPECT_EQ(Text(board.m_pTxtPassTurn), "    Pass1    Turn 0");
  // The first input step showed the stage information, the welcome and the help.
  EXPECT_EQ(m_aEnteredScreens, (std::vector<std::string>{"CDialogActInfor", "CDXHelpShow"}));
  EXPECT_TRUE(ScreenRunLog().empty());
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "Welcome!");
  // They are shown once; the start flags of the game square's and the exam's help
  // are theirs and still wait for those screens.
  EXPECT_EQ(g_MainNpc.m_bShowWelcome, 0);
  EXPECT_EQ(g_MainNpc.m_bShowHelp, 0);
  EXPECT_EQ(g_MainNpc.m_aStartFlag, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_qtCurGrid, g_pMap->GetStartNode());

  // A seeded click on the die: the autosave holds the game before the throw.
  plat::srand(7);
  const int expected = plat::rand() % 8 + 1;
  plat::srand(7);
  const std::string autosave = m_Dir.Host("save/AutoSave.sav");
  ASSERT_FALSE(plat::FileExists(autosave));
  ClickDie();
  ASSERT_EQ(board.m_nDiceState, 1);
  EXPECT_EQ(g_MainNpc.m_nThrowSteps, expected);
  EXPECT_TRUE(board.m_bThrowing);
  ASSERT_TRUE(plat::FileExists(autosave));
  CSaveHeader header;
  ASSERT_TRUE(g_docGame.ReadSaveHeader(-1, &header));
  EXPECT_EQ(header.m_strPassName, "Pass1");

  // The count's die plays its frames; its last frame's report stops it, and the
  // frame after that starts the walk.
  int frames = 0;
  while (board.m_nDiceState == 1 && frames++ < 20) Frames(1);
  ASSERT_EQ(board.m_nDiceState, 2);
  EXPECT_EQ(g_MainNpc.m_nBout, 0);
  EXPECT_FALSE(g_bPieceBusy);
  EXPECT_TRUE(board.m_tgaStepNumber[expected - 1].IsVisible());
  Frames(1);
  EXPECT_EQ(board.m_nDiceState, 0);
  EXPECT_EQ(g_MainNpc.m_nBout, 1);
  EXPECT_TRUE(g_bPieceBusy);
  EXPECT_FALSE(board.m_tgaDice[expected].IsVisible()) << "the walk hides the count's die";
  EXPECT_FALSE(board.m_bThrowing);
  EXPECT_EQ(Text(board.m_pTxtPassTurn), "    Pass1    Turn 1");

  // The walk ends on a square: the turn ends there, and the square event of the
  // type-4 square beside the start fired on the way or at the stop.
  ASSERT_TRUE(FinishTurn(0));
  EXPECT_TRUE(SquareEventRan());
  const auto* square = g_FSGroup.GetAt(0)->m_qtCurGrid;
  ASSERT_NE(square, nullptr);
  EXPECT_NE(square, g_pMap->GetStartNode());

  // Weeks pass on the first pass when a move ends on a multiple of four turns.
  const int week = g_MainNpc.m_nWeek;
  // Throws that keep to the squares this run answers (a room square would wait for
  // a walk no step of this test plays).
  plat::srand(1);
  for (int turn = 2; turn <= 4; ++turn) {
    PlayTurn();
    EXPECT_EQ(g_MainNpc.m_nBout, turn);
    EXPECT_EQ(g_MainNpc.m_nWeek, turn == 4 ? week + 1 : week) << turn;
  }
  EXPECT_EQ(Text(board.m_pTxtPassTurn), "    Pass1    Turn 4");
  EXPECT_EQ(Text(board.m_pTxtWeek), std::to_string(week + 1));

  // Control and F3 reload the autosave: the game as it was before the last throw.
  m_pDevices->PressKey(boardtest::kKeyControl);
  Frames(1);
  Key(boardtest::kKeyF3);
  m_pDevices->ReleaseKey(boardtest::kKeyControl);
  Frames(3);
  EXPECT_EQ(g_MainNpc.m_nBout, 3);
  EXPECT_EQ(g_MainNpc.m_nWeek, week);
  EXPECT_EQ(g_MainNpc.m_strCurPassName, "Pass1");
  EXPECT_FALSE(board.m_bJustEntered) << "the board took its first input step after the load";

  // Half the hit points: the warning bar covers the cut bar and the marks blink.
  g_MainNpc.m_nMaxHP = 100;
  g_MainNpc.m_nCurHP = 50;
  board.UpdateStatus();
  EXPECT_TRUE(board.m_bHpLow);
  EXPECT_TRUE(board.m_bHpBlink);
  Frames(2);
  const RECT& bar = fixtures::kBoardHpBar;
  EXPECT_EQ(Pixel(bar.left + 30, bar.top + 5), Colour(fixtures::kBoardHpLowColour));
  EXPECT_NE(Pixel(bar.left + 60, bar.top + 5), Colour(fixtures::kBoardHpColour)) << "the bar shows half its width";
  EXPECT_EQ(Pixel(bar.left + 5, bar.top + 5), Colour(fixtures::kBoardHpMarkColour));
  g_MainNpc.m_nCurHP = 51;
  board.UpdateStatus();
  Frames(2);
  EXPECT_FALSE(board.m_bHpLow);
  EXPECT_EQ(Pixel(bar.left + 30, bar.top + 5), Colour(fixtures::kBoardHpColour));
}

}  // namespace
