// The run log: a line through C_RunLogFile, which opens the file, writes the line at
// its end and closes it again for every line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/RunLog.h"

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

void BM_RunLogLine(benchmark::State& state) {
  C_RunLogFile log;
  if (!log.Open((LogFolder() + "/RunLog.txt").c_str(), TRUE)) state.SkipWithError("open failed");
  for (auto _ : state) benchmark::DoNotOptimize(log.Write(kLine, TRUE));
}
BENCHMARK(BM_RunLogLine);

}  // namespace
