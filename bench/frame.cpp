// One representative board frame at 800 by 600, so that screens can be held to the
// frame budget: update, draw and present under 2 ms of processor time.
// The frame: the sprites move (update); the background is drawn whole; 30 sprites of
// 64 by 64 are drawn, half colour-keyed and half alpha-blended with their key; a
// tinted panel of 240 by 160 and four lines of text are drawn over them; the dirty
// rectangle (here the whole screen, as the background was redrawn) is presented
// through the headless presenter, which copies it as the desktop one does before
// its upload. "budget_share" is the frame's time over 2 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/DibBmp.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "platform/CodePage.h"
#include "platform/Presenter.h"
#include "platform/Text.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kSprites = 30;
constexpr int kSpriteSide = 64;
const char kSong[] = "\xCB\xCE\xCC\xE5";

void Paint(C_DibBmp& pic, int w, int h, int seed, bool keyHoles) {
  pic.CreateSurface(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // A round sprite: the corners carry the colour key.
      const int dx = 2 * c - w, dy = 2 * r - h;
      const bool hole = keyHoles && dx * dx + dy * dy > w * h;
      pic.GetSurface()->Row(r)[c] = hole ? 0xF81F : static_cast<WORD>(r * 31 + c * 7 + seed * 977);
    }
  if (keyHoles) pic.SetColorKey(RGB(255, 0, 255));
}

struct Sprite {
  C_DibBmp* picture;
  int x, y, dx, dy;
  bool alpha;
};

struct Board {
  CDirectDraw dd{plat::MakeHeadlessPresenter()};
  C_DibBmp background, panel;
  std::vector<std::unique_ptr<C_DibBmp>> pictures;
  std::vector<Sprite> sprites;
  HDC dc = nullptr;
  HFONT font = nullptr;
  std::vector<std::string> lines;

  Board() {
    g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
    g_rcScreen = RECT{0, 0, kW, kH};
    dd.CreatePrimary(nullptr, kW, kH, 16, FALSE, TRUE);
    Paint(background, kW, kH, 1, false);
    Paint(panel, 240, 160, 2, true);
    for (int i = 0; i < 6; ++i) {
      pictures.push_back(std::make_unique<C_DibBmp>());
      Paint(*pictures.back(), kSpriteSide, kSpriteSide, 10 + i, true);
    }
    for (int i = 0; i < kSprites; ++i)
      sprites.push_back(Sprite{pictures[static_cast<std::size_t>(i % 6)].get(), (i * 97) % (kW - kSpriteSide),
                               (i * 61) % (kH - kSpriteSide), 1 + i % 3, 1 + i % 2, i % 2 == 1});
    plat::SetACP(936);
    dc = plat::CreateSurfaceDC(*dd.GetBackBuffer());
    font = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, kSong);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    for (const char* utf8 : {"第 12 回合 金钱 12345", "体力 80/100 魅力 320", "卡片 战斗 商店 训练",
                             "Turn 12  Money 12345"})
      lines.push_back(plat::Utf8ToAnsi(utf8));
  }
  ~Board() {
    DeleteDC(dc);
    DeleteObject(font);
  }

  void Update() {
    for (Sprite& s : sprites) {
      s.x += s.dx;
      s.y += s.dy;
      if (s.x < -kSpriteSide / 2 || s.x > kW - kSpriteSide / 2) s.dx = -s.dx;
      if (s.y < -kSpriteSide / 2 || s.y > kH - kSpriteSide / 2) s.dy = -s.dy;
    }
  }

  void Draw() {
    AddDirtyRect(nullptr);
    background.DrawClipped(0, 0, dd.GetBackBuffer(), &g_rcDirty, FALSE);
    for (Sprite& s : sprites) {
      if (s.alpha) {
        s.picture->DrawAlphaKeyed(dd.GetBackDesc(), s.x, s.y, 20);
      } else {
        s.picture->DrawClipped(s.x, s.y, dd.GetBackBuffer(), &g_rcDirty, TRUE);
      }
    }
    panel.DrawTinted(dd.GetBackDesc(), 540, 420, nullptr, RGB(0, 40, 80), TRUE);
    for (std::size_t i = 0; i < lines.size(); ++i)
      TextOutA(dc, 556, 436 + 24 * static_cast<int>(i), lines[i].data(), static_cast<int>(lines[i].size()));
  }

  void Present() {
    dd.UpdateFrontBuf(&g_rcDirty, &g_rcDirty);
    SetRectEmpty(&g_rcDirty);
  }
};

void BM_BoardFrame(benchmark::State& state) {
  Board board;
  board.Update();
  board.Draw();
  board.Present();  // the glyphs are cached, as after the first frame of a screen
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    board.Update();
    board.Draw();
    board.Present();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["budget_share"] = seconds / static_cast<double>(state.iterations()) / 2e-3;
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
