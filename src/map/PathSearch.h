// The A* search over the cells of a square map that takes the player's piece to a
// clicked point. The search (PS_AStar) knows nothing of maps: a control object
// (PS_Control) answers what a node's neighbours cost, the heuristic, whether a node
// is the goal and whether a straight line is free; PS_MapCtrl answers from a map's
// grid (C_BaseMap). A goal that cannot be reached, or a search cut by its node
// limit, still gives a path: to the node found nearest to the goal.
//
// A node is (a, b). A square map's cell (column, row) is the node
// a = (row >> 1) - column, b = ((row + 1) >> 1) + column; in these coordinates the
// eight neighbours of the staggered cell grid are the eight unit steps.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

class C_BaseMap;

inline POINT CellToNode(int column, int row) { return POINT{(row >> 1) - column, ((row + 1) >> 1) + column}; }
inline POINT NodeToCell(int a, int b) { return POINT{(b - a) >> 1, a + b}; }

// One node of a search, made in blocks of 32 that the next search reuses.
struct PS_Node {
  int a, b;
  PS_Node* parent;    // the node it was reached from; null for the start
  PS_Node* hashNext;  // the next node of its hash bucket
  SHORT g;            // cost from the start
  SHORT h;            // heuristic to the goal
  BYTE direction;     // the step from the parent, 0 to 7; 255 for the start
  BYTE closed;        // bit d: direction d is not tried from here; 255 once expanded
};

// What a search asks about the nodes.
class PS_Control {
 public:
  virtual ~PS_Control() = default;
  virtual BOOL Accept() { return TRUE; }
  // The neighbour in direction d with the cost of the step and the directions the
  // new node need not try; false (cost -1) when there is none.
  virtual BOOL GetNeighbour(int a, int b, int d, POINT* out, int* cost, BYTE* mask) = 0;
  virtual SHORT Heuristic(int a, int b) = 0;
  virtual BOOL IsGoal(int a, int b, int g) = 0;
  virtual BOOL IsLineClear(int a0, int b0, int a1, int b1) = 0;
};

// The control of a map's grid: cells whose cost (low four bits) is 15 are blocked;
// a straight step costs 5 × cost + 5, a diagonal one 5 × cost + 7.
class PS_MapCtrl : public PS_Control {
 public:
  PS_MapCtrl(C_BaseMap* map, int goalA, int goalB) : m_pMap(map), m_nGoalA(goalA), m_nGoalB(goalB) {}
  BOOL GetNeighbour(int a, int b, int d, POINT* out, int* cost, BYTE* mask) override;
  // 10 per step along the longer axis, 4 along the shorter one.
  SHORT Heuristic(int a, int b) override;
  BOOL IsGoal(int a, int b, int g) override { return a == m_nGoalA && b == m_nGoalB; }
  // Samples the segment every 0.2 along its longer axis; free of blocked cells.
  BOOL IsLineClear(int a0, int b0, int a1, int b1) override;

  C_BaseMap* m_pMap;
  int m_nGoalA, m_nGoalB;
  SHORT m_anWeight[4] = {1, 1, 1, 1};
};

// The search interface.
class PS_Search {
 public:
  virtual ~PS_Search() = default;
  // 1 the goal was reached, 0 not (the result is then the node nearest to the
  // goal), -1 the start is the goal. A limit of 0 means no limit on the nodes made.
  virtual int Search(int a, int b, PS_Control* control, int limit) = 0;
  // The path from the start to the result without the start: -1 without a result;
  // with a null buffer the number of steps; else the first `max` steps are written
  // and the answer is 1 (all of them) or 0 (cut).
  virtual int GetPathDirections(BYTE* buffer, int max) = 0;
  virtual int GetPathPoints(POINT* points, int max) = 0;
  virtual int Unused() = 0;
  virtual int ResetAll() = 0;
  virtual void Reset() = 0;
  virtual void FreeAll() = 0;
};

// A search that finds nothing.
class PS_NullSearch : public PS_Search {
 public:
  int Search(int, int, PS_Control*, int) override { return 0; }
};

class PS_AStar : public PS_Search {
 public:
  explicit PS_AStar(BOOL bSmoothing = FALSE) : m_bSmoothing(bSmoothing) {}
  ~PS_AStar() override;
  PS_AStar(const PS_AStar&) = delete;
  PS_AStar& operator=(const PS_AStar&) = delete;

  int Search(int a, int b, PS_Control* control, int limit) override;
  int GetPathDirections(BYTE* buffer, int max) override;
  int GetPathPoints(POINT* points, int max) override;
  int Unused() override { return 0; }
  int ResetAll() override {
    Reset();
    return 0;
  }
  // Keeps the node blocks and the heap for the next search.
  void Reset() override;
  void FreeAll() override;

  // The goal, or the node nearest to it; null before a search. Its parent chain
  // runs back to the start.
  PS_Node* GetResult() const { return m_pResult; }
  // The nodes the last search made.
  int GetNodeCount() const { return m_nNodes; }

 private:
  struct Block;
  PS_Node* MakeNode(int a, int b, PS_Node* parent, BYTE direction, int g, int h, BYTE mask);
  PS_Node* Find(int a, int b) const;
  // Makes the neighbours of q: 1 the goal was made (the result), 0 not, -1 no
  // memory for a node.
  int Expand(PS_Node* q, PS_Control* control);
  bool GrowHeap();
  void Rise(std::size_t at);
  PS_Node* Pop();
  PS_Node* NearestMade() const;
  void Smooth(PS_Control* control);
  // The result's chain without the start, start end first, into the out array.
  template <class T, class Get>
  int CopyPath(T* out, int max, Get get) const;

  PS_Node* m_pResult = nullptr;
  PS_Node** m_apHeap = nullptr;
  std::size_t m_nHeapCapacity = 0;
  std::size_t m_nHeapSize = 0;
  Block* m_pFirstBlock = nullptr;
  Block* m_pCurBlock = nullptr;
  int m_nUsedInBlock = 0;
  int m_nNodes = 0;
  PS_Node* m_apBucket[256] = {};
  BOOL m_bSmoothing;
};
