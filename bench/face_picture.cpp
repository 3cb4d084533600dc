// The face picture's frame start: a 96 by 96 face whose second frame, of disposal
// 3, is 16384 by 256 pixels and so reaches far past the screen. What the frame
// will cover is kept before it is drawn; only its part on the screen is walked,
// so the frame start costs what a frame the size of the face would.
// The load of a 4 by 4 face whose second frame claims 65284 by 123 pixels (a file of
// under a kilobyte): only the frame's part on the screen is decoded and kept, so the
// load costs what a frame of the screen's size would.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "fixtures/GifWriter.h"
#include "joinwell/GifPicture.h"

namespace {

constexpr int kFace = 96;

std::string Gif(int wideWidth, int wideHeight) {
  fixtures::GifFrameSpec wide;
  wide.width = wideWidth;
  wide.height = wideHeight;  // no pixels given: the frame decodes transparent
  wide.delay = 10;
  wide.disposal = 3;
  return fixtures::WriteGif(kFace, kFace, {RGB(255, 0, 0), RGB(0, 0, 255)},
                            {fixtures::SolidGifFrame(0, 0, kFace, kFace, 0, 10), wide});
}

// One round of the animation: both frames start, the wide one is disposed of.
void Run(benchmark::State& s, int wideWidth, int wideHeight) {
  ResetEngineState();
  CGifPicture pic;
  const std::string gif = Gif(wideWidth, wideHeight);
  if (!pic.LoadData(reinterpret_cast<const BYTE*>(gif.data()), gif.size())) {
    s.SkipWithError("the picture did not load");
    return;
  }
  pic.Show();
  for (auto _ : s) {
    int ms = 100;
    pic.Update(&ms);
    ms = 100;
    pic.Update(&ms);
    benchmark::DoNotOptimize(pic.ShownPixel(0, 0));
  }
}

void FaceFrameStart_WideDisposalThree(benchmark::State& s) { Run(s, 16384, 256); }
BENCHMARK(FaceFrameStart_WideDisposalThree)->Unit(benchmark::kMicrosecond);

// The same frame the size of the face: the cost the wide one should match.
void FaceFrameStart_FaceSizedDisposalThree(benchmark::State& s) { Run(s, kFace, kFace); }
BENCHMARK(FaceFrameStart_FaceSizedDisposalThree)->Unit(benchmark::kMicrosecond);

// Loads a 4 by 4 face of two frames, the second `width` by `height` at the corner.
void Load(benchmark::State& s, int width, int height) {
  ResetEngineState();
  fixtures::GifFrameSpec big;
  big.width = width;
  big.height = height;  // no pixels given: the frame decodes transparent
  big.delay = 10;
  const std::string gif =
      fixtures::WriteGif(4, 4, {RGB(255, 0, 0), RGB(0, 0, 255)}, {fixtures::SolidGifFrame(0, 0, 4, 4, 0, 10), big});
  for (auto _ : s) {
    CGifPicture pic;
    if (!pic.LoadData(reinterpret_cast<const BYTE*>(gif.data()), gif.size())) {
      s.SkipWithError("the picture did not load");
      return;
    }
    benchmark::DoNotOptimize(pic.Frames().back().pixels.data());
  }
}

void FaceLoad_FrameFarPastATinyScreen(benchmark::State& s) { Load(s, 65284, 123); }
BENCHMARK(FaceLoad_FrameFarPastATinyScreen)->Unit(benchmark::kMicrosecond);

// The same frame the size of the screen: the cost the wide one should match.
void FaceLoad_ScreenSizedFrame(benchmark::State& s) { Load(s, 4, 4); }
BENCHMARK(FaceLoad_ScreenSizedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
