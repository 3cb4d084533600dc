// Hostile players against the game on loopback: the community panel on a test
// board in the headless driver, logged in as tester1 against the community server
// double, with tester2 as its friend. Floods of records are posted to the window
// as the transport posts them (made quickly in memory); what the game does with
// them is the real pump's, frame loop's and run log's. Message boxes run for real
// here (their picture is in the folder), so a box opened inside a box nests as it
// would in the game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "CommunityScript.h"
#include "HostileLinks.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "app/PlayWnd.h"
#include "engine/ProgramFolder.h"
#include "community/ChatInterface.h"
#include "community/InviteDlg.h"
#include "community/LoginDlg.h"
#include "community/SendMsgDlg.h"
#include "engine/IniFile.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/RunLog.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/GameTables.h"
#include "net/NetLink.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "net/NetTally.h"
#include "net/TCPServer.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Socket.h"
#include "platform/Sync.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"
#include "support/net/NetDoubles.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/ServerDoubles.h"
#include "ui/DXMessageBox.h"

namespace {

using nettest::CommunityServerDouble;

// More screens than this on the stack: boxes are nesting without end.
constexpr std::size_t kHostileMostScreens = 8;

// The largest message a player may send: a fight invitation from the player, padded.
constexpr std::size_t kLargestMessage = 32767;
std::vector<BYTE> LargestInvitation(const nettest::PlayerPeerDouble& from) {
  QEMGAMEMSG_Sender invite;
  invite.type = QEM_FIGHT_INVITE;
  invite.sender.userId = from.Id();
  std::snprintf(invite.sender.name, sizeof(invite.sender.name), "%s", from.Name().c_str());
  std::vector<BYTE> bytes = invite.Write();
  bytes.resize(kLargestMessage, 'p');
  bytes[2] = static_cast<BYTE>(kLargestMessage & 0xFF);
  bytes[3] = static_cast<BYTE>(kLargestMessage >> 8);
  return bytes;
}

std::vector<BYTE> HostileRefusal(SHORT type, const std::string& name) {
  QEMGAMEMSG_Sender refusal;
  refusal.type = type;
  refusal.sender.userId = 77;
  std::snprintf(refusal.sender.name, sizeof(refusal.sender.name), "%s", name.c_str());
  return refusal.Write();
}

class HostilePeers : public ::testing::Test, public ScriptedPanelRig, public CommunitySuite<HostilePeers> {
 protected:
  HostilePeers() : ScriptedPanelRig(3000) {}
  static void SetUpTestSuite() { OpenSuite(TwoFriendAccounts(), {fixtures::WriteCommunityArt}); }
  static void TearDownTestSuite() { CloseSuite(); }

  void SetUp() override {
    ASSERT_TRUE(EnterRigFolder(Folder()));
    plat::RemoveFile("Login.dat");
    plat::RemoveFile(BoxPicture());
    std::error_code noHistory;
    std::filesystem::remove_all(Folder() + "/NetChatData", noHistory);
    ASSERT_TRUE(s_pServer->WriteServerDat(Folder() + "/server.dat"));
    s_pServer->SetMode(CommunityServerDouble::Mode::Answer);
    s_pServer->ClearReceived();
    g_RunLogFile.Open((Folder() + "/RunLog.txt").c_str(), TRUE);
    support::SetResStrings(fixtures::CommunityTexts());
    ShownMessages().clear();
    ASSERT_EQ(StartPanelRig([this] { SeeStack(); }), 1);
  }

  void TearDown() override {
    Tester2LogsOut(m_Friend, *s_pServer);
    m_pDriver->SetBeforeFrame(nullptr);
    StopPanel();
    StopBoardRig();
    ResetNetSettings();
    support::ClearResStrings();
    g_RunLogFile.Open("", FALSE);
    plat::RemoveFile(BoxPicture());
    LeaveRigFolder();
  }

  static std::string Folder() { return s_pFolder->Path(); }
  static std::string BoxPicture() { return Folder() + "/uidata/pvd/modulate_card/dialog_ui/ditu.bmp"; }
  CChatInterface& Panel() { return *m_pPanel; }
  static CDXMessageBox* TopBox() { return dynamic_cast<CDXMessageBox*>(g_DialogList.GetTop()); }

  // Before each frame: a stack of screens that grows past its bound, or a run that
  // goes on too long, ends every run; else the script.
  void SeeStack() {
    const auto screens = static_cast<std::size_t>(g_DialogList.GetCount());
    m_nMostScreens = std::max(m_nMostScreens, screens);
    if (screens > kHostileMostScreens || ++m_nFrames > 6000) {
      // Every run ends: the test has failed already.
      if (!m_bEnded) ADD_FAILURE() << g_DialogList.GetCount() << " screens on the stack after " << m_nFrames << " frames";
      m_bEnded = true;
      m_pDriver->CloseWindow();
      return;
    }
    BeforeFrame();
  }

  // tester2 logs in from its own game (the double).
  void FriendLogsIn() { ASSERT_TRUE(Tester2LogsIn(m_Friend, *s_pServer)); }
  // Logged in as tester1 (the answer's box comes before the box picture does);
  // with tester2 online first, its row is in the friend list.
  void LogIn(bool bFriendFirst = true) {
    if (bFriendFirst) FriendLogsIn();
    TypeLoginInDialog();
    When("logged in", Net([this] { return !Panel().IsLoggedOut() && g_DialogList.GetTop() == m_pBoard.get(); }));
    When("every page", Net([this] { return Panel().GetPages().size() == 1; }));
    RunScript();
    ASSERT_FALSE(Panel().IsLoggedOut());
    if (bFriendFirst) ASSERT_NE(FriendRow(2), nullptr);
    fixtures::WriteHostFile(BoxPicture(), fixtures::BmpDirect(300, 150, 24, std::vector<COLORREF>(300 * 150, RGB(40, 60, 200))));
    m_Game = s_pServer->AddressOf(1);
  }

  // Records as the UDP peer posts them to the window, from a player's address:
  // counted, as the transport counts what comes from outside (here by a tally of no
  // bound), unless they are the program's own. The last one's message.
  const BYTE* Post(const std::vector<BYTE>& bytes, const SOCKADDR_IN& from, int times, bool bOwn = false) {
    const BYTE* last = nullptr;
    for (int i = 0; i < times; ++i) {
      auto* record = new NET_PACKET;
      record->pMsg = CopyNetMessage(bytes.data());
      if (!bOwn) m_pOutside->Admit(record->pMsg, NetMsgLength(record->pMsg));
      record->addr = from;
      record->nAddrLen = sizeof(SOCKADDR_IN);
      last = record->pMsg;
      PostNetMessage(g_hMainWnd, NET_CHANNEL_UDP, reinterpret_cast<LPARAM>(record));
    }
    return last;
  }
  const std::shared_ptr<CNetTally> m_pOutside = CNetTally::Make(SIZE_MAX);
  std::size_t Backlog() { return plat::MainThreadQueue().Size() + Panel().GetQueue().size() + Panel().GetHeldCount(); }
  static std::uintmax_t RunLogSize() {
    std::error_code ignored;
    return std::filesystem::file_size(Folder() + "/RunLog.txt", ignored);
  }

  // The friend's private message reaches its row within a second of virtual and of real time.
  void ExpectFriendHeardWithinASecond() {
    const int before = FriendRow(2)->GetMessageCount();
    const DWORD sentAt = plat::GetTickCount();
    const auto sentReal = std::chrono::steady_clock::now();
    m_Friend.SendChat(m_Game, 1, "still there?");
    When("the friend's message", Net([this, before] { return FriendRow(2)->GetMessageCount() > before; }), [=] {
      EXPECT_LE(plat::GetTickCount() - sentAt, 1000u);
      EXPECT_LE(std::chrono::steady_clock::now() - sentReal, std::chrono::seconds(1));
    });
    RunScript();
  }

  // The player's link server listens (on a port the system picks), its stale links
  // looked at every 20 ms; where links reach it.
  SOCKADDR_IN ListenForLinks() {
    GetNetSettings().nDirectLinkPort = 0;
    GetNetSettings().dwAgingWakeMs = 20;
    CTCPServer& server = Panel().GetNetManager()->GetTCPServer();
    EXPECT_TRUE(server.Listen(g_hMainWnd));
    return nettest::Loopback(nettest::kPlayerHost, server.GetListenPort());
  }
  // The friend's answer dialog comes: Cancel in it refuses the friend by UDP and
  // leaves the board on top. The name the dialog shows goes to `asked`.
  void RefuseTheFriendInItsAnswerDialog(std::string& asked) {
    When("the friend's answer dialog", [] { return Top<CInviteReturnDlg>() != nullptr; }, [&asked] {
      asked = Top<CInviteReturnDlg>()->PeerName();
      EXPECT_FALSE(Top<CInviteReturnDlg>()->IsLink());
      Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
    });
    When("the friend refused",
         Net([this] { return FriendGot(QEM_TRADE_REFUSE) && g_DialogList.GetTop() == m_pBoard.get(); }));
  }
  // Whether the friend got a message of the type by UDP.
  bool FriendGot(SHORT type) const {
    for (const nettest::Datagram& d : m_Friend.Received())
      if (d.bytes.size() >= 2 && NetMsgType(d.bytes.data()) == type) return true;
    return false;
  }

  nettest::PlayerPeerDouble m_Friend{2, "tester2"};
  SOCKADDR_IN m_Game{};
  std::size_t m_nMostScreens = 0;
  int m_nFrames = 0;
  bool m_bEnded = false;
};

// The player invited a stranger to a fight and to a trade; the stranger's message
// opens its window; then 3,000 fight and trade refusals come (fewer than the window
// keeps waiting). No box opens inside
// another: the first refusal of each invitation waits until the window is closed,
// the rest answer nothing, and the friend is heard at once after.
TEST_F(HostilePeers, RefusalsAfterAStrangersMessageShowOneBoxEachAfterTheWindow) {
  LogIn();
  if (HasFatalFailure()) return;
  nettest::PlayerPeerDouble stranger(77, "visitor");
  Panel().NoteInvitationSent(stranger.Address(), "visitor", 0);
  Panel().NoteInvitationSent(stranger.Address(), "visitor", 1);
  const unsigned long droppedBefore = RunLogLimitedCount("no invitation to that player is out");
  stranger.SendChat(m_Game, 1, "hello there");
  When("the stranger's window", Net([] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()) != nullptr; }),
       [this, &stranger] {
         Post(HostileRefusal(QEM_FIGHT_INVITEREFUSE, "visitor"), stranger.Address(), 1500);
         Post(HostileRefusal(QEM_TRADE_INVITEREFUSE, "visitor"), stranger.Address(), 1500);
       });
  When("every refusal taken", [this] { return Backlog() == 0; }, [] {
    auto* window = dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop());
    ASSERT_NE(window, nullptr) << "nothing opened over the window";
    window->EndDialog(CSendMsgDlg::IDC_CLOSE);
  });
  std::vector<std::string> boxes;
  for (int i = 0; i < 2; ++i)
    When("a box", [] { return TopBox() != nullptr; }, [&boxes] {
      boxes.push_back(TopBox()->GetText().GetText());
      TopBox()->EndDialog(CDXMessageBox::ID_OK);
    });
  When("the board", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  ASSERT_FALSE(m_bEnded);
  EXPECT_LE(m_nMostScreens, 3u) << "the board, the window and at most one box";
  EXPECT_EQ(boxes, (std::vector<std::string>{ChatTextWithName(703, "visitor"), ChatTextWithName(702, "visitor")}));
  EXPECT_EQ(RunLogLimitedCount("no invitation to that player is out") - droppedBefore, 2998u);
  m_pDriver->RunFrames(3);
  EXPECT_EQ(TopBox(), nullptr) << "no box more";
  ExpectFriendHeardWithinASecond();
}

// 25 strangers invite the player to fight while another screen covers the board (the
// system menu, the world map), each with invitations of 32,767 bytes, twice as many
// bytes as the panel holds back: the stranger who holds the most makes room, each
// keeps some, and what is held stays within kMostHeldBytes. Once the board shows, the first one held opens its dialog, and
// while that shows every other one finds the player busy and is refused, as with the
// board in front: one dialog, and a refusal for each invitation held.
TEST_F(HostilePeers, StrangersInvitationsHeldBehindAScreenOpenOneDialogAndTheRestAreRefused) {
  LogIn();
  if (HasFatalFailure()) return;
  C_DXDialog screen;
  g_DialogList.Push(&screen, FALSE);
  std::vector<std::unique_ptr<nettest::PlayerPeerDouble>> strangers;
  for (DWORD id = 100; id < 125; ++id)
    strangers.push_back(std::make_unique<nettest::PlayerPeerDouble>(id, "s" + std::to_string(id)));
  constexpr std::size_t kBytes = kLargestMessage;
  const std::size_t rounds = 2 * CChatInterface::kMostHeldBytes / (strangers.size() * kBytes) + 1;
  for (std::size_t round = 0; round < rounds; ++round)
    for (const auto& stranger : strangers) Post(LargestInvitation(*stranger), stranger->Address(), 1);
  std::size_t mostHeldBytes = 0, held = 0;
  When("every invitation held", [this, &mostHeldBytes] {
    mostHeldBytes = std::max(mostHeldBytes, Panel().GetHeldBytes());
    return plat::MainThreadQueue().Size() == 0 && Panel().GetQueue().empty();
  });
  RunScript();
  held = Panel().GetHeldCount();
  EXPECT_LE(mostHeldBytes, CChatInterface::kMostHeldBytes);
  EXPECT_LE(held * kBytes, CChatInterface::kMostHeldBytes);
  EXPECT_GE(held, strangers.size()) << "each stranger keeps some";
  EXPECT_LT(held, rounds * strangers.size()) << "the most made room";
  EXPECT_GE(RunLogLimitedCount("online held bytes full"), 1u);
  const auto refusalsTried = [&strangers] {
    std::size_t n = RunLogLimitedCount("to no peer of the session beyond a few a second") +
                    RunLogLimitedCount("to no peer of the session while a message there waits");
    for (const auto& stranger : strangers)
      for (const nettest::Datagram& d : stranger->Received()) n += NetMsgType(d.bytes.data()) == QEM_FIGHT_INVITEREFUSE;
    return n;
  };
  const std::size_t triedBefore = refusalsTried();
  int dialogs = 0;
  std::size_t heldUnderTheDialog = SIZE_MAX;
  Do("the board shows again", [&screen] { g_DialogList.Remove(&screen); });
  // Each dialog is refused once what is held has been judged under it (or after a
  // few frames, when it is not).
  When("every invitation answered", [this, &dialogs, &heldUnderTheDialog, shownFor = 0]() mutable {
    if (auto* dlg = dynamic_cast<CInviteDlg*>(g_DialogList.GetTop()); dlg && !dlg->m_bEndModal) {
      if (shownFor++ == 0) ++dialogs;
      if (Panel().GetHeldCount() > 0 && shownFor < 10) return false;
      if (dialogs == 1) heldUnderTheDialog = Panel().GetHeldCount();
      Press(dlg, CInviteDlg::IDC_REFUSE);
      shownFor = 0;
      return false;
    }
    return g_DialogList.GetTop() == m_pBoard.get() && Backlog() == 0;
  });
  When("every refusal gone", Net([&] { return refusalsTried() - triedBefore >= held; }));
  RunScript();
  ASSERT_FALSE(m_bEnded);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(heldUnderTheDialog, 0u) << "the rest are refused while the first one's dialog shows";
  EXPECT_EQ(refusalsTried() - triedBefore, held) << "each invitation held is refused, the one in the dialog by the player";
  EXPECT_EQ(Panel().GetHeldBytes(), 0u);
}

// A friend's trade request, acknowledged by the game, waits behind a screen that
// covers the board; then 40 strangers invite the player with 32,767 bytes each, more
// than the panel holds back. The strangers' invitations give way, never the
// friend's request: once the board shows, its answer dialog opens, the strangers
// are refused under it, and the friend hears the player's answer.
TEST_F(HostilePeers, AFriendsRequestHeldBehindAScreenOutlastsStrangersFlood) {
  LogIn();
  if (HasFatalFailure()) return;
  C_DXDialog screen;
  g_DialogList.Push(&screen, FALSE);
  QEMGAMEMSG_Sender request;
  request.type = QEM_TRADE_REQUEST;
  request.sender.userId = 2;
  std::snprintf(request.sender.name, sizeof(request.sender.name), "tester2");
  const WORD sequence = m_Friend.SendMessage(m_Game, request.Write());
  ASSERT_TRUE(m_Friend.WaitForAck(sequence));
  When("the request held", Net([this] { return Panel().GetHeldCount() == 1; }));
  RunScript();
  std::vector<std::unique_ptr<nettest::PlayerPeerDouble>> strangers;
  for (DWORD id = 100; id < 140; ++id) {
    strangers.push_back(std::make_unique<nettest::PlayerPeerDouble>(id, "s" + std::to_string(id)));
    Post(LargestInvitation(*strangers.back()), strangers.back()->Address(), 1);
  }
  When("every invitation taken", [this] { return plat::MainThreadQueue().Size() == 0 && Panel().GetQueue().empty(); });
  RunScript();
  EXPECT_LE(Panel().GetHeldBytes(), CChatInterface::kMostHeldBytes);
  EXPECT_LT(Panel().GetHeldCount(), strangers.size() + 1) << "strangers' invitations made room";
  std::string asked;
  int invitationDialogs = 0;
  Do("the board shows again", [&screen] { g_DialogList.Remove(&screen); });
  // Once what is held has been judged under it (or after a few frames, when it is not).
  When("the friend's answer dialog", [this, &invitationDialogs, shownFor = 0]() mutable {
    invitationDialogs += dynamic_cast<CInviteDlg*>(g_DialogList.GetTop()) != nullptr;
    if (dynamic_cast<CInviteReturnDlg*>(g_DialogList.GetTop()) == nullptr) return false;
    return Panel().GetHeldCount() == 0 || ++shownFor > 10;
  }, [this, &asked] {
    asked = dynamic_cast<CInviteReturnDlg*>(g_DialogList.GetTop())->PeerName();
    EXPECT_EQ(Panel().GetHeldCount(), 0u) << "the strangers are answered under it";
    Press(g_DialogList.GetTop(), CInviteReturnDlg::IDC_CANCEL);
  });
  When("the friend refused", Net([this] {
    for (const nettest::Datagram& d : m_Friend.Received())
      if (d.bytes.size() >= 2 && NetMsgType(d.bytes.data()) == QEM_TRADE_REFUSE) return g_DialogList.GetTop() == m_pBoard.get();
    return false;
  }));
  RunScript();
  ASSERT_FALSE(m_bEnded);
  EXPECT_EQ(asked, "tester2");
  EXPECT_EQ(invitationDialogs, 0);
  EXPECT_EQ(Panel().GetHeldBytes(), 0u);
}

// The friend's trade request, acknowledged by the game, waits behind a screen that
// covers the board; then 8 links from 4 addresses other than the friend's send
// requests in the friend's id and name, 1.8 MB of them, more than the panel holds
// back. Each is a stranger's whatever it claims: the claims give way, never the
// friend's request, and their links are closed for their silence as any stranger's
// are. Once the board shows, the friend's answer dialog opens and the friend hears
// the player's answer.
TEST_F(HostilePeers, AFriendsRequestHeldBehindAScreenOutlastsLinksClaimingTheFriend) {
  LogIn();
  if (HasFatalFailure()) return;
  const SOCKADDR_IN at = ListenForLinks();
  C_DXDialog screen;
  g_DialogList.Push(&screen, FALSE);
  const WORD sequence = m_Friend.SendMessage(m_Game, TradeRequestIn(2, "tester2"));
  ASSERT_TRUE(m_Friend.WaitForAck(sequence));
  When("the request held", Net([this] { return Panel().GetHeldCount() == 1; }));
  RunScript();
  // Within what one link may have on its way to the window.
  constexpr std::size_t kPerLink = CNetLink::kMostHeldBytes / kLargestMessage - 1;
  static constexpr const char* kHosts[] = {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
  std::vector<std::unique_ptr<nettest::TcpConnector>> claims;
  for (const char* host : kHosts)
    for (std::size_t i = 0; i < CTCPServer::kMostLinksPerAddress; ++i) claims.push_back(LinkFrom(host, at));
  ASSERT_GT(claims.size() * kPerLink * kLargestMessage, 3 * CChatInterface::kMostHeldBytes / 2);
  // Each link's record request behind its requests is answered once they are taken.
  for (const auto& claim : claims) {
    for (std::size_t i = 0; i < kPerLink; ++i) claim->Send(0, TradeRequestIn(2, "tester2", kLargestMessage));
    claim->Send(0, nettest::Message(QEM_FIGHT_RECORDREQUEST));
  }
  std::size_t mostHeldBytes = 0;
  When("every claim taken", Net([this, &claims, &mostHeldBytes] {
    mostHeldBytes = std::max(mostHeldBytes, Panel().GetHeldBytes());
    for (const auto& claim : claims)
      if (LinkCountOf(claim->Received(0), QEM_FIGHT_RECORD) == 0) return false;
    return true;
  }), [] { plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs + 10000); });
  When("the claims' links closed for their silence", Net([&claims] {
    for (const auto& claim : claims)
      if (!claim->PeerClosed(0)) return false;
    return true;
  }));
  When("what they held freed", Net([this] { return Backlog() == 1; }));
  RunScript();
  EXPECT_LE(mostHeldBytes, CChatInterface::kMostHeldBytes);
  EXPECT_GE(RunLogLimitedCount("online held bytes full"), 1u);
  std::string asked;
  Do("the board shows again", [&screen] { g_DialogList.Remove(&screen); });
  RefuseTheFriendInItsAnswerDialog(asked);
  RunScript();
  ASSERT_FALSE(m_bEnded);
  EXPECT_EQ(asked, "tester2");
  EXPECT_EQ(Panel().GetHeldBytes(), 0u);
}

// The player is busy (a stranger's invitation shows) when the friend's trade
// request comes: it waits in the friend's row. Then links ask in the friend's
// stead, each a claim the friend's address and name do not both bear out: from
// another address in the friend's id and name, from the friend's address in the
// friend's id with another name, and in another id with the friend's name. Each is
// refused over its link and the friend's request stays in the row: opened from
// it, the answer dialog's Cancel goes to the friend.
TEST_F(HostilePeers, LinksClaimingTheFriendLeaveTheFriendsRequestInItsRow) {
  LogIn();
  if (HasFatalFailure()) return;
  const SOCKADDR_IN at = ListenForLinks();
  nettest::PlayerPeerDouble stranger(77, "visitor");
  QEMGAMEMSG_Sender invite;
  invite.type = QEM_TRADE_INVITE;
  invite.sender.userId = stranger.Id();
  std::snprintf(invite.sender.name, sizeof(invite.sender.name), "visitor");
  stranger.SendMessage(m_Game, invite.Write());
  When("the stranger's invitation", Net([] { return Top<CInviteDlg>() != nullptr; }),
       [this] { m_Friend.SendMessage(m_Game, TradeRequestIn(2, "tester2")); });
  When("the friend's request in its row", Net([this] { return FriendRow(2)->GetPendingCount() == 1; }));
  struct Claim {
    const char* from;
    DWORD id;
    const char* name;
  };
  static constexpr Claim kClaims[] = {
      {"127.0.0.3", 2, "tester2"}, {"127.0.0.1", 2, "tester9"}, {"127.0.0.1", 9, "tester2"}};
  std::vector<std::unique_ptr<nettest::TcpConnector>> links;
  for (const Claim& claim : kClaims) {
    const std::string what = std::string(claim.from) + " as " + std::to_string(claim.id) + " " + claim.name;
    Do("a link asks as " + what, [&links, &claim, &at] {
      links.push_back(LinkFrom(claim.from, at));
      links.back()->Send(0, TradeRequestIn(claim.id, claim.name));
    });
    When("refused over its link: " + what,
         Net([&links] { return LinkCountOf(links.back()->Received(0), QEM_TRADE_REFUSE) == 1; }), [this, what] {
           ASSERT_NE(FriendRow(2), nullptr);
           EXPECT_EQ(FriendRow(2)->GetPendingCount(), 1) << what;
           EXPECT_EQ(FriendRow(2)->GetLink(1), kNoNetLink) << what << " took the friend's place";
         });
  }
  When("the stranger refused", [] { return Top<CInviteDlg>() != nullptr; },
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_REFUSE); });
  When("the board", [this] { return g_DialogList.GetTop() == m_pBoard.get(); },
       [this] { Panel().GetFriendList().OnItemClick(Panel().GetFriendList().FindRow(2)); });
  std::string asked;
  RefuseTheFriendInItsAnswerDialog(asked);
  RunScript();
  ASSERT_FALSE(m_bEnded);
  EXPECT_EQ(asked, "tester2");
}

// 50,000 records too short for their type come while the window is inactive. At
// most kMostQueued wait (the oldest from outside dropped, and one line says so, but
// never the program's own), the run log grows by a few lines, and once active again
// the game hears its friend at once.
TEST_F(HostilePeers, FiftyThousandBadRecordsKeepTheBacklogAndTheRunLogSmall) {
  LogIn();
  if (HasFatalFailure()) return;
  m_pDriver->LoseFocus();
  m_pDriver->RunFrame();
  const std::uintmax_t logBefore = RunLogSize();
  const std::vector<BYTE> tooShort = nettest::Message(QEM_FIGHT_INVITEREFUSE);
  // A record of the program's own (one no tally counts, as a failure report or a
  // closed notice), among the first of the flood.
  const std::vector<BYTE> failed = nettest::Message(QEM_FIGHT_INVITEREFUSE);
  Post(tooShort, nettest::Loopback(nettest::kPlayerHost, 4000), 10);
  const BYTE* own = Post(failed, nettest::Loopback(nettest::kPlayerHost, 4000), 1, true);
  Post(tooShort, nettest::Loopback(nettest::kPlayerHost, 4000), 50000 - 10);
  std::size_t most = 0;
  for (int i = 0; i < 500 && plat::MainThreadQueue().Size() > 0; ++i) {
    m_pDriver->RunFrame();
    most = std::max(most, Panel().GetQueue().size() + Panel().GetHeldCount());
  }
  EXPECT_EQ(plat::MainThreadQueue().Size(), 0u) << "the window takes every record while inactive";
  EXPECT_LE(most, CChatInterface::kMostQueued);
  EXPECT_EQ(most, CChatInterface::kMostQueued) << "the oldest made room";
  EXPECT_EQ(Panel().GetQueue().front().record != 0 &&
                reinterpret_cast<const NET_PACKET*>(Panel().GetQueue().front().record)->pMsg == own,
            true)
      << "the program's own record is the oldest left: none from outside came before it";
  m_pDriver->GainFocus();
  m_pDriver->RunFrames(2);
  ExpectFriendHeardWithinASecond();
  EXPECT_TRUE(Panel().GetQueue().empty());
  const std::uintmax_t grown = RunLogSize() - logBefore;
  EXPECT_LE(grown, 2000u) << "a few lines, not one a record";
  std::ifstream in(Folder() + "/RunLog.txt", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The window's queue of posted records and the panel's queue each say once how
  // many they dropped: together the oldest of the flood beyond kMostQueued, and any record the
  // server double sent meanwhile that came in among them.
  const std::string panelSaid =
      " online messages dropped: more than " + std::to_string(CChatInterface::kMostQueued) + " were waiting";
  const std::size_t at = log.find(panelSaid);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(panelSaid, at + 1), std::string::npos) << "one line";
  const std::size_t lineStart = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
  unsigned long dropped = std::stoul(log.substr(lineStart, at - lineStart));
  const std::string windowSaid = "Online records posted to the window: ";
  if (const std::size_t w = log.find(windowSaid); w != std::string::npos) {
    EXPECT_EQ(log.find(windowSaid, w + 1), std::string::npos) << "one line";
    dropped += std::stoul(log.substr(w + windowSaid.size()));
  }
  EXPECT_GE(dropped, 50000u - CChatInterface::kMostQueued) << log;
  EXPECT_LE(dropped, 50000u - CChatInterface::kMostQueued + 10) << log;
}

// The window is inactive while the friend logs in: once active again the friend
// is online at its address, and a fight and a trade invitation reach it.
TEST_F(HostilePeers, AFriendWhoLoggedInWhileTheWindowWasInactiveIsOnlineAfter) {
  LogIn(false);
  if (HasFatalFailure()) return;
  ASSERT_EQ(FriendRow(2), nullptr) << "the pages list friends online";
  m_pDriver->LoseFocus();
  m_pDriver->RunFrame();
  FriendLogsIn();
  // The server's word that the friend is online has come meanwhile.
  ASSERT_TRUE(nettest::Eventually([this] {
    m_pDriver->RunFrame();
    return plat::MainThreadQueue().Size() == 0 && !Panel().GetQueue().empty();
  }));
  m_pDriver->GainFocus();
  When("online", Net([this] { return FriendRow(2) != nullptr && FriendRow(2)->IsOnline() != 0; }));
  RunScript();
  ASSERT_NE(FriendRow(2), nullptr);
  ASSERT_TRUE(FriendRow(2)->IsOnline());
  EXPECT_TRUE(plat::SameSockAddr(FriendRow(2)->GetAddress(), m_Friend.Address()));
  for (int entry : {1112, 1113}) {
    SCOPED_TRACE(entry);
    Do("the menu's entry", [this, entry] {
      Panel().GetFriendList().RunMenuResult(entry, Panel().GetFriendList().FindRow(2));
    });
    When("the box", [] { return TopBox() != nullptr; }, [] { TopBox()->EndDialog(CDXMessageBox::ID_OK); });
    RunScript();
  }
  std::vector<SHORT> types;
  for (const nettest::Datagram& d : m_Friend.Received())
    if (d.bytes.size() >= 2) types.push_back(static_cast<SHORT>(d.bytes[0] | d.bytes[1] << 8));
  EXPECT_NE(std::find(types.begin(), types.end(), QEM_FIGHT_INVITE), types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), QEM_TRADE_INVITE), types.end());
}

// 60 links that send half a message: at most a few stay open and the rest are
// closed at once; after 30 seconds the ones left are closed too, and a player's
// link is then taken and answered.
TEST_F(HostilePeers, HalfOpenLinksAreRefusedBeyondAFewAndClosedAfterThirtySeconds) {
  LogIn();
  if (HasFatalFailure()) return;
  GetNetSettings().nDirectLinkPort = 0;
  GetNetSettings().dwAgingWakeMs = 20;
  CTCPServer& server = Panel().GetNetManager()->GetTCPServer();
  ASSERT_TRUE(server.Listen(g_hMainWnd));
  const SOCKADDR_IN at = nettest::Loopback(nettest::kPlayerHost, server.GetListenPort());
  const std::vector<BYTE> half = {0x0D, 0x04, 40, 0};  // the first half of a header
  std::vector<plat::OwnedSocket> links;
  const auto isClosed = [](const plat::OwnedSocket& s) {
    BYTE b[16];
    return plat::Recv(s.Get(), b, sizeof b) != plat::kSocketWouldBlock;
  };
  for (int i = 0; i < 60; ++i) {
    links.emplace_back(plat::CreateTcpSocket());
    ASSERT_TRUE(plat::ConnectSocket(links.back().Get(), at, 3000));
    plat::Send(links.back().Get(), half.data(), static_cast<int>(half.size()));
    // Beyond the address's few, the next comes once the server has closed this one,
    // however slowly its thread runs: the listening backlog is short.
    if (i >= static_cast<int>(CTCPServer::kMostLinksPerAddress))
      ASSERT_TRUE(nettest::Eventually([&] { return isClosed(links.back()); })) << i;
  }
  const auto closedCount = [&links, &isClosed] {
    int closed = 0;
    for (const plat::OwnedSocket& s : links) closed += isClosed(s) ? 1 : 0;
    return closed;
  };
  // Closed sockets stay readable: each count sees every close so far.
  ASSERT_TRUE(nettest::Eventually([&] { return closedCount() >= 60 - static_cast<int>(CTCPServer::kMostLinksPerAddress); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(closedCount(), 60 - static_cast<int>(CTCPServer::kMostLinksPerAddress)) << "two from one address stay open for now";
  plat::AdvanceVirtualClock(CTCPServer::kMessageLimitMs);
  EXPECT_TRUE(nettest::Eventually([&] { return closedCount() == 60; })) << "stale links are closed";

  // A player's link: its record request is answered on it.
  plat::OwnedSocket player(plat::CreateTcpSocket());
  ASSERT_TRUE(plat::ConnectSocket(player.Get(), at, 3000));
  const std::vector<BYTE> request = nettest::Message(QEM_FIGHT_RECORDREQUEST);
  plat::Send(player.Get(), request.data(), static_cast<int>(request.size()));
  std::vector<BYTE> answer;
  When("the answer", Net([&] {
    BYTE b[256];
    const int n = plat::Recv(player.Get(), b, sizeof b);
    if (n > 0) answer.insert(answer.end(), b, b + n);
    return answer.size() >= 2;
  }));
  RunScript();
  ASSERT_GE(answer.size(), 2u);
  EXPECT_EQ(answer[0] | answer[1] << 8, QEM_FIGHT_RECORD);
}

}  // namespace
