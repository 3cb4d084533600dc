// The animation hot paths against SDL's blitter on the same picture:
//   the alpha-run blend of a 200 by 200 TGL frame onto an 800 by 600 RGB565 back
//   buffer, against SDL blitting the picture as an ARGB8888 surface with per-pixel
//   alpha onto an RGB565 surface;
//   an FLK frame drawn with its colour key dropped, against SDL blitting the
//   ARGB8888 picture with a colour key;
//   FLC frame decoding, against a plain memcpy of the decoded frame's bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/DXFlic.h"
#include "engine/DXTGA.h"
#include "engine/PixelFormat.h"
#include "fixtures/FlicWriter.h"
#include "fixtures/FrameFileWriter.h"
#include "platform/Archive.h"
#include "engine/Flic.h"

namespace {

constexpr int kW = 800, kH = 600, kSide = 200, kX = 301, kY = 203;
constexpr std::uint32_t kKeyArgb = 0xFFFF00FF;

// A disc with a soft rim: opaque inside, an alpha ramp over its last 12 pixels,
// transparent corners; the colours a gradient.
fixtures::ArgbPicture Disc(bool keyed) {
  fixtures::ArgbPicture p = fixtures::ArgbPicture::Filled(kSide, kSide, keyed ? kKeyArgb : 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double d = std::hypot(x - 99.5, y - 99.5);
      if (d >= 98) continue;
      const std::uint32_t a = keyed || d < 86 ? 255 : static_cast<std::uint32_t>((98 - d) * 255 / 12);
      p.At(x, y) = (a << 24) | (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) |
                   static_cast<std::uint32_t>((x + y) / 2);
    }
  return p;
}

struct Back {
  plat::Surface surface{kW, kH};
  SDL_Surface* sdl = nullptr;
  Back() {
    g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
    for (int r = 0; r < kH; ++r)
      for (int c = 0; c < kW; ++c) surface.Row(r)[c] = static_cast<WORD>(r * 13 + c);
    sdl = SDL_CreateRGBSurfaceWithFormatFrom(surface.Pixels(), kW, kH, 16, surface.Pitch(), SDL_PIXELFORMAT_RGB565);
  }
  ~Back() { SDL_FreeSurface(sdl); }
};

SDL_Surface* SdlPicture(fixtures::ArgbPicture& p) {
  return SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), p.width, p.height, 32, p.width * 4,
                                            SDL_PIXELFORMAT_ARGB8888);
}

void Count(benchmark::State& s) { s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * kSide * kSide); }

// ---- alpha-run blend of a TGL frame
void TglAlpha_Engine(benchmark::State& s) {
  Back back;
  CTgaData store;
  std::istringstream in([] {
    const auto b = fixtures::Tgl(fixtures::TglFromPictures({Disc(false)}));
    return std::string(b.begin(), b.end());
  }());
  store.LoadFromStream(in, TRUE);
  C_DXTGA tga;
  tga.AttachData(&store, FALSE);
  DDSURFACEDESC2 desc = DescribeSurface(&back.surface);
  for (auto _ : s) benchmark::DoNotOptimize(tga.DrawFrame(0, &desc, kX, kY));
  Count(s);
}
void TglAlpha_SDL(benchmark::State& s) {
  Back back;
  fixtures::ArgbPicture pic = Disc(false);
  SDL_Surface* src = SdlPicture(pic);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  for (auto _ : s) {
    SDL_Rect d{kX, kY, kSide, kSide};
    SDL_BlitSurface(src, nullptr, back.sdl, &d);
  }
  SDL_FreeSurface(src);
  Count(s);
}

// ---- FLK frame with the key colour dropped
void FlkKeyed_Engine(benchmark::State& s) {
  Back back;
  const fixtures::ArgbPicture pic = Disc(true);
  std::vector<std::uint16_t> px;
  for (std::uint32_t p : pic.pixels) px.push_back(fixtures::Rgb565(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
  CFlicData store;
  std::istringstream in([&] {
    const auto b = fixtures::Flk(fixtures::FlkFromPictures(kSide, kSide, {px}, fixtures::Rgb565(255, 0, 255)));
    return std::string(b.begin(), b.end());
  }());
  store.LoadFromStream(in, TRUE);
  C_DXFlic flic;
  flic.AttachData(&store, FALSE);
  const RECT whole{0, 0, kSide, kSide};
  for (auto _ : s) benchmark::DoNotOptimize(flic.DrawFrame(&back.surface, &whole, kX, kY));
  Count(s);
}
void FlkKeyed_SDL(benchmark::State& s) {
  Back back;
  fixtures::ArgbPicture pic = Disc(true);
  SDL_Surface* src = SdlPicture(pic);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_SetColorKey(src, SDL_TRUE, kKeyArgb);
  for (auto _ : s) {
    SDL_Rect d{kX, kY, kSide, kSide};
    SDL_BlitSurface(src, nullptr, back.sdl, &d);
  }
  SDL_FreeSurface(src);
  Count(s);
}

// ---- FLC decoding: a 320 by 240 animation whose frames move a box over a pattern
fixtures::IndexedAnimation Movie() {
  fixtures::IndexedAnimation a;
  a.width = 320;
  a.height = 240;
  for (int i = 0; i < 256; ++i) a.palette.push_back(RGB(i, 255 - i, i / 2));
  for (int f = 0; f < 16; ++f) {
    auto& frame = a.frames.emplace_back(static_cast<std::size_t>(320 * 240));
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool box = x >= 10 + 15 * f && x < 90 + 15 * f && y >= 60 && y < 160;
        frame[static_cast<std::size_t>(y) * 320 + x] = static_cast<std::uint8_t>(box ? 200 + f : (x / 8 + y / 8) % 64);
      }
  }
  return a;
}

void FlcDecode_Engine(benchmark::State& s) {
  const auto bytes = fixtures::Flc(Movie());
  CMemFile file(bytes);
  FLIC flic;
  flic.ReadFlicFile(&file);
  int next = 1;
  for (auto _ : s) {
    benchmark::DoNotOptimize(flic.GetFrame(next));
    next = next == flic.GetFrameCount() ? 1 : next + 1;
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * 320 * 240);
}
void FlcDecode_memcpy(benchmark::State& s) {
  const auto bytes = fixtures::Flc(Movie());
  CMemFile file(bytes);
  FLIC flic;
  flic.ReadFlicFile(&file);
  flic.GetFrame(1);
  std::vector<BYTE> to(flic.Picture().size());
  for (auto _ : s) {
    std::memcpy(to.data(), flic.Picture().data(), to.size());
    benchmark::ClobberMemory();
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * 320 * 240);
}

}  // namespace

BENCHMARK(TglAlpha_Engine);
BENCHMARK(TglAlpha_SDL);
BENCHMARK(FlkKeyed_Engine);
BENCHMARK(FlkKeyed_SDL);
BENCHMARK(FlcDecode_Engine);
BENCHMARK(FlcDecode_memcpy);
