// The zr5 program itself, run as a player would start it: its command line and
// what it does when there is no display to show anything on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/LanguageDll.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using support::ProgramRun;

// In a folder with the resource library that a start needs.
// The run log it wrote into *runLog when asked.
ProgramRun RunZr5(const std::vector<std::string>& args, const std::vector<std::string>& envChanges,
                  std::string* runLog = nullptr) {
  testutil::TempDir dir;
  fixtures::StartUpLanguageDll().Write(dir / "Language.dll");
  ProgramRun run = support::RunBuiltProgram("zr5", args, envChanges, dir.Path());
  if (runLog) *runLog = std::filesystem::exists(dir / "RunLog.txt") ? dir.Read("RunLog.txt") : "";
  return run;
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

// Without a display, or with a video driver that cannot start, the program says why
// (the display library's own reason) on its error output and in its run log, and stops.
TEST(Zr5Program, WithoutADisplayItSaysWhyAndStops) {
  const struct {
    const char* what;
    std::vector<std::string> env;
    std::string reason;  // a part of the reason
  } starts[] = {
      // No display, no headless request: the off-screen fallback is no display either.
      {"no display", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ZR5_HEADLESS", "ASAN_OPTIONS=detect_leaks=0"}, ""},
      {"a driver that does not exist",
       {"SDL_VIDEODRIVER=nonexistent", "ZR5_HEADLESS", "ASAN_OPTIONS=detect_leaks=0"},
       "nonexistent"},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    std::string runLog;
    const ProgramRun run = RunZr5({}, start.env, &runLog);
    EXPECT_EQ(run.status, 1);
    const std::string head = "zr5: the display could not be opened: ";
    const std::size_t at = run.errors.find(head);
    ASSERT_NE(at, std::string::npos) << run.errors;
    const std::size_t end = run.errors.find(" (ZR5_HEADLESS=1 runs without one)\n", at);
    ASSERT_NE(end, std::string::npos) << run.errors;
    const std::string reason = run.errors.substr(at + head.size(), end - at - head.size());
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason.find(start.reason), std::string::npos) << reason;
    EXPECT_NE(runLog.find("The display could not be opened: " + reason), std::string::npos) << runLog;
  }
}

// Started outside a game folder (by hand, not through the run command) the program
// says what is missing and how to start, in a box of its own (here without a
// display: on the terminal), writes nothing and ends with status 1. The box shows
// whether a window was asked for or not.
TEST(Zr5Program, OutsideAGameFolderItSaysHowToStartAndWritesNothing) {
  const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ZR5_HEADLESS",
                                              "ZR5_GAME_DIR", "ASAN_OPTIONS=detect_leaks=0"};
  std::vector<std::string> headless = support::kHeadlessEnv;
  headless.push_back("ZR5_GAME_DIR");
  testutil::TempDir dir;
  const std::string missing = (std::filesystem::path(dir.Path()) / "missing").string();
  const struct {
    std::vector<std::string> args, env;
    std::string folder;  // the folder the message names
  } starts[] = {
      {{"-w"}, noDisplay, dir.Path()},
      {{"-w", "--frames", "3"}, headless, dir.Path()},
      {{"--game", missing, "--frames", "3"}, headless, missing},
  };
  for (const auto& s : starts) {
    const ProgramRun run = support::RunBuiltProgram("zr5", s.args, s.env, dir.Path());
    EXPECT_EQ(run.status, 1) << run.errors;
    for (const std::string& part : {"\"" + s.folder + "\" is not a game folder: it holds no \"Language.dll\"",
                                    std::string("--game DIR"), std::string("scripts/zr5")})
      EXPECT_NE(run.errors.find(part), std::string::npos) << part << " in " << run.errors;
    for (const char* misleading : {"invalid path", "Can't load Language.dll!"})
      EXPECT_EQ(run.errors.find(misleading), std::string::npos) << run.errors;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing written in the folder it was started in";
  }
}

}  // namespace
