// The server's word through a friend's flood, in the headless driver: the
// community panel on a test board, logged in as tester1 against the community
// server double, with tester2 as its friend. The friend's private messages are
// sent a burst at a time, each burst waited for, so the test never relies on the
// system's socket buffers taking a flood whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "CommunityScript.h"
#include "community/ChatInterface.h"
#include "community/LoginDlg.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "fixtures/CommunityFiles.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "support/HeadlessDriver.h"
#include "support/ResourceTexts.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/ServerDoubles.h"

namespace {

using nettest::CommunityServerDouble;

class ServerThroughFlood : public ::testing::Test, public ScriptedPanelRig, public CommunitySuite<ServerThroughFlood> {
 protected:
  ServerThroughFlood() : ScriptedPanelRig(3000) {}
  static void SetUpTestSuite() { OpenSuite(TwoFriendAccounts(), {fixtures::WriteCommunityArt}); }
  static void TearDownTestSuite() { CloseSuite(); }

  void SetUp() override {
    ASSERT_TRUE(EnterRigFolder(s_pFolder->Path()));
    plat::RemoveFile("Login.dat");
    std::error_code noHistory;
    std::filesystem::remove_all(s_pFolder->Path() + "/NetChatData", noHistory);
    ASSERT_TRUE(s_pServer->WriteServerDat(s_pFolder->Path() + "/server.dat"));
    s_pServer->SetMode(CommunityServerDouble::Mode::Answer);
    s_pServer->ClearReceived();
    support::SetResStrings(fixtures::CommunityTexts());
    ShownMessages().clear();
    ResetRunLogLimits();
    ASSERT_EQ(StartPanelRig([this] { BeforeFrame(); }), 1);
  }
  void TearDown() override {
    if (s_pServer->IsOnline(2)) Tester2LogsOut(m_Friend, *s_pServer);
    StopPanel();
    StopBoardRig();
    ResetNetSettings();
    support::ClearResStrings();
    LeaveRigFolder();
  }

  CChatInterface& Panel() { return *m_pPanel; }

  // tester2 logs in from its own game (the double), then tester1 from the panel.
  void LogIn() {
    ASSERT_TRUE(Tester2LogsIn(m_Friend, *s_pServer));
    TypeLoginInDialog();
    When("logged in", Net([this] { return !Panel().IsLoggedOut() && g_DialogList.GetTop() == m_pBoard.get(); }));
    When("the friend online", Net([this] { return FriendRow(2) != nullptr && FriendRow(2)->IsOnline() != 0; }));
    RunScript();
    ASSERT_FALSE(Panel().IsLoggedOut());
    m_Game = s_pServer->AddressOf(1);
  }

  nettest::PlayerPeerDouble m_Friend{2, "tester2"};
  SOCKADDR_IN m_Game{};
};

// The player's messages open their windows; the board is hidden (the world map),
// so each of the friend's private messages waits for it, and counts. The friend
// sends more than the peers' bound; then the server says the friend went offline:
// that word arrives and the friend's row shows it.
TEST_F(ServerThroughFlood, AFriendsMessagesWaitingForTheBoardLeaveTheServerHeard) {
  LogIn();
  if (HasFatalFailure()) return;
  Panel().m_bPopupMessage = 1;
  m_pBoard->Show(FALSE);
  m_pDriver->RunFrames(2);
  CUDPPeer& peer = Panel().GetNetManager()->GetUDPPeer();
  // Bursts of 32, each waited for, until the peers' bound is reached.
  for (int burst = 0; burst < 64 && peer.RecordsHeld(true) < CUDPPeer::kMostPeerRecordsHeld; ++burst) {
    std::vector<WORD> sent;
    for (int i = 0; i < 32; ++i) sent.push_back(m_Friend.SendChat(m_Game, 1, "again " + std::to_string(i)));
    for (const WORD seq : sent)
      if (!m_Friend.WaitForAck(seq, 500)) break;
    m_pDriver->RunFrame();
  }
  ASSERT_GE(peer.RecordsHeld(true), CUDPPeer::kMostPeerRecordsHeld);
  for (int i = 0; i < 76; ++i) m_Friend.SendChat(m_Game, 1, "more");
  ASSERT_TRUE(nettest::Eventually([] {
    return RunLogLimitedCount("UDP records dropped from peers of the session while too many of theirs wait") > 0;
  })) << "the friend's flood is refused";
  ASSERT_GE(Panel().GetHeldCount() + Panel().GetQueue().size(), CUDPPeer::kMostPeerRecordsHeld - 8)
      << "the messages wait for the board";

  ASSERT_TRUE(Tester2LogsOut(m_Friend, *s_pServer));
  When("the friend offline", Net([this] { return FriendRow(2) != nullptr && FriendRow(2)->IsOnline() == 0; }));
  RunScript(600);
  ASSERT_NE(FriendRow(2), nullptr);
  EXPECT_EQ(FriendRow(2)->IsOnline(), 0) << "the server's record arrived";
}

}  // namespace
