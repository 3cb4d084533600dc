// The side of a TCP link that connects, as the direct-link client and the chat-room
// client share it: a network thread reads whole messages, a delivering thread posts
// each to the window as MSG_NET on the client's channel with the message itself as
// lParam, and a sending thread sends queued messages once the link first came up.
// When the peer closes the link (or sends a bad size) the client is left not
// connected, with what it still had to send dropped, and the window gets one local
// 0x600 after what was delivered before.
//
// Nothing the link sent is dropped unseen: at most the client's bound of its
// records may be on their way to the window (counted until the window frees them,
// CNetTally); a link that sends more is closed from this side, as if its peer had
// closed it, 0x600 and all. The 0x600 itself counts against no bound.
#pragma once

#include <atomic>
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
  BOOL IsStarted() const { return m_bStarted.load(); }
  // Queues a copy of the message; it goes out while the link is up.
  BOOL Send(const BYTE* pMsg);
  // The local IPv4 address (network order) of the link while it is up; 0 otherwise.
  DWORD LocalAddress();

 protected:
  CLinkClient(WPARAM channel, std::size_t mostHeld) : m_channel(channel), m_tally(CNetTally::Make(mostHeld)) {}
  ~CLinkClient();

  // A fresh socket for the next connect, bound to any local address and port.
  bool MakeSocket();
  bool ThreadsRunning() const { return m_bThreads; }
  bool StartThreads();
  // Ends the threads after what is queued is delivered and sent, then frees the
  // queues and the link.
  void StopThreads();
  // Connects the fresh socket within the time limit; FALSE when connected already.
  BOOL ConnectTo(const SOCKADDR_IN& to);
  // Ends the link and empties both queues; the threads keep running.
  void CloseLink();

  std::atomic<HWND> m_hWnd{nullptr};
  std::atomic<bool> m_bStarted{false};

 private:
  void NetworkThread();
  void DeliverThread();
  void SendThread();
  NetLinkPtr CurrentLink();
  void OnLinkReady(const NetLinkPtr& link);

  const WPARAM m_channel;
  const std::shared_ptr<CNetTally> m_tally;  // the records of every link this client opens
  std::atomic<bool> m_bThreads{false};
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bConnected{false};
  plat::OwnedSocket m_fresh;  // made by the start, connected by the connect (main thread only)
  std::mutex m_csLink;        // the close lock: guards m_link
  NetLinkPtr m_link;

  plat::Thread m_networkThread;
  plat::Thread m_deliverThread;
  plat::Thread m_sendThread;
  plat::SocketWaiter m_waiter;
  plat::Event m_evConnected{true, false};  // the link came up once (or the threads stop)

  CNetQueue<NetMessagePtr> m_deliverQueue;
  CNetQueue<NetMessagePtr> m_sendQueue;
};
