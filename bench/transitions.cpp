// One step of every computed or sliced transition kind (15 to 35) on a 640 by 480
// show, the size of the largest picture a screen hands the effect; the step runs
// at half time, where most kinds do their heaviest work. Beside them the row
// blend alone, four pixels to a word against one pixel at a time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/PixelFormat.h"
#include "games/event/ShowPixels565.h"
#include "games/event/SurfaceShow.h"
#include "platform/Rand.h"

namespace {

constexpr int kW = 640, kH = 480, kT = 2000;

std::unique_ptr<plat::Surface> Picture(int seed) {
  auto s = std::make_unique<plat::Surface>(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // A figure on a plain background, for the keyed and silhouette kinds.
      const bool figure = (x - kW / 2) * (x - kW / 2) + (y - kH / 2) * (y - kH / 2) < (kH / 3 + seed * 20) * (kH / 3 + seed * 20);
      s->Row(y)[x] = figure ? static_cast<WORD>(x * 37 + y * 101 + seed * 7919) : 0x0841;
    }
  return s;
}

void Transition_Step(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
  const auto src = Picture(0), dst = Picture(1);
  plat::srand(1);
  CSpecShow show;
  show.SetSurface(src.get(), dst.get(), nullptr, nullptr, 0xF00E, kind, kT, false, true);
  // Alternating two times near the middle, so that the kinds that skip a repeated
  // time (the colour morph) draw every step.
  int t = kT / 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(show.ShowStepAt(t));
    t = t == kT / 2 ? kT / 2 + 40 : kT / 2;
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(Transition_Step)->DenseRange(15, 29)->DenseRange(31, 35)->Unit(benchmark::kMicrosecond);

struct BlendRows {
  std::vector<WORD> a, b, out;
  BlendRows() : a(kW * kH), b(kW * kH), out(kW * kH) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      a[i] = static_cast<WORD>(i * 37);
      b[i] = static_cast<WORD>(i * 101 + 5);
    }
  }
};

void Blend_FourAtATime(benchmark::State& state) {
  BlendRows rows;
  int w = 0;
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y)
      SpecBlendRow(&rows.out[y * kW], &rows.a[y * kW], &rows.b[y * kW], kW, SpecWeights::All(w));
    w = (w + 1) & 31;
    benchmark::DoNotOptimize(rows.out[0]);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(Blend_FourAtATime)->Unit(benchmark::kMicrosecond);

void Blend_PixelByPixel(benchmark::State& state) {
  BlendRows rows;
  int w = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < rows.a.size(); ++i) rows.out[i] = SpecBlendPixel(rows.a[i], rows.b[i], SpecWeights::All(w));
    w = (w + 1) & 31;
    benchmark::DoNotOptimize(rows.out[0]);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(Blend_PixelByPixel)->Unit(benchmark::kMicrosecond);

}  // namespace
