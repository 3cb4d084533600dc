/*
 * Builds the board's links from the square centres alone: the offset between two centres gives a
 * direction, which picks the link slot on both nodes.
 */
#include "map/PathGraph.h"

#include "map/MapItem.h"

int SquareDirection(const POINT* a, const POINT* b) {
  const long long dx = static_cast<long long>(a->x) - b->x, dy = static_cast<long long>(a->y) - b->y;
  if (dx == 57 && dy == 31) return DIR_UPLEFT;
  if (dx == -57 && dy == 31) return DIR_UPRIGHT;
  if (dx == 57 && dy == -31) return DIR_DOWNLEFT;
  if (dx == -57 && dy == -31) return DIR_DOWNRIGHT;
  return 4;
}

void LinkNodes(const std::vector<std::unique_ptr<QUARTERTREE>>& nodes) {
  for (const auto& i : nodes) {
    const POINT a{i->pGrid->m_nX, i->pGrid->m_nY};
    for (const auto& j : nodes) {
      if (i == j) continue;
      const POINT b{j->pGrid->m_nX, j->pGrid->m_nY};
      const int d = SquareDirection(&a, &b);
      if (d == 4) continue;
      i->apLink[d] = j.get();
      // With a centred on (157, 131) and b on (100, 100) the offset (57, 31) gives direction 0, so
      // the reverse link goes in slot 3.
      j->apLink[3 - d] = i.get();
    }
  }
}

int CountLinks(const QUARTERTREE* node, int except) {
  int n = 0;
  for (int d = 0; d < 4; ++d)
    if (d != except && node->apLink[d]) ++n;
  return n;
}

BOOL IsLoneNode(const QUARTERTREE* node) { return CountLinks(node, -1) == 0; }
