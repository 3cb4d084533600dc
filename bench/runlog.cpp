// The run log: a line through C_RunLogFile, which keeps the file open and writes each
// line through to it, against opening the file, writing the line at its end and
// closing it for every line (how each line went before the file was kept open).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/RunLog.h"
#include "platform/Archive.h"

namespace {

const std::string& LogFolder() {
  static const std::string dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("zr5bench.runlog." + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    static const std::filesystem::path remove = d;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(remove, ec);
    });
    return d.string();
  }();
  return dir;
}

constexpr const char* kLine = "CDXDialog::AddControl()::pObject==NULL";

void BM_RunLogLineKeptOpen(benchmark::State& state) {
  C_RunLogFile log;
  if (!log.Open((LogFolder() + "/RunLog.txt").c_str(), TRUE)) state.SkipWithError("open failed");
  for (auto _ : state) benchmark::DoNotOptimize(log.Write(kLine, TRUE));
}
BENCHMARK(BM_RunLogLineKeptOpen);

void BM_RunLogLineOpenedEachTime(benchmark::State& state) {
  const std::string path = LogFolder() + "/OpenEach.txt";
  {
    CFile make;
    make.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    make.Close();
  }
  for (auto _ : state) {
    CFile file;
    if (file.Open(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive)) {
      file.SeekToEnd();
      file.Write(kLine, static_cast<UINT>(std::strlen(kLine)));
      file.Write("\r\n", 2);
      file.Close();
    }
  }
}
BENCHMARK(BM_RunLogLineOpenedEachTime);

}  // namespace
