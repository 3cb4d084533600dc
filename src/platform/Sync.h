// Threads, events, critical sections, waits on several events and a thread
// message queue, with the behaviour the game expects of the Win32 ones.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "platform/WinTypes.h"

namespace plat {

constexpr DWORD INFINITE_WAIT = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;

class CriticalSection {
 public:
  void Enter();
  void Leave();
  bool TryEnter();
  // BasicLockable, so std::lock_guard works.
  void lock() { Enter(); }
  void unlock() { Leave(); }
 private:
  std::recursive_mutex m_mutex;  // the Win32 one may be entered again by its owner
};

class Event {
 public:
  Event(bool manualReset, bool initialState);
  void Set();
  void Reset();
  // WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT otherwise. An auto-reset event is
  // reset by the wait that takes it.
  DWORD Wait(DWORD timeoutMs = INFINITE_WAIT);
 private:
  friend DWORD WaitForMultiple(std::span<Event* const>, bool, DWORD);
  bool TakeLocked();
  bool m_manual;
  bool m_state;
  std::shared_ptr<std::mutex> m_mutex;
  std::shared_ptr<std::condition_variable_any> m_cv;
};

// Waits for one (waitAll false: returns WAIT_OBJECT_0 + index of the first signalled)
// or all of the events; WAIT_TIMEOUT after timeoutMs.
DWORD WaitForMultiple(std::span<Event* const> events, bool waitAll, DWORD timeoutMs);

class Thread {
 public:
  Thread() = default;
  ~Thread();  // joins
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  bool Start(std::function<void()> body);
  void Join();
  bool Running() const;
 private:
  std::thread m_thread;
};

// A thread's message queue: posts from any thread, a blocking get, a peek, and the
// quit message (WM_QUIT with the exit code in wParam).
struct QueuedMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class MessageQueue {
 public:
  void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void PostQuit(int exitCode);
  // Removes the next message when there is one.
  bool Peek(QueuedMessage& out, bool remove = true);
  // Waits for the next message; false when it is WM_QUIT.
  bool Get(QueuedMessage& out);
  bool Wait(DWORD timeoutMs);  // true when a message is waiting
  std::size_t Size() const;
 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<QueuedMessage> m_queue;
};

}  // namespace plat
