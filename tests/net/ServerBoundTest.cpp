// The server's records against a flood from a peer of the session: the UDP peer
// against loopback doubles, with a window that takes nothing while the flood
// comes (as the panel keeps the records that open a window while the board is
// hidden). The flood is paced: each burst is sent again until the peer has
// acknowledged it, so the test never relies on the system's socket buffers taking
// a flood whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/RunLog.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "net/UDPPeer.h"
#include "platform/Clock.h"
#include "support/net/NetDoubles.h"
#include "support/net/UdpPeerRig.h"

using namespace nettest;

namespace {

constexpr const char* kPeersRefusedKind = "UDP records dropped from peers of the session while too many of theirs wait";

class ServerBoundTest : public UdpPeerRig {
 protected:
  void SetUp() override {
    ResetRunLogLimits();
    ASSERT_NO_FATAL_FAILURE(OpenPeer(100000));
    const SOCKADDR_IN friendAt = m_friend.Address();
    m_peer.SetPeerCheck([friendAt](const SOCKADDR_IN& a) { return SameNetPeer(a, friendAt); });
  }

  // The sequences the friend's end has had acknowledged.
  std::set<WORD> AckedToFriend() const {
    std::set<WORD> acked;
    for (const Datagram& d : m_friend.Received())
      if (d.bytes.size() >= 8 && NetMsgType(d.bytes.data()) == NETMSG_ACK) acked.insert(NetMsgSequence(d.bytes.data()));
    return acked;
  }

  // The friend's private messages first to last, a burst at a time: each burst is
  // sent again (as the friend's game resends) until every one of it is acknowledged.
  void FriendSendsPaced(WORD first, WORD last) {
    constexpr WORD kBurst = 32;
    for (WORD from = first; from <= last; from = static_cast<WORD>(from + kBurst)) {
      const WORD to = std::min<WORD>(last, static_cast<WORD>(from + kBurst - 1));
      bool all = false;
      for (int round = 0; round < 20 && !all; ++round) {
        const std::set<WORD> acked = AckedToFriend();
        for (WORD seq = from; seq <= to; ++seq)
          if (acked.count(seq) == 0) m_friend.SendTo(m_self, Message(0x301, seq, 60));
        all = Eventually(
            [&] {
              const std::set<WORD> now = AckedToFriend();
              return std::distance(now.lower_bound(from), now.upper_bound(to)) == to - from + 1;
            },
            250);
      }
      ASSERT_TRUE(all) << "the burst from " << from << " was acknowledged";
    }
  }

  UdpEndpoint m_friend{kPlayerHost};
};

// A friend's private messages fill the peers' bound while the window takes none;
// the friend's next ones are refused, yet what the server sends then is taken and
// reaches the window (the server never sends a record again). The server's own
// records have their own bound.
TEST_F(ServerBoundTest, AFriendsFloodLeavesTheServersRecordsTheirRoom) {
  // The friend's first message makes it known as a peer of the session.
  m_friend.SendTo(m_self, Message(0x301, 1, 60));
  ASSERT_TRUE(Eventually([&] { return AckedToFriend().count(1) == 1; }));
  m_peer.JudgeSenders();

  // (The first one counted with the strangers': it came before the judgement.)
  const WORD last = static_cast<WORD>(CUDPPeer::kMostPeerRecordsHeld + 1);
  FriendSendsPaced(2, last);
  ASSERT_EQ(m_peer.RecordsHeld(true), CUDPPeer::kMostPeerRecordsHeld);
  // Beyond the bound: neither kept nor acknowledged.
  for (WORD seq = static_cast<WORD>(last + 1); seq <= last + 76; ++seq)
    m_friend.SendTo(m_self, Message(0x301, seq, 60));
  ASSERT_TRUE(Eventually([] { return RunLogLimitedCount(kPeersRefusedKind) > 0; })) << "the friend's flood is refused";

  // The server tells that a friend went offline, and answers a profile request.
  m_serverEnd.SendTo(m_self, Message(0x204, 0, 4));
  m_serverEnd.SendTo(m_self, Message(0x211, 0, 292));
  EXPECT_TRUE(Eventually([&] { return m_peer.ServerRecordsHeld() == 2; })) << "the server's records are kept";
  m_window.Drain();
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_UDP, 0x204), 1u);
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_UDP, 0x211), 1u);
  EXPECT_EQ(m_window.CountOf(NET_CHANNEL_UDP, 0x301), CUDPPeer::kMostPeerRecordsHeld + 1);
  EXPECT_EQ(m_peer.RecordsHeld(true), 0u) << "every one freed by the window";
}

}  // namespace
