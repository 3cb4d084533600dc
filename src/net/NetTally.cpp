/*
 * Maps the address of each counted message to its tally and its bytes, with one mutex over the map
 * and the totals of all tallies. Admit adds an entry, MoveNetTally puts it under another address
 * and ReleaseNetTally erases it. Each change to the totals walks from the tally up its m_within
 * chain, so an outer tally's totals cover the inner ones.
 */
#include "net/NetTally.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// A message counted now: its tally (kept alive by it: a record may outlive the
// object that kept it, in the window's queue) and the bytes it counts for.
struct CountedRecord {
  std::shared_ptr<CNetTally> tally;
  std::size_t bytes = 0;
};

struct CountedMessages {
  std::mutex mutex;
  std::unordered_map<const BYTE*, CountedRecord> byMessage;
  std::atomic<std::size_t> count{0};  // so that freeing looks nowhere while none is counted
};

CountedMessages& Counted() {
  static CountedMessages counted;
  return counted;
}

}  // namespace

std::shared_ptr<CNetTally> CNetTally::Make(std::size_t most, std::shared_ptr<CNetTally> within,
                                           std::size_t mostBytes) {
  return std::shared_ptr<CNetTally>(new CNetTally(most, std::move(within), mostBytes));
}

bool CNetTally::FullFor(std::size_t bytes) const {
  for (const CNetTally* t = this; t != nullptr; t = t->m_within.get()) {
    if (t->m_held >= t->m_most) return true;
    // Subtracts instead of adding, so no sum can overflow; the first test keeps the subtraction
    // from wrapping. With a bound of 65536 and 40000 held, 25536 bytes more fit and 25537 do not.
    if (t->m_mostBytes > 0 && (bytes > t->m_mostBytes || t->m_heldBytes > t->m_mostBytes - bytes)) return true;
  }
  return false;
}

bool CNetTally::Admit(const BYTE* pMsg, std::size_t bytes) {
  if (pMsg == nullptr) return false;
  CountedMessages& c = Counted();
  std::lock_guard lock(c.mutex);
  if (FullFor(bytes)) return false;
  // A message admitted twice counts once, though a tally at its bound has already refused it
  // above.
  if (!c.byMessage.emplace(pMsg, CountedRecord{shared_from_this(), bytes}).second) return true;  // counted already
  for (CNetTally* t = this; t != nullptr; t = t->m_within.get()) {
    ++t->m_held;
    t->m_heldBytes += bytes;
  }
  c.count.store(c.byMessage.size(), std::memory_order_relaxed);
  return true;
}

std::size_t CNetTally::Held() const {
  std::lock_guard lock(Counted().mutex);
  return m_held;
}

std::size_t CNetTally::HeldBytes() const {
  std::lock_guard lock(Counted().mutex);
  return m_heldBytes;
}

bool CNetTally::Full() const {
  std::lock_guard lock(Counted().mutex);
  // Asks for one byte, since with 0 a tally holding exactly its byte bound would not read as full.
  return FullFor(1);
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
    // Moved out before the erase: this may be the last reference, and the loop below still walks
    // the tally.
    tally = std::move(it->second.tally);
    const std::size_t bytes = it->second.bytes;
    c.byMessage.erase(it);
    for (CNetTally* t = tally.get(); t != nullptr; t = t->m_within.get()) {
      --t->m_held;
      t->m_heldBytes -= bytes;
    }
    c.count.store(c.byMessage.size(), std::memory_order_relaxed);
  }
}

bool MoveNetTally(const BYTE* pFrom, const BYTE* pTo, std::size_t toBytes) {
  CountedMessages& c = Counted();
  if (pFrom == nullptr || pTo == nullptr || c.count.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard lock(c.mutex);
  const auto it = c.byMessage.find(pFrom);
  if (it == c.byMessage.end()) return false;
  CountedRecord counted = std::move(it->second);
  c.byMessage.erase(it);
  // Made smaller: the bytes given back count no more.
  const std::size_t bytes = std::min(toBytes, counted.bytes);
  // A message counted at 300 bytes and replaced by one of 100 gives back 200 along the chain;
  // m_held stays, as one record takes another's place.
  for (CNetTally* t = counted.tally.get(); t != nullptr; t = t->m_within.get()) t->m_heldBytes -= counted.bytes - bytes;
  counted.bytes = bytes;
  c.byMessage.emplace(pTo, std::move(counted));
  return true;
}
