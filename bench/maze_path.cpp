// The maze game's path searches of one 50 ms step: up to seven movers (four girls
// and three monsters) each ask for a path across the 40 by 31 maze, here from the
// far ends of the first map to the player near the exit; beside it the longest
// single search of that map.
#include <benchmark/benchmark.h>

#include <vector>

#include "games/timed/GameLove.h"
#include "games/timed/PathFinder.h"

namespace {

struct_HSPRITE* Mover(CGame_Love& game, int id, int column, int row) {
  const bool monster = CGame_Love::IsMonster(id);
  const int x = 80 + 16 * column - (monster ? 32 : 16), y = 60 + 16 * row - (monster ? 69 : 48);
  return game.AddAnimSprite(id, nullptr, x, y);
}

void BM_MazeStepOfSevenSearches(benchmark::State& state) {
  CGame_Love game;
  game.BuildMaze(1);
  struct_HSPRITE* player = Mover(game, CGame_Love::ID_PLAYER, 39, 16);
  const int cells[7][2] = {{5, 4}, {5, 29}, {9, 29}, {5, 24}, {5, 9}, {21, 29}, {37, 4}};
  std::vector<struct_HSPRITE*> movers;
  for (int i = 0; i < 7; ++i) movers.push_back(Mover(game, CGame_Love::ID_GIRL + i, cells[i][0], cells[i][1]));
  for (auto _ : state) {
    for (struct_HSPRITE* mover : movers) benchmark::DoNotOptimize(game.RequestPath(player, mover));
  }
}
BENCHMARK(BM_MazeStepOfSevenSearches)->Unit(benchmark::kMicrosecond);

void BM_MazeLongestSearch(benchmark::State& state) {
  CGame_Love game;
  game.BuildMaze(1);
  std::vector<POINT> path;
  for (auto _ : state) {
    CPathFinder finder;
    finder.Init(39, 16, 5, 4, 1, 1);
    finder.SetGrid(game.m_anGrid, CGame_Love::kColumns, CGame_Love::kRows, 1, 1);
    benchmark::DoNotOptimize(finder.FindPath(&path));
  }
}
BENCHMARK(BM_MazeLongestSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
