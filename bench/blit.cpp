// Blits of the engine against SDL's own blitter on the same pixels, and against
// memcpy or memset of the same bytes: plain, colour-keyed, 32-level alpha, half
// shadow, colour fill and the present of a whole frame. Each family runs on a full
// 800 by 600 frame and on a 64 by 64 sprite drawn into such a frame; the fill also
// at an aligned sprite start, since SDL's fill is at its worst on an odd one.
//
// The engine's own per-pixel paths are held to these baselines:
//   Tint_Engine (keyed tint)           <= Shadow_SDL (SDL's alpha-128 blit)
//   Brightness_Engine (mask)           <= Alpha_SDL (SDL's surface-alpha blit)
//   Stretch_Engine                     <= Stretch_SDL (SDL_BlitScaled), zoom and squeeze
//   BlendRows_Engine, every member     about Alpha_Engine (the packed alpha path)
//   Fill_Engine, full frame            <= Fill_memset plus 10 %
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Blend.h"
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
  // The sprite's start: 0 the odd column 301, 1 the column 304, whose rows start on
  // 16-byte boundaries.
  Scene(bool sprite, int start) : Scene(sprite) {
    if (sprite && start == 1) x = 304;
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

// ---- colour fill (range 1: 0 full frame, 1 sprite; range 2: the sprite's start)
void Fill_Engine(benchmark::State& s) {
  Scene sc(Sprite(s), (int)s.range(1));
  const RECT rc{sc.x, sc.y, sc.x + sc.picture.GetWidth(), sc.y + sc.picture.GetHeight()};
  for (auto _ : s) {
    sc.back.Fill(RGB(10, 20, 30), &rc, 0);
    benchmark::ClobberMemory();
  }
  sc.Count(s);
}
void Fill_SDL(benchmark::State& s) {
  Scene sc(Sprite(s), (int)s.range(1));
  const SDL_Rect d = sc.Dst();
  for (auto _ : s) SDL_FillRect(sc.sdlBack, &d, 0x10A3);
  sc.Count(s);
}
// memset of the same rows (a byte pattern, the best case of any fill).
void Fill_memset(benchmark::State& s) {
  Scene sc(Sprite(s), (int)s.range(1));
  plat::Surface& dst = *sc.back.GetSurface();
  const int w = sc.picture.GetWidth(), h = sc.picture.GetHeight();
  for (auto _ : s) {
    if (w == dst.Width())
      std::memset(dst.Row(sc.y), 0x10, (std::size_t)h * dst.Pitch());
    else
      for (int r = 0; r < h; ++r) std::memset(dst.Row(sc.y + r) + sc.x, 0x10, (std::size_t)w * 2);
    benchmark::ClobberMemory();
  }
  sc.Count(s);
}

// ---- keyed tint (DrawTinted with the picture's colour key) against SDL's
// unkeyed alpha-128 blit of the same pixels
void Tint_Engine(benchmark::State& s) {
  Scene sc(Sprite(s));
  for (auto _ : s) {
    sc.picture.DrawTinted(sc.back.GetDesc(), sc.x, sc.y, nullptr, RGB(40, 80, 120), TRUE);
    benchmark::ClobberMemory();
  }
  sc.Count(s);
}

// ---- brightness mask against SDL's surface-alpha blit
void Brightness_Engine(benchmark::State& s) {
  Scene sc(Sprite(s));
  for (auto _ : s) {
    sc.picture.DrawBrightnessMask(sc.back.GetDesc(), sc.x, sc.y);
    benchmark::ClobberMemory();
  }
  sc.Count(s);
}

// ---- the blend rows of the engine, each over every row of the frame or sprite
// (range 1: 0 colour at one alpha, 1 colour by an alpha row, 2 a second row by an
// alpha row, 3 a second row at one alpha, 4 the half-shadow mask)
void BlendRows_Engine(benchmark::State& s) {
  Scene sc(Sprite(s));
  const int w = sc.picture.GetWidth(), h = sc.picture.GetHeight();
  std::vector<BYTE> alpha((std::size_t)w);
  for (int i = 0; i < w; ++i) alpha[(std::size_t)i] = (BYTE)(i * 37);
  const RECT whole{0, 0, w, h};
  for (auto _ : s) {
    switch (s.range(1)) {
      case 4:
        AsmDrawHalfShadow(sc.back.GetDesc(), sc.x, sc.y, sc.picture.GetSurface()->Pixels(), &whole,
                          sc.picture.GetSurface()->Pitch(), TRUE);
        break;
      default:
        for (int r = 0; r < h; ++r) {
          WORD* d = sc.back.GetSurface()->Row(sc.y + r) + sc.x;
          const WORD* p = sc.picture.GetSurface()->Row(r);
          switch (s.range(1)) {
            case 0: BlendRowColor(d, 0x1234, 100, w); break;
            case 1: BlendRowColorAlphaRow(d, 0x1234, alpha.data(), w); break;
            case 2: BlendRowAlphaRow(d, p, alpha.data(), w); break;
            case 3: BlendRowSrcAlpha(d, p, 100, w); break;
          }
        }
    }
    benchmark::ClobberMemory();
  }
  sc.Count(s);
}

// ---- stretched blits of the scene transitions (range 0: 0 a zoom step, a 600 by
// 450 middle of the frame over the whole frame; 1 a squeeze step, the frame into
// 800 by 460)
struct StretchCase {
  RECT src, dst;
};
StretchCase Stretch(const benchmark::State& s) {
  if (s.range(0) == 0) return {RECT{100, 75, 700, 525}, RECT{0, 0, kW, kH}};
  return {RECT{0, 0, kW, kH}, RECT{0, 70, kW, kH - 70}};
}
void Stretch_Engine(benchmark::State& s) {
  Scene sc(false);
  const StretchCase c = Stretch(s);
  C_DibBmp out;
  out.CreateSurface(kW, kH);
  sc.picture.SetSrcRect(&c.src);
  for (auto _ : s) {
    sc.picture.StretchTo(c.dst.left, c.dst.top, c.dst.right - c.dst.left, c.dst.bottom - c.dst.top,
                         out.GetSurface(), FALSE);
    benchmark::ClobberMemory();
  }
  s.SetBytesProcessed((int64_t)s.iterations() * (c.dst.right - c.dst.left) * (c.dst.bottom - c.dst.top) * 2);
}
void Stretch_SDL(benchmark::State& s) {
  Scene sc(false);
  const StretchCase c = Stretch(s);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
  SDL_SetSurfaceBlendMode(sc.sdlPicture, SDL_BLENDMODE_NONE);
  SDL_SetColorKey(sc.sdlPicture, SDL_FALSE, 0);
  for (auto _ : s) {
    SDL_Rect sr{c.src.left, c.src.top, c.src.right - c.src.left, c.src.bottom - c.src.top};
    SDL_Rect dr{c.dst.left, c.dst.top, c.dst.right - c.dst.left, c.dst.bottom - c.dst.top};
    SDL_BlitScaled(sc.sdlPicture, &sr, out, &dr);
  }
  SDL_FreeSurface(out);
  s.SetBytesProcessed((int64_t)s.iterations() * (c.dst.right - c.dst.left) * (c.dst.bottom - c.dst.top) * 2);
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

// The desktop present (SDL's dummy video driver unless SDL_VIDEODRIVER names
// another): the engine's presenter takes the frame into its memory and uploads the
// dirty rectangle to its streaming texture; SDL alone uploads and draws the texture.
void PresentDesktop_Engine(benchmark::State& s) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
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
#define FILLS ->ArgNames({"sprite", "aligned"})->Args({0, 0})->Args({1, 0})->Args({1, 1})
BENCHMARK(Fill_Engine) FILLS;
BENCHMARK(Fill_SDL) FILLS;
BENCHMARK(Fill_memset) FILLS;
BENCHMARK(Tint_Engine) SIZES;
BENCHMARK(Brightness_Engine) SIZES;
BENCHMARK(BlendRows_Engine)->ArgNames({"sprite", "member"})->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}});
BENCHMARK(Stretch_Engine)->ArgName("squeeze")->Arg(0)->Arg(1);
BENCHMARK(Stretch_SDL)->ArgName("squeeze")->Arg(0)->Arg(1);
BENCHMARK(Present_Engine);
BENCHMARK(Present_SDL);
BENCHMARK(Present_memcpy);
BENCHMARK(PresentDesktop_Engine);
BENCHMARK(PresentDesktop_SDL);

}  // namespace
