// Packages: opening one of 20,000 entries, looking names up in it (against a
// std::unordered_map of the same names), and reading an entry.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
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

void BM_OpenPackage20000(benchmark::State& state) {
  Requests();
  for (auto _ : state) {
    CZipPackageMgr mgr;
    if (!mgr.Init("package.ini") || mgr.GetPackageCount() != 1) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(mgr.GetPackage(0));
  }
}
BENCHMARK(BM_OpenPackage20000)->Unit(benchmark::kMillisecond);

void BM_LookupPackage(benchmark::State& state) {
  const auto& requests = Requests();
  CZipPackageMgr mgr;
  mgr.Init("package.ini");
  std::size_t i = 0;
  for (auto _ : state) {
    TREE_NODEtag* node = mgr.FindNode(requests[i].c_str());
    benchmark::DoNotOptimize(node);
    if (++i == requests.size()) i = 0;
  }
}
BENCHMARK(BM_LookupPackage);

// The same names in a hash map keyed by the request as given: the cost a look-up is
// compared with.
void BM_LookupUnorderedMap(benchmark::State& state) {
  const auto& requests = Requests();
  std::unordered_map<std::string, int> map;
  for (std::size_t k = 0; k < requests.size(); ++k) map.emplace(requests[k], static_cast<int>(k));
  std::size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(requests[i].c_str());  // from a C string, as the game's callers pass it
    benchmark::DoNotOptimize(it);
    if (++i == requests.size()) i = 0;
  }
}
BENCHMARK(BM_LookupUnorderedMap);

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
