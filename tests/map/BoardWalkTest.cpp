// The player's piece on the board, in the headless driver with virtual time: the
// walk with its steps, time and reports, forks, dead ends, the teleport and the
// jumps, and the ends of a walk that has nowhere to go.
#include "BoardTestSupport.h"
#include "fixtures/CharacterArt.h"
#include "fixtures/GameTables.h"
#include "map/DirChooseDlg.h"
#include "map/MapGeometry.h"
#include "platform/System.h"
#include "support/SkillPopupScript.h"

namespace {

using maptest::P;
using maptest::PieceReport;

class BoardWalk : public maptest::BoardWorld {};

LPARAM KindOf(CZRMap& map, int square) {
  return reinterpret_cast<LPARAM>(map.FindNodeBySquareId(square)->pGrid->m_pGrid);
}

TEST_F(BoardWalk, AWalkOfThreeSquaresTakesFifteenStepsAHopAndReportsAsItGoes) {
  LoadAndPlace();
  CFloatSprite& piece = Piece();
  ASSERT_EQ(piece.m_qtCurGrid, Node(1)) << "the start square";
  ASSERT_EQ(piece.m_nDir, DIR_DOWNRIGHT) << "its only way";
  ASSERT_EQ(P(piece.ItemPos()), std::make_pair(300, 357));

  Walk(3);
  EXPECT_EQ(g_bPieceBusy, 1);
  EXPECT_EQ(piece.m_nMoveMode, MOVE_BOARD);
  EXPECT_FALSE(m_pMap->m_bScrollEnabled) << "no scrolling by the player while the piece walks";
  Frames(14);
  EXPECT_NE(P(piece.ItemPos()), std::make_pair(357, 388));
  Frames(1);
  EXPECT_EQ(P(piece.ItemPos()), std::make_pair(357, 388)) << "15 steps, 375 ms, land the hop";
  EXPECT_EQ(piece.m_qtCurGrid, Node(1)) << "the square is reached at the next step";
  Frames(33);
  EXPECT_EQ(piece.m_qtCurGrid, Node(4));
  EXPECT_EQ(g_bPieceBusy, 0) << "the walk ended at step 48";
  EXPECT_EQ(piece.m_nMoveMode, MOVE_STAND);
  Frames(1);

  // Counted squares send the steps left to the board; square B (type 4) is
  // reported as passed; the stop comes one step after the last hop.
  const std::vector<PieceReport> expected = {
      {MSG_BOARD_STEPS, 2, 0, 16},
      {MSG_BOARD_STEPS, 1, 0, 32},
      {MSG_BOARD_PASSED, 2, KindOf(*m_pMap, 3), 32},
      {MSG_BOARD_STEPS, 0, 0, 48},
      {MSG_BOARD_ARRIVED, 4, KindOf(*m_pMap, 4), 49},
  };
  EXPECT_EQ(m_Board.m_aReport, expected);
  EXPECT_EQ(P(piece.ItemPos()), std::make_pair(471, 450));
  EXPECT_TRUE(m_pMap->m_bScrollEnabled);
  Frames(5);
  EXPECT_EQ(m_Board.m_aReport.size(), expected.size()) << "one arrival";
}

TEST_F(BoardWalk, FrameTimeOfAnyLengthMakesOneStepPer25Ms) {
  LoadAndPlace();
  Walk(1);
  // 16 steps end the hop: 400 ms in frames of 40 ms, 10 of them.
  m_pDriver->RunFrames(9, 40);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(1));
  m_pDriver->RunFrame(40);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(2));
}

TEST_F(BoardWalk, AtTheForkOnlyTheWaysOnShowAndTheClickedOneIsTaken) {
  maptest::WriteArrows(m_Dir.Path());
  UseMouse();
  LoadAndPlace();
  int seenMask = -1, modeWhileOpen = -1, framesOpen = 0;
  bool arrowsRight = false;
  m_pDriver->SetBeforeFrame([&](int) {
    auto* dlg = dynamic_cast<CDXDirChooseDlg*>(g_DialogList.GetTop());
    if (!dlg) return;
    // The button takes a press and, a frame later, a release; a click it does not
    // take must fail the test rather than leave the fork open for ever.
    if (++framesOpen == 2) m_pDevices->Release();
    if (framesOpen > 10) dlg->EndDialog(0);
    if (framesOpen != 1) return;
    seenMask = dlg->GetMask();
    modeWhileOpen = Piece().m_nMoveMode;
    // The arrows stand around the square's point on the screen.
    POINT anchor;
    m_pMap->MapToScreen(&anchor, POINT{471, 393});
    arrowsRight = P(dlg->GetAnchor()) == P(anchor) && !dlg->GetArrow(DIR_UPLEFT) && !dlg->GetArrow(DIR_DOWNLEFT) &&
                  dlg->GetArrow(DIR_UPRIGHT) && dlg->GetArrow(DIR_DOWNRIGHT) && dlg->GetButton(DIR_UPRIGHT) &&
                  !dlg->GetButton(DIR_UPLEFT);
    const POINT way = CDXDirChooseDlg::WayPosition(dlg->GetAnchor(), DIR_DOWNRIGHT);
    m_pDevices->Move(way.x + 10, way.y + 10);
    m_pDevices->Press();
  });
  Walk(4);
  Frames(48 + 64);
  EXPECT_LE(framesOpen, 3) << "the released click on the down-right button chose the way";
  EXPECT_EQ(seenMask, (1 << DIR_UPRIGHT) | (1 << DIR_DOWNRIGHT)) << "not the way back";
  EXPECT_EQ(modeWhileOpen, MOVE_STAND);
  EXPECT_TRUE(arrowsRight);
  EXPECT_EQ(g_DialogList.GetTop(), &m_Board);
  // Down-right: square D (type 15) is neither counted nor reported; F ends the walk.
  EXPECT_EQ(Piece().m_qtCurGrid, Node(6));
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const PieceReport& r : m_Board.m_aReport) got.push_back({r.msg, r.w});
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{MSG_BOARD_STEPS, 3},
                                                       {MSG_BOARD_STEPS, 2},
                                                       {MSG_BOARD_PASSED, 2},
                                                       {MSG_BOARD_STEPS, 1},
                                                       {MSG_BOARD_STEPS, 0},
                                                       {MSG_BOARD_ARRIVED, 6}}));
}

TEST_F(BoardWalk, ADeadEndWithStepsLeftTurnsThePieceBack) {
  LoadAndPlace(7, DIR_UPRIGHT);  // square E, facing G
  Walk(3);
  Frames(16);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(8));
  EXPECT_EQ(Piece().m_nDir, DIR_DOWNLEFT) << "G leads nowhere on: back the way it came";
  EXPECT_EQ(Piece().m_nMoveMode, MOVE_BOARD);
  Frames(40);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(4)) << "G, E, C";
  std::vector<WPARAM> steps;
  for (const PieceReport& r : m_Board.m_aReport)
    if (r.msg == MSG_BOARD_STEPS) steps.push_back(r.w);
  EXPECT_EQ(steps, (std::vector<WPARAM>{2, 1, 0}));
  EXPECT_EQ(m_Board.m_aReport.back().msg, MSG_BOARD_ARRIVED);
}

TEST_F(BoardWalk, WithOneStepLeftThePieceStopsAndFacesItsOnlyWayOn) {
  LoadAndPlace(1, DIR_DOWNRIGHT);
  Walk(1);
  Frames(17);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(2));
  EXPECT_EQ(Piece().m_nDir, DIR_DOWNRIGHT) << "A's one way on, toward B";
  EXPECT_EQ(ReportMessages(), (std::vector<UINT>{MSG_BOARD_STEPS, MSG_BOARD_ARRIVED}));
}

TEST_F(BoardWalk, AWalkThatCannotLeaveItsSquareEndsThere) {
  // The lone square L has no link: the walk ends at once with its arrival, and
  // the piece is free again.
  LoadAndPlace(9, DIR_UPLEFT);
  Walk(3);
  EXPECT_EQ(g_bPieceBusy, 0);
  EXPECT_TRUE(m_pMap->m_bScrollEnabled);
  Frames(2);
  ASSERT_EQ(ReportMessages(), (std::vector<UINT>{MSG_BOARD_ARRIVED}));
  EXPECT_EQ(m_Board.m_aReport[0].w, 9u);
  EXPECT_EQ(Piece().m_nMoveMode, MOVE_STAND);

  // Without a square the walk does not start.
  Piece().m_qtCurGrid = nullptr;
  Walk(2);
  EXPECT_EQ(Piece().m_nMoveMode, MOVE_STAND);
  Piece().m_qtCurGrid = Node(9);
  Walk(0);
  EXPECT_EQ(Piece().m_nMoveMode, MOVE_STAND);
  const std::vector<std::string> log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "CFloatSprite::Run(2):m_qtCurGrid==NULL"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "CFloatSprite::Run(0)"), log.end());
}

TEST_F(BoardWalk, ATeleportOntoItsOwnSquareEndsTheTurnWithoutASquare) {
  LoadAndPlace();
  Piece().JumpToGrid(Piece().m_qtCurGrid, m_pMap.get());
  EXPECT_EQ(g_bPieceBusy, 1);
  EXPECT_EQ(Piece().m_nEffectState, 1);
  Frames(4);
  EXPECT_EQ(ReportMessages(), (std::vector<UINT>{MSG_BOARD_JUMPED}));
  EXPECT_EQ(g_bPieceBusy, 0);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(1));

  // Onto another square: the piece is there and arrives, marked as a teleport.
  m_Board.m_aReport.clear();
  Piece().JumpToGrid(Node(8), m_pMap.get());
  Frames(5);
  ASSERT_EQ(ReportMessages(), (std::vector<UINT>{MSG_BOARD_ARRIVED}));
  EXPECT_EQ(m_Board.m_aReport[0].w, 0x10000u | 8);
  EXPECT_EQ(P(Piece().ItemPos()), std::make_pair(585, 388));
  EXPECT_EQ(Piece().m_nDir, DIR_DOWNLEFT) << "G's one way";
}

TEST_F(BoardWalk, TheBonusWalkIsOfferedOnEverySecondArrival) {
  // Work skill 16 at value 1.
  while (g_ZR5Data.m_apWorkSkill.size() <= 16) g_ZR5Data.m_apWorkSkill.push_back(std::make_unique<CWorkSkillInfor>());
  g_ZR5Data.m_apWorkSkill[16]->m_anValue[0] = 1;
  g_ZR5Data.m_apWorkSkill[16]->m_strExtra = fixtures::WorkSkillPicturePath(16);
  while (g_ZR5Data.m_apWork.size() <= static_cast<std::size_t>(g_MainNpc.GetIndex()))
    g_ZR5Data.m_apWork.push_back(fixtures::MakeWork(static_cast<int>(g_ZR5Data.m_apWork.size())));
  g_MainNpc.m_aWorkSkillData.clear();
  for (int i = 0; i <= 16; ++i) g_MainNpc.m_aWorkSkillData.push_back(std::make_unique<CWorkSkillData>());
  SkillCurrent(*g_MainNpc.m_aWorkSkillData[16]) = 1;
  g_MainNpc.m_aWorkSkillData[16]->m_byLevel = 1;
  // The first offer is taken (its first icon), the next declined (the second).
  fixtures::WriteCharacterArt(m_Dir.Path());
  UseMouse();
  support::SkillPopupScript answers(*m_pDevices, {0, 1});
  m_pDriver->SetBeforeFrame([&answers](int) { answers.Step(); });
  LoadAndPlace();

  Walk(1);
  Frames(17 + 17);  // to A, the offer taken: on to B
  EXPECT_EQ(Piece().m_qtCurGrid, Node(3));
  Walk(1);
  Frames(17);  // to C: offered again, closed
  EXPECT_EQ(Piece().m_qtCurGrid, Node(4));
  const WorkSkillEffectCall offer{16, 1, g_MainNpc.GetIndex(), 0, 1};
  EXPECT_EQ(WorkSkillEffectCalls(), (std::vector<WorkSkillEffectCall>{offer, offer}));
  EXPECT_EQ(answers.Popups(), 2);
  m_pDriver->SetBeforeFrame(nullptr);
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const PieceReport& r : m_Board.m_aReport) got.push_back({r.msg, r.w});
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{MSG_BOARD_STEPS, 0},
                                                       {MSG_BOARD_STEPS, 0},
                                                       {MSG_BOARD_ARRIVED, 3},
                                                       {MSG_BOARD_STEPS, 0},
                                                       {MSG_BOARD_ARRIVED, 4}}));
  g_ZR5Data.m_apWorkSkill.clear();
  g_MainNpc.m_aWorkSkillData.clear();
}

TEST_F(BoardWalk, LinksOfTheLastSquareJumpThePieceOn) {
  // G leads to item 30, whose link lands on A; E (type 7) leads to the lone square L.
  auto board = fixtures::ForkBoard();
  board.mapName = "jump.map";
  board.map.squares[7].hasLink = true;  // G
  board.map.squares[7].linkKind = LINK_ITEM;
  board.map.squares[7].linkTarget = 30;
  board.map.squares[6].hasLink = true;  // E
  board.map.squares[6].linkKind = LINK_SQUARE;
  board.map.squares[6].linkTarget = 9;
  board.map.items = {{30, 0x20000, {700, 300}, {680, 260}, {0, 0}, true, 0, 0, 2}};
  WriteBoard(board);

  LoadAndPlace(7, DIR_UPRIGHT, "jump.map");  // E, facing G
  Walk(1);
  Frames(17);
  EXPECT_EQ(Piece().m_nMoveMode, MOVE_TO_ITEM) << "the walk stops on G and jumps to the item";
  EXPECT_EQ(g_bPieceBusy, 1);
  for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
  Frames(3);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(2)) << "landed on A";
  EXPECT_EQ(P(Piece().ItemPos()), std::make_pair(357, 388));
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const PieceReport& r : m_Board.m_aReport) got.push_back({r.msg, r.w});
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{MSG_BOARD_STEPS, 0}, {MSG_BOARD_ARRIVED, 2}}));

  // A teleport onto E (type 7) follows its square link on to L.
  m_Board.m_aReport.clear();
  Piece().JumpToGrid(Node(7), m_pMap.get());
  for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
  Frames(3);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(9));
  ASSERT_EQ(ReportMessages(), (std::vector<UINT>{MSG_BOARD_ARRIVED}));
  EXPECT_EQ(m_Board.m_aReport[0].w, 9u);
}

TEST_F(BoardWalk, ASquareScreenBorrowsThePieceAndGivesItBack) {
  LoadAndPlace();
  CFloatSprite& piece = Piece();
  CFloatSpirit* spirit = m_pMap->AddSpirit(2);
  spirit->SetOwner(0, m_pMap.get());
  ZRSprite* boardItem = piece.m_pItem;
  const int boardDir = piece.m_nDir;
  piece.SaveBoardState();
  EXPECT_EQ(piece.m_pSpirit, nullptr);
  ZRSprite roomItem;
  piece.BindItem(&roomItem);
  piece.m_nDir = DIR8_LEFT;
  g_rcMapClip = RECT{0, 0, 800, 600};
  g_bHandCursor = 1;

  piece.RestoreBoardState();
  EXPECT_EQ(piece.m_pItem, boardItem);
  EXPECT_EQ(piece.m_nDir, boardDir);
  EXPECT_EQ(piece.m_pSpirit, spirit);
  EXPECT_EQ(piece.m_pSavedItem, nullptr);
  EXPECT_EQ(g_bHandCursor, 0);
  EXPECT_TRUE(EqualRect(&g_rcMapClip, &g_MapViewRect));
}

TEST_F(BoardWalk, ThePieceIsSentToASquareOfAType) {
  LoadAndPlace();
  Piece().JumpToGridType(7, m_pMap.get());
  EXPECT_EQ(Piece().m_qtCurGrid, Node(7));
  EXPECT_EQ(P(Piece().ItemPos()), std::make_pair(528, 419));
  plat::ClearMessageBoxLog();
  Piece().JumpToGridType(9, m_pMap.get());
  EXPECT_EQ(Piece().m_qtCurGrid, Node(7)) << "no square of that type: the piece stays";
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_NE(plat::MessageBoxLog()[0].find("There is not any special grid on the map!!!"), std::string::npos);
}

TEST_F(BoardWalk, ALinkThatLeadsNowhereEndsTheWalk) {
  auto board = fixtures::ForkBoard();
  board.mapName = "broken.map";
  board.map.squares[7].hasLink = true;  // G: an item that does not exist
  board.map.squares[7].linkKind = LINK_ITEM;
  board.map.squares[7].linkTarget = 99;
  WriteBoard(board);
  LoadAndPlace(7, DIR_UPRIGHT, "broken.map");
  Walk(1);
  Frames(18);
  EXPECT_EQ(g_bPieceBusy, 0);
  EXPECT_EQ(Piece().m_qtCurGrid, Node(8));
  EXPECT_EQ(ReportMessages(), (std::vector<UINT>{MSG_BOARD_STEPS, MSG_BOARD_ARRIVED}));
}

}  // namespace
