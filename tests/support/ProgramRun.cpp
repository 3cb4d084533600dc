#include "support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace support {

namespace {

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

}  // namespace

ProgramRun RunBuiltProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& envChanges, const std::string& dir, int timeoutSeconds) {
  std::vector<std::string> env = ChangedEnvironment(envChanges);
  std::vector<std::string> argStrings = {std::string(ZR5_BINARY_DIR) + "/" + program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  // Everything the child needs is ready before the fork: after it, only system calls.
  std::vector<char*> argv, envp;
  for (auto& a : argStrings) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  ProgramRun run;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  // The output is read as it comes, so that a talkative program never waits on a full pipe.
  char buf[4096];
  const auto drain = [&](int waitMs) {
    pollfd p{pipeFds[0], POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0) {
      const ssize_t n = read(pipeFds[0], buf, sizeof buf);
      if (n <= 0) return;
      run.errors.append(buf, static_cast<std::size_t>(n));
      waitMs = 0;
    }
  };
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool ended = true;
  while (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ended = false;
      break;
    }
    drain(10);
  }
  drain(0);
  close(pipeFds[0]);
  if (pid > 0 && ended) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace support
