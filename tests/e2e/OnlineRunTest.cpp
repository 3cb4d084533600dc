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
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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
#include "community/ChangePassWordDlg.h"
#include "community/ChatMenus.h"
#include "community/ChatRoom.h"
#include "community/UserFightData.h"
#include "engine/DXStaticText.h"
#include "community/ChatSystemDlg.h"
#include "community/ForgetPassWordDlg.h"
#include "community/HistoryDlg.h"
#include "community/InviteDlg.h"
#include "community/LoginDlg.h"
#include "community/PeerDataCheck.h"
#include "community/SearchDlg.h"
#include "community/SelfInfoDlg.h"
#include "community/SendMsgDlg.h"
#include "community/TradeDlg.h"
#include "community/UserInfoDlg.h"
#include "community/WaitForMsgDlg.h"
#include "screens/character/cards/MixCard.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/AssetSet.h"
#include "fixtures/BattleArt.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/OnlineDialogsArt.h"
#include "net/ChatRoomClient.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Presenter.h"
#include "platform/Rand.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/NetFightData.h"
#include "data/ZR5Data.h"
#include "support/BoardFightRun.h"
#include "support/ScreenShot.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/TextTyping.h"
#include "support/WorldRun.h"
#include "support/net/FightPeerDouble.h"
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

// The middle of a dialog's control with this id, where a player clicks it; the
// control must show (a picture that did not load leaves a button without size).
POINT ControlMiddle(const C_DXDialog* dialog, int id) {
  for (int c = 0; dialog && c < dialog->GetChildCount(); ++c) {
    const C_BaseWnd* control = dialog->GetChild(c);
    if (control->GetID() != id) continue;
    EXPECT_TRUE(control->IsVisible()) << "control " << id;
    EXPECT_GE(control->m_nWidth, 12) << "control " << id;
    EXPECT_GE(control->m_nHeight, 12) << "control " << id;
    return support::WindowMiddle(*control);
  }
  ADD_FAILURE() << "no control " << id;
  return POINT{0, 0};
}

// What a player double got of one type, in order.
std::vector<std::vector<BYTE>> GotOfType(const nettest::PlayerPeerDouble& peer, SHORT type) {
  std::vector<std::vector<BYTE>> out;
  for (const nettest::Datagram& d : peer.Received())
    if (d.bytes.size() >= 2 && static_cast<SHORT>(d.bytes[0] | d.bytes[1] << 8) == type) out.push_back(d.bytes);
  return out;
}

std::vector<BYTE> FriendSays(SHORT type) {
  QEMGAMEMSG_Sender m;
  m.type = type;
  m.sender.userId = 2;
  std::snprintf(m.sender.name, sizeof(m.sender.name), "tester2");
  m.sender.attribute = 5;
  return m.Write();
}

int CardsOfIndex(int index) {
  return static_cast<int>(std::count_if(g_MainNpc.m_aCard.begin(), g_MainNpc.m_aCard.end(),
                                        [index](const CCardCalcData& c) { return c.GetCardIndex() == index; }));
}

// The first card of the table of a kind the trade lists (on its first tab, magic,
// when `magic`) that the player has none of (a card that comes to a player who has
// one merges into it), other than `besides`; -1 for none.
int TradableCard(bool magic, int besides = -1) {
  for (int i = 0; i < static_cast<int>(g_ZR5Data.m_apCardInfor.size()); ++i) {
    if (!IsTradableCard(i) || i == besides || CardsOfIndex(i) > 0) continue;
    CCardCalcData card;
    card.SetCard(i, 0);
    if (!magic || card.GetKind() == 2) return i;
  }
  return -1;
}

// The screen as shown, kept for a person to look at.
void Shot(const std::string& name) { EXPECT_TRUE(support::SaveShownScreen("online-" + name)) << name; }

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
    accounts[0].question = "First pet?";
    accounts[0].answer = "cat";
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
    PlayOptions o;
    o.eachFrame = std::move(eachFrame);
    if (!StartPlaying(p, std::move(o))) return false;
    p.SetPatience(2000, true);
    support::CloseEnteredScreens(p);
    p.Then("the title", [&p] { return Top<C_First_UI>() != nullptr && p.TopAge() >= 2; },
           [&p] { p.Key(support::kScanF2); });
    p.Then("the welcome", [] { return OnlineBoxText() == "Welcome!"; }, [&p] { p.Key(DIK_RETURN); });
    return true;
  }

  // The friend logs in from another game.
  void FriendLogsIn() {
    QEMMSG_LOGIN_SelfLogin login;
    login.name = "tester2";
    login.password = "secret2";
    m_Friend.SendMessage(m_pServer->Address(), login.Write());
    ASSERT_TRUE(nettest::Eventually([this] { return m_pServer->IsOnline(2); }));
  }
  // Logs in, waits for the friend's row and opens the large panel with the small
  // bar's maximize button.
  void LogInAndOpenThePanel() {
    ScriptedPlayer& p = m_Player;
    LogInWith("the login", "tester1", "secret1");
    Box(fixtures::CommunityText(681), DIK_RETURN, true);
    p.Then("the friend", Net([] { return Panel().GetFriendList().FindRow(2) >= 0; }), [this, &p] {
      m_Game = m_pServer->AddressOf(1);
      Shot("small-bar");
      p.Click(kMaximize);
    });
    p.Then("the large panel", [&p] { return !Panel().IsSmallMode() && BoardWaits() && p.TopAge() >= 2; },
           [] { Shot("panel"); });
  }
  // The friend's row clicked (again, while the list lets the click after the
  // maximize button go by) until what it opens is on top.
  void ClickTheFriendsRow(const std::string& what, std::function<bool()> opened) {
    ScriptedPlayer& p = m_Player;
    const auto clickRow = [&p] {
      CFriendListBox& list = Panel().GetFriendList();
      p.Click(support::WindowMiddle(*list.Row(list.FindRow(2))));
    };
    p.Then(what + ": the friend's row", [&p] { return BoardWaits() && p.TopAge() >= 2; }, clickRow);
    // A menu opens a little after a click (a second click soon after is a double
    // click, which opens the message window).
    auto waited = std::make_shared<int>(0);
    p.Then(what + ": the row once more", [waited, opened] { return opened() || (BoardWaits() && ++*waited >= 60); },
           [opened, clickRow] {
             if (!opened()) clickRow();
           });
    p.Then(what, [&p, opened] { return opened() && p.TopAge() >= 2; });
  }
  void OpenTheFriendsMenu() {
    ClickTheFriendsRow("the friend's menu", [] { return Top<CChatLBtnMenu>() != nullptr; });
    m_Player.Then("the menu shown", [] { return true; }, [] { Shot("friend-menu"); });
  }

  ScriptedPlayer m_Player;
  SOCKADDR_IN m_Game{};  // where the server saw the game log in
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

namespace {

// Two logged-in players trade through the dialogs' buttons: the player opens the
// friend's menu and chooses the trade, the friend (in another game) accepts, the
// player starts the trade with the answer dialog's button, drags a card onto the
// table, the friend puts a card and money against it, both press ready, and the
// exchange is made on the player's side: the card gone, the friend's card and
// money arrived.
TEST_F(OnlineRun, TwoFriendsTradeACardThroughTheDialogsButtons) {
  FriendLogsIn();
  ASSERT_TRUE(StartNewGame());
  ScriptedPlayer& p = m_Player;
  int ownCard = -1, theirCard = -1;  // of the game's card table, once the game has read it
  int money = 0;
  CTradeDlg* trade = nullptr;
  bool answering = false;  // the boxes after the trade
  int cardsShown = 0;
  LogInAndOpenThePanel();
  p.Then("a card to trade", [] { return BoardWaits(); }, [&] {
    ownCard = TradableCard(true);
    theirCard = TradableCard(false, ownCard);
    ASSERT_GE(ownCard, 0);
    ASSERT_GE(theirCard, 0);
    CCardCalcData card;
    card.SetCard(ownCard, 12);
    g_MainNpc.m_aCard.push_back(card);  // not in the deck: the trade offers it
    money = g_MainNpc.GetMoney();
  });
  OpenTheFriendsMenu();
  p.Then("the trade entry", [] { return Top<CChatLBtnMenu>() != nullptr; },
         [&p] { p.Click(ControlMiddle(Top<CChatLBtnMenu>(), 1113)); });
  Box(LoadResString(743), DIK_RETURN, true);
  p.Then("the invitation at the friend", Net([this] { return !GotOfType(m_Friend, QEM_TRADE_INVITE).empty(); }),
         [this] { m_Friend.SendMessage(m_Game, FriendSays(QEM_TRADE_REQUEST)); });
  p.Then("the answer dialog", Net([&p] { return Top<CInviteReturnDlg>() && p.TopAge() >= 2; }), [&p] {
    Shot("trade-answer");
    EXPECT_NE(Top<CInviteReturnDlg>()->Message().GetText().find("tester2"), std::string::npos);
    p.Click(ControlMiddle(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START));
  });
  p.Then("the trade", [&] { return (trade = Top<CTradeDlg>()) != nullptr && p.TopAge() >= 2; }, [&] {
    EXPECT_FALSE(GotOfType(m_Friend, QEM_TRADE_START).empty());
    Shot("trade");
    ASSERT_GT(trade->Goods().GetItemCount(), 0);
    const POINT card = support::WindowMiddle(*trade->Goods().GetItem(0));
    p.Drag(card, support::RectMiddle(CTradeDlg::OwnSlotRect(0)));
  });
  p.Then("the card on the table at the friend", Net([this, &ownCard] {
           const auto goods = GotOfType(m_Friend, QEM_TRADE_GOODS);
           QEMGAMEMSG_TRADE_Goods g;
           return !goods.empty() && QEMGAMEMSG_TRADE_Goods::Read(goods.back().data(), goods.back().size(), g) &&
                  g.goods[0].card == ownCard;
         }), [this, &theirCard] {
    QEMGAMEMSG_TRADE_Goods against;
    against.amount = 300;
    against.goods[0] = TRADE_GOOD{static_cast<SHORT>(theirCard), 21};
    m_Friend.SendMessage(m_Game, against.Write());
  });
  p.Then("the friend's card", Net([&] { return trade->OtherSlot(0) != nullptr && trade->GetOtherOffer() == 300; }),
         [&] {
           Shot("trade-both-offers");
           p.Click(ControlMiddle(trade, CTradeDlg::IDC_READY));
         });
  p.Then("ready at the friend", Net([this] {
           const auto ready = GotOfType(m_Friend, QEM_TRADE_READY);
           return !ready.empty() && ready.back().size() > 8 && ready.back()[8] == 1;
         }), [this, &answering] {
    answering = true;
    QEMGAMEMSG_TRADE_Byte ready;
    ready.type = QEM_TRADE_READY;
    ready.value = 1;
    m_Friend.SendMessage(m_Game, ready.Write());
  });
  // The exchange's notes (the trade done, the card that came) are closed as they come.
  p.Whenever([&answering] { return answering && Top<CDXMessageBox>() != nullptr; }, [&p] { p.Key(DIK_RETURN); });
  p.Whenever([&] { return answering && Top<C_CardAppear_UI>() && p.TopAge() >= 30; }, [&p, &cardsShown] {
    ++cardsShown;
    p.Click(POINT{400, 300});
  });
  p.Then("the board after the trade", [&p] { return Top<CTradeDlg>() == nullptr && BoardWaits() && p.TopAge() >= 2; },
         [&] {
           const auto confirm = GotOfType(m_Friend, QEM_TRADE_CONFIRM);
           ASSERT_EQ(confirm.size(), 1u);
           EXPECT_EQ(confirm[0][8], 1);
           EXPECT_EQ(g_MainNpc.GetMoney(), money + 300);
           EXPECT_EQ(CardsOfIndex(ownCard), 0) << "the card given";
           EXPECT_EQ(CardsOfIndex(theirCard), 1) << "the card got";
           const auto& shown = ShownMessages();
           EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const ShownMessage& m) { return m.text == LoadResString(705); }))
               << "the trade done";
           EXPECT_GE(cardsShown, 1) << "the card that came was shown";
         });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

}  // namespace

namespace {

bool FriendGotText(const nettest::PlayerPeerDouble& peer, const std::string& text) {
  for (const auto& m : GotOfType(peer, QEM_CHATMSG))
    if (std::search(m.begin(), m.end(), text.begin(), text.end()) != m.end()) return true;
  return false;
}

const CFriendListItem* FriendRow() {
  CFriendListBox& list = MainProc()->m_chat.GetFriendList();
  const int row = list.FindRow(2);
  return row >= 0 ? list.Row(row) : nullptr;
}

// The chat room's lines read on the ground they show on: each line shown, and the
// colours of notices and of the other players' lines (texts and marked heads) on
// the ground of the lines' box.
void ExpectTheRoomsLinesRead(CChatRoom& room) {
  for (int i = 0; i < room.Lines().GetItemCount(); ++i)
    if (auto* line = dynamic_cast<C_DXStaticText*>(room.Lines().GetItem(i)))
      EXPECT_GE(support::TextContrast(*line), 4.5) << line->GetText();
  const COLORREF ground = support::GroundColour(support::ShownRect(room.Lines()));
  for (COLORREF c : {room.NoticeColor(), room.OwnTextColor(), room.OwnSegmentColor(), room.OtherTextColor(),
                     room.OtherSegmentColor()})
    EXPECT_GE(support::Contrast(c, ground), 4.5) << std::hex << c << " on " << ground;
}

// The chat room's actions, dropped: the list stands above its box, and each name in
// view shows whole on its row, clear of the list's scroll bar.
void ExpectTheActionsRead(C_DXCommoBox& actions) {
  const C_DXListBox& list = *actions.GetList();
  RECT names = support::ShownRect(list);
  EXPECT_LE(names.bottom, support::ShownRect(actions).top) << "the list over its box";
  if (const C_DXScrollBar* bar = list.GetScrollBar()) names.right = std::min(names.right, LONG{bar->GetX()});
  for (int row = 0; row < list.GetRowCount() && list.GetFirstVisible() + row < list.GetCount(); ++row) {
    C_DXStaticText& text = *list.GetRow(row);
    support::TextLook look;
    look.height = text.GetTextInfo().GetFontHeight();
    text.GetColors(&look.ink, nullptr, nullptr);
    EXPECT_TRUE(support::FindText(names, text.GetText(), look)) << "row " << row << ": " << text.GetText();
  }
}

// The dialogs a logged-in player meets, each opened and answered through what it
// shows: the chat room from the face's menu, left with its button; the friend's
// message read and answered in the message window; a trade invitation refused,
// and a fight invitation accepted and then given up in the waiting dialog; the
// settings, the password change and the own profile from the main menu, the
// friend's chat history and profile from the friend's menu, and the search, each
// closed with its own button.
TEST_F(OnlineRun, TheOnlineDialogsAnswerTheirButtons) {
  nettest::ChatRoomServerDouble room;
  const WORD roomPort = GetNetSettings().nChatRoomPort.load();
  GetNetSettings().nChatRoomPort = room.Port();
  FriendLogsIn();
  ASSERT_TRUE(StartNewGame());
  ScriptedPlayer& p = m_Player;
  LogInWith("the login", "tester1", "secret1");
  Box(fixtures::CommunityText(681), DIK_RETURN, true);
  p.Then("the friend", Net([] { return FriendRow() != nullptr; }), [this, &p] {
    m_Game = m_pServer->AddressOf(1);
    p.Click(kOwnFace);
  });
  p.Then("the face's menu", [&p] { return Top<CMainLeftMenu>() && p.TopAge() >= 2; }, [&p] {
    Shot("face-menu");
    p.Click(ControlMiddle(Top<CMainLeftMenu>(), 1104));
  });
  p.Then("the chat room", Net([&p, &room] { return Top<CChatRoom>() && room.Members() >= 1 && p.TopAge() >= 4; }),
         [&p] {
           Shot("chat-room");
           p.Click(support::WindowMiddle(Top<CChatRoom>()->Editor()));
         });
  p.Then("the editor", [&p] { return p.TopAge() >= 10; }, [] { support::TypeText("Hello room"); });
  p.Then("a line typed", [] { return Top<CChatRoom>()->Editor().GetText() == "Hello room"; },
         [&p] {
           EXPECT_GE(support::TextContrast(Top<CChatRoom>()->Editor().GetLabel()), 4.5) << "the typed line";
           p.Click(ControlMiddle(Top<CChatRoom>(), CChatRoom::IDC_SEND));
         });
  p.Then("the line in the room", Net([] { return Top<CChatRoom>()->Lines().GetItemCount() > 0; }), [&p] {
    Shot("chat-room-line");
    ExpectTheRoomsLinesRead(*Top<CChatRoom>());
    p.Click(support::WindowMiddle(*Top<CChatRoom>()->Actions().GetButton()));
  });
  p.Then("the actions", [] { return Top<CChatRoom>() && Top<CChatRoom>()->Actions().IsDropped(); }, [&p] {
    Shot("chat-room-actions");
    ExpectTheActionsRead(Top<CChatRoom>()->Actions());
    p.Click(ControlMiddle(Top<CChatRoom>(), CChatRoom::IDC_LEAVE));
  });
  p.Then("out of the room", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [&p] { p.Click(kMaximize); });
  p.Then("the large panel", [&p] { return !Panel().IsSmallMode() && BoardWaits() && p.TopAge() >= 2; },
         [this] { m_Friend.SendChat(m_Game, 1, "Hello from tester2"); });

  // The friend's message, read and answered.
  p.Then("the message", Net([] { return FriendRow() && FriendRow()->GetMessageCount() > 0; }));
  ClickTheFriendsRow("the message window", [] { return Top<CSendMsgDlg>() != nullptr; });
  p.Then("read", [] { return true; }, [&p] {
    Shot("message");
    EXPECT_EQ(Top<CSendMsgDlg>()->Editor().GetText(), "Hello from tester2");
    p.Click(ControlMiddle(Top<CSendMsgDlg>(), CSendMsgDlg::IDC_SEND));
  });
  p.Then("writing", [&p] { return Top<CSendMsgDlg>()->GetMode() == 0 && p.TopAge() >= 4; },
         [] { support::TypeText("Hi tester2"); });
  p.Then("the answer typed", [] { return Top<CSendMsgDlg>()->Editor().GetText() == "Hi tester2"; }, [&p] {
    Shot("message-answer");
    p.Click(ControlMiddle(Top<CSendMsgDlg>(), CSendMsgDlg::IDC_SEND));
  });
  p.Then("the answer at the friend", Net([this] { return FriendGotText(m_Friend, "Hi tester2"); }));

  // A trade invitation refused.
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 2; },
         [this] { m_Friend.SendMessage(m_Game, FriendSays(QEM_TRADE_INVITE)); });
  p.Then("the invitation in the row", Net([] { return FriendRow() && FriendRow()->GetPendingCount() > 0; }));
  ClickTheFriendsRow("the invitation", [] { return Top<CInviteDlg>() != nullptr; });
  // Its inviter's fight record names each of its numbers.
  p.Then("the record", [] { return true; }, [&p] {
    Shot("invitation");
    p.Click(ControlMiddle(Top<CInviteDlg>(), CInviteDlg::IDC_RECORD));
  });
  p.Then("the fight record", [&p] { return Top<CUserFightData>() && p.TopAge() >= 4; }, [&p] {
    Shot("fight-record");
    const POINT corner{(800 - 260) / 2, (600 - 220) / 2};
    for (const fixtures::FightRecordName& n : fixtures::kFightRecordNames) {
      RECT box = n.box;
      OffsetRect(&box, corner.x, corner.y);
      InflateRect(&box, 2, 2);
      EXPECT_TRUE(support::FindCaption(box, n.name)) << n.name;
    }
    p.Click(ControlMiddle(Top<CUserFightData>(), CUserFightData::IDC_RETURN));
  });
  p.Then("refused", [] { return Top<CInviteDlg>() != nullptr; }, [&p] {
    p.Click(ControlMiddle(Top<CInviteDlg>(), CInviteDlg::IDC_REFUSE));
  });
  p.Then("the refusal at the friend", Net([this] { return !GotOfType(m_Friend, QEM_TRADE_INVITEREFUSE).empty(); }),
         [this] { m_Friend.SendMessage(m_Game, FriendSays(QEM_FIGHT_INVITE)); });
  // A fight invitation accepted, then given up while waiting for the start.
  p.Then("the fight invitation in the row", Net([] { return FriendRow() && FriendRow()->GetPendingCount() > 0; }));
  ClickTheFriendsRow("the fight invitation", [] { return Top<CInviteDlg>() != nullptr; });
  p.Then("accepted", [] { return true; },
         [&p] { p.Click(ControlMiddle(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT)); });
  p.Then("the waiting", [&p] { return Top<CWaitForMsgDlg>() && p.TopAge() >= 2; }, [&p, this] {
    EXPECT_FALSE(GotOfType(m_Friend, QEM_FIGHT_REQUEST).empty());
    Shot("waiting");
    p.Click(ControlMiddle(Top<CWaitForMsgDlg>(), CWaitForMsgDlg::IDC_CANCEL));
  });
  p.Then("given up", Net([this] { return !GotOfType(m_Friend, QEM_FIGHT_CANCELREQUEST).empty(); }));

  // The main menu's settings, password change and own profile, the friend's chat
  // history and profile from the friend's menu, and the search.
  const auto shownAndClosed = [&p](const std::string& what, std::function<C_DXDialog*()> dialog, int close) {
    p.Then(what, [&p, dialog] { return dialog() && p.TopAge() >= 2; }, [&p, what, dialog, close] {
      Shot(what);
      p.Click(ControlMiddle(dialog(), close));
    });
  };
  const auto fromTheMainMenu = [&](const std::string& what, int entry, std::function<C_DXDialog*()> dialog, int close) {
    p.Then(what + ": the menu button", [&p] { return BoardWaits() && p.TopAge() >= 2; },
           [&p] { p.Click(ControlMiddle(&Panel(), CChatInterface::IDC_MAINMENU)); });
    p.Then(what + ": the main menu", [&p] { return Top<CMainRightMenu>() && p.TopAge() >= 2; }, [&p, what, entry] {
      if (what == "settings") Shot("main-menu");
      p.Click(ControlMiddle(Top<CMainRightMenu>(), entry));
    });
    shownAndClosed(what, dialog, close);
  };
  const auto fromTheFriendsMenu = [&](const std::string& what, int entry, std::function<C_DXDialog*()> dialog,
                                      int close) {
    ClickTheFriendsRow(what + ": the friend's menu", [] { return Top<CChatLBtnMenu>() != nullptr; });
    p.Then(what + ": the entry", [] { return true; },
           [&p, entry] { p.Click(ControlMiddle(Top<CChatLBtnMenu>(), entry)); });
    shownAndClosed(what, dialog, close);
  };
  fromTheMainMenu("settings", 1107, [] { return Top<CChatSystemDlg>(); }, CChatSystemDlg::IDC_CANCEL);
  fromTheMainMenu("password", 1106, [] { return Top<CChangePassWordDlg>(); }, CChangePassWordDlg::IDC_CLOSE);
  fromTheMainMenu("own-profile", 1105, [] { return Top<CSelfInfoDlg>(); }, CSelfInfoDlg::IDC_CLOSE);
  fromTheFriendsMenu("history", 1111, [] { return Top<CHistoryDlg>(); }, CHistoryDlg::IDC_CLOSE);
  fromTheFriendsMenu("profile", 1114, [] { return Top<CUserInfoDlg>(); }, CUserInfoDlg::IDC_CLOSE);
  p.Then("the search button", [&p] { return BoardWaits() && p.TopAge() >= 2; },
         [&p] { p.Click(ControlMiddle(&Panel(), CChatInterface::IDC_SEARCH)); });
  shownAndClosed("search", [] { return Top<CSearchDlg>(); }, CSearchDlg::IDC_CLOSE);
  p.Then("the board at the end", [&p] { return BoardWaits() && p.TopAge() >= 2; });

  m_app.RunMessageLoop();
  GetNetSettings().nChatRoomPort = roomPort;
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

// The game closes the chat room's link under the player: a burst of lines from the
// room server, more than the game lets wait at once, comes while its frames stand
// still. The room ends as leaving it does, and the box the panel shows for a room
// it cannot reach shows over the board; its OK, found in the frame, enters the room
// again.
TEST_F(OnlineRun, ARoomWhoseLinkTheGameClosesEndsWithTheRetryBoxWhoseOkEntersAgain) {
  nettest::ChatRoomServerDouble room;
  const WORD roomPort = GetNetSettings().nChatRoomPort.load();
  GetNetSettings().nChatRoomPort = room.Port();
  ASSERT_TRUE(StartNewGame());
  ScriptedPlayer& p = m_Player;
  LogInWith("the login", "tester1", "secret1");
  Box(fixtures::CommunityText(681), DIK_RETURN, true);
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [&p] { p.Click(kOwnFace); });
  p.Then("the face's menu", [&p] { return Top<CMainLeftMenu>() && p.TopAge() >= 2; },
         [&p] { p.Click(ControlMiddle(Top<CMainLeftMenu>(), 1104)); });
  p.Then("the chat room", Net([&p] { return Top<CChatRoom>() && Top<CChatRoom>()->GetOwnKey() != 0 && p.TopAge() >= 4; }),
         [&room] {
           QEMMSG_ROOM_Text line;
           line.senderKey = Top<CChatRoom>()->GetOwnKey();
           line.text = "burst";
           CChatRoomClient& link = Panel().GetNetManager()->GetChatRoom();
           GetNetSettings().dwLinkWindowStallMs = 0;
           ASSERT_TRUE(room.FloodUntil(Top<CChatRoom>()->GetOwnKey(), line.Write(), [&link] { return !link.IsConnected(); }))
               << "the game kept the link";
         });
  std::optional<RECT> ok;
  p.Then("the retry box",
         [&p, &ok] {
           CDXMessageBox* box = Top<CDXMessageBox>();
           // The player reads the box: its words and its OK stand in a presented frame.
           return box && p.TopAge() >= 2 && (ok = support::FindCaption(support::ShownRect(*box), "OK")) &&
                  support::LabelTextPresented(box->GetText(), *g_lpDD->GetPresenter()->Capture());
         },
         [&p, &ok, &room] {
           Shot("chat-room-lost");
           EXPECT_EQ(OnlineBoxText(), fixtures::CommunityText(680));
           EXPECT_EQ(Panel().m_pChatRoom, nullptr) << "the room ended";
           EXPECT_EQ(room.CountOf(QEM_ROOM_ENTER), 1u);
           p.Click(support::RectMiddle(*ok));
         });
  p.Then("the chat room again", Net([&p, &room] {
           return Top<CChatRoom>() && room.CountOf(QEM_ROOM_ENTER) == 2 && room.Members() == 1 && p.TopAge() >= 4;
         }),
         [&p] { p.Click(ControlMiddle(Top<CChatRoom>(), CChatRoom::IDC_LEAVE)); });
  p.Then("out of the room", [&p] { return BoardWaits() && p.TopAge() >= 2; });

  m_app.RunMessageLoop();
  GetNetSettings().nChatRoomPort = roomPort;
  GetNetSettings().dwLinkWindowStallMs = NetSettings().dwLinkWindowStallMs.load();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

// The log-in dialog's forgotten password, step by step through the buttons: the
// account named, the question answered, a new password given twice; the player then
// logs in with it.
TEST_F(OnlineRun, AForgottenPasswordIsSetAnewThroughTheThreeSteps) {
  ASSERT_TRUE(StartNewGame());
  ScriptedPlayer& p = m_Player;
  p.Then("the login dialog", [&p] { return Top<CLoginDlg>() && p.TopAge() >= 2; }, [&p] {
    Shot("login");
    p.Click(ControlMiddle(Top<CLoginDlg>(), CLoginDlg::IDC_FORGET));
  });
  p.Then("the account", [&p] { return Top<CForgetPassWordDlg1>() && p.TopAge() >= 2; },
         [] { support::TypeText("tester1"); });
  p.Then("the account typed", [] { return Top<CForgetPassWordDlg1>()->GetNameBox().GetEdit().GetText() == "tester1"; },
         [&p] {
           Shot("forgot-account");
           p.Click(ControlMiddle(Top<CForgetPassWordDlg1>(), CForgetPassWordDlg1::IDC_NEXT));
         });
  p.Then("the question", Net([&p] { return Top<CForgetPassWordDlg2>() && p.TopAge() >= 2; }), [] {
    EXPECT_EQ(Top<CForgetPassWordDlg2>()->QuestionEdit().GetText(), "First pet?");
    support::TypeText("cat");
  });
  p.Then("the answer typed", [] { return Top<CForgetPassWordDlg2>()->AnswerEdit().GetText() == "cat"; }, [&p] {
    Shot("forgot-question");
    p.Click(ControlMiddle(Top<CForgetPassWordDlg2>(), CForgetPassWordDlg2::IDC_NEXT));
  });
  p.Then("the new password", Net([&p] { return Top<CForgetPassWordDlg3>() && p.TopAge() >= 2; }), [&p] {
    support::TypeText("fresh1");
    p.TypeKey(DIK_TAB);  // to the second field
  });
  p.Then("typed once", [] { return Top<CForgetPassWordDlg3>()->NewEdit().GetText() == "fresh1"; },
         [] { support::TypeText("fresh1"); });
  p.Then("typed twice", [] { return Top<CForgetPassWordDlg3>()->ConfirmEdit().GetText() == "fresh1"; }, [&p] {
    Shot("forgot-new-password");
    p.Click(ControlMiddle(Top<CForgetPassWordDlg3>(), CForgetPassWordDlg3::IDC_NEXT));
  });
  Box(LoadResString(162), DIK_RETURN, true);
  LogInWith("the login with the new password", "tester1", "fresh1");
  Box(fixtures::CommunityText(681), DIK_RETURN, true);
  p.Then("logged in", [&p] { return BoardWaits() && p.TopAge() >= 2; },
         [] { EXPECT_FALSE(Panel().IsLoggedOut()); });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(RunLog().find("fresh1"), std::string::npos) << "the password is never logged";
}

// The friend's ask for a fight, as the friend's game sends it: the game's own
// player's record stands for the friend's fighter.
std::vector<BYTE> FightRequestFrom(const nettest::PlayerPeerDouble& peer) {
  QEMGAMEMSG_FIGHT_Request m;
  m.sender.userId = peer.Id();
  std::snprintf(m.sender.name, sizeof(m.sender.name), "%s", peer.Name().c_str());
  NetFightData record;
  g_MainNpc.InitNetDate(record);
  const auto bytes = record.Write();
  static_assert(sizeof(bytes) == sizeof(m.record));
  std::memcpy(m.record.data(), bytes.data(), m.record.size());
  return m.Write();
}

// The no-limit sign shows over the countdown's digits as the world draws it: its
// mark in its ink, the rest in the ground, no digit showing through.
void ExpectTheNoLimitSign(const CDXFightDialog2& b) {
  const RECT sign = support::ShownRect(b.m_bmpNoLimit);
  ASSERT_EQ(sign.right - sign.left, fixtures::kNoLimitSignWidth);
  ASSERT_EQ(sign.bottom - sign.top, fixtures::kNoLimitSignHeight);
  EXPECT_EQ(fixtures::NoLimitSignMisses(*g_lpDD->GetBackBuffer(), POINT{sign.left, sign.top}), 0)
      << "pixels of the no-limit sign that show other than its picture";
}

// An online battle has no time limit: the friend asks for a fight, the player starts
// it from the answer dialog, and the battle screen shows the no-limit sign where the
// countdown's digits stand, the command bar's "Time" reading whole under it; the
// friend escapes when he may act, and the battle's talk and result lead back to the
// board.
TEST_F(OnlineRun, AFriendsFightShowsTheNoLimitSignWithTheTimeLabelUnderIt) {
  FriendLogsIn();
  std::unique_ptr<nettest::FightPeerDouble> guest;
  ASSERT_TRUE(StartNewGame([&guest] {
    if (guest) guest->PlayGuest();
  }));
  ScriptedPlayer& p = m_Player;
  p.Whenever(
      [&p] {
        const CDXFightDialog2* b = Top<CDXFightDialog2>();
        if (!b || !b->IsVisible() || p.TopAge() < 2) return false;
        const int state = b->GetState();
        return state == CDXFightDialog2::STATE_OPENING || state == CDXFightDialog2::STATE_CLOSING_TALK ||
               state == CDXFightDialog2::STATE_RESULT;
      },
      [&p] { p.Click(support::kBattleMiddle); });
  p.Whenever([&p] { return Top<CCardUpgradeDialog>() && p.TopAge() >= 2; }, [&p] { p.Click(support::kBattleMiddle); });
  LogInWith("the login", "tester1", "secret1");
  Box(fixtures::CommunityText(681), DIK_RETURN, true);
  p.Then("the friend", Net([] { return FriendRow() != nullptr; }), [this, &guest] {
    m_Game = m_pServer->AddressOf(1);
    guest = std::make_unique<nettest::FightPeerDouble>(m_Friend, m_Game);
    m_Friend.SendMessage(m_Game, FightRequestFrom(m_Friend));
  });
  p.Then("the friend's ask", Net([&p] { return Top<CInviteReturnDlg>() && p.TopAge() >= 2; }), [&p] {
    Shot("fight-ask");
    p.Click(ControlMiddle(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START));
  });
  p.Then("the battle without a time limit",
         Net([&p] {
           const CDXFightDialog2* b = Top<CDXFightDialog2>();
           return b && b->GetState() == CDXFightDialog2::STATE_BATTLE && b->m_bmpNoLimit.IsVisible() &&
                  p.TopAge() >= 2;
         }),
         [] {
           const CDXFightDialog2& b = *Top<CDXFightDialog2>();
           Shot("no-limit");
           ExpectTheNoLimitSign(b);
           const RECT sign = support::ShownRect(b.m_bmpNoLimit);
           EXPECT_TRUE(support::FindCaption(RECT{sign.left - 10, sign.bottom, sign.right + 20, sign.bottom + 20}, "Time"))
               << "the Time label under the no-limit sign";
         });
  p.Then("the board after the battle", Net([&p] { return BoardWaits() && !Top<CDXFightDialog2>() && p.TopAge() >= 2; }));

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_FALSE(GotOfType(m_Friend, QEM_FIGHT_START).empty()) << "the fight was started for the friend";
}

}  // namespace
