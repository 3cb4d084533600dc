// Loopback doubles for the online transport's tests: a UDP endpoint that records
// what reaches it and may acknowledge it, TCP ends (a listener and a connector) that
// record, send and close, and the window side that takes MSG_NET and
// MSG_GAMESERVER_DATA off the main thread's queue. Each double owns its sockets and
// its thread, binds an ephemeral port on a loopback address and is joined when it
// goes away. Servers sit on 127.0.0.2, players on 127.0.0.1.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "net/NetPacket.h"
#include "platform/Socket.h"
#include "platform/Sync.h"

// Link numbers in test messages as numbers.
inline void PrintTo(NetLinkId link, std::ostream* os) { *os << "link " << static_cast<std::int64_t>(link); }

namespace nettest {

constexpr const char* kPlayerHost = "127.0.0.1";
constexpr const char* kServerHost = "127.0.0.2";

// Polls until cond holds, for at most ms of real time.
bool Eventually(const std::function<bool()>& cond, int ms = 5000);
// The same with `pump` run before each look at cond: the part of the message loop
// a test stands in for (handing on what came, running due timers).
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& cond, int ms = 5000);

// A whole message: the 8-byte header {type, size, sequence, status 0, retry} and
// `payload` bytes of filler behind it.
std::vector<BYTE> Message(SHORT type, WORD sequence = 0, int payload = 0, BYTE fill = 0x5A);
std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts);
SOCKADDR_IN Loopback(const char* host, WORD port);

struct Datagram {
  std::vector<BYTE> bytes;
  SOCKADDR_IN from;
  DWORD tick = 0;  // the platform's tick counter when it arrived
};

class UdpEndpoint {
 public:
  // acknowledge: every datagram but a 0x701 is answered with 0x701 'S' and its sequence.
  explicit UdpEndpoint(const char* host, bool acknowledge = false);
  ~UdpEndpoint();
  UdpEndpoint(const UdpEndpoint&) = delete;
  UdpEndpoint& operator=(const UdpEndpoint&) = delete;

  SOCKADDR_IN Address() const { return m_address; }
  void SendTo(const SOCKADDR_IN& to, const std::vector<BYTE>& bytes);
  std::vector<Datagram> Received() const;
  std::size_t Count() const;
  bool WaitForCount(std::size_t n, int ms = 5000) const;
  // Messages of this type are no longer acknowledged (0: every type is).
  void SetUnacknowledgedType(SHORT type) { m_nUnacknowledged = type; }

 private:
  void Run();
  plat::OwnedSocket m_socket;
  SOCKADDR_IN m_address;
  bool m_bAcknowledge;
  std::atomic<SHORT> m_nUnacknowledged{0};
  std::atomic<bool> m_bStop{false};
  plat::SocketWaiter m_waiter;
  mutable std::mutex m_mutex;
  std::vector<Datagram> m_received;
  plat::Thread m_thread;
};

// TCP connections held by a double: what each received, whether its other side
// closed, and sending and closing on it. A listener accepts every connection.
class TcpEnds {
 public:
  ~TcpEnds();
  TcpEnds(const TcpEnds&) = delete;
  TcpEnds& operator=(const TcpEnds&) = delete;

  std::size_t Connections() const;
  bool WaitForConnections(std::size_t n, int ms = 5000) const;
  // Bytes of connection i so far; all of it, or the frames it holds.
  std::vector<BYTE> Received(std::size_t i) const;
  bool WaitForBytes(std::size_t i, std::size_t n, int ms = 5000) const;
  bool WaitForPeerClose(std::size_t i, int ms = 5000) const;
  bool PeerClosed(std::size_t i) const;
  // Sends the bytes at once on connection i.
  void Send(std::size_t i, const std::vector<BYTE>& bytes);
  // Sends the bytes in pieces of the given sizes, a pause of real time between them.
  void SendInPieces(std::size_t i, const std::vector<BYTE>& bytes, const std::vector<std::size_t>& pieces, int pauseMs = 20);
  void Close(std::size_t i);

 protected:
  TcpEnds();
  void Begin(SOCKET listener);  // starts the thread; INVALID_SOCKET: no listener
  void Add(SOCKET s);
  SOCKET SocketOf(std::size_t i) const;

 private:
  struct End {
    plat::OwnedSocket socket;
    std::vector<BYTE> received;
    bool peerClosed = false;
    bool closed = false;
  };
  void Run();
  plat::OwnedSocket m_listener;
  std::atomic<bool> m_bStop{false};
  plat::SocketWaiter m_waiter;
  mutable std::mutex m_mutex;
  std::vector<std::unique_ptr<End>> m_ends;
  plat::Thread m_thread;
};

class TcpListener : public TcpEnds {
 public:
  explicit TcpListener(const char* host);
  WORD Port() const { return m_port; }
 private:
  WORD m_port = 0;
};

class TcpConnector : public TcpEnds {
 public:
  // Connects from `from` (a loopback address) to host:port; Connections() is 1 when
  // it succeeded.
  TcpConnector(const char* host, WORD port, const char* from = kPlayerHost);
};

// The game server's outer frames (net/FrameReader.h) as a double writes them.
std::vector<BYTE> Frame(WORD kind, WORD value, const std::vector<BYTE>& inner);
// An inner game-server message {type, size 4 + payload, payload bytes}.
std::vector<BYTE> Inner(SHORT type, int payload = 0, BYTE fill = 0x33);
// The frames a stream of bytes holds (a partial last one is left out).
std::vector<std::vector<BYTE>> Frames(const std::vector<BYTE>& stream);

// What the window got: each MSG_NET copied (the originals freed as a receiver must)
// and each other post.
struct NetDelivery {
  WPARAM channel = 0;
  std::vector<BYTE> msg;
  SOCKADDR_IN addr;
  int addrLen = -1;              // NET_PACKET only
  NetLinkId link = kNoNetLink;  // NET_LINKPACKET only (the direct links)
  SHORT Type() const { return msg.size() >= 2 ? static_cast<SHORT>(msg[0] | msg[1] << 8) : 0; }
  WORD Sequence() const { return msg.size() >= 6 ? static_cast<WORD>(msg[4] | msg[5] << 8) : 0; }
  BYTE Status() const { return msg.size() >= 7 ? msg[6] : 0; }
};

class NetWindow {
 public:
  NetWindow();
  ~NetWindow();  // takes and frees what is still posted
  NetWindow(const NetWindow&) = delete;
  NetWindow& operator=(const NetWindow&) = delete;
  HWND Handle() { return reinterpret_cast<HWND>(this); }
  // Takes everything posted so far.
  void Drain();
  // Drains until cond holds on what was taken (at most ms of real time).
  bool WaitFor(const std::function<bool(const std::vector<NetDelivery>&)>& cond, int ms = 5000);
  bool WaitForCount(std::size_t n, int ms = 5000);
  const std::vector<NetDelivery>& Net() const { return m_net; }
  const std::vector<plat::QueuedMessage>& Others() const { return m_others; }
  std::size_t CountOf(WPARAM channel, SHORT type) const;
  void Clear();
 private:
  std::vector<NetDelivery> m_net;
  std::vector<plat::QueuedMessage> m_others;
};

// Watches the main thread's queue from a thread of its own until Stop: the most
// messages it saw waiting at once.
class MainQueuePeak {
 public:
  MainQueuePeak();
  ~MainQueuePeak() { Stop(); }
  MainQueuePeak(const MainQueuePeak&) = delete;
  MainQueuePeak& operator=(const MainQueuePeak&) = delete;
  std::size_t Stop();
 private:
  std::atomic<std::size_t> m_most{0};
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};

// Sends the records a lot at a time, each lot once the receiver has read all sent
// before off its socket (`read`: how many datagrams it has read so far) and
// `settled` holds for the number sent (what else the sender waits for, such as the
// acknowledgements of what was kept). So no socket's buffer ever holds more than a
// lot, and a flood arrives whole however slowly the threads run. False when the
// receiver stayed behind for 5 s.
bool SendPaced(UdpEndpoint& from, const SOCKADDR_IN& to, const std::vector<std::vector<BYTE>>& records,
               const std::function<std::uint64_t()>& read, const std::function<bool(std::size_t sent)>& settled = {});

// A pause of real time, for the transport's threads to act.
inline void Pause(int ms = 60) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace nettest
