/*
 * Builds, copies, searches, writes and frees the tree of parts of an event. The current node is a
 * shared cursor: FindPart moves it, and AddPart and SetCurrentPart act on it, so a search decides
 * where the next part goes. The node count follows AddPart and is copied, moved or zeroed together
 * with the tree.
 */
#include "data/TrigEvent.h"

#include <utility>

namespace {

// The talk keyword of the event editor, stored in Big5.
const char kTalkKeyword[] = "\xBB\xA1\xB8\xDC";

}  // namespace

CTrigNode* CloneTree(const CTrigNode* node, CTrigNode* parent) {
  if (!node) return nullptr;
  CTrigNode* root = new CTrigNode(node->m_Data, parent);
  // Each pair is a source node and its finished copy, whose child slots are still to be filled.
  std::vector<std::pair<const CTrigNode*, CTrigNode*>> pending = {{node, root}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    for (int i = 0; i < CTrigNode::kChildren; ++i) {
      if (!from->m_pChild[i]) continue;
      to->m_pChild[i] = new CTrigNode(from->m_pChild[i]->m_Data, to);
      pending.emplace_back(from->m_pChild[i], to->m_pChild[i]);
    }
  }
  return root;
}

int WriteTrgTree(CArchive& ar, const CTrigNode* node) {
  if (!node) return 0;
  std::vector<const CTrigNode*> pending = {node};
  while (!pending.empty()) {
    const CTrigNode* n = pending.back();
    pending.pop_back();
    WriteTrgPart(ar, n->m_Data);
    // Pushed from the last slot to the first, so that the stack yields slot 1 first. A parent is
    // written before its children, which AttachTrgPart relies on when the parts are read back.
    for (int i = CTrigNode::kChildren - 1; i >= 0; --i)
      if (n->m_pChild[i]) pending.push_back(n->m_pChild[i]);
  }
  return 1;
}

CTrigEvent& CTrigEvent::operator=(const CTrigEvent& other) {
  if (this == &other) return *this;
  // Cloned before the old tree goes, so an allocation that throws leaves this event's tree in
  // place.
  CTrigNode* copy = CloneTree(other.m_pRoot);
  DeleteTree();
  m_pRoot = m_pCurrent = copy;
  m_nCount = other.m_nCount;
  return *this;
}

// The source ends as an empty event, so its destructor has no nodes left to delete.
CTrigEvent::CTrigEvent(CTrigEvent&& other) noexcept
    : m_pRoot(std::exchange(other.m_pRoot, nullptr)),
      m_pCurrent(std::exchange(other.m_pCurrent, nullptr)),
      m_nCount(std::exchange(other.m_nCount, 0)) {}

CTrigEvent& CTrigEvent::operator=(CTrigEvent&& other) noexcept {
  if (this == &other) return *this;
  DeleteTree();
  m_pRoot = std::exchange(other.m_pRoot, nullptr);
  m_pCurrent = std::exchange(other.m_pCurrent, nullptr);
  m_nCount = std::exchange(other.m_nCount, 0);
  return *this;
}

CTrigEvent::~CTrigEvent() { DeleteTree(); }

void CTrigEvent::DeleteTree() {
  std::vector<CTrigNode*> pending;
  if (m_pRoot) pending.push_back(m_pRoot);
  while (!pending.empty()) {
    CTrigNode* n = pending.back();
    pending.pop_back();
    // The child pointers live in the node, so they must be saved before it is deleted.
    for (CTrigNode* child : n->m_pChild)
      if (child) pending.push_back(child);
    delete n;
  }
  m_pRoot = m_pCurrent = nullptr;
  m_nCount = 0;
}

int CTrigEvent::AddPart(const CTrigPartEvent& part, int slot) {
  CTrigPartEvent copy = part;
  copy.m_nParentId = m_pCurrent ? m_pCurrent->m_Data.m_nId : -1;
  if (!m_pRoot) {
    m_pRoot = m_pCurrent = new CTrigNode(copy);
    ++m_nCount;
    return 1;
  }
  if (!m_pCurrent || slot == 0 || slot > CTrigNode::kChildren) return 0;
  if (slot < 0) {
    // A reference to the slot itself, so that the assignment links the new node into the tree.
    for (CTrigNode*& child : m_pCurrent->m_pChild) {
      if (child) continue;
      child = new CTrigNode(copy, m_pCurrent);
      ++m_nCount;
      return 1;
    }
    return 0;  // a fifth child has no slot
  }
  CTrigNode*& child = m_pCurrent->m_pChild[slot - 1];
  if (child) {
    // Only the part is replaced: the node keeps its children, and the count stays as it was.
    child->m_Data = copy;
  } else {
    child = new CTrigNode(copy, m_pCurrent);
    ++m_nCount;
  }
  m_pCurrent = child;
  return 1;
}

int CTrigEvent::FindPart(CTrigPartEvent& probe) {
  // The first match of a walk that takes a node, then its subtrees from slot 4 down
  // to slot 1: a later slot's match wins over an earlier one's.
  m_pCurrent = nullptr;
  std::vector<CTrigNode*> pending;
  if (m_pRoot) pending.push_back(m_pRoot);
  while (!pending.empty()) {
    CTrigNode* n = pending.back();
    pending.pop_back();
    if (n->m_Data.SameId(probe)) {
      m_pCurrent = n;
      probe = n->m_Data;
      return 1;
    }
    for (CTrigNode* child : n->m_pChild)
      if (child) pending.push_back(child);
  }
  return 0;
}

void CTrigEvent::SetCurrentPart(const CTrigPartEvent& part) {
  // Both ids come from the given part; the parent id is not worked out from the tree as in
  // AddPart.
  if (m_pCurrent) m_pCurrent->m_Data = part;
}

int CTrigEvent::RootHasKeywordTest() const {
  return m_pRoot ? m_pRoot->m_Data.HasKeywordTest() : 0;
}

int CTrigEvent::CountTalkActions() const {
  if (!m_pRoot) return 0;
  int n = 0;
  for (const CTrigFunction& action : m_pRoot->m_Data.m_listAction)
    if (action.m_strName == kTalkKeyword) ++n;
  return n;
}
