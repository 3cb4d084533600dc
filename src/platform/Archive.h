// The class library's file and archive formats, read and written exactly:
// little-endian integers and floats, counts, its string format and class tags.
// Errors are thrown as CArchiveException / CFileException with their causes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/WinTypes.h"

class CException : public std::exception {
 public:
  const char* what() const noexcept override { return "CException"; }
  // The class library's report text of the error.
  virtual std::string GetErrorMessage() const { return "No error message is available."; }
  // The class library's standard report: the text in a message box with the
  // application's name as caption (an exclamation icon unless type names one).
  int ReportError(UINT type = MB_OK) const;
};

// The caption of the class library's message boxes (the program's name).
const char* AfxGetAppName();
void AfxSetAppName(const std::string& name);

class CFileException : public CException {
 public:
  enum {
    none = 0, genericException = 1, fileNotFound = 2, badPath = 3, tooManyOpenFiles = 4,
    accessDenied = 5, invalidFile = 6, removeCurrentDir = 7, directoryFull = 8, badSeek = 9,
    hardIO = 10, sharingViolation = 11, lockViolation = 12, diskFull = 13, endOfFile = 14
  };
  CFileException(int cause = none, std::string fileName = {})
      : m_cause(cause), m_strFileName(std::move(fileName)) {}
  // The class library's report text for the cause, naming the file.
  std::string GetErrorMessage() const override;
  int m_cause;
  std::string m_strFileName;
};

class CArchiveException : public CException {
 public:
  enum { none = 0, genericException = 1, readOnly = 2, endOfFile = 3, writeOnly = 4,
         badIndex = 5, badClass = 6, badSchema = 7 };
  CArchiveException(int cause = none, std::string fileName = {})
      : m_cause(cause), m_strFileName(std::move(fileName)) {}
  std::string GetErrorMessage() const override;
  int m_cause;
  std::string m_strFileName;
};

// A file the archive reads or writes: a disk file or memory.
// A disk file opened with modeCreate (and without modeNoTruncate) is collected in
// memory and written at Close through the atomic write, so the previous file stays
// whole until the new one is complete; a file destroyed while an exception unwinds
// discards such a write. Other write modes change the file in place (the run log).
class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002, shareExclusive = 0x0010,
    shareDenyWrite = 0x0020, shareDenyNone = 0x0040, modeNoTruncate = 0x1000,
    modeCreate = 0x2000, typeBinary = 0x8000
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  CFile() = default;
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  // Game path (resolved without regard to case). False with the cause filled in.
  virtual BOOL Open(const char* path, UINT flags, CFileException* error = nullptr);
  virtual UINT Read(void* buf, UINT count);             // bytes read, 0 at the end
  virtual void Write(const void* buf, UINT count);      // throws CFileException
  virtual std::int64_t Seek(std::int64_t off, UINT from);
  virtual std::uint64_t GetLength() const;
  virtual std::uint64_t GetPosition() const;
  virtual void Flush();
  virtual void Close();
  std::int64_t SeekToEnd() { return Seek(0, end); }
  void SeekToBegin() { Seek(0, begin); }
  // The full path of an open disk file.
  const std::string& GetFilePath() const { return m_strFileName; }
 protected:
  std::string m_strFileName;
 private:
  void Reset();
  [[noreturn]] void ThrowFile(int cause) const;
  std::FILE* m_fp = nullptr;
  UINT m_nFlags = 0;
  bool m_bAtomic = false;                 // collected in memory, written at Close
  std::string m_strHostPath;              // where an atomic write goes
  std::vector<std::uint8_t> m_pending;    // the bytes of an atomic write
  std::size_t m_nPendingPos = 0;
  int m_nUncaught = 0;                    // exceptions in flight when it was opened
};

// A file in memory: reading from given bytes, or collecting written bytes.
class CMemFile : public CFile {
 public:
  CMemFile() = default;
  explicit CMemFile(std::vector<std::uint8_t> bytes);
  BOOL Open(const char*, UINT, CFileException* = nullptr) override { return TRUE; }
  UINT Read(void* buf, UINT count) override;
  void Write(const void* buf, UINT count) override;
  std::int64_t Seek(std::int64_t off, UINT from) override;
  std::uint64_t GetLength() const override;
  std::uint64_t GetPosition() const override;
  void Flush() override {}
  void Close() override {}
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  std::vector<std::uint8_t> Detach();
  // The next count bytes where they lie, stepped over; null, the position unchanged,
  // when fewer are left.
  const std::uint8_t* Take(std::size_t count) {
    if (m_pos > m_bytes.size() || count > m_bytes.size() - m_pos) return nullptr;
    const std::uint8_t* p = m_bytes.data() + m_pos;
    m_pos += count;
    return p;
  }
  std::uint64_t Left() const { return m_pos < m_bytes.size() ? m_bytes.size() - m_pos : 0; }
  void SetFileName(std::string name) { m_strFileName = std::move(name); }
 private:
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_pos = 0;
};

class CArchive;

// Run-time class information for objects written with class tags.
class CObject;
struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;  // 0xFFFF when not serialisable
  CObject* (*m_pfnCreateObject)();
  static CRuntimeClass* Find(const std::string& name);
  static void Register(CRuntimeClass* cls);
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual void Serialize(CArchive& ar) {}
  virtual CRuntimeClass* GetRuntimeClass() const { return nullptr; }
};

// Declares and registers a serialisable class: DECLARE in the class, IMPLEMENT in a .cpp.
#define ZR5_DECLARE_SERIAL(cls)                       \
 public:                                              \
  static CRuntimeClass class##cls;                    \
  CRuntimeClass* GetRuntimeClass() const override { return &class##cls; } \
  static CObject* CreateObject();
#define ZR5_IMPLEMENT_SERIAL(cls, schema)                                                   \
  CObject* cls::CreateObject() { return new cls; }                                          \
  CRuntimeClass cls::class##cls = {#cls, (int)sizeof(cls), (UINT)(schema), cls::CreateObject}; \
  static const bool s_registered_##cls = (CRuntimeClass::Register(&cls::class##cls), true);

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  // bufSize is accepted for the game's calls; the file layer does the buffering.
  CArchive(CFile* file, UINT mode, int bufSize = 4096);
  ~CArchive();  // flushes what was stored (a store archive should be closed with Close)
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return m_mode == load; }
  BOOL IsStoring() const { return m_mode == store; }
  CFile* GetFile() const { return m_file; }
  void Close();
  void Flush();

  // Raw bytes: Read returns the count read (short at the end); Write throws.
  UINT Read(void* buf, UINT count);
  void Write(const void* buf, UINT count);
  // Reads exactly count bytes or throws CArchiveException(endOfFile). From a memory
  // file the bytes are copied where they lie: tables are read so, field by field.
  void EnsureRead(void* buf, UINT count) {
    if (const std::uint8_t* p = TakeLoaded(count)) {
      if (count) std::memcpy(buf, p, count);
      return;
    }
    EnsureReadSlow(buf, count);
  }

  CArchive& operator<<(BYTE v);
  CArchive& operator<<(char v);
  CArchive& operator<<(WORD v);
  CArchive& operator<<(SHORT v);
  CArchive& operator<<(int v);    // also LONG
  CArchive& operator<<(DWORD v);  // also UINT
  CArchive& operator<<(std::int64_t v);
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  CArchive& operator<<(bool v) = delete;  // the class library has no bool
  CArchive& operator<<(const std::string& s);  // the class library's string format

  CArchive& operator>>(BYTE& v) { return Get(v); }
  CArchive& operator>>(char& v) { return Get(v); }
  CArchive& operator>>(WORD& v) { return Get(v); }
  CArchive& operator>>(SHORT& v) { return Get(v); }
  CArchive& operator>>(int& v) { return Get(v); }
  CArchive& operator>>(DWORD& v) { return Get(v); }
  CArchive& operator>>(std::int64_t& v) { return Get(v); }
  CArchive& operator>>(float& v) { return Get(v); }
  CArchive& operator>>(double& v) { return Get(v); }
  CArchive& operator>>(std::string& s);

  // Counts before arrays: 16 bits below 0xFFFF, else 0xFFFF and 32 bits.
  DWORD ReadCount();
  void WriteCount(DWORD n);

  // Strings: one length byte below 255; 0xFF and 16 bits; 0xFF, 0xFFFF and 32 bits;
  // 0xFF 0xFFFE announces a UTF-16 string (converted to the ANSI code page on read).
  // Writes use 0xFFFE as the 16-bit limit; reads accept 0xFFFE and 0xFFFF forms.
  // A length past the remaining bytes throws endOfFile without allocating it.
  void WriteString(const std::string& s);
  std::string ReadString();

  // Objects with class tags: a new class (0xFFFF, schema, name), a class seen before
  // (0x8000 | index) or an object seen before (its index; 0 is null); indexes from
  // 0x7FFF on are written as 0x7FFF and 32 bits. ReadObject returns a new object
  // (the caller owns it) or one read before; expected, when given, is the class it
  // must have. Throws badClass, badIndex or badSchema.
  void WriteObject(const CObject* obj);
  CObject* ReadObject(const CRuntimeClass* expected);
  UINT GetObjectSchema();
  void SetObjectSchema(UINT schema);

  // For readers that check counts before allocating.
  std::uint64_t BytesLeft() const { return m_mem ? m_mem->Left() : FileBytesLeft(); }

  std::string m_strFileName;

 private:
  CFile* m_file;
  CMemFile* m_mem = nullptr;  // m_file when it is a memory file: read without a virtual call
  UINT m_mode;
  bool m_closed = false;
  UINT m_nObjectSchema = 0xFFFFFFFF;
  // Classes and objects share one index space; index 0 stands for null.
  struct LoadEntry {
    const CRuntimeClass* cls;
    CObject* obj;
  };
  std::vector<LoadEntry> m_loadArray;              // index -> class or object
  std::map<const void*, DWORD> m_storeMap;         // class or object -> index
  [[noreturn]] void ThrowArchive(int cause) const;
  void CheckLoading() const;
  void CheckStoring() const;
  void WriteTag(DWORD index, DWORD bigFlag, WORD smallFlag);
  void WriteClass(const CRuntimeClass* cls);
  // The class of a new object, or null with the index of an object already read.
  const CRuntimeClass* ReadClass(UINT& schema, DWORD& objectIndex);
  std::uint64_t ReadStringLength(bool& wide);
  void EnsureReadSlow(void* buf, UINT count);
  std::uint64_t FileBytesLeft() const;
  // From a memory file being loaded, the next count bytes where they lie; null
  // otherwise, and when fewer are left.
  const std::uint8_t* TakeLoaded(std::size_t count) {
    return m_mem && m_mode == load && !m_closed ? m_mem->Take(count) : nullptr;
  }
  // A value stored little-endian in sizeof(T) bytes.
  template <class T>
  CArchive& Get(T& v) {
    std::uint8_t bytes[sizeof(T)];
    EnsureRead(bytes, sizeof(T));
    using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                 std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                                    std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (static_cast<U>(bytes[i]) << (8 * i)));
    std::memcpy(&v, &u, sizeof(T));
    return *this;
  }
};
