#include "map/Map.h"

#include <memory>

#include "data/NpcData.h"
#include "map/MapGeometry.h"
#include "map/FSGroup.h"

C_Map* g_pRoomMap = nullptr;
CWalkMap* g_pWalkMap = nullptr;

void C_BaseMap::SetSize(int columns, int rows) {
  if (columns != -1) m_nColumns = columns;
  if (rows != -1) m_nRows = rows;
}

BOOL C_BaseMap::IsInside(int a, int b) { return a >= 0 && a < m_nColumns && b >= 0 && b < m_nRows; }

namespace {

// The cell of a search node. The column is rounded down, as the pieces convert a
// node back to the cell they walk to, so that a node left of column 0 is outside.
POINT NodeCell(int a, int b) {
  const long long diff = static_cast<long long>(b) - a;
  const long long column = diff >= 0 ? diff / 2 : -((-diff + 1) / 2);
  return POINT{static_cast<LONG>(column), static_cast<LONG>(static_cast<long long>(a) + b)};
}

}  // namespace

BOOL C_Map::IsInside(int a, int b) {
  const POINT cell = NodeCell(a, b);
  return cell.x >= 0 && cell.x < m_nColumns && cell.y >= 0 && cell.y < m_nRows;
}

int C_Map::GetCellCost(int a, int b) {
  const POINT cell = NodeCell(a, b);
  return IsWalkable(cell.x, cell.y) ? 1 : 15;
}

namespace {

// The quadrant of a direction code, -1 for a value that names no direction.
int QuadrantOf(int direction) {
  switch (direction) {
    case 0: case 4: case 10: return 0;
    case 1: case 5: case 7: return 1;
    case 2: case 6: case 8: return 2;
    case 3: case 9: case 11: return 3;
    default: return -1;
  }
}

// The order in which each quadrant tries the four neighbours.
constexpr int kTryOrder[4][4] = {
    {CELL_UPLEFT, CELL_UPRIGHT, CELL_DOWNLEFT, CELL_DOWNRIGHT},
    {CELL_UPRIGHT, CELL_UPLEFT, CELL_DOWNRIGHT, CELL_DOWNLEFT},
    {CELL_DOWNLEFT, CELL_UPLEFT, CELL_DOWNRIGHT, CELL_UPRIGHT},
    {CELL_DOWNRIGHT, CELL_DOWNLEFT, CELL_UPRIGHT, CELL_UPLEFT},
};

}  // namespace

BOOL C_Map::FindFreeNeighbour(POINT* cell, int direction) {
  const int quadrant = QuadrantOf(direction);
  if (quadrant < 0) return TRUE;
  // Walks outward in the quadrant's own diagonal until a neighbour is walkable or
  // the walk leaves the grid. Every step changes the row, so the walk ends.
  POINT from = *cell;
  for (;;) {
    for (int neighbour : kTryOrder[quadrant]) {
      *cell = NeighbourCell(from, neighbour);
      if (IsWalkable(cell->x, cell->y)) return TRUE;
    }
    if (from.x < 0 || from.x >= m_nCellCols || from.y < 0 || from.y >= m_nCellRows) return FALSE;
    from = NeighbourCell(from, quadrant);
  }
}

int C_Map::GetNpcPiece(int personId, int direction) {
  CNpcData* person = nullptr;
  for (const auto& record : g_apNpcData) {
    if (static_cast<SHORT>(record->GetIndex()) == personId) {
      person = record.get();
      break;
    }
  }
  if (!person) {
    auto record = std::make_unique<CNpcData>();
    record->SetMonster(personId);
    record->UpdateLooks();
    person = record.get();
    g_apNpcData.push_back(std::move(record));
  }
  return g_FSGroup.FindOrAddNpc(person, direction, this);
}
