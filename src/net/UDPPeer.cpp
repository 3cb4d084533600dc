#include "net/UDPPeer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/RunLog.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Clock.h"

namespace {

constexpr int kDatagramBuffer = 65536;
constexpr int kDatagramsPerWake = 64;  // then the stop flag is looked at again

NetPacketPtr NewRecord(BYTE* pMsg, const SOCKADDR_IN* pAddr) {
  NetPacketPtr record(new NET_PACKET);
  record->pMsg = pMsg;
  if (pAddr) {
    record->addr = *pAddr;
    record->nAddrLen = static_cast<int>(sizeof(SOCKADDR_IN));
  }
  return record;
}

// The address and port of a key of CPendingSends::PeerKey.
SOCKADDR_IN AddressOfPeerKey(std::uint64_t peerKey) {
  SOCKADDR_IN a = plat::MakeSockAddr(static_cast<DWORD>(peerKey >> 16), 0);
  a.sin_port = static_cast<WORD>(peerKey);
  return a;
}

}  // namespace

CUDPPeer::CUDPPeer() {
  g_NetState.m_pUDPPeer = this;
  m_sendQueue.SetBound(kMostAcksWaiting, "UDP acknowledgements waiting", CNetQueue<NetPacketPtr>::kSecondLane);
}

CUDPPeer::~CUDPPeer() {
  Close();
  CUDPPeer* self = this;
  g_NetState.m_pUDPPeer.compare_exchange_strong(self, nullptr);
  ClearQueues();
  m_receiveQueue.Clear();
}

BOOL CUDPPeer::SetServerAddress(SOCKADDR_IN* pOut, const char* hostName, const char* dotted, WORD port) {
  DWORD addr = 0;
  if (hostName && *hostName) {
    if (!plat::ResolveHostName(hostName, addr)) return FALSE;
  } else {
    addr = plat::AddressFromDotted(dotted);
  }
  const SOCKADDR_IN a = plat::MakeSockAddr(addr, port);
  m_serverAddr = a.sin_addr;
  m_serverPort = a.sin_port;
  if (pOut) *pOut = a;
  return TRUE;
}

SOCKADDR_IN CUDPPeer::ServerAddress() const {
  SOCKADDR_IN a = plat::MakeSockAddr(m_serverAddr.load(), 0);
  a.sin_port = m_serverPort.load();
  return a;
}

bool CUDPPeer::IsServerAddress(const SOCKADDR_IN& a) const { return a.sin_addr == m_serverAddr.load(); }

BOOL CUDPPeer::IsFromServer(const NET_PACKET* pRecord) const {
  return pRecord != nullptr && IsServerAddress(pRecord->addr);
}

WORD CUDPPeer::GetLocalPort() const { return m_bOpen ? plat::LocalPort(m_socket.Get()) : 0; }

BOOL CUDPPeer::Open(HWND hWnd) {
  if (m_bOpen) {
    m_dwLastAging = plat::GetTickCount();
    return TRUE;
  }
  ClearQueues();
  m_receiveQueue.Clear();
  m_receiveQueue.Reopen();
  m_sendQueue.Reopen();
  {
    std::lock_guard lock(m_csReceived);
    for (auto& received : m_received) received.clear();
    m_receivedKeys.clear();
  }
  {
    std::lock_guard lock(m_csVerdicts);
    m_verdicts.clear();
    m_unjudged.clear();
  }
  m_socket.Reset(plat::CreateUdpSocket());
  if (!m_socket.Valid() || !plat::BindSocket(m_socket.Get(), 0, 0) || !m_waiter.Valid()) {
    m_socket.Reset();
    return FALSE;
  }
  m_hWnd = hWnd;
  m_bAbandonSends = false;
  m_evSendEnded.Reset();
  m_dwLastAging = plat::GetTickCount();
  m_bOpen = true;
  const bool started = m_receiveThread.Start([this] { ReceiveThread(); }) &&
                       m_dispatchThread.Start([this] { DispatchThread(); }) &&
                       m_sendThread.Start([this] { SendThread(); });
  if (!started) {
    m_bOpen = false;
    Shutdown();
    return FALSE;
  }
  return TRUE;
}

BOOL CUDPPeer::Send(BYTE* pMsg, const SOCKADDR_IN* pAddr, BOOL bUrgent, StrangerSend kind) {
  if (!m_bOpen || pMsg == nullptr || pAddr == nullptr) return FALSE;
  SetNetMsgRetry(pMsg, 0);
  BYTE* copy = CopyNetMessage(pMsg);
  if (copy == nullptr) return FALSE;
  NetPacketPtr record = NewRecord(copy, pAddr);
  const bool checked = NetMsgType(copy) != NETMSG_ACK && !IsServerAddress(*pAddr) && m_peerCheck;
  const bool toStranger = checked && !m_peerCheck(*pAddr);
  if (checked) RecordVerdict(*pAddr, !toStranger);
  if (toStranger) {
    if (!MayMessageStranger(copy, *pAddr, kind)) {
      // It goes nowhere: whoever waits for its acknowledgement learns so at once,
      // as after the last resend, instead of waiting the whole time for nothing.
      ReportSendFailed(NetMsgSequence(copy), *pAddr);
      return FALSE;
    }
    record->bLimited = true;
  }
  m_sendQueue.Push(std::move(record), bUrgent != FALSE);
  return TRUE;
}

bool CUDPPeer::MayMessageStranger(const BYTE* pMsg, const SOCKADDR_IN& to, StrangerSend kind) {
  const char* refused = nullptr;
  {
    std::lock_guard lock(m_csPending);
    const std::uint64_t peer = CPendingSends::PeerKey(to);
    if (m_pending.HasFor(to) || m_strangersQueued.count(peer) > 0)
      refused = "to no peer of the session while a message there waits";
    else if (!TakeStrangerBudget(kind == StrangerSend::OwnRequest ? m_requestBudget : m_replyBudget))
      refused = "to no peer of the session beyond a few a second";
    else
      m_strangersQueued.insert(peer);
  }
  if (refused) LogDroppedNetMessage(NetMsgType(pMsg), refused);
  return refused == nullptr;
}

bool CUDPPeer::TakeStrangerBudget(StrangerBudget& budget) {
  const DWORD now = plat::GetTickCount();
  constexpr DWORD kFull = kStrangerSendBurst * 1000;
  if (budget.started)
    budget.thousandths = static_cast<DWORD>(std::min<std::uint64_t>(
        kFull, budget.thousandths + static_cast<std::uint64_t>(now - budget.tick) * kStrangerSendsPerSecond));
  budget.started = true;
  budget.tick = now;
  if (budget.thousandths < 1000) return false;
  budget.thousandths -= 1000;
  return true;
}

// ---------------------------------------------------------------------------
// Who counts as a peer of the session

void CUDPPeer::SetPeerCheck(PeerCheck isPeer) {
  m_peerCheck = std::move(isPeer);
  m_bPeerCheck = static_cast<bool>(m_peerCheck);
  std::lock_guard lock(m_csVerdicts);
  m_verdicts.clear();
  m_unjudged.clear();
}

void CUDPPeer::JudgeSenders() {
  if (!m_peerCheck) return;
  std::vector<std::uint64_t> senders;
  {
    std::lock_guard lock(m_csVerdicts);
    senders.assign(m_unjudged.begin(), m_unjudged.end());
    m_unjudged.clear();
  }
  // The check looks at the main thread's state: it runs outside the lock.
  std::vector<bool> peers;
  peers.reserve(senders.size());
  for (const std::uint64_t sender : senders) peers.push_back(m_peerCheck(AddressOfPeerKey(sender)));
  const DWORD now = plat::GetTickCount();
  std::lock_guard lock(m_csVerdicts);
  for (std::size_t i = 0; i < senders.size(); ++i) RecordVerdictLocked(senders[i], peers[i], now);
}

void CUDPPeer::RecordVerdict(const SOCKADDR_IN& a, bool peer) {
  const DWORD now = plat::GetTickCount();
  std::lock_guard lock(m_csVerdicts);
  RecordVerdictLocked(CPendingSends::PeerKey(a), peer, now);
}

void CUDPPeer::RecordVerdictLocked(std::uint64_t peerKey, bool peer, DWORD now) {
  if (m_verdicts.size() >= kMostVerdicts && m_verdicts.count(peerKey) == 0) {
    // Strangers make room; the peers of a session are few. (Without one known,
    // a stranger is taken for one anyway.)
    std::erase_if(m_verdicts, [](const auto& v) { return !v.second.peer; });
    if (m_verdicts.size() >= kMostVerdicts) m_verdicts.clear();
  }
  m_verdicts[peerKey] = Verdict{peer, now};
}

void CUDPPeer::NoteUnjudgedLocked(std::uint64_t peerKey) {
  if (m_unjudged.size() < kMostUnjudged) m_unjudged.insert(peerKey);
}

bool CUDPPeer::CountsAsPeer(const SOCKADDR_IN& from) {
  if (IsServerAddress(from) || !m_bPeerCheck) return true;
  const std::uint64_t sender = CPendingSends::PeerKey(from);
  const DWORD now = plat::GetTickCount();
  std::lock_guard lock(m_csVerdicts);
  const auto it = m_verdicts.find(sender);
  if (it == m_verdicts.end()) {
    NoteUnjudgedLocked(sender);
    return false;
  }
  if (now - it->second.judgedAt >= kVerdictMs) NoteUnjudgedLocked(sender);
  return it->second.peer;
}

std::size_t CUDPPeer::RecordsHeld(bool fromPeers) const {
  return fromPeers ? m_peerTally->Held() + m_serverTally->Held() : m_strangerTally->Held();
}

void CUDPPeer::Requeue(NET_PACKET* pRecord, BOOL bAtHead) {
  if (pRecord) m_sendQueue.Push(NetPacketPtr(pRecord), bAtHead != FALSE);
}

void CUDPPeer::PostLocal(BYTE* pMsg, const SOCKADDR_IN* pAddr) {
  if (!m_bOpen) {
    FreeNetMessage(pMsg);
    return;
  }
  if (pMsg) m_receiveQueue.Push(Incoming{NewRecord(pMsg, pAddr), true});
}

void CUDPPeer::ClearQueues() {
  m_sendQueue.Clear();
  std::vector<NET_PACKET*> pending;
  {
    std::lock_guard lock(m_csPending);
    pending = m_pending.TakeAll();
    m_strangersQueued.clear();
  }
  for (NET_PACKET* p : pending) NetPacketDeleter()(p);
}

void CUDPPeer::Close() {
  if (m_bOpen.exchange(false)) Shutdown();
}

// The receive thread ends first, the dispatch thread delivers what it left and
// ends, and the send thread sends what is still queued (a logout just queued goes
// out) and ends. The send thread gets a while for that; after it, it drops the rest
// unsent. Every thread is joined before anything it uses is freed.
void CUDPPeer::Shutdown() {
  m_waiter.Wake();
  m_receiveThread.Join();
  m_receiveQueue.Finish();
  m_dispatchThread.Join();
  m_sendQueue.Finish();
  if (m_sendThread.Running() && m_evSendEnded.Wait(kSendThreadGraceMs) != plat::WAIT_OBJECT_0)
    m_bAbandonSends = true;
  m_sendThread.Join();
  ClearQueues();
  m_receiveQueue.Clear();
  {
    std::lock_guard lock(m_csReceived);
    for (auto& received : m_received) received.clear();
    m_receivedKeys.clear();
  }
  m_socket.Reset();
}

bool CUDPPeer::KeepDatagram(const BYTE* data, int len) {
  return data != nullptr && len >= QEMMSG_HEADER::kSize && len == NetMsgSize(data);
}

// ---------------------------------------------------------------------------
// Threads

void CUDPPeer::ReceiveThread() {
  std::vector<BYTE> buffer(kDatagramBuffer);
  const plat::SocketWatch watch{m_socket.Get(), plat::FD_READ};
  std::vector<plat::SocketReady> ready;
  while (m_bOpen) {
    if (!m_waiter.Wait({&watch, 1}, ready, 0xFFFFFFFF)) break;
    std::size_t refused[2] = {0, 0};  // from the server and peers, from strangers
    for (int i = 0; i < kDatagramsPerWake && !ready.empty() && m_bOpen; ++i) {
      SOCKADDR_IN from;
      const int n = plat::RecvFrom(m_socket.Get(), buffer.data(), kDatagramBuffer, from);
      if (n == plat::kSocketWouldBlock) break;
      if (n >= 0) ++m_datagramsRead;
      if (n < 0 || !KeepDatagram(buffer.data(), n)) continue;
      const Intake intake = TakeIn(buffer.data(), n, from);
      if (intake == Intake::RefusedFromPeer || intake == Intake::RefusedFromStranger)
        ++refused[intake == Intake::RefusedFromPeer ? 0 : 1];
    }
    // Not kept, so neither acknowledged nor remembered: their senders' resends are
    // taken once there is room. One line for the lot (a flood can bring them faster
    // than lines are worth writing).
    const char* kinds[2] = {"UDP records dropped from peers of the session while too many of theirs wait",
                            "UDP records dropped from no peer of the session while too many of theirs wait"};
    for (int k = 0; k < 2; ++k)
      if (refused[k] > 0) WriteRunLogLimited(kinds[k], std::string(kinds[k]) + ": " + std::to_string(refused[k]));
  }
}

bool CUDPPeer::Receive(const BYTE* data, int len, const SOCKADDR_IN& from) {
  return KeepDatagram(data, len) && TakeIn(data, len, from) == Intake::Kept;
}

CUDPPeer::Intake CUDPPeer::TakeIn(const BYTE* data, int len, const SOCKADDR_IN& from) {
  if (NetMsgType(data) != NETMSG_ACK && !IsServerAddress(from)) {
    // A repeat of what the window has is acknowledged again at once, whatever waits.
    const WORD sequence = NetMsgSequence(data);
    bool repeat = false;
    {
      std::lock_guard lock(m_csReceived);
      repeat = m_receivedKeys.count(CPendingSends::Key(from, sequence)) > 0;
    }
    if (repeat) {
      Acknowledge(from, sequence);
      return Intake::Repeat;
    }
  }
  bool awaited = false;  // an acknowledgement from where a message waits for one
  if (NetMsgType(data) == NETMSG_ACK) {
    std::lock_guard lock(m_csPending);
    awaited = m_pending.HasFor(from);
  }
  const bool fromServer = !awaited && IsServerAddress(from);
  const bool fromPeer = awaited || fromServer || CountsAsPeer(from);
  CNetTally& tally = awaited ? *m_ackTally : fromServer ? *m_serverTally : fromPeer ? *m_peerTally : *m_strangerTally;
  // Only this thread adds to these tallies: room now is room once the copy is made.
  if (tally.Full()) return fromPeer ? Intake::RefusedFromPeer : Intake::RefusedFromStranger;
  BYTE* copy = new BYTE[static_cast<std::size_t>(len)];
  std::memcpy(copy, data, static_cast<std::size_t>(len));
  if (!tally.Admit(copy, static_cast<std::size_t>(len))) {
    FreeNetMessage(copy);
    return fromPeer ? Intake::RefusedFromPeer : Intake::RefusedFromStranger;
  }
  m_receiveQueue.Push(Incoming{NewRecord(copy, &from), fromPeer});
  return Intake::Kept;
}

void CUDPPeer::DispatchThread() {
  for (;;) {
    Incoming in;
    const auto got = m_receiveQueue.Pop(in, GetNetSettings().dwAgingWakeMs.load());
    if (got == CNetQueue<Incoming>::Got::Finished) break;
    if (in.record) Deliver(std::move(in));
    // Ages move with the tick counter, whether a message or the time woke us; while
    // it stands still there is nothing to age, however many messages come.
    const DWORD now = plat::GetTickCount();
    if (const DWORD elapsed = now - m_dwLastAging.exchange(now); elapsed > 0) OnTimer(elapsed);
  }
}

void CUDPPeer::SendThread() {
  int serverFailures = 0;  // cleared only by a successful send to a player
  for (;;) {
    NetPacketPtr record;
    if (m_sendQueue.Pop(record) == CNetQueue<NetPacketPtr>::Got::Finished) break;
    if (m_bAbandonSends) continue;  // the record is freed unsent
    SendOne(std::move(record), serverFailures);
  }
  m_evSendEnded.Set();
}

void CUDPPeer::SendOne(NetPacketPtr record, int& serverFailures) {
  NET_PACKET* raw = record.get();
  const SHORT size = NetMsgSize(raw->pMsg);
  const WORD sequence = NetMsgSequence(raw->pMsg);
  const SOCKADDR_IN to = raw->addr;
  const bool isAck = NetMsgType(raw->pMsg) == NETMSG_ACK;
  const bool toServer = IsServerAddress(to);
  const bool awaitsAck = !isAck && !toServer;
  // A message to a player is pending before it goes out, so that an answer quicker
  // than this thread finds it waiting; from then on the record is the pending
  // list's, and the bytes sent are this thread's own copy.
  std::vector<BYTE> bytes(raw->pMsg, raw->pMsg + size);
  if (awaitsAck) {
    std::vector<NET_PACKET*> givenUp;
    {
      std::lock_guard lock(m_csPending);
      if (raw->bLimited) m_strangersQueued.erase(CPendingSends::PeerKey(to));  // from queued to pending at once
      m_pending.Add(record.release(), kResendAfterMs, givenUp);
    }
    GiveUp(givenUp);
  }
  const bool sent = plat::SendTo(m_socket.Get(), bytes.data(), size, to) == size;
  if (toServer) {
    // Requests to the server may carry a password: nothing of it stays in memory.
    WipeNetBytes(bytes.data(), bytes.size());
    WipeNetBytes(raw->pMsg, bytes.size());
  }
  if (awaitsAck) {
    if (sent) {
      serverFailures = 0;
      return;  // the record stays pending
    }
    if (!TakePending(raw, to, sequence)) return;  // the aging or an acknowledgement took it meanwhile
    record.reset(raw);
  }
  if (sent || isAck) return;
  if (toServer)
    ++serverFailures;
  else
    ReportSendFailed(sequence, to);
  if (serverFailures > kServerFailuresAllowed) ReportServerUnreachable();
}

bool CUDPPeer::TakeAcknowledged(WORD sequence, const SOCKADDR_IN& from) {
  NET_PACKET* acknowledged = nullptr;
  {
    std::lock_guard lock(m_csPending);
    acknowledged = m_pending.Take(from, sequence);
  }
  NetPacketDeleter()(acknowledged);
  return acknowledged != nullptr;
}

bool CUDPPeer::TakePending(NET_PACKET* pRecord, const SOCKADDR_IN& to, WORD sequence) {
  std::lock_guard lock(m_csPending);
  return m_pending.TakeRecord(to, sequence, pRecord);
}

void CUDPPeer::GiveUp(const std::vector<NET_PACKET*>& givenUp) {
  for (NET_PACKET* p : givenUp) {
    LogDroppedNetMessage(NetMsgType(p->pMsg), "too many messages wait for their acknowledgement");
    ReportSendFailed(NetMsgSequence(p->pMsg), p->addr);
    NetPacketDeleter()(p);
  }
}

std::uint64_t CUDPPeer::PendingEntriesVisited() {
  std::lock_guard lock(m_csPending);
  return m_pending.Visited();
}

void CUDPPeer::ReportSendFailed(WORD sequence, const SOCKADDR_IN& to) {
  NetPacketPtr record = NewRecord(NewHeaderMessage(NETMSG_ACK, sequence, NET_ACK_FAILED), &to);
  record->bLocal = true;
  m_receiveQueue.Push(Incoming{std::move(record), true});
}

void CUDPPeer::ReportServerUnreachable() {
  const SOCKADDR_IN server = ServerAddress();
  m_receiveQueue.Push(Incoming{NewRecord(NewHeaderMessage(NETMSG_FORCED_LOGOUT), &server), true});
}

// ---------------------------------------------------------------------------

bool CUDPPeer::Post(NetPacketPtr& record) {
  if (!PostNetMessage(m_hWnd.load(), NET_CHANNEL_UDP, reinterpret_cast<LPARAM>(record.get()))) return false;
  record.release();  // the window's now
  return true;
}

void CUDPPeer::Acknowledge(const SOCKADDR_IN& to, WORD sequence) {
  m_sendQueue.Push(NewRecord(NewHeaderMessage(NETMSG_ACK, sequence, NET_ACK_DELIVERED), &to), false,
                   CNetQueue<NetPacketPtr>::kSecondLane);
}

CUDPPeer::Fate CUDPPeer::Judge(NET_PACKET* pRecord) {
  if (pRecord == nullptr || pRecord->pMsg == nullptr) return Fate::Drop;
  if (pRecord->nAddrLen == 0) return Fate::Deliver;  // local
  const WORD sequence = NetMsgSequence(pRecord->pMsg);
  if (NetMsgType(pRecord->pMsg) == NETMSG_ACK) {
    // An acknowledgement counts only from where the message went: anybody else's
    // would make an undelivered message count as delivered.
    if (!pRecord->bLocal && !TakeAcknowledged(sequence, pRecord->addr)) {
      LogDroppedNetMessage(NETMSG_ACK, "no message waits for it from that sender");
      return Fate::Drop;
    }
    if (CNetManager* manager = g_NetState.m_pNetManager.load()) manager->OnAck(pRecord);
    return Fate::Deliver;
  }
  if (IsServerAddress(pRecord->addr)) return Fate::Deliver;
  // From a player: delivered once, acknowledged every time.
  bool repeat = false;
  {
    std::lock_guard lock(m_csReceived);
    repeat = m_receivedKeys.count(CPendingSends::Key(pRecord->addr, sequence)) > 0;
  }
  if (!repeat) return Fate::DeliverOnce;
  Acknowledge(pRecord->addr, sequence);
  return Fate::Drop;
}

void CUDPPeer::Delivered(const SOCKADDR_IN& from, WORD sequence, bool fromPeer) {
  Remember(CPendingSends::Key(from, sequence), fromPeer);
  Acknowledge(from, sequence);
}

bool CUDPPeer::Filter(NET_PACKET* pRecord) {
  const Fate fate = Judge(pRecord);
  if (fate == Fate::DeliverOnce) Delivered(pRecord->addr, NetMsgSequence(pRecord->pMsg), true);
  return fate != Fate::Drop;
}

// A player's record is acknowledged once it is the window's: one the window cannot
// take is neither acknowledged nor remembered, and its resend counts.
void CUDPPeer::Deliver(Incoming in) {
  const Fate fate = Judge(in.record.get());
  if (fate == Fate::Drop) return;
  const SOCKADDR_IN from = in.record->addr;
  const WORD sequence = NetMsgSequence(in.record->pMsg);
  if (Post(in.record) && fate == Fate::DeliverOnce) Delivered(from, sequence, in.fromPeer);
}

void CUDPPeer::Remember(std::uint64_t key, bool fromPeer) {
  std::lock_guard lock(m_csReceived);
  std::deque<Received>& received = m_received[fromPeer ? 0 : 1];
  if (!m_receivedKeys.insert(key).second) return;
  received.push_back({m_dwReceivedClock, key});
  if (received.size() > kMostRemembered) {
    m_receivedKeys.erase(received.front().key);
    received.pop_front();
  }
}

void CUDPPeer::OnTimer(DWORD elapsedMs) {
  std::vector<NET_PACKET*> due;
  {
    std::lock_guard lock(m_csPending);
    m_pending.Advance(elapsedMs, due);
  }
  std::vector<NET_PACKET*> resend;
  std::vector<NET_PACKET*> failed;
  for (NET_PACKET* p : due) {
    const BYTE retry = NetMsgRetry(p->pMsg);
    SetNetMsgRetry(p->pMsg, static_cast<BYTE>(retry + 1));
    (retry < kMostResends ? resend : failed).push_back(p);
  }
  for (NET_PACKET* p : resend) Requeue(p, TRUE);
  for (NET_PACKET* p : failed) {
    ReportSendFailed(NetMsgSequence(p->pMsg), p->addr);
    NetPacketDeleter()(p);
  }
  std::lock_guard lock(m_csReceived);
  m_dwReceivedClock += elapsedMs;
  for (std::deque<Received>& received : m_received) {
    while (!received.empty() && m_dwReceivedClock - received.front().clockAt > kRepeatWindowMs) {
      m_receivedKeys.erase(received.front().key);
      received.pop_front();
    }
  }
}
