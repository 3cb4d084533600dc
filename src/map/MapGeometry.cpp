#include "map/MapGeometry.h"

const RECT g_MapViewRect = {3, 116, 800, 554};
RECT g_rcMapClip = {3, 116, 800, 554};

POINT CellToPixel(int column, int row) {
  // Sizes come from files: computed wide and wrapped as the 32-bit original does.
  const long long x = static_cast<long long>(column) * 68 + ((row & 1) ? 2 : -32);
  const long long y = static_cast<long long>(row) * 16 - 16;
  return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

namespace {

// Where a point of one 68 by 32 block lies: 1 and 2 the upper corners (the cells of
// the even row above), 3 and 4 the lower corners (the even row below), 0 the middle
// (the odd row between).
int PickValue(int px, int py) {
  if (py < 16) {
    if (px < 32 - 2 * py) return 1;
    if (px >= 36 + 2 * py) return 2;
    return 0;
  }
  const int k = py - 15;
  if (px < 2 * k) return 3;
  if (px >= 68 - 2 * k) return 4;
  return 0;
}

}  // namespace

POINT PixelToCell(int x, int y) {
  const int c = x / 68, r = y / 32;
  switch (PickValue(x % 68, y % 32)) {
    case 1: return POINT{c, 2 * r};
    case 2: return POINT{c + 1, 2 * r};
    case 3: return POINT{c, 2 * r + 2};
    case 4: return POINT{c + 1, 2 * r + 2};
    default: return POINT{c, 2 * r + 1};
  }
}

POINT NeighbourCell(POINT cell, int neighbour) {
  const bool odd = (cell.y & 1) != 0;
  switch (neighbour) {
    case CELL_UPLEFT: return POINT{odd ? cell.x : cell.x - 1, cell.y - 1};
    case CELL_UPRIGHT: return POINT{odd ? cell.x + 1 : cell.x, cell.y - 1};
    case CELL_DOWNLEFT: return POINT{odd ? cell.x : cell.x - 1, cell.y + 1};
    default: return POINT{odd ? cell.x + 1 : cell.x, cell.y + 1};
  }
}

namespace {

// The square's diamond: in each of its 57 rows the columns from first to last are
// inside. The mask is read as one run of rows 111 columns wide.
constexpr int kMaskCols = 111;
constexpr int kMaskRows = 57;
constexpr unsigned char kMaskSpan[kMaskRows][2] = {
    {53, 55}, {52, 57}, {50, 59}, {48, 61}, {46, 63},  {44, 65},  {42, 67}, {40, 69}, {38, 71}, {36, 73},
    {34, 75}, {32, 77}, {30, 79}, {28, 81}, {26, 83},  {24, 85},  {22, 86}, {21, 88}, {19, 90}, {17, 92},
    {15, 94}, {13, 96}, {11, 98}, {9, 100}, {7, 102},  {5, 104},  {3, 106}, {2, 107}, {1, 108}, {0, 109},
    {2, 107}, {3, 106}, {5, 104}, {7, 102}, {9, 100},  {11, 98},  {13, 96}, {15, 94}, {17, 92}, {19, 90},
    {21, 88}, {23, 86}, {25, 84}, {27, 82}, {29, 80},  {31, 78},  {33, 76}, {34, 75}, {36, 73}, {38, 71},
    {40, 69}, {42, 67}, {44, 65}, {46, 63}, {48, 61},  {50, 59},  {52, 57}};

bool MaskAt(int index) {
  const int row = index / kMaskCols, col = index % kMaskCols;
  if (row >= kMaskRows) return false;
  return col >= kMaskSpan[row][0] && col <= kMaskSpan[row][1];
}

}  // namespace

BOOL IsSquareAt(const POINT* mapPoint, const POINT* squareCentre) {
  const long long dx = static_cast<long long>(mapPoint->x) - squareCentre->x + 57;
  const long long dy = static_cast<long long>(mapPoint->y) - squareCentre->y + 31;
  if (dx < 0 || dx >= 114 || dy < 0 || dy >= 62) return FALSE;
  // The rectangle is three columns wider than a mask row: its rightmost columns
  // read the start of the next row.
  return MaskAt(static_cast<int>(dy * kMaskCols + dx)) ? TRUE : FALSE;
}
