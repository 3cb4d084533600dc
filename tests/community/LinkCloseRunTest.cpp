// What a direct link owns in the chat room ends when the link closes, however it
// closes, and only then: the player logs in against the community server double,
// enters the room on the chat-room server double beside members run by the test,
// and the members ask, trade, fight and cancel over links of their own to the
// player's link server. Each run waits on what the game does, never on frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommunityScript.h"
#include "RoomRunSuite.h"
#include "battle/screen/FightDialog2.h"
#include "battle/widgets/FightCardDeclare.h"
#include "community/ChatInterface.h"
#include "community/ChatMenus.h"
#include "community/ChatRoom.h"
#include "community/InviteDlg.h"
#include "community/TradeDlg.h"
#include "community/UserFightData.h"
#include "data/MainNpcData.h"
#include "data/NetFightData.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "fixtures/BattleArt.h"
#include "fixtures/BattleWorld.h"
#include "fixtures/CardArt.h"
#include "fixtures/ChatRoomArt.h"
#include "fixtures/CommunityDealArt.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/GameTables.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Files.h"
#include "support/ResourceTexts.h"
#include "support/net/RoomMemberDouble.h"
#include "support/net/ServerDoubles.h"

namespace linkcloserun {

using nettest::ChatRoomServerDouble;
using nettest::CommunityServerDouble;
using nettest::RoomMemberDouble;

// The sender with another name.
QEMMSG_SENDER Renamed(QEMMSG_SENDER sender, const char* name) {
  std::snprintf(sender.name, sizeof(sender.name), "%s", name);
  return sender;
}

class LinkCloseRun : public ::testing::Test, public ScriptedPanelRig, public RoomRunSuite<LinkCloseRun>,
                      public RoomRunMembers {
 protected:
  LinkCloseRun() : ScriptedPanelRig(6000) {}

  using RoomRunSuite<LinkCloseRun>::SetUpTestSuite;
  using RoomRunSuite<LinkCloseRun>::TearDownTestSuite;

  void SetUp() override {
    ASSERT_TRUE(EnterRigFolder(s_pFolder->Path()));
    plat::RemoveFile("Login.dat");
    ASSERT_TRUE(s_pServer->WriteServerDat(s_pFolder->Path() + "/server.dat"));
    s_pServer->SetMode(CommunityServerDouble::Mode::Answer);
    s_pServer->ClearReceived();
    m_pRoomServer = std::make_unique<ChatRoomServerDouble>(0, nettest::kServerHost, 2);
    GetNetSettings().nChatRoomPort = m_pRoomServer->Port();
    GetNetSettings().nDirectLinkPort = 0;  // the player's link server on a port the system picks
    g_RunLogFile.Open((s_pFolder->Path() + "/RunLog.txt").c_str(), TRUE);
    ResetRunLogLimits();  // every kind's first line reaches this test's log
    support::SetResStrings(fixtures::CommunityTexts());
    support::AddResStrings({{706, "%s came to %s"}, {707, "%s left"}, {709, "{/d%s/d} to %s:"}, {729, "everyone"}});
    support::AddResStrings(fixtures::CommunityDealTexts());
    g_MainNpc.Reset(0);
    ShownMessages().clear();
    ASSERT_EQ(StartPanelRig([this] { BeforeFrame(); }), 1);
  }

  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    m_pBoard->m_Intercept = nullptr;
    if (m_Held) FreeNetDelivery(NET_CHANNEL_ACCEPTED, m_Held);
    if (m_bBattleWorld) fixtures::FillTables(g_ZR5Data);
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

  // Logged in through the dialog, then bob (3) and mei (2) in the room before the
  // player enters it by the left menu; the script waits for the three listed.
  void LogInBesideBobAndMei() {
    TypeLoginInDialog();
    When("logged in", Net([this] { return !m_pPanel->IsLoggedOut(); }));
    RunScript();
    ASSERT_FALSE(m_pPanel->IsLoggedOut());
    m_pBob = &Member(3, "bob");
    ASSERT_NE(m_pBob->Enter(), 0);
    m_pMei = &Member(2, "mei");
    ASSERT_NE(m_pMei->Enter(), 0);
    Do("menu", [this] { m_pPanel->ShowLeftMenu(300, 300); });
    When("the menu", [] { return Top<CMainLeftMenu>() != nullptr; }, [this] {
      CMainLeftMenu* menu = Top<CMainLeftMenu>();
      Click(POINT{menu->Entry(2).GetX() + 2, menu->Entry(2).GetY() + 1});
    });
    When("me, bob and mei", Net([] { return Room() != nullptr && Room()->Members().GetItemCount() == 3; }),
         [this] { m_nOwnKey = Room()->GetOwnKey(); });
  }
  static CChatRoom* Room() { return Top<CChatRoom>(); }
  // The room's member list whatever is on top.
  CChatRoomUserListBox& Members() { return m_pPanel->m_pChatRoom->Members(); }
  CChatRoomUserListBoxItem* RowNamed(const std::string& name) {
    for (int i = 0; i < Members().GetItemCount(); ++i)
      if (Members().Row(i)->GetName() == name) return Members().Row(i);
    return nullptr;
  }
  int RowIndex(const std::string& name) {
    for (int i = 0; i < Members().GetItemCount(); ++i)
      if (Members().Row(i)->GetName() == name) return i;
    return -1;
  }
  int EntriesOf(const std::string& name) {
    CChatRoomUserListBoxItem* row = RowNamed(name);
    return row ? row->GetInvitationCount() : -1;
  }
  // The player invites the member to a trade (or a fight) from its row's menu.
  void InviteFromRow(const std::string& name, bool bTrade) {
    Members().OnMenuCommand(bTrade ? 1113 : 1112, RowIndex(name));
  }
  // The member, once invited, opens a link to the address the invitation named and
  // sends its request over it; `game` gets that address.
  void AsksOverALink(RoomMemberDouble& member, SHORT invitation, std::vector<BYTE> request, SOCKADDR_IN& game) {
    When(member.Name() + " invited", Net([&member, invitation] { return member.CountOf(invitation) == 1; }),
         [&member, &game, request = std::move(request)] {
           game = member.LastInvitationAddress();
           ASSERT_TRUE(member.ConnectLink(game));
           member.SendOnLink(request);
         });
  }
  // The member, invited to trade, asks over a link of its own, and the player starts
  // the trade from the answer dialog.
  void TradeAskedBy(RoomMemberDouble& member, SOCKADDR_IN& game) {
    AsksOverALink(member, QEM_ROOM_TRADEINVITE, SenderOnlyMsg(QEM_TRADE_REQUEST, member.Sender()), game);
    When(member.Name() + "'s answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
         [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  }
  // A fight request naming a fighter of the battle world as the member's player.
  static std::vector<BYTE> FighterRequestOf(const QEMMSG_SENDER& sender) {
    NetFightData record;
    fixtures::battle::MakePlayer()->InitNetDate(record);
    QEMGAMEMSG_FIGHT_Request m;
    m.sender = sender;
    const auto bytes = record.Write();
    std::memcpy(m.record.data(), bytes.data(), m.record.size());
    return m.Write();
  }
  // The battle world's tables, the player as one of its fighters, and the board's
  // battle screen made as the board's loader makes it.
  void PrepareBattle() {
    m_bBattleWorld = true;
    fixtures::battle::FillBattleTables(g_ZR5Data);
    NetFightData own;
    fixtures::battle::MakePlayer()->InitNetDate(own);
    g_MainNpc = own;
    m_pScreen = m_pBoard->m_pdlgFight;
    ASSERT_NE(m_pScreen, nullptr);
    ASSERT_TRUE(m_pScreen->Create(1, nullptr, 0, 0));
  }
  // The first record of `type` on an accepted link waits until the next record on an
  // accepted link has come: both then reach the panel's queue together, in order,
  // whatever the game would have done between them.
  void HoldUntilTheNext(SHORT type) {
    m_pBoard->m_Intercept = [this, type](UINT msg, WPARAM channel, LPARAM record) {
      if (msg != MSG_NET || channel != NET_CHANNEL_ACCEPTED) return false;
      if (m_Held == 0 && NetMsgType(reinterpret_cast<NET_LINKPACKET*>(record)->pMsg) == type) {
        m_Held = record;
        return true;
      }
      if (m_Held != 0) {
        UINT held = MSG_NET;
        WPARAM heldChannel = NET_CHANNEL_ACCEPTED;
        LPARAM heldRecord = m_Held;
        m_Held = 0;
        m_pBoard->m_Intercept = nullptr;
        m_pPanel->WindowProc(&held, &heldChannel, &heldRecord);
      }
      return false;
    };
  }
  // From now on, counts the 0x600s of the link that reach the room, and lets them on.
  void CountClosesOf(NetLinkId link) {
    m_pBoard->m_Intercept = [this, link](UINT msg, WPARAM channel, LPARAM record) {
      if (msg == MSG_NET && channel == NET_CHANNEL_ACCEPTED) {
        const auto* packet = reinterpret_cast<const NET_LINKPACKET*>(record);
        if (packet->link == link && NetMsgType(packet->pMsg) == QEM_NET_LINKCLOSED) ++m_nClosesSeen;
      }
      return false;
    };
  }
  bool InBattle() const { return m_pScreen != nullptr && g_DialogList.GetTop() == m_pScreen; }
  // The player leaves the room; the script ends when it has.
  void LeaveRoom() {
    When("back in the room", [] { return Room() != nullptr; }, [] { Room()->EndDialog(0); });
  }

  CDXFightDialog2* m_pScreen = nullptr;
  bool m_bBattleWorld = false;
  LPARAM m_Held = 0;  // a record HoldUntilTheNext keeps back
  int m_nClosesSeen = 0;  // by CountClosesOf
};

// bob's cancel comes over the link of the trade he started: the game closes that
// link, and the trade ends with it as for a lost link (its box, nothing exchanged);
// the list is free again, so mei's room invitation then waits in her row rather
// than being refused.
TEST_F(LinkCloseRun, ACancelOverTheTradesOwnLinkEndsTheTradeAndFreesTheList) {
  GivePlayerCards();
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  SOCKADDR_IN game{};
  CTradeDlg* trade = nullptr;
  Do("invite bob", [this] { InviteFromRow("bob", true); });
  TradeAskedBy(bob, game);
  When("the trade", [&trade] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&bob] {
    ShownMessages().clear();
    bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_CANCELREQUEST, bob.Sender()));
  });
  When("the trade over", Net([] { return Room() != nullptr; }), [this, &mei] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(Members().m_pTradeDlg, nullptr);
    EXPECT_EQ(Members().m_bBusy, 0);
    EXPECT_EQ(g_MainNpc.GetMoney(), 1000) << "nothing exchanged";
    mei.Invite(m_nOwnKey, true);
  });
  When("bob's link closed by the game", Net([&bob] { return bob.LinkClosedByGame(); }));
  When("mei's invitation in her row", Net([this] { return EntriesOf("mei") == 1; }), [this] {
    std::size_t refusals = 0;
    for (const ChatRoomServerDouble::Got& got : m_pRoomServer->Received())
      refusals += got.Type() == QEM_ROOM_TRADEREFUSE && got.memberKey == m_nOwnKey;
    EXPECT_EQ(refusals, 0u) << "the room invitation was refused as if the player still traded";
  });
  LeaveRoom();
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// A cancel over the link of a request waiting in the answer dialog ends it, and the
// box names the member who asked there, whatever name the cancel carries; a second
// request that came behind the cancel on the same link (queued before the cancel was
// handled) asks over a closed link and opens nothing.
TEST_F(LinkCloseRun, ACancelEndsItsLinksRequestByTheAskersNameAndWhatCameBehindItOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  SOCKADDR_IN game{};
  constexpr const char* kWhy = "its link has closed";
  Do("invite bob", [this] { InviteFromRow("bob", true); });
  AsksOverALink(bob, QEM_ROOM_TRADEINVITE, SenderOnlyMsg(QEM_TRADE_REQUEST, bob.Sender()), game);
  When("bob's answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [this, &bob] {
    ShownMessages().clear();
    HoldUntilTheNext(QEM_TRADE_CANCELREQUEST);
    bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_CANCELREQUEST, Renamed(bob.Sender(), "mallory")));
    bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_REQUEST, bob.Sender()));
  });
  When("the request behind the cancel dropped",
       Net([] { return RunLogLimitedCount(kWhy) == 1 && Shown("bob left the trade"); }), [] {
    EXPECT_FALSE(Shown("mallory left the trade"));
    EXPECT_EQ(Top<CInviteReturnDlg>(), nullptr) << "a dialog opened for a closed link";
  });
  When("bob's link closed by the game", Net([&bob] { return bob.LinkClosedByGame(); }),
       [&bob] { EXPECT_EQ(bob.LinkCountOf(QEM_TRADE_START) + bob.LinkCountOf(QEM_TRADE_REFUSE), 0u); });
  LeaveRoom();
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// The invitation dialog of bob's room invitation asks bob for his fight record
// through the room: a record in bob's id with another name is dropped, bob's own
// is shown.
TEST_F(LinkCloseRun, ARoomFightRecordInTheInvitersIdWithAnotherNameIsDropped) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  const auto record = [this](const QEMMSG_SENDER& named, int level) { return RoomFightRecord(named, level); };
  constexpr const char* kWhy = "no record was asked of that member through the room";
  CInviteDlg* invitation = nullptr;
  Do("bob invites", [this, &bob] { bob.Invite(m_nOwnKey, false); });
  When("queued", Net([this] { return EntriesOf("bob") == 1; }), [this] {
    const POINT home = RowNamed("bob")->GetHome();
    Click(POINT{home.x + 30, home.y + 8});
  });
  When("the invitation", [&invitation] { return (invitation = Top<CInviteDlg>()) != nullptr; },
       [&invitation] { Press(invitation, CInviteDlg::IDC_RECORD); });
  When("asked through the room",
       Net([&bob] { return bob.CountOf(QEM_ROOM_FIGHTRECORDREQUEST) == 1 && Top<CUserFightData>() != nullptr; }),
       [&] { mei.SendToRoom(record(Renamed(bob.Sender(), "mallory"), 98)); });
  When("the other name dropped", Net([] { return RunLogLimitedCount(kWhy) == 1; }), [&] {
    EXPECT_FALSE(invitation->HasRecord());
    bob.SendToRoom(record(bob.Sender(), 12));
  });
  When("bob's record", Net([&invitation] { return invitation->HasRecord() != 0; }), [&invitation] {
    EXPECT_EQ(invitation->GetRecord().level, 12);
    Top<CUserFightData>()->EndDialog(0);
  });
  When("back at the invitation", [&invitation] { return Top<CInviteDlg>() == invitation; },
       [&invitation] { Press(invitation, CInviteDlg::IDC_REFUSE); });
  LeaveRoom();
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// The player hosts bob's battle over bob's link: a cancel in bob's name over mei's
// link closes mei's link and leaves the battle running; bob's link closing ends it.
TEST_F(LinkCloseRun, ACancelOnAnotherLinkLeavesTheHostedBattle) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  ASSERT_NO_FATAL_FAILURE(PrepareBattle());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  SOCKADDR_IN game{};
  Do("invite bob", [this] { InviteFromRow("bob", false); });
  AsksOverALink(bob, QEM_ROOM_FIGHTINVITE, FighterRequestOf(bob.Sender()), game);
  When("bob's answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  When("the battle", [this] { return InBattle(); }, [this, &mei, &bob, &game] {
    m_pScreen->m_nResult = -1;
    ShownMessages().clear();
    ASSERT_TRUE(mei.ConnectLink(game));
    mei.SendOnLink(SenderOnlyMsg(QEM_FIGHT_CANCELREQUEST, bob.Sender()));
  });
  When("mei's link closed by the game", Net([&mei] { return mei.LinkClosedByGame(); }), [this, &bob] {
    EXPECT_TRUE(InBattle()) << "a cancel on another link ended the battle";
    EXPECT_EQ(Members().m_bBusy, 1);
    EXPECT_FALSE(Shown("The other player is gone"));
    bob.CloseLink();
  });
  When("the battle over", [] { return Room() != nullptr; }, [this] {
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(Members().m_bBusy, 0);
    EXPECT_EQ(m_pScreen->m_nResult, 0) << "the screen's run ended with 0";
  });
  LeaveRoom();
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// bob's fight request waits in his row while the player trades with mei; after the
// trade bob drops his link, and before its close reaches the room the player clicks
// his row: the request asks over a closed link, so nothing opens and nothing is
// answered, and the row holds it no more.
TEST_F(LinkCloseRun, ARowsRequestWhoseLinkClosedOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  ASSERT_NO_FATAL_FAILURE(PrepareBattle());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  SOCKADDR_IN game{};
  constexpr const char* kWhy = "its link has closed";
  Do("invite mei and bob", [this] {
    InviteFromRow("mei", true);
    InviteFromRow("bob", false);
  });
  TradeAskedBy(mei, game);
  When("the trade", [] { return Top<CTradeDlg>() != nullptr; }, [&bob, &game] {
    ASSERT_TRUE(bob.ConnectLink(game));
    bob.SendOnLink(FighterRequestOf(bob.Sender()));
  });
  When("bob's request in his row", Net([this] { return EntriesOf("bob") == 1; }),
       [] { Press(Top<CTradeDlg>(), CTradeDlg::IDC_LEAVE); });
  When("the trade over", [] { return Room() != nullptr; }, [this, &bob] {
    ASSERT_EQ(EntriesOf("bob"), 1) << "the request waits while its link is open";
    HoldUntilTheNext(QEM_NET_LINKCLOSED);
    bob.CloseLink();
  });
  When("bob's close on its way", [this] { return m_Held != 0; }, [this] {
    const POINT home = RowNamed("bob")->GetHome();
    Click(POINT{home.x + 30, home.y + 8});
  });
  When("the click handled", [this] { return EntriesOf("bob") == 0; }, [&bob] {
    EXPECT_EQ(Top<CInviteReturnDlg>(), nullptr) << "an answer dialog opened for a closed link";
    if (Top<CInviteReturnDlg>() != nullptr) Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
    EXPECT_EQ(RunLogLimitedCount(kWhy), 1u);
    EXPECT_EQ(bob.LinkCountOf(QEM_FIGHT_START) + bob.LinkCountOf(QEM_FIGHT_REFUSE), 0u);
  });
  When("back in the room", [] { return Room() != nullptr; }, [this] { EXPECT_FALSE(InBattle()); });
  LeaveRoom();
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// bob's request waits in the answer dialog when his link closes, and the player
// presses Start before that close has reached the room: the answer goes nowhere and
// no trade opens over the closed link.
TEST_F(LinkCloseRun, AStartPressedAfterTheRequestsLinkClosedOpensNoTrade) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  SOCKADDR_IN game{};
  Do("invite bob", [this] { InviteFromRow("bob", true); });
  AsksOverALink(bob, QEM_ROOM_TRADEINVITE, SenderOnlyMsg(QEM_TRADE_REQUEST, bob.Sender()), game);
  When("bob's answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [this, &bob] {
    HoldUntilTheNext(QEM_NET_LINKCLOSED);
    bob.CloseLink();
  });
  When("bob's close on its way", [this] { return m_Held != 0; },
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  When("the answer given", [] { return Room() != nullptr || Top<CTradeDlg>() != nullptr; }, [this] {
    EXPECT_EQ(Top<CTradeDlg>(), nullptr) << "a trade opened over a closed link";
    EXPECT_EQ(Members().m_bBusy, 0);
    if (auto* trade = Top<CTradeDlg>()) Press(trade, CTradeDlg::IDC_LEAVE);
  });
  LeaveRoom();
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

// bob asks to fight over the link of the trade he started (the player invited him to
// both) and his request waits in his row; the trade goes through by bob's
// confirmation, and the game closes the trade's link: its close reaches the room as
// every close does, and ends what came over the link, so the row holds the request no
// more, and a click on the row opens nothing.
TEST_F(LinkCloseRun, ACompletedTradesCloseEndsTheRequestsOnItsLink) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  ASSERT_NO_FATAL_FAILURE(PrepareBattle());
  RoomMemberDouble& bob = *m_pBob;
  SOCKADDR_IN game{};
  CTradeDlg* trade = nullptr;
  Do("invite bob to trade and to fight", [this] {
    InviteFromRow("bob", true);
    InviteFromRow("bob", false);
  });
  TradeAskedBy(bob, game);
  When("the trade", [&trade] { return (trade = Top<CTradeDlg>()) != nullptr; },
       [&bob] { bob.SendOnLink(FighterRequestOf(bob.Sender())); });
  When("bob's fight request in his row", Net([this] { return EntriesOf("bob") == 1; }),
       [&bob] { bob.SendOnLink(ByteMsg(QEM_TRADE_READY, 1)); });
  When("bob ready", Net([&trade] { return trade->OtherReadyButton().GetCheck() != 0; }), [&trade] {
    trade->ReadyButton().SetCheck(TRUE);
    Press(trade, CTradeDlg::IDC_READY);
  });
  When("the player's ready sent", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_READY) == 1; }), [this, &bob, &trade] {
    CountClosesOf(trade->GetLink());
    bob.SendOnLink(ByteMsg(QEM_TRADE_CONFIRM, 1));
  });
  When("bob's link closed by the game", Net([&bob] { return bob.LinkClosedByGame(); }));
  When("the request gone with its link", Net([this] { return Room() != nullptr && EntriesOf("bob") == 0; }), [&bob] {
    EXPECT_TRUE(Shown("Trade done"));
    EXPECT_EQ(bob.LinkCountOf(QEM_FIGHT_START) + bob.LinkCountOf(QEM_FIGHT_REFUSE), 0u);
  });
  When("the trade's close in the room", Net([this] { return m_nClosesSeen == 1; }));
  LeaveRoom();
  RunScript();
  EXPECT_FALSE(InBattle());
  EXPECT_EQ(g_nChatModal, 0);
}

// The player left a trade as bob's guest, and the link the player opened to bob
// stays; then the player hosts mei's trade over the link mei opened. bob closes his
// link, or sends a start on it (which the busy player's game answers by closing it):
// only what ran on bob's link ends, and mei's trade goes on.
class OpenedLinkEnd : public LinkCloseRun, public ::testing::WithParamInterface<bool> {
 protected:
  static bool ByStart() { return GetParam(); }
};

TEST_P(OpenedLinkEnd, EndsNoTradeHostedOverAnAcceptedLink) {
  ASSERT_NO_FATAL_FAILURE(LogInBesideBobAndMei());
  RoomMemberDouble& bob = *m_pBob;
  RoomMemberDouble& mei = *m_pMei;
  SOCKADDR_IN game{};
  CTradeDlg* hosted = nullptr;
  bool closeSeen = false;
  // mei's invitation first: the player's link server listens on a port of its own
  // before the player's links go to bob's port.
  Do("invite mei", [this] { InviteFromRow("mei", true); });
  When("mei invited", Net([&mei] { return mei.CountOf(QEM_ROOM_TRADEINVITE) == 1; }), [this, &bob, &mei, &game] {
    game = mei.LastInvitationAddress();
    const WORD bobPort = bob.ListenForLink();
    GetNetSettings().nDirectLinkPort = bobPort;
    bob.Invite(m_nOwnKey, true, bobPort);
  });
  When("bob's invitation queued", Net([this] { return EntriesOf("bob") == 1; }), [this] {
    const POINT home = RowNamed("bob")->GetHome();
    Click(POINT{home.x + 30, home.y + 8});
  });
  When("bob's invitation", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  When("bob asked over the player's link", Net([&bob] { return bob.LinkCountOf(QEM_TRADE_REQUEST) == 1; }),
       [&bob] { bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_START, bob.Sender())); });
  When("the trade as bob's guest", Net([] { return Top<CTradeDlg>() != nullptr; }),
       [] { Press(Top<CTradeDlg>(), CTradeDlg::IDC_LEAVE); });
  When("left, bob's link kept", [] { return Room() != nullptr; }, [&bob, &mei, &game] {
    ASSERT_FALSE(bob.LinkClosedByGame());
    ASSERT_TRUE(mei.ConnectLink(game));
    mei.SendOnLink(SenderOnlyMsg(QEM_TRADE_REQUEST, mei.Sender()));
  });
  When("mei's answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  When("mei's trade", [&hosted] { return (hosted = Top<CTradeDlg>()) != nullptr; }, [this, &bob, &hosted, &closeSeen] {
    ASSERT_TRUE(IsAcceptedLink(hosted->GetLink()));
    ShownMessages().clear();
    if (ByStart()) {
      bob.SendOnLink(SenderOnlyMsg(QEM_TRADE_START, bob.Sender()));
      return;
    }
    m_pBoard->m_Intercept = [&closeSeen](UINT msg, WPARAM channel, LPARAM record) {
      if (msg == MSG_NET && channel == NET_CHANNEL_OPENED)
        closeSeen |= NetMsgType(reinterpret_cast<const NET_LINKPACKET*>(record)->pMsg) == QEM_NET_LINKCLOSED;
      return false;
    };
    bob.CloseLink();
  });
  // The game's own close ends what it ends before bob sees it; bob's close, once the
  // panel has taken its notice from the queue.
  When("bob's link's end handled",
       Net([this, &bob, &closeSeen] { return ByStart() ? bob.LinkClosedByGame() : closeSeen && m_pPanel->GetQueue().empty(); }),
       [this, &mei, &hosted] {
         m_pBoard->m_Intercept = nullptr;
         CTradeDlg* open = Members().m_pTradeDlg;
         EXPECT_EQ(open, hosted) << "mei's trade ended with bob's link";
         EXPECT_FALSE(Shown("The other player is gone"));
         EXPECT_EQ(Members().m_bBusy, 1);
         EXPECT_FALSE(mei.LinkClosedByGame());
         if (open != nullptr) Press(open, CTradeDlg::IDC_LEAVE);
       });
  LeaveRoom();
  RunScript();
  EXPECT_EQ(g_nChatModal, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenedLinkEnd, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "StartOnIt" : "ClosedByItsPeer"); });

}  // namespace linkcloserun
