// The list control's recycling of cell windows: a grid of 10,000 text cells (one
// column, 10,000 rows; and four columns of 2,500 rows) with ten rows in view,
// scrolled from top to bottom a row per frame. Each iteration is one whole frame
// on the headless display (the row move with its window recycling, the update,
// the drawing and the present). Counters: the peak number of live cell windows
// during the run against the bound of the rows in view plus the four-row margins.
// Against: the same frame with the grid repainted in place, without a move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "engine/DXListCtrl.h"
#include "engine/DXStaticText.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "support/HeadlessDriver.h"

namespace {

constexpr int kViewRows = 10;

// 10,000 labels in `columns` columns; only the rows near the view keep windows.
void Fill(C_DXListCtrl& grid, int columns) {
  const int rows = 10000 / columns;
  grid.Create(1, nullptr, 100, 50, 100 * columns, 20 * kViewRows, kViewRows, columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      auto* label = new C_DXStaticText;
      const std::string text = "row " + std::to_string(r) + " column " + std::to_string(c);
      label->Create(text.c_str(), 90, 16, 0, 0, r * columns + c, nullptr);
      grid.InsertItem(label, r, c);
    }
  grid.ScrollHome();
  g_DialogList.Push(&grid, FALSE);
}

void Scroll(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const int rows = 10000 / columns;
  support::HeadlessDriver driver;
  C_DXListCtrl grid;
  Fill(grid, columns);

  int peak = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    if (grid.GetFirstVisibleRow() >= rows - kViewRows) {
      state.PauseTiming();
      grid.ScrollHome();
      state.ResumeTiming();
    }
    grid.LineDown();
    driver.RunFrame(10);
    ++frames;
    state.PauseTiming();
    peak = std::max(peak, grid.CountLiveWindows());
    state.ResumeTiming();
  }
  g_DialogList.m_List.clear();
  state.counters["cells"] = rows * columns;
  state.counters["live_peak"] = peak;
  state.counters["live_bound"] = (kViewRows + 2 * C_DXListCtrl::kNearRows) * columns;
  state.SetItemsProcessed(frames);
}
BENCHMARK(Scroll)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->Iterations(9990);

void Repaint(benchmark::State& state) {
  support::HeadlessDriver driver;
  C_DXListCtrl grid;
  Fill(grid, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    AddDirtyRect(grid.GetRect());
    driver.RunFrame(10);
  }
  g_DialogList.m_List.clear();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(Repaint)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
