/*
 * Keeps each waiting record in a hash map by key, its due time in an ordered set, and a count for
 * its destination; Add and Remove change the three together. Time moves only through Advance,
 * which takes from the front of the set.
 */
#include "net/PendingSends.h"

CPendingSends::~CPendingSends() {
  for (NET_PACKET* record : TakeAll()) NetPacketDeleter()(record);
}

std::uint64_t CPendingSends::Key(const SOCKADDR_IN& to, WORD sequence) {
  // The sequence fills the low 16 bits, so PeerOf's shift leaves just the address and port.
  return static_cast<std::uint64_t>(to.sin_addr) << 32 | static_cast<std::uint64_t>(to.sin_port) << 16 | sequence;
}

void CPendingSends::Add(NET_PACKET* record, DWORD dueAfterMs, std::vector<NET_PACKET*>& givenUp) {
  const std::uint64_t key = Key(record->addr, NetMsgSequence(record->pMsg));
  // Replaced before the limits are checked: with 64 waiting for this destination, a resent
  // sequence leaves 63 and pushes nothing out.
  NetPacketDeleter()(Remove(key));
  const std::uint64_t peer = PeerOf(key);
  const auto giveUp = [&](std::uint64_t oldest) {
    if (NET_PACKET* r = Remove(oldest)) givenUp.push_back(r);
  };
  // The destination's limit comes first: giving one up here also makes room in the whole list, so
  // one Add gives up at most one record.
  if (m_perPeer[peer] >= kMostPerPeer) giveUp(EarliestOf(peer, false));
  if (m_entries.size() >= kMost) giveUp(EarliestOf(0, true));
  const DueKey order{m_clock + dueAfterMs, ++m_added, key};
  m_entries.emplace(key, Entry{record, order});
  m_byDue.insert(order);
  ++m_perPeer[peer];
}

NET_PACKET* CPendingSends::Take(const SOCKADDR_IN& to, WORD sequence) { return Remove(Key(to, sequence)); }

bool CPendingSends::TakeRecord(const SOCKADDR_IN& to, WORD sequence, const NET_PACKET* record) {
  const std::uint64_t key = Key(to, sequence);
  const auto it = m_entries.find(key);
  if (it == m_entries.end() || it->second.record != record) return false;
  Remove(key);
  return true;
}

bool CPendingSends::HasFor(const SOCKADDR_IN& to) const {
  const auto it = m_perPeer.find(PeerKey(to));
  return it != m_perPeer.end() && it->second > 0;
}

void CPendingSends::Advance(DWORD elapsedMs, std::vector<NET_PACKET*>& due) {
  m_clock += elapsedMs;
  if (m_byDue.empty()) return;
  ++m_visited;  // the look at the earliest
  // An entry added at clock 1000 for 500 ms is taken once the clock reaches 1500.
  while (!m_byDue.empty() && std::get<0>(*m_byDue.begin()) <= m_clock) {
    ++m_visited;
    due.push_back(Remove(std::get<2>(*m_byDue.begin())));
  }
}

std::vector<NET_PACKET*> CPendingSends::TakeAll() {
  std::vector<NET_PACKET*> all;
  all.reserve(m_entries.size());
  // Walks the due order, not the hash map, so the records come out earliest first.
  for (const DueKey& d : m_byDue) all.push_back(m_entries.at(std::get<2>(d)).record);
  m_entries.clear();
  m_byDue.clear();
  m_perPeer.clear();
  return all;
}

NET_PACKET* CPendingSends::Remove(std::uint64_t key) {
  const auto it = m_entries.find(key);
  if (it == m_entries.end()) return nullptr;
  NET_PACKET* record = it->second.record;
  m_byDue.erase(it->second.order);
  m_entries.erase(it);
  const auto peer = m_perPeer.find(PeerOf(key));
  if (--peer->second == 0) m_perPeer.erase(peer);
  return record;
}

// Only when a limit is reached: the one search that is not by key.
std::uint64_t CPendingSends::EarliestOf(std::uint64_t peer, bool anyPeer) const {
  for (const DueKey& d : m_byDue)
    if (anyPeer || PeerOf(std::get<2>(d)) == peer) return std::get<2>(d);
  return 0;
}
