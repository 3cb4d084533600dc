#include "net/LinkClient.h"

#include <string>

#include "engine/RunLog.h"
#include "net/NetSettings.h"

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
  m_evConnected.Reset();
  m_deliverQueue.Reopen();
  m_sendQueue.Reopen();
  m_bThreads = true;
  const bool started = m_networkThread.Start([this] { NetworkThread(); }) &&
                       m_deliverThread.Start([this] { DeliverThread(); }) &&
                       m_sendThread.Start([this] { SendThread(); });
  if (!started) StopThreads();
  return started;
}

void CLinkClient::StopThreads() {
  if (!m_bThreads.exchange(false)) return;
  m_bStop = true;
  m_evConnected.Set();
  m_waiter.Wake();
  m_networkThread.Join();
  m_deliverQueue.Finish();
  m_deliverThread.Join();
  m_sendQueue.Finish();
  m_sendThread.Join();
  m_deliverQueue.Clear();
  m_sendQueue.Clear();
  NetLinkPtr link;
  {
    std::lock_guard lock(m_csLink);
    link.swap(m_link);
  }
  m_bConnected = false;
  m_fresh.Reset();
}

BOOL CLinkClient::ConnectTo(const SOCKADDR_IN& to) {
  if (m_bConnected || !m_fresh.Valid()) return FALSE;
  if (!plat::ConnectSocket(m_fresh.Get(), to, GetNetSettings().dwConnectLimitMs.load())) return FALSE;
  {
    std::lock_guard lock(m_csLink);
    m_link = std::make_shared<CNetLink>(m_fresh.Release());
  }
  m_bConnected = true;
  m_evConnected.Set();
  m_waiter.Wake();  // the network thread watches the new link
  return TRUE;
}

void CLinkClient::CloseLink() {
  NetLinkPtr link;
  {
    std::lock_guard lock(m_csLink);
    link.swap(m_link);
  }
  if (link) link->Shut();
  m_bConnected = false;
  m_deliverQueue.Clear();
  m_sendQueue.Clear();
  m_waiter.Wake();  // the network thread lets go of it, and the socket closes
}

BOOL CLinkClient::Send(const BYTE* pMsg) {
  BYTE* copy = CopyNetMessage(pMsg);
  if (copy == nullptr) return FALSE;
  m_sendQueue.Push(NetMessagePtr(copy));
  return TRUE;
}

DWORD CLinkClient::LocalAddress() {
  const NetLinkPtr link = CurrentLink();
  return link && !link->IsShut() ? plat::LocalAddress(link->Socket()) : 0;
}

NetLinkPtr CLinkClient::CurrentLink() {
  std::lock_guard lock(m_csLink);
  return m_link;
}

// ---------------------------------------------------------------------------
// Threads

void CLinkClient::NetworkThread() {
  std::vector<plat::SocketReady> ready;
  while (!m_bStop) {
    NetLinkPtr link = CurrentLink();
    plat::SocketWatch watch;
    if (link && !link->IsShut()) watch = {link->Socket(), plat::FD_READ | plat::FD_CLOSE};
    const std::size_t count = watch.socket == INVALID_SOCKET ? 0 : 1;
    if (!m_waiter.Wait({&watch, count}, ready, 0xFFFFFFFF)) break;
    if (m_bStop) break;
    if (!ready.empty()) OnLinkReady(link);
  }
}

void CLinkClient::OnLinkReady(const NetLinkPtr& link) {
  if (link->IsShut()) return;
  std::vector<NetMessagePtr> messages;
  bool open = link->ReadAvailable(messages);
  for (NetMessagePtr& m : messages) {
    if (link->IsShut()) return;
    if (!m_tally->Admit(m.get())) {
      // More than the window has taken: the link ends, and the window hears so.
      WriteRunLogLimited("link overflowed", "Link closed: more than " + std::to_string(m_tally->Most()) +
                                                " of its records were waiting");
      open = false;
      break;
    }
    m_deliverQueue.Push(std::move(m));
  }
  if (open) return;
  // Closed by the peer, by a bad size or for too much: reported by whoever takes the
  // link down, this thread or a Close at the same moment. What was delivered stays
  // queued ahead of the 0x600; what was still to be sent is dropped.
  {
    std::lock_guard lock(m_csLink);
    if (m_link != link) return;
    m_link.reset();
  }
  link->Shut();
  m_bConnected = false;
  m_sendQueue.Clear();
  m_deliverQueue.Push(NetMessagePtr(NewHeaderMessage(NETMSG_LINK_CLOSED)));
}

void CLinkClient::DeliverThread() {
  for (;;) {
    NetMessagePtr msg;
    if (m_deliverQueue.Pop(msg) == CNetQueue<NetMessagePtr>::Got::Finished) break;
    if (PostNetMessage(m_hWnd.load(), m_channel, reinterpret_cast<LPARAM>(msg.get()))) msg.release();
  }
}

void CLinkClient::SendThread() {
  m_evConnected.Wait();
  for (;;) {
    NetMessagePtr msg;
    if (m_sendQueue.Pop(msg) == CNetQueue<NetMessagePtr>::Got::Finished) break;
    const NetLinkPtr link = CurrentLink();
    if (link && !link->IsShut()) plat::SendAll(link->Socket(), msg.get(), NetMsgSize(msg.get()), m_bStop);
  }
}
