// C_Map: the base of every map window (the board, the room and shop maps, the walk
// map). It is a window of the window tree and a grid that the path search reads
// (C_BaseMap), and it fixes the map operations that the main board, the pieces and
// the square screens call through a C_Map*.
#pragma once

#include "engine/BaseWnd.h"
#include "platform/WinTypes.h"

// A grid of cells as the path search sees it: its size, which points are inside
// and what a step onto a cell costs (the low four bits; 15 is blocked).
class C_BaseMap {
 public:
  virtual ~C_BaseMap() = default;
  // -1 keeps the old value.
  virtual void SetSize(int columns, int rows);
  virtual int GetCols() { return m_nColumns; }
  virtual int GetRows() { return m_nRows; }
  virtual BOOL IsInside(int a, int b);
  virtual int GetCellCost(int a, int b) = 0;

 protected:
  int m_nColumns = 0;
  int m_nRows = 0;
};

class C_Map : public C_BaseWnd, public C_BaseMap {
 public:
  C_Map() = default;
  ~C_Map() override = default;

  // The window tree's input step and drawing do nothing for a map; each map
  // draws and takes the mouse itself.
  void ProcessMouse() override {}
  int Draw() override { return 0; }

  // The search grid: node (a, b) is the cell ((b - a) / 2, a + b).
  BOOL IsInside(int a, int b) override;
  // 1 on a walkable cell, 15 on a blocked one.
  int GetCellCost(int a, int b) override;

  // Reads the map's file; 1 loaded, 0 failure. Each map reads its own file.
  virtual int Init(const char* file, int id) { return 0; }
  // Depth order of the map's pieces; with resort the final draw order too.
  virtual void SortItems(BOOL bResort) {}
  // The index in the piece group of the piece of a person (made when missing).
  virtual int GetNpcPiece(int personId, int direction);
  virtual void CenterOn(POINT mapPoint, BOOL bRecentre) {}
  // The offset the view really moved.
  virtual void ScrollBy(POINT* out, int dx, int dy) { *out = POINT{0, 0}; }
  virtual void UpdatePieces(int ms) {}
  virtual BOOL IsWalkable(int column, int row) { return FALSE; }
  // Moves the cell to a walkable cell near it, searching toward a direction: an
  // 8-direction code (4 up-left, 5 up-right, 6 left, 7 right, 8 down-left,
  // 9 down-right, 10 up, 11 down) or a quadrant 0 to 3 (up-left, up-right,
  // down-left, down-right). 1 found (or no direction to search), 0 none found.
  virtual BOOL FindFreeNeighbour(POINT* cell, int direction);
  virtual void GetEntryPos(POINT* out) { *out = POINT{0, 0}; }
  virtual BOOL IsInArea(POINT point) { return FALSE; }
  virtual void PointToCell(POINT* out, POINT screenPoint) { *out = POINT{0, 0}; }
  virtual void MapToScreen(POINT* out, POINT mapPoint) { *out = POINT{0, 0}; }
  // A free position next to mapPoint, seen from the cell under screenPoint.
  virtual void GetFreePosNear(POINT* out, POINT mapPoint, POINT screenPoint) { *out = POINT{0, 0}; }

  // What a piece walking a map asks of it beyond the table above: the size of the
  // map in pixels (the room maps' view follows the piece within it), and the map
  // point of a cell centre of a searched path (the walk map scales its cells to its
  // picture; the other maps keep them).
  virtual SIZE GetMapSize() { return SIZE{0, 0}; }
  virtual POINT ScalePoint(POINT cellCentre) { return cellCentre; }

  RECT m_rcBuffer{};  // the board's buffer window; the room and shop maps' view
  RECT m_rcView{};    // the board's view offset inside its back buffer
  int m_nCellCols = 0;  // the walk-cell grid, which bounds the free-cell search
  int m_nCellRows = 0;
  int m_nExit1 = 0;  // the room and shop maps' first exit area
  BOOL m_bScrollEnabled = FALSE;  // the player may scroll the board with the arrow keys
};

// The maps of the square screens while they run: the room or shop map and the walk
// map; null when none.
class CWalkMap;
extern C_Map* g_pRoomMap;
extern CWalkMap* g_pWalkMap;
