// One direct TCP link of the transport, shared by the threads that use it, and the
// reader that cuts its byte stream into messages.
//
// The stream carries whole messages back to back, each beginning with its 8-byte
// header whose signed size field gives the length of the whole message. A message is
// handed on only when complete; a size field below 8 (a value above 32767 reads as
// negative) ends the link.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "net/LinkOutbox.h"
#include "net/NetPacket.h"
#include "net/NetTally.h"
#include "platform/Socket.h"

class CLinkReader {
 public:
  // Takes the next bytes of the stream; each message they complete is appended to
  // out. False once a header with a bad size has come: nothing after it is read.
  bool Feed(const BYTE* data, std::size_t len, std::vector<NetMessagePtr>& out);
  std::size_t Buffered() const { return m_buffer.size() - m_start; }
 private:
  std::vector<BYTE> m_buffer;
  std::size_t m_start = 0;  // where the unread bytes begin
  bool m_bBad = false;
};

// The socket is closed when the last thread lets go of the link, so no thread ever
// uses a closed (or reused) handle; Shut ends the connection at once.
class CNetLink {
 public:
  // The most bytes of one link's records on their way to the window, beside its
  // bound in records: a peer that sends records of the largest size closes its link
  // after a few of them, not after a bound of them (megabytes). The game's own
  // records are under a kilobyte each, so a link's bound of them is well below it.
  static constexpr std::size_t kMostHeldBytes = 256 * 1024;

  explicit CNetLink(SOCKET s, DWORD remoteAddr = 0) : m_socket(s), m_dwRemoteAddr(remoteAddr) {}
  SOCKET Socket() const { return m_socket.Get(); }
  DWORD RemoteAddress() const { return m_dwRemoteAddr; }  // network order
  bool IsShut() const { return m_bShut.load(); }
  void Shut() {
    if (!m_bShut.exchange(true)) plat::ShutdownSocket(m_socket.Get());
  }
  // Reads what the link holds into the reader: complete messages go to out. False
  // when the peer closed the link, it failed or it sent a bad size.
  bool ReadAvailable(std::vector<NetMessagePtr>& out);
  CLinkReader& Reader() { return m_reader; }

  // The sends of every link, accepted or opened by the game, under one rule: a
  // record goes out at once as far as the socket takes it, the rest waits in the
  // link's outbox (bounded by NetSettings::dwLinkSendMostBytes) for the network
  // thread, which sends it once the socket has room and never waits on it. A link
  // whose outbox had no room, whose send failed or whose peer took none of its
  // waiting bytes for NetSettings::dwLinkSendStallMs is to close as if its peer had
  // closed it.
  enum class Queued {
    Sent,     // gone whole to the socket
    Waiting,  // some of it waits (or the send failed): the network thread must look
    Refused,  // the outbox had no room for it, or refuses since: the link is to close
  };
  // Any thread.
  Queued Queue(const BYTE* pMsg);
  enum class Flushed {
    Open,     // sent what the socket took; the link stays
    Failed,   // the send failed, or a record was refused
    Stalled,  // the peer took nothing for the stall time
  };
  // The network thread's send of what waits, as far as the socket takes it now.
  Flushed SendWaiting();
  // The events the network thread waits for on it: reads and the close, and room
  // to send while bytes wait.
  unsigned WatchedEvents() const;
  // What the link has yet to send (any thread queues, its network thread sends).
  CLinkOutbox m_outbox;

  // The number a listening side gave the accepted link (set before the link is shared).
  NetLinkId m_id = kNoNetLink;
  // Bound to a running trade or battle: any thread may set it.
  std::atomic<bool> m_bBusy{false};
  // For a listening side's limits (its network thread alone uses them): the tick of
  // the accept; of the accept or of the last complete message (moved on while the
  // link is busy); whether a message came.
  DWORD m_dwCame = 0;
  DWORD m_dwLastComplete = 0;
  bool m_bCompletedOne = false;
  // Whether a record of it went towards the window: only then does the window know
  // the link, and only then is its close reported (a link closed before any of its
  // records was kept, however many such come and go, costs the window nothing).
  std::atomic<bool> m_bHeard{false};
  // The bound on its records on their way to the window, and within it the count of
  // its requests among them until the window has handled and freed them (set by the
  // listening side before the link is read).
  std::shared_ptr<CNetTally> m_tally;
  std::shared_ptr<CNetTally> m_requests;

 private:
  plat::OwnedSocket m_socket;
  DWORD m_dwRemoteAddr;
  std::atomic<bool> m_bShut{false};
  CLinkReader m_reader;  // only the receiving thread reads
};
using NetLinkPtr = std::shared_ptr<CNetLink>;
