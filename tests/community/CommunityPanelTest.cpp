// The community panel on a test board in the headless driver: "Login.dat", the
// login dialog against the community server double over loopback UDP, the friend
// pages and online records, the queue under another screen, the forced logout,
// the left menu, the own profile and a stranger's message from a player double.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

#include "CommunityScript.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "engine/ProgramFolder.h"
#include "community/ChatInterface.h"
#include "community/ChangePassWordDlg.h"
#include "community/ForgetPassWordDlg.h"
#include "community/ChatMenus.h"
#include "community/ChatSystemDlg.h"
#include "community/LoginDlg.h"
#include "community/SelfInfoDlg.h"
#include "community/HistoryDlg.h"
#include "community/InviteDlg.h"
#include "community/SendMsgDlg.h"
#include "community/UserInfoDlg.h"
#include "engine/IniFile.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DXListBox.h"
#include "engine/IME.h"
#include "engine/RunLog.h"
#include "fixtures/CommunityFiles.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Sync.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/ResourceTexts.h"
#include "support/ScreenReader.h"
#include "engine/DirectDraw.h"
#include "platform/Surface.h"
#include "support/TempDir.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/NoResolver.h"
#include "support/net/ServerDoubles.h"
#include "ui/DXMessageBox.h"

namespace {

using nettest::CommunityServerDouble;

// A message as the transport delivers it on the UDP channel.
NET_PACKET* Delivered(const std::vector<BYTE>& bytes, const SOCKADDR_IN* from = nullptr) {
  auto* record = new NET_PACKET;
  record->pMsg = CopyNetMessage(bytes.data());
  if (from) {
    record->addr = *from;
    record->nAddrLen = sizeof(SOCKADDR_IN);
  }
  return record;
}

std::vector<BYTE> FriendPage(LONG total, LONG first, int entries, DWORD firstId) {
  QEMMSG_LOGIN_OnlineFriendPage page;
  page.total = total;
  page.first = first;
  for (int i = 0; i < entries; ++i) {
    QEMMSG_SENDER s;
    s.userId = firstId + static_cast<DWORD>(i);
    std::snprintf(s.name, sizeof(s.name), "f%u", s.userId);
    page.friends.push_back(s);
  }
  return page.Write();
}

std::vector<BYTE> OnlineRecord(DWORD id, WORD port) {
  QEMGAMEMSG_LOGIN_OnlineFriend r;
  r.buddy.userId = id;
  std::snprintf(r.buddy.name, sizeof(r.buddy.name), "p%u", id);
  r.buddy.attribute = 4;
  r.addr = nettest::Loopback(nettest::kPlayerHost, port);
  return r.Write();
}

class CommunityPanel : public ::testing::Test, public ScriptedPanelRig, public CommunitySuite<CommunityPanel> {
 protected:
  CommunityPanel() : ScriptedPanelRig(4000) {}

  static void SetUpTestSuite() {
    std::vector<nettest::DoubleAccount> accounts = TwoFriendAccounts();
    accounts[1].question = "first pet";
    accounts[1].answer = "rexanswer";
    OpenSuite(std::move(accounts), {fixtures::WriteCommunityArt});
  }
  static void TearDownTestSuite() { CloseSuite(); }

  void SetUp() override {
    ASSERT_TRUE(EnterRigFolder(Folder()));
    plat::RemoveFile("Login.dat");
    // No conversation history of an earlier test: the server's profile answers
    // rename rows while a test runs, so a test cannot tell which file it reads.
    std::error_code noHistory;
    std::filesystem::remove_all(Folder() + "/NetChatData", noHistory);
    ASSERT_TRUE(s_pServer->WriteServerDat(Folder() + "/server.dat"));
    s_pServer->SetMode(CommunityServerDouble::Mode::Answer);
    s_pServer->SetPassword(1, "secret1");
    s_pServer->SetPassword(2, "secret2");
    s_pServer->ClearReceived();
    g_RunLogFile.Open((Folder() + "/RunLog.txt").c_str(), TRUE);
    ResetRunLogLimits();  // every kind's first line reaches this test's log
    support::SetResStrings(fixtures::CommunityTexts());
    ShownMessages().clear();
    ASSERT_EQ(StartPanelRig([this] { BeforeFrame(); }), 1);
  }

  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    StopPanel();
    StopBoardRig();
    ResetNetSettings();
    support::ClearResStrings();
    g_RunLogFile.Open("", FALSE);
    LeaveRigFolder();
  }

  static std::string Folder() { return s_pFolder->Path(); }
  CChatInterface& Panel() { return *m_pPanel; }


  // --- The script (its steps are the rig's); message boxes are answered by a rule.
  // The boxes asked for (a box whose picture the folder lacks answers at once).
  void SeeFrame() override {
    while (m_nBoxesSeen < ShownMessages().size()) {
      m_Boxes.push_back(ShownMessages()[m_nBoxesSeen++].text);
      m_BoxTimes.push_back(plat::GetTickCount());
    }
  }

  CLoginDlg* LoginDlg() { return dynamic_cast<CLoginDlg*>(g_DialogList.GetTop()); }
  // Types into the login dialog's two fields and presses Enter.
  void LogInWith(const std::string& name, const std::string& password) {
    When("the login dialog", [this] { return LoginDlg() != nullptr; }, [this, name, password] {
      LoginDlg()->GetNameBox().GetEdit().SetText(name.c_str());
      LoginDlg()->GetPasswordEdit().SetText(password.c_str());
      Key(DIK_RETURN);
    });
  }
  // Logged in as tester1 through the dialog.
  void LogIn() {
    Panel().m_bNoAutoLogin = 0;
    Do("prompt", [this] { Panel().PromptLogin(); });
    LogInWith("tester1", "secret1");
    When("logged in", Net([this] { return !Panel().IsLoggedOut(); }));
    RunScript();
    ASSERT_FALSE(Panel().IsLoggedOut());
    m_Boxes.clear();
    m_BoxTimes.clear();
  }
  // The server's own messages come from its address unless the test names another.
  void Deliver(const std::vector<BYTE>& bytes, const SOCKADDR_IN* from = nullptr) {
    const SOCKADDR_IN server = Panel().GetNetManager()->GetServerAddress();
    if (from == nullptr && bytes.size() >= 2 && CNetManager::IsServerMessageType(NetMsgType(bytes.data()))) from = &server;
    UINT msg = MSG_NET;
    WPARAM w = NET_CHANNEL_UDP;
    LPARAM l = reinterpret_cast<LPARAM>(Delivered(bytes, from));
    m_pBoard->WindowProc(&msg, &w, &l);
  }
  std::string RunLog() const {
    std::ifstream in(Folder() + "/RunLog.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::size_t m_nBoxesSeen = 0;
  std::vector<std::string> m_Boxes;
  std::vector<DWORD> m_BoxTimes;
};

// ---------------------------------------------------------------------------
// "Login.dat"

TEST_F(CommunityPanel, LoginDataKeepsDefaultsOfMissingFieldsAndDropsNamesBeyondTheFile) {
  using fixtures::LoginDatFields;
  const std::vector<std::uint8_t> whole =
      fixtures::LoginDatBytes({.names = {"alpha", "beta"}, .noAutoLogin = 0, .showOnlineOnly = 1, .loginNotify = 0,
                               .popupMessage = 1, .chatSound = 0});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> names;
    int noAuto, showOnline, notify, popup, sound;
  };
  const std::vector<Case> cases = {
      {"whole", whole, {"alpha", "beta"}, 0, 1, 0, 1, 0},
      {"cut after the names", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 8 + 6 + 5), {"alpha", "beta"},
       0, 0, 1, 0, 1},
      {"cut inside a name", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 8 + 3), {}, 0, 0, 1, 0, 1},
      {"count beyond the file", fixtures::LoginDatBytes({.names = {"a"}, .noAutoLogin = 0, .count = 1000}), {}, 0, 0,
       1, 0, 1},
      {"negative count", fixtures::LoginDatBytes({.names = {"a"}, .noAutoLogin = 0, .count = -5 & 0x7FFFFFFF}), {}, 0,
       0, 1, 0, 1},
      {"three bytes", {1, 0, 0}, {}, 1, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LOGIN_DATA data;
    data.accounts = {"old"};
    ReadLoginData(c.bytes.data(), c.bytes.size(), data);
    EXPECT_EQ(data.accounts, c.names);
    EXPECT_EQ(data.bNoAutoLogin, c.noAuto);
    EXPECT_EQ(data.bShowOnlineOnly, c.showOnline);
    EXPECT_EQ(data.bLoginNotify, c.notify);
    EXPECT_EQ(data.bPopupMessage, c.popup);
    EXPECT_EQ(data.bChatSound, c.sound);
  }
  // The writer lays out what the game's reader takes.
  LOGIN_DATA data;
  data.accounts = {"alpha", "beta"};
  data.bNoAutoLogin = 0;
  data.bShowOnlineOnly = 1;
  data.bLoginNotify = 0;
  data.bPopupMessage = 1;
  data.bChatSound = 0;
  EXPECT_EQ(WriteLoginData(data), whole);
}

TEST_F(CommunityPanel, RememberingKeepsTenNamesMostRecentFirstAndRewritesTheFileWhole) {
  // A longer old file: nothing of its tail may stay.
  std::ofstream(Folder() + "/Login.dat", std::ios::binary) << std::string(300, 'x');
  for (int i = 1; i <= 11; ++i) Panel().RememberAccount("name" + std::to_string(i), "pw", 1);
  ASSERT_EQ(Panel().m_astrAccounts.size(), 10u);
  EXPECT_EQ(Panel().m_astrAccounts.front(), "name11");
  EXPECT_EQ(Panel().m_astrAccounts.back(), "name2") << "the eleventh name drops the oldest";
  Panel().RememberAccount("name5", "", 0);
  EXPECT_EQ(Panel().m_astrAccounts.front(), "name5");
  EXPECT_EQ(std::count(Panel().m_astrAccounts.begin(), Panel().m_astrAccounts.end(), "name5"), 1);
  LOGIN_DATA expected;
  expected.accounts = Panel().m_astrAccounts;
  expected.bNoAutoLogin = 0;
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(plat::ReadWholeFile("Login.dat", file));
  EXPECT_EQ(file, WriteLoginData(expected));
  EXPECT_EQ(RunLog().find("pw"), std::string::npos);
  // A new panel reads it back.
  CChatInterface other;
  other.LoadLoginData();
  EXPECT_EQ(other.m_astrAccounts, Panel().m_astrAccounts);
  EXPECT_EQ(other.m_bNoAutoLogin, 0);
  g_NetState.m_pNetManager = Panel().GetNetManager();
}

// What the transport posted to the window and the window had not taken when the panel
// goes is freed with it (the leak checker would see a record left), and the window's
// other messages stay queued.
TEST_F(CommunityPanel, DeliveriesNotYetTakenGoWithThePanelAndOtherMessagesStay) {
  constexpr UINT kOther = WM_USER + 77;
  {
    CChatInterface other;
    plat::MainThreadQueue().Post(nullptr, kOther, 1, 2);
    plat::MainThreadQueue().Post(nullptr, MSG_NET, NET_CHANNEL_UDP,
                                 reinterpret_cast<LPARAM>(Delivered(FriendPage(1, 0, 1, 100))));
  }
  g_NetState.m_pNetManager = Panel().GetNetManager();
  EXPECT_TRUE(plat::MainThreadQueue().TakeAll(MSG_NET).empty());
  EXPECT_EQ(plat::MainThreadQueue().TakeAll(kOther).size(), 1u);
}

// ---------------------------------------------------------------------------
// Login

TEST_F(CommunityPanel, AnEmptyNameShowsTwoMessagesAndSendsNothing) {
  Panel().m_bNoAutoLogin = 0;
  Do("prompt", [this] { Panel().PromptLogin(); });
  LogInWith("", "secret1");
  When("both boxes", [this] { return m_Boxes.size() == 2; }, [this] { Key(DIK_ESCAPE); });
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(142), fixtures::CommunityText(143)}));
  EXPECT_EQ(s_pServer->CountOf(QEM_LOGIN_SELFLOGIN), 0u);
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get()) << "Escape cancels";
  EXPECT_TRUE(Panel().IsLoggedOut());
}

TEST_F(CommunityPanel, ALoginSendsNameAndPasswordAndTheAnswerLogsIn) {
  Panel().m_bNoAutoLogin = 0;
  Do("prompt", [this] { Panel().PromptLogin(); });
  LogInWith("tester1", "secret1");
  When("logged in", Net([this] { return !Panel().IsLoggedOut(); }));
  RunScript();
  ASSERT_EQ(s_pServer->CountOf(QEM_LOGIN_SELFLOGIN), 1u);
  const std::vector<BYTE> login = s_pServer->Received().front().bytes;
  ASSERT_EQ(login.size(), 54u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&login[30])), "tester1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&login[41])), "secret1");
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(681)}));
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
  EXPECT_EQ(Panel().m_OwnProfile.userId, 1u);
  LOGIN_DATA data;
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(plat::ReadWholeFile("Login.dat", file));
  ReadLoginData(file.data(), file.size(), data);
  ASSERT_FALSE(data.accounts.empty());
  EXPECT_EQ(data.accounts.front(), "tester1");
  EXPECT_EQ(data.bNoAutoLogin, 0);
  EXPECT_EQ(RunLog().find("secret1"), std::string::npos) << "the password is never logged";
}

TEST_F(CommunityPanel, ARefusalShowsItsMessageAndSilenceAsksToRetryAfterFiveSecondsOfFrames) {
  s_pServer->SetMode(CommunityServerDouble::Mode::Refuse);
  Panel().m_bNoAutoLogin = 0;
  Do("prompt", [this] { Panel().PromptLogin(); });
  LogInWith("tester1", "wrong");
  // The answer comes over the network in real time, while the dialog's 5 s of frames run.
  When("refused", Net([this] { return m_Boxes.size() == 1; }),
       [] { s_pServer->SetMode(CommunityServerDouble::Mode::Silent); });
  DWORD sentAt = 0;
  When("the dialog again", [this] { return LoginDlg() != nullptr; }, [this, &sentAt] {
    sentAt = plat::GetTickCount();
    Key(DIK_RETURN);
  });
  // The boxes answer at once: OK, and No to the retry.
  When("asked to retry", [this] { return m_Boxes.size() == 2; });
  When("the board again", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  ASSERT_EQ(m_Boxes.size(), 2u);
  EXPECT_EQ(m_Boxes[0], fixtures::CommunityText(144));
  EXPECT_EQ(m_Boxes[1], fixtures::CommunityText(680));
  const DWORD waited = m_BoxTimes[1] - sentAt;
  EXPECT_GE(waited, 4950u);
  EXPECT_LE(waited, 5100u) << "the dialog's timer runs twice a frame";
  EXPECT_TRUE(Panel().IsLoggedOut());
  EXPECT_FALSE(g_NetState.m_bConnecting.load()) << "No logs out";
}

TEST_F(CommunityPanel, AServerNameThatCannotBeResolvedFailsTheAttempt) {
  const nettest::NoResolver noNames;
  ASSERT_TRUE(fixtures::WriteServerDatFile(Folder() + "/server.dat", "no-such-host.invalid", "", 9797));
  Panel().m_bNoAutoLogin = 0;
  Do("prompt", [this] { Panel().PromptLogin(); });
  LogInWith("tester1", "secret1");
  When("failed", [this] { return m_Boxes.size() == 1; }, [this] { Key(DIK_ESCAPE); });
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(143)}));
  EXPECT_GE(nettest::NoResolver::Asked(), 1) << "the name was never asked: the failure came from elsewhere";
}

// ---------------------------------------------------------------------------
// Friends and online records

TEST_F(CommunityPanel, FriendPagesAreAskedUntilEveryPageCameAndEachIsAddedOnce) {
  Deliver(FriendPage(45, 0, 20, 100));
  m_pDriver->RunFrame();
  EXPECT_EQ(Panel().GetPages(), (std::vector<WORD>{45, 1, 2}));
  EXPECT_EQ(Panel().GetFriendList().GetItemCount(), 20);
  Deliver(FriendPage(45, 20, 20, 120));
  Deliver(FriendPage(45, 40, 5, 140));
  Deliver(FriendPage(45, 20, 20, 120));  // a page that came before
  m_pDriver->RunFrame();
  EXPECT_EQ(Panel().GetPages(), (std::vector<WORD>{45}));
  EXPECT_EQ(Panel().GetFriendList().GetItemCount(), 45);
  UINT timer = CChatInterface::TIMER_PAGES;
  Panel().OnTimer(&timer);
  EXPECT_TRUE(Panel().m_PageTimer.IsStopped()) << "every page came: no more requests";

  Panel().Logout();
  std::vector<BYTE> seven = FriendPage(7, 0, 8, 200);
  seven[16] = seven[17] = seven[18] = seven[19] = 0;  // the first entry has id 0
  Deliver(seven);
  m_pDriver->RunFrame();
  EXPECT_EQ(Panel().GetFriendList().GetItemCount(), 6) << "7 entries used, the one with id 0 skipped";
  EXPECT_EQ(Panel().GetFriendList().FindRow(207), -1) << "the eighth entry is beyond the total";

  // Totals the page words cannot hold are refused.
  Panel().Logout();
  Deliver(FriendPage(70000, 0, 1, 300));
  Deliver(FriendPage(-1, 0, 1, 300));
  m_pDriver->RunFrame();
  EXPECT_TRUE(Panel().GetPages().empty());
  EXPECT_EQ(Panel().GetFriendList().GetItemCount(), 0);
}

TEST_F(CommunityPanel, AnOnlineStrangerWaitsAndMovesToTheTopWithItsAddressOnceAFriend) {
  Deliver(FriendPage(2, 0, 2, 10));
  Deliver(OnlineRecord(99, 4321));
  Deliver(OnlineRecord(99, 4322));  // the same player again: one record
  m_pDriver->RunFrame();
  ASSERT_EQ(Panel().GetOnline().size(), 1u);
  EXPECT_EQ(plat::NetToHost16(Panel().GetOnline()[0].addr.sin_port), 4322);
  QEMMSG_SENDER entry;
  entry.userId = 99;
  Panel().AddFriendRow(entry, -1);
  EXPECT_TRUE(Panel().GetOnline().empty());
  CFriendListItem* top = Panel().GetFriendList().Row(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetUserId(), 99u);
  EXPECT_TRUE(top->IsOnline());
  EXPECT_EQ(plat::NetToHost16(top->GetAddress().sin_port), 4322);
  // Going offline: the row, and nothing for a player nobody knows.
  QEMMSG_UserId off;
  off.type = QEM_LOGIN_LOGOUT;
  off.userId = 99;
  Deliver(off.Write());
  off.userId = 12345;
  Deliver(off.Write());
  m_pDriver->RunFrame();
  EXPECT_FALSE(Panel().GetFriendList().Row(Panel().GetFriendList().FindRow(99))->IsOnline());
  EXPECT_EQ(Panel().GetFriendList().GetItemCount(), 3);
}

TEST_F(CommunityPanel, OnlineRecordsOfStrangersStopAtTheirCap) {
  for (DWORD id = 1; id <= CChatInterface::kMostOnline + 1; ++id) Deliver(OnlineRecord(1000 + id, 2000));
  // The pump takes what its time budget allows a frame: a slow machine needs more than one.
  for (int i = 0; i < 50 && !Panel().GetQueue().empty(); ++i) m_pDriver->RunFrame();
  EXPECT_EQ(Panel().GetOnline().size(), CChatInterface::kMostOnline);
  EXPECT_NE(RunLog().find("0x20D dropped"), std::string::npos);
  Deliver(OnlineRecord(1001, 2001));  // one already kept is still renewed
  m_pDriver->RunFrame();
  EXPECT_EQ(plat::NetToHost16(Panel().GetOnline()[0].addr.sin_port), 2001);
}

TEST_F(CommunityPanel, UnderAnotherScreenOnlyWhatOpensAWindowWaitsAndAForcedLogoutEndsTheSession) {
  C_DXDialog shop;
  g_DialogList.Push(&shop, FALSE);
  QEMCHATMSG chat;
  chat.senderId = 77;
  chat.receiverId = 1;
  chat.senderName = "visitor";
  chat.text = "hi";
  Deliver(OnlineRecord(50, 1000));
  Deliver(chat.Write());
  Deliver(OnlineRecord(51, 1001));
  m_pDriver->RunFrames(3);
  EXPECT_TRUE(Panel().GetQueue().empty()) << "taken while another screen is on top";
  ASSERT_EQ(Panel().GetOnline().size(), 2u);
  EXPECT_EQ(Panel().GetOnline()[0].buddy.userId, 50u) << "in the order they came";
  EXPECT_EQ(Panel().GetHeldCount(), 1u) << "a stranger's message opens its window only over the board";
  EXPECT_EQ(Panel().GetStrangerRowCount(), 0u);
  g_DialogList.Remove(&shop);
  When("the stranger's window", [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()) != nullptr; },
       [] { dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop())->EndDialog(CSendMsgDlg::IDC_CLOSE); });
  RunScript();
  EXPECT_EQ(Panel().GetHeldCount(), 0u);
  EXPECT_EQ(Panel().GetStrangerRowCount(), 1u);

  // Ignored while not logged in.
  Deliver(std::vector<BYTE>{0x13, 0x02, 8, 0, 0, 0, 0, 0});
  m_pDriver->RunFrame();
  EXPECT_TRUE(m_Boxes.empty());
  // Logged in: logs, logs out, tells the player, and the panel is small.
  Panel().m_bLoggedOut = 0;
  Panel().ShowPanel(1);
  EXPECT_EQ(Panel().GetPanelBack().m_bMirrored, 0) << "the large panel's background reads as drawn";
  g_NetState.m_bLoggedIn = TRUE;
  Do("forced logout", [this] { Deliver(std::vector<BYTE>{0x13, 0x02, 8, 0, 0, 0, 0, 0}); });
  When("told", [this] { return !m_Boxes.empty(); });
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(150)}));
  EXPECT_NE(RunLog().find(": Receive QEMMSG_LOGIN_SelfLogout"), std::string::npos);
  EXPECT_TRUE(Panel().IsLoggedOut());
  EXPECT_TRUE(Panel().IsSmallMode());
  EXPECT_TRUE(Panel().GetOnline().empty());
  EXPECT_FALSE(g_NetState.m_bLoggedIn.load());
}

TEST_F(CommunityPanel, TheLeftMenuOffersWhatTheLoginStateAllowsAndAClickOutsideEndsIt) {
  for (int loggedOut : {1, 0}) {
    SCOPED_TRACE(loggedOut ? "logged out" : "logged in");
    Panel().m_bLoggedOut = loggedOut;
    Do("menu", [this] { Panel().ShowLeftMenu(300, 300); });
    When("the menu", [] { return dynamic_cast<CMainLeftMenu*>(g_DialogList.GetTop()) != nullptr; }, [this, loggedOut] {
      auto* menu = dynamic_cast<CMainLeftMenu*>(g_DialogList.GetTop());
      EXPECT_EQ(menu->GetEntryCount(), loggedOut ? 2 : 3);
      EXPECT_EQ(menu->Entry(0).GetState() == C_DXButton::STATE_DISABLED, !loggedOut) << "1101";
      EXPECT_EQ(menu->Entry(1).GetState() == C_DXButton::STATE_DISABLED, loggedOut != 0) << "1103";
      Click(POINT{700, 100});
    });
    When("ended", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
    RunScript();
    EXPECT_EQ(Panel().IsLoggedOut(), loggedOut) << "the opener does nothing";
    EXPECT_EQ(g_nChatModal, 0);
  }
}

// The tip over the small bar: its whole caption inside its yellow box, however
// wide the caption is.
TEST_F(CommunityPanel, TheBarsTipShowsItsWholeCaptionInsideItsBox) {
  const POINT over{20, 140};  // on the small bar; the tip shows 20 pixels higher
  Do("over the bar", [this, over] { m_Player.Move(over); });
  When("the tip", Drawn(), [over] {
    const plat::Surface& screen = *g_lpDD->GetBackBuffer();
    const std::uint16_t yellow = screen.Format().FromColor(RGB(255, 255, 128));
    RECT box{800, 600, 0, 0};
    for (int y = over.y - 40; y < over.y; ++y)
      for (int x = over.x - 20; x < over.x + 200; ++x)
        if (screen.Row(y)[x] == yellow) {
          box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                     std::max<LONG>(box.bottom, y + 1)};
        }
    ASSERT_LT(box.left, box.right) << "the tip shows";
    EXPECT_EQ(box.top, over.y - 20);
    EXPECT_EQ(box.bottom - box.top, 16);
    EXPECT_GE(box.right - box.left, 70);
    EXPECT_TRUE(support::FindText(box, fixtures::CommunityText(679), {14, 700, RGB(0, 0, 0)}))
        << "the caption whole in the box";
  });
  RunScript();
}

// ---------------------------------------------------------------------------
// Own profile

TEST_F(CommunityPanel, TheOwnProfileChecksItsNumbersSendsTheChangeAndHearsTheAnswer) {
  LogIn();
  auto dlg = [] { return dynamic_cast<CSelfInfoDlg*>(g_DialogList.GetTop()); };
  const auto change = [dlg](const char* age, const char* icq) {
    dlg()->AgeEdit().SetText(age);
    dlg()->IcqEdit().SetText(icq);
    WPARAM w = CSelfInfoDlg::IDC_CHANGE;
    LPARAM l = 0;
    dlg()->OnCommand(&w, &l);
  };
  Do("open", [this] { Panel().ShowSelfInfoDlg(); });
  When("the dialog", [dlg] { return dlg() != nullptr; }, [change] { change("0", "1"); });
  When("age 0", [dlg] { return dlg() != nullptr; }, [change] { change("100", "1"); });
  When("age 100", [dlg] { return dlg() != nullptr; }, [change] { change("1", "4294967295"); });
  When("icq", [dlg] { return dlg() != nullptr; }, [dlg, change] {
    EXPECT_EQ(s_pServer->CountOf(QEM_LOGIN_SELFINFO), 0u) << "nothing sent for a bad number";
    dlg()->SetFace(6);
    change("99", "4294967294");
  });
  When("the board", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(1051), fixtures::CommunityText(1051),
                                               fixtures::CommunityText(1052), fixtures::CommunityText(162)}));
  ASSERT_EQ(s_pServer->CountOf(QEM_LOGIN_SELFINFO), 1u);
  std::vector<BYTE> sent;
  for (const auto& r : s_pServer->Received())
    if (r.Type() == QEM_LOGIN_SELFINFO) sent = r.bytes;
  ASSERT_GE(sent.size(), 300u);
  EXPECT_EQ(sent[8 + 15], 6);
  EXPECT_EQ(sent[8 + 106], 6);
  EXPECT_EQ(sent[8 + 288], 1);
  EXPECT_EQ(sent[8 + 104], 99);
  EXPECT_EQ(Panel().m_OwnProfile.age, 99) << "the accepted profile is the panel's";
  EXPECT_EQ(Panel().m_OwnProfile.icq, 4294967294u);

  // No answer: told after 5000 ms, the dialog stays.
  m_Boxes.clear();
  m_BoxTimes.clear();
  s_pServer->SetMode(CommunityServerDouble::Mode::Silent);
  DWORD sentAt = 0;
  Do("open again", [this] { Panel().ShowSelfInfoDlg(); });
  When("the dialog", [dlg] { return dlg() != nullptr; }, [&sentAt, change] {
    sentAt = plat::GetTickCount();
    change("1", "0");
  });
  When("told", [this] { return m_Boxes.size() == 1; });
  When("still open", [dlg] { return dlg() != nullptr; }, [dlg] {
    WPARAM w = CSelfInfoDlg::IDC_CLOSE;
    LPARAM l = 0;
    dlg()->OnCommand(&w, &l);
  });
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(163)}));
  ASSERT_EQ(m_BoxTimes.size(), 1u);
  EXPECT_GE(m_BoxTimes[0] - sentAt, 4950u) << "the panel's answer timer: 5000 ms of frames";
  EXPECT_LE(m_BoxTimes[0] - sentAt, 5100u);
  EXPECT_EQ(Panel().m_OwnProfile.age, 99) << "an unanswered change leaves the profile";
}

// The own profile's sex list as a player meets it: clicked open it lies over the
// star sign below it, highlighting on the list's grey; Down chooses the next
// entry and closes the list at once, and the change is sent only when the player
// asks for it.
TEST_F(CommunityPanel, TheOwnProfilesSexListChoosesAtADownKey) {
  LogIn();
  auto dlg = [] { return dynamic_cast<CSelfInfoDlg*>(g_DialogList.GetTop()); };
  const auto middle = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  Do("open", [this] { Panel().ShowSelfInfoDlg(); });
  When("the dialog", [dlg] { return dlg() != nullptr; }, [this, dlg, middle] {
    EXPECT_EQ(dlg()->GenderBox().GetCurSel(), 0);
    Click(middle(*dlg()->GenderBox().GetButton()->GetRect()));
  });
  When("the list open", [dlg] { return dlg()->GenderBox().IsDropped(); }, [this, dlg] {
    C_DXListBox& list = *dlg()->GenderBox().GetList();
    RECT over{};
    EXPECT_TRUE(IntersectRect(&over, list.GetRect(), dlg()->StarSignBox().GetRect())) << "it lies over the star sign";
    COLORREF back = 0;
    list.GetRow(0)->GetColors(nullptr, &back, nullptr);
    EXPECT_EQ(back, 0x898989u) << "a highlighted entry lies on the list's grey";
    Key(DIK_DOWN);
  });
  When("chosen", [dlg] { return !dlg()->GenderBox().IsDropped(); }, [dlg] {
    EXPECT_EQ(dlg()->GenderBox().GetCurSel(), 1);
    EXPECT_EQ(dlg()->GenderBox().GetEdit().GetText(), dlg()->GenderBox().GetLBText(1));
    EXPECT_EQ(s_pServer->CountOf(QEM_LOGIN_SELFINFO), 0u) << "nothing sent yet";
    WPARAM w = CSelfInfoDlg::IDC_CLOSE;
    LPARAM l = 0;
    dlg()->OnCommand(&w, &l);
  });
  RunScript();
}

// ---------------------------------------------------------------------------
// A stranger's message

TEST_F(CommunityPanel, AStrangersMessageGetsARowOfItsOwnThatTheLogoutFrees) {
  LogIn();
  nettest::PlayerPeerDouble stranger(77, "visitor");
  const SOCKADDR_IN game = s_pServer->AddressOf(1);
  const WORD sequence = stranger.SendChat(game, 1, "hello there");
  bool opened = false;
  When("the message window at once", Net([] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()) != nullptr; }),
       [this, &opened] {
         opened = true;
         EXPECT_EQ(Panel().GetStrangerRowCount(), 1u);
         dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop())->EndDialog(CSendMsgDlg::IDC_CLOSE);
       });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(stranger.WaitForAck(sequence));
  EXPECT_EQ(Panel().GetFriendList().FindRow(77), -1) << "the stranger's row is not listed";
  EXPECT_TRUE(Panel().GetUnread().empty()) << "read in the window, the message no longer blinks";
  Panel().Logout();
  EXPECT_EQ(Panel().GetStrangerRowCount(), 0u);
  EXPECT_TRUE(Panel().GetUnread().empty());
}

// The message window's header keeps its three boxes whatever their texts: a sender's
// name wider than its box is cut at the box's edge and the date stays in its own.
TEST_F(CommunityPanel, TheMessageWindowsHeaderCaptionsKeepTheirBoxes) {
  LogIn();
  nettest::PlayerPeerDouble stranger(77, "WWWWWWWWWW");
  stranger.SendChat(s_pServer->AddressOf(1), 1, "hello there");
  const auto window = [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()); };
  When("the message window", Net([window] { return window() != nullptr; }));
  When("drawn", Drawn(), [window] {
    CSendMsgDlg& dlg = *window();
    const int X = dlg.Background().GetX(), Y = dlg.Background().GetY();
    ASSERT_GT(dlg.NameText().CalcTextSize("WWWWWWWWWW", 0, 0).cx, 60) << "the name is wider than its box";
    const struct {
      const char* what;
      C_DXStaticText& label;
      int x, width;
    } boxes[] = {{"title", dlg.Title(), 16, 36}, {"name", dlg.NameText(), 52, 60}, {"date", dlg.DateText(), 126, 155}};
    for (const auto& box : boxes) {
      SCOPED_TRACE(box.what);
      const RECT place{X + box.x, Y + 10, X + box.x + box.width, Y + 22};
      EXPECT_TRUE(EqualRect(box.label.GetRect(), &place));
    }
    const auto date = support::FindText(RECT{X, Y + 6, X + 400, Y + 26}, "2026/05/09 14:07:00", {12, 400, RGB(206, 245, 255)});
    ASSERT_TRUE(date);
    EXPECT_GE(date->left, X + 126) << "drawn in its own box";
    EXPECT_LE(date->right, X + 126 + 155);
    dlg.EndDialog(CSendMsgDlg::IDC_CLOSE);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
}

// ---------------------------------------------------------------------------
// The friend list

// A friend's row in the list, online or not; the row's index changes as the list
// sorts, its id does not.
CFriendListItem& AddFriend(CChatInterface& panel, DWORD id, bool online, BYTE face = 1) {
  QEMMSG_SENDER entry;
  entry.userId = id;
  std::snprintf(entry.name, sizeof(entry.name), "f%u", id);
  entry.attribute = face;
  panel.AddFriendRow(entry, -1);
  CFriendListBox& list = panel.GetFriendList();
  if (online) list.UpdateOnline(id, 1, nullptr);
  return *list.Row(list.FindRow(id));
}

std::vector<DWORD> ListedIds(CFriendListBox& list) {
  std::vector<DWORD> ids;
  for (int i = 0; i < list.GetItemCount(); ++i) ids.push_back(list.Row(i)->GetUserId());
  return ids;
}

std::vector<BYTE> ChatFrom(DWORD sender, const std::string& text) {
  QEMCHATMSG chat;
  chat.senderId = sender;
  chat.receiverId = 1;
  chat.senderName = "s" + std::to_string(sender);
  chat.receiverName = "tester1";
  chat.dateTime = "2026/05/09 14:07:00";
  chat.text = text;
  return chat.Write();
}

// Rows 10 and 11 online, 12 offline, 13 online with a trade invitation and 14
// online with a message; each case clicks rows (one click a frame) and sees what
// opens: the message window, a pending dialog, or a row's menu (ended by a click
// outside) after the list's wait or at once. The panel is open already, or the
// player opens it with "+" a frame before the clicks: the first click acts as any
// other. Only a click that comes with the press of "+" itself is not the list's.
TEST_F(CommunityPanel, AClickOnARowOpensWhatItHoldsAndTheMenuWaitsForASecondClick) {
  enum Opened { kOpen, kPlusBefore, kPlusSamePress };
  struct Case {
    const char* what;
    std::vector<DWORD> clicks;
    Opened how;                 // how the panel came open
    DWORD menuRow;              // the row whose menu opens (0: none)
    bool menuAtOnce;            // without the list's wait
    std::string opened;         // the window it opens ("" none)
  };
  const std::vector<Case> cases = {
      {"two clicks on one online row", {10, 10}, kOpen, 0, false, "CSendMsgDlg 10"},
      {"clicks on two online rows", {10, 11}, kOpen, 11, false, ""},
      {"one click on an online row", {11}, kOpen, 11, false, ""},
      {"an offline row", {12}, kOpen, 12, true, ""},
      {"a row with an invitation", {13}, kOpen, 0, false, "CInviteDlg 13"},
      {"a row with a message", {14}, kOpen, 0, false, "CSendMsgDlg 14"},
      {"one click on an online row after \"+\"", {11}, kPlusBefore, 11, false, ""},
      {"two clicks on one online row after \"+\"", {10, 10}, kPlusBefore, 0, false, "CSendMsgDlg 10"},
      {"the press of \"+\" reaching the list", {10}, kPlusSamePress, 0, false, ""},
  };
  CFriendListBox& list = Panel().GetFriendList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel().Logout();
    if (c.how == kOpen) Panel().ShowPanel(1);
    for (DWORD id : {10u, 11u, 13u, 14u}) AddFriend(Panel(), id, true);
    AddFriend(Panel(), 12, false);
    list.Row(list.FindRow(13))->AddInvitation(1);
    const std::vector<BYTE> chat = ChatFrom(14, "hi");
    list.OnChatMessage(chat.data() + 8, chat.size() - 8, list.Row(list.FindRow(14))->GetAddress());
    const std::string opened = c.opened;
    std::vector<std::string> windows;
    m_pDriver->RunFrames(2);  // the first frame's time is the time since the last one
    // "+" reports its press as the button does.
    if (c.how == kPlusBefore) Do("+", [this] { Press(&Panel(), CChatInterface::IDC_MAXIMIZE); });

    DWORD clickedAt = 0, menuAt = 0, menuRow = 0;
    int menus = 0;
    std::vector<bool> disabled;
    for (std::size_t i = 0; i < c.clicks.size(); ++i) {
      const DWORD id = c.clicks[i];
      // The mouse stands on the row (it clicked there), then the list has the click.
      Do("to the row", [&, id] {
        const CFriendListItem* row = list.Row(list.FindRow(id));
        m_Player.Move(POINT{row->GetX() + 5, row->GetY() + 5});
      });
      Do("click", [&, id, first = i == 0] {
        clickedAt = plat::GetTickCount();
        if (first && c.how == kPlusSamePress) Press(&Panel(), CChatInterface::IDC_MAXIMIZE);
        list.OnItemClick(list.FindRow(id));
      });
    }
    // The menu, should one come within a second: ended by a click outside.
    const DWORD started = plat::GetTickCount();
    When("a menu or a second", [&] {
      // A message window: which row's, then closed.
      if (auto* window = dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop())) {
        windows.push_back("CSendMsgDlg " +
                          std::to_string(dynamic_cast<CFriendListItem*>(window->GetNotifyWnd())->GetUserId()));
        window->EndDialog(CSendMsgDlg::IDC_CLOSE);
        return false;
      }
      if (auto* invite = dynamic_cast<CInviteDlg*>(g_DialogList.GetTop())) {
        windows.push_back("CInviteDlg " + std::to_string(invite->GetInviter().userId));
        invite->EndDialog(0);
        return false;
      }
      auto* menu = dynamic_cast<CChatLBtnMenu*>(g_DialogList.GetTop());
      if (menu && !menuAt) {
        ++menus;
        menuAt = plat::GetTickCount();
        menuRow = menu->GetRow()->GetUserId();
        for (int e = 0; e < menu->GetEntryCount(); ++e)
          disabled.push_back(menu->Entry(e).GetState() == C_DXButton::STATE_DISABLED);
        Click(POINT{700, 100});
      }
      return plat::GetTickCount() - started > 1000;
    });
    RunScript();
    EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
    EXPECT_EQ(menuRow, c.menuRow);
    EXPECT_LE(menus, 1);
    if (c.menuRow != 0) {
      // The list's timer runs twice a frame: its 400 ms pass in 200 ms of frames.
      const DWORD waited = menuAt - clickedAt;
      if (c.menuAtOnce) {
        EXPECT_LT(waited, 50u);
      } else {
        EXPECT_GE(waited, CFriendListBox::kMenuDelayMs / 2 - 20u);
        EXPECT_LE(waited, CFriendListBox::kMenuDelayMs / 2 + 50u);
      }
      EXPECT_EQ(disabled, (c.menuRow == 12 ? std::vector<bool>{true, false, true, true, false}
                                           : std::vector<bool>{false, false, false, false, false}))
          << "an offline friend gets no message, fight or trade";
    }
    EXPECT_EQ(windows, opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{opened});
    EXPECT_EQ(Panel().m_bSkipListClick, 0) << "every click clears the flag";
    EXPECT_EQ(list.Row(list.FindRow(13))->GetPendingCount(), c.clicks[0] == 13 ? 0 : 1) << "a click takes the invitation";
  }
}

// A click on the face with a message waiting opens the message window over the
// board: the bar's tip, shown while the pointer was on the face, goes with it and
// stays away while the window runs with the pointer elsewhere, and after.
TEST_F(CommunityPanel, TheBarsTipGoesWhenADialogOpensOverTheBoard) {
  CFriendListBox& list = Panel().GetFriendList();
  AddFriend(Panel(), 14, true);
  const std::vector<BYTE> chat = ChatFrom(14, "hi");
  list.OnChatMessage(chat.data() + 8, chat.size() - 8, list.Row(list.FindRow(14))->GetAddress());
  ASSERT_EQ(Panel().GetUnread().size(), 1u) << "the small panel has a message waiting";
  const C_DXBitmap& face = Panel().GetFacePicture();
  const POINT onFace{face.GetX() + face.m_nWidth / 2, face.GetY() + face.m_nHeight / 2};
  // Where the tip stands over the face, and whether any of it is drawn there.
  const RECT tipArea{onFace.x - 20, onFace.y - 40, onFace.x + 200, onFace.y};
  const auto tipDrawn = [tipArea] {
    const plat::Surface& screen = *g_lpDD->GetBackBuffer();
    const std::uint16_t yellow = screen.Format().FromColor(RGB(255, 255, 128));
    for (int y = std::max<LONG>(tipArea.top, 0); y < tipArea.bottom; ++y)
      for (int x = std::max<LONG>(tipArea.left, 0); x < tipArea.right; ++x)
        if (screen.Row(y)[x] == yellow) return true;
    return false;
  };
  const auto window = [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()); };
  std::vector<bool> drawn;
  Do("on the face", [this, onFace] { m_Player.Move(onFace); });
  When("the tip", Drawn(), [&, onFace] {
    drawn.push_back(tipDrawn());
    Click(onFace);
  });
  When("the message window", [&] { return window() != nullptr; }, [this] { m_Player.Move(POINT{700, 560}); });
  When("the pointer away", Drawn(), [&] {
    RECT over{};
    RECT bounds{};
    window()->GetBounds(&bounds);
    ASSERT_FALSE(IntersectRect(&over, &bounds, &tipArea)) << "the window leaves the tip's place open";
    AddDirtyRect(nullptr);
  });
  When("drawn whole", Drawn(), [&] {
    drawn.push_back(tipDrawn());
    window()->EndDialog(CSendMsgDlg::IDC_CLOSE);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  When("drawn after", Drawn(), [&] {
    AddDirtyRect(nullptr);
  });
  When("drawn whole after", Drawn(), [&] { drawn.push_back(tipDrawn()); });
  RunScript();
  EXPECT_EQ(drawn, (std::vector<bool>{true, false, false}));
}

// Every window sees every double click: one on the board leaves the next release on
// the face a click (its timer runs), one on the face makes that release its end.
TEST_F(CommunityPanel, OnlyADoubleClickOnTheSmallBarTakesTheNextReleaseOnTheFace) {
  LogIn();
  const C_DXBitmap& face = Panel().GetFacePicture();
  POINT onFace{face.GetX() + face.m_nWidth / 2, face.GetY() + face.m_nHeight / 2};
  const struct {
    const char* where;
    POINT at;
    bool clickTimed;
  } cases[] = {{"on the board", POINT{400, 300}, true}, {"on the face", onFace, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Panel().m_ClickTimer.Stop();
    UINT flags = 0;
    POINT at = c.at;
    Panel().OnLButtonDblClk(&flags, &at);
    Panel().OnLButtonUp(&flags, &onFace);
    EXPECT_EQ(!Panel().m_ClickTimer.IsStopped(), c.clickTimed);
  }
  UINT flags = 0;
  Panel().OnLButtonUp(&flags, &onFace);
  EXPECT_FALSE(Panel().m_ClickTimer.IsStopped()) << "the release after is a click again";
}

// A logout while the face blinks for a message: the blink timer's next turn puts
// back the grey face the logout showed, not the online one.
TEST_F(CommunityPanel, TheFaceStaysGreyWhenALogoutEndsItsBlinking) {
  LogIn();
  CFriendListBox& list = Panel().GetFriendList();
  AddFriend(Panel(), 14, true);
  const std::vector<BYTE> chat = ChatFrom(14, "hi");
  list.OnChatMessage(chat.data() + 8, chat.size() - 8, list.Row(list.FindRow(14))->GetAddress());
  ASSERT_EQ(Panel().GetUnread().size(), 1u) << "the face blinks";
  Panel().Logout();
  const std::string grey = Panel().GetFacePicture().GetFileName();
  EXPECT_NE(grey.find("-h.bmp"), std::string::npos) << grey;
  UINT timer = CChatInterface::TIMER_BLINK;
  Panel().OnTimer(&timer);
  EXPECT_EQ(std::string(Panel().GetFacePicture().GetFileName()), grey);
  EXPECT_TRUE(Panel().GetFacePicture().IsVisible());
}

// With offline friends hidden, a friend who goes offline leaves the list at once
// and comes back as the last online row, whichever message says so; without
// hiding, online rows lead in their order and offline ones follow in theirs.
TEST_F(CommunityPanel, HiddenOfflineFriendsLeaveAndComeBackAndOnlineRowsLead) {
  CFriendListBox& list = Panel().GetFriendList();
  const auto online = [this](DWORD id, WORD port) { Deliver(OnlineRecord(id, port)); };
  // A status change comes from the server, and the row takes the address it came from.
  const auto status = [this](DWORD id, WORD) {
    QEMMSG_FRIEND_StatusChange change;
    change.userId = id;
    change.state = 1;
    Deliver(change.Write());
  };
  const WORD serverPort = plat::NetToHost16(Panel().GetNetManager()->GetServerAddress().sin_port);
  for (const auto& [what, comesBack, port] : std::vector<std::tuple<const char*, std::function<void(DWORD, WORD)>, WORD>>{
           {"an online record", online, 3333}, {"a status change", status, serverPort}}) {
    SCOPED_TRACE(what);
    Panel().Logout();
    list.SetShowOnlineOnly(0);
    for (DWORD id : {1u, 2u, 3u, 4u}) AddFriend(Panel(), id, id != 2);
    EXPECT_EQ(ListedIds(list), (std::vector<DWORD>{1, 3, 4, 2}));
    list.SetShowOnlineOnly(1);
    EXPECT_EQ(ListedIds(list), (std::vector<DWORD>{1, 3, 4}));
    QEMMSG_UserId off;
    off.userId = 1;
    Deliver(off.Write());
    m_pDriver->RunFrame();
    EXPECT_EQ(ListedIds(list), (std::vector<DWORD>{3, 4})) << "gone at once";
    EXPECT_EQ(list.GetHidden().size(), 2u);
    comesBack(1, 3333);
    m_pDriver->RunFrame();
    EXPECT_EQ(ListedIds(list), (std::vector<DWORD>{3, 4, 1})) << "back as the last online row";
    CFriendListItem* back = list.Row(2);
    EXPECT_TRUE(back->IsOnline());
    EXPECT_EQ(plat::NetToHost16(back->GetAddress().sin_port), port);
    list.SetShowOnlineOnly(0);
    EXPECT_EQ(ListedIds(list), (std::vector<DWORD>{3, 4, 1, 2}));
    EXPECT_TRUE(list.GetHidden().empty());
  }
  // A row keeps its place among the online ones when another one goes offline.
  list.UpdateOnline(4, 0, nullptr);
  EXPECT_EQ(ListedIds(list), (std::vector<DWORD>{3, 1, 4, 2}));
  EXPECT_EQ(list.UpdateOnline(99, 1, nullptr), 0) << "nobody's row";
}

// Invitations and requests of one friend: one entry per kind, an invitation that
// nobody opens expires (the row updates twice a frame), a request waits; while
// something waits the row hops, and the hop ends with the last entry taken.
TEST_F(CommunityPanel, InvitationsExpireRequestsWaitAndTheRowHopsWhileSomethingWaits) {
  CFriendListItem& row = AddFriend(Panel(), 5, true);
  row.MoveTo(10, 20, FALSE);
  const SOCKADDR_IN from = nettest::Loopback(nettest::kPlayerHost, 4444);
  row.AddInvitation(1);
  row.AddInvitation(1);
  ASSERT_EQ(row.GetPendingCount(), 1) << "two trade invitations: one entry";
  row.AddRequestFrom(from, 1);
  ASSERT_EQ(row.GetPendingCount(), 1);
  EXPECT_EQ(row.GetPending()[0].state, 1) << "the invitation became the friend's request";
  row.AddInvitation(0);
  ASSERT_EQ(row.GetPendingCount(), 2);
  EXPECT_TRUE(row.IsHopping());
  EXPECT_EQ(Panel().GetUnread(), (std::vector<CFriendListItem*>{&row})) << "the small panel keeps the row once";

  // The hop: 2 right and 2 up every 500 ms, and back.
  int ms = 500;
  row.Update(&ms);
  EXPECT_EQ(row.GetFace().GetX(), 12);
  EXPECT_EQ(row.GetFace().GetY(), 18);
  EXPECT_EQ(row.GetNameLabel().GetX(), 12 + row.GetFace().m_nWidth);
  row.Update(&ms);
  EXPECT_EQ(row.GetFace().GetX(), 10);
  EXPECT_EQ(row.GetFace().GetY(), 20);
  row.Update(&ms);  // up again

  // The fight invitation ages by one a row update (two already); above 30000 it
  // goes, the trade request stays.
  int none = 0;
  for (int i = 3; i <= CFriendListItem::kInvitationLifeFrames; ++i) row.Update(&none);
  ASSERT_EQ(row.GetPendingCount(), 2) << "at 30000 it still waits";
  row.Update(&none);
  row.Update(&none);
  ASSERT_EQ(row.GetPendingCount(), 1) << "above 30000 it has gone";
  EXPECT_EQ(row.GetPending()[0].state, 1);
  EXPECT_TRUE(row.IsHopping());
  EXPECT_EQ(row.PopInvitation(), 1);
  EXPECT_FALSE(row.IsHopping()) << "nothing waits: the hop ends";
  EXPECT_EQ(row.GetFace().GetX(), 10);
  EXPECT_EQ(row.GetFace().GetY(), 20);
  EXPECT_TRUE(Panel().GetUnread().empty());

  // A fight request, however old, waits until it is taken.
  row.AddRequestFrom(from, 0);
  for (int i = 0; i < CFriendListItem::kInvitationLifeFrames + 5; ++i) row.Update(&none);
  EXPECT_EQ(row.GetPendingCount(), 1);
  // However much one friend sends, a row holds one entry of each kind.
  for (int i = 0; i < 100; ++i) {
    row.AddInvitation(i % 2);
    row.AddRequestFrom(from, i % 3 == 0);
  }
  EXPECT_EQ(row.GetPendingCount(), 2);
}

// A friend who comes online, by whichever message: the face flashes grey with a
// yellow name and coloured with a white one in 800 ms steps (the row updates
// twice a frame) and rests coloured with a white name; with the notice off, or
// for a friend already online, nothing flashes.
TEST_F(CommunityPanel, AFriendComingOnlineFlashesTwiceUnlessTheNoticeIsOff) {
  const std::string grey = "netd\\Net\\face\\D3g.bmp", coloured = "netd\\Net\\face\\D3.bmp";
  const auto name = [](CFriendListItem& row) {
    COLORREF text = 0, back = 0, segment = 0;
    row.GetNameLabel().GetColors(&text, &back, &segment);
    return text;
  };
  struct Case {
    const char* what;
    int notify;
    bool wasOnline;
    std::function<void(CFriendListBox&, DWORD)> comeOnline;
  };
  const std::vector<Case> cases = {
      {"a profile", 1, false,
       [](CFriendListBox& list, DWORD id) {
         NET_USERINFO profile = list.Row(list.FindRow(id))->GetProfile();
         profile.marker[0] = 1;
         list.UpdateProfile(profile);
       }},
      {"an online record", 1, false,
       [](CFriendListBox& list, DWORD id) {
         QEMGAMEMSG_LOGIN_OnlineFriend r;
         r.buddy.userId = id;
         r.buddy.attribute = 2;
         list.UpdateOnlineRecord(r);
       }},
      {"a status change", 1, false, [](CFriendListBox& list, DWORD id) { list.UpdateOnline(id, 1, nullptr); }},
      {"the notice off", 0, false, [](CFriendListBox& list, DWORD id) { list.UpdateOnline(id, 1, nullptr); }},
      {"online already", 1, true, [](CFriendListBox& list, DWORD id) { list.UpdateOnline(id, 1, nullptr); }},
  };
  CFriendListBox& list = Panel().GetFriendList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panel().Logout();
    Panel().m_bLoginNotify = 0;
    CFriendListItem& row = AddFriend(Panel(), 7, c.wasOnline, 2);
    Panel().m_bLoginNotify = c.notify;
    c.comeOnline(list, 7);
    ASSERT_EQ(row.IsNoticeRunning(), c.notify && !c.wasOnline);
    if (row.IsNoticeRunning()) {
      // Each step: the face and the name's colour after it.
      const std::vector<std::pair<std::string, COLORREF>> steps = {
          {grey, RGB(255, 255, 0)}, {coloured, RGB(255, 255, 255)}, {coloured, RGB(255, 255, 255)}};
      int half = 400;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        row.Update(&half);
        row.Update(&half);  // the two updates of one frame
        EXPECT_EQ(std::string(row.GetFace().GetFileName()), steps[i].first);
        EXPECT_EQ(name(row), steps[i].second);
      }
      EXPECT_FALSE(row.IsNoticeRunning());
    }
    EXPECT_EQ(std::string(row.GetFace().GetFileName()), coloured);
    EXPECT_EQ(name(row), c.notify && !c.wasOnline ? RGB(255, 255, 255) : 0xFFF5CEu);
  }
  Panel().m_bLoginNotify = 1;
}

// ---------------------------------------------------------------------------
// What other players can make the panel keep

// A friend's row keeps its most messages, the first ones. Strangers' rows recycle
// the oldest one no window shows: the first stranger's window is open again (the
// player opened it) while 64 more strangers write, so the second stranger's row
// makes room, and every later stranger is still heard.
TEST_F(CommunityPanel, MessagesBeyondARowsCapAreDroppedAndStrangersRowsRecycleTheOldest) {
  Panel().m_bPopupMessage = 0;
  CFriendListItem& row = AddFriend(Panel(), 8, true);
  CSendMsgDlg* kept = nullptr;
  // Every window but the kept one is closed as it comes.
  const auto closeOthers = [&kept] {
    auto* window = dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop());
    if (window && window != kept) window->EndDialog(CSendMsgDlg::IDC_CLOSE);
    return window;
  };
  for (std::size_t i = 0; i <= CFriendListItem::kMostMessages; ++i) Deliver(ChatFrom(8, "m" + std::to_string(i)));
  Deliver(ChatFrom(501, "hello"));
  When("the first stranger read", [this, closeOthers] {
    return closeOthers() == nullptr && Panel().GetStrangerRowCount() == 1 && Panel().GetQueue().empty();
  });
  RunScript();
  CFriendListItem* first = Panel().GetStrangerRow(0);
  ASSERT_NE(first, nullptr);
  Do("the first stranger's window again", [this, first] { Panel().GetFriendList().OpenMessageWindow(first, 0, -1); });
  When("it shows", [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()) != nullptr; }, [&] {
    kept = dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop());
    for (DWORD id = 502; id <= 501 + CChatInterface::kMostStrangerRows; ++id) Deliver(ChatFrom(id, "hello"));
  });
  When("every stranger read", [&] {
    closeOthers();
    return g_DialogList.GetTop() == kept && Panel().GetQueue().empty() && Panel().GetHeldCount() == 0 &&
           Panel().GetStrangerRow(Panel().GetStrangerRowCount() - 1)->GetUserId() == 501 + CChatInterface::kMostStrangerRows;
  }, [&kept] { kept->EndDialog(CSendMsgDlg::IDC_CLOSE); });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_EQ(row.GetMessageCount(), static_cast<int>(CFriendListItem::kMostMessages));
  EXPECT_EQ(row.TakeMessage(0, 0).size(), QEMCHATMSG::kTextAt - 8 + 2u) << "the first ones are kept";
  EXPECT_NE(RunLog().find("Friend row 8: a message dropped"), std::string::npos);
  ASSERT_EQ(Panel().GetStrangerRowCount(), CChatInterface::kMostStrangerRows);
  EXPECT_EQ(Panel().GetStrangerRow(0), first) << "the row a window showed stays";
  EXPECT_EQ(Panel().GetStrangerRow(1)->GetUserId(), 503u) << "the oldest other one made room";
  EXPECT_EQ(RunLog().find("0x301 dropped"), std::string::npos);
  // A friend's message still reaches a row with room.
  CFriendListItem& other = AddFriend(Panel(), 9, true);
  Deliver(ChatFrom(9, "still"));
  m_pDriver->RunFrame();
  EXPECT_EQ(other.GetMessageCount(), 1);
}

// The server's pages bring at most the friend list's most friends: no page beyond
// is asked for, and what a page names beyond is ignored.
TEST_F(CommunityPanel, FriendPagesStopAtTheFriendListsMost) {
  constexpr int most = CFriendListBox::kMostFriends;
  Deliver(FriendPage(most + 45, 0, 20, 100000));
  m_pDriver->RunFrame();
  ASSERT_FALSE(Panel().GetPages().empty());
  EXPECT_EQ(Panel().GetPages().front(), most);
  EXPECT_EQ(Panel().GetPages().back(), most / 20) << "the last page asked for starts at the most";
  for (int first = 20; first < most; first += 20) Deliver(FriendPage(most + 45, first, 20, 100000 + first));
  for (int i = 0; i < 50 && !Panel().GetQueue().empty(); ++i) m_pDriver->RunFrame();
  EXPECT_EQ(Panel().GetFriendList().GetFriendCount(), most);
  Deliver(FriendPage(most + 45, most, 20, 100000 + most));
  m_pDriver->RunFrame();
  EXPECT_EQ(Panel().GetPages(), (std::vector<WORD>{static_cast<WORD>(most)}));
  EXPECT_EQ(Panel().GetFriendList().GetFriendCount(), most);
  EXPECT_EQ(Panel().GetFriendList().FindRow(100000 + most), -1);
}

// ---------------------------------------------------------------------------
// Who may log the panel in and out

// The login answer and the password-change answer count only when they come from
// the server's address and port: a player on the server's host, or a host using
// the server's port, is not the server.
TEST_F(CommunityPanel, LoginAndPasswordAnswersCountOnlyFromTheServersAddressAndPort) {
  s_pServer->SetMode(CommunityServerDouble::Mode::Silent);
  const SOCKADDR_IN server = s_pServer->Address();
  SOCKADDR_IN otherPort = server;
  otherPort.sin_port = plat::HostToNet16(static_cast<WORD>(s_pServer->Port() + 1));
  const SOCKADDR_IN otherHost = nettest::Loopback(nettest::kPlayerHost, s_pServer->Port());
  QEMMSG_LOGIN_SelfLoginResult ok;
  ok.result = QEM_LOGIN_OK;
  ok.profile = s_pServer->Account(1).profile;
  Panel().m_bNoAutoLogin = 0;
  Do("prompt", [this] { Panel().PromptLogin(); });
  LogInWith("tester1", "secret1");
  When("sent", Net([] { return s_pServer->CountOf(QEM_LOGIN_SELFLOGIN) == 1; }), [&] {
    Deliver(ok.Write(), &otherPort);
    Deliver(ok.Write(), &otherHost);
  });
  int frames = 0;
  When("a few frames", [&frames] { return ++frames > 5; }, [&] {
    EXPECT_TRUE(Panel().IsLoggedOut()) << "not from the server";
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_NE(LoginDlg(), nullptr);
    Deliver(ok.Write(), &server);
  });
  When("logged in", [this] { return !Panel().IsLoggedOut(); });
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(681)}));
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());

  QEMMSG_Result logout;
  logout.type = QEM_LOGIN_CHANGEPASSWORD;
  logout.result = 0x20C;
  Deliver(logout.Write(), &otherPort);
  Deliver(logout.Write(), &otherHost);
  m_pDriver->RunFrame();
  EXPECT_FALSE(Panel().IsLoggedOut()) << "not from the server";
  Deliver(logout.Write(), &server);
  m_pDriver->RunFrame();
  EXPECT_TRUE(Panel().IsLoggedOut()) << "the server's 0x20C logs out, the dialog closed or not";
}

}  // namespace

// ---------------------------------------------------------------------------
// Password change

namespace {

CChangePassWordDlg* ChangePwdDlg() { return dynamic_cast<CChangePassWordDlg*>(g_DialogList.GetTop()); }

void ChangeWith(const char* oldPassword, const char* newPassword, const char* confirm) {
  ChangePwdDlg()->OldEdit().SetText(oldPassword);
  ChangePwdDlg()->NewEdit().SetText(newPassword);
  ChangePwdDlg()->ConfirmEdit().SetText(confirm);
  WPARAM w = CChangePassWordDlg::IDC_CHANGE;
  LPARAM l = 0;
  ChangePwdDlg()->OnCommand(&w, &l);
}

}  // namespace

TEST_F(CommunityPanel, APasswordChangeChecksItsFieldsRepeatsFourTimesAndHearsTheAnswer) {
  LogIn();
  // Too short, a mismatch, then a change the server accepts.
  Do("open", [this] { Panel().ShowChangePasswordDlg(); });
  When("the dialog", [] { return ChangePwdDlg() != nullptr; }, [] { ChangeWith("abc", "abcd", "abcd"); });
  When("old too short", [] { return ChangePwdDlg() != nullptr; }, [] { ChangeWith("secret1", "abc", "abc"); });
  When("new too short", [] { return ChangePwdDlg() != nullptr; }, [] { ChangeWith("secret1", "abcd", "abce"); });
  When("mismatch", [] { return ChangePwdDlg() != nullptr; }, [] {
    EXPECT_EQ(s_pServer->CountOf(QEM_LOGIN_CHANGEPASSWORD), 0u) << "nothing sent for a bad input";
    ChangeWith("secret1", "newpass", "newpass");
    EXPECT_FALSE((ChangePwdDlg()->CloseButton().GetState() != C_DXButton::STATE_DISABLED)) << "close waits for the answer";
  });
  When("the board", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(154), fixtures::CommunityText(154),
                                               fixtures::CommunityText(153), fixtures::CommunityText(162)}));
  std::vector<BYTE> sent;
  for (const auto& r : s_pServer->Received())
    if (r.Type() == QEM_LOGIN_CHANGEPASSWORD) sent = r.bytes;
  ASSERT_EQ(sent.size(), 48u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[24])), "secret1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[35])), "newpass");
  EXPECT_EQ(sent[46], 1);

  // A silent server: four repetitions, then 143 and close enabled again.
  m_Boxes.clear();
  m_BoxTimes.clear();
  s_pServer->SetMode(CommunityServerDouble::Mode::Silent);
  s_pServer->ClearReceived();
  DWORD sentAt = 0;
  Do("open again", [this] { Panel().ShowChangePasswordDlg(); });
  When("the dialog", [] { return ChangePwdDlg() != nullptr; }, [&sentAt] {
    sentAt = plat::GetTickCount();
    ChangeWith("newpass", "other1", "other1");
  });
  When("told", [this] { return !m_Boxes.empty(); });
  When("still open", [] { return ChangePwdDlg() != nullptr; }, [] {
    EXPECT_TRUE((ChangePwdDlg()->CloseButton().GetState() != C_DXButton::STATE_DISABLED));
    WPARAM w = CChangePassWordDlg::IDC_CLOSE;
    LPARAM l = 0;
    ChangePwdDlg()->OnCommand(&w, &l);
  });
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(143)}));
  ASSERT_EQ(m_BoxTimes.size(), 1u);
  const DWORD waited = m_BoxTimes[0] - sentAt;
  EXPECT_GE(waited, 7450u);
  EXPECT_LE(waited, 7600u) << "the dialog's resend timer runs twice a frame: five turns of 3000 ms in 7.5 s";
  // The last repetition may still be on its way to the server when the box shows.
  nettest::Eventually([] { return s_pServer->CountOf(QEM_LOGIN_CHANGEPASSWORD) >= 5u; });
  EXPECT_EQ(s_pServer->CountOf(QEM_LOGIN_CHANGEPASSWORD), 5u) << "one request and four repetitions";

  // 0x20C: refused, and the panel logs out.
  m_Boxes.clear();
  const SOCKADDR_IN server = s_pServer->Address();
  Do("open a third time", [this] { Panel().ShowChangePasswordDlg(); });
  When("the dialog", [] { return ChangePwdDlg() != nullptr; }, [this, server] {
    ChangeWith("newpass", "other1", "other1");
    QEMMSG_Result answer;
    answer.type = QEM_LOGIN_CHANGEPASSWORD;
    answer.result = 0x20C;
    Deliver(answer.Write(), &server);
  });
  When("the board", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(163)}));
  EXPECT_TRUE(Panel().IsLoggedOut());
  EXPECT_EQ(RunLog().find("newpass"), std::string::npos) << "passwords never reach the run log";
}

// ---------------------------------------------------------------------------
// Password recovery

TEST_F(CommunityPanel, RecoveryAsksTheQuestionCarriesNameAndAnswerAndChecksTheNewPassword) {
  const auto top = [](auto* probe) { return dynamic_cast<decltype(probe)>(g_DialogList.GetTop()); };
  const auto step1 = [top] { return top(static_cast<CForgetPassWordDlg1*>(nullptr)); };
  const auto step2 = [top] { return top(static_cast<CForgetPassWordDlg2*>(nullptr)); };
  const auto step3 = [top] { return top(static_cast<CForgetPassWordDlg3*>(nullptr)); };
  const auto command = [](C_DXDialog* dlg, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    dlg->OnCommand(&w, &l);
  };
  Panel().m_astrAccounts = {"tester2"};
  Panel().m_bNoAutoLogin = 0;
  Do("prompt", [this] { Panel().PromptLogin(); });
  When("the login dialog", [this] { return LoginDlg() != nullptr; },
       [this, command] { command(LoginDlg(), CLoginDlg::IDC_FORGET); });
  // Step 1: Enter while a composition is open does not submit; Enter then does.
  When("step 1", [step1] { return step1() != nullptr; }, [this, step1] {
    EXPECT_EQ(std::string(step1()->GetNameBox().GetEdit().GetText()), "tester2") << "the remembered name is offered";
    CIME::Instance()->m_bComposing = 1;
    Key(DIK_RETURN);
  });
  Do("composition ends", [this, step1] {
    EXPECT_EQ(step1()->GetSends(), 0) << "Enter during a composition does not submit";
    CIME::Instance()->m_bComposing = 0;
    Key(DIK_RETURN);
  });
  // Step 2: the double's question; next twice while the request repeats sends once.
  When("step 2", Net([step2] { return step2() != nullptr; }), [step2, command] {
    EXPECT_EQ(std::string(step2()->QuestionEdit().GetText()), "first pet");
    EXPECT_EQ(step2()->GetName(), "tester2");
    step2()->AnswerEdit().SetText("rexanswer");
    command(step2(), CForgetPassWordDlg2::IDC_NEXT);
    command(step2(), CForgetPassWordDlg2::IDC_NEXT);
    EXPECT_EQ(step2()->GetSends(), 1);
  });
  // Step 3: the name and answer of steps 1 and 2; letters and digits, at least four.
  When("step 3", Net([step3] { return step3() != nullptr; }), [step3, command] {
    EXPECT_EQ(step3()->GetName(), "tester2");
    EXPECT_EQ(step3()->GetAnswer(), "rexanswer");
    for (const char* bad : {"abc", "ab_c"}) {
      step3()->NewEdit().SetText(bad);
      step3()->ConfirmEdit().SetText(bad);
      command(step3(), CForgetPassWordDlg3::IDC_NEXT);
    }
    step3()->NewEdit().SetText("abcd");
    step3()->ConfirmEdit().SetText("abce");
    command(step3(), CForgetPassWordDlg3::IDC_NEXT);
    EXPECT_EQ(step3()->GetSends(), 0) << "nothing sent for a bad input";
    step3()->ConfirmEdit().SetText("abcd");
    command(step3(), CForgetPassWordDlg3::IDC_NEXT);
  });
  When("back at the login dialog", Net([this] { return LoginDlg() != nullptr; }),
       [this, command] { command(LoginDlg(), CLoginDlg::IDC_CANCEL); });
  RunScript();
  CIME::Instance()->m_bComposing = 0;
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(154), fixtures::CommunityText(154),
                                               fixtures::CommunityText(153), fixtures::CommunityText(162)}));
  EXPECT_EQ(s_pServer->CountOf(QEM_LOGIN_FORGETPASSWORD1), 1u);
  EXPECT_EQ(s_pServer->CountOf(QEM_LOGIN_FORGETPASSWORD2), 1u) << "next while a request is under way sends nothing";
  EXPECT_EQ(s_pServer->CountOf(QEM_LOGIN_FORGETPASSWORD3), 1u);
  EXPECT_EQ(RunLog().find("rexanswer"), std::string::npos) << "recovery answers never reach the run log";
}

// ---------------------------------------------------------------------------
// Settings

TEST_F(CommunityPanel, SettingsShowTheDefaultsRewriteLoginDataAndHideOfflineFriendsAtOnce) {
  auto dlg = [] { return dynamic_cast<CChatSystemDlg*>(g_DialogList.GetTop()); };
  const auto command = [dlg](int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    dlg()->OnCommand(&w, &l);
  };
  Panel().m_astrAccounts = {"tester1", "tester2"};
  Panel().SaveLoginData();
  std::vector<std::uint8_t> before;
  ASSERT_TRUE(plat::ReadWholeFile("Login.dat", before));
  plat::RemoveFile("Login.dat");
  Do("open", [this] { Panel().ShowSystemDlg(); });
  When("the dialog", [dlg] { return dlg() != nullptr; }, [dlg, command] {
    std::vector<int> checks;
    for (int i = 0; i < CChatSystemDlg::kOptions; ++i) checks.push_back(dlg()->Option(i).GetCheck());
    EXPECT_EQ(checks, (std::vector<int>{0, 0, 1, 0, 1}));
    command(CChatSystemDlg::IDC_CONFIRM);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(plat::ReadWholeFile("Login.dat", after));
  EXPECT_EQ(after, before) << "confirming unchanged settings writes the same file";

  // Box 2 hides the offline friends at once; cancel changes nothing.
  CFriendListBox& list = Panel().GetFriendList();
  for (DWORD id : {1u, 2u}) AddFriend(Panel(), id, id == 1);
  Do("open again", [this] { Panel().ShowSystemDlg(); });
  When("the dialog", [dlg] { return dlg() != nullptr; }, [dlg, command] {
    dlg()->Option(1).SetCheck(1);
    command(CChatSystemDlg::IDC_CONFIRM);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  Do("hidden", [&list, this] {
    EXPECT_EQ(ListedIds(list), (std::vector<DWORD>{1}));
    EXPECT_EQ(Panel().m_bShowOnlineOnly, 1);
    Panel().ShowSystemDlg();
  });
  When("the dialog a third time", [dlg] { return dlg() != nullptr; }, [dlg, command] {
    EXPECT_EQ(dlg()->Option(1).GetCheck(), 1);
    dlg()->Option(1).SetCheck(0);
    command(CChatSystemDlg::IDC_CANCEL);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_EQ(Panel().m_bShowOnlineOnly, 1) << "cancel keeps the settings";
}

// ---------------------------------------------------------------------------
// Another player's profile

TEST_F(CommunityPanel, AFriendsProfileOffersDeleteWhichSendsTheRequestRemovesTheRowAndCloses) {
  LogIn();
  CFriendListBox& list = Panel().GetFriendList();
  AddFriend(Panel(), 2, true);
  s_pServer->ClearReceived();
  auto dlg = [] { return dynamic_cast<CUserInfoDlg*>(g_DialogList.GetTop()); };
  Do("details", [&list] { list.RunMenuResult(1114, list.FindRow(2)); });
  When("the profile", [dlg] { return dlg() != nullptr; }, [this, dlg] {
    EXPECT_EQ(dlg()->IsAdd(), 0) << "a friend's profile offers delete";
    EXPECT_EQ(Panel().m_pUserInfoDlg, dlg()) << "the server's answer reaches it";
    WPARAM w = CUserInfoDlg::IDC_ADDDELETE;
    LPARAM l = 0;
    dlg()->OnCommand(&w, &l);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  When("the request", Net([] { return s_pServer->CountOf(QEM_FRIEND_DELETE) == 1; }));
  RunScript();
  EXPECT_EQ(list.FindRow(2), -1);
  EXPECT_EQ(Panel().m_pUserInfoDlg, nullptr);
  for (const auto& r : s_pServer->Received())
    if ((r.bytes[0] | r.bytes[1] << 8) == QEM_FRIEND_DELETE) {
      ASSERT_EQ(r.bytes.size(), 28u);
      EXPECT_EQ(r.bytes[12], 2) << "the friend's id";
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.bytes[16])), "f2");
    }
}

// The profile opened from the message window: deleting the friend there ends the
// message window too, and the freed row is not reached again, not even by a press
// of 1603 in the frame that ran the profile (the window's frame goes on after the
// profile's run): reading on finds no more messages, writing has nobody to send to.
TEST_F(CommunityPanel, DeletingTheFriendFromTheMessageWindowsProfileClosesThatWindowToo) {
  LogIn();
  nettest::PlayerPeerDouble friendPeer(2, "f2");
  CFriendListBox& list = Panel().GetFriendList();
  AddFriend(Panel(), 3, true);
  auto window = [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()); };
  auto profile = [] { return dynamic_cast<CUserInfoDlg*>(g_DialogList.GetTop()); };
  const auto command = [](C_DXDialog* dlg, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    dlg->OnCommand(&w, &l);
  };
  struct Case {
    const char* what;
    DWORD id;
    int unread;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {{"reading with more waiting", 2, 2, {}},
                                   {"writing", 4, 0, {fixtures::CommunityText(150)}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFriendListItem& row = AddFriend(Panel(), c.id, true);
    row.SetAddress(friendPeer.Address());
    for (int i = 0; i < c.unread; ++i) Deliver(ChatFrom(c.id, "unread"), &row.GetAddress());
    m_pDriver->RunFrame();
    ASSERT_EQ(row.GetMessageCount(), c.unread);
    s_pServer->ClearReceived();
    m_Boxes.clear();
    Do("open", [&list, c] { list.OpenMessageWindow(list.Row(list.FindRow(c.id)), 1, list.FindRow(c.id)); });
    When("the window", [window] { return window() != nullptr; }, [window, command, c] {
      EXPECT_EQ(window()->GetMode(), c.unread > 1 ? CSendMsgDlg::MODE_MORE : CSendMsgDlg::MODE_WRITE);
      if (c.unread == 0) window()->Editor().SetText("unsent");
      CSendMsgDlg* self = window();
      command(self, CSendMsgDlg::IDC_USERINFO);
      // The profile ended and took the row with it; the window's frame goes on.
      EXPECT_EQ(g_DialogList.GetTop(), self) << "the ended window is still on the stack";
      command(self, CSendMsgDlg::IDC_SEND);
      EXPECT_EQ(self->GetMode(), CSendMsgDlg::MODE_WRITE);
      EXPECT_EQ(self->IsSent(), 0);
    });
    When("the profile", [profile] { return profile() != nullptr; }, [this, profile, command, c] {
      EXPECT_EQ(profile()->IsAdd(), 0) << "a kept friend's profile offers delete";
      EXPECT_EQ(g_nChatModal, 2) << "both windows run with the counter raised";
      command(profile(), CUserInfoDlg::IDC_ADDDELETE);
      EXPECT_EQ(Panel().GetFriendList().FindRow(c.id), -1) << "the row is gone at once";
    });
    When("both closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
    When("the request", Net([] { return s_pServer->CountOf(QEM_FRIEND_DELETE) == 1; }));
    RunScript();
    EXPECT_EQ(g_nChatModal, 0);
    EXPECT_EQ(ListedIds(list), (std::vector<DWORD>{3}));
    EXPECT_EQ(Panel().m_pUserInfoDlg, nullptr);
    EXPECT_EQ(m_Boxes, c.boxes);
    for (const auto& r : s_pServer->Received())
      if (r.Type() == QEM_FRIEND_DELETE) {
        ASSERT_EQ(r.bytes.size(), 28u);
        EXPECT_EQ(r.bytes[12], c.id) << "the friend's id";
      }
  }
  for (const nettest::Datagram& d : friendPeer.Received())
    EXPECT_NE(d.bytes[0] | d.bytes[1] << 8, QEM_CHATMSG) << "nothing went to the deleted friend";
}

// ---------------------------------------------------------------------------
// The chat-history viewer

CHAT_HISTORYMSG HistoryOf(const char* sender, const char* date, const char* time, const std::string& text) {
  CHAT_HISTORYMSG r;
  r.sender = sender;
  r.date = date;
  r.time = time;
  r.text = text;
  return r;
}

TEST_F(CommunityPanel, TheHistoryViewerShowsTheFileNewestFirstScrollsByLinesAndDeletesIt) {
  LogIn();
  CFriendListBox& list = Panel().GetFriendList();
  CFriendListItem& row = AddFriend(Panel(), 2, true);
  // The server's profile answer renames the row: the history file is named after it.
  When("the profile", Net([&row] { return row.GetName() == "tester2"; }));
  RunScript();
  std::vector<CHAT_HISTORYMSG> records(3);
  records[0] = HistoryOf("f2", "2004/01/03", "00:00:03", "newest");
  records[1] = HistoryOf("tester1", "2004/01/02", "00:00:02", std::string(100, 'w'));
  records[2] = HistoryOf("f2", "2004/01/01", "00:00:01", "oldest");
  const std::string path = ChatHistoryPath("tester1", "tester2");
  ASSERT_TRUE(SaveChatHistory(path, records));
  auto dlg = [] { return dynamic_cast<CHistoryDlg*>(g_DialogList.GetTop()); };
  Do("history", [&list] { list.RunMenuResult(1111, list.FindRow(2)); });
  When("the viewer", [dlg] { return dlg() != nullptr; });
  // Each record shows its sender, date and time on a line, and its text under them.
  When("drawn", Drawn(), [dlg] {
    const CHistoryListBox& box = dlg()->List();
    const RECT area{box.GetX(), box.GetY(), box.GetX() + 241, box.GetY() + 248};
    const support::TextLook look{12, 400, RGB(255, 255, 255)};
    const auto sender = support::FindText(area, "f2", look), date = support::FindText(area, "2004/01/03", look),
               time = support::FindText(area, "00:00:03", look), text = support::FindText(area, "newest", look);
    ASSERT_TRUE(sender && date && time) << "the newest record's header";
    // On one line, in this order.
    for (const auto& [a, b] : {std::pair{*sender, *date}, std::pair{*date, *time}}) {
      EXPECT_TRUE(a.top < b.bottom && b.top < a.bottom);
      EXPECT_LT(a.right, b.left);
    }
    ASSERT_TRUE(text) << "the newest record's text";
    EXPECT_GT(text->top, sender->bottom) << "under its header";
    EXPECT_LT(text->top, sender->bottom + 12);
    EXPECT_TRUE(support::FindText(area, "oldest", look)) << "the last record of the page";
  });
  Do("the list", [dlg, &records, &path] {
    EXPECT_EQ(dlg()->GetPath(), path);
    CHistoryListBox& box = dlg()->List();
    EXPECT_EQ(box.GetRecords(), records);
    int total = 0;
    for (const CHAT_HISTORYMSG& r : records) total += CHistoryItem::CountLines(r, 241);
    EXPECT_EQ(box.GetTotalLines(), total);
    EXPECT_GT(CHistoryItem::CountLines(records[1], 241), 2) << "the long message wraps";
    int lo = 0, hi = 0;
    box.GetScrollBar()->GetRange(&lo, &hi);
    EXPECT_EQ(hi, total);
    EXPECT_EQ(box.GetTopIndex(), 0);
    EXPECT_EQ(box.GetBottomIndex(), 2) << "three short records fit the 18-line page";
    // Line by line down to the oldest record's last line and back.
    for (int i = 0; i < total + 5; ++i) box.ScrollDown(1);
    EXPECT_EQ(box.GetBottomIndex(), 2);
    EXPECT_EQ(box.GetRows().back()->GetVisibleLines(), box.GetRows().back()->GetLineCount());
    for (int i = 0; i < total + 5; ++i) box.ScrollUp(1);
    EXPECT_EQ(box.GetTopIndex(), 0);
    EXPECT_EQ(box.GetRows().front()->GetVisibleLines(), box.GetRows().front()->GetLineCount())
        << "the newest record's header shows again";
    WPARAM w = CHistoryDlg::IDC_DELETE;
    LPARAM l = 0;
    dlg()->OnCommand(&w, &l);
    EXPECT_TRUE(box.GetRecords().empty());
    EXPECT_TRUE(box.GetRows().empty());
    EXPECT_EQ(box.GetTotalLines(), 0) << "the scroll range";
    EXPECT_FALSE(box.GetScrollBar()->IsShown()) << "a bar keeps no empty range: it hides";
    EXPECT_FALSE(plat::FileExists(path));
    w = CHistoryDlg::IDC_CLOSE;
    dlg()->OnCommand(&w, &l);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  // Reopened, it shows nothing.
  Do("again", [&list] { list.RunMenuResult(1111, list.FindRow(2)); });
  When("the viewer again", [dlg] { return dlg() != nullptr; }, [dlg] {
    EXPECT_TRUE(dlg()->List().GetRecords().empty());
    EXPECT_EQ(dlg()->List().GetTotalLines(), 0);
    WPARAM w = CHistoryDlg::IDC_CLOSE;
    LPARAM l = 0;
    dlg()->OnCommand(&w, &l);
  });
  When("closed again", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
}

// A longer conversation than the page: scrolling down hides the newest header
// once its first line leaves the top, and the rows never show more than the page.
TEST_F(CommunityPanel, HistoryRowsPastThePageShowPartOfTheirLines) {
  CHistoryListBox box;
  box.Create(1703, nullptr, 0, 0, SIZE{60, 248}, 4);
  box.SetScrollBar(new C_DXScrollBar);
  box.GetScrollBar()->Create(1704, &box, 0, 0, FALSE);
  const CHAT_HISTORYMSG longOne = HistoryOf("a", "2004/01/01", "00:00:00", std::string(60, 'x'));
  const int lines = CHistoryItem::CountLines(longOne, 60);
  ASSERT_GE(lines, 4) << "the message wraps past the page";
  box.AddRecord(longOne, -1);
  box.AddRecord(HistoryOf("b", "2004/01/01", "00:00:01", "hi"), 0);
  EXPECT_EQ(box.AddRecord(longOne, 3), 0) << "past the end is refused";
  box.Refill();
  const auto visible = [&box] {
    int sum = 0;
    for (const auto& row : box.GetRows()) sum += row->GetVisibleLines();
    return sum;
  };
  ASSERT_EQ(box.GetRows().size(), 2u);
  EXPECT_EQ(visible(), 4);
  box.ScrollDown(2);
  EXPECT_EQ(box.GetTopIndex(), 1) << "the short newest record left the page";
  EXPECT_EQ(visible(), 4);
  box.ScrollDown(100);
  EXPECT_EQ(box.GetRows().size(), 1u);
  EXPECT_EQ(box.GetRows().front()->GetVisibleLines(), 4) << "the last four lines of the oldest";
  box.ScrollUp(100);
  EXPECT_EQ(box.GetTopIndex(), 0);
  EXPECT_EQ(box.GetRows().front()->GetVisibleLines(), 2);
  EXPECT_EQ(visible(), 4);
}

// ---------------------------------------------------------------------------
// The private-message window

TEST_F(CommunityPanel, TheMessageWindowReadsThreeUnreadMessagesThenSendsAnAcknowledgedOne) {
  LogIn();
  nettest::PlayerPeerDouble friendPeer(2, "f2");
  CFriendListBox& list = Panel().GetFriendList();
  CFriendListItem& row = AddFriend(Panel(), 2, true);
  row.SetAddress(friendPeer.Address());
  // The server's profile answer renames the row: the history file is named after it.
  When("the profile", Net([&row] { return row.GetName() == "tester2"; }));
  RunScript();
  const std::string path = ChatHistoryPath("tester1", "tester2");
  plat::RemoveFile(path);
  for (const char* text : {"one", "two", "three"}) Deliver(ChatFrom(2, text), &row.GetAddress());
  m_pDriver->RunFrame();
  ASSERT_EQ(row.GetMessageCount(), 3);
  auto window = [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()); };
  auto press = [window] {
    WPARAM w = CSendMsgDlg::IDC_SEND;
    LPARAM l = 0;
    window()->OnCommand(&w, &l);
  };
  // The header's captions (the title, the sender's name, the date) read whole in a
  // row, each after the one before.
  const support::TextLook pale{12, 400, RGB(206, 245, 255)}, white{12, 400, RGB(255, 255, 255)};
  const auto header = [window](const std::vector<std::pair<std::string, support::TextLook>>& captions) {
    // The row from the window's corner (this suite's folder has no background picture).
    const C_DXTGA& back = window()->Background();
    const RECT row{back.GetX(), back.GetY() + 6, back.GetX() + 300, back.GetY() + 26};

    int after = row.left;
    for (const auto& [text, look] : captions) {
      const auto seen = support::FindText(row, text, look);
      ASSERT_TRUE(seen) << text;
      EXPECT_GE(seen->left, after) << text << " is drawn over the caption before it";
      after = seen->right;
    }
  };
  Do("open", [&list] { list.OpenMessageWindow(list.Row(list.FindRow(2)), 1, list.FindRow(2)); });
  When("the window", [window] { return window() != nullptr; });
  When("drawn", Drawn(), [window, header, pale, white] {
    header({{LoadResString(1011), pale}, {"s2", white}, {"2026/05/09 14:07:00", pale}});
    WPARAM w = CSendMsgDlg::IDC_HISTORY;
    LPARAM l = 0;
    window()->OnCommand(&w, &l);
  });
  // The history below: each row's date, time and sender over its text, newest first.
  When("the history drawn", Drawn(), [window, pale] {
    const CChatHistoryListBox& box = window()->List();
    const RECT area{box.GetX(), box.GetY(), box.GetX() + 300, box.GetY() + 120};
    std::optional<RECT> above;
    for (const char* text : {"three", "two", "one"}) {
      SCOPED_TRACE(text);
      const auto said = support::FindText(area, text, pale);
      ASSERT_TRUE(said);
      const RECT over{area.left, said->top - 20, area.right, said->top};
      EXPECT_TRUE(support::FindText(over, "2026/05/09 14:07:00 s2", pale)) << "its header just over it";
      if (above) EXPECT_GT(said->top, above->bottom);
      above = said;
    }
  });
  Do("read on", [window, press] {
    std::vector<std::string> texts;
    for (const CHAT_HISTORYMSG& r : window()->List().GetRecords()) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"three", "two", "one"})) << "newest first";
    EXPECT_EQ(window()->GetMode(), CSendMsgDlg::MODE_MORE) << "the oldest shows with the next picture";
    EXPECT_EQ(window()->Editor().GetText(), "one");
    press();
    EXPECT_EQ(window()->GetMode(), CSendMsgDlg::MODE_MORE);
    EXPECT_EQ(window()->Editor().GetText(), "two");
    press();
    EXPECT_EQ(window()->GetMode(), CSendMsgDlg::MODE_LAST) << "the newest with hxx";
    EXPECT_EQ(window()->DateText().GetText(), "2026/05/09 14:07:00");
    press();
    EXPECT_EQ(window()->GetMode(), CSendMsgDlg::MODE_WRITE);
    EXPECT_EQ(window()->Title().GetText(), LoadResString(1013));
    EXPECT_EQ(window()->DateText().GetText(), "");
  });
  When("writing drawn", Drawn(), [window, press, header, pale, white] {
    header({{LoadResString(1013), pale}, {"s2", white}});
    window()->Editor().SetText("my answer");
    press();
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_EQ(row.GetMessageCount(), 0);
  std::vector<BYTE> sent;
  for (const nettest::Datagram& d : friendPeer.Received())
    if (d.bytes.size() >= 8 && (d.bytes[0] | d.bytes[1] << 8) == QEM_CHATMSG) sent = d.bytes;
  ASSERT_EQ(sent.size(), 64u + 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[38]), 2), "20") << "the date";
  EXPECT_EQ(sent[58] | sent[59] << 8, 9) << "the text's length";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[60]), 9), "my answer");
  const std::vector<CHAT_HISTORYMSG> file = LoadChatHistory(path);
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(file[0].text, "my answer") << "the acknowledged message leads the file";
  EXPECT_EQ(file[0].sender, "tester1");
  EXPECT_EQ(file[1].text, "three");
}

// A friend whose side never acknowledges: the wait gives up (shortened here), the
// window says 150, logs it and stays open with the text for another try.
TEST_F(CommunityPanel, AnUnacknowledgedMessageShows150LogsAndKeepsTheText) {
  LogIn();
  nettest::UdpEndpoint silent(nettest::kPlayerHost);
  CFriendListBox& list = Panel().GetFriendList();
  CFriendListItem& row = AddFriend(Panel(), 2, true);
  row.SetAddress(silent.Address());
  GetNetSettings().dwSendResultWaitMs = 100;
  When("the profile", Net([&row] { return row.GetName() == "tester2"; }));
  RunScript();
  const std::string path = ChatHistoryPath("tester1", "tester2");
  auto window = [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()); };
  auto command = [window](int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    window()->OnCommand(&w, &l);
  };
  Do("open", [&list] { list.OpenMessageWindow(list.Row(list.FindRow(2)), 1, list.FindRow(2)); });
  When("the window", [window] { return window() != nullptr; }, [window, command] {
    ASSERT_EQ(window()->GetMode(), CSendMsgDlg::MODE_WRITE);
    window()->Editor().SetText("lost words");
    command(CSendMsgDlg::IDC_SEND);
  });
  When("still open", [window] { return window() != nullptr; }, [window, command] {
    EXPECT_EQ(window()->IsSent(), 0);
    EXPECT_EQ(window()->GetMode(), CSendMsgDlg::MODE_WRITE);
    EXPECT_EQ(window()->Editor().GetText(), "lost words") << "the text stays for another try";
    EXPECT_TRUE(window()->List().GetRecords().empty()) << "nothing joins the history";
    command(CSendMsgDlg::IDC_CLOSE);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_TRUE(silent.WaitForCount(1, 2000)) << "the message went out";
  EXPECT_EQ(m_Boxes, (std::vector<std::string>{fixtures::CommunityText(150)}));
  EXPECT_NE(RunLog().find(fixtures::CommunityText(150) + ": Send chatmsg failed!\n"), std::string::npos);
  EXPECT_TRUE(plat::FileExists(path)) << "closing writes the history";
  EXPECT_TRUE(LoadChatHistory(path).empty()) << "without the failed message";
}

// The editor of the message window takes 100 bytes and 8 lines, typed as the
// window's character messages.
TEST_F(CommunityPanel, TheMessageEditorRefusesA101stByteAndA9thLine) {
  LogIn();
  CFriendListBox& list = Panel().GetFriendList();
  AddFriend(Panel(), 2, true);
  auto window = [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()); };
  const auto type = [this](const std::string& text) {
    for (char c : text) m_pDriver->Window().WindowProc(WM_CHAR, static_cast<BYTE>(c), 1);
  };
  Do("open", [&list] { list.OpenMessageWindow(list.Row(list.FindRow(2)), 1, list.FindRow(2)); });
  When("the window", [window] { return window() != nullptr; }, [window, type] {
    C_DXTextEditer& edit = window()->Editor();
    ASSERT_EQ(g_pFocusWnd, &edit) << "the editor has the keyboard";
    type(std::string(100, 'a'));
    EXPECT_EQ(edit.GetText(), std::string(100, 'a')) << "100 bytes are taken";
    type("b");
    EXPECT_EQ(edit.GetText(), std::string(100, 'a')) << "the 101st byte is refused";
    edit.SetText("");
    std::string eight = "1";
    for (char c = '2'; c <= '8'; ++c) eight += std::string("\r") + c;
    type(eight);
    std::string want = eight;
    std::replace(want.begin(), want.end(), '\r', '\n');
    EXPECT_EQ(edit.GetText(), want) << "eight lines are taken";
    type("\r");
    EXPECT_EQ(edit.GetText(), want) << "a 9th line is refused";
    type("x");
    EXPECT_EQ(edit.GetText(), want + "x") << "the 8th line still grows";
    WPARAM w = CSendMsgDlg::IDC_CLOSE;
    LPARAM l = 0;
    window()->OnCommand(&w, &l);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
}

// Ctrl+Enter acts as button 1603 in every mode: on the last unread message it
// switches to writing, in writing it sends; the acknowledged message then leads
// the history viewer. Both Ctrl keys and both Enter keys.
TEST_F(CommunityPanel, CtrlEnterRepliesAndSendsAndTheMessageLeadsTheViewer) {
  LogIn();
  nettest::PlayerPeerDouble friendPeer(2, "f2");
  CFriendListBox& list = Panel().GetFriendList();
  CFriendListItem& row = AddFriend(Panel(), 2, true);
  row.SetAddress(friendPeer.Address());
  When("the profile", Net([&row] { return row.GetName() == "tester2"; }));
  RunScript();
  const std::string path = ChatHistoryPath("tester1", "tester2");
  struct Case {
    const char* what;
    int ctrl, enter;
  };
  for (const Case& c : {Case{"left Ctrl and Enter", DIK_LCONTROL, DIK_RETURN},
                        Case{"right Ctrl and keypad Enter", DIK_RCONTROL, DIK_NUMPADENTER}}) {
    SCOPED_TRACE(c.what);
    plat::RemoveFile(path);
    const std::string text = std::string("sent with ") + c.what;
    const auto ctrlEnter = [this, c] {
      m_Player.Hold(c.ctrl, true);
      Key(c.enter);
      m_Player.Hold(c.ctrl, false);
    };
    auto window = [] { return dynamic_cast<CSendMsgDlg*>(g_DialogList.GetTop()); };
    Deliver(ChatFrom(2, "hello"), &row.GetAddress());
    m_pDriver->RunFrame();
    ASSERT_EQ(row.GetMessageCount(), 1);
    Do("open", [&list] { list.OpenMessageWindow(list.Row(list.FindRow(2)), 1, list.FindRow(2)); });
    When("the window", [window] { return window() != nullptr; }, [window, ctrlEnter] {
      EXPECT_EQ(window()->GetMode(), CSendMsgDlg::MODE_LAST);
      ctrlEnter();
    });
    When("writing", [window] { return window() != nullptr && window()->GetMode() == CSendMsgDlg::MODE_WRITE; },
         [window, ctrlEnter, text] {
           EXPECT_EQ(window()->Editor().GetText(), "");
           window()->Editor().SetText(text.c_str());
           ctrlEnter();
         });
    When("sent and closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
    RunScript();
    int sent = 0;
    for (const nettest::Datagram& d : friendPeer.Received())
      if (d.bytes.size() >= 60 && (d.bytes[0] | d.bytes[1] << 8) == QEM_CHATMSG &&
          std::string(reinterpret_cast<const char*>(&d.bytes[60]), d.bytes.size() - 60).find(text) == 0)
        ++sent;
    EXPECT_EQ(sent, 1) << "one 0x301 with the text";
    auto viewer = [] { return dynamic_cast<CHistoryDlg*>(g_DialogList.GetTop()); };
    Do("history", [&list] { list.RunMenuResult(1111, list.FindRow(2)); });
    When("the viewer", [viewer] { return viewer() != nullptr; }, [viewer, text] {
      const std::vector<CHAT_HISTORYMSG>& records = viewer()->List().GetRecords();
      ASSERT_EQ(records.size(), 2u);
      EXPECT_EQ(records[0].text, text) << "the acknowledged message tops the viewer";
      EXPECT_EQ(records[0].sender, "tester1");
      EXPECT_EQ(records[1].text, "hello");
      WPARAM w = CHistoryDlg::IDC_CLOSE;
      LPARAM l = 0;
      viewer()->OnCommand(&w, &l);
    });
    When("the viewer closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
    RunScript();
  }
}

// The player double answers a fight-record request with its record, which the
// game acknowledges and its panel takes from the queue.
TEST_F(CommunityPanel, APlayerAnswersAFightRecordRequestWithItsRecord) {
  LogIn();
  nettest::PlayerPeerDouble player(2, "tester2");
  CNetManager* net = g_NetState.m_pNetManager.load();
  ASSERT_NE(net, nullptr);
  const SOCKADDR_IN to = player.Address();
  net->SendFightRecordRequestUDP(&to, net->NextSequence());
  ROOM_PROFILE record;
  record.sender.userId = 2;
  record.won = 3;
  int answered = 0;
  When("the request", Net([&] { return (answered += player.AnswerRecordRequests(record)) > 0; }));
  // The game acknowledges the record (its 0x701 'S') once the panel has it.
  When("the record", Net([this, &player] {
    for (const nettest::Datagram& d : player.Received())
      if (d.bytes.size() >= 8 && (d.bytes[0] | d.bytes[1] << 8) == 0x701)
        return plat::MainThreadQueue().Size() == 0 && Panel().GetQueue().empty();
    return false;
  }));
  RunScript();
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(player.AnswerRecordRequests(record), 0) << "a request is answered once";
}
