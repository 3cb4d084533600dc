// A square map for the tests of the path search and the piece's walk: a grid of
// walkable cells, some of them blocked.
#pragma once

#include <set>
#include <utility>

#include "map/Map.h"

namespace maptest {

class BlockedCellMap : public C_Map {
 public:
  BlockedCellMap(int cols, int rows) {
    m_nCellCols = cols;
    m_nCellRows = rows;
    C_BaseMap::SetSize(cols, rows);
  }
  BOOL IsWalkable(int column, int row) override {
    return column >= 0 && row >= 0 && column < m_nCellCols && row < m_nCellRows && !m_blocked.count({column, row});
  }
  std::set<std::pair<int, int>> m_blocked;
};

}  // namespace maptest
