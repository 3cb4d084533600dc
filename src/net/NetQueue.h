// A queue shared by the transport's threads: one lock and one condition of its own,
// so a thread waits for work without holding any other lock. The consumer takes
// items until the producer side has finished and, when asked to drain, the queue is
// empty.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/WinTypes.h"

template <class T>
class CNetQueue {
 public:
  enum class Got { Item, TimedOut, Finished };

  void Push(T item, bool atHead = false) {
    {
      std::lock_guard lock(m_mutex);
      if (atHead)
        m_items.push_front(std::move(item));
      else
        m_items.push_back(std::move(item));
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
    std::lock_guard lock(m_mutex);
    old.swap(m_items);
  }

  // Takes out every item that pred selects.
  template <class Pred>
  void RemoveIf(Pred pred) {
    std::deque<T> removed;
    std::lock_guard lock(m_mutex);
    for (auto it = m_items.begin(); it != m_items.end();) {
      if (pred(*it)) {
        removed.push_back(std::move(*it));
        it = m_items.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::size_t Size() const {
    std::lock_guard lock(m_mutex);
    return m_items.size();
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<T> m_items;
  bool m_finished = false;
  bool m_drain = true;
};
