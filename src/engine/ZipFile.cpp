/*
 * Reads, edits and rewrites ZIP archives in which the last entry may be an index of data offsets.
 * AttachedFile parses the end record, the central directory and the local headers into m_aCDS,
 * m_aLFH and m_aDeleted, which share one numbering; OpenIndexed stops at short records in
 * m_aCompact and so allows no extraction or saving. The accessors see both forms through
 * EntryFields. Edits change the records in memory, and Save builds a complete new archive from
 * them, the kept data and the files to add. The CFile is borrowed and must stay alive while the
 * archive is in use.
 */
#include "engine/ZipFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/LittleEndian.h"
#include "engine/TreeList.h"
#include "platform/Files.h"
#include "platform/System.h"

const char* const ZIP_INDEX_NAME = "res_index.idx";

// ---------------------------------------------------------------------------
// CRC-32, DOS date and time, message boxes

namespace {

// Entry n is what eight shifts make of the byte n under the reflected CRC-32 polynomial. For 128,
// seven shifts bring the set bit down to 1 and the eighth gives 0xEDB88320.
constexpr std::array<DWORD, 256> MakeCrcTable() {
  std::array<DWORD, 256> table{};
  for (DWORD n = 0; n < 256; ++n) {
    DWORD c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<DWORD, 256> kCrcTable = MakeCrcTable();

}  // namespace

// The two inversions allow chaining: the last one is undone when the result comes in as crc for
// the next piece, so two pieces in turn give the CRC of both together. A new sum starts from 0.
// Null or empty data gives crc back unchanged.
DWORD ZipCrc32Update(DWORD crc, const void* data, std::size_t size) {
  if (data == nullptr || size == 0) return crc;
  const auto* p = static_cast<const BYTE*>(data);
  DWORD c = ~crc;
  for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

DWORD ZipCrc32(const void* data, std::size_t size) { return ZipCrc32Update(0, data, size); }

// Seven bits of years since 1980, four of month, five of day: 15 March 2024 is 44, 3 and 15,
// giving 0x586F. Only 1980 to 2107 fit, and the year is not limited here, so the caller must keep
// to that range.
WORD PackDosDate(int year, int month, int day) {
  return static_cast<WORD>(((year - 1980) << 9) | ((month & 15) << 5) | (day & 31));
}

// Seconds are kept in steps of two: 13:45:31 becomes 0x6DAF and reads back as 13:45:30.
WORD PackDosTime(int hour, int minute, int second) {
  return static_cast<WORD>(((hour & 31) << 11) | ((minute & 63) << 5) | ((second / 2) & 31));
}

int ZipMessageBox(HWND owner, const char* caption, const char* format, ...) {
  char text[2040];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return MessageBoxA(owner, text, caption, MB_OK);
}

int ZipAppMessageBox(HWND owner, const char* text, UINT type) {
  return MessageBoxA(owner, text, "", type);
}

// ---------------------------------------------------------------------------
// Little-endian fields of the records

namespace {


void Put8(std::vector<BYTE>& out, BYTE v) { out.push_back(v); }
void Put16(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void PutBytes(std::vector<BYTE>& out, const void* p, std::size_t n) {
  const auto* b = static_cast<const BYTE*>(p);
  out.insert(out.end(), b, b + n);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is defined for unsigned char values and EOF only; a plain char above 127 could
    // arrive negative.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return false;
  }
  return true;
}

// Whether two game paths name the same file (one may be absolute, the other relative).
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const auto full = [&](const std::string& p) {
    return std::filesystem::absolute(plat::ResolvePath(p), ec).lexically_normal();
  };
  return full(a) == full(b);
}

std::string SystemErrorText(int err) { return std::generic_category().message(err); }

// The local time of a file's last write, or now when it cannot be read.
CTime FileWriteTime(const std::string& gamePath) {
  std::error_code ec;
  const auto ft = std::filesystem::last_write_time(plat::ResolvePath(gamePath), ec);
  if (ec) return CTime::GetCurrentTime();
  const auto sys = std::chrono::file_clock::to_sys(ft);
  return CTime(std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count());
}

}  // namespace

// The archive being written: its bytes, and the records of what it holds.
struct CZipFile::Output {
  // Save starts with this empty and writes the archive in order, so its size at any moment is the
  // file offset of whatever is appended next. Header offsets and index values are taken from it
  // that way.
  std::vector<BYTE> bytes;
};

// ---------------------------------------------------------------------------

CZipFile::CZipFile() : m_strIndexName(ZIP_INDEX_NAME) {}

CZipFile::~CZipFile() = default;

// Leaves m_pFile, the add list and m_bModified as they are. The directory buffer and m_aCompact
// must go together, as the compact records hold offsets into that buffer.
void CZipFile::Reset() {
  m_bOpened = FALSE;
  m_bHasIndex = FALSE;
  m_pZipCDSBuffer.reset();
  m_nZipCDSSize = 0;
  m_EOCD = ZIP_EOCDtag{};
  m_aCDS.clear();
  m_aCompact.clear();
  m_aLFH.clear();
  m_aDeleted.clear();
  m_dwMaxCompressedSize = 0;
}

std::uint64_t CZipFile::GetFileLength() const {
  try {
    return m_pFile ? m_pFile->GetLength() : 0;
  } catch (const CException&) {
    return 0;
  }
}

const char* CZipFile::GetArchiveName() const { return m_pFile ? m_pFile->GetFilePath().c_str() : ""; }

bool CZipFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
  return ZipReadAt(m_pFile, offset, buffer, size);
}

// Reads exactly size bytes or returns false, in which case part of the buffer may already be
// filled. UINT64_MAX as length means that the file is asked; a caller who knows the length can
// pass it. The file position is moved and not put back.
bool ZipReadAt(CFile* file, std::uint64_t offset, void* buffer, std::size_t size, std::uint64_t length) {
  if (!file) return false;
  try {
    if (length == UINT64_MAX) length = file->GetLength();
    // Written as a subtraction because offset + size could wrap round. With length 100 and offset
    // 90, ten bytes are left and a size of 20 is refused.
    if (offset > length || size > length - offset) return false;
    if (size == 0) return true;
    if (file->Seek(static_cast<std::int64_t>(offset), CFile::begin) != static_cast<std::int64_t>(offset))
      return false;
    auto* p = static_cast<BYTE*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const UINT chunk = static_cast<UINT>(std::min<std::size_t>(size - done, 0x40000000));
      const UINT got = file->Read(p + done, chunk);
      if (got == 0) return false;
      done += got;
    }
    return true;
  } catch (const CException&) {
    return false;  // a closed file or a failed read
  }
}

// Each step feeds the next: the end record tells where the central directory lies, and its entries
// where the local headers lie. If one fails, all parsed data is dropped. An absent index only
// brings a message and m_bHasIndex FALSE; the archive still opens. Pending additions are cleared
// only on success.
BOOL CZipFile::AttachedFile(CFile* pFile) {
  if (pFile == nullptr) {
    ZipMessageBox(m_hOwner, "CZipFile Error", "AttachedFile:\nCan't attach with a null *CFile! ;(");
    return FALSE;
  }
  Reset();
  m_pFile = pFile;
  if (!check_format() || !read_eocds() || !read_cds() || !read_lfhs()) {
    Reset();
    return FALSE;
  }
  m_bOpened = TRUE;
  m_bHasIndex = CheckIndexEntry();
  m_AddList.clear();
  m_bModified = FALSE;
  return m_bOpened;
}

// Saves a read at each entry's place in the file by leaving out the local headers. m_aLFH and
// m_aDeleted therefore stay empty: GetDataOffset gives 0 and MarkDeleted refuses. Data offsets
// have to come from the index, which FindIndexEntry locates.
BOOL CZipFile::OpenIndexed(CFile* pFile) {
  Reset();
  m_pFile = pFile;
  if (!check_format() || !read_eocds() || !read_cds(false)) {
    Reset();
    return FALSE;
  }
  m_bOpened = TRUE;
  return m_bOpened;
}

BOOL CZipFile::check_format() {
  if (m_pFile == nullptr) {
    ZipMessageBox(m_hOwner, "Fatal Error!", "check_zip_format:\nThe CFile pointer is NULL!");
    return FALSE;
  }
  BYTE sig[4];
  // The file must begin with a local header, so an archive with something in front of it, or with
  // no entries at all, is refused here.
  if (!ReadAt(0, sig, 4) || Get32(sig) != ZIP_LFH_SIGNATURE) {
    ZipMessageBox(m_hOwner, "Error",
                  "\tcheck_format:\n\nThe %s file format is Unkowned!\nMaybe isn't zip format or this "
                  "file is corrupted",
                  GetArchiveName());
    return FALSE;
  }
  return TRUE;
}

// The end record is found by stepping back from 22 bytes before the end, over at
// most the largest archive comment.
BOOL CZipFile::read_eocds() {
  if (m_pFile == nullptr) {
    ZipMessageBox(m_hOwner, "Fatal Error!", "read_eocds:\n\nThe CFile pointer is NULL!");
    return FALSE;
  }
  const std::uint64_t length = m_pFile->GetLength();
  std::uint64_t found = UINT64_MAX;
  std::vector<BYTE> tail;
  std::uint64_t tailStart = 0;
  if (length >= ZIP_EOCD_SIZE) {
    const std::uint64_t lowest = length > ZIP_EOCD_SIZE + ZIP_MAX_COMMENT ? length - ZIP_EOCD_SIZE - ZIP_MAX_COMMENT : 0;
    tailStart = lowest;
    tail.resize(static_cast<std::size_t>(length - lowest));
    if (ReadAt(lowest, tail.data(), tail.size())) {
      // The test compares first and then steps down: in a file of 1000 bytes the first position
      // tried is 978 and the last is lowest itself, and the unsigned pos cannot slip below 0
      // inside the body. Going backwards takes the last signature in the file.
      for (std::uint64_t pos = length - ZIP_EOCD_SIZE + 1; pos-- > lowest;) {
        if (Get32(&tail[pos - lowest]) == ZIP_EOCD_SIGNATURE) {
          found = pos;
          break;
        }
      }
    }
  }
  if (found == UINT64_MAX) {
    ZipMessageBox(m_hOwner, "Error", "This file maybe has been damaged!\n\tCan't open this file;(");
    return FALSE;
  }
  const BYTE* p = &tail[found - tailStart];
  m_EOCD.dwSignature = Get32(p);
  m_EOCD.wThisDisk = Get16(p + 4);
  m_EOCD.wCDSDisk = Get16(p + 6);
  m_EOCD.wEntriesThisDisk = Get16(p + 8);
  m_EOCD.wTotalEntries = Get16(p + 10);
  m_EOCD.dwCDSSize = Get32(p + 12);
  m_EOCD.dwCDSOffset = Get32(p + 16);
  m_EOCD.wCommentLength = Get16(p + 20);
  // The comment is only kept; a length past the end keeps what is there.
  const std::size_t commentAt = static_cast<std::size_t>(found - tailStart) + ZIP_EOCD_SIZE;
  const std::size_t commentLen = std::min<std::size_t>(m_EOCD.wCommentLength, tail.size() - commentAt);
  m_EOCD.strComment.assign(reinterpret_cast<const char*>(tail.data()) + commentAt, commentLen);
  if (m_EOCD.dwSignature != ZIP_EOCD_SIGNATURE) {
    ZipMessageBox(m_hOwner, "Error", "The END OF CENTRAL DIR STRUCTURE is error!");
    return FALSE;
  }
  return check_zip_format();
}

// Split archives are refused, and so are empty ones and those whose two counts differ, so read_cds
// can rely on at least one entry.
BOOL CZipFile::check_zip_format() {
  if (m_EOCD.wThisDisk != 0 || m_EOCD.wCDSDisk != 0) {
    ZipMessageBox(m_hOwner, "Unsupported Zip Format",
                  "\tcheck_zip_format:\n\nThe %s's format is multiple disk format!", GetArchiveName());
    return FALSE;
  }
  if (m_EOCD.wEntriesThisDisk == 0 || m_EOCD.wTotalEntries == 0 ||
      m_EOCD.wEntriesThisDisk != m_EOCD.wTotalEntries) {
    ZipMessageBox(m_hOwner, "Error",
                  "\tcheck_zip_format:\n\nThe %s's total number entries in central dir (ECEN)\nor total "
                  "number of entries in central dir on this disk (ENUM)\nis error!",
                  GetArchiveName());
    return FALSE;
  }
  return TRUE;
}

// Reads the central directory whole and parses it; its entries must fill it exactly.
BOOL CZipFile::read_cds(bool fullRecords) {
  const DWORD size = m_EOCD.dwCDSSize;
  auto sizeError = [&] {
    ZipMessageBox(m_hOwner, "Fatal error!", "ptr_buffer != &m_pZipCDSBuffer[%d]!", static_cast<int>(size));
    return FALSE;
  };
  // A directory recorded past the end of the file cannot be what it says.
  if (static_cast<std::uint64_t>(m_EOCD.dwCDSOffset) + size > GetFileLength()) return sizeError();
  // Read over whole or the open fails: it needs no clearing first.
  m_pZipCDSBuffer = std::make_unique_for_overwrite<BYTE[]>(size);
  m_nZipCDSSize = size;
  if (!ReadAt(m_EOCD.dwCDSOffset, m_pZipCDSBuffer.get(), size)) return sizeError();

  const int count = m_EOCD.wTotalEntries;
  // An entry takes at least its 46 fixed bytes, so a directory of 460 bytes holds ten at most. A
  // count of 60000 in the end record then sets up 11 records instead of 60000, and the loop below
  // fails.
  const std::size_t fit = std::min<std::size_t>(count, size / ZIP_CDS_SIZE + 1);
  m_aCDS.clear();
  m_aCompact.clear();
  if (fullRecords)
    m_aCDS.resize(fit);
  else
    m_aCompact.reserve(fit);
  // Without fullRecords this one record is refilled for each entry, and KeepCompact saves from it
  // what the accessors need.
  ZIP_CDStag scratch;
  std::size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    if (i >= static_cast<int>(fit)) return sizeError();  // more entries than could fit
    if (pos + ZIP_CDS_SIZE > size) return sizeError();
    const std::size_t at = pos;
    ZIP_CDStag& c = fullRecords ? m_aCDS[i] : scratch;
    if (!init_cds(pos, c, fullRecords)) return FALSE;
    if (pos > size) return sizeError();
    // Comes after both the parse and the overrun check, because it moves the texts within the
    // buffer and overwrites the entry's fields.
    if (!fullRecords) KeepCompact(c, at);
  }
  if (pos != size) return sizeError();
  if (fullRecords) m_aCDS.resize(count);
  return TRUE;
}

// The entry's fields are in c by now, so its name and comment move to where the fields
// were, each followed by a NUL: two texts and two NULs take less than the 46 bytes of
// fields, the texts and the extra field between them did.
void CZipFile::KeepCompact(const ZIP_CDStag& c, std::size_t at) {
  BYTE* entry = m_pZipCDSBuffer.get() + at;
  const std::size_t name = c.wNameLength, comment = c.wCommentLength;
  // The name must move first, as the comment's new place can cover the name's old one; memmove is
  // needed because a name longer than 46 bytes overlaps its own new place. With the entry at 100,
  // an 8-byte name goes to 100..107, its NUL to 108 and the comment to 109.
  std::memmove(entry, entry + ZIP_CDS_SIZE, name);
  entry[name] = 0;
  std::memmove(entry + name + 1, entry + ZIP_CDS_SIZE + name + c.wExtraLength, comment);
  entry[name + 1 + comment] = 0;
  m_aCompact.push_back(Compact{c.dwCompressedSize, c.dwUncompressedSize, c.dwExternalAttr, c.dwLocalHeaderOffset,
                               c.wTime, c.wDate, c.wMethod, at, at + name + 1});
}

// Full records win when there are any; compact ones serve an archive from OpenIndexed. For an
// index out of range f stays as constructed, and callers take a null name to mean no entry. The
// name and comment point into the records or the directory buffer, so they last no longer than the
// next edit of the entry or the next open.
CZipFile::Fields CZipFile::EntryFields(int i) const {
  Fields f;
  if (i >= 0 && i < static_cast<int>(m_aCDS.size())) {
    const ZIP_CDStag& c = m_aCDS[i];
    f = Fields{c.dwCompressedSize, c.dwUncompressedSize, c.dwExternalAttr, c.dwLocalHeaderOffset, c.wTime, c.wDate,
               c.wMethod, c.strName.c_str(), c.strComment.c_str()};
  } else if (m_aCDS.empty() && i >= 0 && i < static_cast<int>(m_aCompact.size())) {
    const Compact& k = m_aCompact[i];
    const char* texts = reinterpret_cast<const char*>(m_pZipCDSBuffer.get());
    f = Fields{k.dwCompressedSize, k.dwUncompressedSize, k.dwExternalAttr, k.dwLocalHeaderOffset, k.wTime, k.wDate,
               k.wMethod, texts + k.nameAt, texts + k.commentAt};
  }
  return f;
}

// Parses the entry at pos, where the caller guarantees 46 readable bytes, and moves pos behind it:
// a 12-byte name with no extra field or comment moves it by 58. When the texts run past the
// buffer, pos still moves and TRUE comes back with the texts uncopied; read_cds then compares pos
// with the size and fails.
BOOL CZipFile::init_cds(std::size_t& pos, ZIP_CDStag& c, bool copyTexts) {
  const BYTE* p = m_pZipCDSBuffer.get() + pos;
  c.dwSignature = Get32(p);
  if (c.dwSignature != ZIP_CDS_SIGNATURE) {
    ZipMessageBox(m_hOwner, "Error", "CZipFile::init_cds:\nCentral file header signature != 0x02014B50");
    return FALSE;
  }
  c.byVersionMadeBy = p[4];
  c.byHostSystem = p[5];
  c.wVersionNeeded = Get16(p + 6);
  c.wFlags = Get16(p + 8);
  c.wMethod = Get16(p + 10);
  c.wTime = Get16(p + 12);
  c.wDate = Get16(p + 14);
  c.dwCrc = Get32(p + 16);
  c.dwCompressedSize = Get32(p + 20);
  c.dwUncompressedSize = Get32(p + 24);
  c.wNameLength = Get16(p + 28);
  c.wExtraLength = Get16(p + 30);
  c.wCommentLength = Get16(p + 32);
  c.wDiskStart = Get16(p + 34);
  c.wInternalAttr = Get16(p + 36);
  c.dwExternalAttr = Get32(p + 38);
  c.dwLocalHeaderOffset = Get32(p + 42);
  if (c.wNameLength == 0) {
    ZipMessageBox(m_hOwner, "Error", "CZipFile::init_cds:\nFile name is NULL !");
    return FALSE;
  }
  const std::size_t variable = std::size_t{c.wNameLength} + c.wExtraLength + c.wCommentLength;
  pos += ZIP_CDS_SIZE + variable;
  if (pos > m_nZipCDSSize) return TRUE;  // the caller reports the overrun
  m_dwMaxCompressedSize = std::max(m_dwMaxCompressedSize, c.dwCompressedSize);
  if (!copyTexts) return TRUE;
  const char* s = reinterpret_cast<const char*>(p + ZIP_CDS_SIZE);
  c.strName.assign(s, c.wNameLength);
  c.extra.assign(p + ZIP_CDS_SIZE + c.wNameLength, p + ZIP_CDS_SIZE + c.wNameLength + c.wExtraLength);
  c.strComment.assign(s + c.wNameLength + c.wExtraLength, c.wCommentLength);
  return TRUE;
}

BOOL CZipFile::read_lfhs() {
  m_aLFH.assign(m_aCDS.size(), ZIP_LFHtag{});
  for (std::size_t i = 0; i < m_aCDS.size(); ++i)
    if (!init_lfh(m_aCDS[i], m_aLFH[i])) return FALSE;
  m_aDeleted.assign(m_aCDS.size(), 0);
  return TRUE;
}

// The entry's data starts after the local header's own name and extra field, which
// other writers may make differ from the central directory's.
BOOL CZipFile::init_lfh(const ZIP_CDStag& c, ZIP_LFHtag& l) {
  BYTE h[ZIP_LFH_SIZE];
  const std::uint64_t at = c.dwLocalHeaderOffset;
  auto badSignature = [&] {
    ZipMessageBox(m_hOwner, "Error!", "CZipFile::init_lfh:\nLocal File Header Signature != 0x04034B50h !");
    return FALSE;
  };
  if (!ReadAt(at, h, sizeof h)) return badSignature();
  l.dwSignature = Get32(h);
  if (l.dwSignature != ZIP_LFH_SIGNATURE) return badSignature();
  l.wVersion = Get16(h + 4);
  l.wFlags = Get16(h + 6);
  l.wMethod = Get16(h + 8);
  l.wTime = Get16(h + 10);
  l.wDate = Get16(h + 12);
  l.dwCrc = Get32(h + 14);
  l.dwCompressedSize = Get32(h + 18);
  l.dwUncompressedSize = Get32(h + 22);
  l.wNameLength = Get16(h + 26);
  l.wExtraLength = Get16(h + 28);
  if (l.wNameLength == 0) {
    ZipMessageBox(m_hOwner, "Error", "CZipFile::init_lfh:\nFile name is NULL !");
    return FALSE;
  }
  std::vector<BYTE> rest(std::size_t{l.wNameLength} + l.wExtraLength);
  if (!ReadAt(at + ZIP_LFH_SIZE, rest.data(), rest.size())) return badSignature();
  l.strName.assign(reinterpret_cast<const char*>(rest.data()), l.wNameLength);
  l.extra.assign(rest.begin() + l.wNameLength, rest.end());
  // With the header at 1000, an 8-byte name and 4 extra bytes the data starts at 1042. An offset
  // too large for 32 bits is held at the top value instead of wrapping round to a low one.
  const std::uint64_t dataOffset = at + ZIP_LFH_SIZE + rest.size();
  l.dwDataOffset = static_cast<DWORD>(std::min<std::uint64_t>(dataOffset, 0xFFFFFFFFu));
  return TRUE;
}

// The index is the last central entry, named "res_index.idx" (any case), holding one
// 32-bit offset per entry.
bool CZipFile::IsIndexEntryAt(int i) const {
  // The size test ties the index to this directory: it has one value for each entry, its own
  // included, so 3 files and the index make 4 entries and 16 bytes. An index of another length
  // does not count as one.
  if (i < 0 || i != RecordCount() - 1) return false;
  const Fields c = EntryFields(i);
  return c.name && EqualNoCase(c.name, m_strIndexName) &&
         c.dwCompressedSize == 4u * static_cast<DWORD>(m_EOCD.wTotalEntries);
}

// The index's data starts after its local header's own name and extra field: other
// archivers write a local extra field that differs from the central directory's.
BOOL CZipFile::FindIndexEntry(DWORD* pOffset, DWORD* pSize) {
  // Reads the local header from the file instead of using m_aLFH, which is empty after
  // OpenIndexed, so both kinds of open can use this. The outputs may be null and are set only on
  // success.
  const int last = RecordCount() - 1;
  BYTE h[ZIP_LFH_SIZE];
  if (!m_bOpened || !IsIndexEntryAt(last) || !ReadAt(EntryFields(last).dwLocalHeaderOffset, h, sizeof h) ||
      Get32(h) != ZIP_LFH_SIGNATURE) {
    ZipAppMessageBox(m_hOwner, "Can't find the INDEX file of the package!");
    return FALSE;
  }
  const Fields c = EntryFields(last);
  const std::uint64_t offset = std::uint64_t{c.dwLocalHeaderOffset} + ZIP_LFH_SIZE + Get16(h + 26) + Get16(h + 28);
  if (pOffset) *pOffset = static_cast<DWORD>(std::min<std::uint64_t>(offset, 0xFFFFFFFFu));
  if (pSize) *pSize = c.dwCompressedSize;
  return TRUE;
}

BOOL CZipFile::CheckIndexEntry() {
  if (IsIndexEntryAt(RecordCount() - 1)) return TRUE;
  ZipMessageBox(m_hOwner, "Error", "%s%s%s%s", "Can't find the INDEX file in this package!\n\n",
                "Maybe the package has not include it, or the package\n",
                "has been modified by other application.\n\n", "You could use SAVE command to creat it.");
  return FALSE;
}

// ---------------------------------------------------------------------------
// Entry accessors

int CZipFile::GetEntryCount() const { return m_bOpened ? m_EOCD.wTotalEntries : 0; }

const char* CZipFile::GetEntryName(int i) const { return m_bOpened ? EntryFields(i).name : nullptr; }

const char* CZipFile::GetEntryComment(int i) const { return m_bOpened ? EntryFields(i).comment : nullptr; }

DWORD CZipFile::GetCompressedSize(int i) const { return m_bOpened ? EntryFields(i).dwCompressedSize : 0; }

DWORD CZipFile::GetUncompressedSize(int i) const { return m_bOpened ? EntryFields(i).dwUncompressedSize : 0; }

WORD CZipFile::GetEntryMethod(int i) const { return m_bOpened ? EntryFields(i).wMethod : 0; }

// Undoes PackDosDate and PackDosTime: the date 0x586F gives 2024, 3 and 15. Seconds come back
// even. Null outputs are skipped, and on FALSE none is written.
BOOL CZipFile::GetEntryDateTime(int i, int* year, int* month, int* day, int* hour, int* minute,
                                int* second) const {
  const Fields f = EntryFields(i);
  if (!m_bOpened || !f.name) return FALSE;
  const WORD d = f.wDate, t = f.wTime;
  if (year) *year = (d >> 9) + 1980;
  if (month) *month = (d >> 5) & 15;
  if (day) *day = d & 31;
  if (hour) *hour = t >> 11;
  if (minute) *minute = (t >> 5) & 63;
  if (second) *second = (t & 31) * 2;
  return TRUE;
}

BOOL CZipFile::IsDirectory(int i) const { return (EntryFields(i).dwExternalAttr & ZIP_ATTR_DIRECTORY) != 0; }

DWORD CZipFile::GetExternalAttributes(int i) const { return m_bOpened ? EntryFields(i).dwExternalAttr : 0; }

BOOL CZipFile::GetEntryAttributes(int i, BOOL* dir, BOOL* system, BOOL* readOnly, BOOL* hidden,
                                  BOOL* archive) const {
  const Fields f = EntryFields(i);
  if (!m_bOpened || !f.name) return FALSE;
  const DWORD a = f.dwExternalAttr;
  if (dir) *dir = (a & ZIP_ATTR_DIRECTORY) != 0;
  if (system) *system = (a & ZIP_ATTR_SYSTEM) != 0;
  if (readOnly) *readOnly = (a & ZIP_ATTR_READONLY) != 0;
  if (hidden) *hidden = (a & ZIP_ATTR_HIDDEN) != 0;
  if (archive) *archive = (a & ZIP_ATTR_ARCHIVE) != 0;
  return TRUE;
}

// 0 stands for no offset, which is unambiguous because data follows a header of at least 30 bytes.
DWORD CZipFile::GetDataOffset(int i) const {
  return m_bOpened && i >= 0 && i < static_cast<int>(m_aLFH.size()) ? m_aLFH[i].dwDataOffset : 0;
}

// ---------------------------------------------------------------------------
// Editing

BOOL CZipFile::SetEntryName(int i, const char* name) {
  if (!ValidEntry(i)) return FALSE;
  const std::string s = name ? name : "";
  const WORD len = static_cast<WORD>(std::min<std::size_t>(s.size(), 0xFFFF));
  // The name is held in both records, which Save writes separately, so both must change together.
  // The length fields have 16 bits, hence the cut at 65535. An empty name is taken here, but Save
  // then fails in GetLHSWriteBuffer unless the entry is deleted.
  m_aCDS[i].strName = s.substr(0, len);
  m_aCDS[i].wNameLength = len;
  if (i < static_cast<int>(m_aLFH.size())) {
    m_aLFH[i].strName = s.substr(0, len);
    m_aLFH[i].wNameLength = len;
  }
  m_bModified = TRUE;
  return TRUE;
}

// A local header has no comment field, so only the central record changes.
BOOL CZipFile::SetEntryComment(int i, const char* text) {
  if (!ValidEntry(i)) return FALSE;
  const std::string s = text ? text : "";
  m_aCDS[i].strComment = s.substr(0, 0xFFFF);
  m_aCDS[i].wCommentLength = static_cast<WORD>(m_aCDS[i].strComment.size());
  m_bModified = TRUE;
  return TRUE;
}

BOOL CZipFile::SetEntryDateTime(int i, int year, int month, int day, int hour, int minute, int second) {
  if (!ValidEntry(i)) return FALSE;
  m_aCDS[i].wDate = PackDosDate(year, month, day);
  m_aCDS[i].wTime = PackDosTime(hour, minute, second);
  if (i < static_cast<int>(m_aLFH.size())) {
    m_aLFH[i].wDate = m_aCDS[i].wDate;
    m_aLFH[i].wTime = m_aCDS[i].wTime;
  }
  m_bModified = TRUE;
  return TRUE;
}

// Only sets a flag: the entry keeps its number and the accessors still show it, so indexes held by
// a caller stay good. Save leaves it out.
BOOL CZipFile::MarkDeleted(int i) {
  if (i < 0 || i >= static_cast<int>(m_aDeleted.size())) return FALSE;
  m_aDeleted[i] = 1;
  m_bModified = TRUE;
  return TRUE;
}

void CZipFile::SetAddList(const std::vector<std::string>& list) {
  m_AddList = list;
  m_bModified = TRUE;
}

// ZIP names use forward slashes: "ui\icons" becomes "ui/icons/", ready to be put in front of a
// file name. Null or empty text puts the files at the top level.
void CZipFile::SetAddFolder(const char* folder) {
  m_bModified = TRUE;
  if (folder == nullptr) {
    m_strAddFolder.clear();
    return;
  }
  std::string f(folder);
  std::replace(f.begin(), f.end(), '\\', '/');
  if (f.size() > 2046) f.resize(2046);  // room for the trailing "/" in 2,047 characters
  if (!f.empty() && f.back() != '/') f += '/';
  m_strAddFolder = f;
}

// An entry's stored bytes must lie inside the file before a buffer is made for them.
bool CZipFile::EntryInFile(int i) const {
  // Added in 64 bits: offset 0xFFFFFFF0 and size 0x20 would wrap to 0x10 in 32 and pass. The index
  // i is not checked here, so callers do it first.
  return std::uint64_t{m_aLFH[i].dwDataOffset} + m_aCDS[i].dwCompressedSize <= GetFileLength();
}

// Method 0 is stored data, which needs no decoder. A directory entry passes whatever its method
// says.
bool ZipEntryReadable(const CZipFile::Fields& entry) {
  return entry.wMethod == 0 || (entry.dwExternalAttr & ZIP_ATTR_DIRECTORY) != 0;
}

std::string ZipCompressedText(const CZipFile::Fields& entry) {
  return std::string(entry.name ? entry.name : "") + " is compressed (method " + std::to_string(entry.wMethod) + ")";
}

// Reads the whole entry before it touches path, so a failed read leaves a file already there as it
// was. Compressed entries are refused with a message.
BOOL CZipFile::ExtractFile(int i, const char* path) {
  if (!m_bOpened || i < 0 || i >= static_cast<int>(m_aLFH.size()) || path == nullptr || !EntryInFile(i))
    return FALSE;
  const Fields entry = EntryFields(i);
  if (!ZipEntryReadable(entry)) {
    ZipAppMessageBox(m_hOwner, ("ExtractFile ERROR:\n" + ZipCompressedText(entry) + ", not extracted.").c_str());
    return FALSE;
  }
  std::vector<BYTE> data;
  try {
    data.resize(m_aCDS[i].dwCompressedSize);
  } catch (const std::bad_alloc&) {
    ZipAppMessageBox(m_hOwner, "ExtractFile ERROR:\nCan't VirtualAlloc() for copy data buffer!");
    return FALSE;
  }
  if (!ReadAt(m_aLFH[i].dwDataOffset, data.data(), data.size())) return FALSE;
  return plat::WriteFileAtomic(path, data) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Saving

std::vector<std::string> CZipFile::FilesToAdd() const {
  std::vector<std::string> files;
  if (m_AddList.empty()) return files;
  // With two or more items the first may be a folder and the rest names in it: "art", "a.bmp",
  // "b.bmp" gives "art\a.bmp" and "art\b.bmp". A folder standing alone goes through the other
  // branch, and CheckToAddFile passes over it.
  if (m_AddList.size() > 1 && plat::DirectoryExists(m_AddList[0])) {
    std::string folder = m_AddList[0];
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    for (std::size_t i = 1; i < m_AddList.size(); ++i)
      if (!m_AddList[i].empty()) files.push_back(folder + m_AddList[i]);
  } else {
    for (const std::string& f : m_AddList)
      if (!f.empty()) files.push_back(f);
  }
  return files;
}

// Asks only when no undeleted entry has the index's name. One found anywhere in the directory, not
// just at the end, is marked deleted and TRUE returned, because WriteIndexEntry will make a new
// one. Save must therefore call this before it copies the kept entries.
BOOL CZipFile::AskCreateIndex() {
  for (std::size_t i = 0; i < m_aCDS.size(); ++i) {
    if (!m_aDeleted[i] && EqualNoCase(m_aCDS[i].strName, m_strIndexName)) {
      m_aDeleted[i] = 1;
      return TRUE;
    }
  }
  return MessageBoxA(m_hOwner,
                     "The index file of this package don't exist.\nWould you want to create a index file "
                     "for this package?",
                     "Saving File - Attention", MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

void CZipFile::MarkReplacedEntries(const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    // Must build the name just as CheckToAddFile does, or an old entry would stay beside the added
    // one of the same name. Case is ignored, so "ui/Logo.bmp" displaces "UI/logo.bmp".
    const std::string name = m_strAddFolder + GetFileNamePart(f.c_str());
    for (std::size_t i = 0; i < m_aCDS.size(); ++i)
      if (!m_aDeleted[i] && EqualNoCase(m_aCDS[i].strName, name)) m_aDeleted[i] = 1;
  }
}

// Lengths are taken from the texts and not from the record's length fields, so the header agrees
// with the bytes that follow it. The empty-name test comes first, so a failure appends nothing.
BOOL CZipFile::GetLHSWriteBuffer(const ZIP_LFHtag& l, std::vector<BYTE>& out) {
  if (l.strName.empty()) {
    ZipMessageBox(m_hOwner, "Error", "CZipFile::GetLHSWriteBuffer:\nFile name is NULL !");
    return FALSE;
  }
  Put32(out, ZIP_LFH_SIGNATURE);
  Put16(out, l.wVersion);
  Put16(out, l.wFlags);
  Put16(out, l.wMethod);
  Put16(out, l.wTime);
  Put16(out, l.wDate);
  Put32(out, l.dwCrc);
  Put32(out, l.dwCompressedSize);
  Put32(out, l.dwUncompressedSize);
  Put16(out, static_cast<WORD>(l.strName.size()));
  Put16(out, static_cast<WORD>(l.extra.size()));
  PutBytes(out, l.strName.data(), l.strName.size());
  PutBytes(out, l.extra.data(), l.extra.size());
  return TRUE;
}

// Follows the order of m_aNewCDS, in which the index comes last as IsIndexEntryAt expects. The
// fields must keep the places that init_cds reads, such as the local header offset at byte 42. A
// failure may leave earlier entries in out, so the caller has to drop it.
BOOL CZipFile::GetNewCDSWriteBuffer(std::vector<BYTE>& out) {
  for (const ZIP_CDStag& c : m_aNewCDS) {
    if (c.strName.empty()) {
      ZipMessageBox(m_hOwner, "Error", "CZipFile::GetNewCDSWriteBuffer:\nFile name is NULL !");
      return FALSE;
    }
    Put32(out, ZIP_CDS_SIGNATURE);
    Put8(out, c.byVersionMadeBy);
    Put8(out, c.byHostSystem);
    Put16(out, c.wVersionNeeded);
    Put16(out, c.wFlags);
    Put16(out, c.wMethod);
    Put16(out, c.wTime);
    Put16(out, c.wDate);
    Put32(out, c.dwCrc);
    Put32(out, c.dwCompressedSize);
    Put32(out, c.dwUncompressedSize);
    Put16(out, static_cast<WORD>(c.strName.size()));
    Put16(out, static_cast<WORD>(c.extra.size()));
    Put16(out, static_cast<WORD>(c.strComment.size()));
    Put16(out, c.wDiskStart);
    Put16(out, c.wInternalAttr);
    Put32(out, c.dwExternalAttr);
    Put32(out, c.dwLocalHeaderOffset);
    PutBytes(out, c.strName.data(), c.strName.size());
    PutBytes(out, c.extra.data(), c.extra.size());
    PutBytes(out, c.strComment.data(), c.strComment.size());
  }
  return TRUE;
}

BOOL CZipFile::CopyKeptEntry(int i, Output& out, bool writeIndex) {
  if (!EntryInFile(i)) return FALSE;
  std::vector<BYTE> data(m_aCDS[i].dwCompressedSize);
  if (!ReadAt(m_aLFH[i].dwDataOffset, data.data(), data.size())) return FALSE;  // entry past the end
  // Copies, so that m_aCDS and m_aLFH still describe the open file if the save fails later.
  ZIP_CDStag c = m_aCDS[i];
  ZIP_LFHtag l = m_aLFH[i];
  c.dwCrc = l.dwCrc = ZipCrc32(data.data(), data.size());
  c.dwLocalHeaderOffset = static_cast<DWORD>(out.bytes.size());
  if (!GetLHSWriteBuffer(l, out.bytes)) return FALSE;
  // The directory records where the header starts and the index where the data starts: a first
  // entry with a 5-byte name and no extra field has 0 in one and 35 in the other.
  if (writeIndex) m_aIndex.push_back(static_cast<DWORD>(out.bytes.size()));
  PutBytes(out.bytes, data.data(), data.size());
  m_aNewCDS.push_back(std::move(c));
  m_aNewLFH.push_back(std::move(l));
  return TRUE;
}

// A folder is passed over silently; a file that is absent, unreadable or empty is reported and
// left out. Neither stops the save, so TRUE does not mean that each file went in. FALSE comes only
// from a header that cannot be written.
BOOL CZipFile::CheckToAddFile(const std::vector<std::string>& files, Output& out, bool writeIndex) {
  for (const std::string& path : files) {
    if (plat::DirectoryExists(path)) continue;
    if (!plat::FileExists(path)) {
      const std::string text = SystemErrorText(ENOENT) + "\n" + path;
      MessageBoxA(m_hOwner, text.c_str(), "GetFileAttributes Error", MB_OK);
      continue;
    }
    std::vector<BYTE> data;
    if (!plat::ReadWholeFile(path, data) || data.size() > 0xFFFFFFFFu) {
      MessageBoxA(m_hOwner, SystemErrorText(errno ? errno : EIO).c_str(), "Error", MB_OK);
      const std::string text = "Can't open file:" + path + ".\nThis file will be skiped.";
      MessageBoxA(m_hOwner, text.c_str(), "Error", MB_OK);
      continue;
    }
    if (data.empty()) {
      const std::string text = "The size of " + path + " is 0 Byte." + ".\nThis file will be skiped.";
      MessageBoxA(m_hOwner, text.c_str(), "Error", MB_OK);
      continue;
    }
    const CTime t = FileWriteTime(path);
    DWORD dos = ZIP_ATTR_ARCHIVE;
    if (plat::IsReadOnly(path)) dos |= ZIP_ATTR_READONLY;

    ZIP_LFHtag l;
    l.dwSignature = ZIP_LFH_SIGNATURE;
    l.wVersion = 10;
    l.wDate = PackDosDate(t.GetYear(), t.GetMonth(), t.GetDay());
    l.wTime = PackDosTime(t.GetHour(), t.GetMinute(), t.GetSecond());
    l.dwCrc = ZipCrc32(data.data(), data.size());
    l.dwCompressedSize = l.dwUncompressedSize = static_cast<DWORD>(data.size());
    l.strName = (m_strAddFolder + GetFileNamePart(path.c_str())).substr(0, 0xFFFF);
    l.wNameLength = static_cast<WORD>(l.strName.size());

    ZIP_CDStag c;
    c.dwSignature = ZIP_CDS_SIGNATURE;
    c.byVersionMadeBy = 10;
    c.wVersionNeeded = 10;
    c.wTime = l.wTime;
    c.wDate = l.wDate;
    c.dwCrc = l.dwCrc;
    c.dwCompressedSize = c.dwUncompressedSize = l.dwCompressedSize;
    c.strName = l.strName;
    c.wNameLength = l.wNameLength;
    c.dwExternalAttr = ZIP_ATTR_REGULAR_FILE | dos;
    c.dwLocalHeaderOffset = static_cast<DWORD>(out.bytes.size());

    if (!GetLHSWriteBuffer(l, out.bytes)) return FALSE;
    if (writeIndex) m_aIndex.push_back(static_cast<DWORD>(out.bytes.size()));
    PutBytes(out.bytes, data.data(), data.size());
    m_aNewCDS.push_back(std::move(c));
    m_aNewLFH.push_back(std::move(l));
  }
  return TRUE;
}

// Has to run after all other entries are in, since the number of new records fixes the index's
// size. m_aIndex holds one value for each of them, and one more is added below for the index
// itself: three files give 16 bytes.
BOOL CZipFile::WriteIndexEntry(Output& out) {
  const CTime now = CTime::GetCurrentTime();
  const DWORD size = 4u * static_cast<DWORD>(m_aNewCDS.size() + 1);
  ZIP_LFHtag l;
  l.dwSignature = ZIP_LFH_SIGNATURE;
  l.wVersion = 10;
  l.wDate = PackDosDate(now.GetYear(), now.GetMonth(), now.GetDay());
  l.wTime = PackDosTime(now.GetHour(), now.GetMinute(), now.GetSecond());
  l.dwCompressedSize = l.dwUncompressedSize = size;
  l.strName = m_strIndexName;
  l.wNameLength = static_cast<WORD>(l.strName.size());

  const DWORD headerAt = static_cast<DWORD>(out.bytes.size());
  if (!GetLHSWriteBuffer(l, out.bytes)) return FALSE;
  // The index holds its own data offset, known only once the header is written, and the header
  // holds the CRC of the index. So the header goes out twice: the first gives the offset, the
  // second, of the same length, has the CRC. Under a 13-letter name a header at 500 puts 543 in
  // the index.
  m_aIndex.push_back(static_cast<DWORD>(out.bytes.size()));
  std::vector<BYTE> values;
  for (DWORD v : m_aIndex) Put32(values, v);
  l.dwCrc = ZipCrc32(values.data(), values.size());
  out.bytes.resize(headerAt);  // the header again, now with its CRC
  GetLHSWriteBuffer(l, out.bytes);
  PutBytes(out.bytes, values.data(), values.size());

  ZIP_CDStag c;
  c.dwSignature = ZIP_CDS_SIGNATURE;
  c.byVersionMadeBy = 10;
  c.wVersionNeeded = 10;
  c.wTime = l.wTime;
  c.wDate = l.wDate;
  c.dwCrc = l.dwCrc;
  c.dwCompressedSize = c.dwUncompressedSize = size;
  c.strName = l.strName;
  c.wNameLength = l.wNameLength;
  c.dwExternalAttr = ZIP_ATTR_INDEX_ENTRY;
  c.dwLocalHeaderOffset = headerAt;
  m_aNewCDS.push_back(std::move(c));
  m_aNewLFH.push_back(std::move(l));
  return TRUE;
}

// Writes the archive anew: kept entries, added files, then a fresh index, the
// central directory and the end record. The bytes go to a temporary file that is
// renamed over the target, so a failed save leaves the target as it was.
BOOL CZipFile::Save(const char* targetPath) {
  // Only a plain open has the records a save writes (an indexed one keeps none).
  if (!m_bOpened || targetPath == nullptr || m_aCDS.empty() || m_aLFH.size() != m_aCDS.size()) return FALSE;
  const std::vector<std::string> files = FilesToAdd();

  // Counted before AskCreateIndex and MarkReplacedEntries set marks of their own. With everything
  // deleted and nothing to add the target becomes a file of 0 bytes, as an archive without entries
  // would not pass check_zip_format.
  const auto deleted = std::count_if(m_aDeleted.begin(), m_aDeleted.end(), [](int d) { return d != 0; });
  if (deleted == static_cast<std::ptrdiff_t>(m_aCDS.size()) && files.empty())
    return plat::WriteFileAtomic(targetPath, std::span<const std::uint8_t>{}) ? TRUE : FALSE;

  const bool writeIndex = AskCreateIndex();
  MarkReplacedEntries(files);

  Output out;
  m_aNewCDS.clear();
  m_aNewLFH.clear();
  m_aIndex.clear();
  bool ok = true;
  for (std::size_t i = 0; ok && i < m_aCDS.size(); ++i)
    if (!m_aDeleted[i]) ok = CopyKeptEntry(static_cast<int>(i), out, writeIndex);
  ok = ok && CheckToAddFile(files, out, writeIndex);
  ok = ok && (!writeIndex || WriteIndexEntry(out));
  // The end record counts entries in 16 bits and offsets in 32.
  ok = ok && m_aNewCDS.size() <= 0xFFFF;

  const std::size_t cdsOffset = out.bytes.size();
  ok = ok && GetNewCDSWriteBuffer(out.bytes);
  const std::size_t cdsSize = out.bytes.size() - cdsOffset;
  // Room is kept for the end record and its comment, so the whole file stays within 32 bits. The
  // offsets cast to DWORD on the way hold only because this test comes before anything is written.
  ok = ok && out.bytes.size() <= 0xFFFFFFFFu - ZIP_EOCD_SIZE - m_EOCD.strComment.size();
  if (!ok) return FALSE;

  m_NewEOCD = m_EOCD;
  m_NewEOCD.wEntriesThisDisk = m_NewEOCD.wTotalEntries = static_cast<WORD>(m_aNewCDS.size());
  m_NewEOCD.dwCDSSize = static_cast<DWORD>(cdsSize);
  m_NewEOCD.dwCDSOffset = static_cast<DWORD>(cdsOffset);
  Put32(out.bytes, ZIP_EOCD_SIGNATURE);
  Put16(out.bytes, m_NewEOCD.wThisDisk);
  Put16(out.bytes, m_NewEOCD.wCDSDisk);
  Put16(out.bytes, m_NewEOCD.wEntriesThisDisk);
  Put16(out.bytes, m_NewEOCD.wTotalEntries);
  Put32(out.bytes, m_NewEOCD.dwCDSSize);
  Put32(out.bytes, m_NewEOCD.dwCDSOffset);
  Put16(out.bytes, static_cast<WORD>(m_NewEOCD.strComment.size()));
  PutBytes(out.bytes, m_NewEOCD.strComment.data(), m_NewEOCD.strComment.size());

  // All kept data is in out by now, and on Windows an open file can block the rename. After this
  // the caller has to reopen the file and attach it again: the loaded records still describe the
  // old layout.
  if (m_pFile && SameFile(m_pFile->GetFilePath(), targetPath)) m_pFile->Close();
  // Cleared so that the message below cannot show an older error; EIO fills in when the write sets
  // none.
  errno = 0;
  if (!plat::WriteFileAtomic(targetPath, out.bytes)) {
    MessageBoxA(m_hOwner, SystemErrorText(errno ? errno : EIO).c_str(), "Error", MB_OK);
    return FALSE;
  }
  m_bModified = FALSE;
  return TRUE;
}
