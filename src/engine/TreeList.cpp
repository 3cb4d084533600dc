/*
 * Keeps the folders and files of a package as a tree, finds or makes nodes by path, and records
 * which entries were removed or given a new path. Lookup folds the path first, then either asks
 * the path index for a file or walks down folder by folder through the children tables. Three
 * shortcuts must agree with the tree: each folder's children table, the path index guarded by
 * m_bPathsValid, and the folder the last walk ended in. Code that renames, moves or frees nodes
 * therefore updates or drops them before it touches names or links. Entry numbers tie file nodes
 * to the arrays sized by SetEntryCount, from which callers read the edits back.
 */
#include "engine/TreeList.h"

#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include "engine/ZipFile.h"
#include "platform/System.h"

// A file's kind is its extension's place here plus one, so "idx" is 1 and "tga" is 11; 0 means not
// in the table. Reordering the entries changes the kinds.
constexpr const char* g_FileKindTable[16] = {"idx", "txt", "doc", "rtf", "exe", "com", "bat", "bmp",
                                             "flc", "gmp", "tga", "jpg", "gif", "tif", "wav", "mp3"};

namespace {

constexpr std::size_t kNameBuffer = 256;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Copies at most 255 characters into one of the per-thread result buffers.
const char* CopyToBuffer(char (&buffer)[kNameBuffer], const char* from, std::size_t n) {
  if (n >= kNameBuffer) n = kNameBuffer - 1;
  std::memcpy(buffer, from, n);
  buffer[n] = '\0';
  return buffer;
}

// The C library's case conversions, as tables; and whether they change only the
// ASCII letters, so that eight characters can be folded at a time.
struct FoldTables {
  char lower[256], upper[256];
  bool asciiLetters = true;
  FoldTables() {
    // Fills both tables and checks each byte against plain ASCII folding. One byte that the C
    // locale folds differently clears asciiLetters, which sends FoldPath to its byte-by-byte loop.
    for (int c = 0; c < 256; ++c) {
      lower[c] = static_cast<char>(std::tolower(c));
      upper[c] = static_cast<char>(std::toupper(c));
      const bool letterUpper = c >= 'A' && c <= 'Z', letterLower = c >= 'a' && c <= 'z';
      if (lower[c] != static_cast<char>(letterUpper ? c + 32 : c) ||
          upper[c] != static_cast<char>(letterLower ? c - 32 : c))
        asciiLetters = false;
    }
  }
};

constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The high bit of each byte of v that lies in [lo, hi] (both below 0x80).
std::uint64_t BytesInRange(std::uint64_t v, unsigned lo, unsigned hi) {
  // Adding 0x80 - lo to a 7-bit value sets its high bit exactly when the value is at least lo;
  // adding 0x7F - hi does so when it is above hi. No sum exceeds 0xFF, so nothing carries into the
  // next byte. For 'C' (0x43) in 'A' to 'Z' the sums are 0x82 and 0x68: in range. The ~v drops
  // bytes of 0x80 and above.
  const std::uint64_t low7 = v & ~kHighBits;
  const std::uint64_t atLeastLo = low7 + kEachByte * (0x80 - lo);
  const std::uint64_t aboveHi = low7 + kEachByte * (0x7F - hi);
  return atLeastLo & ~aboveHi & ~v & kHighBits;
}

// Eight characters of a path folded as FoldPath folds them, the ASCII-letter tables
// being the ones in use: "\\" becomes "/", and by the case mode (1 lower, 2 upper)
// the letters.
std::uint64_t FoldEight(std::uint64_t v, int mode) {
  const std::uint64_t backslashes = BytesInRange(v, '\\', '\\');
  // A marked byte holds 0x80, and shifted right by two that is 0x20, the bit in which the two
  // cases of an ASCII letter differ: 0x41 becomes 0x61.
  if (mode == 1) v |= BytesInRange(v, 'A', 'Z') >> 2;
  if (mode == 2) v &= ~(BytesInRange(v, 'a', 'z') >> 2);
  // The shift leaves 1 in each byte that was a backslash; times 0x73, the difference of the two
  // characters, the XOR turns 0x5C into 0x2F and leaves the other bytes alone.
  return v ^ (backslashes >> 7) * ('\\' ^ '/');
}

const FoldTables& Folds() {
  // Built at the first call, so the C locale in force then decides the folding for the rest of the
  // run.
  static const FoldTables tables;
  return tables;
}

// Puts the first character in the lowest byte: "tga" gives 0x616774. An extension can then be
// compared as one number.
constexpr std::uint32_t PackThree(const char* c) {
  return static_cast<unsigned char>(c[0]) | static_cast<unsigned char>(c[1]) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 16;
}

// The table's extensions, each as one number.
constexpr std::array<std::uint32_t, 16> kPackedKinds = [] {
  std::array<std::uint32_t, 16> packed{};
  for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = PackThree(g_FileKindTable[i]);
  return packed;
}();

// Every extension of the table has three letters, written in lower case.
int KindOfExtension(const char* ext) {
  // Extensions are folded to lower case whatever the tree's name case is, so "A.TGA" has its kind
  // in an upper-case tree too. ext must have three readable characters.
  const char* lower = Folds().lower;
  const char folded[3] = {lower[static_cast<unsigned char>(ext[0])], lower[static_cast<unsigned char>(ext[1])],
                          lower[static_cast<unsigned char>(ext[2])]};
  const std::uint32_t key = PackThree(folded);
  for (std::size_t i = 0; i < kPackedKinds.size(); ++i)
    if (kPackedKinds[i] == key) return static_cast<int>(i) + 1;
  return 0;
}

// Whether n bytes at a and b are the same: for names, mostly short, without a call.
bool TreeListSameBytes(const char* a, const char* b, std::size_t n) {
  auto word = [](const char* p, auto size) {
    decltype(size) v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  if (n > 16) return std::memcmp(a, b, n) == 0;
  // Two loads that may overlap cover each length without a loop: for n = 11 they compare bytes 0
  // to 7 and 3 to 10. The four-byte case below works the same way.
  if (n >= 8)
    return word(a, std::uint64_t{}) == word(b, std::uint64_t{}) &&
           word(a + n - 8, std::uint64_t{}) == word(b + n - 8, std::uint64_t{});
  if (n >= 4)
    return word(a, std::uint32_t{}) == word(b, std::uint32_t{}) &&
           word(a + n - 4, std::uint32_t{}) == word(b + n - 4, std::uint32_t{});
  // First, middle and last byte cover lengths 1 to 3: for n = 2 they are bytes 0, 1 and 1. The
  // test of n keeps an empty name from being read.
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

bool HasNul(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    // Nonzero exactly when one of the eight bytes is zero: subtracting 1 sets the high bit of a
    // zero byte, and ~v discards bytes whose high bit was set before.
    if ((v - kEachByte) & ~v & kHighBits) return true;
  }
  for (; i < s.size(); ++i)
    if (s[i] == '\0') return true;
  return false;
}

// GetFileKind of the name's C string, without a search for its last dot: only a dot
// fourth from the end, with no dot or separator after it, leaves three characters.
int FileKindOfName(std::string_view name) {
  if (HasNul(name)) return GetFileKind(std::string(name).c_str());  // the C string ends at the NUL
  const std::size_t n = name.size();
  // The dot must stand fourth from the end: "a.tga" passes and "a.jpeg" does not.
  if (n < 4 || name[n - 4] != '.') return 0;
  const char* ext = name.data() + n - 3;
  // In "x.a.b" the character fourth from the end is a dot, but the last dot comes later and leaves
  // only "b", so the kind is 0.
  for (int k = 0; k < 3; ++k)
    if (ext[k] == '.' || IsSeparator(ext[k])) return 0;
  return KindOfExtension(ext);
}

}  // namespace

// ---------------------------------------------------------------------------
// Path helpers

// Only an extension of three characters, none of them a separator, can be in the table.
int GetFileKind(const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (dot == nullptr) return 0;
  const char* ext = dot + 1;
  // The tests run from left to right and stop at the terminator, so a short extension is not read
  // past its end. ext[3] must be that terminator.
  if (!ext[0] || !ext[1] || !ext[2] || ext[3] || IsSeparator(ext[0]) || IsSeparator(ext[1]) || IsSeparator(ext[2]))
    return 0;
  return KindOfExtension(ext);
}

const char* GetFileExtension(const char* path) {
  if (path == nullptr) return nullptr;
  const char* dot = std::strrchr(path, '.');
  // A separator after the last dot means the dot belongs to a folder: "a.b/c" has no extension.
  // Otherwise the result points into path, and for "a." it is an empty string.
  if (dot == nullptr || std::strpbrk(dot, "/\\") != nullptr) return nullptr;
  return dot + 1;
}

const char* GetFirstPathComponent(const char* path) {
  // The next call on the same thread overwrites the result, so a caller that keeps it must copy
  // it.
  thread_local char buffer[kNameBuffer];
  if (path == nullptr) return nullptr;
  if (IsSeparator(*path)) ++path;
  // A backslash counts only when the path has no "/" at all: "a\b/c" gives "a\b". A path of one
  // component gives null.
  const char* sep = std::strchr(path, '/');
  if (sep == nullptr) sep = std::strchr(path, '\\');
  if (sep == nullptr) return nullptr;
  return CopyToBuffer(buffer, path, static_cast<std::size_t>(sep - path));
}

const char* SkipPathComponent(const char* path) {
  if (path == nullptr) return nullptr;
  const char* sep = std::strchr(path, '/');
  if (sep == nullptr) sep = std::strchr(path, '\\');
  // Points into path: "a/b/c" gives "b/c". Null means there was no separator left, which ends a
  // loop over the components.
  return sep ? sep + 1 : nullptr;
}

const char* GetFileNamePart(const char* path) {
  if (path == nullptr) return nullptr;
  const char* sep = std::strrchr(path, '/');
  if (sep == nullptr) sep = std::strrchr(path, '\\');
  return sep ? sep + 1 : path;
}

const char* GetFileTitlePart(const char* path) {
  thread_local char buffer[kNameBuffer];
  const char* name = GetFileNamePart(path);
  if (name == nullptr) return nullptr;
  // The title ends at the first dot, not the last as for the extension: "a.tar.gz" gives "a". The
  // buffer is separate from that of GetFirstPathComponent, so the two results can be held
  // together.
  const char* dot = std::strchr(name, '.');
  return CopyToBuffer(buffer, name, dot ? static_cast<std::size_t>(dot - name) : std::strlen(name));
}

// Trims name in place, then judges what is left; the caller sees the trimmed name even when the
// answer is FALSE. A refusal has already been shown to the user in a message box.
BOOL CheckEntryName(std::string& name, HWND owner) {
  while (!name.empty() && name.back() == '.') name.pop_back();
  const std::size_t first = name.find_first_not_of(' ');
  // With nothing but blanks there is no first character, so the whole name is erased and the test
  // for an empty one below refuses it.
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty() || name[0] == '.') {
    ZipAppMessageBox(owner, "You must input name.");
    return FALSE;
  }
  if (name.find_first_of("\\/:*?\"<>|") != std::string::npos) {
    ZipAppMessageBox(owner, "The name can't include below characters:\n\t\\ / : * ? \" < > |");
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------

CTreeNodePool::~CTreeNodePool() = default;

TREE_NODEtag* CTreeNodePool::New() {
  // Slots given back by Delete are used first. A free slot keeps its link and number in the memory
  // the node will occupy, so both are read before the node is constructed there.
  Slot* slot = m_free;
  std::uint32_t number;
  if (slot) {
    m_free = slot->free.next;
    number = slot->free.number;
  } else {
    if (m_used == kChunk) {
      m_chunks.push_back(std::unique_ptr<Slot[]>(new Slot[kChunk]));
      m_used = 0;
    }
    // The number is the slot's place over all chunks: the first slot of the second chunk gets
    // kChunk. It stays with the slot for as long as the chunks live, and the path index stores it
    // in place of a pointer.
    number = static_cast<std::uint32_t>((m_chunks.size() - 1) * kChunk + m_used);
    slot = &m_chunks.back()[m_used++];
  }
  TREE_NODEtag* node = new (&slot->node) TREE_NODEtag;
  node->nPoolNumber = number;
  return node;
}

void CTreeNodePool::Delete(TREE_NODEtag* node) {
  // Saved before the destructor runs, because the free-list record then overwrites the node.
  const std::uint32_t number = node->nPoolNumber;
  node->~TREE_NODEtag();
  Slot* slot = reinterpret_cast<Slot*>(node);
  slot->free = Free{m_free, number};
  m_free = slot;
}

// Gives back the chunks as a whole; Clear deletes the nodes one by one beforehand. Setting m_used
// to kChunk makes the next New start a chunk, and numbers begin at 0 again, so numbers held in the
// path index must be dropped along with this.
void CTreeNodePool::Release() {
  m_chunks.clear();
  m_used = kChunk;
  m_free = nullptr;
}

// ---------------------------------------------------------------------------

CTreeList::CTreeList(int bIndexed) : m_bIndexed(bIndexed) {}

CTreeList::~CTreeList() { Clear(); }

BOOL CTreeList::IsFolder(const TREE_NODEtag* node) {
  // A node also counts as a folder when its record carries the directory attribute, so
  // SetAttributes can change the answer for a node made as a file.
  return node && (node->bFolder || (node->pInfo && node->pInfo->bDirectory));
}

void CTreeList::FoldName(std::string& name) const {
  // Mode 0 leaves the name as it is. Unlike FoldPath, this does not touch backslashes.
  const char* table = m_nNameCase == 1 ? Folds().lower : m_nNameCase == 2 ? Folds().upper : nullptr;
  if (table)
    for (char& c : name) c = table[static_cast<unsigned char>(c)];
}

std::string_view CTreeList::FoldPath(std::string_view path, char* buffer, std::size_t& last) const {
  // buffer must hold path.size() bytes; no terminator is written. last receives the offset of the
  // final "/" in the folded path, or npos without one: "A\b\c" in lower-case mode gives "a/b/c"
  // and 3.
  const FoldTables& folds = Folds();
  const char* table = m_nNameCase == 1 ? folds.lower : m_nNameCase == 2 ? folds.upper : nullptr;
  const std::size_t n = path.size();
  last = std::string_view::npos;
  if ((table == nullptr || folds.asciiLetters) && n >= 8) {
    // Eight at a time; the last eight again for what is left over.
    const int mode = table ? m_nNameCase : 0;
    auto foldEightAt = [&](std::size_t at) {
      std::uint64_t v;
      std::memcpy(&v, path.data() + at, 8);
      v = FoldEight(v, mode);
      std::memcpy(buffer + at, &v, 8);
      // Characters lie in v with the first in the lowest byte, so the highest marked byte is the
      // last separator. A mark in byte k is bit 8k + 7, and dividing by 8 gives k.
      if (const std::uint64_t separators = BytesInRange(v, '/', '/'))
        last = at + static_cast<std::size_t>(63 - std::countl_zero(separators)) / 8;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) foldEightAt(i);
    // The final block overlaps the one before: for n = 11 it starts at 3. It reads from path, not
    // from the folded buffer, so rewriting the shared bytes gives the same result.
    if (i < n) foldEightAt(n - 8);
    return std::string_view(buffer, n);
  }
  // Reached for paths under eight characters, and for case tables that change more than the ASCII
  // letters.
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    buffer[i] = c == '\\' ? '/' : table ? table[c] : static_cast<char>(c);
    if (buffer[i] == '/') last = i;
  }
  return std::string_view(buffer, n);
}

void CTreeList::SetNameCase(int mode) {
  // The index holds hashes of paths folded in the old mode, so it is not used after a change.
  // Names already in the tree keep the case they were stored in.
  if (mode != m_nNameCase) m_bPathsValid = false;
  ForgetLastFolder();
  m_nNameCase = mode;
}

TREE_NODEtag* CTreeList::CreateRoot(const char* name) {
  Clear();
  m_pRoot = NewNode(true);
  SetName(m_pRoot, name ? name : "");
  return m_pRoot;
}

void CTreeList::Clear() {
  // Freeing the nodes marks their entries as removed and sets m_bPathsValid to false. The flag is
  // therefore set back to true only further down, when tree and index are both empty and agree
  // again.
  if (m_pRoot) FreeSubtree(m_pRoot);
  m_pRoot = nullptr;
  m_nodes.Release();  // every node was below the root
  m_paths.Clear();
  m_bPathsValid = true;
  ForgetLastFolder();
}

void CTreeList::SetEntryCount(int n) {
  // Starts the record of edits afresh: no entry removed, none renamed. A negative count is taken
  // as 0. Entries outside this range are skipped when edits are recorded.
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  m_aRemoved.assign(count, 0);
  m_aNewNames.assign(count, std::string());
  m_aHasNewName.assign(count, 0);
}

TREE_NODEtag* CTreeList::NewNode(bool folder) {
  TREE_NODEtag* node = m_nodes.New();
  node->bFolder = folder ? 1 : 0;
  // A file has one of two records: in an indexed tree the small one inside the node, otherwise a
  // separate one that also holds dates, attributes and texts. Folders get neither. pIndex points
  // into its own node, so a node must not be copied or moved in memory.
  if (!folder) {
    if (m_bIndexed)
      node->pIndex = &node->index;
    else
      node->pInfo = std::make_unique<TREE_INFOtag>();
  }
  return node;
}

void CTreeList::Forget(TREE_NODEtag* node) {
  // Must run while the node still has its old name and parent, since the table finds the slot by
  // hashing that name.
  if (node->pParent && node->pParent->pChildTable) node->pParent->pChildTable->Erase(node);
}

void CTreeList::Remember(TREE_NODEtag* node) { Remember(node, CTreeChildTable::Hash(node->strName)); }

void CTreeList::Remember(TREE_NODEtag* node, std::uint64_t nameHash) {
  TREE_NODEtag* parent = node->pParent;
  if (parent == nullptr) return;
  // The table is made with a folder's first child, so empty folders carry none. nameHash must be
  // the hash of strName as stored, because Erase works it out again from the name.
  if (!parent->pChildTable) parent->pChildTable = std::make_unique<CTreeChildTable>();
  parent->pChildTable->Insert(node, nameHash);
}

void CTreeList::SetName(TREE_NODEtag* node, std::string_view name) {
  if (node->pParent) m_bPathsValid = false;  // the root's name is no part of a path
  ForgetLastFolder();
  // The order matters: out of the parent's table under the old name, then the change, then back in
  // under the new folded one. Equal names are not refused here; FindFolded settles which of them a
  // look-up returns.
  Forget(node);
  node->strName.assign(name);
  FoldName(node->strName);
  node->nNameLen = static_cast<int>(node->strName.size());
  if (!IsFolder(node)) SetFileKind(node, ::GetFileKind(node->strName.c_str()));
  Remember(node);
}

void CTreeList::Link(TREE_NODEtag* node, TREE_NODEtag* parent) {
  Link(node, parent, CTreeChildTable::Hash(node->strName));
}

// Folders go to the head of the child list, files to its tail.
void CTreeList::Link(TREE_NODEtag* node, TREE_NODEtag* parent, std::uint64_t nameHash) {
  // Folders thus come before files, the newest folder first and the files in the order added: file
  // a, folder b, file c, folder d give d, b, a, c. In an empty list the node becomes both ends.
  node->pParent = parent;
  node->pNext = node->pPrev = nullptr;
  if (IsFolder(node)) {
    node->pNext = parent->pFirstChild;
    if (parent->pFirstChild) parent->pFirstChild->pPrev = node;
    parent->pFirstChild = node;
    if (parent->pLastChild == nullptr) parent->pLastChild = node;
  } else {
    node->pPrev = parent->pLastChild;
    if (parent->pLastChild) parent->pLastChild->pNext = node;
    parent->pLastChild = node;
    if (parent->pFirstChild == nullptr) parent->pFirstChild = node;
  }
  ++parent->nChildren;
  Remember(node, nameHash);
}

void CTreeList::Unlink(TREE_NODEtag* node) {
  TREE_NODEtag* parent = node->pParent;
  // The root and a node already detached have no parent, and there is nothing to undo.
  if (parent == nullptr) return;
  // The remembered folder may be this node or lie below it, and its path would then lead
  // elsewhere. Forget follows while pParent is still set. Callers mark the path index invalid
  // themselves.
  ForgetLastFolder();
  Forget(node);
  if (node->pPrev) node->pPrev->pNext = node->pNext; else parent->pFirstChild = node->pNext;
  if (node->pNext) node->pNext->pPrev = node->pPrev; else parent->pLastChild = node->pPrev;
  --parent->nChildren;
  node->pParent = node->pNext = node->pPrev = nullptr;
}

// Depth first, without recursion: a name of 64 KB can nest thousands of folders. A
// folder's children table goes with it.
void CTreeList::FreeSubtree(TREE_NODEtag* node) {
  m_bPathsValid = false;
  // Only the top node is unlinked; the nodes below go down together with their parents, so their
  // links need no repair.
  Unlink(node);
  std::vector<TREE_NODEtag*> stack{node};
  while (!stack.empty()) {
    TREE_NODEtag* n = stack.back();
    stack.pop_back();
    // The children are put on the stack before n is deleted, since the links to them start in n.
    for (TREE_NODEtag* c = n->pFirstChild; c; c = c->pNext) stack.push_back(c);
    if (!IsFolder(n)) {
      const int entry = GetEntryNumber(n);
      // Remembers that the entry is gone after its node no longer exists. Files without an entry
      // number, which report -1, are passed over.
      if (entry >= 0 && entry < static_cast<int>(m_aRemoved.size())) m_aRemoved[entry] = 1;
    }
    m_nodes.Delete(n);
  }
}

// ---------------------------------------------------------------------------
// Look-up

TREE_NODEtag* CTreeList::FindChild(TREE_NODEtag* folder, std::string_view name, int mode) {
  bool created = false;
  TREE_NODEtag* node = FindChildNode(folder, name, mode, &created);
  if (created) m_bPathsValid = false;  // a file the path index does not know
  return node;
}

TREE_NODEtag* CTreeList::FindChildNode(TREE_NODEtag* folder, std::string_view name, int mode, bool* created) {
  // An empty name or a parent that is not a folder gives null even in the modes that create.
  if (folder == nullptr || !IsFolder(folder) || name.empty()) return nullptr;
  char small[kNameBuffer];
  std::string big;
  std::string_view key;
  const char* table = m_nNameCase == 1 ? Folds().lower : m_nNameCase == 2 ? Folds().upper : nullptr;
  if (table == nullptr) {
    key = name;
  } else if (name.size() < sizeof small) {
    for (std::size_t i = 0; i < name.size(); ++i) small[i] = table[static_cast<unsigned char>(name[i])];
    key = std::string_view(small, name.size());
  } else {
    big.assign(name);
    FoldName(big);
    key = big;
  }
  return FindFolded(folder, key, mode, created);
}

TREE_NODEtag* CTreeList::FindFolded(TREE_NODEtag* folder, std::string_view key, int mode, bool* created) {
  return FindFolded(folder, key, CTreeChildTable::Hash(key), mode, created);
}

TREE_NODEtag* CTreeList::FindFolded(TREE_NODEtag* folder, std::string_view key, std::uint64_t keyHash, int mode,
                                    bool* created) {
  // key must already be folded and keyHash must be its hash: neither is checked, and a new node is
  // stored and filed under both as they are.
  if (folder == nullptr || !IsFolder(folder) || key.empty()) return nullptr;
  const bool wantFolder = mode == FIND_OR_CREATE_FOLDER || mode == FIND_FOLDER;
  TREE_NODEtag* match = nullptr;
  int matches = 0;
  if (folder->pChildTable) folder->pChildTable->ForEach(key, keyHash, [&](TREE_NODEtag* n) {
    if ((IsFolder(n) != 0) == wantFolder) {
      match = n;
      ++matches;
    }
    // Returning false keeps the search going through all nodes of this name, so that duplicates
    // are counted. A folder and a file may share a name, so only nodes of the wanted type count.
    return false;
  });
  if (matches > 1) {
    // Names made equal by renames: the first folder from the head, the last file
    // from the tail.
    if (wantFolder) {
      for (match = folder->pFirstChild; match; match = match->pNext)
        if (IsFolder(match) && match->strName == key) break;
    } else {
      for (match = folder->pLastChild; match; match = match->pPrev)
        if (!IsFolder(match) && match->strName == key) break;
    }
  }
  if (match || (mode != FIND_OR_CREATE_FOLDER && mode != FIND_OR_CREATE_FILE)) return match;

  // SetName is not needed, as the key is folded already. Adding a node changes no existing path,
  // so the remembered folder stays good.
  TREE_NODEtag* node = NewNode(wantFolder);
  node->strName.assign(key);
  node->nNameLen = static_cast<int>(key.size());
  if (!wantFolder) SetFileKind(node, FileKindOfName(key));
  Link(node, folder, keyHash);
  // Only new files are reported, because the path index holds no folders.
  if (created && !wantFolder) *created = true;
  return node;
}

// Folders are found (or, for modes 0 and 1, made) down to the last "/", starting from
// the folder the last walk ended in when the path goes through it; the last
// component is then found with the mode asked for.
TREE_NODEtag* CTreeList::WalkFolded(std::string_view key, std::size_t last, std::uint64_t nameHash, int mode,
                                    bool* created) {
  // For "a/b/c.txt" last is 3, the folder path "a/b" and the final component "c.txt". Entries that
  // come grouped by folder mostly find their folder in m_pLastFolder and skip the steps.
  std::string_view folderPath = last == std::string_view::npos ? std::string_view() : key.substr(0, last);
  TREE_NODEtag* node = m_pRoot;
  if (!folderPath.empty() && m_pLastFolder && folderPath == m_strLastFolder) {
    node = m_pLastFolder;
  } else if (last != std::string_view::npos) {
    const int stepMode = (mode == FIND_FOLDER || mode == FIND_FILE) ? FIND_FOLDER : FIND_OR_CREATE_FOLDER;
    for (std::size_t start = 0;;) {
      const std::size_t sep = key.find('/', start);
      if (sep == std::string_view::npos || sep > last) break;
      // An empty component, as in "a//b" or "/a", ends the walk with null; folders made before it
      // stay in the tree.
      node = FindFolded(node, key.substr(start, sep - start), stepMode);
      if (node == nullptr) return nullptr;
      start = sep + 1;
    }
    // Set only when every step succeeded, so the remembered path and folder belong together.
    // Without any "/" the walk stays at the root and the old pair is kept.
    m_pLastFolder = node;
    m_strLastFolder.assign(folderPath);
  }
  // A path ending in "/" leaves an empty name here and the result is null, though the create modes
  // have made its folders by then.
  return FindFolded(node, key.substr(last == std::string_view::npos ? 0 : last + 1), nameHash, mode, created);
}

TREE_NODEtag* CTreeList::Lookup(std::string_view path, int mode) {
  if (m_pRoot == nullptr) return nullptr;
  // Most paths fold on the stack.
  char small[kNameBuffer];
  std::string big;
  char* buffer = small;
  // A path of exactly 256 characters still fits, since FoldPath writes no terminator.
  if (path.size() > sizeof small) {
    big.resize(path.size());
    buffer = big.data();
  }
  std::size_t last;
  const std::string_view key = FoldPath(path, buffer, last);
  // Once a rename, move or removal has cleared m_bPathsValid, look-ups take the walk until Clear
  // starts an empty tree.
  const bool byPath = m_bIndexed && m_bPathsValid && (mode == FIND_FILE || mode == FIND_OR_CREATE_FILE);
  // The index answers exactly what the walk would: it holds every file, one per path,
  // under the hash of its whole folded path.
  const std::uint64_t pathHash = byPath ? HashTreeBytes(key.data(), key.size(), 0) : 0;
  if (mode == FIND_FILE && byPath) {
    const std::uint32_t found = m_paths.Find(pathHash, [&](std::uint32_t number) {
      const TREE_NODEtag* n = m_nodes.At(number);
      // The caller reads the file's record next, which mostly lies in another memory
      // line of the node than its name: both are fetched at once.
      __builtin_prefetch(&n->index);
      return PathIs(n, key);
    });
    return found == CTreePathIndex::kNone ? nullptr : m_nodes.At(found);
  }
  // The children tables are keyed by the bare name, the index by the whole path, hence two hashes
  // for one path.
  const std::uint64_t nameHash = CTreeChildTable::Hash(key.substr(last == std::string_view::npos ? 0 : last + 1));
  bool created = false;
  TREE_NODEtag* node = WalkFolded(key, last, nameHash, mode, &created);
  // Each file made while the index is in use must be added, or a later FIND_FILE, which trusts the
  // index alone, would miss it.
  if (created && byPath) m_paths.Add(pathHash, node->nPoolNumber);
  return node;
}

// Compares from the end of the path upwards, so no path has to be put together. For "a/b.txt" it
// takes off "b.txt", then "/", then "a"; the next parent is the root and nothing is left, so the
// paths are equal.
bool CTreeList::PathIs(const TREE_NODEtag* node, std::string_view key) const {
  for (;;) {
    const std::string_view name = node->strName;
    if (key.size() < name.size() ||
        !TreeListSameBytes(key.data() + key.size() - name.size(), name.data(), name.size()))
      return false;
    key.remove_suffix(name.size());
    node = node->pParent;
    // A node without a parent, such as the root itself, is not the end of any path.
    if (node == nullptr) return false;
    if (node == m_pRoot) return key.empty();
    if (key.empty() || key.back() != '/') return false;
    key.remove_suffix(1);
  }
}

// ---------------------------------------------------------------------------
// Node data

void CTreeList::SetEntryNumber(TREE_NODEtag* node, int entry) {
  // NewNode gives a file one of the two records and a folder none, so at most one of these lines
  // acts, and on a folder or null the call does nothing. The other setters follow the same
  // pattern.
  if (node && node->pIndex) node->pIndex->nEntry = entry;
  if (node && node->pInfo) node->pInfo->nEntry = entry;
}

int CTreeList::GetEntryNumber(const TREE_NODEtag* node) const {
  if (node && node->pIndex) return node->pIndex->nEntry;
  if (node && node->pInfo) return node->pInfo->nEntry;
  // Folders and null have no entry; -1 fails the range tests made before the edit arrays are used.
  return -1;
}

void CTreeList::SetDataOffset(TREE_NODEtag* node, DWORD offset) {
  if (node && node->pIndex) node->pIndex->dwOffset = offset;
  if (node && node->pInfo) node->pInfo->dwOffset = offset;
}

DWORD CTreeList::GetDataOffset(const TREE_NODEtag* node) const {
  if (node && node->pIndex) return node->pIndex->dwOffset;
  if (node && node->pInfo) return node->pInfo->dwOffset;
  return 0;
}

void CTreeList::SetSizes(TREE_NODEtag* node, DWORD size, DWORD compressedSize) {
  if (node && node->pIndex) {
    node->pIndex->dwSize = size;
    node->pIndex->dwCompressedSize = compressedSize;
  }
  if (node && node->pInfo) {
    node->pInfo->dwSize = size;
    node->pInfo->dwCompressedSize = compressedSize;
    // The text shows the uncompressed size, such as "1234B". It is kept in step here, so sizes
    // should be changed through this method.
    node->pInfo->strSize = std::to_string(size) + "B";
  }
}

DWORD CTreeList::GetSize(const TREE_NODEtag* node) const {
  if (node && node->pIndex) return node->pIndex->dwSize;
  if (node && node->pInfo) return node->pInfo->dwSize;
  return 0;
}

DWORD CTreeList::GetCompressedSize(const TREE_NODEtag* node) const {
  if (node && node->pIndex) return node->pIndex->dwCompressedSize;
  if (node && node->pInfo) return node->pInfo->dwCompressedSize;
  return 0;
}

void CTreeList::SetFileKind(TREE_NODEtag* node, int kind) {
  if (node && node->pIndex) node->pIndex->nKind = kind;
  if (node && node->pInfo) node->pInfo->nKind = kind;
}

int CTreeList::GetFileKind(const TREE_NODEtag* node) const {
  if (node && node->pIndex) return node->pIndex->nKind;
  if (node && node->pInfo) return node->pInfo->nKind;
  return 0;
}

void CTreeList::UpdateDateText(TREE_INFOtag& i) {
  char text[96];
  // Only minutes and seconds are padded: 7 March 2004, five past nine, reads "2004-3-7 9:05:00".
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%02d:%02d", i.nYear, i.nMonth, i.nDay, i.nHour, i.nMinute,
                i.nSecond);
  i.strDate = text;
}

void CTreeList::UpdateAttrText(TREE_INFOtag& i) {
  // Letters come in the fixed order S, R, H, A: a read-only file with the archive flag gives "RA".
  // The directory flag has no letter.
  i.strAttr.clear();
  if (i.bSystem) i.strAttr += 'S';
  if (i.bReadOnly) i.strAttr += 'R';
  if (i.bHidden) i.strAttr += 'H';
  if (i.bArchive) i.strAttr += 'A';
}

void CTreeList::SetDateTime(TREE_NODEtag* node, int year, int month, int day, int hour, int minute,
                            int second) {
  // Dates live only in the separate record, so on folders and on nodes of an indexed tree the call
  // has no effect.
  if (node == nullptr || !node->pInfo) return;
  TREE_INFOtag& i = *node->pInfo;
  i.nYear = year, i.nMonth = month, i.nDay = day, i.nHour = hour, i.nMinute = minute, i.nSecond = second;
  UpdateDateText(i);
}

BOOL CTreeList::GetDateTime(const TREE_NODEtag* node, int* year, int* month, int* day, int* hour, int* minute,
                            int* second) const {
  if (node == nullptr || !node->pInfo) return FALSE;
  const TREE_INFOtag& i = *node->pInfo;
  // Each result is optional: a null pointer skips that part.
  if (year) *year = i.nYear;
  if (month) *month = i.nMonth;
  if (day) *day = i.nDay;
  if (hour) *hour = i.nHour;
  if (minute) *minute = i.nMinute;
  if (second) *second = i.nSecond;
  return TRUE;
}

void CTreeList::SetAttributes(TREE_NODEtag* node, BOOL dir, BOOL system, BOOL readOnly, BOOL hidden,
                              BOOL archive) {
  if (node == nullptr || !node->pInfo) return;
  TREE_INFOtag& i = *node->pInfo;
  // IsFolder looks at this flag, so from here on the node is treated as a folder, but it keeps its
  // place in the child list and its record.
  i.bDirectory = dir ? 1 : 0;
  i.bSystem = system ? 1 : 0;
  i.bReadOnly = readOnly ? 1 : 0;
  i.bHidden = hidden ? 1 : 0;
  i.bArchive = archive ? 1 : 0;
  UpdateAttrText(i);
}

BOOL CTreeList::GetAttributes(const TREE_NODEtag* node, BOOL* dir, BOOL* system, BOOL* readOnly, BOOL* hidden,
                              BOOL* archive) const {
  if (node == nullptr || !node->pInfo) return FALSE;
  const TREE_INFOtag& i = *node->pInfo;
  if (dir) *dir = i.bDirectory;
  if (system) *system = i.bSystem;
  if (readOnly) *readOnly = i.bReadOnly;
  if (hidden) *hidden = i.bHidden;
  if (archive) *archive = i.bArchive;
  return TRUE;
}

void CTreeList::SetComment(TREE_NODEtag* node, const char* text) {
  // Null is stored as an empty text, so the getter returns null only for nodes without this
  // record.
  if (node && node->pInfo) node->pInfo->strComment = text ? text : "";
}

void CTreeList::SetDescription(TREE_NODEtag* node, const char* text) {
  if (node && node->pInfo) node->pInfo->strDesc = text ? text : "";
}

const char* CTreeList::GetDateText(const TREE_NODEtag* node) const {
  // The pointer belongs to the node: it ends with the node or with the next change of this text.
  // The text getters below work alike.
  return node && node->pInfo ? node->pInfo->strDate.c_str() : nullptr;
}
const char* CTreeList::GetSizeText(const TREE_NODEtag* node) const {
  return node && node->pInfo ? node->pInfo->strSize.c_str() : nullptr;
}
const char* CTreeList::GetAttrText(const TREE_NODEtag* node) const {
  return node && node->pInfo ? node->pInfo->strAttr.c_str() : nullptr;
}
const char* CTreeList::GetDescription(const TREE_NODEtag* node) const {
  return node && node->pInfo ? node->pInfo->strDesc.c_str() : nullptr;
}
const char* CTreeList::GetComment(const TREE_NODEtag* node) const {
  return node && node->pInfo ? node->pInfo->strComment.c_str() : nullptr;
}

// ---------------------------------------------------------------------------
// Editing

std::string CTreeList::GetFullPath(const TREE_NODEtag* node) const {
  std::vector<const TREE_NODEtag*> chain;
  // Collects the names from the node upwards and leaves out the root's, so the path is relative to
  // the root and the root itself gives an empty string. The names are then joined in reverse.
  for (; node && node != m_pRoot && node->pParent; node = node->pParent) chain.push_back(node);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->strName;
  }
  return path;
}

BOOL CTreeList::IsEntryRemoved(int entry) const {
  return entry >= 0 && entry < static_cast<int>(m_aRemoved.size()) && m_aRemoved[entry];
}

const char* CTreeList::GetNewName(int entry) const {
  // Null means the entry kept its name. A pointer returned here lasts until the entry's new name
  // is recorded again or SetEntryCount is called.
  if (entry < 0 || entry >= static_cast<int>(m_aHasNewName.size()) || !m_aHasNewName[entry]) return nullptr;
  return m_aNewNames[entry].c_str();
}

void CTreeList::RecordNewNames(TREE_NODEtag* node) {
  // A folder's new name or place changes the path of each file below it, so all of them are
  // recorded with their full new path. Later edits overwrite earlier ones. Run this after the tree
  // has been changed, since GetFullPath reads the current names and parents.
  std::vector<TREE_NODEtag*> stack{node};
  while (!stack.empty()) {
    TREE_NODEtag* n = stack.back();
    stack.pop_back();
    for (TREE_NODEtag* c = n->pFirstChild; c; c = c->pNext) stack.push_back(c);
    if (IsFolder(n)) continue;
    const int entry = GetEntryNumber(n);
    if (entry >= 0 && entry < static_cast<int>(m_aNewNames.size())) {
      m_aNewNames[entry] = GetFullPath(n);
      m_aHasNewName[entry] = 1;
    }
  }
}

BOOL CTreeList::Remove(TREE_NODEtag* node) {
  if (node == nullptr) return FALSE;
  if (node == m_pRoot) {
    // Removing the root empties the whole tree and marks its files' entries as removed. In both
    // cases node is no longer usable afterwards.
    Clear();
    return TRUE;
  }
  FreeSubtree(node);
  return TRUE;
}

BOOL CTreeList::Rename(TREE_NODEtag* node, const char* name) {
  if (node == nullptr || name == nullptr) return FALSE;
  // The name is taken as given, apart from case folding: neither forbidden characters nor an equal
  // name beside it are checked here.
  SetName(node, name);
  RecordNewNames(node);
  return TRUE;
}

BOOL CTreeList::Move(TREE_NODEtag* node, TREE_NODEtag* folder) {
  if (node == nullptr || folder == nullptr) return FALSE;
  // Climbs from the destination to the root. Meeting node on the way means it would end up inside
  // itself and be cut off from the tree. The root is above every folder in its tree, so it cannot
  // be moved either.
  for (const TREE_NODEtag* p = folder; p; p = p->pParent) {
    if (p == node) {
      MessageBoxA(m_hOwner,
                  "Can't remove selected item.\nThe destination folder is the sub-folder\nof the selected item.",
                  "Error", MB_OK);
      return FALSE;
    }
  }
  // Dropping onto a file means the folder that holds the file.
  TREE_NODEtag* dest = IsFolder(folder) ? folder : folder->pParent;
  if (dest == nullptr) return FALSE;
  // Already in place: a success, with no new names recorded.
  if (node->pParent == dest) return TRUE;
  const bool isFolder = IsFolder(node) != 0;
  bool clash = false;
  // A file and a folder may share a name, so only a child of the same type is a clash. The lambda
  // assigns clash and returns it, which stops the search at the first one.
  if (dest->pChildTable)
    dest->pChildTable->ForEach(node->strName, [&](TREE_NODEtag* n) { return clash = (IsFolder(n) != 0) == isFolder; });
  if (clash) {
    ZipMessageBox(m_hOwner, "Error", "\nCan't move %s to %s, \nin %s was has a same name %s.", node->strName.c_str(),
                  dest->strName.c_str(), node->strName.c_str(), isFolder ? "dir" : "file");
    return FALSE;
  }
  // The index files nodes by whole path, and the paths of node and all below it are about to
  // change.
  m_bPathsValid = false;
  // Unlink needs the old parent and neighbours, which Link overwrites, so it has to come first.
  Unlink(node);
  Link(node, dest);
  RecordNewNames(node);
  return TRUE;
}
