// Threads, events, critical sections, waits on several events and a thread
// message queue, with the behaviour the game expects of the Win32 ones.
//
// Time: every timed wait here counts real milliseconds on a steady clock, since the
// threads that signal are real threads. A timed wait neither reads nor advances
// the virtual clock of platform/Clock.h: under the virtual clock a wait that times
// out has still taken real time, and the tick counter has not moved.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/WinTypes.h"

namespace plat {

constexpr DWORD INFINITE_WAIT = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;  // no events, or a null one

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

// An event, manual-reset (stays signalled until Reset) or auto-reset (the one wait
// that takes it resets it; other waiters go on waiting). All events and message
// queues share one lock and one condition variable, which is what lets a single
// wait cover several of them; the game has only a handful of threads.
class Event {
 public:
  Event(bool manualReset, bool initialState);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  void Set();
  void Reset();
  // WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT otherwise.
  DWORD Wait(DWORD timeoutMs = INFINITE_WAIT);
 private:
  friend struct EventAccess;
  bool m_manual;
  bool m_state;  // guarded by the shared wait lock
};

class MessageQueue;

// Waits for one (waitAll false: returns WAIT_OBJECT_0 + index of the lowest-numbered
// signalled event, and takes only that one) or all of the events (WAIT_OBJECT_0 once
// every one is signalled at the same moment; the auto-reset ones are then all taken
// together, and none is taken before). WAIT_TIMEOUT after timeoutMs; a timeout of 0
// only tests. WAIT_FAILED for an empty list or a null event.
DWORD WaitForMultiple(std::span<Event* const> events, bool waitAll, DWORD timeoutMs);

// Waits for any of the events or for a message in the queue: WAIT_OBJECT_0 + index
// for an event (events win over the queue), WAIT_OBJECT_0 + events.size() when a
// message (the quit message included) is waiting, WAIT_TIMEOUT after timeoutMs.
DWORD MsgWaitForMultiple(std::span<Event* const> events, MessageQueue& queue, DWORD timeoutMs);

// Handler threads: a thread that waits on events without a time limit is taken to
// handle them. From the moment such a wait takes one of them until the thread waits
// again (or its plat::Thread body returns) it is busy with it. WaitUntilHandled
// waits until no other thread that handles one of these events is busy or has one
// of them signalled and not yet taken: what a signal started has then been done.
// The headless sound sink uses it so that refills happen at the same point of a run
// every time. The pointers are only compared, so events gone meanwhile are harmless.
// False when the time ran out first.
bool WaitUntilHandled(std::span<Event* const> events, DWORD timeoutMs);
// Makes the calling thread the handler of these events at once, busy until its
// first wait: a thread calls it before it lets its starter go on, so that no
// signal can come before anyone is known to handle it.
void BecomeHandler(std::span<Event* const> events);

// A thread that is joined when the object goes away, so that nothing it uses can
// be freed under it.
class Thread {
 public:
  Thread() = default;
  ~Thread();  // joins
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // False when a body is still running or the system cannot start a thread; a
  // finished earlier body is joined first.
  bool Start(std::function<void()> body);
  void Join();
  bool Running() const;  // the body has started and not yet returned
 private:
  std::thread m_thread;
  std::atomic<bool> m_running{false};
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
  // Posted messages come out in order. A WM_QUIT posted here takes its place in the
  // line like any other message.
  void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Asks the owner to quit: the quit message comes out once every message already
  // queued, or posted before the owner looks again, has been taken.
  void PostQuit(int exitCode);
  // Takes (or, with remove false, copies) the next message when there is one.
  bool Peek(QueuedMessage& out, bool remove = true);
  // Waits for the next message and takes it; false when it is WM_QUIT.
  bool Get(QueuedMessage& out);
  // Takes every waiting message of one kind, in order, and leaves the others in theirs.
  std::vector<QueuedMessage> TakeAll(UINT message);
  bool Wait(DWORD timeoutMs);  // true when a message is waiting
  std::size_t Size() const;    // messages waiting, a pending quit included
 private:
  friend struct EventAccess;
  bool HasMessageLocked() const;
  bool PeekLocked(QueuedMessage& out, bool remove);
  std::deque<QueuedMessage> m_queue;  // these are guarded by the shared wait lock
  bool m_quitPending = false;
  int m_quitCode = 0;
};

// The main thread's message queue: the window messages that the application's loop
// takes from it (a quit request among them).
MessageQueue& MainThreadQueue();

}  // namespace plat

// Asks the main thread's message loop to end the program with this exit code: the
// quit message goes to the main thread's queue (the game asks only from there).
void PostQuitMessage(int nExitCode);
// Posts a message to the program's window from any thread; it reaches the window
// through the main thread's queue. FALSE, with nothing posted, when there is no
// window (a null handle): the sender then still owns what the message carries.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
