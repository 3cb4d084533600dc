/*
 * Bounded reads of a byte block and the matching little-endian writes. Skip, Take and ReadPastEnd
 * answer a shortfall by setting the failed flag and moving to the end, so later reads fail as
 * well. Both string readers take the length first, then the kept bytes, then skip the rest; the
 * field and string writers all append through CDatOutStream::Write.
 */
#include "data/DatStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

bool CDatInStream::ReadPastEnd(void* dst, std::size_t n) {
  // The whole destination is cleared, so asking for four bytes with three left gives four zeros,
  // not a partial value.
  std::memset(dst, 0, n);
  m_bFailed = true;
  m_nPos = m_nSize;
  return false;
}

bool CDatInStream::Skip(std::size_t n) {
  // Comparing with Left() instead of adding n to the position keeps a huge n from wrapping around.
  if (m_bFailed || n > Left()) {
    m_bFailed = true;
    m_nPos = m_nSize;
    return false;
  }
  m_nPos += n;
  return true;
}

// The pointer leads into the caller's bytes and is good only while they live.
const BYTE* CDatInStream::Take(std::size_t n) {
  if (m_bFailed || n > Left()) {
    m_bFailed = true;
    m_nPos = m_nSize;
    return nullptr;
  }
  const BYTE* p = m_pData + m_nPos;
  m_nPos += n;
  return p;
}

void CDatOutStream::Write(const void* src, std::size_t n) {
  const BYTE* p = static_cast<const BYTE*>(src);
  m_aBytes.insert(m_aBytes.end(), p, p + n);
}

namespace {

// Shifting the unsigned form puts the low byte first: the SHORT -2 is written as FE FF.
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
  // bufSize must be at least 1, since a terminator is written even on failure. With bufSize 4 and
  // length 10, three bytes are kept and seven skipped.
  const int keep = in.Failed() ? 0 : std::min<int>(len, bufSize - 1);
  in.Read(buf, static_cast<std::size_t>(keep));
  if (!in.Failed() && len > keep) in.Skip(static_cast<std::size_t>(len - keep));
  // A string whose skipped tail is cut short also comes back empty.
  const int used = in.Failed() ? 0 : keep;
  buf[used] = '\0';
  return used;
}

// The bytes are taken from where they lie, with the same limit and skipping as the
// buffer form.
int ReadDatString(CDatInStream& in, std::string& text) {
  SHORT len = 0;
  ReadDatShort(in, len);
  if (len < 0) in.Fail();
  const int keep = in.Failed() ? 0 : std::min<int>(len, DAT_STRING_LIMIT);
  const BYTE* p = in.Take(static_cast<std::size_t>(keep));
  if (!in.Failed() && len > keep) in.Skip(static_cast<std::size_t>(len - keep));
  if (in.Failed() || p == nullptr || keep == 0) {
    text.clear();
    return 0;
  }
  text.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(keep));
  return keep;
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

bool WriteDatShort(CDatOutStream& out, SHORT v) { return WriteLE(out, v); }
bool WriteDatInt(CDatOutStream& out, int v) { return WriteLE(out, v); }
bool WriteDatWord(CDatOutStream& out, DWORD v) { return WriteLE(out, v); }

bool WriteDatFloat(CDatOutStream& out, float v) { return WriteLE(out, std::bit_cast<DWORD>(v)); }

bool WriteDatBool(CDatOutStream& out, bool v) { return WriteDatByte(out, v ? 1 : 0); }
bool WriteDatByte(CDatOutStream& out, BYTE v) {
  out.Write(&v, 1);
  return true;
}
