// CUDPPeer: the transport's one UDP endpoint, towards the community server and,
// directly, towards other players. A send thread sends queued messages, a receive
// thread takes datagrams in, a dispatch thread delivers them to the window as
// MSG_NET on NET_CHANNEL_UDP.
//
// Messages to and from players are delivered reliably: each one received is
// acknowledged with 0x701 'S' as soon as it is posted to the window; each one sent
// stays pending until its acknowledgement arrives, is sent again every 6 seconds up
// to three times and is then reported to the window as a local 0x701 'F'; a repeat
// received within 18 seconds is acknowledged again but not delivered twice. An
// acknowledgement is taken only from the address and port its message went to,
// while that message waits. The server is recognised by its IPv4 address alone; its
// messages are neither acknowledged nor checked for repeats, and more than 10
// failed sends to it bring a local 0x213.
//
// Anyone can send to the peer, so nothing it keeps grows with what arrives, and
// nothing it acknowledged is ever dropped:
// - A received record is kept only within its sender's bound (CNetTally), counted
//   until the window frees it: the session peers' records have kMostPeerRecordsHeld,
//   all other players' together kMostStrangerRecordsHeld, so a strangers' flood never
//   takes a peer's room; the server's records have a bound of their own
//   (kMostServerRecordsHeld), since the server never sends again what was not taken
//   and records of peers may wait long (those that open a window wait for the
//   board); acknowledgements from where a message waits for one have a bound of
//   their own too (kMostAwaitedAcksHeld), so that no flood keeps this side from
//   learning its message arrived. A record beyond its
//   bound is dropped as it comes, unacknowledged and not remembered, so that its
//   sender's resend is taken. The program's own records (failure reports, the forced
//   log-out, what the game posts to itself) count against no bound.
// - Acknowledgements wait in a lane of their own beside the messages, at most
//   kMostAcksWaiting (the oldest dropped: it costs its sender a resend), and the
//   send thread takes from the two in turn.
// - The received sequences kept against repeats are bounded, peers' apart from
//   strangers' (kMostRemembered each, the oldest forgotten first).
// - The list of messages waiting for their acknowledgement is bounded
//   (CPendingSends), and messages to players who are no peers of the session are
//   limited (Send).
//
// Which senders are the session's peers is the main thread's to say (SetPeerCheck):
// its verdicts, given in Send and JudgeSenders, are kept for the receive thread. A
// sender not yet judged counts as a stranger until the main thread's next judgement.
//
// Ages run on the platform's tick counter: the dispatch thread ages the lists by the
// ticks since it last did whenever it wakes (a message, or at least every
// GetNetSettings().dwAgingWakeMs of real time).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "net/NetPacket.h"
#include "net/NetQueue.h"
#include "net/NetTally.h"
#include "net/PendingSends.h"
#include "platform/Socket.h"
#include "platform/Sync.h"

class CUDPPeer {
 public:
  static constexpr DWORD kResendAfterMs = 6000;
  static constexpr BYTE kMostResends = 3;
  static constexpr DWORD kRepeatWindowMs = 18000;
  static constexpr int kServerFailuresAllowed = 10;
  static constexpr DWORD kSendThreadGraceMs = 3000;
  // Messages to players who are no peers of the session, all of them together: so
  // many a second, and so many at once after a quiet while.
  // The player's own requests to such players (OwnRequest) have a budget of the
  // same size apart, so that replies to a stranger's requests never spend it.
  static constexpr DWORD kStrangerSendsPerSecond = 4;
  static constexpr DWORD kStrangerSendBurst = 4;
  // Records received and not yet freed by the window: from the session's peers,
  // from everybody else, and from the server.
  static constexpr std::size_t kMostPeerRecordsHeld = 1024;
  static constexpr std::size_t kMostStrangerRecordsHeld = 512;
  static constexpr std::size_t kMostServerRecordsHeld = 1024;
  static constexpr std::size_t kMostAwaitedAcksHeld = CPendingSends::kMost;  // no more can be awaited
  static constexpr std::size_t kMostAcksWaiting = 1024;
  static constexpr std::size_t kMostRemembered = 32768;
  // A verdict on a sender older than this is asked for again (it is used meanwhile).
  static constexpr DWORD kVerdictMs = 1000;
  static constexpr std::size_t kMostVerdicts = 4096;
  static constexpr std::size_t kMostUnjudged = 256;

  // What a message to a player who is no peer of the session is, for its budget.
  enum class StrangerSend { Reply, OwnRequest };

  // Records itself as the process's UDP peer in g_NetState.
  CUDPPeer();
  ~CUDPPeer();
  CUDPPeer(const CUDPPeer&) = delete;
  CUDPPeer& operator=(const CUDPPeer&) = delete;

  // The server's address from a host name (resolved; the first IPv4 address) or,
  // when the name is empty, from a dotted address; port in host order. Goes to
  // *pOut and to the peer. False only when a host name cannot be resolved.
  BOOL SetServerAddress(SOCKADDR_IN* pOut, const char* hostName, const char* dotted, WORD port);
  // Opens the socket on a port the system picks and starts the threads; MSG_NET
  // goes to hWnd. TRUE at once when already open.
  BOOL Open(HWND hWnd);
  // Queues a copy of the message for the address (urgent: first in line). The
  // caller's retry byte is set to 0 and the caller keeps its message. FALSE when not
  // open or the message's size field is below 8.
  // To a player who is no peer of the session (the peer check says so) it is
  // dropped, with a counted run-log line, while a message to that address and port
  // waits for its acknowledgement, or when the budget of such messages of its kind
  // (kStrangerSendsPerSecond, shared by all such players) is spent; FALSE then too.
  BOOL Send(BYTE* pMsg, const SOCKADDR_IN* pAddr, BOOL bUrgent, StrangerSend kind = StrangerSend::Reply);
  // Puts a record back into the send queue as it is.
  void Requeue(NET_PACKET* pRecord, BOOL bAtHead);
  // Takes the message over and queues it for delivery, from pAddr or (null) from
  // no address at all; it counts against no bound. Only while open; otherwise the
  // message is freed.
  void PostLocal(BYTE* pMsg, const SOCKADDR_IN* pAddr);
  // Frees everything waiting to be sent or acknowledged.
  void ClearQueues();
  // Sends what is queued, delivers what was received and ends the threads.
  void Close();
  BOOL IsOpen() const { return m_bOpen.load(); }
  BOOL IsFromServer(const NET_PACKET* pRecord) const;
  // Whether an address and port belong to a peer of the running session (a friend
  // online there, the partner of an open invitation, trade or fight, a room member).
  // Messages to any other player are limited, and records from them are kept
  // within the strangers' bound. Set and called on the thread that sends (the main
  // thread); without one every address counts as a peer. Setting it forgets every
  // verdict.
  using PeerCheck = std::function<bool(const SOCKADDR_IN&)>;
  void SetPeerCheck(PeerCheck isPeer);
  // Main thread, once a frame: the peer check's verdict on the senders the receive
  // thread met that have no verdict yet, or none for kVerdictMs (at most
  // kMostUnjudged of them wait for it).
  void JudgeSenders();
  WORD GetLocalPort() const;  // host order; 0 while closed
  // Received records not yet freed by the window: from peers and the server
  // together, or from strangers.
  std::size_t RecordsHeld(bool fromPeers) const;
  std::size_t ServerRecordsHeld() const { return m_serverTally->Held(); }
  // Datagrams the receive thread has read off the socket since the peer was made,
  // whatever became of them. A sender of many (a test's flood) waits on it between
  // lots: a socket's buffer drops what it cannot hold.
  std::uint64_t DatagramsRead() const { return m_datagramsRead.load(); }
  // Takes a datagram in as the receive thread takes one it read off the socket:
  // true when it was kept for the window (a repeat, acknowledged again, and one
  // beyond its sender's bound are not). A test hands a flood in here whole.
  bool Receive(const BYTE* data, int len, const SOCKADDR_IN& from);
  // While held, the send thread sends nothing and what is to go out gathers: for a
  // test that looks at what waits (acknowledgements or messages) and in which order
  // it then goes.
  void HoldSends(bool hold) { m_sendQueue.Hold(hold); }
  std::size_t SendsWaiting(bool acknowledgements) const {
    return m_sendQueue.Size(acknowledgements ? CNetQueue<NetPacketPtr>::kSecondLane : CNetQueue<NetPacketPtr>::kMainLane);
  }

  // A datagram is kept when it holds at least a header and its length equals the
  // header's size field.
  static bool KeepDatagram(const BYTE* data, int len);
  // Decides whether a received or local record goes to the window (true), doing
  // the acknowledgement bookkeeping on the way as for a record the window took.
  bool Filter(NET_PACKET* pRecord);
  // Ages the pending and recently-received lists by elapsed milliseconds. Its work
  // grows with what falls due, not with the messages waiting or received.
  void OnTimer(DWORD elapsedMs);
  // How many pending entries the aging has looked at since the peer was made.
  std::uint64_t PendingEntriesVisited();

 private:
  // A record on its way to the window, and whose bound it counts against.
  struct Incoming {
    NetPacketPtr record;
    bool fromPeer = true;
  };
  // A message delivered from a player: its sender's address, port and sequence
  // number in one key, and the aging clock when it came.
  struct Received {
    DWORD clockAt;
    std::uint64_t key;
  };
  // The main thread's verdict on a sender (address and port), and when it was given.
  struct Verdict {
    bool peer;
    DWORD judgedAt;
  };
  // The budget of messages of one kind to players who are no peers: thousandths of
  // a message, refilled by the tick counter (under the pending list's lock).
  struct StrangerBudget {
    DWORD thousandths = kStrangerSendBurst * 1000;
    DWORD tick = 0;
    bool started = false;
  };

  void ReceiveThread();
  void SendThread();
  void DispatchThread();
  // Takes a datagram in, within its sender's bound.
  enum class Intake { Kept, Repeat, RefusedFromPeer, RefusedFromStranger };
  Intake TakeIn(const BYTE* data, int len, const SOCKADDR_IN& from);
  // Whether a datagram's sender counts with the peers: the server, or a sender the
  // main thread judged a peer.
  bool CountsAsPeer(const SOCKADDR_IN& from);
  void NoteUnjudgedLocked(std::uint64_t peerKey);
  void RecordVerdict(const SOCKADDR_IN& a, bool peer);
  void RecordVerdictLocked(std::uint64_t peerKey, bool peer, DWORD now);
  // What becomes of a received or local record: dropped (an acknowledgement nobody
  // waits for, or a repeat, acknowledged again), delivered, or delivered once (a
  // player's: remembered and acknowledged once the window has it).
  enum class Fate { Drop, Deliver, DeliverOnce };
  Fate Judge(NET_PACKET* pRecord);
  void Delivered(const SOCKADDR_IN& from, WORD sequence, bool fromPeer);
  // Posts a received or local record to the window as its fate says.
  void Deliver(Incoming in);
  bool Post(NetPacketPtr& record);
  void Acknowledge(const SOCKADDR_IN& to, WORD sequence);
  void Remember(std::uint64_t key, bool fromPeer);
  void Shutdown();
  void SendOne(NetPacketPtr record, int& serverFailures);
  bool IsServerAddress(const SOCKADDR_IN& a) const;
  SOCKADDR_IN ServerAddress() const;
  void ReportSendFailed(WORD sequence, const SOCKADDR_IN& to);
  void ReportServerUnreachable();
  // Takes the record, sent to `to` with the sequence, out of the pending list; false
  // when it is no longer there (then it may be gone: it is only compared).
  bool TakePending(NET_PACKET* pRecord, const SOCKADDR_IN& to, WORD sequence);
  // For Send: whether a message to a player who is no peer may go now; it then
  // counts against the limits.
  bool MayMessageStranger(const BYTE* pMsg, const SOCKADDR_IN& to, StrangerSend kind);
  static bool TakeStrangerBudget(StrangerBudget& budget);
  // Gives up pending messages pushed out by the list's limits: each is reported failed.
  void GiveUp(const std::vector<NET_PACKET*>& givenUp);
  // Takes the pending message with the sequence number sent to that address and
  // port; false when there is none.
  bool TakeAcknowledged(WORD sequence, const SOCKADDR_IN& from);

  plat::OwnedSocket m_socket;
  std::atomic<HWND> m_hWnd{nullptr};
  std::atomic<bool> m_bOpen{false};
  std::atomic<bool> m_bAbandonSends{false};

  plat::Thread m_receiveThread;
  plat::Thread m_sendThread;
  plat::Thread m_dispatchThread;
  plat::SocketWaiter m_waiter;               // the socket's readiness; Close wakes it
  plat::Event m_evSendEnded{true, false};    // the send thread has ended

  CNetQueue<NetPacketPtr> m_sendQueue;  // messages, and acknowledgements in the second lane
  CNetQueue<Incoming> m_receiveQueue;
  const std::shared_ptr<CNetTally> m_peerTally = CNetTally::Make(kMostPeerRecordsHeld);
  const std::shared_ptr<CNetTally> m_strangerTally = CNetTally::Make(kMostStrangerRecordsHeld);
  // The server's records: never crowded out by the players'.
  const std::shared_ptr<CNetTally> m_serverTally = CNetTally::Make(kMostServerRecordsHeld);
  // Acknowledgements from where a message waits for one: never crowded out by records.
  const std::shared_ptr<CNetTally> m_ackTally = CNetTally::Make(kMostAwaitedAcksHeld);
  std::mutex m_csPending;
  CPendingSends m_pending;  // sent to players, not yet acknowledged
  // Players who are no peers with a message in the send queue (address and port):
  // with those pending, at most one message waits for each.
  std::unordered_set<std::uint64_t> m_strangersQueued;
  std::mutex m_csReceived;
  // From players, delivered in the last 18 seconds: from peers and from strangers,
  // each in the order they came (so the oldest age out first), and as one set of
  // keys (so a flood costs no search).
  std::deque<Received> m_received[2];
  std::unordered_set<std::uint64_t> m_receivedKeys;
  DWORD m_dwReceivedClock = 0;  // the sum of the aging steps

  std::atomic<DWORD> m_serverAddr{0};  // network order
  std::atomic<WORD> m_serverPort{0};   // network order
  std::atomic<DWORD> m_dwLastAging{0};
  std::atomic<std::uint64_t> m_datagramsRead{0};
  PeerCheck m_peerCheck;  // main thread only
  std::atomic<bool> m_bPeerCheck{false};
  std::mutex m_csVerdicts;
  std::unordered_map<std::uint64_t, Verdict> m_verdicts;  // by address and port
  std::unordered_set<std::uint64_t> m_unjudged;           // senders the main thread is to judge
  // Under the pending list's lock: replies, and the player's own requests.
  StrangerBudget m_replyBudget;
  StrangerBudget m_requestBudget;
};
