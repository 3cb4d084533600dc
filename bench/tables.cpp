// Loading a full game's worth of data (hundreds of cards and characters, the banks,
// the event tables, and the scene tables and event scripts the event system loads)
// beside reading the same files' bytes, to show what the parsing, the staging and the
// text normalisation cost over the file reads.
// The game loads the data once, into empty tables: every iteration starts so, the
// freeing of the previous iteration's tables untimed. Target: the whole load at most
// 10 times the reading of the bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/GameTables.h"
#include "data/EventTables.h"
#include "data/GameData.h"
#include "engine/IniFile.h"
#include "data/QuestionBank.h"
#include "data/ZR5Data.h"
#include "data/EventPool.h"
#include "fixtures/EventScripts.h"
#include "fixtures/GameTables.h"
#include "fixtures/SceneFiles.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace {

const char* const kTableFiles[] = {fixtures::kWorkDat, fixtures::kCardDat, fixtures::kUintDat, fixtures::kSpiritDat,
                                   fixtures::kNpcDat,  g_szQuesAFile,      g_szQuesBFile,      g_szQuesCFile,
                                   g_szExploreEventFile, g_szWorkEventFile};

// Frees the tables of the previous iteration and lets the heap finish the housekeeping
// that freeing leaves for the next large allocation, so that it is not timed as part
// of the load: the game loads once, into a heap that never held the tables.
void FreeTables() {
  FreeGameData();
  g_AllEventPool.Clear();
  g_bGameDataLoaded = 0;
  std::vector<char> large(1 << 16);
  benchmark::DoNotOptimize(large.data());
}

struct DataSet {
  std::vector<std::string> files;  // every file the load reads, as the scratch folder holds it
  std::int64_t bytes = 0;
};

// Writes the data set once into a scratch folder (removed at exit), and makes it the
// current folder and the program's folder: the tables of a full game, and the story's
// scene tables and event scripts.
const DataSet& PrepareDataSet() {
  static const DataSet s_set = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("zr5bench_tables_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    fixtures::WriteGameTableFiles(dir.string(), fixtures::RealisticSizes());
    fixtures::SceneFiles scene = fixtures::DefaultSceneFiles();
    scene.eventFiles = fixtures::StoryFiles();  // the scripts of the folder the load reads
    fixtures::WriteSceneFiles(dir.string(), scene);
    fixtures::SetEventKeywordTexts();
    std::filesystem::current_path(dir);
    plat::SetProgramDir(dir.string());
    GetModulePath();
    plat::SetACP(936);
    std::atexit([] {
      std::error_code ec;
      const auto here = std::filesystem::current_path(ec);
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
      std::filesystem::remove_all(here, ec);
    });
    DataSet set;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      set.files.push_back(std::filesystem::relative(entry.path(), dir).string());
      set.bytes += static_cast<std::int64_t>(entry.file_size());
    }
    return set;
  }();
  return s_set;
}

void ReadAllBytes(const DataSet& set, std::vector<std::uint8_t>& buf) {
  for (const std::string& f : set.files) {
    plat::ReadWholeFile(f, buf);
    benchmark::DoNotOptimize(buf.data());
  }
}

void BM_ReadDataSetBytes(benchmark::State& state) {
  const DataSet& set = PrepareDataSet();
  std::vector<std::uint8_t> buf;
  for (auto _ : state) ReadAllBytes(set, buf);
  state.SetBytesProcessed(state.iterations() * set.bytes);
  state.counters["files"] = static_cast<double>(set.files.size());
}

// The five editor files, the three banks and the two event tables, without the
// text normalisation and the event system's part.
void BM_LoadTables(benchmark::State& state) {
  PrepareDataSet();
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
  std::int64_t bytes = 0;
  for (const char* f : kTableFiles) bytes += plat::FileSize(f);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["cards"] = static_cast<double>(g_ZR5Data.m_apCardInfor.size());
  state.counters["characters"] = static_cast<double>(g_ZR5Data.m_apNpcInfor.size());
  FreeGameData();
}

// The whole first-time load as a new game runs it, normalisation and the event
// system's part included.
void BM_InitGameData(benchmark::State& state) {
  const DataSet& set = PrepareDataSet();
  for (auto _ : state) {
    state.PauseTiming();
    FreeTables();
    state.ResumeTiming();
    if (!InitGameData()) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * set.bytes);
  FreeGameData();
  g_bGameDataLoaded = 0;
}

// The bytes read and the whole load in turn in each iteration, so that the ratio comes
// from the same moments of a busy machine: "ratio" is the load's time over the read's.
void BM_LoadOverRead(benchmark::State& state) {
  const DataSet& set = PrepareDataSet();
  std::vector<std::uint8_t> buf;
  double read = 0, load = 0;
  for (auto _ : state) {
    FreeTables();
    const auto t0 = std::chrono::steady_clock::now();
    ReadAllBytes(set, buf);
    const auto t1 = std::chrono::steady_clock::now();
    if (!InitGameData()) state.SkipWithError("load failed");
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
BENCHMARK(BM_ReadDataSetBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitGameData)->Unit(benchmark::kMicrosecond);
