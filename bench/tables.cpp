// Loading a full game's worth of tables (hundreds of cards and characters, the
// banks and the event tables) beside reading the same files' bytes, to show what the
// parsing, the staging and the text normalisation cost over the file reads.
// The game loads the tables once, into empty tables: every iteration starts so, the
// freeing of the previous iteration's tables untimed. Target: the whole load at most
// 10 times the reading of the bytes.
#include <benchmark/benchmark.h>

#include <chrono>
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

// Frees the tables of the previous iteration and lets the heap finish the housekeeping
// that freeing leaves for the next large allocation, so that it is not timed as part
// of the load: the game loads once, into a heap that never held the tables.
void FreeTables() {
  FreeGameData();
  g_bGameDataLoaded = 0;
  std::vector<char> large(1 << 16);
  benchmark::DoNotOptimize(large.data());
}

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
    FreeTables();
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
    FreeTables();
    state.ResumeTiming();
    benchmark::DoNotOptimize(InitGameData());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  FreeGameData();
  g_bGameDataLoaded = 0;
}

// The bytes read and the whole load in turn in each iteration, so that the ratio comes
// from the same moments of a busy machine: "ratio" is the load's time over the read's.
void BM_LoadOverRead(benchmark::State& state) {
  PrepareDataSet();
  std::vector<std::uint8_t> buf;
  double read = 0, load = 0;
  for (auto _ : state) {
    FreeTables();
    const auto t0 = std::chrono::steady_clock::now();
    for (const char* f : kFiles) {
      plat::ReadWholeFile(f, buf);
      benchmark::DoNotOptimize(buf.data());
    }
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(InitGameData());
    const auto t2 = std::chrono::steady_clock::now();
    read += std::chrono::duration<double>(t1 - t0).count();
    load += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = load / read;
  state.counters["read_us"] = 1e6 * read / static_cast<double>(state.iterations());
  state.counters["load_us"] = 1e6 * load / static_cast<double>(state.iterations());
  FreeGameData();
  g_bGameDataLoaded = 0;
}

}  // namespace

BENCHMARK(BM_LoadOverRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTableFileBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitGameData)->Unit(benchmark::kMicrosecond);
