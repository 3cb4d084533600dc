/*
 * Gives the program disk files, in-memory files and an archive that turns values, strings and
 * linked objects into little-endian bytes and back. An archive works over a file the caller
 * supplies and passes each read and write straight on to it; the file either calls the C library
 * or works on a byte vector. A file created with truncation gathers its bytes in memory and puts
 * them on disk only at Close, so a write abandoned by an exception leaves the earlier file alone.
 * Objects are stored once and then by number, so writer and reader must number classes and objects
 * in the same order. A class has to be registered by name before a stream that names it can be
 * read. Failures leave as exceptions carrying a cause and the file's name, except in CFile::Open,
 * which returns FALSE and fills the caller's exception.
 */
#include "platform/Archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <typeinfo>
#include <limits>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace {

// Tags of the class library's object format.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
// Set beside the number of a class already in the stream: class 3 is written as 0x8003.
constexpr WORD kClassTag = 0x8000;
constexpr DWORD kBigClassTag = 0x80000000;
// Announces a number that follows in 32 bits. Short tags stop at 0x7FFE, so neither this value nor
// 0x8000 | 0x7FFF, which is kNewClassTag, can come from a number.
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr std::size_t kMaxClassName = 64;  // a stored class name is shorter than this

// Lengths of the string format.
constexpr BYTE kByteLengthLimit = 0xFF;
constexpr WORD kWideMarker = 0xFFFE;     // a UTF-16 string follows
// A length of 0xFFFE in 16 bits would read back as kWideMarker, so from 65534 bytes on the 32-bit
// form is written.
constexpr WORD kWordLengthLimit = 0xFFFE;  // written limit of the 16-bit form
constexpr WORD kDwordFollows = 0xFFFF;

// Built on first use, so it can be called from static initializers elsewhere. AfxGetAppName hands
// out a pointer into this string, which the next AfxSetAppName may invalidate.
std::string& AppName() {
  static std::string name = "ZR5";
  return name;
}

// "%1" in a report text stands for the file's name.
std::string FormatReport(const char* text, const std::string& fileName) {
  const std::string name = fileName.empty() ? std::string("an unnamed file") : fileName;
  std::string out(text);
  const std::size_t at = out.find("%1");
  if (at != std::string::npos) out.replace(at, 2, name);
  return out;
}

// The cause number is the index into this table, so the order of the texts must follow the values
// of the cause constants.
const char* const kFileReports[] = {
    "No error occurred.",
    "An unknown error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an invalid path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An invalid file handle was associated with %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};

const char* const kArchiveReports[] = {
    "No error occurred.",
    "An unknown error occurred while accessing %1.",
    "An attempt was made to write to the reading %1.",
    "An attempt was made to access %1 past its end.",
    "An attempt was made to read from the writing %1.",
    "%1 has a bad format.",
    "%1 contained an unexpected object.",
    "%1 contains an incorrect schema.",
};

template <std::size_t N>
std::string Report(const char* const (&table)[N], int cause, const std::string& fileName) {
  // A cause outside the table is shown as entry 1. The archive table has 8 texts, so cause 8 or -1
  // gives the unknown error.
  if (cause < 0 || static_cast<std::size_t>(cause) >= N) cause = 1;  // the generic text
  return FormatReport(table[cause], fileName);
}

int CauseFromErrno(int err) {
  switch (err) {
    case ENOENT: return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return CFileException::accessDenied;
    case EMFILE:
    case ENFILE: return CFileException::tooManyOpenFiles;
    case ENOSPC: return CFileException::diskFull;
    case EIO: return CFileException::hardIO;
    case EBUSY:
    case ETXTBSY: return CFileException::sharingViolation;
    default: return CFileException::genericException;
  }
}

// Reads and writes of a byte vector with a position, shared by memory files and the
// collected bytes of an atomic write. Writing past the end fills the gap with zeros.
UINT MemRead(const std::vector<std::uint8_t>& bytes, std::size_t& pos, void* buf, UINT count) {
  // A seek may leave the position past the end; that reads as nothing. Near the end the count is
  // cut: 10 bytes, position 8 and a count of 5 give 2.
  if (pos >= bytes.size() || count == 0) return 0;
  const std::size_t n = std::min<std::size_t>(count, bytes.size() - pos);
  std::memcpy(buf, bytes.data() + pos, n);
  pos += n;
  return static_cast<UINT>(n);
}

void MemWrite(std::vector<std::uint8_t>& bytes, std::size_t& pos, const void* buf, UINT count) {
  // Returning here keeps an empty write after a seek past the end from growing the vector.
  if (count == 0) return;
  // With 4 bytes held, a write of 2 at position 10 grows the vector to 12, and bytes 4 to 9 become
  // the zero gap.
  if (bytes.size() < pos + count) bytes.resize(pos + count);
  std::memcpy(bytes.data() + pos, buf, count);
  pos += count;
}

// The new position of a seek, or -1 when it would lie before the start.
std::int64_t SeekTarget(std::int64_t pos, std::int64_t length, std::int64_t off, UINT from) {
  std::int64_t base = 0;
  if (from == CFile::current) base = pos;
  else if (from == CFile::end) base = length;
  if (off < 0 && base < -off) return -1;
  // A sum too large for 64 bits is refused with -1 as well. The test subtracts because base + off
  // would overflow before it could be compared.
  if (off > 0 && base > std::numeric_limits<std::int64_t>::max() - off) return -1;
  return base + off;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// ---------------------------------------------------------------------------
// Exceptions

const char* AfxGetAppName() { return AppName().c_str(); }
void AfxSetAppName(const std::string& name) { AppName() = name; }

int CException::ReportError(UINT type) const {
  constexpr UINT kIconMask = 0xF0;
  // An icon is added only when the caller chose none: a question mark for the yes/no button sets,
  // a warning for the others.
  if ((type & kIconMask) == 0) {
    const UINT buttons = type & 0x0F;
    type |= (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONWARNING;
  }
  return MessageBoxA(nullptr, GetErrorMessage().c_str(), AfxGetAppName(), type);
}

std::string CFileException::GetErrorMessage() const { return Report(kFileReports, m_cause, m_strFileName); }

std::string CArchiveException::GetErrorMessage() const {
  return Report(kArchiveReports, m_cause, m_strFileName);
}

// ---------------------------------------------------------------------------
// CFile over a disk file

CFile::~CFile() {
  // More exceptions in flight than at Open means the stack is unwinding through the writer, so the
  // collected bytes are incomplete. Comparing with the count from Open, not with zero, lets a file
  // opened and finished during some other unwinding still be written.
  if (m_bAtomic && std::uncaught_exceptions() > m_nUncaught) {
    Reset();  // an unfinished write: the previous file stays as it was
    return;
  }
  try {
    Close();
  } catch (const CException&) {
    // A destructor cannot report; the caller that wanted to know calls Close.
  }
}

// Only forgets the stream and does not close it, so fclose has to come first. The name goes too,
// so anything that reports it must throw before this or keep a copy.
void CFile::Reset() {
  m_fp = nullptr;
  m_nFlags = 0;
  m_bAtomic = false;
  m_strHostPath.clear();
  m_pending.clear();
  m_pending.shrink_to_fit();
  m_nPendingPos = 0;
  m_strFileName.clear();
}

void CFile::ThrowFile(int cause) const { throw CFileException(cause, m_strFileName); }

// Every failure leaves the object closed, with the path as the caller gave it in *error when error
// is not null. Bytes an earlier atomic open had collected are discarded here, not written; a
// caller who wants them calls Close first.
BOOL CFile::Open(const char* path, UINT flags, CFileException* error) {
  if (m_fp) std::fclose(m_fp);
  Reset();
  const std::string given = path ? path : "";
  auto fail = [&](int cause) {
    if (error) {
      error->m_cause = cause;
      error->m_strFileName = given;
    }
    return FALSE;
  };
  if (given.empty()) return fail(CFileException::badPath);

  namespace fs = std::filesystem;
  const std::string host = plat::ResolvePath(given);
  std::error_code ec;
  const bool exists = fs::exists(fs::path(host), ec);
  if (exists && IsDirectory(host)) return fail(CFileException::accessDenied);
  std::string parent = fs::path(host).parent_path().string();
  if (parent.empty()) parent = ".";
  // A missing directory is told apart from a missing file: here the path is bad, while a file
  // absent from an existing directory is reported further down as not found.
  if (!exists && !IsDirectory(parent)) return fail(CFileException::badPath);

  const UINT access = flags & 3;
  const bool writes = access != modeRead;
  if (writes && exists && plat::IsReadOnly(host)) return fail(CFileException::accessDenied);

  if (!writes) {
    if (!exists) return fail(CFileException::fileNotFound);
    m_fp = std::fopen(host.c_str(), "rb");
  } else if ((flags & modeCreate) && !(flags & modeNoTruncate)) {
    // Nothing touches the disk until Close, so a directory that cannot be written is reported now,
    // before the caller has produced its data.
    if (::access(parent.c_str(), W_OK) != 0) return fail(CauseFromErrno(errno));
    m_bAtomic = true;
    m_strHostPath = host;
  } else if (exists) {
    // An existing file keeps its content and is written over from the start. This also serves
    // modeCreate together with modeNoTruncate; only when the file is missing does that pair create
    // one.
    m_fp = std::fopen(host.c_str(), "r+b");
  } else if (flags & modeCreate) {
    m_fp = std::fopen(host.c_str(), "w+b");
  } else {
    return fail(CFileException::fileNotFound);
  }
  if (!m_bAtomic && !m_fp) {
    // Taken before Reset, whose library calls may change errno.
    const int cause = CauseFromErrno(errno);
    Reset();
    return fail(cause);
  }
  m_nFlags = flags;
  m_nUncaught = std::uncaught_exceptions();
  // The full path is what later reports and GetFilePath users see. The error code form does not
  // throw for a path that cannot be made absolute; it gives an empty one, and the host path stands
  // in.
  m_strFileName = fs::absolute(fs::path(host), ec).lexically_normal().string();
  if (m_strFileName.empty()) m_strFileName = host;
  return TRUE;
}

UINT CFile::Read(void* buf, UINT count) {
  if (!m_fp && !m_bAtomic) ThrowFile(CFileException::invalidFile);
  if ((m_nFlags & 3) == modeWrite) ThrowFile(CFileException::accessDenied);
  if (count == 0) return 0;
  if (m_bAtomic) return MemRead(m_pending, m_nPendingPos, buf, count);
  const std::size_t n = std::fread(buf, 1, count, m_fp);
  // A short count without the error flag is simply the end of the file and is returned as it is.
  // With the flag it is a failure, and the flag is cleared so that it does not colour later reads.
  if (n < count && std::ferror(m_fp)) {
    std::clearerr(m_fp);
    ThrowFile(CFileException::hardIO);
  }
  return static_cast<UINT>(n);
}

void CFile::Write(const void* buf, UINT count) {
  if (!m_fp && !m_bAtomic) ThrowFile(CFileException::invalidFile);
  if ((m_nFlags & 3) == modeRead) ThrowFile(CFileException::accessDenied);
  if (count == 0) return;
  if (m_bAtomic) {
    MemWrite(m_pending, m_nPendingPos, buf, count);
    return;
  }
  // The C library buffers, so a full disk may show only in a later Flush or Close; a Write that
  // returns does not prove the bytes are on disk.
  if (std::fwrite(buf, 1, count, m_fp) != count) {
    const int cause = errno == ENOSPC ? CFileException::diskFull : CFileException::hardIO;
    std::clearerr(m_fp);
    ThrowFile(cause);
  }
}

std::int64_t CFile::Seek(std::int64_t off, UINT from) {
  if (!m_fp && !m_bAtomic) ThrowFile(CFileException::invalidFile);
  // Position and length are both fetched because the base may be either. A target past the end is
  // accepted, and a later write there leaves a gap of zeros.
  const std::int64_t target = SeekTarget(static_cast<std::int64_t>(GetPosition()),
                                         static_cast<std::int64_t>(GetLength()), off, from);
  if (target < 0) ThrowFile(CFileException::badSeek);
  if (m_bAtomic) {
    m_nPendingPos = static_cast<std::size_t>(target);
  } else if (fseeko(m_fp, static_cast<off_t>(target), SEEK_SET) != 0) {
    ThrowFile(CFileException::badSeek);
  }
  return target;
}

std::uint64_t CFile::GetLength() const {
  if (m_bAtomic) return m_pending.size();
  if (!m_fp) return 0;
  // The length is found by going to the end and back, so the caller's position is kept. When the
  // stream cannot tell or seek, the answer is 0, the same as for an empty or closed file.
  const off_t here = ftello(m_fp);
  if (here < 0 || fseeko(m_fp, 0, SEEK_END) != 0) return 0;
  const off_t length = ftello(m_fp);
  fseeko(m_fp, here, SEEK_SET);
  return length < 0 ? 0 : static_cast<std::uint64_t>(length);
}

std::uint64_t CFile::GetPosition() const {
  if (m_bAtomic) return m_nPendingPos;
  if (!m_fp) return 0;
  const off_t here = ftello(m_fp);
  return here < 0 ? 0 : static_cast<std::uint64_t>(here);
}

void CFile::Flush() {
  // An atomic write is only ever written whole, at Close.
  if (m_fp && std::fflush(m_fp) != 0) ThrowFile(CauseFromErrno(errno));
}

void CFile::Close() {
  const std::string name = m_strFileName;
  if (m_bAtomic) {
    const std::vector<std::uint8_t> bytes = std::move(m_pending);
    const std::string host = m_strHostPath;
    // The object is closed before the write is tried, so after a failure the destructor finds
    // nothing left to write again. Path, bytes and name were taken out first because Reset clears
    // them.
    Reset();
    if (!plat::WriteFileAtomic(host, bytes)) {
      // The write tells only that it failed: a read-only target is reported as access denied,
      // anything else as a full disk.
      throw CFileException(plat::IsReadOnly(host) ? CFileException::accessDenied : CFileException::diskFull,
                           name);
    }
    return;
  }
  if (!m_fp) return;
  // fclose gives up the stream even when it fails, so the pointer is forgotten in both cases and
  // must not be closed a second time. Its result matters because the last buffered bytes are
  // written here.
  const int result = std::fclose(m_fp);
  const int err = errno;
  Reset();
  if (result != 0) throw CFileException(err == ENOSPC ? CFileException::diskFull : CFileException::hardIO, name);
}

// ---------------------------------------------------------------------------
// CMemFile

CMemFile::CMemFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

UINT CMemFile::Read(void* buf, UINT count) { return MemRead(m_bytes, m_pos, buf, count); }

void CMemFile::Write(const void* buf, UINT count) { MemWrite(m_bytes, m_pos, buf, count); }

std::int64_t CMemFile::Seek(std::int64_t off, UINT from) {
  const std::int64_t target =
      SeekTarget(static_cast<std::int64_t>(m_pos), static_cast<std::int64_t>(m_bytes.size()), off, from);
  if (target < 0) throw CFileException(CFileException::badSeek, m_strFileName);
  m_pos = static_cast<std::size_t>(target);
  return target;
}

std::uint64_t CMemFile::GetLength() const { return m_bytes.size(); }
std::uint64_t CMemFile::GetPosition() const { return m_pos; }

// A moved-from vector has no promised content, so it is cleared explicitly; the memory file can
// then be used again, empty and from position 0.
std::vector<std::uint8_t> CMemFile::Detach() {
  std::vector<std::uint8_t> out = std::move(m_bytes);
  m_bytes.clear();
  m_pos = 0;
  return out;
}

// ---------------------------------------------------------------------------
// Run-time classes

namespace {
// Created at the first call, so classes can register from static initializers whatever order those
// run in.
std::map<std::string, CRuntimeClass*>& ClassRegistry() {
  static std::map<std::string, CRuntimeClass*> registry;
  return registry;
}
}  // namespace

CRuntimeClass* CRuntimeClass::Find(const std::string& name) {
  const auto it = ClassRegistry().find(name);
  return it == ClassRegistry().end() ? nullptr : it->second;
}

// Keeps the pointer without owning it, so the class record must outlive its use here. A second
// class of the same name replaces the first; null or nameless ones are ignored.
void CRuntimeClass::Register(CRuntimeClass* cls) {
  if (cls && cls->m_lpszClassName) ClassRegistry()[cls->m_lpszClassName] = cls;
}

// ---------------------------------------------------------------------------
// CArchive

CArchive::CArchive(CFile* file, UINT mode, int /*bufSize*/)
    : m_file(file), m_mode((mode & 1) ? load : store) {
  if (m_file) m_strFileName = m_file->GetFilePath();
  // Tables are read from memory field by field: those reads go straight to the bytes.
  if (m_file && typeid(*m_file) == typeid(CMemFile)) m_mem = static_cast<CMemFile*>(m_file);
  // Classes and objects share one numbering that starts at 1. This filler keeps the array's next
  // index equal to the m_storeMap.size() + 1 used when storing.
  m_loadArray.push_back(LoadEntry{nullptr, nullptr});  // index 0: null
}

CArchive::~CArchive() {
  // Everything stored has gone to the file already: nothing to flush.
}

void CArchive::ThrowArchive(int cause) const { throw CArchiveException(cause, m_strFileName); }

// A missing file or a closed archive gives the generic cause; the wrong direction has a cause of
// its own.
void CArchive::CheckLoading() const {
  if (!m_file || m_closed) ThrowArchive(CArchiveException::genericException);
  if (m_mode != load) ThrowArchive(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const {
  if (!m_file || m_closed) ThrowArchive(CArchiveException::genericException);
  if (m_mode != store) ThrowArchive(CArchiveException::readOnly);
}

// Ends the archive only. The file stays open and remains the caller's to close, which for an
// atomic write is when the bytes reach the disk.
void CArchive::Close() {
  if (m_closed) return;
  Flush();
  m_closed = true;
}

void CArchive::Flush() {}

UINT CArchive::Read(void* buf, UINT count) {
  CheckLoading();
  // The qualified name skips the virtual call. That is correct only because the constructor sets
  // m_mem for an exact CMemFile, not for a class derived from it.
  return m_mem ? m_mem->CMemFile::Read(buf, count) : m_file->Read(buf, count);
}

void CArchive::Write(const void* buf, UINT count) {
  CheckStoring();
  m_file->Write(buf, count);
}

// A short read is an error here, unlike in Read; the buffer may already be partly filled when it
// throws.
void CArchive::EnsureReadSlow(void* buf, UINT count) {
  if (Read(buf, count) != count) ThrowArchive(CArchiveException::endOfFile);
}

std::uint64_t CArchive::FileBytesLeft() const {
  if (!m_file) return 0;
  const std::uint64_t length = m_file->GetLength();
  const std::uint64_t pos = m_file->GetPosition();
  // A position past the end counts as nothing left; the plain difference would wrap to a huge
  // number.
  return length > pos ? length - pos : 0;
}

namespace {
template <class T>
void PutLE(CArchive& ar, T value) {
  using U = std::make_unsigned_t<T>;
  // Shifting the unsigned value puts the low byte first whatever the machine's own order: the
  // DWORD 0x12345678 goes out as 78 56 34 12.
  U u = static_cast<U>(value);
  std::uint8_t bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(u >> (8 * i));
  ar.Write(bytes, sizeof(T));
}

}  // namespace

CArchive& CArchive::operator<<(BYTE v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(char v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(WORD v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(SHORT v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(int v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(DWORD v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(std::int64_t v) { PutLE(*this, v); return *this; }
CArchive& CArchive::operator<<(float v) { PutLE(*this, std::bit_cast<std::uint32_t>(v)); return *this; }
CArchive& CArchive::operator<<(double v) { PutLE(*this, std::bit_cast<std::uint64_t>(v)); return *this; }
CArchive& CArchive::operator<<(const std::string& s) { WriteString(s); return *this; }

CArchive& CArchive::operator>>(std::string& s) { s = ReadString(); return *this; }

// Counts -------------------------------------------------------------------

void CArchive::WriteCount(DWORD n) {
  // 65534 is still written as the two bytes FE FF. 65535 would look like the marker, so it goes
  // out as FF FF followed by FF FF 00 00.
  if (n < kDwordFollows) {
    *this << static_cast<WORD>(n);
  } else {
    *this << kDwordFollows << n;
  }
}

// Because the count is checked before it is returned, 1000 elements announced with 10 bytes left
// throw before the caller makes room for them. Elements longer than a byte can still run out
// later.
DWORD CArchive::ReadCount() {
  WORD w = 0;
  *this >> w;
  DWORD n = w;
  if (w == kDwordFollows) *this >> n;
  // Every element takes at least one byte: a larger count cannot be whole.
  if (n > BytesLeft()) ThrowArchive(CArchiveException::endOfFile);
  return n;
}

// Strings ------------------------------------------------------------------

void CArchive::WriteString(const std::string& s) {
  // Lengths take the shortest form that cannot be confused with a marker: 254 is the byte FE, 255
  // is FF then FF 00, and 65534 is FF, FF FF, then FE FF 00 00.
  const std::size_t n = s.size();
  if (n < kByteLengthLimit) {
    *this << static_cast<BYTE>(n);
  } else if (n < kWordLengthLimit) {
    *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(n);
  } else if (n < 0xFFFFFFFFu) {
    *this << static_cast<BYTE>(0xFF) << kDwordFollows << static_cast<DWORD>(n);
  } else {
    ThrowArchive(CArchiveException::genericException);
  }
  Write(s.data(), static_cast<UINT>(n));
}

// Returns the length in characters, which are two bytes each when wide is set. The bytes FF FE FF
// 05 mean a wide string of 5. The marker is looked for once, so a second 0xFFFE is taken as a
// length.
std::uint64_t CArchive::ReadStringLength(bool& wide) {
  wide = false;
  BYTE b = 0;
  *this >> b;
  if (b < kByteLengthLimit) return b;
  WORD w = 0;
  *this >> w;
  if (w == kWideMarker) {
    // A UTF-16 string: its length follows in the same forms.
    wide = true;
    *this >> b;
    if (b < kByteLengthLimit) return b;
    *this >> w;
  }
  // Older writers used the 16-bit form up to 0xFFFE; 0xFFFF always announces 32 bits.
  if (w < kDwordFollows) return w;
  DWORD d = 0;
  *this >> d;
  return d;
}

std::string CArchive::ReadString() {
  bool wide = false;
  const std::uint64_t n = ReadStringLength(wide);
  // In 64 bits the doubling cannot overflow, as the length has at most 32. The check that follows
  // comes before any buffer is sized, so a damaged length does not cause a huge allocation.
  const std::uint64_t bytes = wide ? n * 2 : n;
  if (bytes > BytesLeft()) ThrowArchive(CArchiveException::endOfFile);
  if (!wide) {
    // When the bytes can be had directly, the string is built from them in one copy; a null
    // pointer leads to the reading loop below.
    if (const std::uint8_t* p = TakeLoaded(static_cast<std::size_t>(bytes)))
      return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(bytes));
  }
  // A narrow string is read straight into the result.
  std::string narrow;
  std::vector<std::uint8_t> raw;
  std::uint8_t* to = nullptr;
  if (wide) {
    raw.resize(static_cast<std::size_t>(bytes));
    to = raw.data();
  } else {
    narrow.resize(static_cast<std::size_t>(bytes));
    to = reinterpret_cast<std::uint8_t*>(narrow.data());
  }
  for (std::size_t done = 0; done < bytes;) {
    // A wide string may need nearly 8 GiB, more than a UINT can count, so it is read in pieces of
    // at most 1 GiB. An empty string skips the loop.
    const UINT chunk = static_cast<UINT>(std::min<std::size_t>(bytes - done, 1u << 30));
    EnsureRead(to + done, chunk);
    done += chunk;
  }
  if (!wide) return narrow;
  std::u16string text(static_cast<std::size_t>(n), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each unit is put together from its low and high byte, so neither the machine's byte order
    // nor the buffer's alignment matters: 41 00 becomes 0x0041.
    text[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
  }
  return plat::Utf16ToAnsi(text);
}

// Objects ------------------------------------------------------------------

void CArchive::WriteTag(DWORD index, DWORD bigFlag, WORD smallFlag) {
  // Class 5 becomes 0x8005 and object 5 becomes 0x0005. Number 0x7FFF no longer fits: the word
  // 0x7FFF goes out, then 0x80007FFF for a class or 0x00007FFF for an object.
  if (index < kBigObjectTag) {
    *this << static_cast<WORD>(smallFlag | index);
  } else {
    *this << kBigObjectTag << static_cast<DWORD>(bigFlag | index);
  }
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  if (const auto it = m_storeMap.find(cls); it != m_storeMap.end()) {
    WriteTag(it->second, kBigClassTag, kClassTag);
    return;
  }
  const std::string name = cls->m_lpszClassName ? cls->m_lpszClassName : "";
  // The reader takes the name into a buffer of this size and refuses longer ones, so a name it
  // could not load is not stored.
  if (name.size() >= kMaxClassName) ThrowArchive(CArchiveException::badClass);
  *this << kNewClassTag << static_cast<WORD>(cls->m_wSchema) << static_cast<WORD>(name.size());
  Write(name.data(), static_cast<UINT>(name.size()));
  // The first object of a new class makes the class number 1 and the object 2; a second object of
  // that class writes the tag 0x8001 and becomes 3. ReadClass and ReadObject add their entries in
  // the same order.
  const DWORD index = static_cast<DWORD>(m_storeMap.size() + 1);
  m_storeMap[cls] = index;
}

void CArchive::WriteObject(const CObject* obj) {
  CheckStoring();
  if (!obj) {
    *this << kNullTag;
    return;
  }
  // Objects are recognised by address alone, so they must stay alive while the archive is being
  // written; a new object at a freed address would be stored as a reference to the old one.
  if (const auto it = m_storeMap.find(obj); it != m_storeMap.end()) {
    WriteTag(it->second, 0, 0);
    return;
  }
  const CRuntimeClass* cls = obj->GetRuntimeClass();
  // Schema 0xFFFF marks a class whose objects cannot be stored.
  if (!cls || cls->m_wSchema == 0xFFFF) ThrowArchive(CArchiveException::badClass);
  WriteClass(cls);
  const DWORD index = static_cast<DWORD>(m_storeMap.size() + 1);
  // Numbered before its content is written, so an object that refers back to itself, directly or
  // through others, is stored as a reference and the recursion ends.
  m_storeMap[obj] = index;
  const_cast<CObject*>(obj)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass(UINT& schema, DWORD& objectIndex) {
  WORD tag = 0;
  *this >> tag;
  DWORD big = 0;
  if (tag == kBigObjectTag) {
    *this >> big;
  } else {
    // Moves the class bit from bit 15 to bit 31, so that short and long tags are tested alike:
    // 0x8003 becomes 0x80000003 and 0x0005 stays 5.
    big = (static_cast<DWORD>(tag & kClassTag) << 16) | (tag & ~kClassTag);
  }
  // Without the class bit the tag names an object already read, or null. The null return tells
  // ReadObject to use objectIndex; schema is then left unset.
  if (!(big & kBigClassTag)) {
    objectIndex = big;
    return nullptr;
  }
  const CRuntimeClass* cls = nullptr;
  // Tests the tag as read, not the widened value: class number 0x7FFF in its long form also widens
  // to 0x80007FFF.
  if (tag == kNewClassTag) {
    WORD storedSchema = 0, length = 0;
    *this >> storedSchema >> length;
    char name[kMaxClassName];
    // The length is checked first because the name goes into a fixed buffer. It is stored without
    // a terminating zero, hence the explicit length in the lookup.
    if (length >= kMaxClassName || Read(name, length) != length) ThrowArchive(CArchiveException::badClass);
    cls = CRuntimeClass::Find(std::string(name, length));
    if (!cls) ThrowArchive(CArchiveException::badClass);
    // The stored schema must equal the registered one exactly; there is no conversion between
    // schemas here.
    if (cls->m_wSchema != storedSchema) ThrowArchive(CArchiveException::badSchema);
    m_loadArray.push_back(LoadEntry{cls, nullptr});
  } else {
    const DWORD index = big & ~kBigClassTag;
    // The number must belong to a class entry; 0, a number not yet given out or an object's number
    // means the stream is damaged.
    if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].cls) {
      ThrowArchive(CArchiveException::badIndex);
    }
    cls = m_loadArray[index].cls;
  }
  schema = cls->m_wSchema;
  return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected) {
  CheckLoading();
  UINT schema = 0;
  DWORD objectIndex = 0;
  const CRuntimeClass* cls = ReadClass(schema, objectIndex);
  if (!cls) {
    // An object read before (index 0 is null).
    if (objectIndex >= m_loadArray.size() || m_loadArray[objectIndex].cls) {
      ThrowArchive(CArchiveException::badIndex);
    }
    CObject* seen = m_loadArray[objectIndex].obj;
    // The class must be the expected one itself; an object of a derived class is refused, here and
    // for new objects below.
    if (seen && expected && seen->GetRuntimeClass() != expected) ThrowArchive(CArchiveException::badClass);
    // The same pointer as returned before, so a caller that deletes what it reads must expect
    // repeats.
    return seen;
  }
  if (expected && cls != expected) ThrowArchive(CArchiveException::badClass);
  if (!cls->m_pfnCreateObject) ThrowArchive(CArchiveException::badClass);
  // Held here until reading succeeds, so an exception from Serialize deletes the half-read object.
  // On success it passes to the caller.
  std::unique_ptr<CObject> obj(cls->m_pfnCreateObject());
  if (!obj) ThrowArchive(CArchiveException::badClass);
  const std::size_t slot = m_loadArray.size();
  // Entered before its content is read, matching WriteObject, so references back to it from inside
  // resolve to the object still being filled.
  m_loadArray.push_back(LoadEntry{nullptr, obj.get()});
  // Objects nested in this one set their own schema while they are read; the outer value is put
  // back afterwards, on failure too.
  const UINT savedSchema = m_nObjectSchema;
  m_nObjectSchema = schema;
  try {
    obj->Serialize(*this);
  } catch (...) {
    m_loadArray[slot].obj = nullptr;  // it is deleted: later references read null
    m_nObjectSchema = savedSchema;
    throw;
  }
  m_nObjectSchema = savedSchema;
  return obj.release();
}

UINT CArchive::GetObjectSchema() {
  // Meant to be called from within Serialize while loading; a second call for the same object gets
  // 0xFFFFFFFF.
  const UINT schema = m_nObjectSchema;
  m_nObjectSchema = 0xFFFFFFFF;  // it may be asked once per object
  return schema;
}

void CArchive::SetObjectSchema(UINT schema) { m_nObjectSchema = schema; }
