// The A* grid search on a 200 by 200 grid with obstacles, from one corner to the
// far one, beside a plain breadth-first search of the same grid and the same eight
// steps: the nodes each one makes and the time it takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "map/Map.h"
#include "map/PathSearch.h"

namespace {

constexpr int kSize = 200;

// A grid in search coordinates with about a fifth of its nodes blocked, always
// the same, and a free start and goal joined by a path.
class ObstacleGrid : public C_BaseMap {
 public:
  ObstacleGrid() : m_blocked(kSize * kSize) {
    SetSize(kSize, kSize);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < m_blocked.size(); ++i) {
      state = state * 1103515245u + 12345u;
      m_blocked[i] = ((state >> 16) % 5) == 0;
    }
    // Walls across most of the grid, with gaps at alternate ends, force detours.
    for (int wall = 40; wall < kSize; wall += 40)
      for (int b = 0; b < kSize - 20; ++b) m_blocked[Index(wall, (wall / 40) % 2 ? b : kSize - 1 - b)] = true;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) m_blocked[Index(a, b)] = m_blocked[Index(kSize - 1 - a, kSize - 1 - b)] = false;
  }
  int GetCellCost(int a, int b) override { return m_blocked[Index(a, b)] ? 15 : 1; }
  bool Blocked(int a, int b) const { return m_blocked[Index(a, b)]; }
  static int Index(int a, int b) { return b * kSize + a; }

 private:
  std::vector<bool> m_blocked;
};

ObstacleGrid& Grid() {
  static ObstacleGrid grid;
  return grid;
}

// Breadth-first over the eight steps until the goal is taken from the queue; the
// number of nodes it reached.
int BreadthFirst(const ObstacleGrid& grid, int goalA, int goalB) {
  static constexpr int kStep[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  std::vector<int> parent(kSize * kSize, -1);
  std::vector<int> queue;
  queue.reserve(kSize * kSize);
  queue.push_back(0);
  parent[0] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head], a = at % kSize, b = at / kSize;
    if (a == goalA && b == goalB) break;
    for (const auto& s : kStep) {
      const int na = a + s[0], nb = b + s[1];
      if (na < 0 || nb < 0 || na >= kSize || nb >= kSize || grid.Blocked(na, nb)) continue;
      const int n = ObstacleGrid::Index(na, nb);
      if (parent[n] >= 0) continue;
      parent[n] = at;
      queue.push_back(n);
    }
  }
  return static_cast<int>(queue.size());
}

void BM_AStarToFarCorner(benchmark::State& state) {
  ObstacleGrid& grid = Grid();
  PS_MapCtrl ctrl(&grid, kSize - 1, kSize - 1);
  PS_AStar search;
  int found = 0;
  for (auto _ : state) {
    found = search.Search(0, 0, &ctrl, 0);
    benchmark::DoNotOptimize(search.GetResult());
  }
  state.counters["nodes"] = search.GetNodeCount();
  state.counters["reached"] = found;
  state.counters["cost"] = search.GetResult()->g;
}
BENCHMARK(BM_AStarToFarCorner)->Unit(benchmark::kMicrosecond);

void BM_BreadthFirstToFarCorner(benchmark::State& state) {
  const ObstacleGrid& grid = Grid();
  int nodes = 0;
  for (auto _ : state) {
    nodes = BreadthFirst(grid, kSize - 1, kSize - 1);
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_BreadthFirstToFarCorner)->Unit(benchmark::kMicrosecond);

// The pieces' search: capped at 300 nodes.
void BM_AStarCappedAt300(benchmark::State& state) {
  ObstacleGrid& grid = Grid();
  PS_MapCtrl ctrl(&grid, kSize - 1, kSize - 1);
  PS_AStar search;
  for (auto _ : state) {
    search.Search(0, 0, &ctrl, 300);
    benchmark::DoNotOptimize(search.GetResult());
  }
  state.counters["nodes"] = search.GetNodeCount();
}
BENCHMARK(BM_AStarCappedAt300)->Unit(benchmark::kMicrosecond);

}  // namespace
