#include "net/TCPServer.h"

#include <algorithm>
#include <string>

#include "engine/RunLog.h"
#include "net/NetMessages.h"
#include "net/NetSettings.h"
#include "platform/Clock.h"

namespace {

// The last number given to an accepted link, by any server of the program.
std::atomic<std::int64_t> g_nLastLinkId{0};

// The records by which a link asks for something that makes the window keep it.
bool IsLinkRequest(const BYTE* msg) {
  const SHORT type = NetMsgType(msg);
  return type == QEM_FIGHT_REQUEST || type == QEM_TRADE_REQUEST;
}

// How readily a link gives way to a newcomer when every slot is taken, the first
// soonest; a kept link never does.
enum class Standing {
  kSilent,   // has sent no whole record in the second since it came: it holds no slot
  kCrowded,  // its address holds more links: a few addresses cannot keep every slot
  kNew,      // has sent nothing yet: a stream of silent newcomers replaces its own kind
  kQuiet,    // has sent nothing for kQuietBeforeReplacedMs
  kKept,
};

// The link a newcomer takes the place of when every slot is taken, or links.size()
// when none may give way. A busy link is kept, and so is one link of each address
// whose request is still on its way to the window (the first such): a request
// the window drops or refuses keeps nothing once handled, and requests sent as
// fast as the window handles them keep one link of their address, not all. A link
// whose address holds only it and that has sent a whole record lately is kept: a
// newcomer that has said nothing pushes out no member in the middle of its
// business. Among the others the lowest standing goes, within it the address that
// holds the most links, then the link that has been quiet the longest, then the
// oldest.
std::size_t LeastInUse(const std::vector<NetLinkPtr>& links, DWORD now) {
  std::vector<DWORD> requesting;  // the addresses whose one waiting request keeps its link
  std::size_t chosen = links.size();
  auto chosenStanding = Standing::kKept;
  std::ptrdiff_t chosenCrowd = 0;
  DWORD chosenIdle = 0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const CNetLink& link = *links[i];
    if (link.m_bBusy) continue;
    const DWORD address = link.RemoteAddress();
    if (link.m_requests->Held() > 0 && std::find(requesting.begin(), requesting.end(), address) == requesting.end()) {
      requesting.push_back(address);
      continue;
    }
    const std::ptrdiff_t crowd =
        std::count_if(links.begin(), links.end(), [address](const NetLinkPtr& l) { return l->RemoteAddress() == address; });
    const DWORD idle = now - link.m_dwLastComplete;  // since it came, for one that has sent nothing
    auto standing = Standing::kKept;
    if (!link.m_bCompletedOne && now - link.m_dwCame >= CTCPServer::kFirstRecordMs)
      standing = Standing::kSilent;
    else if (crowd > 1)
      standing = Standing::kCrowded;
    else if (!link.m_bCompletedOne)
      standing = Standing::kNew;
    else if (idle >= CTCPServer::kQuietBeforeReplacedMs)
      standing = Standing::kQuiet;
    if (standing == Standing::kKept) continue;
    const bool sooner = standing != chosenStanding ? standing < chosenStanding
                        : crowd != chosenCrowd     ? crowd > chosenCrowd
                                                   : idle > chosenIdle;
    if (chosen == links.size() || sooner) {
      chosen = i;
      chosenStanding = standing;
      chosenCrowd = crowd;
      chosenIdle = idle;
    }
  }
  return chosen;
}

}  // namespace

CTCPServer::CTCPServer() = default;

CTCPServer::~CTCPServer() {
  if (m_bStarted.exchange(false)) Shutdown();
}

WORD CTCPServer::GetListenPort() const { return m_bStarted ? plat::LocalPort(m_listener.Get()) : 0; }

BOOL CTCPServer::Listen(HWND hWnd) {
  m_hWnd = hWnd;
  if (m_bStarted) return TRUE;
  m_bStop = false;
  m_deliverQueue.Reopen();
  m_listener.Reset(plat::CreateTcpSocket());
  if (!m_listener.Valid() || !m_waiter.Valid() ||
      !plat::BindSocket(m_listener.Get(), 0, GetNetSettings().nDirectLinkPort.load(), true) ||
      !plat::ListenSocket(m_listener.Get(), kBacklog)) {
    m_listener.Reset();
    return FALSE;
  }
  m_bStarted = true;
  const bool started =
      m_networkThread.Start([this] { NetworkThread(); }) && m_deliverThread.Start([this] { DeliverThread(); });
  if (!started) {
    m_bStarted = false;
    Shutdown();
    return FALSE;
  }
  return TRUE;
}

BOOL CTCPServer::SendToLink(const BYTE* pMsg, NetLinkId link) {
  if (pMsg == nullptr || NetMsgSize(pMsg) < QEMMSG_HEADER::kSize) return FALSE;
  const NetLinkPtr found = FindLink(link);
  if (!found) return TRUE;  // closed by now: it goes nowhere
  const CNetLink::Queued queued = found->Queue(pMsg);
  // The network thread sends the rest once there is room, or closes the link that
  // had no room for it.
  if (queued != CNetLink::Queued::Sent) m_waiter.Wake();
  return queued != CNetLink::Queued::Refused;
}

std::size_t CTCPServer::OutgoingBytes() {
  std::vector<NetLinkPtr> links;
  {
    std::lock_guard lock(m_csLinks);
    links = m_links;
  }
  std::size_t bytes = 0;
  for (const NetLinkPtr& link : links) bytes += link->m_outbox.Held();
  return bytes;
}

void CTCPServer::QueueReceived(BYTE* pMsg, NetLinkId link) {
  if (pMsg == nullptr) return;
  NetLinkPacketPtr record(new NET_LINKPACKET);
  record->pMsg = pMsg;
  record->link = link;
  m_deliverQueue.Push(std::move(record));
}

BOOL CTCPServer::SetLinkBusy(NetLinkId link, bool busy) {
  const NetLinkPtr found = FindLink(link);
  if (!found) return FALSE;
  found->m_bBusy = busy;
  return TRUE;
}

DWORD CTCPServer::LinkAddress(NetLinkId link) {
  const NetLinkPtr found = FindLink(link);
  return found ? found->RemoteAddress() : 0;
}

bool CTCPServer::IsLinkBusy(NetLinkId link) {
  const NetLinkPtr found = FindLink(link);
  return found && found->m_bBusy;
}

void CTCPServer::Stop() {
  if (m_bStarted.exchange(false)) Shutdown();
}

void CTCPServer::CloseLink(NetLinkId link) {
  if (!m_bStarted || !IsAcceptedLink(link)) return;
  NetLinkPtr closed = RemoveLink(link);
  if (!closed) return;
  // What it sent is dropped before its 0x600 comes: the window is done with the link.
  m_deliverQueue.RemoveIf([link](const NetLinkPacketPtr& r) { return r->link == link; });
  EndLink(closed, true);
  m_waiter.Wake();  // the network thread lets go of it, and the socket closes
}

// What was queued before the stop is still delivered, and sent as far as each
// link's socket takes it at once: the delivering thread ends after the network thread.
void CTCPServer::Shutdown() {
  m_bStop = true;
  m_waiter.Wake();
  m_networkThread.Join();
  m_deliverQueue.Finish();
  m_deliverThread.Join();
  m_deliverQueue.Clear();
  m_listener.Reset();
  std::vector<NetLinkPtr> links;
  {
    std::lock_guard lock(m_csLinks);
    links.swap(m_links);
  }
  for (const NetLinkPtr& link : links) {
    if (!link->IsShut()) link->m_outbox.Flush(link->Socket());
    link->m_outbox.Close();
  }
}

NetLinkPtr CTCPServer::FindLink(NetLinkId id) {
  std::lock_guard lock(m_csLinks);
  for (const NetLinkPtr& link : m_links)
    if (link->m_id == id) return link;
  return nullptr;
}

std::size_t CTCPServer::LinkCount() {
  std::lock_guard lock(m_csLinks);
  return m_links.size();
}

NetLinkPtr CTCPServer::RemoveLink(NetLinkId id) {
  std::lock_guard lock(m_csLinks);
  auto it = std::find_if(m_links.begin(), m_links.end(), [id](const NetLinkPtr& l) { return l->m_id == id; });
  if (it == m_links.end()) return nullptr;
  NetLinkPtr link = std::move(*it);
  m_links.erase(it);
  return link;
}

// ---------------------------------------------------------------------------
// Threads

void CTCPServer::NetworkThread() {
  std::vector<NetLinkPtr> watched;
  std::vector<plat::SocketWatch> watches;
  std::vector<plat::SocketReady> ready;
  while (!m_bStop) {
    {
      std::lock_guard lock(m_csLinks);
      watched = m_links;
    }
    SendWaiting(watched);
    watches.clear();
    watches.push_back({m_listener.Get(), plat::FD_ACCEPT});
    for (const NetLinkPtr& link : watched) {
      if (link->IsShut()) continue;
      // A link whose socket had no room is watched until it has.
      watches.push_back({link->Socket(), link->WatchedEvents()});
    }
    // Woken now and then as well, to close the links that owe a message too long or
    // whose peer takes nothing; woken by a send, to send it.
    if (!m_waiter.Wait(watches, ready, GetNetSettings().dwAgingWakeMs.load())) break;
    if (m_bStop) break;
    CloseStaleLinks();
    // The links are read before newcomers are let in: a request that has come on a
    // link keeps it from being replaced.
    bool accept = false;
    for (const plat::SocketReady& r : ready) {
      if (r.events & plat::FD_ACCEPT) {
        accept = true;
        continue;
      }
      if (!(r.events & (plat::FD_READ | plat::FD_CLOSE))) continue;  // room to send: the next pass sends
      for (const NetLinkPtr& link : watched)
        if (link->Socket() == r.socket) OnLinkReady(link);
    }
    if (accept) AcceptAll();
    watched.clear();  // a link closed meanwhile is let go of here
    ++m_nPasses;
  }
}

void CTCPServer::AcceptAll() {
  std::size_t refused = 0;
  std::size_t replaced = 0;
  for (;;) {
    const SOCKET s = plat::AcceptSocket(m_listener.Get());
    if (s == INVALID_SOCKET) break;
    NetLinkPtr gone;
    if (!EnterLink(s, plat::RemoteAddress(s), gone)) {
      plat::CloseSocket(s);  // nothing was read from it: the peer sees an orderly close
      ++refused;
    } else if (gone) {
      EndLink(gone, gone->m_bCompletedOne);
      ++replaced;
    }
  }
  if (refused > 0)
    WriteRunLogLimited("direct links refused",
                       "Direct links refused: " + std::to_string(refused) +
                           " came while every link was busy, held a request or was in use by an address of its "
                           "own, or from an address with " + std::to_string(kMostLinksPerAddress) + " open");
  if (replaced > 0)
    WriteRunLogLimited("direct links replaced", "Direct links closed: " + std::to_string(replaced) +
                                                    " that held no slot of their own made room for new ones");
}

bool CTCPServer::EnterLink(SOCKET s, DWORD remoteAddr, NetLinkPtr& replaced) {
  const DWORD now = plat::GetTickCount();
  std::lock_guard lock(m_csLinks);
  // A known handle cannot come while the known one is open; never enter it twice.
  if (std::any_of(m_links.begin(), m_links.end(), [s](const NetLinkPtr& l) { return l->Socket() == s; }))
    return false;
  const auto sameAddress = std::count_if(m_links.begin(), m_links.end(),
                                         [remoteAddr](const NetLinkPtr& l) { return l->RemoteAddress() == remoteAddr; });
  if (static_cast<std::size_t>(sameAddress) >= kMostLinksPerAddress) return false;
  if (m_links.size() >= kMostLinks) {
    const std::size_t chosen = LeastInUse(m_links, now);
    if (chosen == m_links.size()) return false;
    replaced = std::move(m_links[chosen]);
    m_links.erase(m_links.begin() + static_cast<std::ptrdiff_t>(chosen));
  }
  auto link = std::make_shared<CNetLink>(s, remoteAddr);
  link->m_id = NetLinkId{++g_nLastLinkId};
  link->m_tally = CNetTally::Make(kMostHeldPerLink, m_tally, CNetLink::kMostHeldBytes);
  link->m_requests = CNetTally::Make(kMostHeldPerLink, link->m_tally);
  link->m_dwCame = now;
  link->m_dwLastComplete = now;
  m_links.push_back(std::move(link));
  return true;
}

void CTCPServer::CloseStaleLinks() {
  const DWORD now = plat::GetTickCount();
  std::vector<NetLinkPtr> stale;
  {
    std::lock_guard lock(m_csLinks);
    for (const NetLinkPtr& link : m_links) {
      if (link->m_bBusy)
        link->m_dwLastComplete = now;  // a trade or battle may pause; its silence counts from its end
      else if (now - link->m_dwLastComplete >= kMessageLimitMs)
        stale.push_back(link);
    }
  }
  // A link that never delivered anything is unknown to the window: it hears nothing of it.
  for (const NetLinkPtr& link : stale) DropLink(link, link->m_bCompletedOne);
  if (!stale.empty())
    WriteRunLogLimited("direct links timed out", "Direct links closed: " + std::to_string(stale.size()) +
                                                     " completed no message for 30 seconds");
}

void CTCPServer::SendWaiting(const std::vector<NetLinkPtr>& links) {
  const DWORD stallMs = GetNetSettings().dwLinkSendStallMs.load();
  std::size_t failed = 0, stalled = 0;
  for (const NetLinkPtr& link : links) {
    if (link->IsShut()) continue;
    const CNetLink::Flushed sent = link->SendWaiting();
    if (sent == CNetLink::Flushed::Failed)
      ++failed;
    else if (sent == CNetLink::Flushed::Stalled)
      ++stalled;
    else
      continue;
    // Whatever the link owned ends as when its peer closes it.
    DropLink(link, true);
  }
  if (failed > 0)
    WriteRunLogLimited("direct link send failed",
                       "Direct links closed: " + std::to_string(failed) + " failed to send, or had more than " +
                           std::to_string(GetNetSettings().dwLinkSendMostBytes.load()) + " bytes to send waiting");
  if (stalled > 0)
    WriteRunLogLimited("direct link send stalled", "Direct links closed: " + std::to_string(stalled) +
                                                       " took none of the bytes waiting for them for " +
                                                       std::to_string(stallMs) + " ms");
}

void CTCPServer::OnLinkReady(const NetLinkPtr& link) {
  if (link->IsShut()) return;
  std::vector<NetMessagePtr> messages;
  const bool open = link->ReadAvailable(messages);
  const NetLinkId id = link->m_id;
  if (!messages.empty()) {
    link->m_dwLastComplete = plat::GetTickCount();
    link->m_bCompletedOne = true;
  }
  for (NetMessagePtr& m : messages) {
    if (m_beforeQueued) m_beforeQueued(id);
    const Kept kept = KeepRecord(link, std::move(m));
    if (kept == Kept::LinkClosed) return;  // by the window meanwhile, which dropped what came before
    if (kept == Kept::Overflowed) {
      // More than the window has taken: the link ends, and the window hears so.
      WriteRunLogLimited("direct link overflowed",
                         "Direct link closed: " + std::to_string(kMostHeldPerLink) + " of its records (" +
                             std::to_string(CNetLink::kMostHeldBytes) + " bytes), or " + std::to_string(kMostHeld) +
                             " of all links (" + std::to_string(kMostHeldBytes) + " bytes), were waiting");
      DropLink(link, true);
      return;
    }
  }
  // Closed by the peer (or by a bad size).
  if (!open) DropLink(link, true);
}

// The look at the link and the queueing are one step under the list's lock, which a
// close takes to take the link out of the list: a record is queued before the close,
// which then drops it and queues the link's 0x600, or not at all, so that no record
// of a link reaches the window after its 0x600.
CTCPServer::Kept CTCPServer::KeepRecord(const NetLinkPtr& link, NetMessagePtr msg) {
  std::lock_guard lock(m_csLinks);
  if (std::find(m_links.begin(), m_links.end(), link) == m_links.end()) return Kept::LinkClosed;
  // A request counts among the link's records and among its requests too.
  CNetTally& tally = IsLinkRequest(msg.get()) ? *link->m_requests : *link->m_tally;
  if (!tally.Admit(msg.get(), NetMsgLength(msg.get()))) return Kept::Overflowed;
  QueueReceived(msg.release(), link->m_id);
  link->m_bHeard = true;
  return Kept::Queued;
}

// What the link delivered stays queued ahead of the 0x600; what was still to be
// sent on it is dropped.
void CTCPServer::DropLink(const NetLinkPtr& link, bool bReport) {
  if (RemoveLink(link->m_id)) EndLink(link, bReport);
}

void CTCPServer::EndLink(const NetLinkPtr& link, bool bReport) {
  const NetLinkId id = link->m_id;
  link->Shut();
  link->m_outbox.Close();
  if (bReport && link->m_bHeard) QueueReceived(NewHeaderMessage(NETMSG_LINK_CLOSED), id);
}

void CTCPServer::DeliverThread() {
  for (;;) {
    NetLinkPacketPtr record;
    if (m_deliverQueue.Pop(record) == CNetQueue<NetLinkPacketPtr>::Got::Finished) break;
    if (PostNetMessage(m_hWnd.load(), NET_CHANNEL_ACCEPTED, reinterpret_cast<LPARAM>(record.get()))) record.release();
  }
}
