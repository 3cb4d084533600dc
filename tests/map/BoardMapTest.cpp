// The board map beyond its files: the path graph, the start square and the random
// squares, loading a map again, the view's centring and scrolling, the spirits
// that stand on squares and the depth order of the pieces.
#include <gtest/gtest.h>

#include <set>

#include "support/MapTestSupport.h"
#include "fixtures/FrameFileWriter.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "map/FSGroup.h"
#include "map/MapGeometry.h"
#include "platform/Rand.h"

namespace {

using maptest::P;

class BoardMap : public maptest::MapWorld {
 protected:
  void SetUp() override {
    MapWorld::SetUp();
    plat::srand(5);
    for (int i = 0; i < 9; ++i) {
      auto spirit = std::make_unique<CSpiritInfor>();
      spirit->m_strName = "spirit" + std::to_string(i);
      g_ZR5Data.m_apSpirit.push_back(std::move(spirit));
    }
    g_MainNpc.m_nPieceSquare = -1;
    g_MainNpc.m_aPriest.clear();
    g_MainNpc.m_pActiveSpirit = nullptr;
    g_pMap = &m_Map;
  }
  void TearDown() override {
    g_pMap = nullptr;
    m_Map.FreeMap();
    CFloatSprite& piece = *g_FSGroup.GetAt(0);
    piece.m_nEffectState = 0;
    piece.m_pStepSound.reset();
    piece.m_pCurAnim = nullptr;
    g_FSGroup.m_bPlayerShown = 0;
    g_bPieceBusy = 0;
    g_MainNpc.m_aPriest.clear();
    g_ZR5Data.m_apSpirit.clear();
    FreeSpriteData();
    MapWorld::TearDown();
  }
  void Load(const fixtures::BoardFiles& board) {
    WriteBoard(board);
    ASSERT_EQ(m_Map.Init(MapPath(board.mapName).c_str(), 0), 1);
  }
  // The squares the spirits stand on.
  std::set<int> SpiritSquares() const {
    std::set<int> squares;
    for (const auto& s : m_Map.m_apFloatSpirit) squares.insert(s->m_nOwner);
    return squares;
  }
  // The fork board on 40 by 100 cells, much larger than the view.
  static fixtures::BoardFiles WideBoard() {
    auto board = fixtures::ForkBoard();
    board.map.cols = 40;
    board.map.rows = 100;
    board.map.cells.assign(4000, MAPFILE_CELL{0x10000, 0, 0});
    return board;
  }
  CZRMap m_Map;
};

TEST(PathGraph, SquaresAreNeighboursOnlyAlongTheDiagonals) {
  struct Case {
    int dx, dy, dir;  // b minus a
  };
  const Case cases[] = {{-57, -31, 0}, {57, -31, 1}, {-57, 31, 2}, {57, 31, 3},
                        {-58, -31, 4}, {57, 30, 4},  {0, 62, 4},   {114, 62, 4}, {0, 0, 4}};
  for (const Case& c : cases) {
    const POINT a{200, 200}, b{200 + c.dx, 200 + c.dy};
    EXPECT_EQ(SquareDirection(&a, &b), c.dir) << c.dx << "," << c.dy;
  }
}

TEST_F(BoardMap, ThePathGraphLinksNeighboursBothWays) {
  auto board = fixtures::ForkBoard();
  board.map.squares.push_back({10, 0x30001, 43, 569});   // 57 by 31 from L: linked
  board.map.squares.push_back({11, 0x30001, 158, 631});  // 58 by 31 from L: not
  Load(board);
  ASSERT_EQ(m_Map.GetNodeCount(), 11);
  const QUARTERTREE* c = m_Map.FindNodeBySquareId(4);
  EXPECT_EQ(c->apLink[DIR_UPLEFT], m_Map.FindNodeBySquareId(3));
  EXPECT_EQ(c->apLink[DIR_UPRIGHT], m_Map.FindNodeBySquareId(7));
  EXPECT_EQ(c->apLink[DIR_DOWNLEFT], nullptr);
  EXPECT_EQ(c->apLink[DIR_DOWNRIGHT], m_Map.FindNodeBySquareId(5));
  for (int n = 0; n < m_Map.GetNodeCount(); ++n)
    for (int d = 0; d < 4; ++d)
      if (const QUARTERTREE* to = m_Map.GetNode(n)->apLink[d]) {
        EXPECT_EQ(to->apLink[3 - d], m_Map.GetNode(n));
      }
  const QUARTERTREE* lone = m_Map.FindNodeBySquareId(9);
  EXPECT_EQ(lone->apLink[DIR_UPLEFT], m_Map.FindNodeBySquareId(10));
  EXPECT_EQ(CountLinks(lone, -1), 1);
  EXPECT_TRUE(IsLoneNode(m_Map.FindNodeBySquareId(11)));
  EXPECT_EQ(m_Map.GetStartNode(), m_Map.FindNodeBySquareId(1));
}

TEST_F(BoardMap, WithoutAStartSquareThePieceStartsOnAFreeSquare) {
  auto board = fixtures::ForkBoard();
  board.chips.gridKinds[0].type = 0;  // no kind of type 14
  Load(board);
  EXPECT_EQ(m_Map.FindGridIdByType(14), -1);
  // Spirits on every square but G: the start is G whatever is drawn.
  for (int id = 1; id <= 9; ++id)
    if (id != 8) m_Map.AddSpirit(0)->m_nOwner = id;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m_Map.GetStartNode(), m_Map.FindNodeBySquareId(8));
  // With every square taken there is none, and the search ends.
  m_Map.AddSpirit(0)->m_nOwner = 8;
  EXPECT_EQ(m_Map.GetRandomFreeNode(), nullptr);
}

TEST_F(BoardMap, RandomSquaresOfAType) {
  Load(fixtures::ForkBoard());
  EXPECT_EQ(m_Map.GetRandomGridOfType(7), m_Map.FindNodeBySquareId(7));
  EXPECT_EQ(m_Map.GetRandomGridOfType(99), nullptr);
  std::set<int> plain;
  for (int i = 0; i < 60; ++i) plain.insert(m_Map.GetRandomGridOfType(0)->pGrid->m_nId);
  EXPECT_EQ(plain, (std::set<int>{2, 4, 6, 8, 9})) << "squares of the first kind of type 0";
}

TEST_F(BoardMap, LoadingTheSameMapAgainKeepsItAndRemovesTheSpirits) {
  Load(fixtures::ForkBoard());
  m_Map.PlacePlayerPiece();
  ZRSprite* pieceItem = g_FSGroup.GetAt(0)->m_pItem;
  ASSERT_NE(pieceItem, nullptr);
  m_Map.AddSpirit(1)->SetOwner(3, &m_Map);
  ASSERT_EQ(m_Map.m_apDraw.size(), 2u);
  const ZRGrid* square = m_Map.m_apGrid[0].get();

  ASSERT_EQ(m_Map.Init(MapPath("fork.map").c_str(), 0), 1);
  EXPECT_EQ(m_Map.m_apGrid[0].get(), square);
  EXPECT_TRUE(m_Map.m_apFloatSpirit.empty());
  EXPECT_EQ(m_Map.m_apDraw, (std::vector<ZRSprite*>{pieceItem}));
  EXPECT_EQ(g_FSGroup.m_bPlayerShown, 0) << "the piece appears again when placed";

  // Another map frees this one: nothing keeps pointing into it.
  WriteBoard(fixtures::DefaultBoard());
  ASSERT_EQ(m_Map.Init(MapPath("board.map").c_str(), 0), 1);
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_pItem, nullptr);
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_qtCurGrid, nullptr);
  EXPECT_EQ(m_Map.GetNodeCount(), 4);
}

TEST_F(BoardMap, AMissingMapFailsWithItsLogLine) {
  EXPECT_EQ(m_Map.Init(MapPath("none.map").c_str(), 0), 0);
  const std::vector<std::string> log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "MapInfo: \"" + MapPath("none.map") + "\" not found!!");
  EXPECT_FALSE(m_Map.m_bLoaded);
}

// A map that failed to load is not the loaded map of its name: Init of the same
// name tries the file again, fails again while it is bad, and loads it once it is
// whole.
TEST_F(BoardMap, AMapThatFailedIsReadAgainByTheSameName) {
  const fixtures::BoardFiles board = fixtures::ForkBoard();
  fixtures::Bytes damaged = fixtures::MapFileBytes(board.map);
  damaged.resize(damaged.size() / 2);
  const struct {
    const char* what;
    bool writeDamaged;  // else the map file is missing
  } cases[] = {{"missing", false}, {"damaged", true}};
  for (const auto& c : cases) {
    WriteBoard(board);
    std::filesystem::remove(m_Dir.Host("mapData/" + board.mapName));
    if (c.writeDamaged) WriteMapFile(board.mapName, damaged);
    const std::string path = MapPath(board.mapName);
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(m_Map.Init(path.c_str(), 0), 0) << c.what << " attempt " << attempt;
      EXPECT_FALSE(m_Map.m_bLoaded) << c.what << " attempt " << attempt;
    }
    WriteBoard(board);
    ASSERT_EQ(m_Map.Init(path.c_str(), 0), 1) << c.what;
    EXPECT_TRUE(m_Map.m_bLoaded);
    EXPECT_EQ(m_Map.GetNodeCount(), 9) << c.what;
    EXPECT_NE(m_Map.GetStartNode(), nullptr);
    m_Map.FreeMap();
  }
}

// ---------------------------------------------------------------------------
// The view

TEST_F(BoardMap, CentringShowsThePointBelowTheViewsMiddleAndStopsAtTheEdges) {
  Load(WideBoard());
  POINT at;
  m_Map.CenterOn(POINT{1300, 800}, TRUE);
  m_Map.MapToScreen(&at, POINT{1300, 800});
  EXPECT_EQ(P(at), std::make_pair(404, 451));
  EXPECT_EQ(m_Map.m_rcBuffer.left % 68, 0);
  EXPECT_EQ(m_Map.m_rcBuffer.right - m_Map.m_rcBuffer.left, CZRMap::BUFFER_WIDTH);
  EXPECT_TRUE(m_Map.m_bRedrawCells);

  // Near the left edge the map shows from x = 0.
  m_Map.CenterOn(POINT{50, 800}, TRUE);
  EXPECT_EQ(m_Map.m_rcBuffer.left, 0);
  EXPECT_EQ(m_Map.m_rcView.left, 0);
  m_Map.MapToScreen(&at, POINT{50, 800});
  EXPECT_EQ(at.x, 50 + 3);
  // Near the right edge the buffer ends at the map's width.
  m_Map.CenterOn(POINT{2700, 800}, TRUE);
  EXPECT_EQ(m_Map.m_rcBuffer.right, m_Map.m_Header.nWidth);
  EXPECT_EQ(m_Map.m_rcView.right, CZRMap::BUFFER_WIDTH - 64);
}

TEST_F(BoardMap, ScrollingMovesTheBufferInWholeCellsAndStopsAtTheMapsEdge) {
  Load(WideBoard());
  m_Map.CenterOn(POINT{1300, 800}, TRUE);
  m_Map.m_bRedrawCells = FALSE;
  const ZRGrid& square = *m_Map.m_apGrid[0];
  const POINT before{square.m_bmp.GetX(), square.m_bmp.GetY()};

  POINT applied{9, 9};
  m_Map.ScrollBy(&applied, 0, 0);
  EXPECT_EQ(P(applied), std::make_pair(0, 0));
  EXPECT_EQ(P(POINT{square.m_bmp.GetX(), square.m_bmp.GetY()}), P(before)) << "nothing placed again";

  // Within the buffer only the view moves; past it the buffer steps by cells.
  const RECT buffer = m_Map.m_rcBuffer;
  m_Map.ScrollBy(&applied, 25, 0);
  EXPECT_EQ(P(applied), std::make_pair(25, 0));
  EXPECT_EQ(square.m_bmp.GetX(), before.x - 25);
  for (int i = 0; i < 10; ++i) m_Map.ScrollBy(&applied, 25, 25);
  EXPECT_NE(m_Map.m_rcBuffer.left, buffer.left);
  EXPECT_EQ((m_Map.m_rcBuffer.left - buffer.left) % 68, 0);
  EXPECT_EQ((m_Map.m_rcBuffer.top - buffer.top) % 32, 0);
  EXPECT_TRUE(m_Map.m_bRedrawCells);
  POINT at;
  m_Map.MapToScreen(&at, POINT{1300, 800});
  EXPECT_EQ(P(at), std::make_pair(404 - 275, 451 - 250));

  // At the top-left corner of the map the view stops.
  m_Map.CenterOn(POINT{0, 0}, TRUE);
  m_Map.ScrollBy(&applied, -25, -25);
  EXPECT_EQ(P(applied), std::make_pair(0, 0));
  m_Map.ScrollBy(&applied, 25, 10);
  m_Map.ScrollBy(&applied, -30, -30);
  EXPECT_EQ(P(applied), std::make_pair(-25, -10));
}

TEST_F(BoardMap, TheThumbnailIsTheWholeBoardAtHalfSize) {
  Load(fixtures::ForkBoard());
  m_Map.PlacePlayerPiece();  // at S
  const RECT buffer = m_Map.m_rcBuffer, view = m_Map.m_rcView;
  const C_DibBmp* thumb = m_Map.BuildThumbnail();
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->GetWidth(), m_Map.m_Header.nWidth / 2);
  EXPECT_EQ(thumb->GetHeight(), m_Map.m_Header.nHeight / 2);
  EXPECT_TRUE(EqualRect(&m_Map.m_rcBuffer, &buffer));
  EXPECT_TRUE(EqualRect(&m_Map.m_rcView, &view));
  EXPECT_TRUE(EqualRect(&g_rcMapClip, &g_MapViewRect));
  EXPECT_EQ(P(m_Map.m_ptThumbPlayer), std::make_pair(300 - 90 - 64, 357 - 130 - 32));
  // Square B, picked on the half-size picture; the piece's own square is refused.
  EXPECT_EQ(m_Map.NodeFromThumbPoint(POINT{414 / 2, 362 / 2}), m_Map.FindNodeBySquareId(3));
  EXPECT_EQ(m_Map.NodeFromThumbPoint(POINT{300 / 2, 300 / 2}), nullptr);
  EXPECT_EQ(m_Map.NodeFromThumbPoint(POINT{5, 5}), nullptr);
  // A pixel of square B's picture (blue), at half size.
  const std::uint16_t* row = thumb->GetSurface()->Row((362 - 16) / 2);
  EXPECT_EQ(row[(414 - 32) / 2], fixtures::Rgb565(40, 40, 200));
  m_Map.FreeThumbnail();
  EXPECT_EQ(m_Map.m_pThumb, nullptr);
}

// ---------------------------------------------------------------------------
// Spirits

TEST_F(BoardMap, RandomSpiritsAvoidTheStartThePieceTypeSevenAndEachOther) {
  Load(fixtures::ForkBoard());
  m_Map.PlacePlayerPiece();  // on the start square, S
  for (int i = 0; i < 8; ++i) m_Map.SpawnRandomSpirit();
  // Records 6, 7 and 8 are never placed; the first six records fill six squares.
  ASSERT_EQ(m_Map.m_apFloatSpirit.size(), 6u);
  std::set<int> records;
  for (const auto& s : m_Map.m_apFloatSpirit) records.insert(s->GetSpiritIndex());
  EXPECT_EQ(records, (std::set<int>{0, 1, 2, 3, 4, 5}));
  const std::set<int> squares = SpiritSquares();
  EXPECT_EQ(squares.size(), 6u);
  EXPECT_FALSE(squares.count(1)) << "the start and the piece's square";
  EXPECT_FALSE(squares.count(7)) << "type 7";
  // Each stands on its square, named after its record.
  for (const auto& s : m_Map.m_apFloatSpirit) {
    const QUARTERTREE* node = m_Map.FindNodeBySquareId(s->m_nOwner);
    EXPECT_EQ(P(s->GetItem()->m_ptFoot), std::make_pair(node->pGrid->m_nX, node->pGrid->m_nY + 57));
    EXPECT_STREQ(s->m_szName, ("spirit" + std::to_string(s->GetSpiritIndex())).c_str());
    EXPECT_GE(s->m_nId, CHIP_SPIRIT_BASE);
  }
  const std::vector<std::string> log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "temp.GetSize() == 9"), log.end());
}

TEST_F(BoardMap, ASpiritIsPlacedOnlyWhereOneMayStand) {
  // The default board: the start (1), a plain square (2), an event square (3) and
  // a type 7 square (4). With the piece on 2 only square 3 takes a spirit.
  Load(fixtures::DefaultBoard());
  g_MainNpc.m_nPieceSquare = 2;
  m_Map.PlacePlayerPiece();
  m_Map.SpawnRandomSpirit();
  EXPECT_EQ(SpiritSquares(), (std::set<int>{3}));
  m_Map.SpawnRandomSpirit();
  EXPECT_EQ(m_Map.m_apFloatSpirit.size(), 1u) << "nowhere left: none placed, and the search ends";
  EXPECT_TRUE(m_Map.m_bListsReady);
}

TEST_F(BoardMap, TheHeldSpiritAndTheLastThreeAreTaken) {
  Load(fixtures::ForkBoard());
  g_MainNpc.m_aPriest.push_back(PRIESTFUNC{4, nullptr, 3, 0});
  for (int i : {4, 6, 7, 8}) EXPECT_TRUE(m_Map.IsSpiritTaken(i)) << i;
  EXPECT_FALSE(m_Map.IsSpiritTaken(0));
  m_Map.AddSpirit(0);
  EXPECT_TRUE(m_Map.IsSpiritTaken(0));
  EXPECT_EQ(m_Map.AddSpirit(9), nullptr);
  EXPECT_EQ(m_Map.AddSpirit(-1), nullptr);
}

TEST_F(BoardMap, SpiritsComeAndGo) {
  Load(fixtures::ForkBoard());
  CFloatSpirit* a = m_Map.AddSpirit(2);
  CFloatSpirit* b = m_Map.AddSpirit(3);
  EXPECT_EQ(a->m_nId, CHIP_SPIRIT_BASE);
  EXPECT_EQ(b->m_nId, CHIP_SPIRIT_BASE + 1);
  EXPECT_EQ(m_Map.GetSprite(CHIP_SPIRIT_BASE + 1), b);
  EXPECT_EQ(a->GetItem()->m_nChip, a->m_nId);
  a->SetOwner(3, &m_Map);
  EXPECT_EQ(m_Map.FindSpiritByOwner(3), a);
  EXPECT_EQ(m_Map.FindSpiritById(3), b);

  // An owner of -1 is refused.
  b->SetOwner(-1, &m_Map);
  EXPECT_EQ(b->m_nOwner, -1);
  EXPECT_EQ(Log().back(), "\xAF\xAB\xA4\x6C\xAA\xBA\xC4\xDD\xA5\x44ID\xA4\xA3\xAF\xE0\xAC\x4F-1!!!");

  // Removing one that is not on the map changes nothing.
  m_Map.RemoveSpirit(5);
  EXPECT_EQ(m_Map.m_apFloatSpirit.size(), 2u);
  EXPECT_TRUE(m_Map.m_bListsReady);
  m_Map.RemoveSpirit(2);
  ASSERT_EQ(m_Map.m_apFloatSpirit.size(), 1u);
  EXPECT_EQ(m_Map.m_apDraw.size(), 1u);
  EXPECT_EQ(m_Map.NextSpiritChipId(), CHIP_SPIRIT_BASE) << "its id is free again";

  // The one that follows the player goes with the piece; on removal the piece and
  // the player let it go.
  b->SetOwner(0, &m_Map);
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_pSpirit, b);
  EXPECT_EQ(g_MainNpc.GetActiveSpirit(), b);
  m_Map.RemoveAllSpirits();
  EXPECT_EQ(g_FSGroup.GetAt(0)->m_pSpirit, nullptr);
  EXPECT_EQ(g_MainNpc.GetActiveSpirit(), nullptr);
  EXPECT_TRUE(m_Map.m_apDraw.empty());
}

TEST_F(BoardMap, TheNearestSpiritIsTheNearestOneStandingOnASquare) {
  Load(fixtures::ForkBoard());
  EXPECT_EQ(m_Map.GetNearestSpirit(), nullptr);
  m_Map.PlacePlayerPiece();  // at S
  CFloatSprite& piece = *g_FSGroup.GetAt(0);
  CFloatSpirit* far = m_Map.AddSpirit(0);
  EXPECT_EQ(m_Map.GetNearestSpirit(), far) << "the only one";
  far->SetOwner(6, &m_Map);
  CFloatSpirit* follower = m_Map.AddSpirit(1);
  follower->SetOwner(0, &m_Map);
  EXPECT_EQ(m_Map.GetNearestSpirit(), far) << "the one following the player does not count";
  CFloatSpirit* near = m_Map.AddSpirit(2);
  near->SetOwner(2, &m_Map);
  EXPECT_EQ(m_Map.GetNearestSpirit(), near);
  EXPECT_EQ(piece.m_pSpirit, follower);
}

// ---------------------------------------------------------------------------
// Depth order

TEST_F(BoardMap, ThePieceIsDrawnBeforeTheItemsItStandsBehind) {
  auto board = fixtures::ForkBoard();
  board.chips.sprites = {{0x20000, "house", 0, {20, 40}, {0, 40}, {40, 40}, 0, 0, {{"house.bmp", 0, 0, 0, 0}}}};
  board.pictures.push_back({"house.bmp", 40, 44});
  // The editor writes the items back to front: one above the piece at S, one below it.
  board.map.items = {{21, 0x20000, {300, 320}, {280, 280}, {0, 0}}};
  board.map.items.push_back({20, 0x20000, {300, 420}, {280, 380}, {0, 0}});
  Load(board);
  m_Map.PlacePlayerPiece();
  ZRSprite* piece = g_FSGroup.GetAt(0)->m_pItem;
  ZRSprite* above = m_Map.m_apItem[0].get();
  ZRSprite* below = m_Map.m_apItem[1].get();
  EXPECT_EQ(m_Map.m_apDrawOrder, (std::vector<ZRSprite*>{above, piece, below}));
  // Walked below the lower item, the piece is drawn last.
  piece->m_ptFoot = POINT{300, 500};
  m_Map.SortItems(TRUE);
  EXPECT_EQ(m_Map.m_apDrawOrder, (std::vector<ZRSprite*>{above, below, piece}));
  EXPECT_EQ(m_Map.FindItemById(21), above);
  EXPECT_EQ(m_Map.FindItemById(22), nullptr);
}

}  // namespace
