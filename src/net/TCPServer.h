// CTCPServer: the inviting side of a direct link between two players. It listens on
// the direct-link port (9999), accepts the links the other side opens, delivers each
// message received on them to the window as MSG_NET on NET_CHANNEL_ACCEPTED with a
// NET_LINKPACKET naming the link, and sends messages on a link of the caller's
// choosing. A link the peer closes (or that sends a bad size) yields one local
// 0x600 for that link, after whatever it delivered before.
//
// Anyone can connect: at most kMostLinks links are open at once (more are closed
// as soon as they are accepted), and a link that owes a message (none came since
// it was accepted, or part of one came) for kMessageLimitMs of the tick counter is
// closed.
//
// A network thread accepts and reads, a delivering thread posts, a sending thread
// sends; each queue and the list of links has its own lock, and no thread holds two.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "net/NetLink.h"
#include "net/NetPacket.h"
#include "net/NetQueue.h"
#include "platform/Socket.h"
#include "platform/Sync.h"

class CTCPServer {
 public:
  static constexpr int kBacklog = 3;
  // Enough for a room's battles and trades, each of which takes one link.
  static constexpr std::size_t kMostLinks = 8;
  static constexpr DWORD kMessageLimitMs = 30000;

  CTCPServer() = default;
  ~CTCPServer();
  CTCPServer(const CTCPServer&) = delete;
  CTCPServer& operator=(const CTCPServer&) = delete;

  // Starts listening on GetNetSettings().nDirectLinkPort on every local address;
  // MSG_NET goes to hWnd. TRUE at once when already listening.
  BOOL Listen(HWND hWnd);
  // Queues a copy of the message for the link.
  BOOL SendToLink(const BYTE* pMsg, SOCKET link);
  // Takes the message over and queues it for delivery as coming from the link.
  void QueueReceived(BYTE* pMsg, SOCKET link);
  // Closes one link, dropping what is still queued to or from it; -1 stops the
  // server with all its links.
  void CloseLink(SOCKET link);
  BOOL IsStarted() const { return m_bStarted.load(); }
  WORD GetListenPort() const;  // host order; 0 when not listening

 private:
  struct SendItem {
    NetMessagePtr msg;
    SOCKET link = INVALID_SOCKET;
  };

  void NetworkThread();
  void DeliverThread();
  void SendThread();
  void Shutdown();
  void AcceptAll();
  void OnLinkReady(const NetLinkPtr& link);
  void CloseStaleLinks();
  // The network thread's close of a link: the one who takes it out of the list
  // reports it with a 0x600 when bReport.
  void DropLink(const NetLinkPtr& link, bool bReport);
  NetLinkPtr FindLink(SOCKET s);
  NetLinkPtr RemoveLink(SOCKET s);

  std::atomic<HWND> m_hWnd{nullptr};
  plat::OwnedSocket m_listener;
  std::atomic<bool> m_bStarted{false};
  std::atomic<bool> m_bStop{false};

  plat::Thread m_networkThread;
  plat::Thread m_deliverThread;
  plat::Thread m_sendThread;
  plat::SocketWaiter m_waiter;

  CNetQueue<NetLinkPacketPtr> m_deliverQueue;
  CNetQueue<SendItem> m_sendQueue;
  std::mutex m_csLinks;
  std::vector<NetLinkPtr> m_links;  // the accepted links, oldest first
};
