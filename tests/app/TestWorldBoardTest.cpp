// The main board on the test world: the whole world written into the program
// folder and its own resource library loaded, then the game data, a new game on
// the board built from the world's layout, and a turn played with a seeded die.
#include "BoardTestSupport.h"

#include <algorithm>

#include "app/InputTextDlg.h"
#include "data/LanguageText.h"
#include "app/PlayWnd.h"
#include "data/Switch.h"
#include "app/GridScreens.h"
#include "event/TalkDialog.h"
#include "fixtures/CharacterArt.h"
#include "map/Chip.h"
#include "services/WorkSkillEffect.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/SquaresWorld.h"
#include "fixtures/TestWorld.h"
#include "platform/KeyCodes.h"
#include "platform/Sync.h"
#include "support/TextTyping.h"
#include "support/WorldRun.h"
#include "ui/DXMessageBox.h"

namespace {

class TestWorldBoard : public boardtest::SuiteTestWorld {
 protected:
  // The world has the message box's pictures, so the board's boxes run: a player
  // closes each with the Return key.
  void SetUp() override {
    SuiteTestWorld::SetUp();
    m_pDriver->SetBeforeFrame([this](int) {
      if (m_bReturnDown) {
        m_pDevices->ReleaseKey(DIK_RETURN);
        m_bReturnDown = false;
      } else if (dynamic_cast<CDXMessageBox*>(g_DialogList.GetTop())) {
        m_pDevices->PressKey(DIK_RETURN);
        m_bReturnDown = true;
      }
    });
  }

  // How many squares of the ring the piece stands from the start.
  static int SquaresFromStart() {
    const auto& nodes = g_pMap->m_apNode;
    const auto at = std::find_if(nodes.begin(), nodes.end(),
                                 [](const auto& n) { return n.get() == g_FSGroup.GetAt(0)->m_qtCurGrid; });
    if (at == nodes.end()) return -1;
    const int index = static_cast<int>(at - nodes.begin());
    return std::min(index, static_cast<int>(nodes.size()) - index);
  }

  // Runs frames until the piece stands still; false when it did not in time.
  bool PieceStands() {
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    return !g_bPieceBusy;
  }

  bool m_bReturnDown = false;
};

TEST_F(TestWorldBoard, ANewGameBuildsTheBoardFromTheWorldAndPlaysTurnOne) {
  CMainProc& board = NewGame();

  // The board is built from the world's dialog 0, with the world's texts.
  EXPECT_EQ(board.m_pHpBar, board.GetControl(CMainProc::IDC_HPBAR));
  EXPECT_EQ(Text(board.m_pTxtName), "Hero");
  EXPECT_EQ(Text(board.m_pTxtPassTurn), "    Pass1    Turn 0");
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "Welcome!");
  // The first pass's map, its events and its music.
  ASSERT_NE(g_pMap, nullptr);
  EXPECT_EQ(g_pMap->GetNodeCount(), fixtures::kTestWorldRingSquares);
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_qtCurGrid, g_pMap->GetStartNode());
  ASSERT_EQ(g_PassEventPool.GetEventCount(), 1);
  EXPECT_EQ(g_PassEventPool.m_aEvent[0][0]->m_strName, "Pass1 event");
  EXPECT_TRUE(plat::FileExists(m_Dir.Host("sound/music/pass1.mp3")));
  // The layout's bar of hit points is on the screen.
  const RECT& hp = fixtures::kBoardHpBar;
  EXPECT_EQ(Pixel(hp.left + 45, hp.top + 5), Colour(fixtures::kBoardHpColour));

  // The piece appears on the start square with the change effect; the die waits
  // until it stands.
  ASSERT_TRUE(PieceStands());

  // A seeded die: the count thrown is the generator's next draw, the piece walks as
  // many squares round the ring, and turn 1 ends there.
  plat::srand(11);
  const int expected = plat::rand() % 8 + 1;
  plat::srand(11);
  EXPECT_EQ(PlayTurn(), expected);
  EXPECT_EQ(g_MainNpc.m_nBout, 1);
  EXPECT_EQ(SquaresFromStart(), expected);
  EXPECT_EQ(GetSwitchByName(fixtures::kBoardSquareSwitch), 1) << "the square event beside the start fired";
  EXPECT_EQ(Text(board.m_pTxtPassTurn), "    Pass1    Turn 1");
  EXPECT_TRUE(plat::FileExists(m_Dir.Host("save/AutoSave.sav")));
}

// F11 on the board opens the access-code prompt at the end of the frame; the code
// typed into it turns the cheat mode on.
TEST_F(TestWorldBoard, F11OpensTheCheatPrompt) {
  constexpr int kKeyF11 = 87;
  NewGame();
  ASSERT_TRUE(PieceStands());
  g_docGame.m_bCheat = 0;
  g_szCheatCode[0] = 0;
  int promptFrames = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    if (!dynamic_cast<CInputTextDlg*>(GetTopDialog())) return;
    if (++promptFrames == 1) support::TypeText(g_docGame.GetCheatCode());
    if (promptFrames == 3) plat::MainThreadQueue().Post(nullptr, WM_KEYDOWN, 0x0D, 1);  // Enter: OK
  });
  m_pDevices->PressKey(kKeyF11);
  Frames(3);
  m_pDevices->ReleaseKey(kKeyF11);
  Frames(1);
  EXPECT_GE(promptFrames, 3) << "the prompt ran";
  EXPECT_EQ(g_bCheatPrompt, 0);
  EXPECT_EQ(std::string(g_szCheatCode), g_docGame.GetCheatCode());
  EXPECT_EQ(g_docGame.m_bCheat, 1);
  g_szCheatCode[0] = 0;
}

// A talk box over the board covers the bar below the map: the speaker's name
// under the head shows on the box, not over the board's pass and turn line.
TEST_F(TestWorldBoard, TheTalkBoxCoversTheTurnLineUnderTheSpeakersName) {
  NewGame();
  ASSERT_TRUE(PieceStands());
  Frames(2);
  const auto board = m_pDriver->CapturePrimary();
  CPeople_Talk talk;
  talk.m_strSpeaker = "Stranger";
  talk.m_strText = "Hello.";
  int frame = 0, boardShows = 0, checked = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    if (++frame == 4) {
      const auto shown = m_pDriver->CapturePrimary();
      const RECT name = *g_TalkDialog.GetNameLabel().GetRect();
      for (int y = name.top; y < name.bottom; ++y)
        for (int x = name.left; x < name.right; ++x, ++checked) boardShows += shown->Row(y)[x] == board->Row(y)[x];
    }
    if (frame == 6) m_pDevices->Press();
    if (frame == 7) m_pDevices->Release();
  });
  g_TalkDialog.AddTalk(&talk);
  m_pDriver->SetBeforeFrame(nullptr);
  EXPECT_GT(checked, 0);
  EXPECT_EQ(boardShows, 0);
}

// A throw of one stops beside the start on the shop walk; the piece walks in it to
// the "Door" and is back on the board, standing on its square: where the board
// stands a piece on that square, and drawn there.
TEST_F(TestWorldBoard, AfterTheShopWalksDoorThePieceStandsOnItsSquare) {
  NewGame();
  ASSERT_TRUE(PieceStands());
  // The shop walk runs inside the turn: the player clicks its door once it is up
  // and the piece stands in it. Boxes are closed with Return as before.
  int idleFrames = 0, doorPhase = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    if (m_bReturnDown) {
      m_pDevices->ReleaseKey(DIK_RETURN);
      m_bReturnDown = false;
      return;
    }
    if (dynamic_cast<CDXMessageBox*>(g_DialogList.GetTop())) {
      m_pDevices->PressKey(DIK_RETURN);
      m_bReturnDown = true;
      return;
    }
    auto* shop = dynamic_cast<CShopGrid*>(GetTopDialog());
    const bool idle = shop && shop->m_bMapActive && !g_bPieceBusy && g_FSGroup.GetAt(0)->m_nMoveMode == MOVE_STAND;
    if (doorPhase == 0 && (!idle || ++idleFrames < 4)) return;
    if (doorPhase == 0) m_pDevices->Move(Centre(fixtures::kShopAreas[0]).x, Centre(fixtures::kShopAreas[0]).y);
    if (doorPhase == 1) m_pDevices->Press();
    if (doorPhase == 2) m_pDevices->Release();
    ++doorPhase;
  });
  plat::srand(3);  // the next draw throws a one
  ClickDie();
  ASSERT_TRUE(FinishTurn(0));
  m_pDriver->SetBeforeFrame(nullptr);
  EXPECT_GE(doorPhase, 3) << "the door was clicked in the shop walk";
  EXPECT_EQ(GetTopDialog(), m_pBoard);
  EXPECT_EQ(SquaresFromStart(), 1);

  CFloatSprite& piece = *g_FSGroup.GetAt(0);
  ASSERT_NE(piece.m_qtCurGrid, nullptr);
  const ZRGrid& square = *piece.m_qtCurGrid->pGrid;
  const auto xy = [](POINT p) { return std::pair<LONG, LONG>(p.x, p.y); };
  EXPECT_EQ(xy(piece.ItemPos()), xy(POINT{square.m_nX, square.m_nY + 57})) << "the piece's foot on its square";
  ASSERT_NE(piece.m_pCurAnim, nullptr);
  const auto at = [&piece] { return std::pair<int, int>(piece.m_pCurAnim->GetX(), piece.m_pCurAnim->GetY()); };
  const auto drawn = at();
  piece.UpdateLook(g_pMap);  // where the board puts a piece standing there
  EXPECT_EQ(drawn, at()) << "the piece drawn on its square";
}


// Passing the work square raises a smith's work, and the bonuses it brings each
// come in a pop-up inside the piece's walk: on the screen (the frames presented,
// not only drawn) each pop-up shows its skill's picture and the portrait from its
// first drawn frame on, as long as it waits for the click.
TEST_F(TestWorldBoard, TheBonusPopUpsOfAWorkRaisedInPassingShowOnTheScreen) {
  NewGame();
  ASSERT_TRUE(PieceStands());
  constexpr int kSmith = 4;
  for (auto& w : g_MainNpc.m_apWorkData) w->m_bEnabled = 1;
  g_MainNpc.ChangeWork(kSmith);
  g_MainNpc.SetCurrentWorkLevel(1);
  for (int& need : g_ZR5Data.m_apWork[kSmith]->m_anRequire[1]) need = 0;
  // The bonuses of the raise: the attribute skills 0, 2 and 4.
  for (int skill : {0, 2, 4}) SkillCurrent(*g_MainNpc.m_aWorkSkillData[static_cast<std::size_t>(skill)]) = 1;
  ASSERT_TRUE(g_MainNpc.CanUpgradeWork());
  int workSquare = 0;
  for (const fixtures::TestWorldSquare& square : fixtures::TestWorldSquares())
    if (square.kind == GRIDTYPE_WORK) workSquare = square.count;
  ASSERT_GT(workSquare, 0);

  std::vector<int> skillsShown;
  std::string unseen;  // the first frame on the screen without the pop-up
  int framesLookedAt = 0, age = 0, otherAge = 0;
  std::size_t calls = 0;
  const C_BaseWnd* other = nullptr;
  m_pDriver->SetBeforeFrame([&](int) {
    C_BaseWnd* top = GetTopDialog();
    auto* popup = dynamic_cast<C_Common_WorkSkill_UI_1*>(top);
    if (!popup) {
      // What else the square brings (the level-up, the certificate, the pay, the
      // job list the walk stops on) is ended after a few frames.
      otherAge = top == other ? otherAge + 1 : 0;
      other = top;
      auto* dialog = dynamic_cast<C_DXDialog*>(top);
      if (top != m_pBoard && dialog && otherAge == 3) dialog->EndDialog(-1);
      return;
    }
    if (WorkSkillEffectCalls().size() != calls) {
      calls = WorkSkillEffectCalls().size();
      age = 0;
      skillsShown.push_back(WorkSkillEffectCalls().back().skill);
    }
    // Before the pop-up's first frame the screen shows what stood there.
    if (age++ == 0) return;
    ++framesLookedAt;
    const ::testing::AssertionResult seen = support::SkillPopupShown(*popup, skillsShown.back());
    if (!seen && unseen.empty()) unseen = std::string(seen.message()) + " in frame " + std::to_string(age - 1);
  });
  // The piece two squares past the work square, facing back over it; a throw of two.
  CFloatSprite& piece = *g_FSGroup.GetAt(0);
  QUARTERTREE* from = g_pMap->m_apNode[static_cast<std::size_t>(workSquare + 1)].get();
  QUARTERTREE* work = g_pMap->m_apNode[static_cast<std::size_t>(workSquare)].get();
  piece.SetCurrentGrid(from, g_pMap);
  for (int d = 0; d < 4; ++d)
    if (from->apLink[d] == work) piece.m_nDir = d;
  piece.UpdateLook(g_pMap);
  Frames(2);
  plat::srand(support::ThrowSeed(2));
  ClickDie();
  EXPECT_TRUE(FinishTurn(0));
  m_pDriver->SetBeforeFrame(nullptr);
  EXPECT_EQ(SquaresFromStart(), workSquare - 1) << "the walk passed the work square";
  EXPECT_EQ(skillsShown, (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(unseen, "");
  EXPECT_GT(framesLookedAt, 3 * 40) << "each pop-up looked at as it slides and waits";
}

}  // namespace
