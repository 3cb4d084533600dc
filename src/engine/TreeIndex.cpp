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
  m_slots.clear();
  m_used = 0;
  m_pending.clear();
  m_shift = 64;
}

void CTreePathIndex::Add(std::uint64_t hash, TREE_NODEtag* node) { m_pending.push_back(Entry{hash, node}); }

void CTreePathIndex::Reserve(std::size_t files) { m_pending.reserve(m_pending.size() + files); }

// Linear probing from the slot the hash's high bits choose: files of one hash stay in
// the order they were placed.
void CTreePathIndex::Place(const Entry& e) {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = Home(e.hash);
  while (m_slots[i].node != nullptr) i = (i + 1) & mask;
  m_slots[i] = e;
  ++m_used;
}

void CTreePathIndex::Build() {
  if (m_pending.empty()) return;
  const std::size_t total = m_used + m_pending.size();
  if (total * 4 > m_slots.size() * 3) {
    // Grows to at least a third free; what was filed before goes in first, in its
    // order, so that it still comes first for its hash.
    unsigned bits = 4;
    while ((std::size_t{1} << bits) * 3 < total * 4) ++bits;
    std::vector<Entry> old;
    old.reserve(m_used);
    if (m_used > 0) {
      // From a free slot round the table: no run of one home crosses it, so every
      // hash's files come in the order they were placed.
      std::size_t start = 0;
      while (m_slots[start].node != nullptr) ++start;
      for (std::size_t k = 1; k <= m_slots.size(); ++k) {
        const Entry& e = m_slots[(start + k) & (m_slots.size() - 1)];
        if (e.node != nullptr) old.push_back(e);
      }
    }
    m_slots.assign(std::size_t{1} << bits, Entry{0, nullptr});
    m_shift = 64 - bits;
    m_used = 0;
    for (const Entry& e : old) Place(e);
  }
  for (const Entry& e : m_pending) Place(e);
  m_pending.clear();
}
