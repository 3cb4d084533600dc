#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace plat {
namespace {

std::mutex g_LaunchLock;
Launcher g_Launcher;  // empty: the real one

// A started program runs on its own; a thread of its own waits for that one
// child to end and reaps it then, so that it never lingers as a zombie and no
// frame of the game waits for it. Only the child's own id is waited for: the
// other children of the process (a test's) stay theirs to reap.
void ReapWhenEnded(pid_t pid) {
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the program still runs; its end leaves a zombie.
  }
}

bool SpawnReal(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  ReapWhenEnded(pid);
  return true;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool IsBrowserName(const std::string& file) {
  const std::string name = Lower(file);
  return name == "iexplore.exe" || name == "iexplore";
}

bool IsWebAddress(const std::string& text) {
  const std::string lower = Lower(text);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

void SetLauncher(Launcher launcher) {
  std::lock_guard<std::mutex> hold(g_LaunchLock);
  g_Launcher = std::move(launcher);
}

bool Spawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::lock_guard<std::mutex> hold(g_LaunchLock);
  return g_Launcher ? g_Launcher(argv) : SpawnReal(argv);
}

bool ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters) {
  if (Lower(verb) != "open") return false;
  if (IsBrowserName(file)) return IsWebAddress(parameters) && Spawn({kDesktopOpener, parameters});
  if (parameters.empty()) return Spawn({file});
  return Spawn({file, parameters});
}

}  // namespace plat
