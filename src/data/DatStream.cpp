#include "data/DatStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

bool CDatInStream::Read(void* dst, std::size_t n) {
  if (m_bFailed || n > Left()) {
    std::memset(dst, 0, n);
    m_bFailed = true;
    m_nPos = m_nSize;
    return false;
  }
  if (n) std::memcpy(dst, m_pData + m_nPos, n);
  m_nPos += n;
  return true;
}

bool CDatInStream::Skip(std::size_t n) {
  if (m_bFailed || n > Left()) {
    m_bFailed = true;
    m_nPos = m_nSize;
    return false;
  }
  m_nPos += n;
  return true;
}

void CDatOutStream::Write(const void* src, std::size_t n) {
  const BYTE* p = static_cast<const BYTE*>(src);
  m_aBytes.insert(m_aBytes.end(), p, p + n);
}

namespace {

template <class T>
bool ReadLE(CDatInStream& in, T& v) {
  BYTE b[sizeof(T)];
  const bool ok = in.Read(b, sizeof(T));
  std::make_unsigned_t<T> u = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::make_unsigned_t<T>>(b[i]) << (8 * i);
  v = static_cast<T>(u);
  return ok;
}

template <class T>
bool WriteLE(CDatOutStream& out, T v) {
  BYTE b[sizeof(T)];
  auto u = static_cast<std::make_unsigned_t<T>>(v);
  for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<BYTE>(u >> (8 * i));
  out.Write(b, sizeof(T));
  return true;
}

}  // namespace

int ReadDatString(CDatInStream& in, char* buf, int bufSize) {
  SHORT len = 0;
  ReadDatShort(in, len);
  if (len < 0) in.Fail();
  const int keep = in.Failed() ? 0 : std::min<int>(len, bufSize - 1);
  in.Read(buf, static_cast<std::size_t>(keep));
  if (!in.Failed() && len > keep) in.Skip(static_cast<std::size_t>(len - keep));
  const int used = in.Failed() ? 0 : keep;
  buf[used] = '\0';
  return used;
}

int ReadDatString(CDatInStream& in, std::string& text) {
  char buf[DAT_STRING_LIMIT + 1];
  const int n = ReadDatString(in, buf, sizeof buf);
  text.assign(buf, static_cast<std::size_t>(n));
  return n;
}

bool WriteDatString(CDatOutStream& out, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 0x7FFF);
  WriteDatShort(out, static_cast<SHORT>(n));
  out.Write(text.data(), n);
  return true;
}

bool WriteDatString(CDatOutStream& out, const char* text) {
  return WriteDatString(out, std::string(text ? text : ""));
}

bool ReadDatShort(CDatInStream& in, SHORT& v) { return ReadLE(in, v); }
bool WriteDatShort(CDatOutStream& out, SHORT v) { return WriteLE(out, v); }
bool ReadDatInt(CDatInStream& in, int& v) { return ReadLE(in, v); }
bool WriteDatInt(CDatOutStream& out, int v) { return WriteLE(out, v); }
bool ReadDatWord(CDatInStream& in, DWORD& v) { return ReadLE(in, v); }
bool WriteDatWord(CDatOutStream& out, DWORD v) { return WriteLE(out, v); }

bool ReadDatFloat(CDatInStream& in, float& v) {
  DWORD u = 0;
  const bool ok = ReadLE(in, u);
  v = std::bit_cast<float>(u);
  return ok;
}

bool WriteDatFloat(CDatOutStream& out, float v) { return WriteLE(out, std::bit_cast<DWORD>(v)); }

bool ReadDatBool(CDatInStream& in, bool& v) {
  BYTE b = 0;
  const bool ok = in.Read(&b, 1);
  v = b != 0;
  return ok;
}

bool WriteDatBool(CDatOutStream& out, bool v) { return WriteDatByte(out, v ? 1 : 0); }
bool ReadDatByte(CDatInStream& in, BYTE& v) { return in.Read(&v, 1); }
bool WriteDatByte(CDatOutStream& out, BYTE v) {
  out.Write(&v, 1);
  return true;
}
