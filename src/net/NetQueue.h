// A queue shared by the transport's threads: one lock and one condition of its own,
// so a thread waits for work without holding any other lock. The consumer takes
// items until the producer side has finished and, when asked to drain, the queue is
// empty.
//
// A queue fed from the network can be bounded: beyond its limit a push drops the
// oldest item, so a flood costs the newest records only their wait, never memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/WinTypes.h"

// The end of one overflow of a bounded queue: one run-log line of the kind `what`
// counting the records dropped, and the memory the flood took given back.
void ReportNetQueueOverflow(const char* what, std::size_t dropped, std::size_t most);

template <class T>
class CNetQueue {
 public:
  enum class Got { Item, TimedOut, Finished };

  // At most `most` items wait from now on (0: no limit). The drops of one overflow,
  // from the first until the queue is empty again, are reported together under the
  // run-log kind `what` (a text of the code's own that outlives the queue).
  void SetBound(std::size_t most, const char* what) {
    std::lock_guard lock(m_mutex);
    m_most = most;
    m_what = what;
  }

  // Beyond the bound the item at the front, the oldest of a queue pushed at the
  // back, is dropped (destroyed outside the lock).
  void Push(T item, bool atHead = false) {
    std::deque<T> dropped;
    {
      std::lock_guard lock(m_mutex);
      if (atHead)
        m_items.push_front(std::move(item));
      else
        m_items.push_back(std::move(item));
      while (m_most > 0 && m_items.size() > m_most) {
        dropped.push_back(std::move(m_items.front()));
        m_items.pop_front();
        ++m_dropped;
      }
    }
    m_changed.notify_all();
  }

  // Waits at most timeoutMs of real time (0xFFFFFFFF: no limit) for the oldest item.
  Got Pop(T& out, DWORD timeoutMs = 0xFFFFFFFF) {
    std::unique_lock lock(m_mutex);
    auto ready = [this] { return !m_items.empty() || (m_finished && (!m_drain || m_items.empty())); };
    if (timeoutMs == 0xFFFFFFFF)
      m_changed.wait(lock, ready);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
      return Got::TimedOut;
    if (m_finished && (!m_drain || m_items.empty())) return Got::Finished;
    out = std::move(m_items.front());
    m_items.pop_front();
    const Overflow dropped = TakeOverflowLocked();
    lock.unlock();
    Report(dropped);
    return Got::Item;
  }

  // No more work: the consumer ends, after what is queued when drain is set.
  void Finish(bool drain = true) {
    {
      std::lock_guard lock(m_mutex);
      m_finished = true;
      m_drain = drain;
    }
    m_changed.notify_all();
  }

  // Open for work again, with what it holds.
  void Reopen() {
    std::lock_guard lock(m_mutex);
    m_finished = false;
    m_drain = true;
  }

  // Takes every item out (they are destroyed outside the lock).
  void Clear() {
    std::deque<T> old;
    Overflow dropped;
    {
      std::lock_guard lock(m_mutex);
      old.swap(m_items);
      dropped = TakeOverflowLocked();
    }
    Report(dropped);
  }

  // Takes out every item that pred selects.
  template <class Pred>
  void RemoveIf(Pred pred) {
    std::deque<T> removed;
    Overflow dropped;
    {
      std::lock_guard lock(m_mutex);
      for (auto it = m_items.begin(); it != m_items.end();) {
        if (pred(*it)) {
          removed.push_back(std::move(*it));
          it = m_items.erase(it);
        } else {
          ++it;
        }
      }
      dropped = TakeOverflowLocked();
    }
    Report(dropped);
  }

  std::size_t Size() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
  }

 private:
  struct Overflow {
    std::size_t dropped = 0;
    std::size_t most = 0;
    const char* what = nullptr;
  };
  // An overflow that has just ended (the queue is empty); none (0 dropped) else.
  Overflow TakeOverflowLocked() {
    if (!m_items.empty() || m_dropped == 0) return {};
    return {std::exchange(m_dropped, 0), m_most, m_what};
  }
  static void Report(const Overflow& o) {
    if (o.dropped > 0) ReportNetQueueOverflow(o.what, o.dropped, o.most);
  }

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<T> m_items;
  bool m_finished = false;
  bool m_drain = true;
  std::size_t m_most = 0;
  const char* m_what = "";
  std::size_t m_dropped = 0;  // of the overflow under way
};
