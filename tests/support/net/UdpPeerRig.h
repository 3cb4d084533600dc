// The UDP peer under test against loopback doubles: the manager it reports to, the
// window it posts to and the server's endpoint on the server host, with the peer
// opened on the player host and the virtual clock running; what the UDP peer's
// suites set up and take down.
#pragma once

#include <gtest/gtest.h>

#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "net/UDPPeer.h"
#include "platform/Clock.h"
#include "support/net/NetDoubles.h"

namespace nettest {

class UdpPeerRig : public ::testing::Test {
 protected:
  // The clock made virtual at `start` (the peer's aging thread looks every 5 ms)
  // and the peer opened with the server's endpoint as its server.
  void OpenPeer(DWORD start) {
    plat::UseVirtualClock(start);
    GetNetSettings().dwAgingWakeMs = 5;
    g_NetState.m_pNetManager = &m_manager;
    ASSERT_TRUE(m_peer.SetServerAddress(&m_server, "", kServerHost, plat::NetToHost16(m_serverEnd.Address().sin_port)));
    ASSERT_TRUE(m_peer.Open(m_window.Handle()));
    m_self = Loopback(kPlayerHost, m_peer.GetLocalPort());
  }
  void TearDown() override {
    m_peer.Close();
    m_window.Drain();
    g_NetState.m_pNetManager = nullptr;
    ResetNetSettings();
    plat::UseRealClock();
  }

  CNetManager m_manager;
  NetWindow m_window;
  UdpEndpoint m_serverEnd{kServerHost};
  CUDPPeer m_peer;
  SOCKADDR_IN m_server{};
  SOCKADDR_IN m_self{};  // the peer's own address
};

}  // namespace nettest
