/*
 * Starts a program with fork and execve, its error output tied to a pipe, and gathers that output
 * and the exit status. Start fills the process id and the pipe's read end; Collect drains the pipe
 * into the run's text, and the waiting methods call it between checks so the child can keep
 * writing. The child can be reaped only once, so Running and Wait share the ended flag and the
 * stored status.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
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
    // The "=" is part of the match, so "DISPLAY" drops "DISPLAY=:0" but keeps "DISPLAY_X=1". A
    // change without "=" then adds nothing back, which removes the variable.
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

}  // namespace

ProgramProcess::~ProgramProcess() {
  if (m_pid > 0 && !m_bEnded) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_fd >= 0) close(m_fd);
}

bool ProgramProcess::Start(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& envChanges, const std::string& dir) {
  std::vector<std::string> env = ChangedEnvironment(envChanges);
  std::vector<std::string> argStrings = {program.starts_with('/') ? program
                                                                 : std::string(ZR5_BINARY_DIR) + "/" + program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  // Everything the child needs is ready before the fork: after it, only system calls.
  std::vector<char*> argv, envp;
  // These pointers reach into argStrings and env, which must not change again before execve.
  for (auto& a : argStrings) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 makes on
  // descriptor 2 does not inherit the flag and stays open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // A test that dies before it ends its programs (a failed check that aborts, a
    // time limit's kill) takes them with it rather than leave them running.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    dup2(pipeFds[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    // A failed chdir or execve shows up as exit status 127 from Wait, since Start has already
    // returned true.
    _exit(127);
  }
  // With the parent's write end closed, the read end can reach end of file once the child's side
  // is gone.
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return false;
  }
  m_pid = pid;
  m_fd = pipeFds[0];
  return true;
}

// The output is read as it comes, so that a talkative program never waits on a full pipe.
void ProgramProcess::Collect(int waitMs) {
  if (m_fd < 0) return;
  char buf[4096];
  pollfd p{m_fd, POLLIN, 0};
  while (poll(&p, 1, waitMs) > 0) {
    const ssize_t n = read(m_fd, buf, sizeof buf);
    if (n <= 0) return;
    m_run.errors.append(buf, static_cast<std::size_t>(n));
    // Only the first poll waits; later rounds take what is already there.
    waitMs = 0;
  }
}

bool ProgramProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_run.errors.find(text) == std::string::npos) {
    if (!Running()) {
      // Output written just before the end may still be in the pipe, so it is read once more
      // before the answer.
      Collect(0);
      return m_run.errors.find(text) != std::string::npos;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    Collect(10);
  }
  return true;
}

bool ProgramProcess::Running() {
  if (m_pid <= 0 || m_bEnded) return false;
  m_bEnded = waitpid(m_pid, &m_nStatus, WNOHANG) == m_pid;
  return !m_bEnded;
}

void ProgramProcess::Signal(int signal) {
  // An ended program's id may already be another's.
  if (m_pid > 0 && !m_bEnded) kill(m_pid, signal);
}

ProgramRun ProgramProcess::Wait(int timeoutSeconds) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool ended = true;
  // Running has already reaped the child, so waitpid could not give its status again.
  if (m_bEnded) status = m_nStatus;
  while (m_pid > 0 && !m_bEnded && waitpid(m_pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
      ended = false;
      break;
    }
    Collect(10);
  }
  Collect(0);
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  if (m_pid > 0 && ended) {
    // A program killed by signal 9 gives status 137 and signal 9; one stopped at the deadline
    // keeps status -1.
    m_run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  // Forgetting the id keeps the destructor and Signal from touching a reaped process.
  m_pid = -1;
  return m_run;
}

ProgramRun RunBuiltProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& envChanges, const std::string& dir, int timeoutSeconds) {
  ProgramProcess process;
  if (!process.Start(program, args, envChanges, dir)) return ProgramRun{};
  return process.Wait(timeoutSeconds);
}

}  // namespace support
