// The zr5 program itself, run as a player would start it: its command line and
// what it does when there is no display to show anything on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/LanguageDll.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using support::ProgramRun;

// In a folder with the resource library that a start needs.
ProgramRun RunZr5(const std::vector<std::string>& args, const std::vector<std::string>& envChanges) {
  testutil::TempDir dir;
  fixtures::StartUpLanguageDll().Write(dir / "Language.dll");
  return support::RunBuiltProgram("zr5", args, envChanges, dir.Path());
}


TEST(Zr5Program, UnknownOptionsAndBadValuesPrintTheUsageAndExitWith2) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames", "abc"}, {"--frames", "-1"},       {"--frames"},    {"--frames", "99999999999999999999"},
      {"--frames", "5x"},  {"--frames", " 5"},       {"--bogus"},     {"-x"},
      {"-f", "extra"},     {"--headless", "--frame", "3"}, {"--game"},
  };
  for (const auto& args : bad) {
    const ProgramRun run = RunZr5(args, support::kHeadlessEnv);
    EXPECT_EQ(run.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(run.errors, "usage: zr5 [-w | -f] [-d] [--game DIR] [--headless] [--frames N] [--online]\n") << args[0];
  }
  for (const std::vector<std::string>& good : {std::vector<std::string>{"--headless", "--frames", "2"},
                                               std::vector<std::string>{"-w", "--frames", "0"}}) {
    const ProgramRun run = RunZr5(good, support::kHeadlessEnv);
    EXPECT_EQ(run.status, 0) << run.errors;
  }
}

TEST(Zr5Program, WithoutADisplayItSaysSoAndStops) {
  // No display, no headless request: the off-screen fallback is no display either.
  const ProgramRun run = RunZr5({}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ZR5_HEADLESS",
                              "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("zr5: the display could not be opened (ZR5_HEADLESS=1 runs without one)\n"),
            std::string::npos)
      << run.errors;
}

}  // namespace
