// One running copy of a program per user. The first start holds a lock on
// "<name>.lock" in the user's runtime folder and listens on the local socket
// "<name>.sock" beside it; a second start finds the lock held, asks the first
// through the socket to bring its window to the front, and ends. The second start
// only opens the lock file (never changes it) and connects to the socket; it
// removes or replaces nothing of the first one's. A lock left by a copy that ended
// is free again at once (the system drops it with the process), and its stale
// socket file is replaced by the next first start.
//
// The first copy's listener runs on a thread of its own: it answers every
// request at once and hands the raise to the main thread, whose next event pump
// brings the window up (RequestWindowRaise, platform/Presenter.h). While the copy
// has no window to bring up (SetRaisable(false)) a request gets no answer and
// nothing comes up.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace plat {

// The user's runtime folder: $XDG_RUNTIME_DIR when it is a folder of this user
// that nobody else can enter, else "zr5-<uid>" in the temporary folder ($TMPDIR,
// else /tmp), made with mode 0700 and checked the same way (a folder there that
// is not this user's own, or that others may enter, is refused). Empty when
// neither will do.
std::string UserRuntimeDir();

class SingleInstance {
 public:
  enum class Result {
    First,   // this copy holds the lock and listens
    Second,  // another copy holds it
    Failed,  // no usable runtime folder or lock file: nothing is known
  };

  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // `name`: the program's name, without folder or extension. `folder`: where the
  // files lie (empty: UserRuntimeDir()).
  Result Acquire(std::string_view name, const std::string& folder = {});
  // A second copy asks the first to bring its window to the front; true when the
  // first answered within the time. A first copy that is still starting gets
  // that long to open its socket.
  bool AskFirstToRaise(int timeoutMs = 2000);
  // Another program asks the running copy of `name` to bring its window to the
  // front, without taking its lock; false when none answered (none runs).
  static bool AskRunningToRaise(std::string_view name, const std::string& folder = {});
  // Stops listening and gives the lock up (the first copy removes its socket file).
  void Release();
  // Whether the first copy has a window to bring to the front (from the start it has).
  void SetRaisable(bool bRaisable) { m_bRaisable = bRaisable; }

  bool IsFirst() const { return m_bFirst; }
  const std::string& SocketPath() const { return m_socketPath; }
  const std::string& LockPath() const { return m_lockPath; }
  // Requests the listener has answered (for tests and the log).
  int RequestsAnswered() const { return m_nAnswered.load(); }

 private:
  bool Listen();
  void ServeLoop();
  void Serve(int client);

  std::string m_lockPath, m_socketPath;
  bool m_bFirst = false;
  int m_lockFd = -1;
  int m_listenFd = -1;
  int m_wakeFds[2] = {-1, -1};
  std::thread m_listener;
  std::atomic<int> m_nAnswered{0};
  std::atomic<bool> m_bRaisable{true};
};

}  // namespace plat
