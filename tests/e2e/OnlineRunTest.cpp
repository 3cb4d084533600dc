// An online run end to end: the real program started headless on the test world
// with --online, "server.dat" naming the community server double on loopback and
// automatic login on in "Login.dat". A scripted player starts a new game; entering
// the board opens the login dialog, and the player tries an empty name, a wrong
// password and a silent server before logging in through the small bar; the
// friend list then holds the friend, who is online in another game, and a click
// on the small bar's maximize button opens the large panel with the friend's row.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/BasicApp.h"
#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "app/MainProc.h"
#include "community/ChatInterface.h"
#include "community/LoginDlg.h"
#include "community/SendMsgDlg.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/AssetSet.h"
#include "fixtures/CommunityFiles.h"
#include "net/NetManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "data/MainNpcData.h"
#include "support/ScriptedPlayer.h"
#include "support/TextTyping.h"
#include "support/WorldRun.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/ServerDoubles.h"
#include "ui/DXMessageBox.h"

namespace {

using nettest::CommunityServerDouble;
using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// The small bar's face picture and a place of the bar beside it.
constexpr POINT kOwnFace{28, 155};
constexpr POINT kSmallBar{80, 185};
// The maximize button on the small bar (the panel's own place is 2, 556).
constexpr POINT kMaximize{74, 152};

std::string OnlineBoxText() {
  auto* box = Top<CDXMessageBox>();
  return box ? box->GetText().GetText() : std::string();
}

bool ShowsAsset(POINT p, const char* gamePath) {
  const plat::Surface* back = g_lpDD->GetBackBuffer();
  return fixtures::ShowsColour(back->Row(p.y)[p.x], back->Format(), fixtures::AssetColour(gamePath));
}

// A condition on what the network brings: a little real time passes while it fails.
std::function<bool()> Net(std::function<bool()> cond) {
  return [cond] {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return false;
  };
}

class OnlineRun : public support::WorldRun {
 protected:
  OnlineRun() {
    CBasicApp::Options o = m_app.GetOptions();
    o.frames = -1;
    o.online = true;
    m_app.SetOptions(o);
    std::vector<nettest::DoubleAccount> accounts = {nettest::MakeAccount(1, "tester1", "secret1", 3),
                                                    nettest::MakeAccount(2, "tester2", "secret2", 5)};
    accounts[0].friends = {2};
    accounts[1].friends = {1};
    m_pServer = std::make_unique<CommunityServerDouble>(std::move(accounts));
    EXPECT_TRUE(m_pServer->WriteServerDat(s_pWorld->Path() + "/server.dat"));
    const std::vector<std::uint8_t> login = fixtures::LoginDatBytes({.noAutoLogin = 0});
    EXPECT_TRUE(plat::WriteFileAtomic(s_pWorld->Path() + "/Login.dat", login));
  }
  ~OnlineRun() override {
    plat::RemoveFile(s_pWorld->Path() + "/server.dat");
    plat::RemoveFile(s_pWorld->Path() + "/Login.dat");
  }

  static CChatInterface& Panel() { return MainProc()->m_chat; }
  // Enter in a focused text field: the key message the window gets (a key record
  // as well would end the box that the attempt shows at once).
  void Enter() { plat::MainThreadQueue().Post(nullptr, WM_KEYDOWN, 0x0D, 1); }
  // Types a name and a password into the login dialog (its name field has the
  // focus; Tab moves to the password) and presses Enter.
  void LogInWith(const std::string& what, const std::string& name, const std::string& password) {
    ScriptedPlayer& p = m_Player;
    p.Then(what + ": the dialog", [&p] { return Top<CLoginDlg>() != nullptr && p.TopAge() >= 2; }, [&p] {
      Top<CLoginDlg>()->GetNameBox().GetEdit().SetText("");
      Top<CLoginDlg>()->GetPasswordEdit().SetText("");
      if (Top<CLoginDlg>()->GetFocusField() != 1) p.Key(DIK_TAB);
    });
    p.Then(what + ": the name field", [] { return Top<CLoginDlg>()->GetFocusField() == 1; }, [&p, name] {
      if (!name.empty()) support::TypeText(name);
      p.Key(DIK_TAB);
    });
    p.Then(what + ": the password field", [] { return Top<CLoginDlg>()->GetFocusField() == 2; }, [password] {
      if (!password.empty()) support::TypeText(password);
    });
    p.Then(what + ": typed", [name, password] {
      return Top<CLoginDlg>()->GetNameBox().GetEdit().GetText() == name &&
             Top<CLoginDlg>()->GetPasswordEdit().GetText() == password;
    }, [this] {
      m_dwSentAt = plat::GetTickCount();
      Enter();
    });
  }
  // The box with this text on top, answered with a key.
  // A box that waits for the server lets a little real time pass while it is not there.
  void Box(const std::string& text, int key = DIK_RETURN, bool bFromServer = false) {
    ScriptedPlayer& p = m_Player;
    std::function<bool()> shown = [text] { return OnlineBoxText() == text; };
    if (bFromServer) shown = Net(shown);
    p.Then("the box " + text, shown, [this, &p, key] {
      m_BoxTimes.push_back(plat::GetTickCount());
      p.Key(key);
    });
  }

  // Starts the program and plays from the title to the board of a new game, whose
  // entry opens the login dialog; `eachFrame` runs before the player's step.
  bool StartNewGame(std::function<void()> eachFrame = {}) {
    if (!m_app.InitInstance()) return false;
    ScriptedPlayer& p = m_Player;
    if (!EachFrame([&p, eachFrame] {
          if (eachFrame) eachFrame();
          p.Run();
        }))
      return false;
    p.SetPatience(2000, true);
    support::CloseEnteredScreens(p);
    p.Then("the title", [&p] { return Top<C_First_UI>() != nullptr && p.TopAge() >= 2; },
           [&p] { p.Key(support::kScanF2); });
    p.Then("the welcome", [] { return OnlineBoxText() == "Welcome!"; }, [&p] { p.Key(DIK_RETURN); });
    return true;
  }

  ScriptedPlayer m_Player;
  std::unique_ptr<CommunityServerDouble> m_pServer;
  nettest::PlayerPeerDouble m_Friend{2, "tester2"};
  DWORD m_dwSentAt = 0;
  std::vector<DWORD> m_BoxTimes;
};

TEST_F(OnlineRun, EnteringTheBoardOpensTheLoginAndTheFriendListFillsAfterIt) {
  ASSERT_TRUE(StartNewGame());
  ScriptedPlayer& p = m_Player;

  // The board was entered: the login dialog opens by itself.
  LogInWith("an empty name", "", "secret1");
  Box(fixtures::CommunityText(142));
  Box(fixtures::CommunityText(143));
  p.Then("nothing sent", [] { return Top<CLoginDlg>() != nullptr; }, [this] {
    EXPECT_EQ(m_pServer->CountOf(QEM_LOGIN_SELFLOGIN), 0u);
  });

  // A wrong password: the server refuses.
  LogInWith("a wrong password", "tester1", "wrong");
  Box(fixtures::CommunityText(144), DIK_RETURN, true);

  // A silent server: after 5000 ms of frames the player is asked to retry and
  // says no; the panel logs out and the board plays on.
  p.Then("silence", [] { return Top<CLoginDlg>() != nullptr; },
         [this] { m_pServer->SetMode(CommunityServerDouble::Mode::Silent); });
  LogInWith("a silent server", "tester1", "secret1");
  Box(fixtures::CommunityText(680), DIK_ESCAPE);
  p.Then("the board plays on", BoardWaits, [this] {
    ASSERT_EQ(m_BoxTimes.size(), 4u);
    const DWORD waited = m_BoxTimes[3] - m_dwSentAt;
    EXPECT_GE(waited, 4950u);
    EXPECT_LE(waited, 5200u) << "the dialog's timer runs twice a frame";
    EXPECT_TRUE(Panel().IsLoggedOut());
    EXPECT_FALSE(g_NetState.m_bConnecting.load());
    EXPECT_TRUE(ShowsAsset(kOwnFace, "netd\\Net\\face\\a1-h.bmp")) << "the offline face";
    m_pServer->SetMode(CommunityServerDouble::Mode::Answer);
    m_pServer->ClearReceived();
    // The friend logs in from another game meanwhile.
    QEMMSG_LOGIN_SelfLogin login;
    login.name = "tester2";
    login.password = "secret2";
    m_Friend.SendMessage(m_pServer->Address(), login.Write());
  });
  p.Then("the friend online", Net([this] { return m_pServer->IsOnline(2); }), [this, &p] {
    m_pServer->ClearReceived();
    p.DoubleClick(kSmallBar);
  });

  // The double click on the small bar opens the dialog again: the login.
  LogInWith("the login", "tester1", "secret1");
  Box(fixtures::CommunityText(681), DIK_RETURN, true);
  p.Then("logged in", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [this] {
    EXPECT_FALSE(Panel().IsLoggedOut());
    ASSERT_EQ(m_pServer->CountOf(QEM_LOGIN_SELFLOGIN), 1u);
    std::vector<BYTE> login;
    for (const auto& r : m_pServer->Received())
      if (r.Type() == QEM_LOGIN_SELFLOGIN) login = r.bytes;
    ASSERT_EQ(login.size(), 54u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&login[30])), "tester1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&login[41])), "secret1");
    EXPECT_TRUE(ShowsAsset(kOwnFace, "netd\\Net\\face\\a4.bmp")) << "the face of the account, online";
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(plat::ReadWholeFile(s_pWorld->Path() + "/Login.dat", file));
    LOGIN_DATA data;
    ReadLoginData(file.data(), file.size(), data);
    ASSERT_FALSE(data.accounts.empty());
    EXPECT_EQ(data.accounts.front(), "tester1");
  });
  // The friend's page comes after two seconds: the friend's row, online at the
  // address the server saw.
  p.Then("the friend", Net([] { return Panel().GetFriendList().FindRow(2) >= 0; }), [this] {
    const CFriendListItem* row = Panel().GetFriendList().Row(Panel().GetFriendList().FindRow(2));
    EXPECT_EQ(row->GetName(), "tester2");
    EXPECT_TRUE(row->IsOnline());
    EXPECT_EQ(row->GetAddress().sin_port, m_Friend.Address().sin_port);
    EXPECT_TRUE(Panel().IsSmallMode());
  });
  // The player opens the large panel with the maximize button of the small bar,
  // and sees the friend's row there.
  p.Then("the maximize button", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [&p] { p.Click(kMaximize); });
  p.Then("the large panel", [] { return !Panel().IsSmallMode(); }, [] {
    CFriendListBox& list = Panel().GetFriendList();
    EXPECT_TRUE(list.IsVisible());
    ASSERT_GE(list.FindRow(2), 0);
    EXPECT_TRUE(list.Row(list.FindRow(2))->IsVisible()) << "the friend's row shows in the large panel";
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(RunLog().find("secret1"), std::string::npos) << "the password is never logged";
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

// The whole program, logged in, under the attacks of a stranger on the same
// machine, over its real socket: a private message (its window opens) followed by
// 20,000 fight and trade refusals, a forged log-out (0x213) from the stranger and
// from another port of the server's host, an acknowledgement for every one of
// 4,000 sequence numbers, and 50,000 datagrams of junk. The game keeps running,
// opens no box inside the window, stays logged in with its friend online, keeps its
// money, and hears its friend once the stranger stops.
TEST_F(OnlineRun, AStrangersAttacksLeaveTheGameLoggedInAndHearingItsFriend) {
  QEMMSG_LOGIN_SelfLogin friendLogin;
  friendLogin.name = "tester2";
  friendLogin.password = "secret2";
  m_Friend.SendMessage(m_pServer->Address(), friendLogin.Write());
  ASSERT_TRUE(nettest::Eventually([this] { return m_pServer->IsOnline(2); }));
  int mostScreens = 0;
  ASSERT_TRUE(StartNewGame([&mostScreens] { mostScreens = std::max(mostScreens, g_DialogList.GetCount()); }));
  ScriptedPlayer& p = m_Player;
  LogInWith("the login", "tester1", "secret1");
  Box(fixtures::CommunityText(681), DIK_RETURN, true);

  nettest::PlayerPeerDouble stranger(77, "visitor");
  nettest::UdpEndpoint onServerHost(nettest::kServerHost);
  SOCKADDR_IN game{};  // where the server saw the game log in
  int money = 0;
  int screensBefore = 0;
  p.Then("the friend", Net([] { return Panel().GetFriendList().FindRow(2) >= 0; }), [&] {
    game = m_pServer->AddressOf(1);
    money = g_MainNpc.GetMoney();
    screensBefore = g_DialogList.GetCount();
    stranger.SendChat(game, 1, "hello there");
    QEMGAMEMSG_Sender refusal;
    refusal.sender.userId = 77;
    std::snprintf(refusal.sender.name, sizeof(refusal.sender.name), "visitor");
    for (int i = 0; i < 10000; ++i)
      for (SHORT type : {QEM_FIGHT_INVITEREFUSE, QEM_TRADE_INVITEREFUSE}) {
        refusal.type = type;
        stranger.SendMessage(game, refusal.Write());
      }
    QEMMSG_HeaderOnly logout;
    logout.type = QEM_LOGIN_SELFLOGOUT;
    stranger.SendMessage(game, logout.Write());
    onServerHost.SendTo(game, logout.Write());
    QEMMSG_HeaderOnly ack;
    ack.type = QEM_NET_ACK;
    ack.status = 'S';
    for (WORD seq = 1; seq <= 4000; ++seq) {
      ack.sequence = seq;
      onServerHost.SendTo(game, ack.Write());
    }
    std::vector<BYTE> junk;
    for (int i = 0; i < 50000; ++i) {
      junk.resize(static_cast<std::size_t>(plat::rand() % 64));
      for (BYTE& b : junk) b = static_cast<BYTE>(plat::rand());
      if (junk.size() >= 2 && i % 2 == 0) junk[1] = static_cast<BYTE>(0x2 + i % 6);  // a type the game knows
      stranger.SendMessage(game, junk);
    }
  });
  // Once nothing has waited for a while, the player closes what the stranger's
  // message opened (a window, where the settings say so) and the boxes of the
  // refusals, merged: at most one for each text, one at a time.
  // The attack has ended when the game has acknowledged nothing more of the
  // stranger's for a while and nothing waits to be handled.
  std::size_t acknowledged = 0;
  auto lastChange = std::chrono::steady_clock::now();
  p.Then("every datagram taken", Net([&] {
           const std::size_t now = stranger.Received().size();
           if (now != acknowledged || plat::MainThreadQueue().Size() + Panel().GetQueue().size() > 0) {
             acknowledged = now;
             lastChange = std::chrono::steady_clock::now();
           }
           return std::chrono::steady_clock::now() - lastChange > std::chrono::milliseconds(300);
         }));
  for (int i = 0; i < 4; ++i)
    p.Then("a window, a box or the board", [] { return Top<CSendMsgDlg>() || Top<CDXMessageBox>() || BoardWaits(); },
           [&p] {
             if (auto* window = Top<CSendMsgDlg>()) {
               for (int c = 0; c < window->GetChildCount(); ++c)
                 if (window->GetChild(c)->GetID() == CSendMsgDlg::IDC_CLOSE)
                   p.Click(POINT{window->GetChild(c)->GetX() + 4, window->GetChild(c)->GetY() + 4});
             } else if (Top<CDXMessageBox>()) {
               p.Key(DIK_RETURN);
             }
           });
  int heardBefore = 0;
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [&] {
    EXPECT_EQ(Top<CDXMessageBox>(), nullptr);
    EXPECT_FALSE(Panel().IsLoggedOut());
    EXPECT_TRUE(g_NetState.m_bLoggedIn);
    EXPECT_EQ(g_MainNpc.GetMoney(), money);
    const CFriendListItem* row = Panel().GetFriendList().Row(Panel().GetFriendList().FindRow(2));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsOnline());
    heardBefore = row->GetMessageCount();
    m_Friend.SendChat(game, 1, "still there?");
  });
  p.Then("the friend heard", Net([&heardBefore] {
    const int row = Panel().GetFriendList().FindRow(2);
    return row >= 0 && Panel().GetFriendList().Row(row)->GetMessageCount() > heardBefore;
  }));

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_LE(mostScreens, screensBefore + 2) << "the window and at most one box over the board";
}

}  // namespace
