// The A* grid search: start on the goal, step costs and the heuristic, goals it
// cannot reach and the node limit (the nearest node instead), reading the path,
// smoothing, reuse of its nodes, and walking the cells of a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "CellMapSupport.h"
#include "map/Map.h"
#include "map/PathSearch.h"

namespace {

using Node = std::pair<int, int>;

// A grid in search coordinates: a × b nodes, some blocked.
class NodeGrid : public C_BaseMap {
 public:
  NodeGrid(int cols, int rows, std::set<Node> blocked = {}) : m_blocked(std::move(blocked)) { SetSize(cols, rows); }
  int GetCellCost(int a, int b) override { return m_blocked.count({a, b}) ? 15 : 1; }
  std::set<Node> m_blocked;
};

std::vector<Node> Chain(const PS_AStar& search) {  // result first
  std::vector<Node> nodes;
  for (const PS_Node* n = search.GetResult(); n; n = n->parent) nodes.emplace_back(n->a, n->b);
  return nodes;
}

// Every step of the result's chain goes to a neighbour that is free, and the steps'
// costs add up to the result's cost.
void ExpectWalkable(const PS_AStar& search, NodeGrid& grid) {
  int cost = 0;
  for (const PS_Node* n = search.GetResult(); n && n->parent; n = n->parent) {
    const int da = n->a - n->parent->a, db = n->b - n->parent->b;
    ASSERT_TRUE(std::abs(da) <= 1 && std::abs(db) <= 1 && (da || db));
    ASSERT_TRUE(grid.IsInside(n->a, n->b));
    ASSERT_EQ(grid.GetCellCost(n->a, n->b), 1);
    cost += da && db ? 12 : 10;
  }
  EXPECT_EQ(cost, search.GetResult()->g);
}

TEST(PathSearch, StartOnTheGoal) {
  NodeGrid grid(5, 5);
  PS_MapCtrl ctrl(&grid, 2, 3);
  PS_AStar search;
  EXPECT_EQ(search.GetPathDirections(nullptr, 0), -1);  // no search yet
  EXPECT_EQ(search.Search(2, 3, &ctrl, 300), -1);
  EXPECT_EQ(Chain(search), (std::vector<Node>{{2, 3}}));
  EXPECT_EQ(search.GetResult()->direction, 255);
  EXPECT_EQ(search.GetNodeCount(), 1);
  EXPECT_EQ(search.GetPathDirections(nullptr, 0), 0);
  BYTE dirs[4] = {9, 9, 9, 9};
  EXPECT_EQ(search.GetPathDirections(dirs, 4), 1);
  EXPECT_EQ(dirs[0], 9);
}

TEST(PathSearch, StraightStepsCostTenAndDiagonalOnesTwelve) {
  struct Case {
    int goalA, goalB;
    int cost;
    std::vector<BYTE> directions;
  };
  const Case cases[] = {
      {5, 0, 50, {2, 2, 2, 2, 2}},
      {0, 4, 40, {4, 4, 4, 4}},
      {3, 3, 36, {3, 3, 3}},
      {0, 0, 0, {}},
      {2, 1, 22, {3, 2}},
  };
  for (const Case& c : cases) {
    NodeGrid grid(8, 8);
    PS_MapCtrl ctrl(&grid, c.goalA, c.goalB);
    PS_AStar search;
    const int found = search.Search(0, 0, &ctrl, 0);
    EXPECT_EQ(found, c.directions.empty() ? -1 : 1);
    EXPECT_EQ(search.GetResult()->g, c.cost) << c.goalA << "," << c.goalB;
    std::vector<BYTE> dirs(c.directions.size() + 1, 99);
    EXPECT_EQ(search.GetPathDirections(dirs.data(), static_cast<int>(dirs.size())), 1);
    dirs.pop_back();
    EXPECT_EQ(dirs, c.directions);
  }
  // On a cell that costs more a step costs 5 × cost + 5 or + 7.
  class Muddy : public NodeGrid {
   public:
    using NodeGrid::NodeGrid;
    int GetCellCost(int a, int b) override { return a == 1 ? 0x23 : 1; }  // only the low four bits count
  } muddy(4, 4);
  PS_MapCtrl ctrl(&muddy, 1, 0);
  POINT p;
  int cost = 0;
  BYTE mask = 0;
  EXPECT_TRUE(ctrl.GetNeighbour(0, 0, 2, &p, &cost, &mask));
  EXPECT_EQ(cost, 20);
  EXPECT_EQ(mask, 241);
  EXPECT_TRUE(ctrl.GetNeighbour(0, 0, 3, &p, &cost, &mask));
  EXPECT_EQ(cost, 22);
  EXPECT_FALSE(ctrl.GetNeighbour(0, 0, 7, &p, &cost, &mask));  // outside
  EXPECT_EQ(cost, -1);
}

// Among paths of equal cost the search takes the one its order gives: the directions
// 0 to 7 in turn from each node, a node rising in the open heap only when strictly
// cheaper than its parent, the right child taken only when strictly cheaper than the
// left, a node already expanded never reopened.
TEST(PathSearch, EqualCostsAreBrokenByTheOrderOfTheSearch) {
  struct Case {
    const char* what;
    int cols, rows;
    std::set<Node> blocked;
    Node start, goal;
    std::vector<Node> path;  // start first
    int nodes;               // nodes made
  };
  const Case cases[] = {
      // A knight's move from the middle: a diagonal and a straight step cost 22
      // either way round; the diagonal comes first in every direction.
      {"(+2, +1)", 9, 9, {}, {4, 4}, {6, 5}, {{4, 4}, {5, 5}, {6, 5}}, 11},
      {"(+1, +2)", 9, 9, {}, {4, 4}, {5, 6}, {{4, 4}, {5, 5}, {5, 6}}, 13},
      {"(-1, +2)", 9, 9, {}, {4, 4}, {3, 6}, {{4, 4}, {3, 5}, {3, 6}}, 11},
      {"(-2, +1)", 9, 9, {}, {4, 4}, {2, 5}, {{4, 4}, {3, 5}, {2, 5}}, 13},
      {"(-2, -1)", 9, 9, {}, {4, 4}, {2, 3}, {{4, 4}, {3, 3}, {2, 3}}, 13},
      {"(-1, -2)", 9, 9, {}, {4, 4}, {3, 2}, {{4, 4}, {3, 3}, {3, 2}}, 10},
      {"(+1, -2)", 9, 9, {}, {4, 4}, {5, 2}, {{4, 4}, {5, 3}, {5, 2}}, 10},
      {"(+2, -1)", 9, 9, {}, {4, 4}, {6, 3}, {{4, 4}, {5, 3}, {6, 3}}, 12},
      // Round one blocked node: over either corner costs 32.
      {"round a node, down-right", 3, 3, {{1, 1}}, {0, 0}, {2, 2}, {{0, 0}, {1, 0}, {2, 1}, {2, 2}}, 6},
      {"round a node, up-left", 3, 3, {{1, 1}}, {2, 2}, {0, 0}, {{2, 2}, {2, 1}, {1, 0}, {0, 0}}, 7},
      {"round a node, down-left", 3, 3, {{1, 1}}, {2, 0}, {0, 2}, {{2, 0}, {2, 1}, {1, 2}, {0, 2}}, 6},
      // Round a wall in the middle: both ways cost 48; each side goes its own way.
      {"round a wall, forward",
       5, 5, {{2, 1}, {2, 2}, {2, 3}}, {0, 2}, {4, 2}, {{0, 2}, {1, 3}, {2, 4}, {3, 3}, {4, 2}}, 16},
      {"round a wall, back",
       5, 5, {{2, 1}, {2, 2}, {2, 3}}, {4, 2}, {0, 2}, {{4, 2}, {3, 1}, {2, 0}, {1, 1}, {0, 2}}, 16},
  };
  for (const Case& c : cases) {
    NodeGrid grid(c.cols, c.rows, c.blocked);
    PS_MapCtrl ctrl(&grid, c.goal.first, c.goal.second);
    PS_AStar search;
    EXPECT_EQ(search.Search(c.start.first, c.start.second, &ctrl, 0), 1) << c.what;
    std::vector<Node> path = Chain(search);
    std::reverse(path.begin(), path.end());
    EXPECT_EQ(path, c.path) << c.what;
    EXPECT_EQ(search.GetNodeCount(), c.nodes) << c.what;
  }
}

TEST(PathSearch, TheHeuristicCountsTenAlongTheLongerAxisAndFourAlongTheShorter) {
  NodeGrid grid(1, 1);
  PS_MapCtrl ctrl(&grid, 10, 4);
  struct Case {
    int a, b;
    SHORT h;
  };
  const Case cases[] = {{0, 0, 116}, {10, 4, 0}, {7, 10, 72}, {5, -1, 70}, {20, 4, 100}, {10, 0, 40}};
  for (const Case& c : cases) EXPECT_EQ(ctrl.Heuristic(c.a, c.b), c.h) << c.a << "," << c.b;
}

TEST(PathSearch, ABlockedGoalLeadsToTheMadeNodeNearestToIt) {
  NodeGrid grid(10, 10, {{5, 5}});
  PS_MapCtrl ctrl(&grid, 5, 5);
  PS_AStar search;
  EXPECT_EQ(search.Search(0, 5, &ctrl, 0), 0);
  EXPECT_EQ(search.GetNodeCount(), 99);  // every free node was made
  EXPECT_EQ(Chain(search).front(), Node(4, 5));  // the first made of the four at h = 10
  EXPECT_EQ(search.GetResult()->h, 10);
  ExpectWalkable(search, grid);
  std::vector<POINT> points(4);
  EXPECT_EQ(search.GetPathPoints(points.data(), 4), 1);
  EXPECT_EQ(std::make_pair(points[3].x, points[3].y), Node(4, 5));
}

TEST(PathSearch, TheNodeLimitStopsTheSearchAtTheNearestNodeSoFar) {
  // A wall across the grid with a gap at its far end.
  std::set<Node> wall;
  for (int b = 0; b < 59; ++b) wall.insert({30, b});
  NodeGrid grid(60, 60, wall);
  PS_MapCtrl ctrl(&grid, 59, 0);
  PS_AStar search;
  EXPECT_EQ(search.Search(0, 0, &ctrl, 300), 0);
  EXPECT_GE(search.GetNodeCount(), 300);
  EXPECT_LT(search.GetNodeCount(), 308);  // the node that reached the limit was expanded whole
  const PS_Node* nearest = search.GetResult();
  EXPECT_EQ(nearest->a, 29);  // against the wall
  ExpectWalkable(search, grid);

  EXPECT_EQ(search.Search(0, 0, &ctrl, 0), 1);  // without the limit it goes round
  EXPECT_EQ(Chain(search).front(), Node(59, 0));
  EXPECT_GT(search.GetNodeCount(), 300);
  ExpectWalkable(search, grid);
}

TEST(PathSearch, APathLongerThanTheBufferKeepsItsFirstSteps) {
  NodeGrid grid(10, 10);
  PS_MapCtrl ctrl(&grid, 6, 0);
  PS_AStar search;
  ASSERT_EQ(search.Search(0, 0, &ctrl, 0), 1);
  EXPECT_EQ(search.GetPathPoints(nullptr, 0), 6);
  std::vector<POINT> points(3);
  EXPECT_EQ(search.GetPathPoints(points.data(), 3), 0);
  EXPECT_EQ(std::make_pair(points[0].x, points[0].y), Node(1, 0));
  EXPECT_EQ(std::make_pair(points[2].x, points[2].y), Node(3, 0));
  search.Reset();
  EXPECT_EQ(search.GetPathPoints(points.data(), 3), -1);
}

TEST(PathSearch, SmoothingDropsNodesThatAStraightLineCanSkip) {
  NodeGrid open(12, 12);
  PS_MapCtrl ctrl(&open, 8, 3);
  PS_AStar smooth(TRUE), plain;
  ASSERT_EQ(plain.Search(0, 0, &ctrl, 0), 1);
  ASSERT_EQ(smooth.Search(0, 0, &ctrl, 0), 1);
  EXPECT_GT(Chain(plain).size(), 2u);
  EXPECT_EQ(Chain(smooth), (std::vector<Node>{{8, 3}, {0, 0}}));

  // A wall in the way keeps the corner.
  NodeGrid walled(12, 12, {{4, 0}, {4, 1}, {4, 2}});
  PS_MapCtrl around(&walled, 8, 0);
  ASSERT_EQ(plain.Search(0, 0, &around, 0), 1);
  const std::size_t plainLength = Chain(plain).size();
  ASSERT_EQ(smooth.Search(0, 0, &around, 0), 1);
  const std::vector<Node> chain = Chain(smooth);
  EXPECT_GT(chain.size(), 2u);
  EXPECT_LT(chain.size(), plainLength);
  EXPECT_TRUE(around.IsLineClear(chain[0].first, chain[0].second, chain[1].first, chain[1].second));
  EXPECT_FALSE(around.IsLineClear(0, 0, 8, 0));
  around.m_anWeight[2] = 0;  // with a weight of 0 every line is clear
  EXPECT_TRUE(around.IsLineClear(0, 0, 8, 0));
}

TEST(PathSearch, ASearchObjectReusesItsNodesAndFindsTheSame) {
  std::set<Node> blocked;
  for (int i = 0; i < 40; ++i) blocked.insert({(i * 7) % 30, (i * 11) % 30});
  NodeGrid grid(30, 30, blocked);
  PS_MapCtrl far(&grid, 29, 29), near(&grid, 3, 2);
  PS_AStar reused;
  reused.Search(0, 0, &far, 0);
  const int farNodes = reused.GetNodeCount();
  reused.Search(0, 0, &near, 0);
  PS_AStar fresh;
  fresh.Search(0, 0, &near, 0);
  EXPECT_EQ(Chain(reused), Chain(fresh));
  EXPECT_EQ(reused.GetNodeCount(), fresh.GetNodeCount());
  reused.FreeAll();
  EXPECT_EQ(reused.GetResult(), nullptr);
  reused.Search(0, 0, &far, 0);
  EXPECT_EQ(reused.GetNodeCount(), farNodes);
}

using BlockedMap = maptest::BlockedCellMap;

TEST(PathSearch, ThePieceWalksTheCellsOfAMap) {
  for (int row = -3; row < 6; ++row)
    for (int col = -2; col < 4; ++col) {
      const POINT n = CellToNode(col, row);
      EXPECT_EQ(NodeToCell(n.x, n.y).x, col);
      EXPECT_EQ(NodeToCell(n.x, n.y).y, row);
    }
  BlockedMap map(6, 20);
  // Two rows (a cell reaches two rows up and down) blocked but for their last column.
  for (int col = 0; col < 5; ++col) map.m_blocked.insert({{col, 10}, {col, 11}});
  const POINT start = CellToNode(1, 2), goal = CellToNode(1, 17);
  PS_MapCtrl ctrl(&map, goal.x, goal.y);
  PS_AStar search;
  ASSERT_EQ(search.Search(start.x, start.y, &ctrl, 0), 1);
  std::vector<Node> cells;
  for (const PS_Node* n = search.GetResult(); n; n = n->parent) {
    const POINT c = NodeToCell(n->a, n->b);
    EXPECT_TRUE(map.IsWalkable(c.x, c.y)) << c.x << "," << c.y;
    cells.emplace_back(c.x, c.y);
  }
  EXPECT_EQ(cells.front(), Node(1, 17));
  EXPECT_EQ(cells.back(), Node(1, 2));
  const bool throughGap = std::find(cells.begin(), cells.end(), Node(5, 10)) != cells.end() ||
                          std::find(cells.begin(), cells.end(), Node(5, 11)) != cells.end();
  EXPECT_TRUE(throughGap);
}

}  // namespace
