// The fade of a whole 800 by 600 frame toward a colour, once a frame while a fade
// runs: the row kernel, four pixels at a step with its channels spread over 32 bits,
// against the same blend taken a pixel at a time through the generic spread blend,
// and against the engine's packed blend of a row toward one colour over the same
// frame (the cost a fade should stay near).
#include <benchmark/benchmark.h>

#include "engine/Blend.h"
#include "engine/PixelFormat.h"
#include "ui/Alpha.h"

namespace {

constexpr int kW = 800, kH = 600;

struct Frame {
  plat::Surface surface{kW, kH};
  Frame() {
    g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
    GetSurfaceMasks(&surface);
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) surface.Row(r)[c] = (WORD)(r * 13 + c);
  }
  void Count(benchmark::State& s) const { s.SetBytesProcessed((int64_t)s.iterations() * kW * kH * 2); }
};

void Fade_Rows(benchmark::State& s) {
  Frame f;
  CAlphaFadeColor fade;
  fade.SetFade(RGB(0, 0, 0), 30, 1);
  DDSURFACEDESC2 desc = DescribeSurface(&f.surface);
  int level = 0;
  for (auto _ : s) {
    fade.Blend(&desc, level, 0, 0);
    level = (level + 1) & 31;
    benchmark::DoNotOptimize(f.surface.Row(0)[0]);
  }
  f.Count(s);
}
BENCHMARK(Fade_Rows);

void Fade_PerPixel(benchmark::State& s) {
  Frame f;
  int level = 0;
  for (auto _ : s) {
    for (int r = 0; r < kH; ++r) {
      WORD* row = f.surface.Row(r);
      for (int c = 0; c < kW; ++c) row[c] = SpreadBlend(0, row[c], level);
    }
    level = (level + 1) & 31;
    benchmark::DoNotOptimize(f.surface.Row(0)[0]);
  }
  f.Count(s);
}
BENCHMARK(Fade_PerPixel);

void Fade_EnginePackedBlend(benchmark::State& s) {
  Frame f;
  int alpha = 0;
  for (auto _ : s) {
    for (int r = 0; r < kH; ++r) BlendRowColor(f.surface.Row(r), 0, alpha, kW);
    alpha = (alpha + 8) & 255;
    benchmark::DoNotOptimize(f.surface.Row(0)[0]);
  }
  f.Count(s);
}
BENCHMARK(Fade_EnginePackedBlend);

}  // namespace
