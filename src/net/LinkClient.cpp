#include "net/LinkClient.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <new>
#include <string>

#include "engine/RunLog.h"
#include "net/NetSettings.h"
#include "platform/Clock.h"

namespace {

// The numbers of the links this side opens, from -2 down, shared by every client.
std::atomic<std::int64_t> g_nLastOpenedLink{static_cast<std::int64_t>(kNoNetLink)};

}  // namespace

CLinkClient::~CLinkClient() { StopThreads(); }

bool CLinkClient::MakeSocket() {
  m_fresh.Reset(plat::CreateTcpSocket());
  if (m_fresh.Valid() && plat::BindSocket(m_fresh.Get(), 0, 0)) return true;
  m_fresh.Reset();
  return false;
}

bool CLinkClient::StartThreads() {
  if (m_bThreads) return true;
  if (!m_waiter.Valid()) return false;
  m_bStop = false;
  m_deliverQueue.Reopen();
  m_bThreads = true;
  const bool started =
      m_networkThread.Start([this] { NetworkThread(); }) && m_deliverThread.Start([this] { DeliverThread(); });
  if (!started) StopThreads();
  return started;
}

void CLinkClient::StopThreads() {
  if (!m_bThreads.exchange(false)) return;
  m_bStop = true;
  m_waiter.Wake();
  m_networkThread.Join();
  m_deliverQueue.Finish();
  m_deliverThread.Join();
  m_deliverQueue.Clear();
  m_waiting.clear();
  m_waitingLink.reset();
  NetLinkPtr link;
  {
    std::lock_guard lock(m_csLink);
    link.swap(m_link);
    m_lastLink = kNoNetLink;
  }
  if (link) {
    if (!link->IsShut()) link->m_outbox.Flush(link->Socket());
    link->m_outbox.Close();
  }
  m_bConnected = false;
  m_fresh.Reset();
}

BOOL CLinkClient::ConnectTo(const SOCKADDR_IN& to) {
  if (m_bConnected || !m_fresh.Valid()) return FALSE;
  if (!plat::ConnectSocket(m_fresh.Get(), to, GetNetSettings().dwConnectLimitMs.load())) return FALSE;
  auto link = std::make_shared<CNetLink>(m_fresh.Release());
  link->m_id = NetLinkId{--g_nLastOpenedLink};
  {
    std::lock_guard lock(m_csLink);
    m_link = std::move(link);
    m_lastLink = m_link->m_id;
  }
  m_bConnected = true;
  m_waiter.Wake();  // the network thread watches the new link
  return TRUE;
}

void CLinkClient::CloseLink() {
  NetLinkPtr link;
  {
    std::lock_guard lock(m_csLink);
    link.swap(m_link);
    m_lastLink = kNoNetLink;
  }
  if (link) {
    link->Shut();
    link->m_outbox.Close();
  }
  m_bConnected = false;
  m_deliverQueue.Clear();
  m_waiter.Wake();  // the network thread lets go of it, and the socket closes
}

BOOL CLinkClient::Send(const BYTE* pMsg) {
  if (pMsg == nullptr || NetMsgSize(pMsg) < QEMMSG_HEADER::kSize) return FALSE;
  const NetLinkPtr link = CurrentLink();
  if (!link || link->IsShut()) return FALSE;
  const CNetLink::Queued queued = link->Queue(pMsg);
  // The network thread sends the rest once there is room, or closes the link that
  // had no room for it.
  if (queued != CNetLink::Queued::Sent) m_waiter.Wake();
  return queued != CNetLink::Queued::Refused;
}

std::size_t CLinkClient::OutgoingBytes() {
  const NetLinkPtr link = CurrentLink();
  return link ? link->m_outbox.Held() : 0;
}

DWORD CLinkClient::LocalAddress() {
  const NetLinkPtr link = CurrentLink();
  return link && !link->IsShut() ? plat::LocalAddress(link->Socket()) : 0;
}

NetLinkPtr CLinkClient::CurrentLink() {
  std::lock_guard lock(m_csLink);
  return m_link;
}

NetLinkId CLinkClient::LastLink() {
  std::lock_guard lock(m_csLink);
  return m_lastLink;
}

bool CLinkClient::IsLinkOpen(NetLinkId link) {
  std::lock_guard lock(m_csLink);
  return m_link != nullptr && m_link->m_id == link;
}

// ---------------------------------------------------------------------------
// Threads

void CLinkClient::NetworkThread() {
  // While records wait for the window, it looks this often whether it has room.
  constexpr DWORD kWindowRoomMs = 10;
  std::vector<plat::SocketReady> ready;
  while (!m_bStop) {
    NetLinkPtr link = CurrentLink();
    if (link && !link->IsShut() && !SendWaiting(link)) continue;
    if (!m_waiting.empty()) {
      const bool open = PassWaiting(link);
      if (m_afterWindowLook) m_afterWindowLook();
      if (!open) continue;
    }
    const bool reading = m_waiting.empty();
    plat::SocketWatch watch;
    if (link && !link->IsShut()) {
      // What the link sends meanwhile waits in the socket: the link is read no further.
      const unsigned events = link->WatchedEvents() & (reading ? ~0u : ~(plat::FD_READ | plat::FD_CLOSE));
      if (events != 0) watch = {link->Socket(), events};
    }
    const std::size_t count = watch.socket == INVALID_SOCKET ? 0 : 1;
    // Woken now and then as well, to close a link whose peer takes nothing.
    if (!m_waiter.Wait({&watch, count}, ready, reading ? GetNetSettings().dwAgingWakeMs.load() : kWindowRoomMs)) break;
    if (m_bStop) break;
    // Room to send only: the next pass sends.
    for (const plat::SocketReady& r : ready)
      if (reading && (r.events & (plat::FD_READ | plat::FD_CLOSE))) OnLinkReady(link);
  }
}

CLinkClient::Kept CLinkClient::KeepRecord(const NetLinkPtr& link, NetMessagePtr& msg) {
  // The look at the link and the queueing are one step under the close lock: a
  // record is queued before the game's close, which then drops it, or not at all.
  std::lock_guard lock(m_csLink);
  if (m_link != link) return Kept::Gone;
  if (!m_tally->Admit(msg.get(), NetMsgLength(msg.get()))) return Kept::Full;
  m_deliverQueue.Push(Delivery{std::move(msg), link->m_id});
  return Kept::Queued;
}

bool CLinkClient::PassWaiting(const NetLinkPtr& link) {
  const DWORD now = plat::GetTickCount();
  // A link the game closed, or left for another, takes what waited along.
  Kept kept = link == m_waitingLink ? Kept::Queued : Kept::Gone;
  while (kept == Kept::Queued && !m_waiting.empty()) {
    kept = KeepRecord(link, m_waiting.front());
    if (kept != Kept::Queued) break;
    m_waiting.pop_front();
    StartStallClock(now);
  }
  CountWindowTime(now);
  if (kept == Kept::Full && m_dwStalledMs < GetNetSettings().dwLinkWindowStallMs.load()) return true;
  const bool closed = m_bClosedBehindWaiting || kept == Kept::Full;
  m_waiting.clear();
  m_waitingLink.reset();
  m_bClosedBehindWaiting = false;
  if (kept == Kept::Gone || !closed) return true;
  if (kept == Kept::Full)
    WriteRunLogLimited("link window stalled", "Link closed: the window took none of its records for " +
                                                  std::to_string(GetNetSettings().dwLinkWindowStallMs.load()) + " ms");
  DropLink(link);
  return false;
}

void CLinkClient::StartStallClock(DWORD now) {
  m_dwStalledMs = 0;
  m_nPassesSeen = m_nWindowPasses.load();
  m_dwPassSeenAt = now;
}

// Only the time between the window's passes counts, a gap longer than a frame's as
// no more than kMostPassGapMs: a stretch without frames (a wait of the game's own
// for an acknowledgement, a connect) is no refusal of the window's.
void CLinkClient::CountWindowTime(DWORD now) {
  const std::uint32_t passes = m_nWindowPasses.load();
  if (passes == m_nPassesSeen) return;
  m_nPassesSeen = passes;
  m_dwStalledMs += std::min<DWORD>(now - m_dwPassSeenAt, kMostPassGapMs);
  m_dwPassSeenAt = now;
}

bool CLinkClient::SendWaiting(const NetLinkPtr& link) {
  const CNetLink::Flushed sent = link->SendWaiting();
  if (sent == CNetLink::Flushed::Open) return true;
  // A link the game closed meanwhile refuses to send too: that is no close of this one.
  if (CurrentLink() != link) return false;
  if (sent == CNetLink::Flushed::Failed)
    WriteRunLogLimited("link send failed", "Link closed: it failed to send, or had more than " +
                                               std::to_string(GetNetSettings().dwLinkSendMostBytes.load()) +
                                               " bytes to send waiting");
  else
    WriteRunLogLimited("link send stalled", "Link closed: its peer took none of the bytes waiting for it for " +
                                                std::to_string(GetNetSettings().dwLinkSendStallMs.load()) + " ms");
  DropLink(link);
  return false;
}

void CLinkClient::OnLinkReady(const NetLinkPtr& link) {
  if (link->IsShut()) return;
  std::vector<NetMessagePtr> messages;
  bool open = link->ReadAvailable(messages);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (m_beforeQueued) m_beforeQueued();
    const Kept kept = KeepRecord(link, messages[i]);
    if (kept == Kept::Gone) return;
    if (kept == Kept::Queued) continue;
    if (m_bWaitsForWindow) {
      // The rest waits for the window's room, the peer's close (if it came) behind it.
      m_waiting.assign(std::make_move_iterator(messages.begin() + static_cast<std::ptrdiff_t>(i)),
                       std::make_move_iterator(messages.end()));
      m_waitingLink = link;
      StartStallClock(plat::GetTickCount());
      m_bClosedBehindWaiting = !open;
      return;
    }
    // More than the window has taken: the link ends, and the window hears so.
    WriteRunLogLimited("link overflowed", "Link closed: " + std::to_string(m_tally->Most()) +
                                              " of its records, or " + std::to_string(m_tally->MostBytes()) +
                                              " bytes of them, were waiting");
    open = false;
    break;
  }
  // Closed by the peer, by a bad size or for too much.
  if (!open) DropLink(link);
}

// What was delivered stays queued ahead of the 0x600; what was still to be sent is
// dropped.
void CLinkClient::DropLink(const NetLinkPtr& link) {
  {
    std::lock_guard lock(m_csLink);
    if (m_link != link) return;
    m_link.reset();
  }
  link->Shut();
  link->m_outbox.Close();
  m_bConnected = false;
  m_deliverQueue.Push(Delivery{NetMessagePtr(NewHeaderMessage(NETMSG_LINK_CLOSED)), link->m_id});
}

LPARAM CLinkClient::DeliveryRecord(Delivery& record) const {
  if (!m_bNamesLinks) return reinterpret_cast<LPARAM>(record.msg.release());
  auto* packet = new (std::nothrow) NET_LINKPACKET;
  if (packet == nullptr) return 0;
  packet->pMsg = record.msg.release();
  packet->link = record.link;
  return reinterpret_cast<LPARAM>(packet);
}

// The look that the record's link is still the last and the post are one step under
// the close lock: a record is posted before the game's close (or its next link)
// begins, or not at all.
void CLinkClient::DeliverThread() {
  for (;;) {
    Delivery record;
    if (m_deliverQueue.Pop(record) == CNetQueue<Delivery>::Got::Finished) break;
    if (m_beforePosted) m_beforePosted();
    {
      std::lock_guard lock(m_csLink);
      if (record.link == m_lastLink) {
        const LPARAM posted = DeliveryRecord(record);
        if (posted != 0 && !PostNetMessage(m_hWnd.load(), m_channel, posted)) FreeNetDelivery(m_channel, posted);
      }
    }
    // What was not posted is freed here, outside the lock.
  }
}
