// Starting other programs: a browser asked for by its bare name becomes the
// desktop's opener with the address as one argument, nothing goes through a
// command interpreter, and only web addresses reach the opener.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Shell.h"
#include "support/TempDir.h"

namespace {

class Shell : public ::testing::Test {
 protected:
  Shell() {
    plat::SetLauncher([this](const std::vector<std::string>& argv) {
      m_aStarted.push_back(argv);
      return m_bStarts;
    });
  }
  ~Shell() override { plat::SetLauncher(nullptr); }

  std::vector<std::vector<std::string>> m_aStarted;
  bool m_bStarts = true;
};

TEST_F(Shell, WhatTheShellOpenStartsAndWith) {
  using Argv = std::vector<std::string>;
  struct Case {
    const char* verb;
    const char* file;
    const char* parameters;
    bool started;
    Argv argv;  // empty: nothing started
  };
  const Case cases[] = {
      {"open", "iexplore.exe", "https://www.korvant.example/", true, {"xdg-open", "https://www.korvant.example/"}},
      {"OPEN", "IExplore.EXE", "http://a.example/?q=1;rm -rf ~", true, {"xdg-open", "http://a.example/?q=1;rm -rf ~"}},
      // Only web addresses: no option, file or command line reaches the opener.
      {"open", "iexplore.exe", "--help", false, {}},
      {"open", "iexplore.exe", "file:///etc/passwd", false, {}},
      {"open", "iexplore.exe", "", false, {}},
      // Any other program gets the parameter text as one argument, or none.
      {"open", "./Joinwell", "", true, {"./Joinwell"}},
      {"open", "./Joinwell", "a b; c", true, {"./Joinwell", "a b; c"}},
      {"print", "iexplore.exe", "https://www.korvant.example/", false, {}},
      {"open", "", "", false, {}},
  };
  for (const Case& c : cases) {
    m_aStarted.clear();
    EXPECT_EQ(plat::ShellExecute(c.verb, c.file, c.parameters), c.started) << c.file << " " << c.parameters;
    if (c.argv.empty())
      EXPECT_TRUE(m_aStarted.empty()) << c.parameters;
    else
      EXPECT_EQ(m_aStarted, std::vector<Argv>{c.argv}) << c.parameters;
  }
}

TEST_F(Shell, ALauncherThatFailsIsReported) {
  m_bStarts = false;
  EXPECT_FALSE(plat::ShellExecute("open", "iexplore.exe", "https://www.korvant.example/"));
  EXPECT_EQ(m_aStarted.size(), 1u);
}

// The real launcher runs the program itself, its arguments untouched by any shell.
TEST(ShellLaunch, TheRealLauncherStartsAProgramWithItsArguments) {
  plat::SetLauncher(nullptr);
  testutil::TempDir dir;
  const std::string out = (std::filesystem::path(dir.Path()) / "touched; echo x").string();
  ASSERT_TRUE(plat::Spawn({"touch", out}));
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(out)) << "one argument, the name as it stands";
  EXPECT_FALSE(plat::Spawn({"no-such-program-of-zr5"}));
  EXPECT_FALSE(plat::Spawn({}));
}

// The children of this process as /proc lists them: the ids of those still
// running, and of those that ended and wait to be reaped (zombies).
struct Children {
  int running = 0, zombies = 0;
};
Children ChildrenOfThisProcess() {
  Children c;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold blanks, the fields behind the
    // last ')' do not.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2 || ppid != getpid()) continue;
    (state == 'Z' ? c.zombies : c.running)++;
  }
  return c;
}

// A started program that ends is reaped without anybody asking: no zombie of it
// stays behind, even when nothing is started after it.
TEST(ShellLaunch, AStartedProgramThatEndsLeavesNoZombie) {
  plat::SetLauncher(nullptr);
  ASSERT_TRUE(plat::Spawn({"true"}));
  Children c = ChildrenOfThisProcess();
  // A generous limit: the program ends at once, but a loaded machine may be slow.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       (c.running > 0 || c.zombies > 0) && std::chrono::steady_clock::now() < until;
       c = ChildrenOfThisProcess())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(c.zombies, 0);
  EXPECT_EQ(c.running, 0);
}

}  // namespace
