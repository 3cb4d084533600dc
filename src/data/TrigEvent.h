// One story event as the event file holds it: a tree of parts, each node with four
// child slots. The root is the event itself; a part's children are its branches,
// slot by slot. The event owns its nodes. Walks over the tree keep their own stack,
// so a deep tree read from a damaged file cannot exhaust the program's.
#pragma once

#include <string>
#include <vector>

#include "data/TrigPart.h"

template <class T>
class TreeNode {
 public:
  static constexpr int kChildren = 4;
  explicit TreeNode(const T& data, TreeNode* parent = nullptr) : m_pParent(parent), m_Data(data) {}

  TreeNode* m_pChild[kChildren] = {};  // slots 1 to 4 are elements 0 to 3
  TreeNode* m_pParent;
  T m_Data;
};

using CTrigNode = TreeNode<CTrigPartEvent>;

class CTrigEvent {
 public:
  CTrigEvent() = default;
  CTrigEvent(const CTrigEvent& other) { *this = other; }
  // Deletes this tree and deep-copies the other's; root and current become the
  // copy's root.
  CTrigEvent& operator=(const CTrigEvent& other);
  CTrigEvent(CTrigEvent&& other) noexcept;
  CTrigEvent& operator=(CTrigEvent&& other) noexcept;
  virtual ~CTrigEvent();

  // Adds a copy of the part, whose parent id becomes the current node's id (-1 with
  // none). Without a root it becomes root and current. Slot -1 (any negative): the
  // first free child slot of the current node; the current node stays. Slot 1 to 4:
  // into that slot, which becomes current; a taken slot becomes current and its part
  // is replaced. 1 when a node was added or replaced; 0 when the four slots are
  // taken, for slot 0 or above 4, and with no current node.
  int AddPart(const CTrigPartEvent& part, int slot);
  // Searches for a part with the probe's id: a node before its descendants, and a
  // match in a later child slot's subtree before one in an earlier slot's. The match
  // becomes current (none: no current node) and the probe receives a copy. 1 when
  // found.
  int FindPart(CTrigPartEvent& probe);
  int GetCount() const { return m_nCount; }
  // Replaces the current node's part with a copy of part (nothing without one).
  void SetCurrentPart(const CTrigPartEvent& part);
  int RootHasKeywordTest() const;
  // The number of the root part's actions named "說話" (the talk keyword, in Big5).
  int CountTalkActions() const;

  CTrigNode* m_pRoot = nullptr;
  CTrigNode* m_pCurrent = nullptr;
  int m_nCount = 0;

 private:
  void DeleteTree();
};

// A deep copy of the tree under node (null for null), its root linked to parent.
CTrigNode* CloneTree(const CTrigNode* node, CTrigNode* parent = nullptr);

// Writes the node's part, then the subtrees of its children in slot order. 0 for a
// null node, else 1. Counts are not written.
int WriteTrgTree(CArchive& ar, const CTrigNode* node);
