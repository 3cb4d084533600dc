// Settings files: a value read through GetPrivateProfileInt, which keeps the file in
// memory while it stays unchanged, against reading and searching the file on every
// call (how each read went before files were kept). The battle reads "Server.dat"
// like this on every tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/Decimal.h"
#include "platform/Files.h"
#include "platform/Profile.h"

namespace {

const std::string& ServerDatPath() {
  static const std::string path = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("zr5bench.profile." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "Server.dat").string();
    std::ofstream(file, std::ios::binary) << "; settings\r\n[Server]\r\nIP=127.0.0.1\r\nPort=9797\r\n\r\n"
                                             "[FIGHT]\r\nAutoAttack=1\r\nShowResultInfo=0\r\nAutoSelectCard=1\r\n";
    // Unchanged for a while, as the game finds it.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    static const std::filesystem::path remove = dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(remove, ec);
    });
    return file;
  }();
  return path;
}

void BM_ProfileIntKept(benchmark::State& state) {
  const char* file = ServerDatPath().c_str();
  for (auto _ : state) benchmark::DoNotOptimize(GetPrivateProfileInt("FIGHT", "AutoSelectCard", 0, file));
}
BENCHMARK(BM_ProfileIntKept);

void BM_ProfileIntReadEachTime(benchmark::State& state) {
  const char* file = ServerDatPath().c_str();
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    plat::ReadWholeFile(file, bytes);
    const auto found = plat::FindProfileValue(std::string(bytes.begin(), bytes.end()), "FIGHT", "AutoSelectCard");
    benchmark::DoNotOptimize(found ? plat::ReadDecimal(*found, INT_MIN, UINT_MAX).value : 0);
  }
}
BENCHMARK(BM_ProfileIntReadEachTime);

}  // namespace
