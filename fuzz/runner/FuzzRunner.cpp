// A plain driver for the fuzz targets, so that every target runs in the test suite
// without libFuzzer: it feeds the seeds, truncations and byte-flipped copies of them
// and random buffers, all from a fixed seed. Files or folders named on the command
// line are run too; "--write-corpus DIR" writes the seeds for libFuzzer. Where the
// program is linked with libFuzzer's driver, "--libfuzzer ARGS" hands ARGS to it, as
// does any of libFuzzer's own flags ("-runs=N", "-minimize_crash=1") among the
// arguments: libFuzzer starts the program again with its flags alone to minimise a
// finding, merge corpora or fork, and that run must reach libFuzzer too.
// The program holds every target: it runs the one its name says ("fuzz_<name>", a
// link to it), or the one named by its first argument (kept in ZR5_FUZZ_TARGET for
// libFuzzer's runs of the program, which leave the name out).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSeeds.h"
#include "runner/FuzzTargets.h"

#if ZR5_LIBFUZZER_DRIVER
extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*test)(const std::uint8_t*, std::size_t));
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

const FuzzTarget* g_pTarget = nullptr;

std::uint64_t g_state = 0x9E3779B97F4A7C15ull;
std::uint32_t Next() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 7;
  g_state ^= g_state << 17;
  return static_cast<std::uint32_t>(g_state);
}

void Run(const Bytes& b) {
  // A copy of exactly the input's size, so that an overread is caught by the sanitizer.
  std::vector<std::uint8_t> copy(b);
  g_pTarget->testOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

std::size_t RunMutations(const Bytes& seed) {
  std::size_t runs = 0;
  Run(seed);
  ++runs;
  const std::size_t n = seed.size();
  const std::size_t step = n > 256 ? n / 128 : 1;
  for (std::size_t len = 0; len < n; len += step, ++runs) Run(Bytes(seed.begin(), seed.begin() + len));
  for (int i = 0; i < 200 && n > 0; ++i, ++runs) {
    Bytes m = seed;
    const int flips = 1 + static_cast<int>(Next() % 4);
    for (int f = 0; f < flips; ++f) {
      const std::size_t at = Next() % n;
      switch (Next() % 4) {
        case 0: m[at] ^= static_cast<std::uint8_t>(1u << (Next() % 8)); break;
        case 1: m[at] = 0xFF; break;
        case 2: m[at] = 0x00; break;
        default: m[at] = static_cast<std::uint8_t>(Next()); break;
      }
    }
    Run(m);
  }
  return runs;
}

void RunPath(const std::filesystem::path& p, std::size_t& runs) {
  if (std::filesystem::is_directory(p)) {
    for (const auto& e : std::filesystem::directory_iterator(p)) RunPath(e.path(), runs);
    return;
  }
  std::ifstream in(p, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Run(b);
  ++runs;
}

const FuzzTarget* FindTarget(std::string_view name) {
  for (const FuzzTarget& t : FuzzTargets())
    if (name == t.name) return &t;
  return nullptr;
}

// libFuzzer's flags are "-name" or "-name=value"; the runner's own begin with "--".
bool IsLibFuzzerFlag(const char* arg) { return arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1])); }

// Whether the arguments are libFuzzer's: "--libfuzzer" first (dropped here), or any
// of libFuzzer's own flags.
bool TakeLibFuzzerArgs(int& argc, char**& argv) {
  if (argc > 1 && std::strcmp(argv[1], "--libfuzzer") == 0) {
    // libFuzzer reads its options from argv[1] on, with the program's name before them.
    argv[1] = argv[0];
    --argc;
    ++argv;
    return true;
  }
  for (int i = 1; i < argc; ++i)
    if (IsLibFuzzerFlag(argv[i])) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = std::filesystem::path(argv[0]).filename().native();
  if (program.starts_with("fuzz_")) g_pTarget = FindTarget(std::string_view(program).substr(5));
  if (!g_pTarget && argc > 1 && (g_pTarget = FindTarget(argv[1]))) {
    // The target's name is not one of its arguments.
    argv[1] = argv[0];
    --argc;
    ++argv;
    setenv("ZR5_FUZZ_TARGET", g_pTarget->name, 1);
  }
  if (!g_pTarget)
    if (const char* named = std::getenv("ZR5_FUZZ_TARGET")) g_pTarget = FindTarget(named);
  if (!g_pTarget) {
    std::fprintf(stderr, "usage: %s TARGET [ARGS] (or a link fuzz_TARGET to it); targets:", argv[0]);
    for (const FuzzTarget& t : FuzzTargets()) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  if (TakeLibFuzzerArgs(argc, argv)) {
#if ZR5_LIBFUZZER_DRIVER
    return LLVMFuzzerRunDriver(&argc, &argv, g_pTarget->testOneInput);
#else
    std::fprintf(stderr, "%s: built without libFuzzer\n", argv[0]);
    return 2;
#endif
  }
  std::size_t runs = 0;
  // Some targets work in a folder of their own: paths are taken from where the
  // runner was started, before the seeds are made.
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) paths.push_back(std::filesystem::absolute(argv[i]));
  const auto seeds = g_pTarget->seeds();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--write-corpus") == 0 && i + 1 < argc) {
      const std::filesystem::path& dir = paths[i];  // the folder after the option
      std::filesystem::create_directories(dir);
      for (std::size_t s = 0; s < seeds.size(); ++s) {
        std::ofstream out(dir / ("seed" + std::to_string(s)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[s].data()),
                  static_cast<std::streamsize>(seeds[s].size()));
      }
      return 0;
    }
    RunPath(paths[i - 1], runs);
  }
  for (const auto& s : seeds) runs += RunMutations(s);
  for (int i = 0; i < 100; ++i, ++runs) {
    Bytes b(Next() % 512);
    for (auto& c : b) c = static_cast<std::uint8_t>(Next());
    Run(b);
  }
  std::printf("%zu inputs run, %zu seeds\n", runs, seeds.size());
  return 0;
}
