#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/Presenter.h"

namespace plat {

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseAnswer[] = "ok\n";
constexpr int kRequestTimeoutMs = 1000;  // a client that says nothing is dropped
constexpr int kConnectRetryMs = 20;
// How long another program waits for a running copy to answer.
constexpr int kRaiseRunningMs = 1000;

using Clock = std::chrono::steady_clock;

// A folder of this user's that nobody else may enter (not followed when it is a link).
bool IsPrivateDir(const std::string& dir, bool followLink) {
  struct stat st{};
  if ((followLink ? stat(dir.c_str(), &st) : lstat(dir.c_str(), &st)) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == getuid();
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads into `text` until a line end, `limit` bytes or the deadline.
void ReadLine(int fd, std::string& text, std::size_t limit, Clock::time_point deadline) {
  while (text.size() < limit && (text.empty() || text.back() != '\n')) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0) return;
    char buf[16];
    const ssize_t n = read(fd, buf, std::min(sizeof buf, limit - text.size()));
    if (n <= 0) return;
    text.append(buf, static_cast<std::size_t>(n));
  }
}

bool SendAll(int fd, const char* text) {
  const std::size_t size = std::strlen(text);
  return send(fd, text, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

}  // namespace

std::string UserRuntimeDir() {
  // The system's runtime folder is trusted as the environment names it.
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && xdg[0] == '/' && IsPrivateDir(xdg, true)) return xdg;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  const std::string dir = base + "/zr5-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateDir(dir, false) ? dir : std::string();
}

SingleInstance::~SingleInstance() { Release(); }

SingleInstance::Result SingleInstance::Acquire(std::string_view name, const std::string& folder) {
  Release();
  const std::string dir = folder.empty() ? UserRuntimeDir() : folder;
  if (dir.empty() || name.empty()) return Result::Failed;
  m_lockPath = dir + "/" + std::string(name) + ".lock";
  m_socketPath = dir + "/" + std::string(name) + ".sock";

  const int fd = open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? Result::Second : Result::Failed;
  }
  m_lockFd = fd;
  m_bFirst = true;
  // The file is ours now: it names the copy that holds it.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // Only a note for people; the lock holds without it.
  }
  Listen();
  return Result::First;
}

bool SingleInstance::Listen() {
  sockaddr_un addr{};
  if (!MakeAddress(m_socketPath, addr)) return false;
  // Whoever left this socket ended: the lock was free.
  unlink(m_socketPath.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0 ||
      pipe2(m_wakeFds, O_CLOEXEC) != 0) {
    close(fd);
    return false;
  }
  m_listenFd = fd;
  m_listener = std::thread([this] { ServeLoop(); });
  return true;
}

void SingleInstance::ServeLoop() {
  for (;;) {
    pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Serve(client);
    close(client);
  }
}

void SingleInstance::Serve(int client) {
  if (!PeerIsThisUser(client)) return;
  std::string request;
  ReadLine(client, request, sizeof kRaiseRequest - 1, Clock::now() + std::chrono::milliseconds(kRequestTimeoutMs));
  if (request != kRaiseRequest || !m_bRaisable) return;
  RequestWindowRaise();
  // Counted before the answer leaves: the asker may look at the count as soon as
  // it has the answer.
  ++m_nAnswered;
  if (!SendAll(client, kRaiseAnswer)) --m_nAnswered;
}

bool SingleInstance::AskFirstToRaise(int timeoutMs) {
  sockaddr_un addr{};
  if (m_socketPath.empty() || !MakeAddress(m_socketPath, addr)) return false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
      std::string answer;
      if (PeerIsThisUser(fd) && SendAll(fd, kRaiseRequest)) ReadLine(fd, answer, sizeof kRaiseAnswer - 1, deadline);
      close(fd);
      return answer == kRaiseAnswer;
    }
    close(fd);
    // The first copy may not listen yet.
    if (MillisecondsLeft(deadline) <= 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kConnectRetryMs, MillisecondsLeft(deadline))));
  }
}

bool SingleInstance::AskRunningToRaise(std::string_view name, const std::string& folder) {
  const std::string dir = folder.empty() ? UserRuntimeDir() : folder;
  if (dir.empty() || name.empty()) return false;
  SingleInstance asker;
  asker.m_socketPath = dir + "/" + std::string(name) + ".sock";
  // Without its socket no copy runs; one that left a socket behind is given a moment.
  struct stat st {};
  if (lstat(asker.m_socketPath.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  return asker.AskFirstToRaise(kRaiseRunningMs);
}

void SingleInstance::Release() {
  if (m_listener.joinable()) {
    const char wake = 1;
    if (write(m_wakeFds[1], &wake, 1) < 0) {
      // The pipe cannot be full or closed here; the join below would wait.
    }
    m_listener.join();
  }
  for (int* fd : {&m_listenFd, &m_wakeFds[0], &m_wakeFds[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  // The socket file is removed only while the lock still says it is ours.
  if (m_bFirst) unlink(m_socketPath.c_str());
  if (m_lockFd >= 0) close(m_lockFd);
  m_lockFd = -1;
  m_bFirst = false;
}

}  // namespace plat
