/*
 * Gives network tests real loopback sockets, polling waits and a reader of the main thread's
 * message queue. UdpEndpoint and TcpEnds each run a thread that sleeps on its sockets and stores
 * what comes under a mutex, while the test's thread sends and asks for copies. TcpListener and
 * TcpConnector differ only in how their first sockets come about; both hand over to TcpEnds
 * through Begin. NetWindow works without a thread: it takes deliveries from the queue whenever it
 * is drained.
 */
#include "support/net/NetDoubles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "net/FrameReader.h"
#include "platform/Clock.h"

namespace nettest {

namespace {

// The size is that of the whole message, header included, and also sets the buffer's length, so it
// must be no smaller than the header.
std::vector<BYTE> Header(SHORT type, SHORT size, WORD sequence, BYTE status) {
  std::vector<BYTE> b(static_cast<std::size_t>(size), 0);
  QEMMSG_HEADER h;
  h.type = type;
  h.size = size;
  h.sequence = sequence;
  h.status = status;
  h.Write(b.data());
  return b;
}

}  // namespace

// The condition is tried before the clock is looked at, so it runs at least once even with a wait
// of 0. A condition that blocks is not cut short by the deadline.
bool Eventually(const std::function<bool()>& cond, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The pump runs on the calling thread before each look at the condition, so the condition sees
// what that round brought.
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& cond, int ms) {
  return Eventually(
      [&] {
        pump();
        return cond();
      },
      ms);
}

// The size field is a SHORT, so header and payload together must fit in one. Only the payload
// takes the fill byte.
std::vector<BYTE> Message(SHORT type, WORD sequence, int payload, BYTE fill) {
  std::vector<BYTE> b = Header(type, static_cast<SHORT>(QEMMSG_HEADER::kSize + payload), sequence, 0);
  for (std::size_t i = QEMMSG_HEADER::kSize; i < b.size(); ++i) b[i] = fill;
  return b;
}

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

SOCKADDR_IN Loopback(const char* host, WORD port) { return plat::MakeSockAddr(plat::AddressFromDotted(host), port); }

// ---------------------------------------------------------------------------

UdpEndpoint::UdpEndpoint(const char* host, bool acknowledge)
    : m_socket(plat::CreateUdpSocket()), m_bAcknowledge(acknowledge) {
  const DWORD addr = plat::AddressFromDotted(host);
  // The system picks the port, which is why the address is put together from the bound socket
  // afterwards.
  if (!plat::BindSocket(m_socket.Get(), addr, 0)) std::abort();
  m_address = plat::MakeSockAddr(addr, plat::LocalPort(m_socket.Get()));
  // Started last, when the socket and the address it belongs to are ready.
  m_thread.Start([this] { Run(); });
}

// The thread waits without a time limit, so it must be woken. The flag is set first: woken before
// that, the thread could find it still false and go back to sleep.
UdpEndpoint::~UdpEndpoint() {
  m_bStop = true;
  m_waiter.Wake();
  m_thread.Join();
}

void UdpEndpoint::SendTo(const SOCKADDR_IN& to, const std::vector<BYTE>& bytes) {
  plat::SendTo(m_socket.Get(), bytes.data(), static_cast<int>(bytes.size()), to);
}

std::vector<Datagram> UdpEndpoint::Received() const {
  std::lock_guard lock(m_mutex);
  return m_received;
}

std::size_t UdpEndpoint::Count() const {
  std::lock_guard lock(m_mutex);
  return m_received.size();
}

bool UdpEndpoint::WaitForCount(std::size_t n, int ms) const {
  return Eventually([&] { return Count() >= n; }, ms);
}

void UdpEndpoint::Run() {
  std::vector<BYTE> buffer(65536);
  const plat::SocketWatch watch{m_socket.Get(), plat::FD_READ};
  std::vector<plat::SocketReady> ready;
  while (!m_bStop) {
    if (!m_waiter.Wait({&watch, 1}, ready, 0xFFFFFFFF)) return;
    // One wake may stand for several datagrams, so the socket is read until it has no more to
    // give.
    for (;;) {
      Datagram d;
      const int n = plat::RecvFrom(m_socket.Get(), buffer.data(), static_cast<int>(buffer.size()), d.from);
      if (n < 0) break;
      d.bytes.assign(buffer.begin(), buffer.begin() + n);
      d.tick = plat::GetTickCount();
      // The type is in bytes 0 and 1 and the sequence in bytes 4 and 5, low byte first; a datagram
      // under 6 bytes has no sequence to acknowledge. Acknowledgements are not themselves
      // acknowledged, or two such endpoints would answer each other without end.
      const SHORT type = n >= 2 ? static_cast<SHORT>(d.bytes[0] | d.bytes[1] << 8) : 0;
      const bool acknowledge = m_bAcknowledge && n >= 6 && type != NETMSG_ACK && type != m_nUnacknowledged.load();
      const WORD sequence = n >= 6 ? static_cast<WORD>(d.bytes[4] | d.bytes[5] << 8) : 0;
      // Copied out because the datagram is moved into the list before the answer is sent.
      const SOCKADDR_IN from = d.from;
      {
        // Kept before it is acknowledged: a sender that saw the acknowledgement
        // finds the message among what came.
        std::lock_guard lock(m_mutex);
        m_received.push_back(std::move(d));
      }
      if (acknowledge) {
        // The acknowledgement is a bare header that repeats the sender's sequence, which tells it
        // which message arrived.
        const std::vector<BYTE> ack = Header(NETMSG_ACK, 8, sequence, 'S');
        plat::SendTo(m_socket.Get(), ack.data(), 8, from);
      }
    }
  }
}

// Sends a lot, then waits until the reader's count has grown by all that was sent since the start.
// With 70 records the waits come after 32, 64 and 70. The count must rise by one for each record,
// so a lost one makes the wait run out and the result false.
bool SendPaced(UdpEndpoint& from, const SOCKADDR_IN& to, const std::vector<std::vector<BYTE>>& records,
               const std::function<std::uint64_t()>& read, const std::function<bool(std::size_t sent)>& settled) {
  // Far below what a socket's default buffer holds of small datagrams.
  constexpr std::size_t kLot = 32;
  const std::uint64_t before = read();
  for (std::size_t sent = 0; sent < records.size();) {
    for (const std::size_t end = std::min(records.size(), sent + kLot); sent < end; ++sent) from.SendTo(to, records[sent]);
    if (!Eventually([&] { return read() >= before + sent && (!settled || settled(sent)); })) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------

TcpEnds::TcpEnds() = default;

// Same order as in UdpEndpoint's destructor: flag, wake, join, since this wait has no time limit
// either.
TcpEnds::~TcpEnds() {
  m_bStop = true;
  m_waiter.Wake();
  m_thread.Join();
}

// Takes ownership of the listener, which may be INVALID_SOCKET when there is nothing to accept.
// Starting the thread is the last step of the constructors that call this.
void TcpEnds::Begin(SOCKET listener) {
  m_listener.Reset(listener);
  m_thread.Start([this] { Run(); });
}

// An end keeps the index it was added at, also once closed, because Close only marks it.
void TcpEnds::Add(SOCKET s) {
  auto end = std::make_unique<End>();
  end->socket.Reset(s);
  std::lock_guard lock(m_mutex);
  m_ends.push_back(std::move(end));
}

// Gives INVALID_SOCKET both for an index not connected yet and for an end closed on this side, so
// callers need one check.
SOCKET TcpEnds::SocketOf(std::size_t i) const {
  std::lock_guard lock(m_mutex);
  return i < m_ends.size() && !m_ends[i]->closed ? m_ends[i]->socket.Get() : INVALID_SOCKET;
}

std::size_t TcpEnds::Connections() const {
  std::lock_guard lock(m_mutex);
  return m_ends.size();
}

bool TcpEnds::WaitForConnections(std::size_t n, int ms) const {
  return Eventually([&] { return Connections() >= n; }, ms);
}

// Returns a copy of all the bytes since the connection began; an index not connected yet gives an
// empty one.
std::vector<BYTE> TcpEnds::Received(std::size_t i) const {
  std::lock_guard lock(m_mutex);
  return i < m_ends.size() ? m_ends[i]->received : std::vector<BYTE>{};
}

bool TcpEnds::WaitForBytes(std::size_t i, std::size_t n, int ms) const {
  return Eventually([&] { return Received(i).size() >= n; }, ms);
}

bool TcpEnds::PeerClosed(std::size_t i) const {
  std::lock_guard lock(m_mutex);
  return i < m_ends.size() && m_ends[i]->peerClosed;
}

bool TcpEnds::WaitForPeerClose(std::size_t i, int ms) const {
  return Eventually([&] { return PeerClosed(i); }, ms);
}

// The lock is let go before the send, so the thread can go on storing what comes while a full
// socket holds the send up. Without a usable socket the bytes are dropped silently.
void TcpEnds::Send(std::size_t i, const std::vector<BYTE>& bytes) {
  const SOCKET s = SocketOf(i);
  const std::atomic<bool> keepTrying{false};
  if (s != INVALID_SOCKET) plat::SendAll(s, bytes.data(), static_cast<int>(bytes.size()), keepTrying);
}

// Sends the pieces with a pause between them, so that the reader is likely to meet a message in
// parts. Ten bytes in pieces of 4 and 3 go as 4, a pause, 3, and then the last 3 at once, without
// a pause. A piece longer than what remains is cut to it.
void TcpEnds::SendInPieces(std::size_t i, const std::vector<BYTE>& bytes, const std::vector<std::size_t>& pieces,
                           int pauseMs) {
  std::size_t at = 0;
  for (std::size_t piece : pieces) {
    if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    const std::size_t n = std::min(piece, bytes.size() - at);
    Send(i, std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + n)));
    at += n;
  }
  if (at < bytes.size()) Send(i, std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end()));
}

// Only shuts the connection down and keeps the socket's number taken, as the thread may still have
// it in its watch list. The wake makes the thread build that list anew without this end.
void TcpEnds::Close(std::size_t i) {
  {
    std::lock_guard lock(m_mutex);
    if (i >= m_ends.size() || m_ends[i]->closed) return;
    m_ends[i]->closed = true;
    plat::ShutdownSocket(m_ends[i]->socket.Get());  // closed by the thread's end
  }
  m_waiter.Wake();
}

void TcpEnds::Run() {
  std::vector<plat::SocketWatch> watches;
  std::vector<plat::SocketReady> ready;
  std::vector<BYTE> buffer(65536);
  while (!m_bStop) {
    watches.clear();
    if (m_listener.Valid()) watches.push_back({m_listener.Get(), plat::FD_ACCEPT});
    {
      // The list is built under the lock, but the wait below runs without it, or the test's thread
      // could not add, read or close meanwhile. An end whose peer has closed has nothing more to
      // read and is left out.
      std::lock_guard lock(m_mutex);
      for (const auto& e : m_ends)
        if (!e->closed && !e->peerClosed) watches.push_back({e->socket.Get(), plat::FD_READ | plat::FD_CLOSE});
    }
    if (!m_waiter.Wait(watches, ready, 0xFFFFFFFF)) return;
    for (const plat::SocketReady& r : ready) {
      if (r.events & plat::FD_ACCEPT) {
        // Takes every connection that is waiting; the new ends are watched from the next round on.
        for (SOCKET s; (s = plat::AcceptSocket(m_listener.Get())) != INVALID_SOCKET;) Add(s);
        continue;
      }
      // Reads the socket until it would block. A result of 0 or another error marks the end as
      // closed by its peer, so an orderly close and a reset look the same to the test.
      for (;;) {
        const int n = plat::Recv(r.socket, buffer.data(), static_cast<int>(buffer.size()));
        if (n == plat::kSocketWouldBlock) break;
        std::lock_guard lock(m_mutex);
        for (auto& e : m_ends) {
          if (e->socket.Get() != r.socket) continue;
          if (n > 0)
            e->received.insert(e->received.end(), buffer.begin(), buffer.begin() + n);
          else
            e->peerClosed = true;
        }
        if (n <= 0) break;
      }
    }
  }
}

// Samples the queue's length in a tight loop, so a peak that comes and goes between two samples
// can be missed. The thread starts in the initializer list, so the members it uses must be
// declared before it.
MainQueuePeak::MainQueuePeak()
    : m_thread([this] {
        while (!m_bStop) {
          m_most = std::max(m_most.load(), plat::MainThreadQueue().Size());
          std::this_thread::yield();
        }
      }) {}

// The check for joinable lets this be called a second time, which gives the same number again.
std::size_t MainQueuePeak::Stop() {
  m_bStop = true;
  if (m_thread.joinable()) m_thread.join();
  return m_most;
}

TcpListener::TcpListener(const char* host) {
  plat::OwnedSocket s(plat::CreateTcpSocket());
  if (!plat::BindSocket(s.Get(), plat::AddressFromDotted(host), 0) || !plat::ListenSocket(s.Get(), 8)) std::abort();
  // Read while this socket is still held here; the next line gives it away to the base class.
  m_port = plat::LocalPort(s.Get());
  Begin(s.Release());
}

// A failed bind or connect adds no end, so the test sees it as a connection count of 0. The thread
// is started either way.
TcpConnector::TcpConnector(const char* host, WORD port, const char* from) {
  plat::OwnedSocket s(plat::CreateTcpSocket());
  if (plat::BindSocket(s.Get(), plat::AddressFromDotted(from), 0) &&
      plat::ConnectSocket(s.Get(), Loopback(host, port), 5000))
    Add(s.Release());
  // Comes after Add: a thread already asleep would not watch the new socket until something else
  // woke it.
  Begin(INVALID_SOCKET);
}

// ---------------------------------------------------------------------------

std::vector<BYTE> Frame(WORD kind, WORD value, const std::vector<BYTE>& inner) {
  std::vector<BYTE> f = gameframe::Wrap(inner.data(), static_cast<int>(inner.size()));
  gameframe::SetKind(f.data(), kind);
  gameframe::SetValue(f.data(), value);
  return f;
}

// The size counts the four header bytes, and both fields go low byte first: type 3 with a payload
// of 6 gives 10 bytes that begin 3, 0, 10, 0.
std::vector<BYTE> Inner(SHORT type, int payload, BYTE fill) {
  std::vector<BYTE> b(static_cast<std::size_t>(4 + payload), fill);
  const auto size = static_cast<WORD>(4 + payload);
  b[0] = static_cast<BYTE>(type);
  b[1] = static_cast<BYTE>(type >> 8);
  b[2] = static_cast<BYTE>(size);
  b[3] = static_cast<BYTE>(size >> 8);
  return b;
}

// Each call uses a new reader that remembers nothing, so the stream must be given from the start
// of a frame, not from where the last call ended.
std::vector<std::vector<BYTE>> Frames(const std::vector<BYTE>& stream) {
  CFrameReader reader;
  std::vector<std::vector<BYTE>> frames;
  reader.Feed(stream.data(), stream.size(), frames);
  return frames;
}

// ---------------------------------------------------------------------------

NetWindow::NetWindow() { Drain(); }

// Takes what is still queued, so that its memory is freed and no later test meets it.
NetWindow::~NetWindow() { Drain(); }

// Empties the main thread's queue, sorting network deliveries from other messages, which are kept
// aside in their order. A delivery's lParam is a pointer whose type depends on the channel: a
// packet with the sender's address, a packet with its link, or the bare message.
void NetWindow::Drain() {
  plat::QueuedMessage m;
  while (plat::MainThreadQueue().Peek(m)) {
    if (m.message != MSG_NET) {
      m_others.push_back(m);
      continue;
    }
    NetDelivery d;
    d.channel = m.wParam;
    const BYTE* msg = nullptr;
    if (m.wParam == NET_CHANNEL_UDP) {
      const auto* p = reinterpret_cast<const NET_PACKET*>(m.lParam);
      msg = p->pMsg;
      d.addr = p->addr;
      d.addrLen = p->nAddrLen;
    } else if (m.wParam == NET_CHANNEL_ACCEPTED || m.wParam == NET_CHANNEL_OPENED) {
      const auto* p = reinterpret_cast<const NET_LINKPACKET*>(m.lParam);
      msg = p->pMsg;
      d.link = p->link;
    } else {
      msg = reinterpret_cast<const BYTE*>(m.lParam);
    }
    // The bytes are copied before the delivery is freed on the next line, because msg points into
    // it. A delivery without a message is still kept, with empty bytes.
    if (msg) d.msg.assign(msg, msg + NetMsgSize(msg));
    FreeNetDelivery(m.wParam, m.lParam);
    m_net.push_back(std::move(d));
  }
}

// The condition gets everything collected since the last Clear, not just the new arrivals, so
// counts in it are totals.
bool NetWindow::WaitFor(const std::function<bool(const std::vector<NetDelivery>&)>& cond, int ms) {
  return Eventually(
      [&] {
        Drain();
        return cond(m_net);
      },
      ms);
}

bool NetWindow::WaitForCount(std::size_t n, int ms) {
  return WaitFor([n](const std::vector<NetDelivery>& v) { return v.size() >= n; }, ms);
}

// Counts only what has been drained already; it does not look at the queue itself.
std::size_t NetWindow::CountOf(WPARAM channel, SHORT type) const {
  std::size_t n = 0;
  for (const NetDelivery& d : m_net) n += d.channel == channel && d.Type() == type;
  return n;
}

// Drains first, so that deliveries still in the queue are dropped too and do not turn up in the
// next wait.
void NetWindow::Clear() {
  Drain();
  m_net.clear();
  m_others.clear();
}

}  // namespace nettest
