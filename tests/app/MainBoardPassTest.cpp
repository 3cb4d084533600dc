// The main board's passes and its life on the screen stack, played headless on the
// fixture world: a pass change that an event asks for runs under the loading screen
// of the new pass's kind; the battle screen is made by the background loader while
// the game goes on; leaving to the title keeps the board for the next game; a
// damaged slot is refused over the board.
#include <algorithm>

#include "BoardTestSupport.h"
#include "services/BackgroundLoader.h"
#include "app/FirstUI.h"
#include "app/PlayWnd.h"

namespace {

using boardtest::BoardWorld;

class MainBoardPass : public BoardWorld {
 protected:
  void SetUp() override {
    BoardWorld::SetUp();
    // The loading screen's tips of the new game's kind and of the second pass.
    support::SetResString(250, "tip new game");
    support::SetResString(251, "tip second pass");
  }
  // The number of the first run-log line from line `from` on that reads `line`;
  // -1 when none does.
  int LogLine(const std::string& line, int from) const {
    const std::vector<std::string> lines = m_Dir.LogLines();
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
      if (lines[static_cast<std::size_t>(i)] == line) return i;
    return -1;
  }
  CPlayWnd& Window() { return m_pDriver->Window(); }
};

TEST_F(MainBoardPass, AnEventsPassChangeRunsUnderTheLoadingScreen) {
  CMainProc& board = NewGame();
  EXPECT_EQ(Window().m_LoadingTip.GetText(), "tip new game") << "the new game loaded under the screen of kind 0";
  PlayTurn();
  PlayTurn();
  ASSERT_EQ(g_MainNpc.m_nBout, 2);
  g_MainNpc.m_strLetter = "a letter";
  const int before = static_cast<int>(m_Dir.LogLines().size());

  // An event asked for the second pass; the end of the turn hands it to the board,
  // which changes the pass in the next frame.
  g_strPendingPass = "Pass2";
  CheckGameEnd();
  EXPECT_EQ(g_MainNpc.m_strCurPassName, "Pass1") << "not before the next frame";
  Frames(3);

  // The loading screen opened for the pass's number, the pass was entered while it
  // showed, and it is closed again.
  const int opened = LogLine("Creat Thead successfully!", before);
  const int entered = LogLine("g_PassEventPool.LoadEventFromOneDir(Pass2) start", before);
  const int closed = LogLine("Loading End!", before);
  ASSERT_NE(opened, -1);
  EXPECT_LT(opened, entered);
  EXPECT_LT(entered, closed);
  EXPECT_EQ(Window().m_LoadingTip.GetText(), "tip second pass");
  EXPECT_EQ(Window().GetLoadingProgress(), 100);
  EXPECT_FALSE(Window().m_bLoading);
  EXPECT_FALSE(Window().IsLoadingThreadRunning());

  // The new pass: its number, events and map, the turn counter back at 0 with the
  // piece on the start square, the letter and the request gone.
  EXPECT_EQ(g_MainNpc.m_strCurPassName, "Pass2");
  EXPECT_EQ(g_MainNpc.m_nPassType, 1);
  EXPECT_EQ(g_MainNpc.m_nBout, 0);
  ASSERT_EQ(g_PassEventPool.GetEventCount(), 1);
  EXPECT_EQ(g_PassEventPool.m_aEvent[0][0]->m_strName, "Pass2 event");
  EXPECT_EQ(Text(board.m_pTxtPassTurn), "    Pass2    Turn 0");
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_qtCurGrid, g_pMap->GetStartNode());
  EXPECT_TRUE(g_MainNpc.m_strLetter.empty());
  EXPECT_TRUE(g_strPendingPass.empty());

  // Play goes on on the new pass.
  PlayTurn();
  EXPECT_EQ(g_MainNpc.m_nBout, 1);
}

TEST_F(MainBoardPass, TheBattleScreenIsMadeInTheBackgroundAndASecondCreateChangesNothing) {
  CMainProc& board = MakeBoard();
  ASSERT_NE(board.m_pdlgFight, nullptr);
  g_BackgroundLoader.WaitForWindow(board.m_pdlgFight);
  EXPECT_TRUE(board.m_pdlgFight->m_bCreated.load());
  const auto creations = [&] {
    const std::string log = m_Dir.Log();
    std::size_t n = 0;
    for (std::size_t at = log.find("Begin CDXFightDialog2::Create()"); at != std::string::npos;
         at = log.find("Begin CDXFightDialog2::Create()", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(creations(), 1u);
  EXPECT_EQ(board.m_pdlgFight->GetID(), 1);

  CDXFightDialog2* battle = board.m_pdlgFight;
  C_BaseWnd* name = board.m_pTxtName;
  EXPECT_TRUE(board.Create(0, nullptr, 0, 0));
  EXPECT_EQ(board.m_pdlgFight, battle);
  EXPECT_EQ(board.m_pTxtName, name);
  EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 0) << "nothing queued again";
  EXPECT_EQ(creations(), 1u);
}

TEST_F(MainBoardPass, LeavingToTheTitleKeepsTheBoard) {
  CMainProc& board = NewGame();
  board.LeaveToTitle();
  Frames(2);
  ASSERT_NE(dynamic_cast<C_First_UI*>(g_DialogList.GetTop()), nullptr);
  EXPECT_EQ(g_pMainProc, &board) << "the board stays for the next game";
  C_BaseWnd* title = g_DialogList.GetTop();
  g_DialogList.m_List.clear();
  delete title;
}

// A damaged slot chosen in the system dialog's load is refused with one box over the
// board, without a loading screen, and the game goes on as it was.
TEST_F(MainBoardPass, ADamagedSlotIsRefusedOverTheBoard) {
  CMainProc& board = NewGame();
  g_MainNpc.m_nBout = 3;
  const int before = static_cast<int>(m_Dir.LogLines().size());
  plat::CreateFolder("save");
  ASSERT_TRUE(plat::WriteFileAtomic(CGameDoc::GetSlotPath(3), std::vector<std::uint8_t>(300, 0xA5)));
  support::SetResString(221, "Not loaded.");
  support::SetResString(222, "See %s about %s.");
  ShownMessages().clear();
  board.LoadGame(3);
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "Not loaded.\nSee RunLog.txt about .\\save\\sav3.sav.");
  EXPECT_EQ(LogLine("Creat Thead successfully!", before), -1) << "no loading screen";
  EXPECT_EQ(g_MainNpc.m_nBout, 3);
  Frames(2);
  EXPECT_EQ(g_DialogList.GetBottom(), &board);
  EXPECT_FALSE(Window().m_bLoading);
}

// A load the game refuses changes nothing: the board's next pass entry loads that
// pass's events as it would have without the attempt.
TEST_F(MainBoardPass, ARefusedLoadLeavesTheNextPassEntryWhole) {
  CMainProc& board = NewGame();
  plat::CreateFolder("save");
  ASSERT_TRUE(plat::WriteFileAtomic(CGameDoc::GetSlotPath(3), std::vector<std::uint8_t>(300, 0xA5)));
  board.LoadGame(3);
  EXPECT_EQ(g_bPassEventsRestored, 0) << "no events were restored";
  Frames(2);

  g_strPendingPass = "Pass2";
  CheckGameEnd();
  Frames(3);
  EXPECT_EQ(g_MainNpc.m_strCurPassName, "Pass2");
  ASSERT_EQ(g_PassEventPool.GetEventCount(), 1);
  EXPECT_EQ(g_PassEventPool.m_aEvent[0][0]->m_strName, "Pass2 event");
}

}  // namespace
