// The entry tree of a package: the flat entry names (ui/pic/a.bmp) become folders
// and files, and a requested path is looked up on them. Each file node carries what
// a read needs (entry number, data offset, sizes, kind); in plain (editing) mode also
// dates, attributes and display texts, and the tree can move, rename and remove
// nodes, recording removed entries and new full names by entry number.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TreeIndex.h"
#include "platform/WinTypes.h"

// Files of an indexed package.
struct TREE_INDEXtag {
  int nEntry = 0;
  DWORD dwOffset = 0;
  int nKind = 0;
  DWORD dwSize = 0;
  DWORD dwCompressedSize = 0;
};

// Files of a plain package.
struct TREE_INFOtag {
  int nEntry = 0;
  int nKind = 0;
  int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0, nSecond = 0;
  int bDirectory = 0;
  int bSystem = 0, bReadOnly = 0, bHidden = 0, bArchive = 0;
  DWORD dwSize = 0;
  DWORD dwCompressedSize = 0;
  DWORD dwOffset = 0;
  std::string strDate, strSize, strAttr, strDesc, strComment;
};

// What a look-up by path reads (the names up the parents) and what a read of the
// file it finds reads first (the record's offset) come first, so that they mostly
// share a memory line.
struct TREE_NODEtag {
  std::string strName;
  TREE_NODEtag* pParent = nullptr;
  TREE_INDEXtag* pIndex = nullptr;  // files, indexed mode: the node's own record below
  TREE_INDEXtag index;
  int bFolder = 0;
  int nNameLen = 0;
  int nChildren = 0;
  TREE_NODEtag* pFirstChild = nullptr;
  TREE_NODEtag* pLastChild = nullptr;
  TREE_NODEtag* pNext = nullptr;
  TREE_NODEtag* pPrev = nullptr;
  std::unique_ptr<TREE_INFOtag> pInfo;  // files, plain mode
  DWORD dwFlags = 0;                    // the caller's
  std::uint32_t nPoolNumber = 0;        // where the tree's node pool keeps it
  std::unique_ptr<CTreeChildTable> pChildTable;  // folders with children: them by name

  TREE_NODEtag() = default;
  TREE_NODEtag(const TREE_NODEtag&) = delete;
  TREE_NODEtag& operator=(const TREE_NODEtag&) = delete;
};

// The nodes of a tree come from chunks that the tree owns, so that a package of tens
// of thousands of entries costs no allocation per node; a freed node's place is used
// again.
class CTreeNodePool {
 public:
  CTreeNodePool() = default;
  ~CTreeNodePool();
  CTreeNodePool(const CTreeNodePool&) = delete;
  CTreeNodePool& operator=(const CTreeNodePool&) = delete;

  TREE_NODEtag* New();
  void Delete(TREE_NODEtag* node);
  // The node of a number New gave (TREE_NODEtag::nPoolNumber); numbers of deleted nodes
  // are given again.
  TREE_NODEtag* At(std::uint32_t number) const { return &m_chunks[number / kChunk][number % kChunk].node; }
  // Gives the chunks back; every node must have been deleted.
  void Release();

 private:
  union Slot;
  struct Free {
    Slot* next;
    std::uint32_t number;
  };
  union Slot {
    Slot() {}
    ~Slot() {}
    TREE_NODEtag node;
    Free free;
  };
  static constexpr std::size_t kChunk = 1024;
  std::vector<std::unique_ptr<Slot[]>> m_chunks;
  std::size_t m_used = kChunk;  // slots taken from the last chunk
  Slot* m_free = nullptr;
};

// The file kinds by extension: position 1 to 16 in this list, 0 for any other.
extern const char* const g_FileKindTable[16];
constexpr int FILE_KIND_BMP = 8;
int GetFileKind(const char* name);

// Path helpers. Results that are copies live in per-thread buffers of 256 bytes (a
// name is at most 255 characters) and must be used before the next call.
const char* GetFileExtension(const char* path);       // past the last ".", or null
const char* GetFirstPathComponent(const char* path);  // null when no separator follows
const char* SkipPathComponent(const char* path);      // after the first separator, or null
const char* GetFileNamePart(const char* path);
const char* GetFileTitlePart(const char* path);
// Trims a name typed for an entry and refuses empty names and names holding
// characters a file name cannot hold, with a message.
BOOL CheckEntryName(std::string& name, HWND owner = nullptr);

class CTreeList {
 public:
  enum LookupMode { FIND_OR_CREATE_FOLDER = 0, FIND_OR_CREATE_FILE = 1, FIND_FOLDER = 2, FIND_FILE = 3 };

  explicit CTreeList(int bIndexed);
  virtual ~CTreeList();
  CTreeList(const CTreeList&) = delete;
  CTreeList& operator=(const CTreeList&) = delete;

  TREE_NODEtag* CreateRoot(const char* name);
  void Clear();
  // Readies the look-up structures for what was added; the package layer calls it once
  // its tree is built (a look-up would otherwise do it).
  void FinishBuilding() { m_paths.Build(); }
  // Readies room for the files a build is about to add (the package layer knows how
  // many entries its archive has).
  void ReserveFiles(std::size_t count) { m_paths.Reserve(count); }
  void SetEntryCount(int n);
  void SetNameCase(int mode);
  int GetNameCase() const { return m_nNameCase; }
  void SetOwnerWindow(HWND owner) { m_hOwner = owner; }
  HWND GetOwnerWindow() const { return m_hOwner; }
  TREE_NODEtag* GetRoot() const { return m_pRoot; }
  BOOL IsIndexed() const { return m_bIndexed; }

  // Look-up of a "/" or "\" separated path below the root. Mode 3 never creates.
  TREE_NODEtag* Lookup(std::string_view path, int mode);
  TREE_NODEtag* FindChild(TREE_NODEtag* folder, std::string_view name, int mode);

  // Node data, from the indexed or the plain information by the tree's mode.
  void SetEntryNumber(TREE_NODEtag* node, int entry);
  int GetEntryNumber(const TREE_NODEtag* node) const;
  void SetDataOffset(TREE_NODEtag* node, DWORD offset);
  DWORD GetDataOffset(const TREE_NODEtag* node) const;
  void SetSizes(TREE_NODEtag* node, DWORD size, DWORD compressedSize);
  DWORD GetSize(const TREE_NODEtag* node) const;
  DWORD GetCompressedSize(const TREE_NODEtag* node) const;
  void SetFileKind(TREE_NODEtag* node, int kind);
  int GetFileKind(const TREE_NODEtag* node) const;
  // Plain mode only.
  void SetDateTime(TREE_NODEtag* node, int year, int month, int day, int hour, int minute, int second);
  BOOL GetDateTime(const TREE_NODEtag* node, int* year, int* month, int* day, int* hour, int* minute,
                   int* second) const;
  void SetAttributes(TREE_NODEtag* node, BOOL dir, BOOL system, BOOL readOnly, BOOL hidden, BOOL archive);
  BOOL GetAttributes(const TREE_NODEtag* node, BOOL* dir, BOOL* system, BOOL* readOnly, BOOL* hidden,
                     BOOL* archive) const;
  void SetComment(TREE_NODEtag* node, const char* text);
  void SetDescription(TREE_NODEtag* node, const char* text);
  const char* GetDateText(const TREE_NODEtag* node) const;
  const char* GetSizeText(const TREE_NODEtag* node) const;
  const char* GetAttrText(const TREE_NODEtag* node) const;
  const char* GetDescription(const TREE_NODEtag* node) const;
  const char* GetComment(const TREE_NODEtag* node) const;

  static const char* GetName(const TREE_NODEtag* node) { return node ? node->strName.c_str() : nullptr; }
  static int GetNameLength(const TREE_NODEtag* node) { return node ? node->nNameLen : 0; }
  static int GetChildCount(const TREE_NODEtag* node) { return node ? node->nChildren : 0; }
  static BOOL HasChildren(const TREE_NODEtag* node) { return node && node->pFirstChild != nullptr; }
  // A node counts as a folder when its flag is set or its information says so.
  static BOOL IsFolder(const TREE_NODEtag* node);
  static DWORD GetFlags(const TREE_NODEtag* node) { return node ? node->dwFlags : 0; }
  static void SetFlags(TREE_NODEtag* node, DWORD flags) {
    if (node) node->dwFlags = flags;
  }

  // Editing (plain mode).
  BOOL Remove(TREE_NODEtag* node);
  BOOL Move(TREE_NODEtag* node, TREE_NODEtag* folder);
  BOOL Rename(TREE_NODEtag* node, const char* name);
  // The names from below the root down to the node joined with "/"; empty for the root.
  std::string GetFullPath(const TREE_NODEtag* node) const;
  BOOL IsEntryRemoved(int entry) const;
  const char* GetNewName(int entry) const;  // null when none was recorded

 private:
  void FoldName(std::string& name) const;
  // Folds a requested path as names are folded, with "/" for every separator, into
  // buffer (room for the path's length); last becomes where the last "/" is (npos for
  // none).
  std::string_view FoldPath(std::string_view path, char* buffer, std::size_t& last) const;
  // The node of a path already folded, with "/" for every separator, given where its
  // last "/" is and the hash of the name after it (CTreeChildTable::Hash). created
  // tells whether a file was made.
  TREE_NODEtag* WalkFolded(std::string_view key, std::size_t last, std::uint64_t nameHash, int mode, bool* created);
  TREE_NODEtag* FindChildNode(TREE_NODEtag* folder, std::string_view name, int mode, bool* created = nullptr);
  TREE_NODEtag* FindFolded(TREE_NODEtag* folder, std::string_view key, int mode, bool* created = nullptr);
  TREE_NODEtag* FindFolded(TREE_NODEtag* folder, std::string_view key, std::uint64_t keyHash, int mode, bool* created);
  // Whether the node's names below the root, joined with "/", are the folded key.
  bool PathIs(const TREE_NODEtag* node, std::string_view key) const;
  void ForgetLastFolder() { m_pLastFolder = nullptr; }
  void SetName(TREE_NODEtag* node, std::string_view name);
  TREE_NODEtag* NewNode(bool folder);
  void Link(TREE_NODEtag* node, TREE_NODEtag* parent);
  void Link(TREE_NODEtag* node, TREE_NODEtag* parent, std::uint64_t nameHash);
  void Unlink(TREE_NODEtag* node);
  void Forget(TREE_NODEtag* node);  // out of its parent's children table
  void Remember(TREE_NODEtag* node);
  void Remember(TREE_NODEtag* node, std::uint64_t nameHash);
  void RecordNewNames(TREE_NODEtag* node);
  void FreeSubtree(TREE_NODEtag* node);
  static void UpdateDateText(TREE_INFOtag& info);
  static void UpdateAttrText(TREE_INFOtag& info);

  std::vector<int> m_aRemoved;
  std::vector<std::string> m_aNewNames;
  std::vector<int> m_aHasNewName;
  HWND m_hOwner = nullptr;
  TREE_NODEtag* m_pRoot = nullptr;
  int m_nNameCase = 1;
  int m_bIndexed;
  // In indexed trees the files by whole path, filled by the look-ups that make them
  // and given up (for the walk) once anything else adds, renames, moves or removes a
  // node.
  CTreePathIndex m_paths;
  bool m_bPathsValid = true;
  // The folder the last walk ended in, by its folded path: entries come grouped by
  // folder, so the next one usually needs no walk. Forgotten whenever a node is
  // unlinked or renamed.
  TREE_NODEtag* m_pLastFolder = nullptr;
  std::string m_strLastFolder;
  CTreeNodePool m_nodes;
};
