// The children of one folder of a package's entry tree by name, so that a step down a
// folder of thousands of entries is a probe or two rather than a walk along its
// children. Each folder keeps its own table: the entries of a package come grouped by
// folder, so building the tree works in one small table at a time, and a look-up
// touches only the tables of the folders on its path. Open addressing over node
// pointers; the nodes stay the tree's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

struct TREE_NODEtag;

// Inline: a look-up by path hashes the whole path, and the call would cost a good part
// of the hashing.
inline std::uint64_t HashTreeBytes(const char* p, std::size_t n, std::uint64_t seed) {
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

// Several nodes may share a name (a folder and a file of the same name, or names made
// equal by renames).
class CTreeChildTable {
 public:
  // The hash a name is filed under.
  static std::uint64_t Hash(std::string_view name) { return HashTreeBytes(name.data(), name.size(), 0); }

  void Insert(TREE_NODEtag* node);  // under its name as it is now
  void Insert(TREE_NODEtag* node, std::uint64_t nameHash);
  void Erase(TREE_NODEtag* node);   // call before its name changes

  // Calls f(node) for each node filed under the name until f returns true.
  template <class F>
  void ForEach(std::string_view name, F&& f) const {
    ForEach(name, Hash(name), f);
  }
  template <class F>
  void ForEach(std::string_view name, std::uint64_t h, F&& f) const {
    if (m_slots.empty()) return;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = m_slots[i];
      if (s.node == nullptr) return;
      if (s.node != Tomb() && s.hash == h && Matches(s.node, name) && f(s.node)) return;
    }
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    TREE_NODEtag* node = nullptr;  // null: never used; Tomb(): erased
  };
  static TREE_NODEtag* Tomb() { return reinterpret_cast<TREE_NODEtag*>(alignof(std::max_align_t)); }
  static bool Matches(const TREE_NODEtag* node, std::string_view name);
  void Rehash(std::size_t capacity);

  std::vector<Slot> m_slots;
  std::size_t m_used = 0;  // live and erased slots
  std::size_t m_live = 0;
};

// The files of an indexed tree by the hash of their whole folded path (names joined
// with "/"), each known by its number in the tree's node pool. Files are added as the
// tree is built, in any number, at the cost of appending to a list; the list goes
// into an open-addressed table when a look-up next needs it, so building the tree
// touches no scattered memory. A slot is eight bytes, part of the hash and the node's
// number, so that a look-up mostly reads one memory line of the table before the node
// itself: with tens of thousands of files, each step to a memory line not in the
// cache costs more than everything else a look-up does. The caller tells a true match
// from a hash collision.
class CTreePathIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  void Clear();
  void Add(std::uint64_t hash, std::uint32_t node);
  void Reserve(std::size_t files);  // room for that many more adds
  // Files what was added since the last time into the table.
  void Build();
  // Calls matches(node) for each file filed under the hash (and some whose hash
  // differs only in bits the table keeps no part of), in the order they were added;
  // the first for which it returns true, or kNone.
  template <class F>
  std::uint32_t Find(std::uint64_t hash, F&& matches) {
    if (m_placed < m_added.size()) Build();
    if (m_slots.empty()) return kNone;
    const std::size_t mask = m_slots.size() - 1;
    const auto check = static_cast<std::uint32_t>(hash);
    for (std::size_t i = Home(hash);; i = (i + 1) & mask) {
      const std::uint64_t slot = m_slots[i];
      if (slot == 0) return kNone;
      const auto node = static_cast<std::uint32_t>(slot >> 32) - 1;
      if (static_cast<std::uint32_t>(slot) == check && matches(node)) return node;
    }
  }

 private:
  // The low half of the hash (the table's place comes from its high bits) and, above
  // it, the node's number plus one; 0 for a free slot.
  static std::uint64_t MakeSlot(std::uint64_t hash, std::uint32_t node) {
    return static_cast<std::uint32_t>(hash) | (std::uint64_t{node} + 1) << 32;
  }
  struct Added {
    std::uint64_t hash;
    std::uint32_t node;
  };
  std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> m_shift); }
  void Place(const Added& a);

  std::vector<std::uint64_t> m_slots;  // at most three quarters used
  // Every file added, in order; the table holds the first m_placed. A table that grows
  // is filled again from here, since its slots keep only part of each hash.
  std::vector<Added> m_added;
  std::size_t m_placed = 0;
  unsigned m_shift = 64;
};
