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
  std::uint64_t v = 0;
  std::memcpy(&v, p, n);
  h = (h ^ v) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

// ---------------------------------------------------------------------------

std::uint64_t CTreeChildIndex::Hash(const TREE_NODEtag* parent, std::string_view name) {
  return HashTreeBytes(name.data(), name.size(), reinterpret_cast<std::uintptr_t>(parent) * 0x9E3779B97F4A7C15ull);
}

bool CTreeChildIndex::Matches(const TREE_NODEtag* node, const TREE_NODEtag* parent, std::string_view name) {
  return node->pParent == parent && std::string_view(node->strName) == name;
}

void CTreeChildIndex::Clear() {
  m_slots.clear();
  m_used = m_live = 0;
}

void CTreeChildIndex::Rehash(std::size_t capacity) {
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

void CTreeChildIndex::Reserve(std::size_t n) {
  std::size_t capacity = 64;
  while (capacity < (n + 1) * 4) capacity *= 2;
  if (capacity > m_slots.size()) Rehash(capacity);
}

void CTreeChildIndex::Insert(TREE_NODEtag* node) {
  if ((m_used + 1) * 2 > m_slots.size()) {
    std::size_t capacity = 64;
    while (capacity < (m_live + 1) * 4) capacity *= 2;
    Rehash(capacity);
  }
  const std::uint64_t h = Hash(node->pParent, node->strName);
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = h & mask;
  while (m_slots[i].node != nullptr && m_slots[i].node != Tomb()) i = (i + 1) & mask;
  if (m_slots[i].node == nullptr) ++m_used;
  m_slots[i] = Slot{h, node};
  ++m_live;
}

void CTreeChildIndex::Erase(TREE_NODEtag* node) {
  if (m_slots.empty()) return;
  const std::uint64_t h = Hash(node->pParent, node->strName);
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
  m_chars.clear();
  m_count = 0;
}

std::size_t CTreePathIndex::Probe(std::string_view path, std::uint64_t h) const {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = h & mask;
  for (; m_slots[i].node != nullptr; i = (i + 1) & mask) {
    const Slot& s = m_slots[i];
    if (s.hash == h && s.length == path.size() && std::memcmp(m_chars.data() + s.offset, path.data(), s.length) == 0)
      break;
  }
  return i;
}

void CTreePathIndex::Rehash(std::size_t capacity) {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(capacity, Slot{});
  const std::size_t mask = capacity - 1;
  for (const Slot& s : old) {
    if (s.node == nullptr) continue;
    std::size_t i = s.hash & mask;
    while (m_slots[i].node != nullptr) i = (i + 1) & mask;
    m_slots[i] = s;
  }
}

void CTreePathIndex::Reserve(std::size_t n) {
  std::size_t capacity = 64;
  while (capacity < (n + 1) * 2) capacity *= 2;
  if (capacity > m_slots.size()) Rehash(capacity);
  m_chars.reserve(n * 24);  // a typical path's length
}

void CTreePathIndex::Insert(std::string_view path, TREE_NODEtag* node) {
  Insert(path, HashTreeBytes(path.data(), path.size(), 0), node);
}

void CTreePathIndex::Insert(std::string_view path, std::uint64_t h, TREE_NODEtag* node) {
  if ((m_count + 1) * 2 > m_slots.size()) Rehash(m_slots.empty() ? 64 : m_slots.size() * 2);
  Slot& s = m_slots[Probe(path, h)];
  if (s.node == nullptr) {
    s = Slot{h, m_chars.size(), path.size(), node};
    m_chars.append(path);
    ++m_count;
  } else {
    s.node = node;
  }
}

TREE_NODEtag* CTreePathIndex::Find(std::string_view path) const {
  return Find(path, HashTreeBytes(path.data(), path.size(), 0));
}

TREE_NODEtag* CTreePathIndex::Find(std::string_view path, std::uint64_t h) const {
  if (m_slots.empty()) return nullptr;
  return m_slots[Probe(path, h)].node;
}
