#include "engine/TreeIndex.h"

#include <cstring>

#include "engine/TreeList.h"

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
  m_added.clear();
  m_placed = 0;
  m_shift = 64;
}

void CTreePathIndex::Add(std::uint64_t hash, std::uint32_t node) { m_added.push_back(Added{hash, node}); }

void CTreePathIndex::Reserve(std::size_t files) { m_added.reserve(m_added.size() + files); }

// Linear probing from the slot the hash's high bits choose: files of one hash stay in
// the order they were placed.
void CTreePathIndex::Place(const Added& a) {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = Home(a.hash);
  while (m_slots[i] != 0) i = (i + 1) & mask;
  m_slots[i] = MakeSlot(a.hash, a.node);
}

void CTreePathIndex::Build() {
  const std::size_t total = m_added.size();
  if (m_placed == total) return;
  if (total * 4 > m_slots.size() * 3) {
    // Grows to at least a third free and files everything again in the order added.
    unsigned bits = 4;
    while ((std::size_t{1} << bits) * 3 < total * 4) ++bits;
    m_slots.assign(std::size_t{1} << bits, 0);
    m_shift = 64 - bits;
    m_placed = 0;
  }
  for (; m_placed < total; ++m_placed) Place(m_added[m_placed]);
}
