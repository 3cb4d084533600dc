// The zr5 program itself, run as a player would start it: its command line and
// what it does when there is no display to show anything on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it had to be stopped
  std::string errors;
};

// Runs zr5 in a fresh folder with the arguments and the environment given as
// changes to this one ("NAME=value" sets, "NAME" removes), for at most 10 seconds.
ProgramRun RunZr5(const std::vector<std::string>& args, const std::vector<std::string>& envChanges) {
  testutil::TempDir dir;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& change : envChanges) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  std::vector<std::string> argStrings = {std::string(ZR5_BINARY_DIR) + "/zr5"};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argStrings) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  ProgramRun run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(pipeFds[0]);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  char buf[4096];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) run.errors.append(buf, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

const std::vector<std::string> kHeadless = {"ZR5_HEADLESS=1", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

TEST(Zr5Program, UnknownOptionsAndBadValuesPrintTheUsageAndExitWith2) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames", "abc"}, {"--frames", "-1"},       {"--frames"},    {"--frames", "99999999999999999999"},
      {"--frames", "5x"},  {"--frames", " 5"},       {"--bogus"},     {"-x"},
      {"-f", "extra"},     {"--headless", "--frame", "3"},
  };
  for (const auto& args : bad) {
    const ProgramRun run = RunZr5(args, kHeadless);
    EXPECT_EQ(run.status, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(run.errors, "usage: zr5 [-w | -f] [--headless] [--frames N]\n") << args[0];
  }
  for (const std::vector<std::string>& good : {std::vector<std::string>{"--headless", "--frames", "2"},
                                               std::vector<std::string>{"-w", "--frames", "0"}}) {
    const ProgramRun run = RunZr5(good, kHeadless);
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
