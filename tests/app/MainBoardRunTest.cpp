// The main board played headless on the fixture world, from the game data's
// loading and a new game: the board built from the layout, the first pass's map
// and events, throws of a seeded die with the autosave before each, the walk the
// die's stop starts, the turn and week counters, a square event, the key that
// reloads the autosave and the half-health warning.
#include "BoardTestSupport.h"

#include "data/SaveHeader.h"
#include "data/Switch.h"
#include "support/ScreenPlaces.h"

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

// Every piece of the status bar stands where the board puts it (the numbers with
// their boxes and alignments); the job tip shows only over the job area, its right
// edge at the pointer, and the "go" animation only over the die button.
TEST_F(MainBoardRun, EachPieceOfTheStatusBarStandsWhereTheBoardPutsIt) {
  CMainProc& board = MakeBoard();  // no game: the bar's places are the board's own
  // This world's works name no portrait nor level mark: the player's work is given
  // pictures the world has.
  g_MainNpc.m_astrWorkText[0] = "data\\Main\\xie-q.bmp";
  g_MainNpc.m_astrWorkText[1] = "data\\Main\\xie-p.bmp";
  board.UpdateStatus();
  C_BaseWnd* die = board.GetControl(CMainProc::IDC_DIE);
  ASSERT_NE(die, nullptr);
  ASSERT_NE(board.m_pHpBar, nullptr);
  using screentest::Corner;
  using screentest::Place;
  const RECT dieAt = Corner(die->GetX(), die->GetY()), barAt = Corner(board.m_pHpBar->GetX(), board.m_pHpBar->GetY());
  std::vector<Place> places = {
      {"portrait", &board.m_bmpHead, Corner(22, 23)},
      {"count frame", &board.m_bmpCountFrame, Corner(377, 523)},
      {"count backdrop", &board.m_bmpCountBack, Corner(377, 523)},
      {"letter", &board.m_flicLetter, Corner(696, 393)},
      {"go", &board.m_tgaGo, Corner(620, 472)},
      {"die button picture 1", &board.m_abmpDieButton[0], dieAt},
      {"die button picture 2", &board.m_abmpDieButton[1], dieAt},
      {"warning mark 1", &board.m_abmpHpMark[0], barAt},
      {"warning mark 2", &board.m_abmpHpMark[1], barAt},
      {"warning bar", &board.m_bmpHpLowBar, barAt},
  };
  for (int i = 0; i < 3; ++i) {
    places.push_back({"level mark " + std::to_string(i), &board.m_abmpLevelMark[i], Corner(178 + 37 * i, 15)});
    places.push_back({"task icon " + std::to_string(i), &board.m_tgaTask[i], Corner(721, 408)});
  }
  for (int k = 0; k < 8; ++k) {
    places.push_back({"count button " + std::to_string(k), &board.m_btnCount[k], Corner(381 + 30 * k, 526), 111 + k});
    places.push_back({"step number " + std::to_string(k), &board.m_tgaStepNumber[k], Corner(671, 472)});
  }
  screentest::ExpectPlaces(places);
  EXPECT_EQ(board.m_rcLetter, (RECT{732, 418, 782, 468})) << "the letter's press area";

  struct Number {
    const char* what;
    CBitmapNumber& number;
    RECT box;
    int align;
  };
  const int centred = CBitmapNumber::ALIGN_HCENTER | CBitmapNumber::ALIGN_VCENTER;
  const Number numbers[] = {
      {"reputation", board.m_numReputation, {327, 20, 327 + 45, 40}, centred},
      {"stamina", board.m_numStamina, {407, 20, 407 + 45, 40}, centred},
      {"intelligence", board.m_numIntelligence, {487, 20, 487 + 45, 40}, centred},
      {"charm", board.m_numCharm, {567, 20, 567 + 45, 40}, centred},
      {"money", board.m_numMoney, {647, 20, 647 + 54, 40}, centred},
      {"hit points", board.m_numHp, {697, 59, 697 + 40, 59 + 18},
       CBitmapNumber::ALIGN_RIGHT | CBitmapNumber::ALIGN_VCENTER},
      {"most hit points", board.m_numMaxHp, {744, 59, 744 + 40, 59 + 18}, CBitmapNumber::ALIGN_VCENTER},
  };
  for (const Number& n : numbers) {
    screentest::ExpectPlaces({{n.what, &n.number, n.box}});
    EXPECT_EQ(n.number.GetAlign(), n.align) << n.what;
  }

  // The pointer in turn over the corners of the job area and just outside them,
  // over the die button and away from it.
  struct Hover {
    const char* what;
    POINT at;
    bool tip, go;
  };
  const POINT dieMiddle{die->GetX() + die->m_nWidth / 2, die->GetY() + die->m_nHeight / 2};
  const Hover hovers[] = {
      {"job area, top left", {165, 5}, true, false},
      {"job area, bottom right", {281, 46}, true, false},
      {"right of the job area", {282, 20}, false, false},
      {"below the job area", {200, 47}, false, false},
      {"die button", dieMiddle, false, true},
      {"away from the die button", {400, 300}, false, false},
  };
  for (const Hover& h : hovers) {
    m_pDevices->Move(h.at.x, h.at.y);
    Frames(2);
    EXPECT_EQ(board.m_tipJob.IsVisible() != 0, h.tip) << h.what;
    if (h.tip) EXPECT_EQ(board.m_tipJob.GetX() + board.m_tipJob.GetTextSize().cx, h.at.x) << h.what;
    EXPECT_EQ(board.m_tgaGo.IsVisible() != 0, h.go) << h.what;
  }
}

}  // namespace
