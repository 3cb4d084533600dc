// The map window base: the staggered cell grid's conversions and neighbours, the
// square diamond, the search grid a map gives the path search, the search for a
// free neighbouring cell and the pieces of persons met on a map.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/MapTestSupport.h"
#include "data/NpcData.h"
#include "map/Map.h"
#include "map/MapGeometry.h"
#include "map/FSGroup.h"
#include "map/ZRMap.h"

namespace {

using maptest::P;

// A map whose walkable cells are listed.
class CellMap : public C_Map {
 public:
  CellMap(int cols, int rows, std::set<std::pair<int, int>> walkable) : m_walkable(std::move(walkable)) {
    m_nCellCols = cols;
    m_nCellRows = rows;
    C_BaseMap::SetSize(cols, rows);
  }
  BOOL IsWalkable(int column, int row) override { return m_walkable.count({column, row}) ? TRUE : FALSE; }
  std::set<std::pair<int, int>> m_walkable;
};

TEST(CellGrid, CellsAndPixelsConvertBothWays) {
  struct Case {
    int col, row, x, y;
  };
  const Case topLeft[] = {{0, 0, -32, -16}, {0, 1, 2, 0}, {1, 0, 36, -16}, {3, 5, 206, 64}, {2, 4, 104, 48}};
  for (const Case& c : topLeft) EXPECT_EQ(P(CellToPixel(c.col, c.row)), std::make_pair(c.x, c.y)) << c.col << c.row;

  const Case under[] = {
      {0, 0, 0, 0},    {0, 1, 34, 16},  {1, 2, 67, 31},  // the corners of one 68 × 32 block
      {0, 0, 31, 0},   {0, 1, 32, 0},   {1, 0, 36, 0},   {0, 1, 35, 0},
      {0, 2, 0, 31},   {0, 1, 2, 16},   {0, 2, 1, 16},   {1, 2, 66, 16},  {0, 1, 65, 16},
      {2, 3, 170, 48}, {3, 6, 204, 96},
  };
  for (const Case& c : under)
    EXPECT_EQ(P(PixelToCell(c.x, c.y)), std::make_pair(c.col, c.row)) << c.x << "," << c.y;

  // Every cell's centre lies in that cell.
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 5; ++col) {
      const POINT p = CellToPixel(col, row);
      EXPECT_EQ(P(PixelToCell(p.x + 32, p.y + 16)), std::make_pair(col, row));
    }
}

TEST(CellGrid, DiagonalNeighboursOfEvenAndOddRows) {
  const POINT even{3, 4}, odd{3, 5};
  EXPECT_EQ(P(NeighbourCell(even, CELL_UPLEFT)), std::make_pair(2, 3));
  EXPECT_EQ(P(NeighbourCell(even, CELL_UPRIGHT)), std::make_pair(3, 3));
  EXPECT_EQ(P(NeighbourCell(even, CELL_DOWNLEFT)), std::make_pair(2, 5));
  EXPECT_EQ(P(NeighbourCell(even, CELL_DOWNRIGHT)), std::make_pair(3, 5));
  EXPECT_EQ(P(NeighbourCell(odd, CELL_UPLEFT)), std::make_pair(3, 4));
  EXPECT_EQ(P(NeighbourCell(odd, CELL_UPRIGHT)), std::make_pair(4, 4));
  EXPECT_EQ(P(NeighbourCell(odd, CELL_DOWNLEFT)), std::make_pair(3, 6));
  EXPECT_EQ(P(NeighbourCell(odd, CELL_DOWNRIGHT)), std::make_pair(4, 6));
}

TEST(CellGrid, TheSquareDiamond) {
  const POINT centre{200, 100};
  struct Case {
    int dx, dy;  // from the rectangle's top-left (centre - (57, 31))
    bool in;
  };
  const Case cases[] = {
      {53, 0, true},   {52, 0, false},  {55, 0, true},  {56, 0, false},  // the top row's span
      {0, 29, true},   {109, 29, true}, {110, 29, false},                 // the widest row
      {1, 28, true},   {0, 28, false},  {57, 31, true},                   // the centre
      {52, 56, true},  {51, 56, false}, {55, 57, false},                  // below the last row
      {111, 28, true}, {113, 28, true},  // past row 28's end: the start of row 29
      {111, 0, false}, {114, 29, false}, {57, 62, false}, {-1, 29, false},
  };
  for (const Case& c : cases) {
    const POINT p{centre.x - 57 + c.dx, centre.y - 31 + c.dy};
    EXPECT_EQ(IsSquareAt(&p, &centre), c.in ? TRUE : FALSE) << c.dx << "," << c.dy;
  }
}

TEST(MapWindow, TheSearchGridIsTheCellGridTurned) {
  // Node (a, b) is cell ((b - a) / 2, a + b), the column rounded down.
  CellMap map(3, 4, {{0, 0}, {1, 1}, {0, 1}, {0, 3}, {2, 3}});
  struct Case {
    int a, b;
    bool inside;
    int cost;
  };
  const Case cases[] = {
      {0, 0, true, 1},     // cell (0, 0)
      {1, 1, true, 15},    // cell (0, 2), blocked
      {-1, 2, true, 1},    // cell (1, 1)
      {0, 1, true, 1},     // cell (0, 1)
      {1, 2, true, 1},     // cell (0, 3)
      {-1, 4, true, 1},    // cell (2, 3)
      {1, 0, false, 15},   // left of cell (0, 1): column -1
      {0, -1, false, 15},  // row -1
      {-2, 6, false, 15},  // column 4
      {2, 2, false, 15},   // row 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map.IsInside(c.a, c.b), c.inside ? TRUE : FALSE) << c.a << "," << c.b;
    EXPECT_EQ(map.GetCellCost(c.a, c.b), c.cost) << c.a << "," << c.b;
  }
  map.C_BaseMap::SetSize(-1, 2);
  EXPECT_EQ(map.GetCols(), 3);
  EXPECT_EQ(map.GetRows(), 2);
}

TEST(MapWindow, FreeNeighboursAreSearchedInTheQuadrantsOrder) {
  // Around cell (3, 4) (an even row) the neighbours are up-left (2, 3), up-right
  // (3, 3), down-left (2, 5) and down-right (3, 5).
  struct Case {
    int direction;
    std::set<std::pair<int, int>> walkable;
    BOOL result;
    std::pair<int, int> cell;
  };
  const std::set<std::pair<int, int>> all = {{2, 3}, {3, 3}, {2, 5}, {3, 5}};
  const Case cases[] = {
      {0, all, TRUE, {2, 3}},   {4, all, TRUE, {2, 3}},   {10, all, TRUE, {2, 3}},
      {1, all, TRUE, {3, 3}},   {5, all, TRUE, {3, 3}},   {7, all, TRUE, {3, 3}},
      {2, all, TRUE, {2, 5}},   {6, all, TRUE, {2, 5}},   {8, all, TRUE, {2, 5}},
      {3, all, TRUE, {3, 5}},   {9, all, TRUE, {3, 5}},   {11, all, TRUE, {3, 5}},
      // The second choice of each quadrant.
      {4, {{3, 3}, {2, 5}}, TRUE, {3, 3}}, {5, {{2, 3}, {3, 5}}, TRUE, {2, 3}},
      {8, {{2, 3}, {3, 5}}, TRUE, {2, 3}}, {9, {{2, 5}, {3, 3}}, TRUE, {2, 5}},
      // Nothing next to the cell: the search moves on in the quadrant's diagonal.
      {4, {{1, 1}}, TRUE, {1, 1}},         // from (2, 3), then (2, 2): its up-left
      {9, {{5, 9}}, TRUE, {5, 9}},
      // Codes that name no direction leave the cell as it is.
      {12, {}, TRUE, {3, 4}}, {-1, {}, TRUE, {3, 4}},
      // Nothing free up to the grid's edge: the last neighbour tried is left.
      {0, {}, FALSE, {1, 0}},  // the last tried: down-right of (0, -1)
  };
  for (const Case& c : cases) {
    CellMap map(8, 12, c.walkable);
    POINT cell{3, 4};
    EXPECT_EQ(map.FindFreeNeighbour(&cell, c.direction), c.result) << c.direction;
    EXPECT_EQ(P(cell), c.cell) << c.direction;
  }
  // Without a cell grid the four neighbours are tried once.
  CellMap empty(0, 0, {});
  POINT cell{3, 4};
  EXPECT_FALSE(empty.FindFreeNeighbour(&cell, 2));
  EXPECT_EQ(P(cell), std::make_pair(3, 3));  // quadrant 2 tries up-right last
}

TEST(MapWindow, TheFreeNeighbourSearchOfABigGridEnds) {
  CellMap map(2000000, 2000000, {});
  POINT cell{1000000, 1000000};
  EXPECT_FALSE(map.FindFreeNeighbour(&cell, 3));
}

TEST(MapWindow, APersonMetOnAMapGetsARecordOnceAndAPieceFromTheGroup) {
  g_apNpcData.clear();
  g_FSGroup.RemoveNpcs();
  auto known = std::make_unique<CNpcData>();
  known->SetIndex(7);
  known->SetName("Known");
  g_apNpcData.push_back(std::move(known));
  CellMap map(1, 1, {});

  EXPECT_EQ(map.GetNpcPiece(7, 9), 1);
  EXPECT_EQ(g_apNpcData.size(), 1u);
  EXPECT_EQ(g_FSGroup.GetAt(1)->m_nNpcIndex, 7);
  EXPECT_EQ(g_FSGroup.GetAt(1)->m_nDir, 9);
  EXPECT_STREQ(g_FSGroup.GetAt(1)->m_szName, "Known");
  // The same person again keeps the piece and takes the new direction.
  EXPECT_EQ(map.GetNpcPiece(7, 5), 1);
  EXPECT_EQ(g_FSGroup.GetAt(1)->m_nDir, 5);
  // A person without a record gets one and a piece of its own.
  EXPECT_EQ(map.GetNpcPiece(3, 5), 2);
  ASSERT_EQ(g_apNpcData.size(), 2u);
  EXPECT_EQ(g_apNpcData[1]->GetIndex(), 3);
  EXPECT_EQ(g_FSGroup.GetAt(2)->m_nNpcIndex, 3);
  EXPECT_EQ(g_FSGroup.GetCount(), 3);
  g_FSGroup.RemoveNpcs();
  EXPECT_EQ(g_FSGroup.GetCount(), 1);
  g_apNpcData.clear();
}

}  // namespace
