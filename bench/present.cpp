// What presenting a board frame costs, through the headless presenter and the
// desktop one (SDL's dummy video driver unless a display is set), against the
// former way of presenting: the whole presented rectangle copied into the
// screen's memory (and, on the desktop, uploaded to the texture and drawn) every
// frame.
//
//   Idle:    a board whose frames present a strip at the top left that did not
//            change, seven frames in eight; the eighth presents (0, 0)-(780, 540),
//            the union with the blinking die button, whose 80 by 60 picture
//            changed. The presenter copies and shows only the button, once in
//            eight frames. (bench/board.cpp measures the real idle board.)
//            Goal: the desktop present at most a fifth of the former.
//   Repaint: the board redraws its unchanged picture and presents the whole
//            screen (a frame after a full repaint): nothing is copied or shown.
//   Small:   a 48 by 48 animation (the cursor) shows its next picture; its
//            rectangle is presented, every pixel of it changed.
//   Spot:    the whole screen is presented with one 16 by 16 spot changed.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/Presenter.h"
#include "platform/Surface.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr RECT kWhole{0, 0, kW, kH};
constexpr RECT kStrip{0, 0, 96, 17};
constexpr RECT kButton{700, 480, 780, 540};
constexpr RECT kStripAndButton{0, 0, 780, 540};
constexpr RECT kSmall{380, 280, 428, 328};
constexpr RECT kSpot{500, 100, 516, 116};

enum Frame { kIdle = 0, kRepaint = 1, kSmallChange = 2, kSpotChange = 3 };

// The back buffer with the board's picture; each frame draws the frame's change
// (one of two pictures in turn) and names the presented rectangle.
struct BoardFrames {
  plat::Surface back{kW, kH};
  int turn = 0;
  BoardFrames() {
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) back.Row(r)[c] = static_cast<std::uint16_t>(r * 13 + c * 7);
  }
  RECT Next(Frame kind) {
    ++turn;
    const std::uint16_t pixel = (turn & 1) ? 0xF800 : 0x07E0;
    switch (kind) {
      case kIdle:
        if (turn % 8 != 0) return kStrip;
        plat::Fill(back, &kButton, (turn & 8) ? 0xF800 : 0x07E0);
        return kStripAndButton;
      case kSmallChange:
        plat::Fill(back, &kSmall, pixel);
        return kSmall;
      case kSpotChange:
        plat::Fill(back, &kSpot, pixel);
        return kWhole;
      case kRepaint:
        break;
    }
    return kWhole;
  }
};

void Present_Former(benchmark::State& s) {
  BoardFrames frames;
  plat::Surface screen(kW, kH);
  for (auto _ : s) {
    const RECT rc = frames.Next(static_cast<Frame>(s.range(0)));
    plat::Blit(screen, rc.left, rc.top, frames.back, rc);
    benchmark::ClobberMemory();
  }
}

void Present_Headless(benchmark::State& s) {
  BoardFrames frames;
  auto screen = plat::MakeHeadlessPresenter();
  screen->Open(kW, kH, false);
  screen->Present(frames.back, kWhole, kWhole);
  for (auto _ : s) {
    const RECT rc = frames.Next(static_cast<Frame>(s.range(0)));
    benchmark::DoNotOptimize(screen->Present(frames.back, rc, rc));
  }
}

// The former desktop present: the copy, the upload of the presented rectangle and
// the drawing of the texture.
void PresentDesktop_Former(benchmark::State& s) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    s.SkipWithError("no video driver");
    return;
  }
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, kW, kH, 0);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kW, kH) : nullptr;
  if (!tex) {
    s.SkipWithError("no renderer");
  } else {
    BoardFrames frames;
    plat::Surface screen(kW, kH);
    for (auto _ : s) {
      const RECT rc = frames.Next(static_cast<Frame>(s.range(0)));
      plat::Blit(screen, rc.left, rc.top, frames.back, rc);
      const SDL_Rect r{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
      SDL_UpdateTexture(tex, &r, screen.Row(rc.top) + rc.left, screen.Pitch());
      SDL_RenderClear(ren);
      SDL_RenderCopy(ren, tex, nullptr, nullptr);
      SDL_RenderPresent(ren);
    }
  }
  if (tex) SDL_DestroyTexture(tex);
  if (ren) SDL_DestroyRenderer(ren);
  if (win) SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void PresentDesktop_Presenter(benchmark::State& s) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto screen = plat::MakeDesktopPresenter();
  if (!screen->Open(kW, kH, false)) {
    s.SkipWithError("no video driver");
    return;
  }
  BoardFrames frames;
  screen->Present(frames.back, kWhole, kWhole);
  for (auto _ : s) {
    const RECT rc = frames.Next(static_cast<Frame>(s.range(0)));
    benchmark::DoNotOptimize(screen->Present(frames.back, rc, rc));
  }
  screen->Close();
}

#define FRAMES ->ArgName("frame")->Arg(kIdle)->Arg(kRepaint)->Arg(kSmallChange)->Arg(kSpotChange)->Unit(benchmark::kMicrosecond)
BENCHMARK(Present_Former) FRAMES;
BENCHMARK(Present_Headless) FRAMES;
BENCHMARK(PresentDesktop_Former) FRAMES;
BENCHMARK(PresentDesktop_Presenter) FRAMES;

}  // namespace
