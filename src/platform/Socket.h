// Datagram and stream sockets over the system's sockets, in the spelling the online
// transport is written against (SOCKET, SOCKADDR_IN), host-name resolution, and a
// readiness waiter in place of event selection: one thread waits on several sockets
// for read, accept, connect and close, and any other thread can wake it (shutdown).
//
// Every socket made here is non-blocking and is not inherited by started programs;
// the waiter says when it is worth reading. A connect is bounded by a time limit.
#pragma once

#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;

// An IPv4 socket address as the records of the transport carry it: family, port and
// address in network order, eight zero bytes.
struct SOCKADDR_IN {
  SHORT sin_family = 0;
  WORD sin_port = 0;   // network order
  DWORD sin_addr = 0;  // network order: the address's four bytes as they lie in memory
  BYTE sin_zero[8] = {};
};
static_assert(sizeof(SOCKADDR_IN) == 16);

namespace plat {

constexpr SHORT kFamilyIPv4 = 2;
constexpr DWORD kAddressNone = 0xFFFFFFFF;  // what an invalid dotted address converts to

// The results of the calls that move bytes, beside a count of bytes.
constexpr int kSocketError = -1;
constexpr int kSocketWouldBlock = -2;  // nothing can be moved now; not an error

// Network events of a socket, with the values of event selection.
constexpr unsigned FD_READ = 0x01;
constexpr unsigned FD_WRITE = 0x02;
constexpr unsigned FD_ACCEPT = 0x08;
constexpr unsigned FD_CONNECT = 0x10;
constexpr unsigned FD_CLOSE = 0x20;

WORD HostToNet16(WORD v);
WORD NetToHost16(WORD v);

// A family-IPv4 address with the port given in host order.
SOCKADDR_IN MakeSockAddr(DWORD addrNet, WORD portHost);
// Same family, port, address and zero bytes.
bool SameSockAddr(const SOCKADDR_IN& a, const SOCKADDR_IN& b);
// "a.b.c.d" to an address in network order; kAddressNone when it is not one.
DWORD AddressFromDotted(const char* dotted);
std::string DottedAddress(DWORD addrNet);
// The first IPv4 address of a host name (a dotted address is taken as it stands);
// false when the name cannot be resolved.
bool ResolveHostName(const char* name, DWORD& addrNet);
// What ResolveHostName asks for a name that is not a dotted address: the system's
// resolver, or (for tests, which rely on no resolver of the machine) one of the
// caller's; null puts the system's back. Returns the one it replaces (null: the
// system's). Any thread.
using HostResolver = bool (*)(const char* name, DWORD& addrNet);
HostResolver SetHostResolver(HostResolver resolver);
std::string OwnHostName();

SOCKET CreateUdpSocket();
SOCKET CreateTcpSocket();
// Binds to an address (network order, 0: any) and a port (host order, 0: one the
// system picks). reuseAddress lets a listener bind again while connections of an
// earlier one linger.
bool BindSocket(SOCKET s, DWORD addrNet, WORD portHost, bool reuseAddress = false);
WORD LocalPort(SOCKET s);  // host order; 0 when not bound
// The local IPv4 address (network order) a socket is bound or connected with; 0 when
// none.
DWORD LocalAddress(SOCKET s);
// The IPv4 address (network order) of a connected socket's other end; 0 when none.
DWORD RemoteAddress(SOCKET s);
bool ListenSocket(SOCKET s, int backlog);
// A waiting connection, or INVALID_SOCKET when there is none.
SOCKET AcceptSocket(SOCKET listener);

enum class ConnectStart { Connected, Pending, Failed };
ConnectStart StartConnect(SOCKET s, const SOCKADDR_IN& to);
// The outcome of a pending connect once FD_CONNECT came: 0 connected, else an error.
int ConnectError(SOCKET s);
// Connects and waits at most timeoutMs (real time) for the answer.
bool ConnectSocket(SOCKET s, const SOCKADDR_IN& to, DWORD timeoutMs);

// Bytes moved, kSocketWouldBlock or kSocketError; Recv gives 0 when the peer closed.
int SendTo(SOCKET s, const void* data, int len, const SOCKADDR_IN& to);
int RecvFrom(SOCKET s, void* buffer, int capacity, SOCKADDR_IN& from);
int Send(SOCKET s, const void* data, int len);
int Recv(SOCKET s, void* buffer, int capacity);
// Waits at most timeoutMs (real time) until the socket can take more bytes.
bool WaitWritable(SOCKET s, DWORD timeoutMs);
// Sends every byte, waiting while the socket is full unless `abandon` is set;
// false when a send fails or the rest was abandoned.
bool SendAll(SOCKET s, const void* data, int len, const std::atomic<bool>& abandon);

// Ends both directions; the handle stays valid (other threads may still hold it).
void ShutdownSocket(SOCKET s);
void CloseSocket(SOCKET s);

// A socket closed when the object goes away.
class OwnedSocket {
 public:
  OwnedSocket() = default;
  explicit OwnedSocket(SOCKET s) : m_socket(s) {}
  ~OwnedSocket() { Reset(); }
  OwnedSocket(OwnedSocket&& other) noexcept : m_socket(other.Release()) {}
  OwnedSocket& operator=(OwnedSocket&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  OwnedSocket(const OwnedSocket&) = delete;
  OwnedSocket& operator=(const OwnedSocket&) = delete;
  SOCKET Get() const { return m_socket; }
  bool Valid() const { return m_socket != INVALID_SOCKET; }
  SOCKET Release() {
    const SOCKET s = m_socket;
    m_socket = INVALID_SOCKET;
    return s;
  }
  void Reset(SOCKET s = INVALID_SOCKET) {
    if (m_socket != INVALID_SOCKET) CloseSocket(m_socket);
    m_socket = s;
  }
 private:
  SOCKET m_socket = INVALID_SOCKET;
};

// What a thread waits for on one socket. The events asked for also say how the
// socket is read: FD_ACCEPT marks a listener, FD_CONNECT a connect under way (its
// end is reported once as FD_CONNECT with the error, 0 when connected), FD_CLOSE a
// stream whose peer's close is reported once no byte is left to read (with it,
// FD_WRITE is reported whenever the stream has room to send); a socket asked only
// for FD_READ is a datagram socket.
struct SocketWatch {
  SOCKET socket = INVALID_SOCKET;
  unsigned events = 0;
};
struct SocketReady {
  SOCKET socket = INVALID_SOCKET;
  unsigned events = 0;
  int connectError = 0;
};

class SocketWaiter {
 public:
  SocketWaiter();
  ~SocketWaiter();
  SocketWaiter(const SocketWaiter&) = delete;
  SocketWaiter& operator=(const SocketWaiter&) = delete;
  bool Valid() const;
  // Waits until a watched socket has one of its events, Wake is called or the time
  // runs out (real milliseconds; INFINITE waits without limit). `ready` gets the
  // sockets with events; `woken` tells whether a wake was taken. False only when
  // the wait itself failed.
  bool Wait(std::span<const SocketWatch> watches, std::vector<SocketReady>& ready, DWORD timeoutMs,
            bool* woken = nullptr);
  // Any thread: the current or next Wait returns.
  void Wake();
 private:
  int m_wakeFd = -1;
};

}  // namespace plat
