// Hash indexes over the nodes of a package's entry tree, so that look-ups in
// packages of tens of thousands of entries cost a probe or two: the children of a
// folder by name, and (for indexed packages) the files by their whole folded path.
// Both are open-addressing tables of node pointers; the nodes stay the tree's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TREE_NODEtag;

std::uint64_t HashTreeBytes(const char* p, std::size_t n, std::uint64_t seed);

// Children by (parent, name); several nodes may share a key (a folder and a file of
// the same name, or names made equal by renames).
class CTreeChildIndex {
 public:
  void Clear();
  void Reserve(std::size_t n);
  void Insert(TREE_NODEtag* node);  // under its parent and name as they are now
  void Erase(TREE_NODEtag* node);   // call before its parent or name changes

  // Calls f(node) for each node filed under (parent, name) until f returns true.
  template <class F>
  void ForEach(const TREE_NODEtag* parent, std::string_view name, F&& f) const {
    if (m_slots.empty()) return;
    const std::uint64_t h = Hash(parent, name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = m_slots[i];
      if (s.node == nullptr) return;
      if (s.node != Tomb() && s.hash == h && Matches(s.node, parent, name) && f(s.node)) return;
    }
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    TREE_NODEtag* node = nullptr;  // null: never used; Tomb(): erased
  };
  static TREE_NODEtag* Tomb() { return reinterpret_cast<TREE_NODEtag*>(alignof(std::max_align_t)); }
  static std::uint64_t Hash(const TREE_NODEtag* parent, std::string_view name);
  static bool Matches(const TREE_NODEtag* node, const TREE_NODEtag* parent, std::string_view name);
  void Rehash(std::size_t capacity);

  std::vector<Slot> m_slots;
  std::size_t m_used = 0;  // live and erased slots
  std::size_t m_live = 0;
};

// Files by their whole path below the root, names folded and joined with "/".
class CTreePathIndex {
 public:
  void Clear();
  void Reserve(std::size_t n);
  void Insert(std::string_view path, TREE_NODEtag* node);  // an equal path is replaced
  TREE_NODEtag* Find(std::string_view path) const;
  // The same with the path's hash (HashTreeBytes, seed 0) worked out once by the caller.
  void Insert(std::string_view path, std::uint64_t hash, TREE_NODEtag* node);
  TREE_NODEtag* Find(std::string_view path, std::uint64_t hash) const;

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t offset = 0;  // of the path in m_chars
    std::size_t length = 0;
    TREE_NODEtag* node = nullptr;
  };
  std::size_t Probe(std::string_view path, std::uint64_t h) const;
  void Rehash(std::size_t capacity);

  std::vector<Slot> m_slots;
  std::string m_chars;
  std::size_t m_count = 0;
};
