/*
 * Plays the far end of a link whose sender soon finds its socket full. The constructor shrinks the
 * listener's buffer before it binds, Accept polls until a link comes, and Send writes to that
 * link. Both reading calls go through Read, which adds to one buffer across calls, so their byte
 * counts are totals.
 */
#include "support/net/DeafPeer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "support/net/NetDoubles.h"

namespace nettest {

void ReceiveLittle(SOCKET socket) {
  const int rcv = 1, mss = 536;
  ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof(rcv));
  ::setsockopt(socket, IPPROTO_TCP, TCP_MAXSEG, &mss, sizeof(mss));
}

DeafPeer::DeafPeer(const char* host) : m_listener(plat::CreateTcpSocket()) {
  // Taken over by the link it accepts.
  ReceiveLittle(m_listener.Get());
  // Port 0 lets the system pick a free one. If binding or listening fails, the listener is left
  // empty.
  if (!plat::BindSocket(m_listener.Get(), plat::AddressFromDotted(host), 0) || !plat::ListenSocket(m_listener.Get(), 1))
    m_listener.Reset();
}

bool DeafPeer::Accept(int ms) {
  return Eventually(
      [this] {
        m_link.Reset(plat::AcceptSocket(m_listener.Get()));
        return m_link.Valid();
      },
      ms);
}

void DeafPeer::Send(const std::vector<BYTE>& bytes) {
  const std::atomic<bool> keepTrying{false};
  plat::SendAll(m_link.Get(), bytes.data(), static_cast<int>(bytes.size()), keepTrying);
}

bool DeafPeer::ReadToEnd(int ms) { return Read(SIZE_MAX, ms); }

// Read also returns true when the stream ends early, hence the second look at the size.
bool DeafPeer::ReadUntil(std::size_t n, int ms) { return Read(n, ms) && m_received.size() >= n; }

bool DeafPeer::Read(std::size_t n, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  BYTE chunk[16384];
  while (m_received.size() < n) {
    const int got = plat::Recv(m_link.Get(), chunk, sizeof(chunk));
    if (got == 0 || got == plat::kSocketError) return true;  // the end, orderly or not
    if (got > 0) {
      m_received.insert(m_received.end(), chunk, chunk + got);
      continue;
    }
    // The deadline counts only when nothing is waiting, so bytes already here are taken even after
    // it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{m_link.Get(), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
  return true;
}

}  // namespace nettest
