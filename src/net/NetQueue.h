// A queue shared by the transport's threads: one lock and one condition of its own,
// so a thread waits for work without holding any other lock. The consumer takes
// items until the producer side has finished and, when asked to drain, the queue is
// empty.
//
// A queue has two lanes: the main one and a second one for items of another kind
// (the UDP peer's acknowledgements beside its messages). While both hold items,
// Pop takes from them in turn, so that a flood in one lane never holds up the
// other; within a lane items keep their order.
//
// A lane can be bounded: beyond its limit a push drops the oldest item of that lane,
// so a flood costs memory no more than the bound. Only a lane of items that may be
// lost (an acknowledgement lost costs its sender a resend) is bounded so.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/WinTypes.h"

// The end of one overflow of a bounded lane: one run-log line of the kind `what`
// counting the items dropped, and the memory the flood took given back.
void ReportNetQueueOverflow(const char* what, std::size_t dropped, std::size_t most);

template <class T>
class CNetQueue {
 public:
  enum class Got { Item, TimedOut, Finished };
  enum Lane : std::size_t { kMainLane = 0, kSecondLane = 1 };

  // At most `most` items wait in the lane from now on (0: no limit). The drops of
  // one overflow, from the first until the lane is empty again, are reported
  // together under the run-log kind `what` (a text of the code's own that outlives
  // the queue).
  void SetBound(std::size_t most, const char* what, Lane lane = kMainLane) {
    std::lock_guard lock(m_mutex);
    m_lanes[lane].most = most;
    m_lanes[lane].what = what;
  }

  // Beyond the lane's bound the item at its front, the oldest of a lane pushed at
  // the back, is dropped (destroyed outside the lock).
  void Push(T item, bool atHead = false, Lane lane = kMainLane) {
    std::deque<T> dropped;
    {
      std::lock_guard lock(m_mutex);
      LaneState& l = m_lanes[lane];
      if (atHead)
        l.items.push_front(std::move(item));
      else
        l.items.push_back(std::move(item));
      while (l.most > 0 && l.items.size() > l.most) {
        dropped.push_back(std::move(l.items.front()));
        l.items.pop_front();
        ++l.dropped;
      }
    }
    m_changed.notify_all();
  }

  // Waits at most timeoutMs of real time (0xFFFFFFFF: no limit) for the next item.
  Got Pop(T& out, DWORD timeoutMs = 0xFFFFFFFF) {
    std::unique_lock lock(m_mutex);
    auto ready = [this] { return (!m_held && !EmptyLocked()) || (m_finished && (!m_drain || EmptyLocked())); };
    if (timeoutMs == 0xFFFFFFFF)
      m_changed.wait(lock, ready);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
      return Got::TimedOut;
    if (m_finished && (!m_drain || EmptyLocked())) return Got::Finished;
    const std::size_t lane = m_lanes[m_turn].items.empty() ? 1 - m_turn : m_turn;
    m_turn = 1 - lane;
    LaneState& l = m_lanes[lane];
    out = std::move(l.items.front());
    l.items.pop_front();
    const Overflow dropped = TakeOverflowLocked(l);
    lock.unlock();
    Report(dropped);
    return Got::Item;
  }

  // No more work: the consumer ends, after what is queued when drain is set (held
  // or not).
  void Finish(bool drain = true) {
    {
      std::lock_guard lock(m_mutex);
      m_finished = true;
      m_drain = drain;
      m_held = false;
    }
    m_changed.notify_all();
  }

  // While held, Pop gives nothing out and items gather, each lane within its bound
  // (for a test that looks at what waits and in which order it goes).
  void Hold(bool held) {
    {
      std::lock_guard lock(m_mutex);
      m_held = held;
    }
    m_changed.notify_all();
  }

  // Open for work again, with what it holds.
  void Reopen() {
    std::lock_guard lock(m_mutex);
    m_finished = false;
    m_drain = true;
  }

  // Takes every item of both lanes out (they are destroyed outside the lock).
  void Clear() {
    std::array<std::deque<T>, 2> old;
    std::array<Overflow, 2> dropped;
    {
      std::lock_guard lock(m_mutex);
      for (std::size_t i = 0; i < 2; ++i) {
        old[i].swap(m_lanes[i].items);
        dropped[i] = TakeOverflowLocked(m_lanes[i]);
      }
    }
    for (const Overflow& o : dropped) Report(o);
  }

  // Takes out every item of either lane that pred selects.
  template <class Pred>
  void RemoveIf(Pred pred) {
    std::deque<T> removed;
    std::array<Overflow, 2> dropped;
    {
      std::lock_guard lock(m_mutex);
      for (std::size_t i = 0; i < 2; ++i) {
        std::deque<T>& items = m_lanes[i].items;
        for (auto it = items.begin(); it != items.end();) {
          if (pred(*it)) {
            removed.push_back(std::move(*it));
            it = items.erase(it);
          } else {
            ++it;
          }
        }
        dropped[i] = TakeOverflowLocked(m_lanes[i]);
      }
    }
    for (const Overflow& o : dropped) Report(o);
  }

  // Items waiting in both lanes, or in one.
  std::size_t Size() const {
    std::lock_guard lock(m_mutex);
    return m_lanes[0].items.size() + m_lanes[1].items.size();
  }
  std::size_t Size(Lane lane) const {
    std::lock_guard lock(m_mutex);
    return m_lanes[lane].items.size();
  }

 private:
  struct LaneState {
    std::deque<T> items;
    std::size_t most = 0;
    const char* what = "";
    std::size_t dropped = 0;  // of the overflow under way
  };
  struct Overflow {
    std::size_t dropped = 0;
    std::size_t most = 0;
    const char* what = nullptr;
  };
  bool EmptyLocked() const { return m_lanes[0].items.empty() && m_lanes[1].items.empty(); }
  // An overflow of the lane that has just ended (the lane is empty); none (0
  // dropped) else.
  static Overflow TakeOverflowLocked(LaneState& l) {
    if (!l.items.empty() || l.dropped == 0) return {};
    return {std::exchange(l.dropped, 0), l.most, l.what};
  }
  static void Report(const Overflow& o) {
    if (o.dropped > 0) ReportNetQueueOverflow(o.what, o.dropped, o.most);
  }

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::array<LaneState, 2> m_lanes;
  std::size_t m_turn = 0;  // the lane Pop looks at first
  bool m_finished = false;
  bool m_drain = true;
  bool m_held = false;
};
