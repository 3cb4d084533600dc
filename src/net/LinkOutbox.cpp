#include "net/LinkOutbox.h"

#include "platform/Clock.h"

namespace {

// An outbox that has sent everything keeps at most this much room for the next records.
constexpr std::size_t kKeptRoom = 4096;

}  // namespace

bool CLinkOutbox::Add(const BYTE* pMsg, std::size_t size, std::size_t mostBytes) {
  std::lock_guard lock(m_cs);
  if (m_bRefused) return false;
  const std::size_t waiting = m_bytes.size() - m_sent;
  if (size > mostBytes || waiting > mostBytes - size) {
    m_bRefused = true;
    Release();
    return false;
  }
  // What went out moves off the front once it is at least half of what is kept, so
  // each byte is moved a bounded number of times however the records come.
  if (m_sent > 0 && m_sent >= waiting) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_sent));
    m_sent = 0;
  }
  m_bytes.insert(m_bytes.end(), pMsg, pMsg + size);
  return true;
}

CLinkOutbox::Sent CLinkOutbox::Flush(SOCKET s) {
  return Flush([s](const BYTE* bytes, int count) { return plat::Send(s, bytes, count); });
}

CLinkOutbox::Sent CLinkOutbox::Flush(const SendBytes& send) {
  std::lock_guard lock(m_cs);
  if (m_bRefused) return Sent::Failed;
  bool moved = false;
  while (m_sent < m_bytes.size()) {
    const int n = send(m_bytes.data() + m_sent, static_cast<int>(m_bytes.size() - m_sent));
    if (n == plat::kSocketError) return Sent::Failed;
    if (n == plat::kSocketWouldBlock) {
      // The wait counts from the last moment the socket took anything.
      if (moved || !m_bBlocked) m_dwStuckSince = plat::GetTickCount();
      m_bBlocked = true;
      return Sent::Waiting;
    }
    m_sent += static_cast<std::size_t>(n);
    moved = true;
  }
  m_bytes.clear();
  m_sent = 0;
  m_bBlocked = false;
  if (m_bytes.capacity() > kKeptRoom) Release();
  return Sent::Done;
}

bool CLinkOutbox::Waiting() const {
  std::lock_guard lock(m_cs);
  return m_bBlocked;
}

bool CLinkOutbox::Stalled(DWORD stallMs) const {
  std::lock_guard lock(m_cs);
  return m_bBlocked && plat::GetTickCount() - m_dwStuckSince >= stallMs;
}

std::size_t CLinkOutbox::Held() const {
  std::lock_guard lock(m_cs);
  return m_bytes.size() - m_sent;
}

void CLinkOutbox::Close() {
  std::lock_guard lock(m_cs);
  m_bRefused = true;
  Release();
}

void CLinkOutbox::Release() {
  std::vector<BYTE>().swap(m_bytes);
  m_sent = 0;
  m_bBlocked = false;
}
