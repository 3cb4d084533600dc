// The side of a TCP link that connects, as the direct-link client and the chat-room
// client share it: a network thread reads whole messages and sends what waits, and
// a delivering thread posts each message to the window as MSG_NET on the client's
// channel, with the message itself as lParam, or for a client that names its links
// (the direct link's) a NET_LINKPACKET with the link it came over. Each link the
// client opens is another link, with a number of its own (IsOpenedLink). When the
// peer closes the link (or sends a bad size) the client is left not connected, with
// what it still had to send dropped, and the window gets one local 0x600 after what
// was delivered before.
//
// Nothing the link sent is dropped unseen: at most the client's bound of its
// records, and CNetLink::kMostHeldBytes of them, may be on their way to the window
// (counted until the window frees them, CNetTally). A link that sends more is closed
// from this side, as if its peer had closed it, 0x600 and all; but a client that
// waits for the window (the room's, whose link every member's records share) reads
// its link no further meanwhile and keeps what it read beyond the bound, in order,
// until the window has room, so that a burst others send never costs the player the
// link: only a window that has taken none of them for NetSettings::dwLinkWindowStallMs
// of its own running closes it. That time is counted between the window's passes
// (OnWindowPass, once a frame): a stretch without frames, such as the game's wait for
// an acknowledgement, is no refusal of the window's and does not count. The 0x600
// itself counts against no bound.
//
// Nothing of a link the game closed, or of one before the link now open, reaches the
// window once the close (or the new link) has begun: a record the delivering thread
// took before is posted only under the close lock, after a look that its link is
// still the client's last.
//
// What the game sends goes out as the link server's sends do (CNetLink::Queue): at
// once as far as the socket takes it, the rest in the link's own bounded outbox for
// the network thread to send once the socket has room; no thread waits on the
// socket to send. A link whose outbox would go beyond its bound, whose send fails or
// whose peer takes none of its waiting bytes for the stall time is closed as if its
// peer had closed it, 0x600 and all.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "net/NetLink.h"
#include "net/NetPacket.h"
#include "net/NetQueue.h"
#include "net/NetTally.h"
#include "platform/Socket.h"
#include "platform/Sync.h"

class CLinkClient {
 public:
  CLinkClient(const CLinkClient&) = delete;
  CLinkClient& operator=(const CLinkClient&) = delete;

  BOOL IsConnected() const { return m_bConnected.load(); }
  // The link whose records still reach the window: the one open now, or the one its
  // peer closed (its 0x600 and what came before it are on their way) until the game
  // opens another; kNoNetLink once the game has closed it.
  NetLinkId LastLink();
  // Whether the link is the one open now.
  bool IsLinkOpen(NetLinkId link);
  BOOL IsStarted() const { return m_bStarted.load(); }
  // Sends a copy of the message on the link, the rest of it waiting for room. FALSE
  // when no link is up, or when the link's outbox takes it no more: it had no room
  // for it (the link then closes, and its 0x600 comes) or the link is closing.
  BOOL Send(const BYTE* pMsg);
  // The bytes waiting to go out on the link.
  std::size_t OutgoingBytes();
  // The local IPv4 address (network order) of the link while it is up; 0 otherwise.
  DWORD LocalAddress();
  // The window's pass over what the links brought, once a frame (main thread): the
  // clock of a link that waits for the window runs only while these come.
  void OnWindowPass() { m_nWindowPasses.fetch_add(1); }
  // For a test of what runs between the threads: called on the network thread, with
  // no lock of the client held, as each record the link sent goes towards the window
  // (a test closes the link there, as the game may at any moment). Set before the
  // threads start.
  void SetBeforeQueued(std::function<void()> hook) { m_beforeQueued = std::move(hook); }
  // The same on the delivering thread, with no lock of the client held, as each
  // record it took from its queue goes to the window. Set before the threads start.
  void SetBeforePosted(std::function<void()> hook) { m_beforePosted = std::move(hook); }
  // The same on the network thread after each of its looks at whether the window has
  // room for what waits (every few milliseconds while records wait): a test of the
  // stall clock knows from two of them that the thread has seen a frame or a take.
  // Set before the threads start.
  void SetAfterWindowLook(std::function<void()> hook) { m_afterWindowLook = std::move(hook); }

 protected:
  // bNamesLinks: each record goes to the window in a NET_LINKPACKET naming its link.
  // bWaitsForWindow: beyond its bound the link waits for the window instead of closing.
  CLinkClient(WPARAM channel, std::size_t mostHeld, bool bNamesLinks, bool bWaitsForWindow)
      : m_channel(channel),
        m_bNamesLinks(bNamesLinks),
        m_bWaitsForWindow(bWaitsForWindow),
        m_tally(CNetTally::Make(mostHeld, nullptr, CNetLink::kMostHeldBytes)) {}
  ~CLinkClient();

  // A fresh socket for the next connect, bound to any local address and port.
  bool MakeSocket();
  bool ThreadsRunning() const { return m_bThreads; }
  bool StartThreads();
  // Ends the threads after what is queued is delivered and what waits is sent as
  // far as the socket takes it at once, then frees the queue and the link.
  void StopThreads();
  // Connects the fresh socket within the time limit; FALSE when connected already.
  BOOL ConnectTo(const SOCKADDR_IN& to);
  // Ends the link at once, dropping what waits to be sent and to be delivered; the
  // threads keep running.
  void CloseLink();

  std::atomic<HWND> m_hWnd{nullptr};
  std::atomic<bool> m_bStarted{false};

 private:
  void NetworkThread();
  void DeliverThread();
  NetLinkPtr CurrentLink();
  void OnLinkReady(const NetLinkPtr& link);
  // Sends what waits on the link; false when that closed it.
  bool SendWaiting(const NetLinkPtr& link);
  // The network thread's close of the link, reported with a 0x600 by whoever takes
  // it down, this thread or a close at the same moment.
  void DropLink(const NetLinkPtr& link);
  enum class Kept { Queued, Full, Gone };
  // Queues a record the link sent for the window, while the link is the client's and
  // within its bound; Full leaves the record with the caller.
  Kept KeepRecord(const NetLinkPtr& link, NetMessagePtr& msg);
  // Hands on what waits for the window, as far as its bound lets now; closes the
  // link whose window took none of it for the stall time. False when it closed it.
  bool PassWaiting(const NetLinkPtr& link);
  // The longest gap between two of the window's passes that counts whole.
  static constexpr DWORD kMostPassGapMs = 250;
  // The stall clock from naught, as the window has just taken a record or records
  // begin to wait.
  void StartStallClock(DWORD now);
  // Adds to the stall the window's running time since the pass seen last.
  void CountWindowTime(DWORD now);

  // A record on its way to the window, with the link it came over: posted only while
  // that link is the client's last.
  struct Delivery {
    NetMessagePtr msg;
    NetLinkId link = kNoNetLink;
  };
  // What MSG_NET carries for the record; null when it could not be made.
  LPARAM DeliveryRecord(Delivery& record) const;

  const WPARAM m_channel;
  const bool m_bNamesLinks;
  const bool m_bWaitsForWindow;
  const std::shared_ptr<CNetTally> m_tally;  // the records of every link this client opens
  std::atomic<bool> m_bThreads{false};
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bConnected{false};
  plat::OwnedSocket m_fresh;  // made by the start, connected by the connect (main thread only)
  // The close lock: guards m_link and m_lastLink; held as a record of the link is
  // queued and as a record is posted, under it only the queue's, the tally's and the
  // window's own locks are taken.
  std::mutex m_csLink;
  NetLinkPtr m_link;
  NetLinkId m_lastLink = kNoNetLink;  // LastLink()
  std::function<void()> m_beforeQueued;
  std::function<void()> m_beforePosted;
  std::function<void()> m_afterWindowLook;

  plat::Thread m_networkThread;
  plat::Thread m_deliverThread;
  plat::SocketWaiter m_waiter;

  CNetQueue<Delivery> m_deliverQueue;

  std::atomic<std::uint32_t> m_nWindowPasses{0};  // OnWindowPass()

  // The network thread's alone: what the link read beyond the window's bound, in
  // order (at most one read's worth), the link it came over, how long the window ran
  // since it last took one of them, the passes counted so far and when the last
  // was seen, and whether the peer closed the link behind it.
  std::deque<NetMessagePtr> m_waiting;
  NetLinkPtr m_waitingLink;
  DWORD m_dwStalledMs = 0;
  std::uint32_t m_nPassesSeen = 0;
  DWORD m_dwPassSeenAt = 0;
  bool m_bClosedBehindWaiting = false;
};
