// What the game ends stays ended: a record of the game's own link that the
// delivering thread had taken as the game closed the link never reaches the window,
// and a room invitation that did not go leaves no listener behind it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "net/NetManager.h"
#include "net/NetMessages.h"
#include "net/NetSettings.h"
#include "net/TCPClient.h"
#include "support/net/NetDoubles.h"
#include "support/net/ServerDoubles.h"

using namespace nettest;

namespace {

class LinkEnds : public ::testing::Test {
 protected:
  void TearDown() override {
    m_window.Drain();
    ResetNetSettings();
  }
  std::vector<SHORT> TypesOn(WPARAM channel) {
    std::vector<SHORT> out;
    for (const NetDelivery& d : m_window.Net())
      if (d.channel == channel) out.push_back(d.Type());
    return out;
  }
  NetWindow m_window;
};

// The game closes the link it opened just as the delivering thread, having taken a
// record of that link from its queue, is about to post it: the record goes with the
// link, and the next link's records come with nothing of the closed one among them.
TEST_F(LinkEnds, ARecordTakenForTheWindowAsTheGameClosesItsLinkNeverComes) {
  TcpListener inviter(kPlayerHost);
  GetNetSettings().nDirectLinkPort = inviter.Port();
  CTCPClient client;
  std::atomic<int> taken{0};
  std::atomic<bool> closed{false};
  client.SetBeforePosted([&] {
    if (++taken != 2) return;
    client.Close();
    closed = true;
  });
  ASSERT_TRUE(client.Start(m_window.Handle()));
  const SOCKADDR_IN peer = Loopback(kPlayerHost, 1);  // the port is the direct-link port's
  ASSERT_TRUE(client.Connect(&peer));
  ASSERT_TRUE(inviter.WaitForConnections(1));
  inviter.Send(0, Message(0x604));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_OPENED, 0x604) == 1; }));
  inviter.Send(0, Message(0x605));
  ASSERT_TRUE(Eventually([&] { return closed.load(); }));
  EXPECT_TRUE(inviter.WaitForPeerClose(0));
  ASSERT_TRUE(client.Start(m_window.Handle()));
  ASSERT_TRUE(client.Connect(&peer));
  ASSERT_TRUE(inviter.WaitForConnections(2));
  inviter.Send(1, Message(0x606));
  ASSERT_TRUE(m_window.WaitFor([&](auto&) { return m_window.CountOf(NET_CHANNEL_OPENED, 0x606) == 1; }));
  EXPECT_EQ(TypesOn(NET_CHANNEL_OPENED), (std::vector<SHORT>{0x604, 0x606})) << "a record of the closed link came";
}

// An invitation that cannot go over the room connection (its outbox takes nothing
// more) stops the listener the invitation started; one that an earlier invitation
// started keeps listening for the answer to that one.
TEST_F(LinkEnds, AnInvitationThatDidNotGoLeavesNoListenerOfItsOwn) {
  struct Case {
    const char* name;
    bool invitedBefore;
    bool listeningAfter;
  };
  for (const Case& c : {Case{"first invitation", false, false}, Case{"after one that went", true, true}}) {
    SCOPED_TRACE(c.name);
    ChatRoomServerDouble room;
    GetNetSettings().nChatRoomPort = room.Port();
    GetNetSettings().nDirectLinkPort = 0;
    CNetManager manager;
    manager.SetWindow(m_window.Handle());
    QEMMSG_SENDER self;
    self.userId = 7;
    ROOM_PROFILE profile;
    profile.sender = self;
    ASSERT_TRUE(manager.EnterChatRoom(kServerHost, profile, self));
    ASSERT_TRUE(Eventually([&] { return manager.GetChatRoom().LocalAddress() != 0; }));
    WORD port = 0;
    if (c.invitedBefore) {
      ASSERT_TRUE(manager.SendRoomTradeInvite(1));
      port = manager.GetTCPServer().GetListenPort();
      ASSERT_NE(port, 0);
    }
    GetNetSettings().dwLinkSendMostBytes = 8;  // less than an invitation: the room link refuses it
    EXPECT_FALSE(manager.SendRoomFightInvite(1));
    EXPECT_EQ(manager.GetTCPServer().IsStarted() != FALSE, c.listeningAfter);
    EXPECT_EQ(manager.GetTCPServer().GetListenPort(), c.listeningAfter ? port : 0);
    ResetNetSettings();
  }
}

}  // namespace
