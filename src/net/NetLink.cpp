#include "net/NetLink.h"

#include <cstring>

namespace {

constexpr int kReadChunk = 16384;
constexpr int kChunksPerWake = 8;  // then the other links get their turn

}  // namespace

bool CLinkReader::Feed(const BYTE* data, std::size_t len, std::vector<NetMessagePtr>& out) {
  if (m_bBad) return false;
  if (len > 0) m_buffer.insert(m_buffer.end(), data, data + len);
  while (Buffered() >= static_cast<std::size_t>(QEMMSG_HEADER::kSize)) {
    const SHORT size = NetMsgSize(m_buffer.data() + m_start);
    if (size < QEMMSG_HEADER::kSize) {
      m_bBad = true;
      m_buffer.clear();
      m_start = 0;
      return false;
    }
    if (Buffered() < static_cast<std::size_t>(size)) break;
    BYTE* msg = new BYTE[static_cast<std::size_t>(size)];
    std::memcpy(msg, m_buffer.data() + m_start, static_cast<std::size_t>(size));
    out.emplace_back(msg);
    m_start += static_cast<std::size_t>(size);
  }
  // What is left moves to the front; at most one message's worth.
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
  m_start = 0;
  return true;
}

bool CNetLink::ReadAvailable(std::vector<NetMessagePtr>& out) {
  BYTE chunk[kReadChunk];
  for (int i = 0; i < kChunksPerWake; ++i) {
    const int n = plat::Recv(Socket(), chunk, kReadChunk);
    if (n == plat::kSocketWouldBlock) return true;
    if (n <= 0) return false;
    if (!m_reader.Feed(chunk, static_cast<std::size_t>(n), out)) return false;
  }
  return true;
}
