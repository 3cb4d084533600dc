// Loading a full game's worth of tables (hundreds of cards and characters, the
// banks and the event tables) beside reading the same files' bytes, to show what the
// parsing, the staging and the text normalisation cost over the file reads.
// The game loads the tables once, into empty tables: every iteration starts so, the
// freeing of the previous iteration's tables untimed. Target: the whole load at most
// 10 times the reading of the bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "data/EventTables.h"
#include "data/GameData.h"
#include "data/QuestionBank.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace {

const char* const kFiles[] = {fixtures::kWorkDat, fixtures::kCardDat, fixtures::kUintDat, fixtures::kSpiritDat,
                              fixtures::kNpcDat,  g_szQuesAFile,      g_szQuesBFile,      g_szQuesCFile,
                              g_szExploreEventFile, g_szWorkEventFile};

// Writes the data set once into a scratch folder and makes it the current folder.
std::int64_t PrepareDataSet() {
  static std::int64_t s_bytes = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("zr5bench_tables_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    fixtures::WriteGameTableFiles(dir.string(), fixtures::RealisticSizes());
    std::filesystem::current_path(dir);
    plat::SetACP(936);
    std::int64_t total = 0;
    for (const char* f : kFiles) total += plat::FileSize(f);
    return total;
  }();
  return s_bytes;
}

void BM_ReadTableFileBytes(benchmark::State& state) {
  const std::int64_t bytes = PrepareDataSet();
  std::vector<std::uint8_t> buf;
  for (auto _ : state) {
    for (const char* f : kFiles) {
      plat::ReadWholeFile(f, buf);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

// The five editor files, the three banks and the two event tables, without the
// text normalisation.
void BM_LoadTables(benchmark::State& state) {
  const std::int64_t bytes = PrepareDataSet();
  for (auto _ : state) {
    state.PauseTiming();
    FreeGameData();
    state.ResumeTiming();
    g_ZR5Data.LoadWorkData(fixtures::kWorkDat);
    g_ZR5Data.LoadCardData(fixtures::kCardDat);
    g_ZR5Data.LoadUintData(fixtures::kUintDat);
    g_ZR5Data.LoadSpiritData(fixtures::kSpiritDat);
    g_ZR5Data.LoadNpcData(fixtures::kNpcDat);
    LoadQuesAData();
    LoadQuesBData();
    LoadQuesCData();
    LoadExploreEvents();
    LoadWorkEvents();
    benchmark::DoNotOptimize(g_ZR5Data.m_apCardInfor.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["cards"] = static_cast<double>(g_ZR5Data.m_apCardInfor.size());
  state.counters["characters"] = static_cast<double>(g_ZR5Data.m_apNpcInfor.size());
  FreeGameData();
}

// The whole first-time load as a new game runs it, normalisation included.
void BM_InitGameData(benchmark::State& state) {
  const std::int64_t bytes = PrepareDataSet();
  for (auto _ : state) {
    state.PauseTiming();
    FreeGameData();
    g_bGameDataLoaded = 0;
    state.ResumeTiming();
    benchmark::DoNotOptimize(InitGameData());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  FreeGameData();
  g_bGameDataLoaded = 0;
}

}  // namespace

BENCHMARK(BM_ReadTableFileBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitGameData)->Unit(benchmark::kMicrosecond);
