// CPathFinder: the grid search that moves the maze game's girls and monsters along
// its corridors. A best-first search of the A* family over a grid of blocked (1)
// and free cells, stepping up, down, left and right: the cost so far counts cells
// (the start being 1), the estimate is the squared straight-line distance, and of
// nodes that score alike the one found first is taken first. The finder only reads
// the grid and keeps nothing between searches.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

class CPathFinder {
 public:
  // Stores the ends and the step; forgets the grid and the last result.
  void Init(int startX, int startY, int goalX, int goalY, int stepX, int stepY);
  // The grid for the following searches: width × height values, row by row; a
  // coordinate divided by the cell size gives the cell.
  void SetGrid(const int* grid, int width, int height, int cellWidth, int cellHeight);
  // The number of cells of the path, both ends counted, with the path in `path`:
  // entry 0 the goal, each next entry the cell before it, the last the start. 0
  // when there is none (`path` untouched), also when an end lies outside the grid.
  int FindPath(std::vector<POINT>* path);

 private:
  bool InGrid(int x, int y) const;
  bool Blocked(int x, int y) const;

  int m_nStartX = 0, m_nStartY = 0;
  int m_nGoalX = 0, m_nGoalY = 0;
  int m_nStepX = 1, m_nStepY = 1;
  const int* m_pGrid = nullptr;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nCellWidth = 1, m_nCellHeight = 1;
};
