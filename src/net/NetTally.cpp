#include "net/NetTally.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// The messages counted now, each with its tally (kept alive by it: a record may
// outlive the object that kept it, in the window's queue).
struct CountedMessages {
  std::mutex mutex;
  std::unordered_map<const BYTE*, std::shared_ptr<CNetTally>> byMessage;
  std::atomic<std::size_t> count{0};  // so that freeing looks nowhere while none is counted
};

CountedMessages& Counted() {
  static CountedMessages counted;
  return counted;
}

}  // namespace

std::shared_ptr<CNetTally> CNetTally::Make(std::size_t most, std::shared_ptr<CNetTally> within) {
  return std::shared_ptr<CNetTally>(new CNetTally(most, std::move(within)));
}

bool CNetTally::Admit(const BYTE* pMsg) {
  if (pMsg == nullptr) return false;
  CountedMessages& c = Counted();
  std::lock_guard lock(c.mutex);
  for (const CNetTally* t = this; t != nullptr; t = t->m_within.get())
    if (t->m_held >= t->m_most) return false;
  if (!c.byMessage.emplace(pMsg, shared_from_this()).second) return true;  // counted already
  for (CNetTally* t = this; t != nullptr; t = t->m_within.get()) ++t->m_held;
  c.count.store(c.byMessage.size(), std::memory_order_relaxed);
  return true;
}

std::size_t CNetTally::Held() const {
  std::lock_guard lock(Counted().mutex);
  return m_held;
}

bool CNetTally::Full() const {
  std::lock_guard lock(Counted().mutex);
  for (const CNetTally* t = this; t != nullptr; t = t->m_within.get())
    if (t->m_held >= t->m_most) return true;
  return false;
}

bool IsNetRecordCounted(const BYTE* pMsg) {
  CountedMessages& c = Counted();
  if (pMsg == nullptr || c.count.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard lock(c.mutex);
  return c.byMessage.count(pMsg) > 0;
}

void ReleaseNetTally(const BYTE* pMsg) {
  CountedMessages& c = Counted();
  if (pMsg == nullptr || c.count.load(std::memory_order_relaxed) == 0) return;
  std::shared_ptr<CNetTally> tally;  // let go of outside the lock
  {
    std::lock_guard lock(c.mutex);
    const auto it = c.byMessage.find(pMsg);
    if (it == c.byMessage.end()) return;
    tally = std::move(it->second);
    c.byMessage.erase(it);
    for (CNetTally* t = tally.get(); t != nullptr; t = t->m_within.get()) --t->m_held;
    c.count.store(c.byMessage.size(), std::memory_order_relaxed);
  }
}

bool MoveNetTally(const BYTE* pFrom, const BYTE* pTo) {
  CountedMessages& c = Counted();
  if (pFrom == nullptr || pTo == nullptr || c.count.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard lock(c.mutex);
  const auto it = c.byMessage.find(pFrom);
  if (it == c.byMessage.end()) return false;
  std::shared_ptr<CNetTally> tally = std::move(it->second);
  c.byMessage.erase(it);
  c.byMessage.emplace(pTo, std::move(tally));
  return true;
}
