/*
 * Finds a path over a grid with A*. Search resets the last run, makes the start node, then pops
 * the node with the lowest g + h from a binary heap and expands it until the goal is made, the
 * heap runs empty, memory fails or the node limit is met. A made node lives in a block and in a
 * hash bucket, and in the heap until it is popped. The path getters read the result's parent
 * chain, so they must be called before the next Reset or FreeAll.
 */
#include "map/PathSearch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "map/Map.h"

namespace {

// The eight steps: offset and the directions a node reached by it need not try
// (they lead back toward where the search came from).
struct Step {
  int da, db;
  BYTE mask;
};
// Bit d of a mask closes direction d: 124 is bits 2 to 6, so a node reached by step 0 starts out
// with only 0, 1 and 7 to try.
constexpr Step kSteps[8] = {{0, -1, 124}, {1, -1, 112}, {1, 0, 241}, {1, 1, 193},
                            {0, 1, 199},  {-1, 1, 7},   {-1, 0, 31}, {-1, -1, 28}};

constexpr int kBlocked = 15;

int CellCost(C_BaseMap* map, int a, int b) { return map->GetCellCost(a, b) & 15; }

}  // namespace

// ---------------------------------------------------------------------------

BOOL PS_MapCtrl::GetNeighbour(int a, int b, int d, POINT* out, int* cost, BYTE* mask) {
  const Step& step = kSteps[d & 7];
  *out = POINT{a + step.da, b + step.db};
  if (m_pMap->IsInside(out->x, out->y)) {
    const int v = CellCost(m_pMap, out->x, out->y);
    // Odd directions are the diagonals: entering a cell of cost 2 takes 15 straight and 17
    // diagonally.
    if (v != kBlocked) {
      *cost = 5 * v + ((d & 1) ? 7 : 5);
      *mask = step.mask;
      return TRUE;
    }
  }
  *cost = -1;
  return FALSE;
}

SHORT PS_MapCtrl::Heuristic(int a, int b) {
  const long long da = std::llabs(0LL + m_nGoalA - a), db = std::llabs(0LL + m_nGoalB - b);
  // A goal 3 away on one axis and 1 on the other gives 34. The estimate can exceed the real cost
  // (one diagonal onto a cell of cost 0 costs 7 and is estimated at 14), so the path found need
  // not be the cheapest.
  return static_cast<SHORT>(db < da ? 10 * da + 4 * db : 4 * da + 10 * db);
}

BOOL PS_MapCtrl::IsLineClear(int a0, int b0, int a1, int b1) {
  // A single zero weight switches the test off, and any line then counts as clear.
  if (std::find(std::begin(m_anWeight), std::end(m_anWeight), 0) != std::end(m_anWeight)) return TRUE;
  const long long da = 0LL + a1 - a0, db = 0LL + b1 - b0;
  const bool alongA = std::llabs(da) >= std::llabs(db);
  const long long length = alongA ? std::llabs(da) : std::llabs(db);
  for (long long k = 0; k <= 5 * length; ++k) {
    // For a segment of length 0 the loop runs once, and t stays 0 instead of dividing by zero.
    const double s = k * 0.2, t = length ? s / length : 0;
    const double major = alongA ? a0 + (da < 0 ? -s : s) : b0 + (db < 0 ? -s : s);
    // The cast below drops the fraction; the added half makes it round to the nearest cell for
    // values from 0 up.
    const double minor = (alongA ? b0 + db * t : a0 + da * t) + 0.5;
    const int ma = static_cast<int>(major), mi = static_cast<int>(minor);
    if (CellCost(m_pMap, alongA ? ma : mi, alongA ? mi : ma) == kBlocked) return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------

struct PS_AStar::Block {
  // Reset keeps this list for reuse; FreeAll releases it.
  Block* next;
  PS_Node nodes[32];
};

PS_AStar::~PS_AStar() { FreeAll(); }

void PS_AStar::Reset() {
  m_pCurBlock = m_pFirstBlock;
  m_nUsedInBlock = 0;
  m_nNodes = 0;
  std::fill(std::begin(m_apBucket), std::end(m_apBucket), nullptr);
  m_nHeapSize = 0;
  m_pResult = nullptr;
}

void PS_AStar::FreeAll() {
  Reset();
  while (m_pFirstBlock) {
    Block* next = m_pFirstBlock->next;
    std::free(m_pFirstBlock);
    m_pFirstBlock = next;
  }
  // Reset left this on the first block, which is now freed; MakeNode would write into it.
  m_pCurBlock = nullptr;
  std::free(m_apHeap);
  m_apHeap = nullptr;
  m_nHeapCapacity = 0;
}

namespace {

SHORT F(const PS_Node* n) { return static_cast<SHORT>(n->g + n->h); }

std::size_t Bucket(int a, int b) {
  return ((static_cast<unsigned>(a) * 9u) ^ (static_cast<unsigned>(b) * 5u)) & 255u;
}

}  // namespace

bool PS_AStar::GrowHeap() {
  // Capacities run 8, 16 and so on to 256, then 272, 288 in steps of 16.
  const std::size_t capacity =
      m_nHeapCapacity == 0 ? 8 : m_nHeapCapacity < 256 ? m_nHeapCapacity * 2 : m_nHeapCapacity + 16;
  void* grown = std::realloc(m_apHeap, capacity * sizeof(PS_Node*));
  // A failed realloc leaves the old array valid and still owned by m_apHeap.
  if (!grown) return false;
  m_apHeap = static_cast<PS_Node**>(grown);
  m_nHeapCapacity = capacity;
  return true;
}

void PS_AStar::Rise(std::size_t at) {
  while (at > 0) {
    const std::size_t parent = (at - 1) / 2;
    if (F(m_apHeap[at]) >= F(m_apHeap[parent])) break;
    std::swap(m_apHeap[at], m_apHeap[parent]);
    at = parent;
  }
}

// Needs a heap that is not empty. The last entry takes the root's place and sinks while a child
// has a smaller sum.
PS_Node* PS_AStar::Pop() {
  PS_Node* top = m_apHeap[0];
  m_apHeap[0] = m_apHeap[--m_nHeapSize];
  for (std::size_t at = 0;;) {
    const std::size_t left = 2 * at + 1, right = left + 1;
    if (left >= m_nHeapSize) break;
    const std::size_t child = right < m_nHeapSize && F(m_apHeap[right]) < F(m_apHeap[left]) ? right : left;
    if (F(m_apHeap[child]) >= F(m_apHeap[at])) break;
    std::swap(m_apHeap[child], m_apHeap[at]);
    at = child;
  }
  return top;
}

PS_Node* PS_AStar::MakeNode(int a, int b, PS_Node* parent, BYTE direction, int g, int h, BYTE mask) {
  // Heap room and a block are secured before anything is recorded, so a null answer leaves no
  // half-entered node.
  if (m_nHeapSize == m_nHeapCapacity && !GrowHeap()) return nullptr;
  if (!m_pCurBlock || m_nUsedInBlock == 32) {
    // Blocks kept from an earlier search are filled again before a new one is allocated.
    Block* next = m_pCurBlock ? m_pCurBlock->next : m_pFirstBlock;
    if (!next) {
      next = static_cast<Block*>(std::malloc(sizeof(Block)));
      if (!next) return nullptr;
      next->next = nullptr;
      (m_pCurBlock ? m_pCurBlock->next : m_pFirstBlock) = next;
    }
    m_pCurBlock = next;
    m_nUsedInBlock = 0;
  }
  PS_Node* node = &m_pCurBlock->nodes[m_nUsedInBlock++];
  ++m_nNodes;
  const std::size_t bucket = Bucket(a, b);
  *node = PS_Node{a, b, parent, m_apBucket[bucket], static_cast<SHORT>(g), static_cast<SHORT>(h), direction, mask};
  m_apBucket[bucket] = node;
  m_apHeap[m_nHeapSize++] = node;
  Rise(m_nHeapSize - 1);
  return node;
}

PS_Node* PS_AStar::Find(int a, int b) const {
  for (PS_Node* n = m_apBucket[Bucket(a, b)]; n; n = n->hashNext)
    if (n->a == a && n->b == b) return n;
  return nullptr;
}

PS_Node* PS_AStar::NearestMade() const {
  PS_Node* best = nullptr;
  // The count stops the walk in the last used block: slots beyond it hold nothing of this search.
  int left = m_nNodes;
  for (Block* block = m_pFirstBlock; block && left > 0; block = block->next) {
    for (int i = 0; i < 32 && left > 0; ++i, --left) {
      PS_Node* n = &block->nodes[i];
      // Of nodes equally near, the one made first stays.
      if (!best || n->h < best->h) best = n;
    }
  }
  return best;
}

// Walks from the result to the start and cuts out q whenever p has a clear line to q's parent.
// Only parents change, so path points may then lie several cells apart, while a node's direction
// remains its original step.
void PS_AStar::Smooth(PS_Control* control) {
  if (!m_bSmoothing || !m_pResult) return;
  PS_Node* p = m_pResult;
  for (PS_Node* q = p->parent; q && q->parent;) {
    PS_Node* r = q->parent;
    if (control->IsLineClear(p->a, p->b, r->a, r->b))
      p->parent = r;
    else
      p = q;
    q = r;
  }
}

int PS_AStar::Expand(PS_Node* q, PS_Control* control) {
  for (int d = 0; d < 8; ++d) {
    POINT p;
    int cost = 0;
    BYTE mask = 0;
    if ((q->closed & (1 << d)) || !control->GetNeighbour(q->a, q->b, d, &p, &cost, &mask)) continue;
    const SHORT g = static_cast<SHORT>(q->g + cost);
    // The goal ends the search as soon as it is met as a neighbour, without waiting to be popped.
    if (control->IsGoal(p.x, p.y, g)) {
      m_pResult = MakeNode(p.x, p.y, q, static_cast<BYTE>(d), g, 0, mask);
      return m_pResult ? 1 : -1;
    }
    if (PS_Node* r = Find(p.x, p.y)) {
      r->closed |= mask;
      // A node already expanded (no longer in the heap) is not reopened.
      PS_Node** const end = m_apHeap + m_nHeapSize;
      PS_Node** const at = g < r->g ? std::find(m_apHeap, end, r) : end;
      if (at != end) {
        r->parent = q;
        r->g = g;
        r->direction = static_cast<BYTE>(d);
        // The sum has only fallen, so moving the entry up is enough to restore the heap.
        Rise(static_cast<std::size_t>(at - m_apHeap));
      }
    } else if (!MakeNode(p.x, p.y, q, static_cast<BYTE>(d), g, control->Heuristic(p.x, p.y), mask)) {
      return -1;
    }
  }
  return 0;
}

int PS_AStar::Search(int a, int b, PS_Control* control, int limit) {
  Reset();
  if (control->IsGoal(a, b, 0)) {
    // The answer is -1, yet the start becomes the result, so the path getters find a path of no
    // steps.
    m_pResult = MakeNode(a, b, nullptr, 255, 0, 0, 0);
    return -1;
  }
  if (MakeNode(a, b, nullptr, 255, 0, control->Heuristic(a, b), 0)) {
    while (m_nHeapSize > 0) {
      PS_Node* q = Pop();
      const int expanded = Expand(q, control);
      if (expanded > 0) {
        Smooth(control);
        return 1;
      }
      if (expanded < 0) break;  // no memory for a node: as if stopped here
      q->closed = 255;
      // Tested after a whole expansion, so the count may pass the limit by a few nodes.
      if (limit != 0 && m_nNodes >= limit) break;
    }
  }
  m_pResult = NearestMade();
  Smooth(control);
  return 0;
}

template <class T, class Get>
int PS_AStar::CopyPath(T* out, int max, Get get) const {
  if (!m_pResult) return -1;
  std::vector<const PS_Node*> chain;  // result first, start left out
  for (const PS_Node* n = m_pResult; n->parent; n = n->parent) chain.push_back(n);
  const int steps = static_cast<int>(chain.size());
  if (!out) return steps;
  // A negative max counts as 0. With 5 steps and max 3, the three steps nearest the start are
  // written and the answer is 0.
  const int written = std::clamp(max, 0, steps);
  for (int i = 0; i < written; ++i) out[i] = get(*chain[chain.size() - 1 - static_cast<std::size_t>(i)]);
  return written == steps ? 1 : 0;
}

int PS_AStar::GetPathDirections(BYTE* buffer, int max) {
  return CopyPath(buffer, max, [](const PS_Node& n) { return n.direction; });
}

int PS_AStar::GetPathPoints(POINT* points, int max) {
  return CopyPath(points, max, [](const PS_Node& n) { return POINT{n.a, n.b}; });
}
