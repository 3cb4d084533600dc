// The editor data files' plain binary stream: little-endian fields without gaps,
// strings as a signed 16-bit length followed by the bytes. The input side reads from
// bytes in memory and never past them: a read beyond the end marks the stream as
// failed and yields zeros, so a record reader can run to its end and the table
// loader decides afterwards whether the file was whole.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/WinTypes.h"

class CDatInStream {
 public:
  CDatInStream(const BYTE* data, std::size_t size) : m_pData(data), m_nSize(size) {}
  // Copies n bytes, or fills them with zeros and fails when fewer are left.
  bool Read(void* dst, std::size_t n) {
    if (m_bFailed || n > Left()) return ReadPastEnd(dst, n);
    if (n) std::memcpy(dst, m_pData + m_nPos, n);
    m_nPos += n;
    return true;
  }
  bool Skip(std::size_t n);
  // The next n bytes where they lie, stepped over; null (and the stream failed) when
  // fewer are left.
  const BYTE* Take(std::size_t n);
  std::size_t Left() const { return m_nSize - m_nPos; }
  std::size_t Position() const { return m_nPos; }
  bool Failed() const { return m_bFailed; }
  void Fail() { m_bFailed = true; }

 private:
  bool ReadPastEnd(void* dst, std::size_t n);

  const BYTE* m_pData;
  std::size_t m_nSize;
  std::size_t m_nPos = 0;
  bool m_bFailed = false;
};

class CDatOutStream {
 public:
  void Write(const void* src, std::size_t n);
  const std::vector<BYTE>& Bytes() const { return m_aBytes; }
  std::vector<BYTE>& Bytes() { return m_aBytes; }

 private:
  std::vector<BYTE> m_aBytes;
};

// Longest record string kept (the readers' 4096-byte buffer less its terminator).
constexpr int DAT_STRING_LIMIT = 4095;

// Reads the 16-bit length and keeps at most bufSize - 1 bytes in buf, terminated;
// returns the number kept. Bytes beyond the limit are skipped so that the next field
// is read from its place; a negative length fails the stream.
int ReadDatString(CDatInStream& in, char* buf, int bufSize);
// The same into a text, with the record limit.
int ReadDatString(CDatInStream& in, std::string& text);
// Writes the length and the bytes without a terminator; a text longer than a 16-bit
// length can say is cut to 32767 bytes so that length and bytes agree.
bool WriteDatString(CDatOutStream& out, const std::string& text);
bool WriteDatString(CDatOutStream& out, const char* text);  // null writes an empty string

// The field readers are inline: a table file is tens of thousands of them.
namespace dat_detail {
template <class T>
bool ReadLE(CDatInStream& in, T& v) {
  BYTE b[sizeof(T)];
  const bool ok = in.Read(b, sizeof(T));
  std::make_unsigned_t<T> u = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(b[i]) << (8 * i);
  v = static_cast<T>(u);
  return ok;
}
}  // namespace dat_detail

inline bool ReadDatShort(CDatInStream& in, SHORT& v) { return dat_detail::ReadLE(in, v); }
inline bool ReadDatInt(CDatInStream& in, int& v) { return dat_detail::ReadLE(in, v); }
inline bool ReadDatWord(CDatInStream& in, DWORD& v) { return dat_detail::ReadLE(in, v); }
inline bool ReadDatFloat(CDatInStream& in, float& v) {
  DWORD u = 0;
  const bool ok = dat_detail::ReadLE(in, u);
  v = std::bit_cast<float>(u);
  return ok;
}
inline bool ReadDatBool(CDatInStream& in, bool& v) {
  BYTE b = 0;
  const bool ok = in.Read(&b, 1);
  v = b != 0;
  return ok;
}
inline bool ReadDatByte(CDatInStream& in, BYTE& v) { return in.Read(&v, 1); }

bool WriteDatShort(CDatOutStream& out, SHORT v);
bool WriteDatInt(CDatOutStream& out, int v);
bool WriteDatWord(CDatOutStream& out, DWORD v);
bool WriteDatFloat(CDatOutStream& out, float v);
bool WriteDatBool(CDatOutStream& out, bool v);
bool WriteDatByte(CDatOutStream& out, BYTE v);

// Arrays of one field kind, read or written in order.
template <class T, std::size_t N>
void ReadDatInts(CDatInStream& in, T (&a)[N]) {
  for (auto& v : a) ReadDatInt(in, v);
}
template <class T, std::size_t N>
void WriteDatInts(CDatOutStream& out, const T (&a)[N]) {
  for (auto v : a) WriteDatInt(out, v);
}
template <std::size_t N>
void ReadDatStrings(CDatInStream& in, std::string (&a)[N]) {
  for (auto& s : a) ReadDatString(in, s);
}
template <std::size_t N>
void WriteDatStrings(CDatOutStream& out, const std::string (&a)[N]) {
  for (const auto& s : a) WriteDatString(out, s);
}
