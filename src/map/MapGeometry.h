// The staggered cell grid that every map shares, the screen rectangles the maps draw
// in, and the diamond of a board square.
//
// Cells are diamonds 68 pixels wide and 32 high in rows 16 pixels apart; odd rows
// are shifted 34 pixels to the right. A cell is (column, row) in a POINT (x the
// column, y the row).
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// The part of the screen that shows a map (3, 116, 800, 554).
extern const RECT g_MapViewRect;
// The rectangle the map objects clip their bitmaps to and take as the screen origin
// of their positions: the map view, except while a thumbnail of the board is drawn.
extern RECT g_rcMapClip;

// The map pixel of the top-left corner of a cell's picture; (32, 16) more is the
// cell's centre as the maps use it.
POINT CellToPixel(int column, int row);
// The cell under a map pixel.
POINT PixelToCell(int x, int y);

// The four diagonal neighbours of a cell, in the order the quadrant codes use.
enum CellNeighbour { CELL_UPLEFT = 0, CELL_UPRIGHT = 1, CELL_DOWNLEFT = 2, CELL_DOWNRIGHT = 3 };
POINT NeighbourCell(POINT cell, int neighbour);

// Arithmetic on values from files as the 32-bit original does it: wrapped, never
// overflowing.
inline int Wrap32(long long v) { return static_cast<int>(static_cast<unsigned>(v)); }
inline int Mul32(int a, int b) { return Wrap32(static_cast<long long>(a) * b); }

// A screen coordinate computed from map positions of a file, kept within a range
// where widget arithmetic cannot overflow; anything that far away is off the screen.
inline int ScreenCoord(long long v) {
  constexpr long long kFar = 1 << 24;
  return static_cast<int>(v < -kFar ? -kFar : v > kFar ? kFar : v);
}

// Whether a map point lies in the diamond of the board square centred on centre.
BOOL IsSquareAt(const POINT* mapPoint, const POINT* squareCentre);
