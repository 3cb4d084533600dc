// An online run end to end: the real program started headless on the test world
// with --online, "server.dat" naming the community server double on loopback and
// automatic login on in "Login.dat". A scripted player starts a new game; entering
// the board opens the login dialog, and the player tries an empty name, a wrong
// password and a silent server before logging in through the small bar; the
// friend list then holds the friend, who is online in another game, and a click
// on the small bar's maximize button opens the large panel with the friend's row.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/BasicApp.h"
#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "app/GameMessageBox.h"
#include "app/HelpShow.h"
#include "app/MainProc.h"
#include "community/ChatInterface.h"
#include "community/LoginDlg.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/AssetSet.h"
#include "fixtures/CommunityFiles.h"
#include "net/NetManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyCodes.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "platform/headless/HeadlessPresenter.h"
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

  static CChatInterface& Panel() { return g_pMainProc->m_chat; }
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

  ScriptedPlayer m_Player;
  std::unique_ptr<CommunityServerDouble> m_pServer;
  nettest::PlayerPeerDouble m_Friend{2, "tester2"};
  DWORD m_dwSentAt = 0;
  std::vector<DWORD> m_BoxTimes;
};

TEST_F(OnlineRun, EnteringTheBoardOpensTheLoginAndTheFriendListFillsAfterIt) {
  ASSERT_TRUE(m_app.InitInstance());
  auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD->GetPresenter());
  ASSERT_NE(screen, nullptr);
  ScriptedPlayer& p = m_Player;
  screen->SetPumpHook([&p] { p.Run(); });
  p.SetPatience(2000, true);
  support::CloseEnteredScreens(p);

  p.Then("the title", [&p] { return Top<C_First_UI>() != nullptr && p.TopAge() >= 2; },
         [&p] { p.Key(support::kScanF2); });
  p.Then("the welcome", [] { return OnlineBoxText() == "Welcome!"; }, [&p] { p.Key(DIK_RETURN); });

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

}  // namespace
