// The board's path graph: one node per placed square, linked to the neighbouring
// squares along the two diagonals of the 57 by 31 board grid. A node has at most
// one neighbour in each of the four directions, and every link has its reverse.
#pragma once

#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class ZRGrid;

// Board directions: the links of a node, and the way a piece walks them. Opposite
// directions are 0 and 3, 1 and 2: the reverse of d is 3 - d.
enum BoardDir : int { DIR_UPLEFT = 0, DIR_UPRIGHT = 1, DIR_DOWNLEFT = 2, DIR_DOWNRIGHT = 3 };

struct _tagQUARTERTREE {
  ZRGrid* pGrid = nullptr;                  // the placed square
  _tagQUARTERTREE* apLink[4] = {};          // by direction; null where none
};
using QUARTERTREE = _tagQUARTERTREE;

// The direction in which the square centred on b lies from the one centred on a:
// 0 up-left, 1 up-right, 2 down-left, 3 down-right; 4 when they are not neighbours.
int SquareDirection(const POINT* a, const POINT* b);

// Links every ordered pair of nodes whose squares are neighbours (both ways). When
// two squares share a position, the assignment made last stays.
void LinkNodes(const std::vector<std::unique_ptr<QUARTERTREE>>& nodes);

// How many links the node has, leaving out direction `except` (-1: none left out).
int CountLinks(const QUARTERTREE* node, int except);
// Whether the node has no link at all.
BOOL IsLoneNode(const QUARTERTREE* node);
