#include "engine/TreeIndex.h"

#include <cstring>

#include "engine/TreeList.h"

std::uint64_t HashTreeBytes(const char* p, std::size_t n, std::uint64_t seed) {
  std::uint64_t h = seed ^ (n * 0x9E3779B97F4A7C15ull);
  while (n >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    p += 8;
    n -= 8;
  }
  // The last bytes as one word: two overlapping halves, or each of up to three bytes.
  std::uint64_t v = 0;
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    v = head | (std::uint64_t{tail} << 32);
  } else if (n > 0) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    v = b[0] | (std::uint64_t{b[n / 2]} << 8) | (std::uint64_t{b[n - 1]} << 16);
  }
  h = (h ^ v) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

bool CTreeChildTable::Matches(const TREE_NODEtag* node, std::string_view name) {
  return std::string_view(node->strName) == name;
}

void CTreeChildTable::Rehash(std::size_t capacity) {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(capacity, Slot{});
  m_used = m_live = 0;
  const std::size_t mask = capacity - 1;
  for (const Slot& s : old) {
    if (s.node == nullptr || s.node == Tomb()) continue;
    std::size_t i = s.hash & mask;
    while (m_slots[i].node != nullptr) i = (i + 1) & mask;
    m_slots[i] = s;
    ++m_used;
    ++m_live;
  }
}

void CTreeChildTable::Insert(TREE_NODEtag* node) { Insert(node, Hash(node->strName)); }

void CTreeChildTable::Insert(TREE_NODEtag* node, std::uint64_t h) {
  // Half full at most; a table that fills grows eightfold, since folders of a package
  // are filled one after the other, and each growth moves every name again.
  if ((m_used + 1) * 2 > m_slots.size()) {
    std::size_t capacity = 8;
    while (capacity < (m_live + 1) * 8) capacity *= 2;
    Rehash(capacity);
  }
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = h & mask;
  while (m_slots[i].node != nullptr && m_slots[i].node != Tomb()) i = (i + 1) & mask;
  if (m_slots[i].node == nullptr) ++m_used;
  m_slots[i] = Slot{h, node};
  ++m_live;
}

void CTreeChildTable::Erase(TREE_NODEtag* node) {
  if (m_slots.empty()) return;
  const std::uint64_t h = Hash(node->strName);
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = h & mask; m_slots[i].node != nullptr; i = (i + 1) & mask) {
    if (m_slots[i].node == node) {
      m_slots[i].node = Tomb();
      --m_live;
      return;
    }
  }
}

// ---------------------------------------------------------------------------

void CTreePathIndex::Clear() {
  m_entries.clear();
  m_starts.clear();
  m_pending.clear();
  m_shift = 64;
}

void CTreePathIndex::Add(std::uint64_t hash, TREE_NODEtag* node) { m_pending.push_back(Entry{hash, node}); }

void CTreePathIndex::Reserve(std::size_t files) { m_pending.reserve(m_pending.size() + files); }

// A counting sort of every entry into about one bucket per entry.
void CTreePathIndex::Build() {
  if (m_pending.empty()) return;
  std::vector<Entry> all = std::move(m_pending);
  m_pending.clear();
  if (!m_entries.empty()) all.insert(all.begin(), m_entries.begin(), m_entries.end());
  unsigned bits = 1;
  while ((std::size_t{1} << bits) < all.size()) ++bits;
  m_shift = 64 - bits;
  const std::size_t buckets = std::size_t{1} << bits;
  m_starts.assign(buckets + 1, 0);
  for (const Entry& e : all) ++m_starts[Bucket(e.hash) + 1];
  for (std::size_t b = 0; b < buckets; ++b) m_starts[b + 1] += m_starts[b];
  std::vector<Entry> sorted(all.size());
  std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
  for (const Entry& e : all) sorted[next[Bucket(e.hash)]++] = e;
  m_entries = std::move(sorted);
}
