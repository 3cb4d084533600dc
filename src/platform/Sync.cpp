/*
 * Signals, queued messages and waits all meet in one process-wide hub, so a single wait can cover
 * several events and a queue at once. A signalling call changes state under the hub's lock and
 * then wakes the sleepers; each tests its own condition again under that lock and takes what it
 * waited for before letting go. The hub also records which threads handle which events: waits
 * update that record on entry and on success, and WaitUntilHandled reads it to learn when
 * signalled work is finished. Critical sections stand apart, each with its own mutex.
 */
#include "platform/Sync.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>


namespace plat {

namespace {

// The one lock and condition variable behind every event and message queue. A
// change to any of them wakes every waiter, which re-tests its own condition.
struct WaitHub {
  std::mutex mutex;
  std::condition_variable changed;
  // Threads that wait on events without a time limit: the events of their last
  // wait, and whether they are busy with what that wait took.
  struct Handler {
    // Pointers without ownership; an event's destructor removes itself from these lists.
    std::vector<Event*> events;
    bool busy = false;
  };
  std::unordered_map<std::thread::id, Handler> handlers;
};

WaitHub& Hub() {
  static WaitHub hub;
  return hub;
}

// Waits on the hub (its lock held) until ready() holds or the time is up; true
// when ready() holds.
template <class Ready>
bool WaitUntilReady(std::unique_lock<std::mutex>& lock, DWORD timeoutMs, Ready ready) {
  // As a plain number this would be a wait of 4294967295 ms, about 49.7 days, so the endless case
  // needs its own branch.
  if (timeoutMs == INFINITE_WAIT) {
    Hub().changed.wait(lock, ready);
    return true;
  }
  // The deadline is fixed once, so wake-ups for unrelated changes do not lengthen the wait. With a
  // timeout of 0 the condition is still tested.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  return Hub().changed.wait_until(lock, deadline, ready);
}

// At the start of a wait (hub lock held): an untimed wait on events makes the thread
// their handler, idle until the wait takes something; any other wait ends its role.
void BeginWait(std::span<Event* const> events, DWORD timeoutMs) {
  auto& handlers = Hub().handlers;
  const auto me = std::this_thread::get_id();
  if (timeoutMs == INFINITE_WAIT && !events.empty())
    handlers[me] = WaitHub::Handler{std::vector<Event*>(events.begin(), events.end()), false};
  else
    handlers.erase(me);
  // A thread that was busy may just have become idle, which is what WaitUntilHandled waits for.
  // The woken threads can go on only once the caller's wait releases the lock.
  Hub().changed.notify_all();
}

// Must run under the same hold of the lock that took the event. Otherwise WaitUntilHandled could
// see the event cleared and its handler still idle, and report the work done before it began.
void EndWait(DWORD timeoutMs) {
  if (timeoutMs != INFINITE_WAIT) return;
  auto it = Hub().handlers.find(std::this_thread::get_id());
  // There is no entry when the untimed wait had an empty event list.
  if (it != Hub().handlers.end()) it->second.busy = true;
}

// Takes the hub's lock itself, so it must not be called with that lock held.
void ForgetHandler() {
  {
    std::lock_guard lock(Hub().mutex);
    Hub().handlers.erase(std::this_thread::get_id());
  }
  Hub().changed.notify_all();
}

}  // namespace

// Reaches the guarded state of events and queues; every member needs the hub's lock.
struct EventAccess {
  static bool Signalled(const Event& e) { return e.m_state; }
  static void Take(Event& e) {
    if (!e.m_manual) e.m_state = false;
  }
  static bool HasMessage(const MessageQueue& q) { return q.HasMessageLocked(); }

  // Index of the lowest-numbered signalled event, or events.size().
  static std::size_t FirstSignalled(std::span<Event* const> events) {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (Signalled(*events[i])) return i;
    return events.size();
  }
  static bool AllSignalled(std::span<Event* const> events) {
    for (Event* e : events)
      if (!Signalled(*e)) return false;
    return true;
  }
};

namespace {

bool AnyNull(std::span<Event* const> events) {
  for (Event* e : events)
    if (!e) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------

void CriticalSection::Enter() { m_mutex.lock(); }
void CriticalSection::Leave() { m_mutex.unlock(); }
bool CriticalSection::TryEnter() { return m_mutex.try_lock(); }

// ---------------------------------------------------------------------------

Event::Event(bool manualReset, bool initialState) : m_manual(manualReset), m_state(initialState) {}

// Without this a later event at the same address could be mistaken for this one in a handler's
// list.
Event::~Event() {
  std::lock_guard lock(Hub().mutex);
  for (auto& [id, handler] : Hub().handlers) std::erase(handler.events, this);
}

void Event::Set() {
  {
    std::lock_guard lock(Hub().mutex);
    m_state = true;
  }
  // All are woken because waiters have different conditions: waking just one might pick a thread
  // that this event does not concern, and the signal would go unnoticed.
  Hub().changed.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(Hub().mutex);
  m_state = false;
}

DWORD Event::Wait(DWORD timeoutMs) {
  Event* self = this;
  return WaitForMultiple(std::span<Event* const>(&self, 1), false, timeoutMs);
}

DWORD WaitForMultiple(std::span<Event* const> events, bool waitAll, DWORD timeoutMs) {
  // Tested before BeginWait, so a refused call leaves the thread's handler role as it was.
  if (events.empty() || AnyNull(events)) return WAIT_FAILED;
  std::unique_lock lock(Hub().mutex);
  BeginWait(events, timeoutMs);
  if (waitAll) {
    if (!WaitUntilReady(lock, timeoutMs, [&] { return EventAccess::AllSignalled(events); }))
      return WAIT_TIMEOUT;
    // The lock has been held since the test succeeded, so no other thread can take one of the
    // events in between.
    for (Event* e : events) EventAccess::Take(*e);
    EndWait(timeoutMs);
    return WAIT_OBJECT_0;
  }
  std::size_t index = events.size();
  auto ready = [&] {
    // The last test leaves its result in index for the code after the wait. With events 1 and 3 of
    // four signalled, index is 1: only event 1 is taken and 1 is returned, while event 3 stays
    // signalled for a later wait.
    index = EventAccess::FirstSignalled(events);
    return index < events.size();
  };
  if (!WaitUntilReady(lock, timeoutMs, ready)) return WAIT_TIMEOUT;
  EventAccess::Take(*events[index]);
  EndWait(timeoutMs);
  return WAIT_OBJECT_0 + static_cast<DWORD>(index);
}

DWORD MsgWaitForMultiple(std::span<Event* const> events, MessageQueue& queue, DWORD timeoutMs) {
  // Unlike WaitForMultiple, an empty list is accepted: the wait is then for the queue alone, and a
  // message gives WAIT_OBJECT_0 + 0.
  if (AnyNull(events)) return WAIT_FAILED;
  std::unique_lock lock(Hub().mutex);
  BeginWait(events, timeoutMs);
  std::size_t index = events.size();
  auto ready = [&] {
    index = EventAccess::FirstSignalled(events);
    return index < events.size() || EventAccess::HasMessage(queue);
  };
  if (!WaitUntilReady(lock, timeoutMs, ready)) return WAIT_TIMEOUT;
  // When a message ended the wait, index equals events.size() and there is nothing to take. The
  // message stays queued for the caller to fetch.
  if (index < events.size()) EventAccess::Take(*events[index]);
  EndWait(timeoutMs);
  return WAIT_OBJECT_0 + static_cast<DWORD>(index);
}

void BecomeHandler(std::span<Event* const> events) {
  {
    std::lock_guard lock(Hub().mutex);
    // Replaces any earlier entry of this thread, including its list of events.
    Hub().handlers[std::this_thread::get_id()] =
        WaitHub::Handler{std::vector<Event*>(events.begin(), events.end()), true};
  }
  Hub().changed.notify_all();
}

bool WaitUntilHandled(std::span<Event* const> events, DWORD timeoutMs) {
  std::unique_lock lock(Hub().mutex);
  const auto me = std::this_thread::get_id();
  auto done = [&] {
    for (const auto& [id, handler] : Hub().handlers) {
      // A handler that calls this is itself busy, and would otherwise wait for itself.
      if (id == me) continue;
      for (Event* e : handler.events) {
        // The comparison comes before the event is read, so only events in the caller's list are
        // dereferenced; those must outlive the call. An event that no other thread handles does
        // not hold up the wait, even when signalled.
        if (std::find(events.begin(), events.end(), e) == events.end()) continue;
        if (handler.busy || EventAccess::Signalled(*e)) return false;
      }
    }
    return true;
  };
  return WaitUntilReady(lock, timeoutMs, done);
}

// ---------------------------------------------------------------------------

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  if (Running()) return false;
  // Assigning to a std::thread that is still joinable ends the program, so a finished body's
  // thread is joined first.
  Join();
  // Set before the thread exists: a short body could otherwise store false first, and a later true
  // would make it look running for good.
  m_running = true;
  try {
    m_thread = std::thread([this, body = std::move(body)] {
      body();
      // Drops the busy mark left by the body's last wait, which would otherwise keep
      // WaitUntilHandled waiting.
      ForgetHandler();
      m_running = false;
    });
  } catch (const std::system_error&) {
    m_running = false;
    return false;
  }
  return true;
}

void Thread::Join() {
  // False for a thread never started or already joined, so repeated calls do nothing.
  if (m_thread.joinable()) m_thread.join();
}

bool Thread::Running() const { return m_running; }

// ---------------------------------------------------------------------------

bool MessageQueue::HasMessageLocked() const { return !m_queue.empty() || m_quitPending; }

void MessageQueue::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard lock(Hub().mutex);
    m_queue.push_back(QueuedMessage{hwnd, message, wParam, lParam});
  }
  Hub().changed.notify_all();
}

void MessageQueue::PostQuit(int exitCode) {
  {
    std::lock_guard lock(Hub().mutex);
    // Kept as a flag outside the queue, so later posts still come out ahead of it. A second
    // request before the first is taken replaces the exit code and yields one quit message.
    m_quitPending = true;
    m_quitCode = exitCode;
  }
  Hub().changed.notify_all();
}

bool MessageQueue::Peek(QueuedMessage& out, bool remove) {
  std::lock_guard lock(Hub().mutex);
  return PeekLocked(out, remove);
}

// Needs the hub's lock, and leaves out untouched when it returns false.
bool MessageQueue::PeekLocked(QueuedMessage& out, bool remove) {
  if (!m_queue.empty()) {
    out = m_queue.front();
    if (remove) m_queue.pop_front();
    return true;
  }
  if (m_quitPending) {
    // The exit code travels in wParam as the int's bit pattern, as on the original.
    out = QueuedMessage{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<LPARAM>(m_quitCode)), 0};
    if (remove) m_quitPending = false;
    return true;
  }
  return false;
}

bool MessageQueue::Get(QueuedMessage& out) {
  std::unique_lock lock(Hub().mutex);
  // The empty event list ends the thread's handler role: waiting for messages counts as having
  // finished its events.
  BeginWait({}, INFINITE_WAIT);
  WaitUntilReady(lock, INFINITE_WAIT, [&] { return HasMessageLocked(); });
  PeekLocked(out, true);
  // The message is in out either way, so the caller can read the exit code from wParam.
  return out.message != WM_QUIT;
}

std::vector<QueuedMessage> MessageQueue::TakeAll(UINT message) {
  std::vector<QueuedMessage> taken;
  std::lock_guard lock(Hub().mutex);
  // The predicate also collects: each match is copied out before it is erased. A pending PostQuit
  // is not in m_queue, so asking for WM_QUIT does not take it.
  std::erase_if(m_queue, [&](const QueuedMessage& m) {
    if (m.message != message) return false;
    taken.push_back(m);
    return true;
  });
  return taken;
}

bool MessageQueue::Wait(DWORD timeoutMs) {
  std::unique_lock lock(Hub().mutex);
  BeginWait({}, timeoutMs);
  // Leaves the message in the queue; Peek or Get takes it.
  return WaitUntilReady(lock, timeoutMs, [&] { return HasMessageLocked(); });
}

std::size_t MessageQueue::Size() const {
  std::lock_guard lock(Hub().mutex);
  return m_queue.size() + (m_quitPending ? 1 : 0);
}

MessageQueue& MainThreadQueue() {
  static MessageQueue queue;
  return queue;
}

}  // namespace plat

void PostQuitMessage(int nExitCode) { plat::MainThreadQueue().PostQuit(nExitCode); }

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hWnd == nullptr) return FALSE;
  plat::MainThreadQueue().Post(hWnd, message, wParam, lParam);
  return TRUE;
}
