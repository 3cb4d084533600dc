// The editor data files' plain binary stream: little-endian fields without gaps,
// strings as a signed 16-bit length followed by the bytes. The input side reads from
// bytes in memory and never past them: a read beyond the end marks the stream as
// failed and yields zeros, so a record reader can run to its end and the table
// loader decides afterwards whether the file was whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CDatInStream {
 public:
  CDatInStream(const BYTE* data, std::size_t size) : m_pData(data), m_nSize(size) {}
  // Copies n bytes, or fills them with zeros and fails when fewer are left.
  bool Read(void* dst, std::size_t n);
  bool Skip(std::size_t n);
  std::size_t Left() const { return m_nSize - m_nPos; }
  std::size_t Position() const { return m_nPos; }
  bool Failed() const { return m_bFailed; }
  void Fail() { m_bFailed = true; }

 private:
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

bool ReadDatShort(CDatInStream& in, SHORT& v);
bool WriteDatShort(CDatOutStream& out, SHORT v);
bool ReadDatInt(CDatInStream& in, int& v);
bool WriteDatInt(CDatOutStream& out, int v);
bool ReadDatWord(CDatInStream& in, DWORD& v);
bool WriteDatWord(CDatOutStream& out, DWORD v);
bool ReadDatFloat(CDatInStream& in, float& v);
bool WriteDatFloat(CDatOutStream& out, float v);
bool ReadDatBool(CDatInStream& in, bool& v);
bool WriteDatBool(CDatOutStream& out, bool v);
bool ReadDatByte(CDatInStream& in, BYTE& v);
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
