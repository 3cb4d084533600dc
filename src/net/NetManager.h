// The connection manager as the transport's threads reach it: the UDP peer hands it
// every acknowledgement through g_NetState. Until the manager is built this stands
// in with that one call, which only notes the acknowledgement in a bounded log; the
// connection manager replaces this file pair.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "net/NetPacket.h"

class CUDPPeer;

class CNetManager {
 public:
  virtual ~CNetManager() = default;
  // A 0x701, received or made by the peer (UDP dispatch thread).
  void OnAck(const NET_PACKET* pRecord);
};

// The transport's global state: the logged-in and connecting flags and the one
// manager and UDP peer.
struct NET_STATE {
  std::atomic<BOOL> m_bLoggedIn{FALSE};
  std::atomic<BOOL> m_bConnecting{FALSE};
  std::atomic<CNetManager*> m_pNetManager{nullptr};
  std::atomic<CUDPPeer*> m_pUDPPeer{nullptr};
};
extern NET_STATE g_NetState;

// Stand-in record of the calls: "OnAck <sequence> <status character>", the newest
// 64 kept. A copy, safe to read while the peer runs.
std::vector<std::string> NetManagerLog();
void ClearNetManagerLog();
