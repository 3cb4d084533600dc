// Text speed: one 40-character line of GBK text and one of Latin text drawn into a
// 16-bit surface with the glyph cache warm, cold (emptied before each draw) and
// off (every glyph loaded and rendered by FreeType each time), and a 2,000-byte
// mixed text laid out into lines of 300 pixels. The warm draw should be at least
// ten times faster than the uncached one; the ratio is reported as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/TextInfor.h"
#include "platform/CodePage.h"
#include "platform/Surface.h"
#include "platform/Text.h"

namespace {

const char kSong[] = "\xCB\xCE\xCC\xE5";

struct Line {
  const char* face;
  std::string text;
};

Line GbkLine() {
  plat::SetACP(936);
  std::string utf8;
  const char* words[] = {"中文", "字体", "游戏", "卡片", "战斗", "角色", "培养", "商店", "训练", "探险"};
  for (int i = 0; i < 20; ++i) utf8 += words[(i * 7) % 10];
  return {kSong, plat::Utf8ToAnsi(utf8)};  // 40 characters, 80 bytes
}

Line LatinLine() { return {"Arial", "The quick brown fox jumps over a lazy do"}; }

enum class Cache { Warm, Cold, Off };

void DrawLine(benchmark::State& state, const Line& line, Cache cache) {
  plat::SetACP(936);
  plat::Surface surface(800, 600);
  HDC dc = plat::CreateSurfaceDC(surface);
  HFONT font = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, line.face);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  plat::SetGlyphCaching(font, cache != Cache::Off);
  TextOutA(dc, 10, 10, line.text.data(), (int)line.text.size());
  for (auto _ : state) {
    if (cache == Cache::Cold) {
      state.PauseTiming();
      plat::ClearGlyphCache(font);
      state.ResumeTiming();
    }
    TextOutA(dc, 10, 10, line.text.data(), (int)line.text.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40);
  DeleteDC(dc);
  DeleteObject(font);
}

void BM_DrawGbkWarm(benchmark::State& s) { DrawLine(s, GbkLine(), Cache::Warm); }
void BM_DrawGbkCold(benchmark::State& s) { DrawLine(s, GbkLine(), Cache::Cold); }
void BM_DrawGbkUncached(benchmark::State& s) { DrawLine(s, GbkLine(), Cache::Off); }
void BM_DrawLatinWarm(benchmark::State& s) { DrawLine(s, LatinLine(), Cache::Warm); }
void BM_DrawLatinCold(benchmark::State& s) { DrawLine(s, LatinLine(), Cache::Cold); }
void BM_DrawLatinUncached(benchmark::State& s) { DrawLine(s, LatinLine(), Cache::Off); }
BENCHMARK(BM_DrawGbkWarm);
BENCHMARK(BM_DrawGbkCold);
BENCHMARK(BM_DrawGbkUncached);
BENCHMARK(BM_DrawLatinWarm);
BENCHMARK(BM_DrawLatinCold);
BENCHMARK(BM_DrawLatinUncached);

// The warm draw and the uncached one timed side by side in one benchmark, so the
// ratio comes from the same run.
void BM_WarmVersusUncached(benchmark::State& state) {
  plat::SetACP(936);
  plat::Surface surface(800, 600);
  HDC dc = plat::CreateSurfaceDC(surface);
  SetBkMode(dc, TRANSPARENT);
  const Line lines[] = {GbkLine(), LatinLine()};
  double warmNs = 0, offNs = 0;
  for (auto _ : state) {
    for (const Line& line : lines) {
      HFONT font = CreateFontA(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, line.face);
      SelectObject(dc, font);
      TextOutA(dc, 0, 0, line.text.data(), (int)line.text.size());  // fills the cache
      constexpr int kReps = 20;
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < kReps; ++i) TextOutA(dc, 0, 0, line.text.data(), (int)line.text.size());
      auto t1 = std::chrono::steady_clock::now();
      plat::SetGlyphCaching(font, false);
      for (int i = 0; i < kReps; ++i) TextOutA(dc, 0, 0, line.text.data(), (int)line.text.size());
      auto t2 = std::chrono::steady_clock::now();
      plat::SetGlyphCaching(font, true);
      warmNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
      offNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
      SelectObject(dc, nullptr);
      DeleteObject(font);
    }
  }
  state.counters["uncached_over_warm"] = offNs / warmNs;
  DeleteDC(dc);
}
BENCHMARK(BM_WarmVersusUncached)->Unit(benchmark::kMillisecond);

void BM_Layout2000Bytes(benchmark::State& state) {
  plat::SetACP(936);
  SetPunctuationTables(0);
  const char* pieces[] = {"中文的句子，", "English words here. ", "卡片战斗！", "mixed 文字 text; ", "培养角色。"};
  std::string text;
  for (int i = 0; text.size() < 2000; ++i) text += plat::Utf8ToAnsi(pieces[i % 5]);
  // Cut at a character boundary at or below 2,000 bytes.
  const char* p = text.c_str();
  while (CharNextA(p) - text.c_str() <= 2000 && *p) p = CharNextA(p);
  text.resize((size_t)(p - text.c_str()));
  C_TextInfor info;
  info.SetFont(kSong, 400, 16, 0);
  info.SetAlign(0);
  info.SetBoxSize(300, 600);
  info.SetText(text.c_str());
  for (auto _ : state) {
    benchmark::DoNotOptimize(info.Layout());
  }
  state.counters["lines"] = info.GetLineCount();
  state.counters["bytes"] = (double)text.size();
}
BENCHMARK(BM_Layout2000Bytes);

}  // namespace
