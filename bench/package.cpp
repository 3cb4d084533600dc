// Packages: opening one of 20,000 entries (against a bare parse of its central
// directory into a vector), looking names up in it (against a std::unordered_map of
// the same names, probed without building a key), and reading an entry.
// Targets: the open under 10 ms and at most 3 times the bare parse. The open is
// timed alone and together with the closing; the bare parse likewise alone and with
// freeing its vector.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <unistd.h>

#include "engine/ZipPackage.h"
#include "fixtures/ZipWriter.h"

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;  // 20,000 entries

// The game folder with data\ui.zip and package.ini, made once; and the requests in
// the form the game names them.
const std::vector<std::string>& Requests() {
  static const std::vector<std::string> requests = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("zr5bench.pkg." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    std::filesystem::current_path(dir);
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> paths;
    for (int d = 0; d < kFolders; ++d) {
      for (int f = 0; f < kFilesPerFolder; ++f) {
        const std::string folder = "dir" + std::to_string(d);
        const std::string name = "pic" + std::to_string(d * kFilesPerFolder + f) + ".bmp";
        files.push_back({"ui/" + folder + "/" + name, std::string(256, static_cast<char>(f))});
        paths.push_back("data\\ui\\" + folder + "\\" + name);
      }
    }
    fixtures::WriteArchiveFile((dir / "data/ui.zip").string(), fixtures::WritePackage(files).bytes);
    fixtures::WriteArchiveFile((dir / "package.ini").string(), std::string("data\\ui.zip\r\n"));
    std::atexit([] {
      std::error_code ec;
      const auto here = std::filesystem::current_path(ec);
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
      std::filesystem::remove_all(here, ec);
    });
    // Requests in a scattered order, as screens ask for them.
    std::vector<std::string> shuffled;
    for (std::size_t i = 0; i < paths.size(); ++i) shuffled.push_back(paths[(i * 7919) % paths.size()]);
    return shuffled;
  }();
  return requests;
}

// Frees what an iteration made, timed or not.
template <class T>
void Drop(benchmark::State& state, std::unique_ptr<T>& made, bool timed) {
  if (!timed) state.PauseTiming();
  made.reset();
  if (!timed) state.ResumeTiming();
}

// range 0: 1 times the closing too (the manager's destruction), 0 leaves it out.
void BM_OpenPackage20000(benchmark::State& state) {
  Requests();
  const bool withClose = state.range(0) != 0;
  for (auto _ : state) {
    auto mgr = std::make_unique<CZipPackageMgr>();
    if (!mgr->Init("package.ini") || mgr->GetPackageCount() != 1) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(mgr->GetPackage(0));
    Drop(state, mgr, withClose);
  }
}
BENCHMARK(BM_OpenPackage20000)->ArgName("close")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The least any open must do: read the end record and the central directory and parse
// every entry's name, sizes, attributes and offset into a vector.
struct BareEntry {
  std::string name;
  std::uint32_t compressed, size, external, localOffset;
};
std::uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((std::uint32_t)p[3] << 24); }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::vector<BareEntry> BareParse(const char* path) {
  std::vector<BareEntry> entries;
  FILE* f = std::fopen(path, "rb");
  if (!f) return entries;
  unsigned char end[22];
  std::fseek(f, -22, SEEK_END);
  if (std::fread(end, 1, 22, f) == 22 && Le32(end) == 0x06054B50) {
    const std::uint32_t size = Le32(end + 12), offset = Le32(end + 16);
    std::vector<unsigned char> cd(size);
    std::fseek(f, static_cast<long>(offset), SEEK_SET);
    if (std::fread(cd.data(), 1, size, f) == size) {
      entries.reserve(Le16(end + 10));
      for (std::size_t pos = 0; pos + 46 <= size;) {
        const unsigned char* p = cd.data() + pos;
        const std::size_t nameLen = Le16(p + 28), extra = Le16(p + 30), comment = Le16(p + 32);
        if (Le32(p) != 0x02014B50 || pos + 46 + nameLen > size) break;
        entries.push_back(BareEntry{std::string(reinterpret_cast<const char*>(p) + 46, nameLen), Le32(p + 20),
                                    Le32(p + 24), Le32(p + 38), Le32(p + 42)});
        pos += 46 + nameLen + extra + comment;
      }
    }
  }
  std::fclose(f);
  return entries;
}

// range 0: 1 times freeing the vector too.
void BM_BareParseCentralDirectory(benchmark::State& state) {
  Requests();
  const bool withFree = state.range(0) != 0;
  for (auto _ : state) {
    auto entries = std::make_unique<std::vector<BareEntry>>(BareParse("data/ui.zip"));
    if (entries->size() != kFolders * kFilesPerFolder + 1) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(entries->data());
    Drop(state, entries, withFree);
  }
}
BENCHMARK(BM_BareParseCentralDirectory)->ArgName("free")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The open and the bare parse in turn in each iteration, so that the ratio comes from
// the same moments of a busy machine: "ratio" is the open's time over the parse's,
// each with its closing or freeing.
void BM_OpenOverBareParse(benchmark::State& state) {
  Requests();
  double open = 0, parse = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      CZipPackageMgr mgr;
      if (!mgr.Init("package.ini")) state.SkipWithError("open failed");
      benchmark::DoNotOptimize(mgr.GetPackage(0));
    }
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(BareParse("data/ui.zip").size());
    const auto t2 = std::chrono::steady_clock::now();
    open += std::chrono::duration<double>(t1 - t0).count();
    parse += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = open / parse;
  state.counters["open_ms"] = 1e3 * open / static_cast<double>(state.iterations());
  state.counters["parse_ms"] = 1e3 * parse / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenOverBareParse)->Unit(benchmark::kMillisecond);

void BM_LookupPackage(benchmark::State& state) {
  const auto& requests = Requests();
  CZipPackageMgr mgr;
  mgr.Init("package.ini");
  std::size_t i = 0;
  for (auto _ : state) {
    TREE_NODEtag* node = mgr.FindNode(requests[i].c_str());
    benchmark::DoNotOptimize(mgr.GetPackage(0)->GetTree()->GetDataOffset(node));  // as a read does next
    if (++i == requests.size()) i = 0;
  }
}
BENCHMARK(BM_LookupPackage);

// The same names in a hash map keyed by the request as given: the cost a look-up is
// compared with. The map is probed with a view of the caller's C string, so no key
// is built. Both read what they found, as a caller does next.
struct ViewHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};
using RequestMap = std::unordered_map<std::string, int, ViewHash, std::equal_to<>>;
// The names in a map, filled in their order (each with its place in it).
RequestMap MapOf(const std::vector<std::string>& names) {
  RequestMap map;
  for (std::size_t k = 0; k < names.size(); ++k) map.emplace(names[k], static_cast<int>(k));
  return map;
}
// The requests in the package's own order (folder by folder, as the tree is built).
std::vector<std::string> InPackageOrder(const std::vector<std::string>& requests) {
  std::vector<std::string> ordered(requests.size());
  for (std::size_t k = 0; k < requests.size(); ++k) ordered[(k * 7919) % requests.size()] = requests[k];
  return ordered;
}
void LookUpInMap(benchmark::State& state, const RequestMap& map) {
  const auto& requests = Requests();
  std::size_t i = 0;
  for (auto _ : state) {
    const char* request = requests[i].c_str();  // a C string, as the game's callers pass it
    auto it = map.find(std::string_view(request, std::strlen(request)));
    benchmark::DoNotOptimize(it->second);
    if (++i == requests.size()) i = 0;
  }
}

void BM_LookupUnorderedMap(benchmark::State& state) { LookUpInMap(state, MapOf(Requests())); }
BENCHMARK(BM_LookupUnorderedMap);

// The same, with the map filled in the package's own order rather than in the order
// of the requests: filled in request order, the map's nodes lie in memory in the
// order they are probed, so the processor fetches them ahead, which no game's
// requests allow. This is the like-for-like comparison for the tree.
void BM_LookupUnorderedMapPackageOrder(benchmark::State& state) {
  LookUpInMap(state, MapOf(InPackageOrder(Requests())));
}
BENCHMARK(BM_LookupUnorderedMapPackageOrder);

// The package's look-ups and both maps' in turn, a batch of each per iteration, so
// that the ratios come from the same moments of a busy machine: "ratio" is the
// package's time over the map's filled in request order, "ratio_package_order" over
// the map's filled in package order; "*_ns" are the times per look-up. The package
// manager takes its lock for every look-up, which also keeps one look-up's memory
// reads from overlapping the next one's: "ratio_locked_map" is over the map in
// request order probed under the same kind of lock, as a map shared by threads would
// be.
void BM_LookupOverUnorderedMap(benchmark::State& state) {
  const auto& requests = Requests();
  CZipPackageMgr mgr;
  mgr.Init("package.ini");
  const CTreeList* tree = mgr.GetPackage(0)->GetTree();
  const RequestMap map = MapOf(requests), packageOrderMap = MapOf(InPackageOrder(requests));
  constexpr std::size_t kBatch = 1000;
  std::size_t next = 0;
  double package = 0, inRequestOrder = 0, inPackage = 0, locked = 0;
  std::recursive_mutex lock;
  auto timeBatch = [&](std::size_t start, auto&& lookUp) {
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t k = 0, i = start; k < kBatch; ++k) {
      lookUp(requests[i].c_str());
      if (++i == requests.size()) i = 0;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  auto probe = [](const auto& m) {
    return [&m](const char* request) {
      auto it = m.find(std::string_view(request, std::strlen(request)));
      benchmark::DoNotOptimize(it->second);
    };
  };
  // Each side takes its batch from another quarter of the requests, so that none
  // finds the request strings fetched by the side before it.
  const std::size_t quarter = requests.size() / 4;
  for (auto _ : state) {
    package += timeBatch(next, [&](const char* request) {
      benchmark::DoNotOptimize(tree->GetDataOffset(mgr.FindNode(request)));
    });
    inRequestOrder += timeBatch((next + quarter) % requests.size(), probe(map));
    inPackage += timeBatch((next + 2 * quarter) % requests.size(), probe(packageOrderMap));
    locked += timeBatch((next + 3 * quarter) % requests.size(), [&, probeMap = probe(map)](const char* request) {
      std::lock_guard guard(lock);
      probeMap(request);
    });
    next = (next + kBatch) % requests.size();
  }
  const double lookups = static_cast<double>(state.iterations()) * kBatch;
  state.counters["ratio"] = package / inRequestOrder;
  state.counters["ratio_package_order"] = package / inPackage;
  state.counters["ratio_locked_map"] = package / locked;
  state.counters["package_ns"] = 1e9 * package / lookups;
  state.counters["map_ns"] = 1e9 * inRequestOrder / lookups;
  state.counters["map_package_order_ns"] = 1e9 * inPackage / lookups;
  state.counters["locked_map_ns"] = 1e9 * locked / lookups;
}
BENCHMARK(BM_LookupOverUnorderedMap)->Unit(benchmark::kMicrosecond);

void BM_ReadEntry(benchmark::State& state) {
  const auto& requests = Requests();
  CZipPackageMgr mgr;
  mgr.Init("package.ini");
  std::vector<BYTE> buffer;
  std::size_t i = 0;
  for (auto _ : state) {
    const DWORD n = mgr.ReadFileToBuffer(requests[i].c_str(), buffer);
    benchmark::DoNotOptimize(n);
    if (++i == requests.size()) i = 0;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 256);
}
BENCHMARK(BM_ReadEntry);

}  // namespace
