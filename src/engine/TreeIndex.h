// The children of one folder of a package's entry tree by name, so that a step down a
// folder of thousands of entries is a probe or two rather than a walk along its
// children. Each folder keeps its own table: the entries of a package come grouped by
// folder, so building the tree works in one small table at a time, and a look-up
// touches only the tables of the folders on its path. Open addressing over node
// pointers; the nodes stay the tree's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct TREE_NODEtag;

std::uint64_t HashTreeBytes(const char* p, std::size_t n, std::uint64_t seed);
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
// with "/"). Files are added as the tree is built, in any number, at the cost of
// appending to a list; the list goes into an open-addressed table when a look-up next
// needs it, so building the tree touches no scattered memory. A look-up reads one
// slot (and its neighbours in the same cache line, mostly) before the node itself:
// with tens of thousands of files, each step to a memory line not in the cache costs
// more than everything else a look-up does. The caller tells a true match from a hash
// collision.
class CTreePathIndex {
 public:
  void Clear();
  void Add(std::uint64_t hash, TREE_NODEtag* node);
  void Reserve(std::size_t files);  // room for that many more adds
  // Files what was added since the last time into the table.
  void Build();
  // Calls matches(node) for each file filed under the hash, in the order they were
  // added; the first for which it returns true, or null.
  template <class F>
  TREE_NODEtag* Find(std::uint64_t hash, F&& matches) {
    if (!m_pending.empty()) Build();
    if (m_slots.empty()) return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = Home(hash);; i = (i + 1) & mask) {
      const Entry& e = m_slots[i];
      if (e.node == nullptr) return nullptr;
      if (e.hash == hash && matches(e.node)) return e.node;
    }
  }

 private:
  struct Entry {
    std::uint64_t hash;
    TREE_NODEtag* node;  // null: a free slot
  };
  std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> m_shift); }
  void Place(const Entry& e);

  std::vector<Entry> m_slots;    // at most three quarters used
  std::size_t m_used = 0;
  std::vector<Entry> m_pending;  // added since the last build
  unsigned m_shift = 64;
};
