// CTCPServer: the inviting side of a direct link between two players. It listens on
// the direct-link port (9999), accepts the links the other side opens, delivers each
// message received on them to the window as MSG_NET on NET_CHANNEL_ACCEPTED with a
// NET_LINKPACKET naming the link, and sends messages on a link of the caller's
// choosing. Each link accepted gets a number of its own (NetLinkId), never given
// again: what is sent to a closed link's number goes nowhere, even when the system
// has given its socket to a newcomer. A link the peer closes (or that sends a bad
// size) yields one local 0x600 for that link, after whatever it delivered before;
// a link none of whose records went to the window yields none (the window never knew it).
// A link this side closes yields its 0x600 too, in place of what it had not delivered.
//
// Anyone can connect, so no one may hold the links for good: at most kMostLinks
// links are open at once and at most kMostLinksPerAddress from one remote address
// (beyond that a new link is closed as soon as it is accepted); a link that has
// completed no message for kMessageLimitMs of the tick counter, whatever it sent
// before, is closed. When every slot is taken, a newcomer takes the place of a
// link that does not use its slot (CTCPServer.cpp, LeastInUse): first one that has
// sent no whole record in the kFirstRecordMs since it came; then one of the address
// that holds the most links, whatever its age; then one that has sent nothing yet;
// then one that has sent nothing for kQuietBeforeReplacedMs. When there is none,
// the new link is refused. So neither chatter, nor requests the window drops or
// refuses, nor links reopened at once keep a newcomer out when they come from a
// few addresses, and silent links from ever-new addresses take only one another's
// place. Never replaced: a link the window marks busy (it holds a request that
// waits for its answer, or carries a running room trade or battle), which is not
// closed for its silence either; of each address, one link whose request (0x404,
// 0x506) waits for the window to handle it; and a link whose address holds only it
// that has sent a whole record within kQuietBeforeReplacedMs.
//
// Nothing a link sent is dropped unseen: at most kMostHeldPerLink of its records,
// and CNetLink::kMostHeldBytes of them, may be on their way to the window (counted
// until the window frees them, CNetTally), and kMostHeld of all links' together
// (kMostHeldBytes), those of links gone included; a link whose record would go
// beyond any of these is closed, with its 0x600 after what it
// delivered, as if its peer had closed it. The 0x600 itself counts against no bound,
// but comes only after a counted record of its link: links opened and closed again
// (at the bound) as fast as a peer can cannot heap up closes in the window's queue
// ahead of everybody else's records.
//
// No link's sends wait on another's: what the window sends on a link goes out at once
// as far as the socket takes it; the rest waits in that link's own outbox
// (CLinkOutbox), bounded in bytes (NetSettings::dwLinkSendMostBytes), for the network
// thread to send once the socket has room. No thread ever waits on a socket to send.
// A link whose outbox would go beyond its bound, whose send fails, or whose
// peer has taken none of its waiting bytes for NetSettings::dwLinkSendStallMs is
// closed as if its peer had closed it, 0x600 and all; so the bytes waiting on all
// links together are at most kMostLinks bounds.
//
// A network thread accepts, reads and sends what waits, a delivering thread posts;
// the queue, the list of links and each outbox have their own lock, and no thread
// holds two but for the tallies' lock and the queue's, taken under the list's to see
// a link's requests and to queue a record of a link that is open, under which
// nothing else is taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "net/NetLink.h"
#include "net/NetPacket.h"
#include "net/NetQueue.h"
#include "net/NetTally.h"
#include "platform/Socket.h"
#include "platform/Sync.h"

class CTCPServer {
 public:
  static constexpr int kBacklog = 3;
  // Enough for a room's battles and trades, each of which takes one link.
  static constexpr std::size_t kMostLinks = 8;
  static constexpr std::size_t kMostLinksPerAddress = 2;
  static constexpr DWORD kMessageLimitMs = 30000;
  static constexpr DWORD kFirstRecordMs = 1000;
  static constexpr DWORD kQuietBeforeReplacedMs = 5000;
  static constexpr std::size_t kMostHeldPerLink = 128;
  static constexpr std::size_t kMostHeld = kMostLinks * kMostHeldPerLink;
  static constexpr std::size_t kMostHeldBytes = kMostLinks * CNetLink::kMostHeldBytes;

  CTCPServer();
  ~CTCPServer();
  CTCPServer(const CTCPServer&) = delete;
  CTCPServer& operator=(const CTCPServer&) = delete;

  // Starts listening on GetNetSettings().nDirectLinkPort on every local address;
  // MSG_NET goes to hWnd. TRUE at once when already listening.
  BOOL Listen(HWND hWnd);
  // Queues a copy of the message for the link; it is dropped unsent when the link
  // is closed by then. FALSE when the link's outbox takes it no more: it had no room
  // for it (the link then closes, and its 0x600 comes) or the link has just closed.
  BOOL SendToLink(const BYTE* pMsg, NetLinkId link);
  // The bytes waiting to go out on all open links together.
  std::size_t OutgoingBytes();
  // Takes the message over and queues it for delivery as coming from the link
  // (kNoNetLink: the connection manager's loopback).
  void QueueReceived(BYTE* pMsg, NetLinkId link);
  // Marks a link as holding a request that waits for its answer or a running trade
  // or battle (busy), or frees it again; from its release its silence counts anew.
  // Any thread; FALSE when no such link is open.
  BOOL SetLinkBusy(NetLinkId link, bool busy);
  // Whether the link is open and marked busy.
  bool IsLinkBusy(NetLinkId link);
  // Whether the link is open.
  bool IsLinkOpen(NetLinkId link) { return FindLink(link) != nullptr; }
  // The remote host an open link came from (network order; the port it came from is
  // the peer system's choice and says nothing); 0 when no such link is open.
  DWORD LinkAddress(NetLinkId link);
  // How many links are open.
  std::size_t LinkCount();
  // Closes one link, dropping what is still queued to or from it; its 0x600 comes
  // as for any other close (when a record of it went to the window), so whatever
  // the link owned ends through the one handler of closed links. Nothing for a
  // number that names no open link.
  void CloseLink(NetLinkId link);
  // Stops the server with all its links.
  void Stop();
  BOOL IsStarted() const { return m_bStarted.load(); }
  WORD GetListenPort() const;  // host order; 0 when not listening
  // While held, nothing received goes to the window and the records gather, for a
  // test that looks at what waits (as on a loaded machine, where they wait too).
  void HoldDeliveries(bool hold) { m_deliverQueue.Hold(hold); }
  std::size_t DeliveriesWaiting() const { return m_deliverQueue.Size(); }
  // How many passes over its links (aged, read, let in, sent) the network thread has
  // ended, and a wake for one more: a test that changed the clock knows the server
  // has looked at the change once two more passes have ended.
  std::uint64_t Passes() const { return m_nPasses.load(); }
  void WakeNetwork() { m_waiter.Wake(); }
  // For a test of what runs between the threads: called on the network thread, with
  // no lock of the server held, as each record a link sent goes towards the window
  // (a test closes the link there, as the window may at any moment). Set before Listen.
  void SetBeforeQueued(std::function<void(NetLinkId)> hook) { m_beforeQueued = std::move(hook); }

 private:
  void NetworkThread();
  void DeliverThread();
  void Shutdown();
  void AcceptAll();
  // Enters a link just accepted, in place of one that does not use its slot when
  // every slot is taken (returned, out of the list); false when it is refused.
  bool EnterLink(SOCKET s, DWORD remoteAddr, NetLinkPtr& replaced);
  void OnLinkReady(const NetLinkPtr& link);
  enum class Kept { Queued, Overflowed, LinkClosed };
  // Queues a record the link sent for the window, as long as the link is open and
  // within its bounds.
  Kept KeepRecord(const NetLinkPtr& link, NetMessagePtr msg);
  void CloseStaleLinks();
  // Sends what each link has waiting as far as its socket takes it now; closes the
  // links whose send failed, whose outbox refused a record or whose peer has taken
  // nothing for the stall time.
  void SendWaiting(const std::vector<NetLinkPtr>& links);
  // The network thread's close of a link: the one who takes it out of the list
  // reports it with a 0x600 when bReport and a record of it went to the window.
  void DropLink(const NetLinkPtr& link, bool bReport);
  // The rest of a close, for a link already out of the list.
  void EndLink(const NetLinkPtr& link, bool bReport);
  NetLinkPtr FindLink(NetLinkId id);
  NetLinkPtr RemoveLink(NetLinkId id);

  std::atomic<HWND> m_hWnd{nullptr};
  plat::OwnedSocket m_listener;
  std::atomic<bool> m_bStarted{false};
  std::atomic<bool> m_bStop{false};
  std::atomic<std::uint64_t> m_nPasses{0};
  std::function<void(NetLinkId)> m_beforeQueued;

  plat::Thread m_networkThread;
  plat::Thread m_deliverThread;
  plat::SocketWaiter m_waiter;

  CNetQueue<NetLinkPacketPtr> m_deliverQueue;
  std::mutex m_csLinks;
  std::vector<NetLinkPtr> m_links;  // the accepted links, oldest first
  // Every link's records.
  const std::shared_ptr<CNetTally> m_tally = CNetTally::Make(kMostHeld, nullptr, kMostHeldBytes);
};
