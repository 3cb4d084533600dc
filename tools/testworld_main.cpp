// zr5-testworld: writes the test world, a small complete game folder made by the
// project's fixture writers, into a folder.
//
//   zr5-testworld DIR               writes the world into DIR
//   zr5-testworld --if-changed DIR  writes it only when DIR does not hold this
//                                   version of it (the run command uses this)
//   zr5-testworld --version         prints the version of the world it writes
//
// Files of the world already in DIR are replaced; other files (saves, settings,
// the run log) stay. Status 0 when done, 1 when the folder cannot be written, 2 for
// a bad command line.
#include <cstdio>
#include <exception>
#include <string>

#include "fixtures/TestWorld.h"

namespace {

constexpr const char* kUsage = "usage: zr5-testworld [--if-changed] DIR | --version\n";

int Write(const std::string& dir, bool ifChanged) {
  try {
    const bool wrote = fixtures::UpdateTestWorld(dir, !ifChanged);
    std::printf("%s: %s\n", dir.c_str(), wrote ? "test world written" : "test world up to date");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zr5-testworld: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--version") {
    std::printf("%s\n", fixtures::TestWorldVersion().c_str());
    return 0;
  }
  if (argc == 2 && !first.empty() && first[0] != '-') return Write(first, false);
  if (argc == 3 && first == "--if-changed" && argv[2][0] != '\0') return Write(argv[2], true);
  std::fputs(kUsage, stderr);
  return 2;
}
