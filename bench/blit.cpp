// Blits of the engine against SDL's own blitter on the same pixels, and against
// memcpy of the same bytes: plain, colour-keyed, 32-level alpha, half shadow,
// colour fill and the present of a whole frame. Each family runs on a full
// 800 by 600 frame and on a 64 by 64 sprite drawn into such a frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "engine/DibBmp.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "platform/Presenter.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr WORD kKey = 0xF81F;

struct Scene {
  C_DibBmp back;     // the destination frame
  C_DibBmp picture;  // the source: a frame or a sprite
  SDL_Surface* sdlBack = nullptr;
  SDL_Surface* sdlPicture = nullptr;
  int x = 0, y = 0;

  explicit Scene(bool sprite) {
    g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
    const int w = sprite ? 64 : kW, h = sprite ? 64 : kH;
    back.CreateSurface(kW, kH);
    picture.CreateSurface(w, h);
    // A pattern with a quarter of the pixels keyed out.
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) picture.GetSurface()->Row(r)[c] = ((r ^ c) & 3) == 0 ? kKey : (WORD)(r * 31 + c * 7);
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) back.GetSurface()->Row(r)[c] = (WORD)(r * 13 + c);
    picture.SetColorKey(RGB(255, 0, 255));
    // SDL surfaces over the very same pixels.
    sdlBack = SDL_CreateRGBSurfaceWithFormatFrom(back.GetSurface()->Pixels(), kW, kH, 16, back.GetSurface()->Pitch(),
                                                 SDL_PIXELFORMAT_RGB565);
    sdlPicture = SDL_CreateRGBSurfaceWithFormatFrom(picture.GetSurface()->Pixels(), w, h, 16,
                                                    picture.GetSurface()->Pitch(), SDL_PIXELFORMAT_RGB565);
    if (sprite) x = 301, y = 203;
  }
  ~Scene() {
    SDL_FreeSurface(sdlBack);
    SDL_FreeSurface(sdlPicture);
  }
  int Pixels() const { return picture.GetWidth() * picture.GetHeight(); }
  void Count(benchmark::State& s) const { s.SetBytesProcessed((int64_t)s.iterations() * Pixels() * 2); }
  SDL_Rect Dst() const { return SDL_Rect{x, y, picture.GetWidth(), picture.GetHeight()}; }
};

bool Sprite(const benchmark::State& s) { return s.range(0) == 1; }

// ---- plain copy
void Copy_Engine(benchmark::State& s) {
  Scene sc(Sprite(s));
  for (auto _ : s) benchmark::DoNotOptimize(sc.picture.Draw(sc.x, sc.y, sc.back.GetSurface()));
  sc.Count(s);
}
void Copy_SDL(benchmark::State& s) {
  Scene sc(Sprite(s));
  SDL_SetSurfaceBlendMode(sc.sdlPicture, SDL_BLENDMODE_NONE);
  SDL_SetColorKey(sc.sdlPicture, SDL_FALSE, 0);
  for (auto _ : s) {
    SDL_Rect d = sc.Dst();
    SDL_BlitSurface(sc.sdlPicture, nullptr, sc.sdlBack, &d);
  }
  sc.Count(s);
}
void Copy_memcpy(benchmark::State& s) {
  Scene sc(Sprite(s));
  // memcpy of the same bytes: the picture's rows to the same place in the frame.
  plat::Surface &src = *sc.picture.GetSurface(), &dst = *sc.back.GetSurface();
  const std::size_t rowBytes = (std::size_t)src.Width() * 2;
  for (auto _ : s) {
    for (int r = 0; r < src.Height(); ++r) std::memcpy(dst.Row(sc.y + r) + sc.x, src.Row(r), rowBytes);
    benchmark::ClobberMemory();
  }
  sc.Count(s);
}

// ---- colour-keyed copy
void Keyed_Engine(benchmark::State& s) {
  Scene sc(Sprite(s));
  for (auto _ : s) benchmark::DoNotOptimize(sc.picture.DrawKeyed(sc.x, sc.y, sc.back.GetSurface()));
  sc.Count(s);
}
void Keyed_SDL(benchmark::State& s) {
  Scene sc(Sprite(s));
  SDL_SetColorKey(sc.sdlPicture, SDL_TRUE, kKey);
  for (auto _ : s) {
    SDL_Rect d = sc.Dst();
    SDL_BlitSurface(sc.sdlPicture, nullptr, sc.sdlBack, &d);
  }
  sc.Count(s);
}

// ---- 32-level alpha (SDL: surface alpha, which it applies at 32 levels on 5-6-5)
void Alpha_Engine(benchmark::State& s) {
  Scene sc(Sprite(s));
  for (auto _ : s) benchmark::DoNotOptimize(sc.picture.DrawAlpha(sc.back.GetDesc(), sc.x, sc.y, 12));
  sc.Count(s);
}
void Alpha_SDL(benchmark::State& s) {
  Scene sc(Sprite(s));
  SDL_SetSurfaceBlendMode(sc.sdlPicture, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(sc.sdlPicture, 96);
  for (auto _ : s) {
    SDL_Rect d = sc.Dst();
    SDL_BlitSurface(sc.sdlPicture, nullptr, sc.sdlBack, &d);
  }
  sc.Count(s);
}

// ---- half shadow (SDL: surface alpha 128, the same average)
void Shadow_Engine(benchmark::State& s) {
  Scene sc(Sprite(s));
  for (auto _ : s) benchmark::DoNotOptimize(sc.picture.DrawShadowMMX(sc.back.GetDesc(), sc.x, sc.y, nullptr, FALSE));
  sc.Count(s);
}
void Shadow_SDL(benchmark::State& s) {
  Scene sc(Sprite(s));
  SDL_SetSurfaceBlendMode(sc.sdlPicture, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(sc.sdlPicture, 128);
  for (auto _ : s) {
    SDL_Rect d = sc.Dst();
    SDL_BlitSurface(sc.sdlPicture, nullptr, sc.sdlBack, &d);
  }
  sc.Count(s);
}

// ---- colour fill
void Fill_Engine(benchmark::State& s) {
  Scene sc(Sprite(s));
  const RECT rc{sc.x, sc.y, sc.x + sc.picture.GetWidth(), sc.y + sc.picture.GetHeight()};
  for (auto _ : s) {
    sc.back.Fill(RGB(10, 20, 30), &rc, 0);
    benchmark::ClobberMemory();
  }
  sc.Count(s);
}
void Fill_SDL(benchmark::State& s) {
  Scene sc(Sprite(s));
  const SDL_Rect d = sc.Dst();
  for (auto _ : s) SDL_FillRect(sc.sdlBack, &d, 0x10A3);
  sc.Count(s);
}

// ---- present of a whole frame's dirty rectangle
void Present_Engine(benchmark::State& s) {
  g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
  CDirectDraw dd(plat::MakeHeadlessPresenter());
  dd.CreatePrimary(nullptr, kW, kH, 16, FALSE, TRUE);
  const RECT dirty{0, 0, kW, kH};
  for (auto _ : s) benchmark::DoNotOptimize(dd.UpdateFrontBuf(&dirty, &dirty));
  s.SetBytesProcessed((int64_t)s.iterations() * kW * kH * 2);
}
void Present_SDL(benchmark::State& s) {
  Scene sc(false);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
  for (auto _ : s) SDL_BlitSurface(sc.sdlBack, nullptr, screen, nullptr);
  SDL_FreeSurface(screen);
  s.SetBytesProcessed((int64_t)s.iterations() * kW * kH * 2);
}
void Present_memcpy(benchmark::State& s) {
  std::vector<WORD> a(kW * kH, 1), b(kW * kH);
  for (auto _ : s) {
    std::memcpy(b.data(), a.data(), a.size() * 2);
    benchmark::ClobberMemory();
  }
  s.SetBytesProcessed((int64_t)s.iterations() * kW * kH * 2);
}

// The desktop present (SDL's dummy video driver unless a display is set): the
// engine's presenter takes the frame into its memory and uploads the dirty
// rectangle to its streaming texture; SDL alone uploads and draws the texture.
void PresentDesktop_Engine(benchmark::State& s) {
  g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
  CDirectDraw dd(plat::MakeDesktopPresenter());
  if (!dd.CreatePrimary(nullptr, kW, kH, 16, FALSE, TRUE) || !dd.m_lpddsPrimary) {
    s.SkipWithError("no video driver");
    return;
  }
  const RECT dirty{0, 0, kW, kH};
  for (auto _ : s) benchmark::DoNotOptimize(dd.UpdateFrontBuf(&dirty, &dirty));
  s.SetBytesProcessed((int64_t)s.iterations() * kW * kH * 2);
}
void PresentDesktop_SDL(benchmark::State& s) {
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
    Scene sc(false);
    for (auto _ : s) {
      SDL_UpdateTexture(tex, nullptr, sc.back.GetSurface()->Pixels(), sc.back.GetSurface()->Pitch());
      SDL_RenderClear(ren);
      SDL_RenderCopy(ren, tex, nullptr, nullptr);
      SDL_RenderPresent(ren);
    }
    s.SetBytesProcessed((int64_t)s.iterations() * kW * kH * 2);
  }
  if (tex) SDL_DestroyTexture(tex);
  if (ren) SDL_DestroyRenderer(ren);
  if (win) SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

#define SIZES ->ArgName("sprite")->Arg(0)->Arg(1)
BENCHMARK(Copy_Engine) SIZES;
BENCHMARK(Copy_SDL) SIZES;
BENCHMARK(Copy_memcpy) SIZES;
BENCHMARK(Keyed_Engine) SIZES;
BENCHMARK(Keyed_SDL) SIZES;
BENCHMARK(Alpha_Engine) SIZES;
BENCHMARK(Alpha_SDL) SIZES;
BENCHMARK(Shadow_Engine) SIZES;
BENCHMARK(Shadow_SDL) SIZES;
BENCHMARK(Fill_Engine) SIZES;
BENCHMARK(Fill_SDL) SIZES;
BENCHMARK(Present_Engine);
BENCHMARK(Present_SDL);
BENCHMARK(Present_memcpy);
BENCHMARK(PresentDesktop_Engine);
BENCHMARK(PresentDesktop_SDL);

}  // namespace
