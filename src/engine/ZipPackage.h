// The packages that may hold the game's pictures and animations in place of loose
// files. "package.ini" lists them; the manager g_pPackage opens them at start-up and
// answers, for a path as the game names it (uidata\pvd\tools\a.bmp), which package
// holds it and where. Loaders ask it first and read the loose file otherwise.
//
// Threads: the main thread and the background loader both read packages. Every
// manager operation takes the manager's lock; a caller that finds an entry and then
// reads it through the package (or reads from the file SeekToEntry positioned)
// holds Lock() from the look-up to its last read.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TreeList.h"
#include "engine/ZipFile.h"
#include "platform/Archive.h"

class CFlicData;

class CZipPackage {
 public:
  explicit CZipPackage(int bIndexed = TRUE);
  virtual ~CZipPackage();
  CZipPackage(const CZipPackage&) = delete;
  CZipPackage& operator=(const CZipPackage&) = delete;

  BOOL Open(const char* path);
  void Close();
  BOOL IsOpened() const { return m_bOpened; }
  BOOL IsIndexed() const { return m_bIndexed; }
  CTreeList* GetTree() const { return m_pTree.get(); }
  CZipFile* GetZipFile() const { return m_pZip.get(); }  // plain mode only

  // The file node of an inner path (ui\pic\a.bmp); null unless opened and indexed.
  TREE_NODEtag* FindEntry(std::string_view innerPath);

  // The picture of a BMP entry as a packed device-independent bitmap: the information
  // header (40 bytes, or the file's own 108 or 124), the palette, the pixels.
  BOOL LoadBitmapEntry(const TREE_NODEtag* node, std::vector<BYTE>& dib);
  BOOL LoadBitmap(const char* innerPath, std::vector<BYTE>& dib);
  // The whole entry into a new buffer of its size.
  BOOL ReadEntry(const TREE_NODEtag* node, std::vector<BYTE>& out, DWORD* pSize);
  BOOL ReadEntry(const char* innerPath, std::vector<BYTE>& out, DWORD* pSize);
  // The whole entry into the caller's reusable buffer, which grows to the entry's size
  // or 512 KB, whichever is larger, when it is too small; the entry size (0 for an
  // empty or missing entry).
  DWORD ReadEntryToBuffer(const TREE_NODEtag* node, std::vector<BYTE>& buffer);
  DWORD ReadEntryToBuffer(const char* innerPath, std::vector<BYTE>& buffer);
  // The package file positioned at the entry's data; it stays the package's. Null for
  // an empty entry or one that reaches past the end of the file.
  CFile* SeekToEntry(const TREE_NODEtag* node);
  // Plain packages: "<w>x<h>x<bits>b bmp" as the node's description.
  BOOL DescribeBitmap(TREE_NODEtag* node);

 private:
  bool IsReadable(const char* path, const CZipFile::Fields& entry) const;
  TREE_NODEtag* AddEntryNode(int i, const CZipFile::Fields& entry);
  BOOL OpenIndexed(const char* path);
  BOOL OpenPlain(const char* path);
  bool EntryRange(const TREE_NODEtag* node, DWORD& offset, DWORD& size) const;

  std::unique_ptr<CFile> m_pFile;
  std::unique_ptr<CTreeList> m_pTree;
  std::unique_ptr<CZipFile> m_pZip;
  BOOL m_bOpened = FALSE;
  const BOOL m_bIndexed;
  std::uint64_t m_nFileLength = 0;  // the file is not shared while open
};

constexpr DWORD PACKAGE_READ_BUFFER = 0x80000;

class CZipPackageMgr {
 public:
  CZipPackageMgr();
  virtual ~CZipPackageMgr();
  CZipPackageMgr(const CZipPackageMgr&) = delete;
  CZipPackageMgr& operator=(const CZipPackageMgr&) = delete;

  // Reads the list and opens its packages in order; stops at the first that fails.
  // True when the list was read to its end.
  BOOL Init(const char* listFile);

  // The first package that holds the path, with the file node there; null and null
  // when none does.
  CZipPackage* Find(const char* path, TREE_NODEtag** ppNode);
  TREE_NODEtag* FindNode(const char* path);
  CFile* SeekToEntry(const char* path);
  // From a package (a new buffer; size = bytes read), else the loose file (the buffer
  // grows to the file when smaller; size = the buffer's size).
  BOOL ReadFile(const char* path, std::vector<BYTE>& buffer, DWORD& size);
  // From a package through the reusable buffer, returning the entry size; else the
  // loose file, returning the buffer's size; 0 when neither can be read.
  DWORD ReadFileToBuffer(const char* path, std::vector<BYTE>& buffer);
  // Has the FLK store read its frames from the package that holds the path, in the
  // display's layout; false when none holds it or the frames cannot be read.
  // (Defined with CFlicData.)
  BOOL LoadFlic(CFlicData* data, const char* path);

  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(m_Lock); }

  int GetPackageCount() const { return static_cast<int>(m_apPackage.size()); }
  CZipPackage* GetPackage(int i) const { return m_apPackage.at(i).get(); }
  const std::string& GetPackagePath(int i) const { return m_aPath.at(i); }

 private:
  void Clear();
  BOOL ReadLoose(const char* path, std::vector<BYTE>& buffer);

  std::vector<std::unique_ptr<CZipPackage>> m_apPackage;
  std::vector<std::string> m_aPath;
  // Per package: its path without ".zip" (the prefix a request must start with) and
  // where in a request the inner path starts (past the prefix's last "\").
  std::vector<std::string> m_aPrefix;
  std::vector<std::size_t> m_aInnerStart;
  std::recursive_mutex m_Lock;
};

extern CZipPackageMgr* g_pPackage;

// Splits the text of a package list as the game reads it: text-mode line ends, and
// at most 79 characters per piece, each piece counting as a line.
std::vector<std::string> SplitPackageList(std::string_view text);
