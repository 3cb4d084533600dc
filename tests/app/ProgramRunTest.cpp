// The real program, run headless on a game folder that the fixtures write: its
// start-up and shut-down lines in the run log, a folder without the resource
// library, a second start while one runs, and a fault in a running game.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/ShellWorld.h"
#include "platform/System.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using support::ProgramProcess;
using support::ProgramRun;


std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// The expected lines appear in this order (others may lie between them).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  std::size_t at = 0;
  for (const std::string& e : expected) {
    while (at < lines.size() && lines[at] != e) ++at;
    if (at == lines.size()) return ::testing::AssertionFailure() << "missing, or out of order: \"" << e << "\"";
    ++at;
  }
  return ::testing::AssertionSuccess();
}

class ProgramRunTest : public ::testing::Test {
 protected:
  std::string RunLog() const { return m_dir.Read("RunLog.txt"); }
  // Waits until the running game has finished its start-up (its run log has the
  // tables' line), while it runs. The time only guards against a hang: a loaded
  // machine may take a sanitizer build's start many seconds.
  bool WaitForStartUp(ProgramProcess& game) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartUpGuardSeconds);
    while (RunLog().find("Load data from file directly!") == std::string::npos) {
      if (!game.Running() || std::chrono::steady_clock::now() > deadline) return false;
      game.Collect(10);
    }
    return true;
  }
  static constexpr int kStartUpGuardSeconds = 120;
  testutil::TempDir m_dir;
};

std::string SystemLine() {
  const plat::OsVersion v = plat::GetOsVersion();
  char line[160];
  std::snprintf(line, sizeof line, "Opeate: Windows 2000 (Version %.3f.%d)", v.major + v.minor / 1000.0, v.build);
  return line;
}

TEST_F(ProgramRunTest, StartUpAndShutDownWriteTheirLinesInOrder) {
  fixtures::WriteShellWorld(m_dir.Path(), {.caption = "Zarvelle Three"});
  const ProgramRun run = support::RunBuiltProgram("zr5", {"--frames", "3"}, support::kHeadlessEnv, m_dir.Path());
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> lines = Lines(RunLog());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], SystemLine()) << "the run log is emptied at start: the system line comes first";
  EXPECT_TRUE(InOrder(lines, {SystemLine(), "--------------------------------------------------------\n",
                              "Screen size: 800*600", "Load caption :Zarvelle Three", "Video card is 565.",
                              "Load data from file directly!", "\n--------------------------------------------------------",
                              "Exiting...\n", "delete window!", "delete g_lpDD!", "delete g_pInput!",
                              "delete g_pPackageMgr!"}));
  EXPECT_EQ(lines.back(), "delete g_pPackageMgr!");

  // A second run on the same folder empties the log first.
  const ProgramRun again = support::RunBuiltProgram("zr5", {"--frames", "1"}, support::kHeadlessEnv, m_dir.Path());
  ASSERT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(Lines(RunLog()).size(), lines.size());
}

TEST_F(ProgramRunTest, WithoutTheResourceLibraryItSaysSoAndStops) {
  fixtures::WriteShellWorld(m_dir.Path(), {.languageDll = false});
  m_dir.Write("Language.dll", "MZ but nothing more");  // damaged counts as missing
  const ProgramRun run = support::RunBuiltProgram("zr5", {"--frames", "3"}, support::kHeadlessEnv, m_dir.Path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("Can't load Language.dll!"), std::string::npos) << run.errors;
  const std::vector<std::string> lines = Lines(RunLog());
  EXPECT_TRUE(InOrder(lines, {SystemLine(), "Can't load Language.dll!", "Exiting...\n"}));
  for (const char* never : {"Load caption :Zarvelle", "delete window!", "delete g_lpDD!"})
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), never) == lines.end()) << never;
}

// A second start on the same game folder brings the running game to the front and
// ends at once, without touching the first one's files.
TEST_F(ProgramRunTest, ASecondStartRaisesTheFirstAndEnds) {
  fixtures::WriteShellWorld(m_dir.Path());
  std::vector<std::string> env = support::kHeadlessEnv;
  env.push_back("ZR5_DEBUG_OUTPUT=1");
  ProgramProcess first;
  ASSERT_TRUE(first.Start("zr5", {"--frames", "100000"}, env, m_dir.Path()));
  ASSERT_TRUE(WaitForStartUp(first)) << first.Errors();
  const std::string logBefore = RunLog();

  const ProgramRun second = support::RunBuiltProgram("zr5", {"--frames", "3"}, env, m_dir.Path());
  EXPECT_EQ(second.status, 0) << second.errors;
  EXPECT_TRUE(first.WaitForOutput("The window was brought to the front.")) << first.Errors();
  EXPECT_EQ(RunLog().substr(0, logBefore.size()), logBefore) << "the second start left the run log alone";
  first.Signal(SIGTERM);
  first.Wait();
}

// A fault in the running game writes the crash report and ends with -1.
TEST_F(ProgramRunTest, AFaultWritesTheCrashReport) {
  fixtures::WriteShellWorld(m_dir.Path());
  m_dir.Write("exception.txt", "an earlier crash");
  ProgramProcess game;
  ASSERT_TRUE(game.Start("zr5", {"--frames", "100000"}, support::kHeadlessEnv, m_dir.Path()));
  ASSERT_TRUE(WaitForStartUp(game)) << game.Errors();
  game.Signal(SIGSEGV);
  const ProgramRun run = game.Wait();
  EXPECT_EQ(run.status, 255);
  const std::string report = m_dir.Read("exception.txt");
  EXPECT_EQ(report.rfind("Exception:\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("\r\nRegister:\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nStack:\r\n"), std::string::npos);
  EXPECT_LE(report.size(), 65535u);
}

}  // namespace
