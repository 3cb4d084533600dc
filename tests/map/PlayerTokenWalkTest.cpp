// The piece's looks and its walk in a square map: which animation and shadow a
// direction shows, the idle turns of a person's piece, the look change, and the
// walk along a searched path to a clicked cell.
#include <gtest/gtest.h>

#include <set>

#include "CellMapSupport.h"
#include "support/MapTestSupport.h"
#include "data/MainNpcData.h"
#include "data/NpcData.h"
#include "fixtures/FrameFileWriter.h"
#include "fixtures/GameTables.h"
#include "map/FSGroup.h"
#include "map/MapGeometry.h"
#include "platform/Rand.h"

namespace {

class Pieces : public maptest::MapWorld {
 protected:
  void TearDown() override {
    g_FSGroup.m_bPlayerShown = 0;
    g_bPieceReporting = 0;
    g_pClickedItem = nullptr;
    g_pRoomMap = nullptr;
    FreeSpriteData();
    MapWorld::TearDown();
  }
  // A frame file of one frame, delay ms a frame.
  void WriteLook(const std::string& name, int frames = 1) {
    fixtures::TglFile tgl =
        fixtures::TglFromPictures(std::vector<fixtures::ArgbPicture>(frames, fixtures::ArgbPicture::Filled(8, 8, 0xFF808080)));
    tgl.delay = 25;
    fixtures::WriteHostFile(m_Dir.Host(name), fixtures::Tgl(tgl));
  }
};

// A square map of walkable cells, the screen being the map.
class SquareMap : public maptest::BlockedCellMap {
 public:
  using BlockedCellMap::BlockedCellMap;
  void PointToCell(POINT* out, POINT p) override { *out = PixelToCell(p.x, p.y); }
  void ScrollBy(POINT* out, int dx, int dy) override {
    m_aScroll.push_back({dx, dy});
    *out = POINT{dx, dy};
  }
  SIZE GetMapSize() override { return SIZE{1000, 600}; }
  std::vector<std::pair<int, int>> m_aScroll;
};

POINT CellCentre(int column, int row) {
  const POINT p = CellToPixel(column, row);
  return POINT{p.x + 32, p.y + 16};
}

std::pair<int, int> TokenPair(POINT p) { return {p.x, p.y}; }

TEST_F(Pieces, EachDirectionShowsItsLookOverItsShadow) {
  for (int i = 0; i < 12; ++i)
    fixtures::WriteHostFile(m_Dir.Host("Data/Shadow/" + std::to_string(i) + ".bmp"),
                            fixtures::MapPictureBytes({"", 10, 4, RGB(9, 9, 9)}));
  InitSpriteData();
  CZRMap map;
  // The item outlives the piece bound to it: a piece going away lets go of its item.
  ZRSprite item;
  CFloatSprite piece;
  piece.BindItem(&item);
  struct Case {
    int dir, move, phase;
    int group, look;  // the look animation, or group -1 and look the jump slot
    BOOL mirrored;
    bool screenClip;
  };
  const Case cases[] = {
      {0, MOVE_STAND, JUMP_NONE, 0, 0, FALSE, false}, {1, MOVE_STAND, JUMP_NONE, 2, 0, TRUE, false},
      {2, MOVE_BOARD, JUMP_NONE, 1, 1, FALSE, false}, {3, MOVE_BOARD, JUMP_NONE, 3, 1, TRUE, false},
      {4, MOVE_STAND, JUMP_NONE, 0, 2, FALSE, true},  {5, MOVE_STAND, JUMP_NONE, 2, 2, TRUE, true},
      {6, MOVE_PATH, JUMP_NONE, 1, 4, FALSE, true},   {7, MOVE_PATH, JUMP_NONE, 3, 4, TRUE, true},
      {8, MOVE_STAND, JUMP_NONE, 0, 3, FALSE, true},  {9, MOVE_STAND, JUMP_NONE, 2, 3, TRUE, true},
      {10, MOVE_STAND, JUMP_NONE, 0, 5, FALSE, true}, {11, MOVE_STAND, JUMP_NONE, 0, 6, FALSE, true},
      // Jumping on the board: the phase's picture of the direction.
      {0, MOVE_TO_NODE, JUMP_TAKEOFF, -1, 0, FALSE, false}, {1, MOVE_TO_NODE, JUMP_AIR, -1, 2, TRUE, false},
      {2, MOVE_TO_ITEM, JUMP_LANDING, -1, 1, FALSE, false}, {3, MOVE_TO_ITEM, JUMP_AIR, -1, 3, TRUE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    piece.m_nDir = c.dir;
    piece.m_nMoveMode = c.move;
    piece.m_nJumpPhase = c.phase;
    piece.UpdateLook(&map);
    C_DXPlayer* want = c.group >= 0 ? &piece.LookAnim(c.group, c.look) : &piece.JumpAnim(c.phase, c.look);
    EXPECT_EQ(piece.GetCurrentAnim(), want);
    EXPECT_EQ(piece.m_bMirrored, c.mirrored);
    EXPECT_EQ(piece.Shadow().GetBmp(), &g_aShadowBmp[c.dir]);
    const RECT clip = c.screenClip ? RECT{0, 0, 800, 600} : g_MapViewRect;
    EXPECT_TRUE(EqualRect(&piece.Shadow().GetArea(), &clip));
  }
  // Placed 90 by 130 above and left of its foot, in the map's view.
  item.m_ptFoot = POINT{400, 300};
  piece.UpdateLook(&map);
  EXPECT_EQ(TokenPair(item.m_ptPic), std::make_pair(310, 170));
}

TEST_F(Pieces, APersonsPieceTurnsBetweenItsTwoPicturesNowAndThen) {
  WriteLook("npc/a.tgl");
  WriteLook("npc/b.tgl");
  CNpcData person;
  person.SetName("Pat");
  person.m_astrWalk[0] = "npc\\a.tgl";
  person.m_astrWalk[1] = "npc\\b.tgl";
  CZRMap map;
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    plat::srand(seed);
    const int first = plat::rand() % 10;
    plat::srand(seed);
    CFloatSprite npc;
    ASSERT_EQ(npc.m_nIdleCount, first);
    ZRSprite item;
    item.m_nChip = 0x30;  // not the player's
    npc.BindItem(&item);
    ASSERT_TRUE(npc.LoadNpcLook(&person, DIR8_DOWN));
    EXPECT_EQ(npc.m_nDir, DIR8_DOWN);
    EXPECT_STREQ(npc.m_szName, "Pat");
    npc.UpdateLook(&map);
    ASSERT_EQ(npc.GetCurrentAnim(), &npc.LookAnim(0, 0));
    // Each run of the one-frame picture lasts 25 ms; it turns after max(1, r) runs.
    int runs = 0;
    while (npc.GetCurrentAnim() == &npc.LookAnim(0, 0) && runs < 20) {
      npc.UpdateItem(25);
      ++runs;
    }
    EXPECT_EQ(runs, std::max(1, first));
    npc.BindItem(nullptr);  // the item goes first
  }
}

TEST_F(Pieces, ALookChangeLoadsTheNewLookAtTheEffectsMiddle) {
  WriteLook("Data/flic/changeWork.TGL", 4);
  WriteLook("look/new.tgl");
  InitSpriteData();
  ASSERT_EQ(g_pChangeEffect->GetFrameCount(), 4);
  CZRMap map;
  CFloatSprite& piece = *g_FSGroup.GetAt(0);
  ZRSprite item;
  piece.BindItem(&item);
  g_MainNpc.SetName("Changed");
  for (auto& name : g_MainNpc.m_astrWorkPic1) name = "look\\new.tgl";
  g_FSGroup.m_bPlayerShown = 1;

  ASSERT_EQ(piece.ChangeLookStep(&g_MainNpc, &map), 1);
  EXPECT_EQ(piece.m_nEffectState, 6);
  EXPECT_EQ(g_bPieceBusy, 1);
  int ms = 25;
  int steps = 0;
  for (; steps < 40 && piece.m_nEffectState == 6; ++steps) {
    piece.UpdateItem(25);
    piece.MoveStep(&ms, &map);
  }
  EXPECT_EQ(piece.m_nEffectState, 7);
  EXPECT_EQ(g_pChangeEffect->GetCurrentFrame(), 2) << "half of its four frames";
  EXPECT_STREQ(piece.m_szName, "Changed");
  EXPECT_EQ(g_pPendingLookNpc, nullptr);
  EXPECT_EQ(piece.LookAnim(0, 0).GetFrameCount(), 1) << "the new look is loaded";
  for (; steps < 80 && piece.m_nEffectState != 0; ++steps) {
    piece.UpdateItem(25);
    piece.MoveStep(&ms, &map);
  }
  EXPECT_EQ(piece.m_nEffectState, 0);
  EXPECT_EQ(g_bPieceBusy, 0);
  piece.BindItem(nullptr);
  piece.m_pCurAnim = nullptr;
  g_bPieceBusy = 0;
}

// ---------------------------------------------------------------------------
// Square maps

struct Arrival {
  int calls = 0;
  int reporting = -1;
  void* arg = nullptr;
};
Arrival g_Arrival;
void OnArrived(void* arg) {
  ++g_Arrival.calls;
  g_Arrival.reporting = g_bPieceReporting;
  g_Arrival.arg = arg;
}

class SquareWalk : public Pieces {
 protected:
  void SetUp() override {
    Pieces::SetUp();
    g_Arrival = Arrival{};
    m_Piece.BindItem(&m_Item);
    m_Item.m_ptFoot = CellCentre(1, 2);
    g_FSGroup.m_bPlayerShown = 1;
  }
  // Move steps until the piece stands (at most 500).
  int WalkOut() {
    int ms = 25, steps = 0;
    while (m_Piece.m_nMoveMode == MOVE_PATH && steps < 500) {
      m_Piece.MoveStep(&ms, &m_Map);
      ++steps;
    }
    return steps;
  }
  SquareMap m_Map{10, 20};
  CFloatSprite m_Piece;
  ZRSprite m_Item;
  int m_nArg = 0;
};

TEST_F(SquareWalk, ThePieceWalksTheSearchedPathAndArrives) {
  POINT goal = CellCentre(3, 6);
  m_Piece.WalkTo(&goal, &m_Map, OnArrived, &m_nArg);
  EXPECT_EQ(m_Piece.m_nMoveMode, MOVE_PATH);
  EXPECT_EQ(g_Arrival.calls, 0);
  const int steps = WalkOut();
  EXPECT_EQ(m_Piece.m_nMoveMode, MOVE_STAND);
  EXPECT_EQ(TokenPair(m_Item.m_ptFoot), TokenPair(goal));
  EXPECT_GT(steps, 10) << "four pixels a step";
  EXPECT_EQ(g_Arrival.calls, 1);
  EXPECT_EQ(g_Arrival.arg, &m_nArg);
  EXPECT_EQ(g_Arrival.reporting, 1);
  EXPECT_EQ(g_bPieceReporting, 0);
  EXPECT_TRUE(m_Map.m_aScroll.empty()) << "only a room's view follows the piece";
}

// Where paths of equal cost lead to the clicked cell, the piece walks the cells the
// search's order gives, one cell centre after the other.
TEST_F(SquareWalk, AmongEqualPathsThePieceWalksTheOneTheSearchOrderGives) {
  using Cell = std::pair<int, int>;
  const struct {
    const char* what;
    Cell goal;
    std::set<Cell> blocked;
    std::vector<Cell> cells;  // after the start (1, 2)
  } cases[] = {
      {"down and right", {3, 6}, {}, {{1, 3}, {2, 4}, {2, 5}, {3, 6}}},
      {"straight down", {0, 9}, {}, {{1, 4}, {1, 6}, {1, 8}, {0, 9}}},
      {"round a block below",
       {1, 9},
       {{1, 4}, {1, 5}, {0, 5}, {2, 5}, {0, 6}, {1, 6}},
       {{1, 3}, {2, 4}, {2, 6}, {2, 8}, {1, 9}}},
      {"round a wall to the right", {4, 2}, {{2, 2}, {2, 1}, {2, 3}}, {{1, 3}, {2, 4}, {3, 4}, {3, 3}, {4, 2}}},
  };
  for (const auto& c : cases) {
    m_Map.m_blocked = c.blocked;
    m_Item.m_ptFoot = CellCentre(1, 2);
    POINT goal = CellCentre(c.goal.first, c.goal.second);
    m_Piece.WalkTo(&goal, &m_Map, nullptr, nullptr);
    std::vector<std::pair<int, int>> walked = {TokenPair(m_Piece.m_ptTarget)};
    int ms = 25;
    for (int steps = 0; m_Piece.m_nMoveMode == MOVE_PATH && steps < 500; ++steps) {
      m_Piece.MoveStep(&ms, &m_Map);
      if (TokenPair(m_Piece.m_ptTarget) != walked.back()) walked.push_back(TokenPair(m_Piece.m_ptTarget));
    }
    std::vector<std::pair<int, int>> expected;
    for (const Cell& cell : c.cells) expected.push_back(TokenPair(CellCentre(cell.first, cell.second)));
    EXPECT_EQ(walked, expected) << c.what;
    EXPECT_EQ(TokenPair(m_Item.m_ptFoot), TokenPair(goal)) << c.what;
  }
}

TEST_F(SquareWalk, AClickOnItsOwnCellOrWhereNoPathLeadsArrivesAtOnce) {
  POINT own{m_Item.m_ptFoot.x + 3, m_Item.m_ptFoot.y + 2};
  m_Piece.WalkTo(&own, &m_Map, OnArrived, &m_nArg);
  EXPECT_EQ(g_Arrival.calls, 1);
  EXPECT_EQ(m_Piece.m_nMoveMode, MOVE_STAND);

  // Walled in: the search finds only the start.
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 20; ++r)
      if (c != 1 || r != 2) m_Map.m_blocked.insert({c, r});
  POINT far = CellCentre(6, 12);
  m_Piece.WalkTo(&far, &m_Map, OnArrived, &m_nArg);
  EXPECT_EQ(g_Arrival.calls, 2);
  EXPECT_EQ(TokenPair(m_Item.m_ptFoot), TokenPair(CellCentre(1, 2)));
}

TEST_F(SquareWalk, TheClickedItemShowsItsSecondPicturesWhenThePieceArrives) {
  auto board = fixtures::DefaultBoard();
  WriteBoard(board);
  CSprite door;
  door.m_nFlags = 0x10;
  door.m_apLayer.push_back(std::make_unique<CSpriteLayer>());
  std::snprintf(door.m_apLayer[0]->m_szPicture, MAX_PATH, "door.bmp");
  door.LoadPicture();
  ZRSprite clicked;
  clicked.m_pOwner = &door;
  g_pClickedItem = &clicked;
  POINT goal = CellCentre(2, 4);
  m_Piece.WalkTo(&goal, &m_Map, nullptr, nullptr);
  WalkOut();
  EXPECT_EQ(g_pClickedItem, nullptr);
  const std::string shown = door.m_apLayer[0]->m_pBmp->GetFileName();
  EXPECT_EQ(shown.substr(shown.size() - 9), "doorb.bmp");
}

TEST_F(SquareWalk, TheViewOfARoomFollowsThePieceWithinTheRoom) {
  g_pRoomMap = &m_Map;
  // The view shows the room's right part, from 200 to its width: its middle is
  // at 600. Walking left right of the middle, the view stays.
  m_Map.m_rcBuffer = RECT{200, 0, 1000, 600};
  m_Item.m_ptFoot = CellCentre(9, 3);
  POINT goal = CellCentre(9, 2);
  ASSERT_GT(goal.x, 600);
  m_Piece.WalkTo(&goal, &m_Map, nullptr, nullptr);
  WalkOut();
  ASSERT_FALSE(m_Map.m_aScroll.empty());
  for (const auto& [dx, dy] : m_Map.m_aScroll) EXPECT_EQ(dx, 0);
  // Past the middle it follows the piece.
  m_Map.m_aScroll.clear();
  goal = CellCentre(7, 2);
  m_Piece.WalkTo(&goal, &m_Map, nullptr, nullptr);
  WalkOut();
  int total = 0;
  for (const auto& [dx, dy] : m_Map.m_aScroll) total += dx;
  EXPECT_EQ(total, goal.x - 600);
  // The walk map's view never follows.
  g_pRoomMap = nullptr;
  m_Map.m_aScroll.clear();
  goal = CellCentre(3, 2);
  m_Piece.WalkTo(&goal, &m_Map, nullptr, nullptr);
  WalkOut();
  EXPECT_TRUE(m_Map.m_aScroll.empty());
}

}  // namespace
