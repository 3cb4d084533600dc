// Hostile players against the community panel, over loopback with the server and
// player doubles: the game is logged in as tester1 with tester2 as its friend, and a
// third program forges what the server or the partner of a trade would send, or
// acknowledges what it never got. The session stays as it is, a trade changes
// nothing but by its partner, and the real partner is still heard afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommunityScript.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "engine/ProgramFolder.h"
#include "community/ChatInterface.h"
#include "community/ChatRoom.h"
#include "community/ChatRoomUserList.h"
#include "community/FriendList.h"
#include "community/InviteDlg.h"
#include "community/SearchDlg.h"
#include "community/SendMsgDlg.h"
#include "community/UserFightData.h"
#include "community/TradeDlg.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "fixtures/ChatRoomArt.h"
#include "fixtures/CommunityDealArt.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/GameTables.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Files.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/RoomMemberDouble.h"
#include "support/net/ServerDoubles.h"

namespace {

using nettest::ChatRoomServerDouble;
using nettest::CommunityServerDouble;
using nettest::PlayerPeerDouble;
using nettest::RoomMemberDouble;

QEMMSG_SENDER HostileSenderBlock(DWORD id, const char* name) {
  QEMMSG_SENDER s;
  s.userId = id;
  std::snprintf(s.name, sizeof(s.name), "%s", name);
  s.attribute = 2;
  return s;
}

// Player 9's fight record at the level, as whoever sends it says.
std::vector<BYTE> HostileNineRecord(int level) {
  QEMGAMEMSG_FIGHT_Record m;
  m.profile = FightRecordOf(HostileSenderBlock(9, "nine"), level);
  return m.Write();
}

std::vector<BYTE> HostileTradeText(const std::string& text) {
  QEMMSG_CHAT_SessionText m;
  m.text = text;
  return m.Write();
}

// What a forger sends in the server's name about friend 2: a forced logout, the
// friend's address, its going offline and its state, a friend page, a password
// answer that logs out, a refused login and an account answer.
std::vector<std::vector<BYTE>> ForgedSessionMessages(const SOCKADDR_IN& forgedAddress) {
  std::vector<std::vector<BYTE>> out;
  QEMMSG_HeaderOnly logout;
  logout.type = QEM_LOGIN_SELFLOGOUT;
  out.push_back(logout.Write());
  QEMGAMEMSG_LOGIN_OnlineFriend online;
  online.buddy = HostileSenderBlock(2, "tester2");
  online.addr = forgedAddress;
  out.push_back(online.Write());
  QEMMSG_UserId offline;
  offline.userId = 2;
  out.push_back(offline.Write());
  QEMMSG_FRIEND_StatusChange state;
  state.userId = 2;
  state.state = 0;
  out.push_back(state.Write());
  QEMMSG_LOGIN_OnlineFriendPage page;
  page.total = 1;
  page.friends.push_back(HostileSenderBlock(77, "forged"));
  out.push_back(page.Write());
  QEMMSG_Result password;
  password.type = QEM_LOGIN_CHANGEPASSWORD;
  password.result = 0x20C;
  out.push_back(password.Write());
  QEMMSG_LOGIN_SelfLoginResult refused;
  refused.result = 0x202;
  out.push_back(refused.Write());
  QEMMSG_Result account;
  account.type = QEM_ACCOUNT_RESULT;
  account.result = 0x104;
  out.push_back(account.Write());
  return out;
}

class HostileSender : public ::testing::Test, public ScriptedPanelRig, public CommunitySuite<HostileSender> {
 protected:
  HostileSender() : ScriptedPanelRig(4000) {}
  static void SetUpTestSuite() {
    OpenSuite(TwoFriendAccounts(),
              {fixtures::WriteCommunityArt, fixtures::WriteChatRoomArt, fixtures::WriteCommunityDealArt}, true);
  }
  static void TearDownTestSuite() { CloseSuite(); }

  void SetUp() override {
    ASSERT_TRUE(EnterRigFolder(s_pFolder->Path()));
    ASSERT_TRUE(s_pServer->WriteServerDat(s_pFolder->Path() + "/server.dat"));
    s_pServer->ClearReceived();
    plat::RemoveFile(s_pFolder->Path() + "/RunLog.txt");
    g_RunLogFile.Open((s_pFolder->Path() + "/RunLog.txt").c_str(), TRUE);
    ResetRunLogLimits();
    std::vector<std::pair<UINT, std::string>> texts = fixtures::CommunityTexts();
    for (const auto& t : fixtures::CommunityDealTexts()) texts.push_back(t);
    support::SetResStrings(texts);
    ShownMessages().clear();
    g_MainNpc.Reset(0);
    GivePlayerCards();
    ASSERT_EQ(StartPanelRig([this] { BeforeFrame(); }), 1);
    QEMMSG_LOGIN_SelfLogin login;
    login.name = "tester1";
    login.password = "secret1";
    std::vector<BYTE> msg = login.Write();
    ASSERT_TRUE(Panel().ConnectAndLogin(msg.data()));
    When("logged in", Net([this] { return !Panel().IsLoggedOut(); }));
    RunScript();
    ASSERT_FALSE(Panel().IsLoggedOut());
    ShownMessages().clear();
  }

  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    StopPanel();
    m_Members.clear();
    m_pRoomServer.reset();
    StopBoardRig();
    g_MainNpc.Reset(0);
    ResetNetSettings();
    support::ClearResStrings();
    g_RunLogFile.Open("", FALSE);
    LeaveRigFolder();
  }

  CChatInterface& Panel() { return *m_pPanel; }
  CFriendListBox& List() { return m_pPanel->GetFriendList(); }
  CNetManager& Manager() { return *m_pPanel->GetNetManager(); }
  SOCKADDR_IN GameAddress() const { return s_pServer->AddressOf(1); }

  // Messages dropped for the reason since the test began: the run log holds a line a
  // second of each reason, so the drops are counted where they are logged.
  static unsigned long Dropped(const char* why) { return RunLogLimitedCount(why); }
  static std::size_t LogCount(const std::string& what) {
    std::ifstream in(s_pFolder->Path() + "/RunLog.txt", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  static std::vector<int> Cards() {
    std::vector<int> out;
    for (const CCardCalcData& c : g_MainNpc.m_aCard) out.push_back(c.GetCardIndex());
    return out;
  }
  static void ExpectNothingTraded() {
    EXPECT_EQ(g_MainNpc.GetMoney(), 1000);
    EXPECT_EQ(Cards(), (std::vector<int>{5, 1, 2}));
  }
  static void ExpectTradedWithPartner() {
    EXPECT_TRUE(Shown("Trade done"));
    EXPECT_EQ(g_MainNpc.GetMoney(), 1300);
    const std::vector<int> cards = Cards();
    EXPECT_EQ(std::count(cards.begin(), cards.end(), 2), 0) << "the own card left";
    EXPECT_EQ(std::count(cards.begin(), cards.end(), 7), 1) << "the partner's arrived";
  }
  // Card 2 dragged from the goods list onto the first own slot.
  static void OfferCard2(CTradeDlg& trade) {
    UINT flags = 0;
    POINT down{150, 370}, up{150, 160};
    trade.OnLButtonDown(&flags, &down);
    trade.OnLButtonUp(&flags, &up);
  }
  // The friend's row, online at the double's address.
  void AddFriend(const PlayerPeerDouble& peer) {
    Panel().AddFriendRow(HostileSenderBlock(peer.Id(), peer.Name().c_str()), -1);
    List().UpdateOnline(peer.Id(), 1, nullptr);
    List().Row(List().FindRow(peer.Id()))->SetAddress(peer.Address());
  }
  // The same, once the server's answer about the new row came: it says the friend
  // is offline (tester2 is not logged in there), and the friend then comes online as
  // a 0x20D says.
  void AddFriendOnline(const PlayerPeerDouble& peer) {
    AddFriend(peer);
    int frames = 0;
    When("the server's answer", Net([&frames] { return s_pServer->CountOf(QEM_FRIEND_USERINFO) >= 1 && ++frames > 20; }),
         [&] {
           List().UpdateOnline(peer.Id(), 1, nullptr);
           FriendRow(peer.Id())->SetAddress(peer.Address());
         });
    RunScript();
  }

  // --- The chat room
  void OpenRoomServer() {
    m_pRoomServer = std::make_unique<ChatRoomServerDouble>(0, nettest::kServerHost, 2);
    GetNetSettings().nChatRoomPort = m_pRoomServer->Port();
    GetNetSettings().nDirectLinkPort = 0;  // the player's link server on a port the system picks
  }
  RoomMemberDouble& Member(DWORD id, const std::string& name) {
    m_Members.push_back(std::make_unique<RoomMemberDouble>(nettest::kServerHost, m_pRoomServer->Port(), id, name, 2));
    EXPECT_TRUE(m_Members.back()->Connected());
    return *m_Members.back();
  }
  static CChatRoom* Room() { return Top<CChatRoom>(); }
  static int RowOf(const std::string& name) {
    CChatRoom* room = Room();
    if (room == nullptr) return -1;
    for (int i = 0; i < room->Members().GetItemCount(); ++i)
      if (room->Members().Row(i)->GetName() == name) return i;
    return -1;
  }

  // Once `dropped` records of other links were refused, the room trade is as it was;
  // the partner bob's own goods and ready then make the exchange, and the room closes.
  void FinishRoomTradeUntouchedBy(RoomMemberDouble& bob, CTradeDlg*& trade, std::size_t dropped) {
    When("dropped", Net([dropped] { return Dropped("not on the link of the trade") >= dropped; }), [&] {
      EXPECT_EQ(Top<CTradeDlg>(), trade) << "the trade goes on";
      EXPECT_EQ(trade->OtherSlot(0), nullptr);
      EXPECT_EQ(trade->GetOtherOffer(), 0);
      EXPECT_FALSE(trade->OtherReadyButton().GetCheck());
      EXPECT_TRUE(trade->History().empty());
      ExpectNothingTraded();
      OfferCard2(*trade);
      bob.SendOnLink(GoodsMsg(300, {TRADE_GOOD{7, 21}}));
    });
    When("bob's goods", Net([&trade] { return trade->OtherSlot(0) != nullptr; }), [&trade] {
      trade->ReadyButton().SetCheck(TRUE);
      Press(trade, CTradeDlg::IDC_READY);
    });
    When("ready sent", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_READY) == 1; }),
         [&bob] { bob.SendOnLink(ByteMsg(QEM_TRADE_READY, 1)); });
    When("traded", Net([] { return Room() != nullptr; }), [] {
      ExpectTradedWithPartner();
      Room()->EndDialog(0);
    });
    RunScript();
  }

  std::unique_ptr<ChatRoomServerDouble> m_pRoomServer;
  std::vector<std::unique_ptr<RoomMemberDouble>> m_Members;
};

// ---------------------------------------------------------------------------

// The session's messages forged by a player, and by a program on the server's host
// with another port: the game stays logged in with its socket open, its friend keeps
// its state and address, nothing is added; the friend is still heard.
TEST_F(HostileSender, ForgedSessionMessagesChangeNothing) {
  PlayerPeerDouble friendPeer(2, "tester2");
  AddFriendOnline(friendPeer);
  const SOCKADDR_IN game = GameAddress();
  const DWORD ownId = Manager().GetUserId();
  PlayerPeerDouble stranger(9, "nine");
  nettest::UdpEndpoint onServerHost(nettest::kServerHost);
  const std::vector<std::vector<BYTE>> forged = ForgedSessionMessages(stranger.Address());
  for (const std::vector<BYTE>& m : forged) {
    stranger.SendMessage(game, m);
    onServerHost.SendTo(game, m);
  }
  When("dropped", Net([&] { return Dropped("not from the server") >= 2 * forged.size(); }));
  RunScript();
  EXPECT_FALSE(Panel().IsLoggedOut());
  EXPECT_TRUE(g_NetState.m_bLoggedIn);
  EXPECT_TRUE(Manager().GetUDPPeer().IsOpen());
  EXPECT_EQ(Manager().GetUserId(), ownId);
  EXPECT_EQ(Manager().GetPasswordCounter(), 1);
  EXPECT_TRUE(ShownMessages().empty());
  ASSERT_NE(FriendRow(2), nullptr);
  EXPECT_TRUE(FriendRow(2)->IsOnline());
  EXPECT_TRUE(plat::SameSockAddr(FriendRow(2)->GetAddress(), friendPeer.Address()));
  EXPECT_EQ(FriendRow(77), nullptr);
  EXPECT_TRUE(Panel().GetOnline().empty());
  EXPECT_EQ(LogCount(": Receive QEMMSG_LOGIN_SelfLogout"), 0u);

  // The friend's invitation still reaches its row.
  friendPeer.SendMessage(game, SenderOnlyMsg(QEM_TRADE_INVITE, HostileSenderBlock(2, "tester2")));
  When("the friend's invitation", Net([this] { return FriendRow(2) && FriendRow(2)->GetPendingCount() == 1; }));
  RunScript();
}

// Messages carrying friend 2's id from another port are a stranger's: each opens a
// stranger's window and the friend's row takes none. The server's word that the
// friend's state changed keeps the friend's address, and the friend's own message
// is its row's.
TEST_F(HostileSender, AMessageInAFriendsNameFromAnotherPortIsAStrangers) {
  PlayerPeerDouble friendPeer(2, "tester2");
  AddFriend(friendPeer);
  PlayerPeerDouble forger(2, "tester2");
  const SOCKADDR_IN game = GameAddress();
  constexpr std::size_t kForged = 3;
  for (std::size_t i = 0; i < kForged; ++i) forger.SendChat(game, 1, "it is me");
  When("the forged ones read", Net([this] {
         if (auto* window = Top<CSendMsgDlg>()) window->EndDialog(CSendMsgDlg::IDC_CLOSE);
         return Panel().GetStrangerRowCount() == kForged && g_DialogList.GetTop() == m_pBoard.get();
       }),
       [this] {
         EXPECT_EQ(FriendRow(2)->GetMessageCount(), 0);
         ASSERT_TRUE(s_pServer->SendStatusChange(1, 2, 0));
       });
  When("the friend's state", Net([this] { return !FriendRow(2)->IsOnline(); }), [&] {
    EXPECT_TRUE(plat::SameSockAddr(FriendRow(2)->GetAddress(), friendPeer.Address()));
    friendPeer.SendChat(game, 1, "it is me");
  });
  When("the friend's message", Net([this] { return FriendRow(2)->GetMessageCount() == 1; }));
  RunScript();
  EXPECT_EQ(Panel().GetStrangerRowCount(), kForged);
}

// Two strangers write: the second one's window waits while the first one's shows,
// and opens once it has closed; never one over the other.
TEST_F(HostileSender, ASecondStrangersWindowWaitsWhileTheFirstShows) {
  PlayerPeerDouble first(8, "eight");
  PlayerPeerDouble second(9, "nine");
  const SOCKADDR_IN game = GameAddress();
  first.SendChat(game, 1, "one");
  CSendMsgDlg* shown = nullptr;
  When("the first one's window", Net([&shown] { return (shown = Top<CSendMsgDlg>()) != nullptr; }),
       [&] { second.SendChat(game, 1, "two"); });
  When("the second one's held", Net([this] { return Panel().GetHeldCount() == 1; }), [&] {
    EXPECT_EQ(Top<CSendMsgDlg>(), shown);
    EXPECT_EQ(Panel().GetStrangerRowCount(), 1u);
    shown->EndDialog(CSendMsgDlg::IDC_CLOSE);
  });
  When("the second one's window", [this] { return Top<CSendMsgDlg>() != nullptr && Panel().GetStrangerRowCount() == 2; },
       [this] {
         EXPECT_EQ(Panel().GetHeldCount(), 0u);
         EXPECT_EQ(Panel().GetStrangerRow(1)->GetUserId(), 9u);
         Top<CSendMsgDlg>()->EndDialog(CSendMsgDlg::IDC_CLOSE);
       });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
}

// During a trade by UDP a third player sends goods, ready, confirm, a chat line and
// a lost-link report: nothing changes and the trade goes on. The partner's goods,
// ready and confirmation then make the exchange as it should be.
TEST_F(HostileSender, AThirdPlayersTradeMessagesChangeNothingInAFriendTrade) {
  PlayerPeerDouble partner(2, "tester2");
  AddFriend(partner);
  PlayerPeerDouble stranger(9, "nine");
  const SOCKADDR_IN game = GameAddress();
  CTradeDlg* trade = nullptr;
  Do("trade", [&] { List().RunTrade(partner.Address(), 1); });
  When("the trade", [&] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&] {
    stranger.SendMessage(game, GoodsMsg(300, {TRADE_GOOD{7, 21}}));
    stranger.SendMessage(game, ByteMsg(QEM_TRADE_READY, 1));
    stranger.SendMessage(game, ByteMsg(QEM_TRADE_CONFIRM, 1));
    stranger.SendMessage(game, HostileTradeText("deal"));
    stranger.SendMessage(game, SenderOnlyMsg(QEM_NET_LINKBROKEN, HostileSenderBlock(9, "nine")));
  });
  When("dropped", Net([] {
         return Dropped("not from the partner of the trade") >= 4 &&
                Dropped("not from the partner of the trade or fight") >= 1;
       }),
       [&] {
    EXPECT_EQ(Top<CTradeDlg>(), trade) << "the trade goes on";
    EXPECT_EQ(trade->OtherSlot(0), nullptr);
    EXPECT_EQ(trade->GetOtherOffer(), 0);
    EXPECT_FALSE(trade->OtherReadyButton().GetCheck());
    EXPECT_TRUE(trade->History().empty());
    EXPECT_TRUE(ShownMessages().empty());
    ExpectNothingTraded();
    OfferCard2(*trade);
    partner.SendMessage(game, GoodsMsg(300, {TRADE_GOOD{7, 21}}));
  });
  When("the partner's goods", Net([&] { return trade->OtherSlot(0) != nullptr; }),
       [&] { partner.SendMessage(game, ByteMsg(QEM_TRADE_READY, 1)); });
  When("the partner ready", Net([&] { return trade->OtherReadyButton().GetCheck() != 0; }), [&] {
    trade->ReadyButton().SetCheck(TRUE);
    Press(trade, CTradeDlg::IDC_READY);
  });
  When("ready sent", Net([&] {
         for (const nettest::Datagram& d : partner.Received())
           if (NetMsgType(d.bytes.data()) == QEM_TRADE_READY) return true;
         return false;
       }),
       [&] { partner.SendMessage(game, ByteMsg(QEM_TRADE_CONFIRM, 1)); });
  When("closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  ExpectTradedWithPartner();
}

// The exchange needs this side ready, the other side's ready, and a confirmation
// that went through: the partner's confirmation, or this side's delivered one. Each
// case lacks one of them and exchanges nothing.
TEST_F(HostileSender, TheExchangeNeedsBothReadyAndAConfirmation) {
  GetNetSettings().dwSendResultWaitMs = 300;
  const SOCKADDR_IN game = GameAddress();
  struct Case {
    const char* what;
    bool ownReady;         // this side presses ready
    bool partnerReady;     // the partner's ready comes
    bool partnerConfirms;  // the partner's confirmation comes
    bool confirmLost;      // the partner never acknowledges this side's confirmation
  };
  for (const Case& c : {Case{"this side not ready", false, true, true, false},
                        Case{"the partner's ready missing", true, false, true, false},
                        Case{"this side's confirmation lost", true, true, false, true}}) {
    SCOPED_TRACE(c.what);
    ShownMessages().clear();
    const unsigned long refusedBefore = Dropped("the trade is not ready on both sides");
    PlayerPeerDouble partner(2, "tester2");
    if (c.confirmLost) partner.StopAcknowledging(QEM_TRADE_CONFIRM);
    CTradeDlg* trade = nullptr;
    Do("trade", [&] { List().RunTrade(partner.Address(), 1); });
    When("the trade", [&] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&] {
      partner.SendMessage(game, GoodsMsg(300, {TRADE_GOOD{7, 21}}));
      OfferCard2(*trade);
    });
    When("the partner's goods", Net([&] { return trade->OtherSlot(0) != nullptr; }), [&] {
      if (c.ownReady) {
        trade->ReadyButton().SetCheck(TRUE);
        Press(trade, CTradeDlg::IDC_READY);
      }
      if (c.partnerReady) partner.SendMessage(game, ByteMsg(QEM_TRADE_READY, 1));
      if (c.partnerConfirms) partner.SendMessage(game, ByteMsg(QEM_TRADE_CONFIRM, 1));
    });
    if (c.partnerConfirms) {
      When("the confirmation refused", Net([&] { return Dropped("the trade is not ready on both sides") > refusedBefore; }),
           [&] {
        EXPECT_EQ(Top<CTradeDlg>(), trade) << "the trade goes on";
        ExpectNothingTraded();
        Press(trade, CTradeDlg::IDC_LEAVE);
      });
    }
    When("closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
    RunScript();
    ExpectNothingTraded();
    if (c.confirmLost) EXPECT_TRUE(Shown("The other player is gone"));
  }
}

// A stranger acknowledges every number around the one this side's confirmation
// takes, and the partner acknowledges nothing of it: the confirmation does not count
// as delivered and nothing is exchanged. The partner is still heard afterwards.
TEST_F(HostileSender, AStrangersAcknowledgementsDeliverNothing) {
  GetNetSettings().dwSendResultWaitMs = 300;
  PlayerPeerDouble partner(2, "tester2");
  AddFriend(partner);
  partner.StopAcknowledging(QEM_TRADE_CONFIRM);
  nettest::UdpEndpoint stranger(nettest::kPlayerHost);
  const SOCKADDR_IN game = GameAddress();
  CTradeDlg* trade = nullptr;
  constexpr WORD kSprayed = 40;
  Do("trade", [&] { List().RunTrade(partner.Address(), 1); });
  When("the trade", [&] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&] {
    partner.SendMessage(game, GoodsMsg(300, {TRADE_GOOD{7, 21}}));
    OfferCard2(*trade);
  });
  When("the partner's goods", Net([&] { return trade->OtherSlot(0) != nullptr; }), [&] {
    trade->ReadyButton().SetCheck(TRUE);
    Press(trade, CTradeDlg::IDC_READY);
    const WORD next = Manager().NextSequence();
    for (WORD s = next; s < next + kSprayed; ++s) {
      QEMMSG_HeaderOnly ack;
      ack.sequence = s;
      ack.status = NET_ACK_DELIVERED;
      stranger.SendTo(game, ack.Write());
    }
  });
  When("the spray taken in",
       Net([&] {
         return Dropped("no message waits for it from that sender") >= kSprayed || Manager().GetAcks().size() >= kSprayed;
       }),
       [&] { partner.SendMessage(game, ByteMsg(QEM_TRADE_READY, 1)); });
  When("closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  ExpectNothingTraded();
  EXPECT_TRUE(Shown("The other player is gone"));

  partner.SendMessage(game, SenderOnlyMsg(QEM_TRADE_INVITE, HostileSenderBlock(2, "tester2")));
  When("the friend's invitation", Net([this] { return FriendRow(2) && FriendRow(2)->GetPendingCount() == 1; }));
  RunScript();
}

// A chat-room trade over the link the partner opened: another member connects a
// link of its own and sends goods, ready, confirm and a line on it. Nothing changes;
// the partner's own messages then make the exchange.
TEST_F(HostileSender, AnotherLinksTradeMessagesChangeNothingInARoomTrade) {
  OpenRoomServer();
  RoomMemberDouble& bob = Member(3, "bob");
  ASSERT_NE(bob.Enter(), 0);
  RoomMemberDouble& nine = Member(9, "nine");
  SOCKADDR_IN game{};
  CTradeDlg* trade = nullptr;
  Do("enter the room", [this] { Panel().EnterChatRoom(); });
  When("bob in the room", Net([] { return Room() != nullptr && RowOf("bob") >= 0; }),
       [] { Room()->Members().OnMenuCommand(1113, RowOf("bob")); });
  When("bob invited", Net([&bob] { return bob.CountOf(QEM_ROOM_TRADEINVITE) == 1; }), [&] {
    game = bob.LastInvitationAddress();
    ASSERT_TRUE(bob.ConnectLink(game));
    bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_REQUEST, bob.Sender()));
  });
  When("the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  When("the trade", [&trade] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&] {
    ASSERT_TRUE(IsAcceptedLink(trade->GetLink()));
    ASSERT_TRUE(nine.ConnectLink(game));
    nine.SendOnLink(GoodsMsg(300, {TRADE_GOOD{7, 21}}));
    nine.SendOnLink(ByteMsg(QEM_TRADE_READY, 1));
    nine.SendOnLink(ByteMsg(QEM_TRADE_CONFIRM, 1));
    nine.SendOnLink(HostileTradeText("deal"));
  });
  FinishRoomTradeUntouchedBy(bob, trade, 4);
  EXPECT_EQ(g_nChatModal, 0);
}

// The player trades as guest over the link the player opened to bob, while the
// player's link server holds two links others opened: nine's (the player's own
// invitation told nine where) and ten's, a stranger's on the same address. Goods,
// ready, confirm and a line on either change nothing of the trade; bob's own
// messages then make the exchange.
TEST_F(HostileSender, AcceptedLinksTradeMessagesChangeNothingInATradeAsGuest) {
  OpenRoomServer();
  RoomMemberDouble& bob = Member(3, "bob");
  ASSERT_NE(bob.Enter(), 0);
  const WORD bobPort = bob.ListenForLink();
  RoomMemberDouble& nine = Member(9, "nine");
  ASSERT_NE(nine.Enter(), 0);
  RoomMemberDouble& ten = Member(10, "ten");
  ASSERT_NE(ten.Enter(), 0);
  CTradeDlg* trade = nullptr;
  Do("enter the room", [this] { Panel().EnterChatRoom(); });
  When("nine in the room", Net([] { return Room() != nullptr && RowOf("nine") >= 0 && RowOf("bob") >= 0; }),
       [] { Room()->Members().OnMenuCommand(1113, RowOf("nine")); });
  When("nine invited", Net([&nine] { return nine.CountOf(QEM_ROOM_TRADEINVITE) == 1; }), [&] {
    const SOCKADDR_IN game = nine.LastInvitationAddress();
    ASSERT_TRUE(nine.ConnectLink(game));
    ASSERT_TRUE(ten.ConnectLink(game));
    // The player's link server listens already; the link the player opens goes to
    // bob's port.
    GetNetSettings().nDirectLinkPort = bobPort;
    bob.Invite(Room()->GetOwnKey(), true, bobPort);
  });
  When("bob's invitation", Net([] { return Room()->Members().Row(RowOf("bob"))->GetInvitationCount() == 1; }),
       [] { Room()->Members().AnswerTradeInvitation(RowOf("bob")); });
  When("the invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  When("asked over the link", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_REQUEST) == 1; }),
       [&bob] { bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_START, bob.Sender())); });
  When("the trade as guest", Net([&trade] { return (trade = Top<CTradeDlg>()) != nullptr; }), [&] {
    ASSERT_FALSE(IsAcceptedLink(trade->GetLink())) << "the player's own link";
    for (RoomMemberDouble* other : {&nine, &ten}) {
      other->SendOnLink(GoodsMsg(300, {TRADE_GOOD{7, 21}}));
      other->SendOnLink(ByteMsg(QEM_TRADE_READY, 1));
      other->SendOnLink(ByteMsg(QEM_TRADE_CONFIRM, 1));
      other->SendOnLink(HostileTradeText("deal"));
    }
  });
  FinishRoomTradeUntouchedBy(bob, trade, 8);
  EXPECT_EQ(g_nChatModal, 0);
}

// The board hidden (the world map, an event's screens, the ending): the panel still
// takes what the network brings, and a friend's invitation reaches its row at once.
TEST_F(HostileSender, MessagesAreTakenWhileTheBoardIsHidden) {
  PlayerPeerDouble friendPeer(2, "tester2");
  AddFriendOnline(friendPeer);
  m_pBoard->Show(FALSE);
  ASSERT_FALSE(m_pBoard->IsVisible());
  friendPeer.SendMessage(GameAddress(), SenderOnlyMsg(QEM_TRADE_INVITE, HostileSenderBlock(2, "tester2")));
  When("the friend's invitation", Net([this] { return FriendRow(2) && FriendRow(2)->GetPendingCount() == 1; }));
  RunScript();
  m_pBoard->Show(TRUE);
}


// An invitation carrying friend 2's id and name from another port is a stranger's:
// it opens at once as any stranger's does, with the sender's own address, and the
// friend's row takes none. The friend's own invitation waits in its row.
TEST_F(HostileSender, AnInvitationInAFriendsNameFromAnotherPortIsAStrangers) {
  PlayerPeerDouble friendPeer(2, "tester2");
  AddFriend(friendPeer);
  PlayerPeerDouble forger(2, "tester2");
  const SOCKADDR_IN game = GameAddress();
  for (const SHORT type : {QEM_FIGHT_INVITE, QEM_TRADE_INVITE}) {
    SCOPED_TRACE(type);
    forger.SendMessage(game, SenderOnlyMsg(type, HostileSenderBlock(2, "tester2")));
    When("a stranger's invitation", Net([] { return Top<CInviteDlg>() != nullptr; }), [&] {
      EXPECT_TRUE(plat::SameSockAddr(Top<CInviteDlg>()->GetAddress(), forger.Address()));
      EXPECT_EQ(FriendRow(2)->GetPendingCount(), 0);
      Press(Top<CInviteDlg>(), CInviteDlg::IDC_REFUSE);
    });
    When("refused", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
    RunScript();
  }
  friendPeer.SendMessage(game, SenderOnlyMsg(QEM_FIGHT_INVITE, HostileSenderBlock(2, "tester2")));
  When("the friend's invitation", Net([this] { return FriendRow(2)->GetPendingCount() == 1; }));
  RunScript();
  EXPECT_EQ(Top<CInviteDlg>(), nullptr);
}

// A fight record reaches the open invitation dialog only from the inviter's address,
// where the dialog asks for it: a third player's record in the inviter's name is
// dropped and the inviter's own stays.
TEST_F(HostileSender, AFightRecordReachesOnlyTheDialogThatAsksItsSender) {
  PlayerPeerDouble host(9, "nine");
  PlayerPeerDouble third(10, "ten");
  const SOCKADDR_IN game = GameAddress();
  constexpr const char* kWhy = "no record was asked of that player";
  const unsigned long before = Dropped(kWhy);
  host.SendMessage(game, SenderOnlyMsg(QEM_FIGHT_INVITE, HostileSenderBlock(9, "nine")));
  When("the invitation", Net([] { return Top<CInviteDlg>() != nullptr; }),
       [&] { host.SendMessage(game, HostileNineRecord(12)); });
  When("the inviter's record", Net([] { return Top<CInviteDlg>()->HasRecord() != 0; }), [&] {
    EXPECT_EQ(Top<CInviteDlg>()->GetRecord().level, 12);
    third.SendMessage(game, HostileNineRecord(99));
  });
  When("the third's dropped", Net([before] { return Dropped(kWhy) > before; }), [] {
    EXPECT_EQ(Top<CInviteDlg>()->GetRecord().level, 12);
    Press(Top<CInviteDlg>(), CInviteDlg::IDC_REFUSE);
  });
  When("refused", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
}

// The search dialog's record viewer takes a record only from the address it asked:
// a third player's record in the asked player's name is dropped, the asked one's
// shows.
TEST_F(HostileSender, TheSearchViewerTakesARecordOnlyFromTheAddressItAsked) {
  PlayerPeerDouble asked(9, "nine");
  PlayerPeerDouble third(10, "ten");
  const SOCKADDR_IN game = GameAddress();
  constexpr const char* kWhy = "no record was asked of that player";
  CSearchDlg* dlg = nullptr;
  std::string empty;
  unsigned long before = 0;
  Do("open", [this] { Press(&Panel(), CChatInterface::IDC_SEARCH); });
  When("the dialog", [&] { return (dlg = Top<CSearchDlg>()) != nullptr; }, [&] {
    QEMMSG_FRIEND_SearchResult r;
    r.total = 1;
    r.entries[0].userId = 9;
    std::snprintf(r.entries[0].name, sizeof(r.entries[0].name), "nine");
    r.entries[0].addr = asked.Address();
    const std::vector<BYTE> page = r.Write();
    dlg->OnSearchResult(page.data(), page.size());
    ASSERT_EQ(dlg->List().GetItemCount(), 1);
    dlg->List().SetCurSel(0);
    Press(dlg, CSearchDlg::IDC_RECORD);
  });
  When("the viewer", [] { return Top<CUserFightData>() != nullptr; }, [&] {
    empty = Top<CUserFightData>()->LevelText();
    before = Dropped(kWhy);
    third.SendMessage(game, HostileNineRecord(99));
  });
  When("the third's dropped", Net([&] { return Dropped(kWhy) > before; }), [&] {
    EXPECT_EQ(Top<CUserFightData>()->LevelText(), empty);
    asked.SendMessage(game, HostileNineRecord(12));
  });
  When("the asked one's shown", Net([&] { return Top<CUserFightData>()->LevelText() != empty; }), [] {
    EXPECT_NE(Top<CUserFightData>()->LevelText().find("12"), std::string::npos);
    Top<CUserFightData>()->EndDialog(0);
  });
  When("back", [&] { return Top<CSearchDlg>() == dlg; }, [&] { Press(dlg, CSearchDlg::IDC_CLOSE); });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
}

// While the board is hidden or another screen is over it, what the records show
// waits: the refusals of invitations out open no box there. The newest few are
// kept, and they open one after another, in order, once the board shows again.
TEST_F(HostileSender, BoxesWaitForTheBoard) {
  PlayerPeerDouble peer(9, "nine");
  const SOCKADDR_IN game = GameAddress();
  constexpr std::size_t kSent = CChatInterface::kMostNotices + 2;
  const auto name = [](std::size_t i) { return "p" + std::to_string(i); };
  C_DXDialog cover;
  struct Case {
    const char* what;
    std::function<void()> away, back;
  };
  const Case cases[] = {
      {"the board hidden", [this] { m_pBoard->Show(FALSE); }, [this] { m_pBoard->Show(TRUE); }},
      {"a screen over the board", [&cover] { g_DialogList.Push(&cover, FALSE); },
       [&cover] { g_DialogList.Remove(&cover); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShownMessages().clear();
    for (std::size_t i = 0; i < kSent; ++i) Panel().NoteInvitationSent(peer.Address(), name(i), 0);
    c.away();
    for (std::size_t i = 0; i < kSent; ++i)
      peer.SendMessage(game, SenderOnlyMsg(QEM_FIGHT_INVITEREFUSE, HostileSenderBlock(9, name(i).c_str())));
    std::vector<std::string> newest;
    for (std::size_t i = kSent - CChatInterface::kMostNotices; i < kSent; ++i)
      newest.push_back(ChatTextWithName(703, name(i)));
    When("every refusal taken", Net([&] { return Panel().GetNotices() == newest; }), [&] {
      EXPECT_TRUE(ShownMessages().empty());
      c.back();
    });
    When("shown", [&] { return ShownMessages().size() == newest.size(); }, [&] {
      std::vector<std::string> shown;
      for (const ShownMessage& m : ShownMessages()) shown.push_back(m.text);
      EXPECT_EQ(shown, newest);
      EXPECT_TRUE(Panel().GetNotices().empty());
    });
    RunScript();
  }
}

}  // namespace
