// Requests over direct links in the name of a room member the player invited: the
// room tells no member's address, so the first link to claim the invitation holds
// the claim while its request waits, and every other link's claim is a stranger's,
// keeping no link. Over loopback, with the room open and a stranger's dialog in
// front, claims from a few hosts leave a link free for a newcomer and close when
// silent; in the panel alone, the busy mark of a link whose held request goes on
// follows what else keeps that link, and held records count against the bound of
// records waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommunityScript.h"
#include "HeldRecordPosts.h"
#include "HostileLinks.h"
#include "RoomRunSuite.h"
#include "community/ChatInterface.h"
#include "community/ChatMenus.h"
#include "community/ChatRoom.h"
#include "community/ChatRoomUserList.h"
#include "community/FriendList.h"
#include "community/InviteDlg.h"
#include "engine/DialogList.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "net/NetTally.h"
#include "net/TCPServer.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Socket.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/RoomMemberDouble.h"
#include "support/net/ServerDoubles.h"

namespace {

using nettest::ChatRoomServerDouble;
using nettest::CommunityServerDouble;
using nettest::RoomMemberDouble;

// Two links from each of four hosts: every link the player's link server keeps.
constexpr const char* kClaimHosts[] = {"127.0.0.3", "127.0.0.3", "127.0.0.4", "127.0.0.4",
                                       "127.0.0.5", "127.0.0.5", "127.0.0.6", "127.0.0.6"};
static_assert(std::size(kClaimHosts) == CTCPServer::kMostLinks);

std::vector<BYTE> ClaimRecordAsk() { return nettest::Message(QEM_FIGHT_RECORDREQUEST); }

// ---------------------------------------------------------------------------
// Over loopback: the player in the room with bob (3), invited to trade.

class MemberClaimRun : public ::testing::Test, public ScriptedPanelRig, public RoomRunSuite<MemberClaimRun>,
                       public RoomRunMembers {
 protected:
  MemberClaimRun() : ScriptedPanelRig(6000) {}

  using RoomRunSuite<MemberClaimRun>::SetUpTestSuite;
  using RoomRunSuite<MemberClaimRun>::TearDownTestSuite;

  void SetUp() override {
    ASSERT_TRUE(EnterRigFolder(s_pFolder->Path()));
    plat::RemoveFile("Login.dat");
    ASSERT_TRUE(s_pServer->WriteServerDat(s_pFolder->Path() + "/server.dat"));
    s_pServer->SetMode(CommunityServerDouble::Mode::Answer);
    m_pRoomServer = std::make_unique<ChatRoomServerDouble>(0, nettest::kServerHost, 2);
    GetNetSettings().nChatRoomPort = m_pRoomServer->Port();
    // The player's link server on a port the system picks, its silent links looked at often.
    GetNetSettings().nDirectLinkPort = 0;
    GetNetSettings().dwAgingWakeMs = 20;
    support::SetResStrings(fixtures::CommunityTexts());
    support::AddResStrings({{706, "%s came to %s"}, {729, "everyone"}});
    ShownMessages().clear();
    ASSERT_EQ(StartPanelRig([this] { BeforeFrame(); }), 1);
  }
  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    StopPanel();
    m_Claims.clear();
    m_Members.clear();
    m_pRoomServer.reset();
    StopBoardRig();
    ResetNetSettings();
    support::ClearResStrings();
    LeaveRigFolder();
  }

  CChatInterface& Panel() { return *m_pPanel; }
  static CChatRoom* Room() { return Top<CChatRoom>(); }
  static int RowOf(const std::string& name) {
    for (int i = 0; Room() && i < Room()->Members().GetItemCount(); ++i)
      if (Room()->Members().Row(i)->GetName() == name) return i;
    return -1;
  }
  std::size_t ClosedClaims() const {
    std::size_t n = 0;
    for (const auto& claim : m_Claims) n += claim->PeerClosed(0);
    return n;
  }

  // Logged in, in the room beside bob, bob invited to trade; then a stranger's trade
  // request by UDP opens the friend list's answer dialog over the room, and stays.
  // m_Game is where the player's links go.
  void InRoomWithAStrangersDialogOpen() {
    TypeLoginInDialog();
    When("logged in", Net([this] { return !Panel().IsLoggedOut(); }));
    RunScript();
    ASSERT_FALSE(Panel().IsLoggedOut());
    m_pBob = &Member(3, "bob");
    ASSERT_NE(m_pBob->Enter(), 0);
    Do("the room by the menu", [this] { Panel().ShowLeftMenu(300, 300); });
    When("the menu", [] { return Top<CMainLeftMenu>() != nullptr; }, [this] {
      CMainLeftMenu* menu = Top<CMainLeftMenu>();
      Click(POINT{menu->Entry(2).GetX() + 2, menu->Entry(2).GetY() + 1});
    });
    When("me and bob", Net([] { return RowOf("bob") >= 0; }),
         [] { Room()->Members().OnMenuCommand(1113, RowOf("bob")); });
    When("the invitation at bob", Net([this] { return m_pBob->CountOf(QEM_ROOM_TRADEINVITE) == 1; }), [this] {
      m_Game = m_pBob->LastInvitationAddress();
      m_Visitor.SendMessage(s_pServer->AddressOf(1), TradeRequestIn(m_Visitor.Id(), "visitor"));
    });
    When("the visitor's answer dialog", Net([] {
      return Top<CInviteReturnDlg>() != nullptr && Top<CInviteReturnDlg>()->PeerName() == "visitor";
    }));
  }
  // bob asks over a link of his own; his request is held.
  void BobAsks() {
    Do("bob asks", [this] {
      ASSERT_TRUE(m_pBob->ConnectLink(m_Game));
      m_pBob->SendOnLink(SenderOnlyMsg(QEM_TRADE_REQUEST, m_pBob->Sender()));
    });
    When("bob's request held", Net([this] { return Panel().GetHeldCount() == m_Claims.size() - ClosedClaims() + 1; }));
  }
  // Eight links claim bob, each in turn once the one before is held or refused its link.
  void LinksClaimBob() {
    for (const char* host : kClaimHosts) {
      Do(std::string("a claim from ") + host, [this, host] {
        m_nHeldBefore = Panel().GetHeldCount() + ClosedClaims();
        m_Claims.push_back(LinkFrom(host, m_Game));
        m_Claims.back()->Send(0, TradeRequestIn(3, "bob"));
      });
      When(std::string("the claim from ") + host + " held or refused its link",
           Net([this] { return Panel().GetHeldCount() + ClosedClaims() == m_nHeldBefore + 1; }));
    }
  }
  // A link that comes while the claims are held is let in: the record it asks for
  // comes back over it.
  void ANewcomersLinkIsLetIn(std::function<void()> connectAndAsk, std::function<bool()> answered) {
    Do("a newcomer's link", std::move(connectAndAsk));
    When("answered over the newcomer's link", Net(std::move(answered)));
  }
  // The silence limit passes.
  void SilenceLimitPasses() {
    Do("thirty seconds of silence", [] { plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs + 10000); });
  }
  // The visitor refused in its dialog; then the answer dialog of a request over a
  // link, in bob's name, opens over the room, and `then` runs.
  void TheNextAnswerDialog(std::function<void()> then) {
    When("the visitor's dialog", [] { return Top<CInviteReturnDlg>() != nullptr; },
         [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL); });
    When("the answer dialog of a link", [] { return Top<CInviteReturnDlg>() != nullptr && Top<CInviteReturnDlg>()->IsLink(); },
         [then] {
           EXPECT_EQ(Top<CInviteReturnDlg>()->PeerName(), "bob");
           then();
         });
  }
  // bob's request is the one answered: his link, kept busy past the silence limit,
  // carries the refusal.
  void BobIsAnsweredOverHisKeptLink() {
    TheNextAnswerDialog([this] {
      EXPECT_FALSE(m_pBob->LinkClosedByGame()) << "bob's link was closed for its silence";
      EXPECT_TRUE(Panel().GetNetManager()->GetTCPServer().IsLinkBusy(Top<CInviteReturnDlg>()->GetLink()));
      Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
    });
    When("bob refused over his link", Net([this] { return m_pBob->LinkCountOf(QEM_TRADE_REFUSE) == 1; }));
  }
  void LeaveTheRoom() {
    When("the room", [] { return Room() != nullptr; }, [] { Room()->EndDialog(0); });
    When("the board", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  }

  nettest::PlayerPeerDouble m_Visitor{77, "visitor"};
  std::vector<std::unique_ptr<nettest::TcpConnector>> m_Claims;
  std::size_t m_nHeldBefore = 0;
  SOCKADDR_IN m_Game{};
};

// bob's answer comes first and is held; then eight links from four hosts claim bob.
// Each is a stranger's: a newcomer's link is let in while they hold the others, and
// they are closed at the silence limit while bob's link stays. Once the visitor's
// dialog closes, bob's request is the one answered, over his own link.
TEST_F(MemberClaimRun, TheMembersAnswerFirstIsAnsweredAndClaimsAfterItCloseWhenSilent) {
  ASSERT_NO_FATAL_FAILURE(InRoomWithAStrangersDialogOpen());
  BobAsks();
  LinksClaimBob();
  std::unique_ptr<nettest::TcpConnector> newcomer;
  ANewcomersLinkIsLetIn(
      [this, &newcomer] {
        newcomer = LinkFrom("127.0.0.7", m_Game);
        newcomer->Send(0, ClaimRecordAsk());
      },
      [&newcomer] { return LinkCountOf(newcomer->Received(0), QEM_FIGHT_RECORD) == 1; });
  SilenceLimitPasses();
  When("every claim's link closed", Net([this] { return ClosedClaims() == m_Claims.size(); }));
  BobIsAnsweredOverHisKeptLink();
  LeaveTheRoom();
  RunScript();
  for (const auto& claim : m_Claims) EXPECT_EQ(LinkCountOf(claim->Received(0), QEM_TRADE_REFUSE), 0u);
}

// Eight links from four hosts claim bob before he answers: the first claim stands
// for him, the other seven are strangers'. bob's own link is let in all the same,
// and his request, after the first claim, is refused over it while the first
// claim's answer dialog shows: who answers first is a matter of order.
TEST_F(MemberClaimRun, ClaimsBeforeTheMemberLeaveALinkForTheMembersAnswer) {
  ASSERT_NO_FATAL_FAILURE(InRoomWithAStrangersDialogOpen());
  LinksClaimBob();
  ANewcomersLinkIsLetIn(
      [this] {
        ASSERT_TRUE(m_pBob->ConnectLink(m_Game));
        m_pBob->SendOnLink(ClaimRecordAsk());
      },
      [this] { return m_pBob->LinkCountOf(QEM_FIGHT_RECORD) == 1; });
  Do("bob asks", [this] { m_pBob->SendOnLink(SenderOnlyMsg(QEM_TRADE_REQUEST, m_pBob->Sender())); });
  When("bob's request held", Net([this] { return Panel().GetHeldCount() == m_Claims.size() - ClosedClaims() + 1; }));
  TheNextAnswerDialog([] {});
  When("bob refused while the first claim's dialog shows",
       Net([this] { return m_pBob->LinkCountOf(QEM_TRADE_REFUSE) == 1; }), [this] {
         ASSERT_NE(Top<CInviteReturnDlg>(), nullptr);
         EXPECT_EQ(LinkCountOf(m_Claims.front()->Received(0), QEM_TRADE_REFUSE), 0u);
         Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
       });
  When("the first claim refused over its link",
       Net([this] { return LinkCountOf(m_Claims.front()->Received(0), QEM_TRADE_REFUSE) == 1; }));
  LeaveTheRoom();
  RunScript();
}

// A link claims bob before he answers; bob's own request, after it, is a
// stranger's while the claim stands. The claimant closes: the claim passes to bob's
// request, which keeps his link past the silence limit and is the one answered once
// the visitor's dialog closes.
TEST_F(MemberClaimRun, WhenTheClaimantGoesTheMembersOwnRequestTakesTheClaimUp) {
  ASSERT_NO_FATAL_FAILURE(InRoomWithAStrangersDialogOpen());
  Do("a claim of bob", [this] {
    m_Claims.push_back(LinkFrom("127.0.0.3", m_Game));
    m_Claims.back()->Send(0, TradeRequestIn(3, "bob"));
  });
  When("the claim held", Net([this] { return Panel().GetHeldCount() == 1; }));
  BobAsks();
  Do("the claimant goes", [this] { m_Claims.front()->Close(0); });
  When("the claim's request freed", Net([this] { return Panel().GetHeldCount() == 1; }));
  std::uint64_t passes = 0;
  Do("thirty seconds of silence", [this, &passes] {
    passes = Panel().GetNetManager()->GetTCPServer().Passes();
    plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs + 10000);
    Panel().GetNetManager()->GetTCPServer().WakeNetwork();
  });
  When("the link server looked at its links since",
       Net([this, &passes] { return Panel().GetNetManager()->GetTCPServer().Passes() >= passes + 2; }));
  BobIsAnsweredOverHisKeptLink();
  LeaveTheRoom();
  RunScript();
}

// ---------------------------------------------------------------------------
// The panel alone: no board in front, so what would open a dialog is held.

// The panel, noting the accepted links its records come over.
class ClaimPanel : public CChatInterface {
 public:
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    if (*pMsg == MSG_NET && *pW == NET_CHANNEL_ACCEPTED && *pL != 0) {
      const NetLinkId link = reinterpret_cast<const NET_LINKPACKET*>(*pL)->link;
      if (std::find(m_aLinks.begin(), m_aLinks.end(), link) == m_aLinks.end()) m_aLinks.push_back(link);
    }
    return CChatInterface::WindowProc(pMsg, pW, pL);
  }
  std::vector<NetLinkId> m_aLinks;  // in the order they came
};

// The panel with the room open through it (its member list keeps requests in rows),
// bob (user 2) in the room, and the player's link server listening.
struct ClaimRig {
  explicit ClaimRig(bool bRoom = true) {
    if (bRoom) OpenRoomWith(panel, room, "bob", true);
    panel.PumpMessages();
    EXPECT_TRUE(Server().Listen(reinterpret_cast<HWND>(&panel)));
    at = nettest::Loopback(nettest::kPlayerHost, Server().GetListenPort());
  }
  ~ClaimRig() {
    panel.m_pChatRoom = nullptr;
    Server().Stop();
  }
  CTCPServer& Server() { return panel.GetNetManager()->GetTCPServer(); }
  // bob (user 2) as a friend whose address is the host's, online.
  CFriendListItem& FriendBob(const char* host) {
    QEMMSG_SENDER entry;
    entry.userId = 2;
    std::snprintf(entry.name, sizeof(entry.name), "bob");
    panel.AddFriendRow(entry, -1);
    CFriendListBox& list = panel.GetFriendList();
    list.UpdateOnline(2, 1, nullptr);
    CFriendListItem& row = *list.Row(list.FindRow(2));
    row.SetAddress(nettest::Loopback(host, 4000));
    return row;
  }
  // The link a host's records came over (the first from that host).
  NetLinkId LinkOf(const char* host) {
    for (NetLinkId link : panel.m_aLinks)
      if (Server().LinkAddress(link) == plat::AddressFromDotted(host)) return link;
    return kNoNetLink;
  }
  // Delivers and pumps until `cond` holds.
  bool Until(const std::function<bool()>& cond) {
    return DeliverUntil(panel, [this, &cond] {
      panel.PumpMessages();
      return cond();
    });
  }
  bool UntilHeld(std::size_t n) {
    return Until([this, n] { return panel.GetHeldCount() == n; });
  }
  // What is held goes on as a community dialog comes to the front.
  void LetHeldGo() {
    g_nChatModal = 1;
    panel.PumpMessages();
    g_nChatModal = 0;
  }
  // The silence limit passes, and the link server has looked at its links since.
  bool SilenceLimitPasses() {
    plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs + 1000);
    const std::uint64_t passes = Server().Passes();
    Server().WakeNetwork();
    return nettest::Eventually([this, passes] { return Server().Passes() >= passes + 2; });
  }

  ClaimPanel panel;
  CChatRoom room;
  SOCKADDR_IN at{};
};

// While it lives, a trade of a list runs (the room's member list, or the friend
// list): its dialog on top, the list busy.
class TradeRunning {
 public:
  explicit TradeRunning(CLinkHost& list) : m_list(list) {
    g_DialogList.Push(&m_dialog, FALSE);
    m_list.m_bBusy = 1;
  }
  ~TradeRunning() {
    g_DialogList.Remove(&m_dialog);
    m_list.m_bBusy = 0;
  }
  TradeRunning(const TradeRunning&) = delete;
  TradeRunning& operator=(const TradeRunning&) = delete;

 private:
  CLinkHost& m_list;
  C_DXDialog m_dialog;
};

class HeldClaims : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pCwd = std::make_unique<testutil::ScopedCwd>(m_Dir.Path());
    support::SetResStrings({{706, "%s came to %s"}, {729, "everyone"}});
    plat::UseVirtualClock(5000);
    GetNetSettings().nDirectLinkPort = 0;  // the player's link server on a port the system picks
    GetNetSettings().dwAgingWakeMs = 20;
  }
  void TearDown() override {
    g_nChatModal = 0;
    ResetNetSettings();
    plat::UseRealClock();
    support::ClearResStrings();
    m_pCwd.reset();
  }
  // A fight request in bob's name whose player record the game refuses.
  static std::vector<BYTE> RefusedFightRequest() {
    QEMGAMEMSG_FIGHT_Request request;
    request.sender.userId = 2;
    std::snprintf(request.sender.name, sizeof(request.sender.name), "bob");
    request.record.fill(0xFF);
    return request.Write();
  }

  testutil::TempDir m_Dir;
  std::unique_ptr<testutil::ScopedCwd> m_pCwd;
};

// Held requests claiming the invited member: those of the first link to claim the
// invitation keep that link, another link's claim keeps none and closes when
// silent. An invitation sent again opens no place for a second claimant. Once the
// claiming link's held records are gone, the claim passes to the oldest request held
// over another open link, and from it to the next: the claims that came later keep
// no link.
TEST_F(HeldClaims, OneLinkAtATimeKeepsItsLinkForAnInvitationAndTheClaimPassesInTurn) {
  ClaimRig rig;
  rig.panel.NoteRoomInvitationSent(2, "bob", 1);
  const auto first = LinkFrom("127.0.1.3", rig.at);
  first->Send(0, TradeRequestIn(2, "bob"));
  first->Send(0, TradeRequestIn(2, "bob"));
  ASSERT_TRUE(rig.UntilHeld(2));
  const auto second = LinkFrom("127.0.1.5", rig.at);
  second->Send(0, TradeRequestIn(2, "bob"));
  ASSERT_TRUE(rig.UntilHeld(3));
  rig.panel.NoteRoomInvitationSent(2, "bob", 1);
  const auto third = LinkFrom("127.0.1.6", rig.at);
  third->Send(0, TradeRequestIn(2, "bob"));
  ASSERT_TRUE(rig.UntilHeld(4));
  const NetLinkId firstLink = rig.LinkOf("127.0.1.3"), secondLink = rig.LinkOf("127.0.1.5");
  const NetLinkId thirdLink = rig.LinkOf("127.0.1.6");
  EXPECT_TRUE(rig.Server().IsLinkBusy(firstLink));
  EXPECT_FALSE(rig.Server().IsLinkBusy(secondLink));
  EXPECT_FALSE(rig.Server().IsLinkBusy(thirdLink)) << "a second invitation made room for a second claimant";

  first->Close(0);
  ASSERT_TRUE(rig.UntilHeld(2)) << "the first link's close frees its records";
  EXPECT_TRUE(rig.Server().IsLinkBusy(secondLink)) << "the claim passed to the oldest request of another link";
  EXPECT_FALSE(rig.Server().IsLinkBusy(thirdLink));
  const auto fourth = LinkFrom("127.0.1.7", rig.at);
  fourth->Send(0, TradeRequestIn(2, "bob"));
  ASSERT_TRUE(rig.UntilHeld(3));
  const NetLinkId fourthLink = rig.LinkOf("127.0.1.7");
  EXPECT_FALSE(rig.Server().IsLinkBusy(fourthLink)) << "a claim after the claim passed on";

  second->Close(0);
  ASSERT_TRUE(rig.UntilHeld(2));
  EXPECT_TRUE(rig.Server().IsLinkBusy(thirdLink)) << "the claim passed on in the order the claims came";
  EXPECT_FALSE(rig.Server().IsLinkBusy(fourthLink));

  ASSERT_TRUE(rig.SilenceLimitPasses());
  EXPECT_TRUE(rig.Server().IsLinkOpen(thirdLink));
  EXPECT_FALSE(rig.Server().IsLinkOpen(fourthLink));
}

// Two invitations to bob, a trade and a fight, each claimed over a link of its own:
// the trade's link goes, and the fight's claim stands: a later fight request in bob's
// name is a stranger's, keeping no link.
TEST_F(HeldClaims, ALinkThatGoesReleasesOnlyTheClaimsItHeld) {
  ClaimRig rig;
  rig.panel.NoteRoomInvitationSent(2, "bob", 1);
  rig.panel.NoteRoomInvitationSent(2, "bob", 0);
  const auto trader = LinkFrom("127.0.1.3", rig.at);
  trader->Send(0, TradeRequestIn(2, "bob"));
  ASSERT_TRUE(rig.UntilHeld(1));
  const auto fighter = LinkFrom("127.0.1.5", rig.at);
  fighter->Send(0, RefusedFightRequest());
  ASSERT_TRUE(rig.UntilHeld(2));
  trader->Close(0);
  ASSERT_TRUE(rig.UntilHeld(1));
  const auto late = LinkFrom("127.0.1.6", rig.at);
  late->Send(0, RefusedFightRequest());
  ASSERT_TRUE(rig.UntilHeld(2));
  EXPECT_TRUE(rig.Server().IsLinkBusy(rig.LinkOf("127.0.1.5")));
  EXPECT_FALSE(rig.Server().IsLinkBusy(rig.LinkOf("127.0.1.6"))) << "the fight's claim went with the trade's link";
}

// While a trade runs, requests are not held but answered at once: the first link to
// claim the invited member parks its request in the member's row, keeping its link;
// every later claim finds the invitation answered and is refused over its link,
// which nothing keeps.
TEST_F(HeldClaims, WhileBusyOnlyTheFirstClaimWaitsInTheRow) {
  ClaimRig rig;
  rig.panel.NoteRoomInvitationSent(2, "bob", 1);
  CChatRoomUserListBox& members = rig.room.Members();
  const TradeRunning trade(members);
  static constexpr const char* kHosts[] = {"127.0.1.3", "127.0.1.5", "127.0.1.6"};
  std::vector<std::unique_ptr<nettest::TcpConnector>> claims;
  for (const char* host : kHosts) {
    claims.push_back(LinkFrom(host, rig.at));
    claims.back()->Send(0, TradeRequestIn(2, "bob"));
    ASSERT_TRUE(rig.Until([&] { return rig.LinkOf(host) != kNoNetLink && rig.panel.GetQueue().empty(); }));
  }
  ASSERT_TRUE(rig.Until([&claims] {
    return LinkCountOf(claims[1]->Received(0), QEM_TRADE_REFUSE) == 1 &&
           LinkCountOf(claims[2]->Received(0), QEM_TRADE_REFUSE) == 1;
  }));
  EXPECT_EQ(rig.panel.GetHeldCount(), 0u);
  ASSERT_EQ(members.Row(0)->GetInvitationCount(), 1);
  EXPECT_EQ(members.Row(0)->GetLink(1), rig.LinkOf(kHosts[0]));
  EXPECT_TRUE(rig.Server().IsLinkBusy(rig.LinkOf(kHosts[0])));
  EXPECT_FALSE(rig.Server().IsLinkBusy(rig.LinkOf(kHosts[1])));
  EXPECT_FALSE(rig.Server().IsLinkBusy(rig.LinkOf(kHosts[2])));
  EXPECT_EQ(LinkCountOf(claims[0]->Received(0), QEM_TRADE_REFUSE), 0u);
}

// bob's held fight request on his link is handed on and refused (its player record
// is wrong). With nothing else keeping the link, it is no longer marked busy and
// closes when silent. With bob's trade request parked in his row on the same link,
// the row's mark stands once the held request has gone on: the link outlasts the
// silence limit, and once the row lets the request go (bob leaves) the link is
// marked busy no more. The same in the room's member list (an invitation out to
// bob) and in the friend list (no room; bob a friend, his link from his address).
TEST_F(HeldClaims, AHeldRequestsLinkIsMarkedAsWhatElseKeepsItOnceTheRequestGoesOn) {
  for (const bool bRoom : {true, false}) {
    for (const bool bParked : {false, true}) {
      SCOPED_TRACE(std::string(bRoom ? "the room's member list, " : "the friend list, ") +
                   (bParked ? "a request parked in the row" : "nothing else keeps the link"));
      ClaimRig rig(bRoom);
      CLinkHost* list = &rig.room.Members();
      std::function<NetLinkId()> parked = [&rig] {
        return rig.room.Members().Row(0) ? rig.room.Members().Row(0)->GetLink(1) : kNoNetLink;
      };
      std::function<void()> leaves = [&rig] { rig.room.Members().RemoveMember(0); };
      if (bRoom) {
        rig.panel.NoteRoomInvitationSent(2, "bob", 1);
        rig.panel.NoteRoomInvitationSent(2, "bob", 0);
      } else {
        CFriendListItem& row = rig.FriendBob("127.0.1.3");
        list = &rig.panel.GetFriendList();
        parked = [&row] { return row.GetLink(1); };
        leaves = [&rig] { rig.panel.RemoveFriendRow(2, -1); };
      }
      const auto bob = LinkFrom("127.0.1.3", rig.at);
      if (bParked) {
        const TradeRunning trade(*list);
        bob->Send(0, TradeRequestIn(2, "bob"));
        ASSERT_TRUE(rig.Until([&parked] { return parked() != kNoNetLink; }));
      }
      bob->Send(0, RefusedFightRequest());
      ASSERT_TRUE(rig.UntilHeld(1));
      const NetLinkId link = rig.LinkOf("127.0.1.3");
      ASSERT_TRUE(rig.Server().IsLinkBusy(link));
      rig.LetHeldGo();
      ASSERT_EQ(rig.panel.GetHeldCount(), 0u);
      EXPECT_EQ(rig.Server().IsLinkBusy(link), bParked);
      ASSERT_TRUE(rig.SilenceLimitPasses());
      EXPECT_EQ(rig.Server().IsLinkOpen(link), bParked);
      if (!bParked) continue;
      leaves();
      EXPECT_FALSE(rig.Server().IsLinkBusy(link)) << "busy for good";
      EXPECT_TRUE(rig.Server().IsLinkOpen(link));
    }
  }
}

// A link that both lists keep, a request of it waiting in bob's friend row (from
// before the room opened) and one in his row in the room: whichever row lets its
// request go first, the link stays marked for the other, and is marked no more once
// both have.
TEST_F(HeldClaims, OneListLettingALinkGoLeavesItMarkedWhileTheOtherKeepsIt) {
  for (const bool bRoomFirst : {true, false}) {
    SCOPED_TRACE(bRoomFirst ? "the room's row lets go first" : "the friend row lets go first");
    ClaimRig rig;
    CFriendListItem& friendRow = rig.FriendBob("127.0.1.3");
    const auto bob = LinkFrom("127.0.1.3", rig.at);
    bob->Send(0, ClaimRecordAsk());
    ASSERT_TRUE(rig.Until([&rig] { return rig.LinkOf("127.0.1.3") != kNoNetLink; }));
    const NetLinkId link = rig.LinkOf("127.0.1.3");
    CFriendListBox& friends = rig.panel.GetFriendList();
    CChatRoomUserListBox& members = rig.room.Members();
    friendRow.AddRequest(link, 1);
    friends.MarkHeldLinks();
    members.Row(0)->AddRequest(link, 1);
    members.MarkHeldLinks();
    ASSERT_TRUE(rig.Server().IsLinkBusy(link));
    const std::function<void()> memberGoes = [&members] { members.RemoveMember(0); };
    const std::function<void()> friendGoes = [&friendRow, &friends, link] {
      friendRow.RemoveRequestsOn(link);
      friends.MarkHeldLinks();
    };
    (bRoomFirst ? memberGoes : friendGoes)();
    EXPECT_TRUE(rig.Server().IsLinkBusy(link)) << "unmarked while the other list keeps it";
    (bRoomFirst ? friendGoes : memberGoes)();
    EXPECT_FALSE(rig.Server().IsLinkBusy(link));
  }
}

// A room ends with bob's request parked in his row: the link its member list marked
// is marked no more, and it closes when silent, its place at the link server free.
TEST_F(HeldClaims, TheRoomsEndFreesTheLinksItsMemberListMarked) {
  ClaimRig rig(false);
  auto room = std::make_unique<CChatRoom>();
  OpenRoomWith(rig.panel, *room, "bob", true);
  rig.panel.PumpMessages();
  rig.panel.NoteRoomInvitationSent(2, "bob", 1);
  const auto bob = LinkFrom("127.0.1.3", rig.at);
  {
    const TradeRunning trade(room->Members());
    bob->Send(0, TradeRequestIn(2, "bob"));
    ASSERT_TRUE(rig.Until([&room] { return room->Members().Row(0)->GetLink(1) != kNoNetLink; }));
  }
  const NetLinkId link = rig.LinkOf("127.0.1.3");
  ASSERT_TRUE(rig.Server().IsLinkBusy(link));
  rig.panel.m_pChatRoom = nullptr;
  room.reset();
  EXPECT_FALSE(rig.Server().IsLinkBusy(link));
  ASSERT_TRUE(rig.SilenceLimitPasses());
  EXPECT_FALSE(rig.Server().IsLinkOpen(link)) << "its place at the link server still held";
}

// Records held back count against the bound of records waiting: a full queue makes
// room with them first, as they came before every record queued.
TEST_F(HeldClaims, HeldRecordsCountAgainstTheBoundOfRecordsWaiting) {
  CChatInterface panel;
  const std::shared_ptr<CNetTally> outside = CNetTally::Make(SIZE_MAX);
  const SOCKADDR_IN from = nettest::Loopback(nettest::kPlayerHost, 4000);
  // Strangers' trade requests: each would open an answer dialog, and no board shows.
  const std::vector<BYTE> request = TradeRequestIn(40, "visitor");
  constexpr std::size_t kHeld = 10;
  for (std::size_t i = 0; i < kHeld; ++i) PostFrom(panel, request, from, outside.get());
  panel.PumpMessages();
  ASSERT_EQ(panel.GetHeldCount(), kHeld);
  for (std::size_t i = 0; i < CChatInterface::kMostQueued; ++i) PostFrom(panel, request, from, outside.get());
  EXPECT_EQ(panel.GetQueue().size() + panel.GetHeldCount(), CChatInterface::kMostQueued);
  EXPECT_EQ(panel.GetHeldCount(), 0u) << "the held records made room first";
}

}  // namespace
