// A room invitation that did not go leaves no listener behind it.
#include <gtest/gtest.h>

#include "net/NetManager.h"
#include "net/NetMessages.h"
#include "net/NetSettings.h"
#include "support/net/NetDoubles.h"
#include "support/net/ServerDoubles.h"

using namespace nettest;

namespace {

class RoomInviteListener : public ::testing::Test {
 protected:
  void TearDown() override {
    m_window.Drain();
    ResetNetSettings();
  }
  NetWindow m_window;
};

// An invitation that cannot go over the room connection (its outbox takes nothing
// more) stops the listener the invitation started; one that an earlier invitation
// started keeps listening for the answer to that one.
TEST_F(RoomInviteListener, AnInvitationThatDidNotGoLeavesNoListenerOfItsOwn) {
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
