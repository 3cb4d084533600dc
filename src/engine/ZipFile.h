// The ZIP archives in which the game's pictures and animations are packed: single
// disk, stored (uncompressed) entries, and as the last central-directory entry an
// index "res_index.idx" holding the data offset of every entry.
//
// Two ways in: OpenIndexed reads only the end record and the central directory (the
// game's packages are opened so); AttachedFile also reads every local header, for
// editing (rename, comment, date, delete, add files, extract, save with a fresh
// index). Every failure is shown in a message box owned by a settable window.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/WinTypes.h"

constexpr DWORD ZIP_LFH_SIGNATURE = 0x04034B50;
constexpr DWORD ZIP_CDS_SIGNATURE = 0x02014B50;
constexpr DWORD ZIP_EOCD_SIGNATURE = 0x06054B50;
constexpr DWORD ZIP_LFH_SIZE = 30;
constexpr DWORD ZIP_CDS_SIZE = 46;
constexpr DWORD ZIP_EOCD_SIZE = 22;
constexpr DWORD ZIP_MAX_COMMENT = 65535;

// DOS attribute bits in the low byte of the external attributes.
constexpr DWORD ZIP_ATTR_READONLY = 0x01;
constexpr DWORD ZIP_ATTR_HIDDEN = 0x02;
constexpr DWORD ZIP_ATTR_SYSTEM = 0x04;
constexpr DWORD ZIP_ATTR_DIRECTORY = 0x10;
constexpr DWORD ZIP_ATTR_ARCHIVE = 0x20;
// High half of the external attributes of files the writer adds: a regular file
// readable and writable by all.
constexpr DWORD ZIP_ATTR_REGULAR_FILE = 0x81B60000;
constexpr DWORD ZIP_ATTR_INDEX_ENTRY = 0x81B60023;

extern const char* const ZIP_INDEX_NAME;  // "res_index.idx"

// One central-directory entry.
struct ZIP_CDStag {
  DWORD dwSignature = 0;
  BYTE byVersionMadeBy = 0;
  BYTE byHostSystem = 0;
  WORD wVersionNeeded = 0;
  WORD wFlags = 0;
  WORD wMethod = 0;
  WORD wTime = 0;
  WORD wDate = 0;
  DWORD dwCrc = 0;
  DWORD dwCompressedSize = 0;
  DWORD dwUncompressedSize = 0;
  WORD wNameLength = 0;
  WORD wExtraLength = 0;
  WORD wCommentLength = 0;
  WORD wDiskStart = 0;
  WORD wInternalAttr = 0;
  DWORD dwExternalAttr = 0;
  DWORD dwLocalHeaderOffset = 0;
  std::string strName;
  std::vector<BYTE> extra;
  std::string strComment;
};

// One local file header, with the position of the entry's data after it.
struct ZIP_LFHtag {
  DWORD dwSignature = 0;
  WORD wVersion = 0;
  WORD wFlags = 0;
  WORD wMethod = 0;
  WORD wTime = 0;
  WORD wDate = 0;
  DWORD dwCrc = 0;
  DWORD dwCompressedSize = 0;
  DWORD dwUncompressedSize = 0;
  WORD wNameLength = 0;
  WORD wExtraLength = 0;
  std::string strName;
  std::vector<BYTE> extra;
  DWORD dwDataOffset = 0;
};

// The end of central directory record.
struct ZIP_EOCDtag {
  DWORD dwSignature = 0;
  WORD wThisDisk = 0;
  WORD wCDSDisk = 0;
  WORD wEntriesThisDisk = 0;
  WORD wTotalEntries = 0;
  DWORD dwCDSSize = 0;
  DWORD dwCDSOffset = 0;
  WORD wCommentLength = 0;
  std::string strComment;
};

// Reads `size` bytes at `offset` of a file; false when they are not all there (the
// file is never read past its end, and its errors come back as false). `length` is
// the file's length when the caller knows it.
bool ZipReadAt(CFile* file, std::uint64_t offset, void* buffer, std::size_t size,
               std::uint64_t length = UINT64_MAX);

// The standard reflected CRC-32 (polynomial 0xEDB88320); 0 for no bytes.
DWORD ZipCrc32(const void* data, std::size_t size);
DWORD ZipCrc32Update(DWORD crc, const void* data, std::size_t size);  // running form, start at 0

// DOS date and time as ZIP headers carry them.
WORD PackDosDate(int year, int month, int day);
WORD PackDosTime(int hour, int minute, int second);

// Formats into a buffer of 2,040 bytes (longer texts are cut) and shows the text in
// a message box with an OK button.
int ZipMessageBox(HWND owner, const char* caption, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The class library's message box (OK), used for the package layer's plain texts.
int ZipAppMessageBox(HWND owner, const char* text, UINT type = MB_OK);

class CZipFile {
 public:
  CZipFile();
  virtual ~CZipFile();
  CZipFile(const CZipFile&) = delete;
  CZipFile& operator=(const CZipFile&) = delete;

  // Reading.
  BOOL AttachedFile(CFile* pFile);  // plain mode: every local header is read
  BOOL OpenIndexed(CFile* pFile);   // indexed mode: end record and central directory only
  // Indexed mode: the index's data offset (past its own local header) and size.
  BOOL FindIndexEntry(DWORD* pOffset, DWORD* pSize);
  BOOL CheckIndexEntry();
  void SetOwnerWindow(HWND owner) { m_hOwner = owner; }

  int GetEntryCount() const;
  // The fields of entry i that the readers ask for, all at once; a null name for an
  // entry that does not exist.
  struct Fields {
    DWORD dwCompressedSize = 0, dwUncompressedSize = 0, dwExternalAttr = 0, dwLocalHeaderOffset = 0;
    WORD wTime = 0, wDate = 0, wMethod = 0;
    const char* name = nullptr;
    const char* comment = nullptr;
  };
  Fields GetEntryFields(int i) const { return m_bOpened ? EntryFields(i) : Fields{}; }
  const char* GetEntryName(int i) const;
  const char* GetEntryComment(int i) const;
  DWORD GetCompressedSize(int i) const;
  DWORD GetUncompressedSize(int i) const;
  WORD GetEntryMethod(int i) const;  // 0: stored (the only method read)
  BOOL GetEntryDateTime(int i, int* year, int* month, int* day, int* hour, int* minute,
                        int* second) const;
  BOOL IsDirectory(int i) const;
  BOOL GetEntryAttributes(int i, BOOL* dir, BOOL* system, BOOL* readOnly, BOOL* hidden,
                          BOOL* archive) const;
  DWORD GetExternalAttributes(int i) const;
  DWORD GetDataOffset(int i) const;  // from the local header as read (plain mode)
  const char* GetArchiveName() const;
  CFile* GetFile() const { return m_pFile; }
  std::uint64_t GetFileLength() const;
  BOOL IsOpened() const { return m_bOpened; }
  BOOL HasIndex() const { return m_bHasIndex; }
  BOOL IsModified() const { return m_bModified; }
  DWORD GetMaxCompressedSize() const { return m_dwMaxCompressedSize; }

  // Editing; each edit sets the modified flag.
  BOOL SetEntryName(int i, const char* name);
  BOOL SetEntryComment(int i, const char* text);
  BOOL SetEntryDateTime(int i, int year, int month, int day, int hour, int minute, int second);
  BOOL MarkDeleted(int i);
  // The files to add on the next save: one path, or a folder followed by names of
  // files in it.
  void SetAddList(const std::vector<std::string>& list);
  void SetAddFolder(const char* folder);  // null clears
  const std::string& GetAddFolder() const { return m_strAddFolder; }
  BOOL Save(const char* targetPath);
  BOOL ExtractFile(int i, const char* path);

  // Reads `size` bytes at `offset` of the attached file; false when they are not
  // all there.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;

 private:
  struct Output;

  void Reset();
  BOOL check_format();
  BOOL read_eocds();
  BOOL check_zip_format();
  // Parses the central directory: into full records, or (indexed mode) into the
  // compact ones that reading needs.
  BOOL read_cds(bool fullRecords = true);
  BOOL init_cds(std::size_t& pos, ZIP_CDStag& cds, bool copyTexts = true);
  void KeepCompact(const ZIP_CDStag& cds, std::size_t at);
  BOOL read_lfhs();
  BOOL init_lfh(const ZIP_CDStag& cds, ZIP_LFHtag& lfh);
  bool IsIndexEntryAt(int i) const;
  bool EntryInFile(int i) const;
  bool ValidEntry(int i) const { return i >= 0 && i < static_cast<int>(m_aCDS.size()); }
  // The fields of entry i from whichever records were made.
  Fields EntryFields(int i) const;
  int RecordCount() const { return static_cast<int>(m_aCDS.empty() ? m_aCompact.size() : m_aCDS.size()); }

  BOOL AskCreateIndex();
  void MarkReplacedEntries(const std::vector<std::string>& files);
  std::vector<std::string> FilesToAdd() const;
  BOOL CopyKeptEntry(int i, Output& out, bool writeIndex);
  BOOL CheckToAddFile(const std::vector<std::string>& files, Output& out, bool writeIndex);
  BOOL WriteIndexEntry(Output& out);
  BOOL GetLHSWriteBuffer(const ZIP_LFHtag& lfh, std::vector<BYTE>& out);
  BOOL GetNewCDSWriteBuffer(std::vector<BYTE>& out);

  HWND m_hOwner = nullptr;
  CFile* m_pFile = nullptr;  // the caller's; never closed here but by a save over it
  BOOL m_bOpened = FALSE;
  BOOL m_bModified = FALSE;
  std::string m_strIndexName;
  // The central directory as read; an indexed open moves each entry's texts within it.
  std::unique_ptr<BYTE[]> m_pZipCDSBuffer;
  std::size_t m_nZipCDSSize = 0;
  ZIP_EOCDtag m_EOCD;
  std::vector<ZIP_CDStag> m_aCDS;
  // An indexed open keeps compact records instead, with each entry's name and comment
  // in the directory buffer where its fixed fields were, each followed by a NUL: no
  // allocation per entry.
  struct Compact {
    DWORD dwCompressedSize, dwUncompressedSize, dwExternalAttr, dwLocalHeaderOffset;
    WORD wTime, wDate, wMethod;
    std::size_t nameAt, commentAt;
  };
  std::vector<Compact> m_aCompact;
  std::vector<ZIP_LFHtag> m_aLFH;
  ZIP_EOCDtag m_NewEOCD;
  std::vector<ZIP_CDStag> m_aNewCDS;
  std::vector<ZIP_LFHtag> m_aNewLFH;
  std::vector<int> m_aDeleted;
  std::vector<std::string> m_AddList;
  std::string m_strAddFolder;
  BOOL m_bHasIndex = FALSE;
  std::vector<DWORD> m_aIndex;
  DWORD m_dwMaxCompressedSize = 0;
};

// Only stored entries can be read: the bytes of a compressed one (which archivers
// other than the game's tools write) are not its content. A folder entry has none.
bool ZipEntryReadable(const CZipFile::Fields& entry);
// What a refusal of a compressed entry says: "<name> is compressed (method <n>)".
std::string ZipCompressedText(const CZipFile::Fields& entry);
