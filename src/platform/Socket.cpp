/*
 * Wraps the system's IPv4 sockets in non-blocking calls and lets a thread wait on several of them
 * at once. A client goes from CreateTcpSocket through StartConnect to a wait for writability and
 * then ConnectError, which ConnectSocket does in one call; a listener is bound, set listening and
 * asked for connections with AcceptSocket. The byte-moving calls pass their result through
 * ByteResult, so a full or empty socket sends the caller back to waiting instead of failing.
 * SocketWaiter turns its watches into a poll list, and EventsOf turns poll's answer back into FD_
 * events. The timed waits all rest on PollFor.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace plat {

namespace {

constexpr DWORD kNoLimit = 0xFFFFFFFF;

// Port and address are in network order on both sides, so they are copied without swapping.
sockaddr_in ToSystem(const SOCKADDR_IN& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_port = a.sin_port;
  s.sin_addr.s_addr = a.sin_addr;
  return s;
}

// sin_zero keeps its zero default, which SameSockAddr relies on when it compares a received
// address with one from MakeSockAddr.
SOCKADDR_IN FromSystem(const sockaddr_in& s) {
  SOCKADDR_IN a;
  a.sin_family = kFamilyIPv4;
  a.sin_port = s.sin_port;
  a.sin_addr = s.sin_addr.s_addr;
  return a;
}

bool WouldBlockError() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// Reads errno, so it must be given the system call's result directly, with no other call in
// between.
int ByteResult(ssize_t n) {
  if (n >= 0) return static_cast<int>(n);
  return WouldBlockError() ? kSocketWouldBlock : kSocketError;
}

// poll takes a signed int and waits forever on a negative one. The cap keeps a long limit such as
// 0x80000000 from turning negative and becoming endless.
int PollTimeout(DWORD ms) { return ms == kNoLimit ? -1 : static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)); }

// poll, going on after signals with the time that is left.
int PollFor(pollfd* fds, nfds_t n, DWORD timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    DWORD left = timeoutMs;
    if (timeoutMs != kNoLimit) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      // The comparison comes first because DWORD is unsigned: with a limit of 100 and 130 spent, a
      // plain subtraction would wrap to a huge wait instead of 0.
      left = spent >= timeoutMs ? 0 : timeoutMs - static_cast<DWORD>(spent);
    }
    const int r = ::poll(fds, n, PollTimeout(left));
    if (r >= 0 || errno != EINTR) return r;
  }
}

SOCKET MakeSocket(int type) {
  const int s = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  return s < 0 ? INVALID_SOCKET : s;
}

// What a readable stream socket holds: bytes, or the peer's close (or a failure).
unsigned StreamReadEvents(SOCKET s) {
  char byte;
  // Peeking leaves the byte queued for the real reader, and MSG_DONTWAIT keeps the probe from
  // blocking.
  const ssize_t n = ::recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return FD_READ;
  if (n < 0 && (WouldBlockError() || errno == EINTR)) return 0;
  // Both an orderly end (0 bytes) and a hard error end up here, so the owner of the stream learns
  // of either as a close.
  return FD_CLOSE;
}

// The order of the tests decides how a socket is treated: a connect under way first, then a
// listener, then a stream, and what remains is a datagram socket. connectError is written only in
// the connect case.
unsigned EventsOf(const SocketWatch& w, short revents, int& connectError) {
  if (revents == 0) return 0;
  if (w.events & FD_CONNECT) {
    if (revents & (POLLOUT | POLLERR | POLLHUP)) {
      connectError = ConnectError(w.socket);
      // A hang-up without a stored error and without writability must not pass as 0, which would
      // read as connected.
      if (connectError == 0 && (revents & (POLLERR | POLLHUP)) && !(revents & POLLOUT)) connectError = ECONNREFUSED;
      return FD_CONNECT;
    }
    return 0;
  }
  if (w.events & FD_ACCEPT) return (revents & POLLIN) ? FD_ACCEPT : 0;
  if (w.events & FD_CLOSE) {
    const unsigned write = (revents & POLLOUT) ? (FD_WRITE & w.events) : 0;
    // While bytes are queued this reports FD_READ even if the peer has already closed; FD_CLOSE
    // follows once the peek finds the queue drained.
    if (revents & POLLIN) return write | (StreamReadEvents(w.socket) & w.events);
    return write | ((revents & (POLLERR | POLLHUP)) ? FD_CLOSE : 0);
  }
  // A datagram socket: a pending error (a late answer to an earlier send) is taken
  // so that it does not wake the waiter again and again.
  if ((revents & POLLERR) && !(revents & POLLIN)) ConnectError(w.socket);
  return (revents & POLLIN) ? (FD_READ & w.events) : 0;
}

}  // namespace

WORD HostToNet16(WORD v) { return htons(v); }
WORD NetToHost16(WORD v) { return ntohs(v); }

SOCKADDR_IN MakeSockAddr(DWORD addrNet, WORD portHost) {
  SOCKADDR_IN a;
  a.sin_family = kFamilyIPv4;
  a.sin_port = htons(portHost);
  a.sin_addr = addrNet;
  return a;
}

bool SameSockAddr(const SOCKADDR_IN& a, const SOCKADDR_IN& b) {
  return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr == b.sin_addr &&
         std::memcmp(a.sin_zero, b.sin_zero, sizeof(a.sin_zero)) == 0;
}

DWORD AddressFromDotted(const char* dotted) {
  in_addr a{};
  if (dotted == nullptr || ::inet_pton(AF_INET, dotted, &a) != 1) return kAddressNone;
  return a.s_addr;
}

std::string DottedAddress(DWORD addrNet) {
  in_addr a{};
  a.s_addr = addrNet;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, text, sizeof(text));
  return text;
}

namespace {

// Null stands for the system's resolver. Atomic because it may be swapped while another thread
// resolves a name.
std::atomic<HostResolver> g_hostResolver{nullptr};

bool SystemResolve(const char* name, DWORD& addrNet) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  bool ok = false;
  for (addrinfo* p = found; p != nullptr; p = p->ai_next) {
    if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in)) {
      // addrNet is written only when an IPv4 entry is found; on failure the caller's value stays.
      addrNet = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
      ok = true;
      break;
    }
  }
  ::freeaddrinfo(found);
  return ok;
}

}  // namespace

HostResolver SetHostResolver(HostResolver resolver) { return g_hostResolver.exchange(resolver); }

bool ResolveHostName(const char* name, DWORD& addrNet) {
  if (name == nullptr || *name == '\0') return false;
  const DWORD dotted = AddressFromDotted(name);
  if (dotted != kAddressNone) {
    addrNet = dotted;
    return true;
  }
  // Loaded once into a local, so a swap to null by another thread cannot fall between the test and
  // the call.
  const HostResolver resolver = g_hostResolver.load();
  return resolver ? resolver(name, addrNet) : SystemResolve(name, addrNet);
}

std::string OwnHostName() {
  char name[256] = {};
  // One byte less than the buffer is offered, so the last byte stays zero and the name is
  // terminated even if it was cut.
  if (::gethostname(name, sizeof(name) - 1) != 0) return "localhost";
  return name;
}

SOCKET CreateUdpSocket() { return MakeSocket(SOCK_DGRAM); }
SOCKET CreateTcpSocket() { return MakeSocket(SOCK_STREAM); }

bool BindSocket(SOCKET s, DWORD addrNet, WORD portHost, bool reuseAddress) {
  if (s == INVALID_SOCKET) return false;
  // The option affects bind, so it has to be set before it.
  if (reuseAddress) {
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  }
  const sockaddr_in a = ToSystem(MakeSockAddr(addrNet, portHost));
  return ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
}

WORD LocalPort(SOCKET s) {
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  if (s == INVALID_SOCKET || ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

DWORD LocalAddress(SOCKET s) {
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  if (s == INVALID_SOCKET || ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return a.sin_addr.s_addr;
}

DWORD RemoteAddress(SOCKET s) {
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  if (s == INVALID_SOCKET || ::getpeername(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return a.sin_addr.s_addr;
}

bool ListenSocket(SOCKET s, int backlog) { return s != INVALID_SOCKET && ::listen(s, backlog) == 0; }

SOCKET AcceptSocket(SOCKET listener) {
  for (;;) {
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both flags
    // are given again here.
    const int s = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s >= 0) return s;
    if (errno != EINTR) return INVALID_SOCKET;
  }
}

ConnectStart StartConnect(SOCKET s, const SOCKADDR_IN& to) {
  if (s == INVALID_SOCKET) return ConnectStart::Failed;
  const sockaddr_in a = ToSystem(to);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0) return ConnectStart::Connected;
  // A connect interrupted by a signal goes on in the background, so EINTR counts as pending and
  // the call is not repeated.
  return (errno == EINPROGRESS || errno == EINTR) ? ConnectStart::Pending : ConnectStart::Failed;
}

// Reading SO_ERROR also clears it: a second call after a failed connect can return 0, so the first
// result has to be kept.
int ConnectError(SOCKET s) {
  int error = 0;
  socklen_t len = sizeof(error);
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
  return error;
}

bool ConnectSocket(SOCKET s, const SOCKADDR_IN& to, DWORD timeoutMs) {
  switch (StartConnect(s, to)) {
    case ConnectStart::Connected: return true;
    case ConnectStart::Failed: return false;
    case ConnectStart::Pending: break;
  }
  pollfd p{s, POLLOUT, 0};
  // Running out of time and a failed poll both give false. The socket stays open and remains the
  // caller's to close.
  if (PollFor(&p, 1, timeoutMs) <= 0) return false;
  return ConnectError(s) == 0;
}

int SendTo(SOCKET s, const void* data, int len, const SOCKADDR_IN& to) {
  const sockaddr_in a = ToSystem(to);
  // MSG_NOSIGNAL makes a broken connection come back as an error instead of raising SIGPIPE, which
  // would end the process by default.
  return ByteResult(::sendto(s, data, static_cast<size_t>(len), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof(a)));
}

int RecvFrom(SOCKET s, void* buffer, int capacity, SOCKADDR_IN& from) {
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  // A datagram longer than capacity is cut to fit and its remainder is dropped.
  const ssize_t n = ::recvfrom(s, buffer, static_cast<size_t>(capacity), 0, reinterpret_cast<sockaddr*>(&a), &len);
  if (n >= 0) from = FromSystem(a);
  return ByteResult(n);
}

int Send(SOCKET s, const void* data, int len) {
  return ByteResult(::send(s, data, static_cast<size_t>(len), MSG_NOSIGNAL));
}

int Recv(SOCKET s, void* buffer, int capacity) { return ByteResult(::recv(s, buffer, static_cast<size_t>(capacity), 0)); }

bool WaitWritable(SOCKET s, DWORD timeoutMs) {
  pollfd p{s, POLLOUT, 0};
  // Also true when poll reports an error or hang-up; the next send then brings the failure out.
  return PollFor(&p, 1, timeoutMs) > 0;
}

// The flag is looked at only when the socket is full, so data that fits at once still goes out
// with it set. On false, part of the data may already have been sent.
bool SendAll(SOCKET s, const void* data, int len, const std::atomic<bool>& abandon) {
  const auto* bytes = static_cast<const char*>(data);
  while (len > 0) {
    const int n = Send(s, bytes, len);
    if (n == kSocketError) return false;
    if (n == kSocketWouldBlock) {
      if (abandon.load()) return false;
      WaitWritable(s, 50);  // the abandon flag is looked at again at least this often
      continue;
    }
    // A send may take only part: of 10 bytes with 4 taken, the next round starts at byte 4 with 6
    // left.
    bytes += n;
    len -= n;
  }
  return true;
}

void ShutdownSocket(SOCKET s) {
  if (s != INVALID_SOCKET) ::shutdown(s, SHUT_RDWR);
}

void CloseSocket(SOCKET s) {
  if (s != INVALID_SOCKET) ::close(s);
}

// ---------------------------------------------------------------------------

SocketWaiter::SocketWaiter() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SocketWaiter::~SocketWaiter() {
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

bool SocketWaiter::Valid() const { return m_wakeFd >= 0; }

// The eventfd keeps a count, so a wake that comes before Wait is not lost, and three wakes before
// one Wait are taken together as one.
void SocketWaiter::Wake() {
  if (m_wakeFd < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof(one));
}

bool SocketWaiter::Wait(std::span<const SocketWatch> watches, std::vector<SocketReady>& ready, DWORD timeoutMs,
                        bool* woken) {
  ready.clear();
  if (woken) *woken = false;
  if (m_wakeFd < 0) return false;
  std::vector<pollfd> fds;
  fds.reserve(watches.size() + 1);
  // The wake descriptor holds slot 0, so watches[i] is found at fds[i + 1] below.
  fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
  for (const SocketWatch& w : watches) {
    short want = 0;
    if (w.events & (FD_CONNECT | FD_WRITE)) want |= POLLOUT;
    // A peer's close shows up as readable, hence POLLIN for FD_CLOSE. Errors and hang-ups are
    // reported by poll without being asked for.
    if (w.events & (FD_READ | FD_ACCEPT | FD_CLOSE)) want |= POLLIN;
    // poll skips a negative descriptor, so a watch holding INVALID_SOCKET never becomes ready.
    fds.push_back(pollfd{w.socket, want, 0});
  }
  for (;;) {
    const auto start = std::chrono::steady_clock::now();
    const int n = PollFor(fds.data(), fds.size(), timeoutMs);
    if (n < 0) return false;
    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      // Reading resets the count to zero; without it the next poll would return at once.
      [[maybe_unused]] const ssize_t r = ::read(m_wakeFd, &count, sizeof(count));
      if (woken) *woken = true;
    }
    for (std::size_t i = 0; i < watches.size(); ++i) {
      int error = 0;
      const unsigned events = EventsOf(watches[i], fds[i + 1].revents, error);
      if (events != 0) ready.push_back(SocketReady{watches[i].socket, events, error});
    }
    // The wake slot is tested as well as woken because the caller may have passed no woken
    // pointer. n is 0 when the time ran out.
    if (n == 0 || !ready.empty() || (woken && *woken) || (fds[0].revents & POLLIN)) return true;
    // Readable with nothing to report (a byte that another reader took first):
    // wait on for the time that is left.
    if (timeoutMs != kNoLimit) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      if (spent >= timeoutMs) return true;
      // start is taken anew in each round, so only this round's time comes off: 500 with 120 spent
      // leaves 380.
      timeoutMs -= static_cast<DWORD>(spent);
    }
  }
}

}  // namespace plat
