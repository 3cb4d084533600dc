#include "games/timed/PathFinder.h"

#include <deque>
#include <set>
#include <tuple>
#include <unordered_map>

namespace {

struct PathNode {
  int x = 0, y = 0;
  int g = 0;        // cells from the start, the start being 1
  long long h = 0;  // squared distance to the goal
  PathNode* parent = nullptr;
  unsigned long order = 0;  // when it entered the open list
  bool open = false;        // in the open list, else in the closed one
};

// The open list in ascending order of g + h, nodes that score alike in the order
// they came.
struct PathOpenOrder {
  bool operator()(const PathNode* a, const PathNode* b) const {
    return std::tuple(a->g + a->h, a->order) < std::tuple(b->g + b->h, b->order);
  }
};

long long PathSquaredDistance(int x, int y, int goalX, int goalY) {
  const long long dx = static_cast<long long>(goalX) - x, dy = static_cast<long long>(goalY) - y;
  return dx * dx + dy * dy;
}

long long PathPlaceKey(int x, int y) {
  return (static_cast<long long>(x) << 32) ^ static_cast<long long>(static_cast<unsigned>(y));
}

}  // namespace

void CPathFinder::Init(int startX, int startY, int goalX, int goalY, int stepX, int stepY) {
  m_nStartX = startX;
  m_nStartY = startY;
  m_nGoalX = goalX;
  m_nGoalY = goalY;
  m_nStepX = stepX;
  m_nStepY = stepY;
  m_pGrid = nullptr;
  m_nWidth = m_nHeight = 0;
}

void CPathFinder::SetGrid(const int* grid, int width, int height, int cellWidth, int cellHeight) {
  m_pGrid = grid;
  m_nWidth = width;
  m_nHeight = height;
  m_nCellWidth = cellWidth > 0 ? cellWidth : 1;
  m_nCellHeight = cellHeight > 0 ? cellHeight : 1;
}

bool CPathFinder::InGrid(int x, int y) const {
  if (x < 0 || y < 0) return false;
  const int column = x / m_nCellWidth, row = y / m_nCellHeight;
  return column < m_nWidth && row < m_nHeight;
}

bool CPathFinder::Blocked(int x, int y) const {
  const int column = x / m_nCellWidth, row = y / m_nCellHeight;
  return m_pGrid[column + row * m_nWidth] == 1;
}

int CPathFinder::FindPath(std::vector<POINT>* path) {
  if (!m_pGrid || !InGrid(m_nStartX, m_nStartY) || !InGrid(m_nGoalX, m_nGoalY)) return 0;
  // Every node lives until the search returns; a place holds at most one node of
  // the two lists at a time, found through the index.
  std::deque<PathNode> nodes;
  std::unordered_map<long long, PathNode*> atPlace;
  std::set<PathNode*, PathOpenOrder> open;
  unsigned long arrivals = 0;

  const auto enter = [&](PathNode node) {
    node.order = arrivals++;
    node.open = true;
    PathNode* n = &nodes.emplace_back(node);
    atPlace[PathPlaceKey(n->x, n->y)] = n;
    open.insert(n);
  };
  enter(PathNode{m_nStartX, m_nStartY, 1, PathSquaredDistance(m_nStartX, m_nStartY, m_nGoalX, m_nGoalY)});

  while (!open.empty()) {
    PathNode* n = *open.begin();
    open.erase(open.begin());
    n->open = false;  // to the closed list
    if (n->x == m_nGoalX && n->y == m_nGoalY) {
      std::vector<POINT> cells;
      cells.reserve(static_cast<std::size_t>(n->g));
      for (const PathNode* p = n; p; p = p->parent) cells.push_back(POINT{p->x, p->y});
      *path = std::move(cells);
      return n->g;
    }
    const POINT neighbours[4] = {
        {n->x, n->y - m_nStepY}, {n->x, n->y + m_nStepY}, {n->x - m_nStepX, n->y}, {n->x + m_nStepX, n->y}};
    for (const POINT& at : neighbours) {
      if (!InGrid(at.x, at.y) || Blocked(at.x, at.y)) continue;
      const int x = at.x / m_nCellWidth, y = at.y / m_nCellHeight;
      const int g = n->g + 1;
      // A node already at the place keeps it unless the new way there is shorter.
      if (auto it = atPlace.find(PathPlaceKey(x, y)); it != atPlace.end()) {
        PathNode* old = it->second;
        if (old->g <= g) continue;
        if (old->open) open.erase(old);
        atPlace.erase(it);
      }
      enter(PathNode{x, y, g, PathSquaredDistance(x, y, m_nGoalX, m_nGoalY), n});
    }
  }
  return 0;
}
