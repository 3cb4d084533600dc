/*
 * Turns the bytes of a TCP socket into whole messages and sends queued ones as far as the socket
 * takes them. ReadAvailable passes each chunk to the reader's Feed, which appends every message it
 * completes to the caller's list. Queue and SendWaiting flush the same outbox, and WatchedEvents
 * asks for write events only while that outbox holds bytes.
 */
#include "net/NetLink.h"

#include <cstring>

#include "net/NetSettings.h"

namespace {

constexpr int kReadChunk = 16384;
constexpr int kChunksPerWake = 8;  // then the other links get their turn

}  // namespace

bool CLinkReader::Feed(const BYTE* data, std::size_t len, std::vector<NetMessagePtr>& out) {
  if (m_bBad) return false;
  if (len > 0) m_buffer.insert(m_buffer.end(), data, data + len);
  // With 20 bytes buffered and sizes 12 and 10, the first message goes out, m_start becomes 12,
  // and the 8 bytes left stay for the next Feed.
  while (Buffered() >= static_cast<std::size_t>(QEMMSG_HEADER::kSize)) {
    const SHORT size = NetMsgSize(m_buffer.data() + m_start);
    // Messages cut before the bad header stay in out.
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
    // Tested before n <= 0, so a socket that is merely empty does not count as closed.
    if (n == plat::kSocketWouldBlock) return true;
    if (n <= 0) return false;
    if (!m_reader.Feed(chunk, static_cast<std::size_t>(n), out)) return false;
  }
  return true;
}

CNetLink::Queued CNetLink::Queue(const BYTE* pMsg) {
  if (!m_outbox.Add(pMsg, static_cast<std::size_t>(NetMsgSize(pMsg)), GetNetSettings().dwLinkSendMostBytes.load()))
    return Queued::Refused;
  // Before a close that may follow, what the socket takes has gone.
  return m_outbox.Flush(Socket()) == CLinkOutbox::Sent::Done ? Queued::Sent : Queued::Waiting;
}

CNetLink::Flushed CNetLink::SendWaiting() {
  const CLinkOutbox::Sent sent = m_outbox.Flush(Socket());
  if (sent == CLinkOutbox::Sent::Failed) return Flushed::Failed;
  if (sent == CLinkOutbox::Sent::Waiting && m_outbox.Stalled(GetNetSettings().dwLinkSendStallMs.load()))
    return Flushed::Stalled;
  return Flushed::Open;
}

unsigned CNetLink::WatchedEvents() const {
  return plat::FD_READ | plat::FD_CLOSE | (m_outbox.Waiting() ? plat::FD_WRITE : 0);
}
