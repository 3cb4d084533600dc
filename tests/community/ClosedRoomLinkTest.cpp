// The member list's answers and battles meet a direct link that has closed: the
// player hears "The other player is gone" once, whether the answer or the close is
// handled first, and no battle screen waits on a link that is gone. The list runs
// its dialogs modally against the idle procedure of the test (no frames); the links
// are real loopback links of a connection manager, closed by their peer.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "battle/screen/FightDialog2.h"
#include "community/ChatInterface.h"
#include "community/ChatRoom.h"
#include "community/InviteDlg.h"
#include "engine/DialogList.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "services/Board.h"
#include "services/GameMessageBox.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"
#include "support/net/NetDoubles.h"

namespace {

using namespace nettest;

constexpr const char* kGone = "The other player is gone";

// What the dialogs' modal runs do in place of frames: the test's step for whatever
// is on top, and, past a deadline, the top dialog ended so that a fault fails the
// test rather than hanging it.
std::function<void()> g_onIdle;
bool g_bOverdue = false;
std::chrono::steady_clock::time_point g_deadline;

void RunTestIdle() {
  if (std::chrono::steady_clock::now() > g_deadline) {
    g_bOverdue = true;
    if (auto* top = dynamic_cast<C_DXDialog*>(g_DialogList.GetTop())) top->EndDialog(0);
    return;
  }
  if (g_onIdle) g_onIdle();
}

class TestBoard : public CBoard {
 public:
  void UpdateStatus() override {}
};

class ClosedRoomLink : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pCwd = std::make_unique<testutil::ScopedCwd>(m_Dir.Path());
    support::SetResStrings({{673, "%s will trade"}, {678, "%s will fight"}, {704, kGone}});
    ShownMessages().clear();
    GetNetSettings().nDirectLinkPort = 0;
    m_manager.SetWindow(m_window.Handle());
    g_NetState.m_pNetManager = &m_manager;
    m_room.Init(nullptr, 0, 0);
    m_savedIdle = g_DialogList.m_pfnIdle;
    g_bOverdue = false;
    g_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    g_DialogList.SetIdleProc(RunTestIdle);
  }
  void TearDown() override {
    g_DialogList.SetIdleProc(m_savedIdle);
    g_onIdle = nullptr;
    EXPECT_FALSE(g_bOverdue) << "a dialog was left running";
    EXPECT_EQ(g_nChatModal, 0);
    g_pMainProc = nullptr;
    g_NetState.m_pNetManager = nullptr;
    m_window.Drain();
    ResetNetSettings();
    support::ClearResStrings();
    m_pCwd.reset();
  }
  CChatRoomUserListBox& Members() { return m_room.Members(); }
  static std::size_t GoneShown() {
    std::size_t n = 0;
    for (const ShownMessage& m : ShownMessages()) n += m.text == kGone;
    return n;
  }
  // The 0x600 of a link once it has reached the window, for the list to handle.
  std::vector<BYTE> CloseOf(WPARAM channel, NetLinkId link) {
    const auto isIt = [&](const NetDelivery& d) {
      return d.channel == channel && d.Type() == QEM_NET_LINKCLOSED && (channel != NET_CHANNEL_ACCEPTED || d.link == link);
    };
    std::vector<BYTE> out;
    EXPECT_TRUE(m_window.WaitFor([&](const std::vector<NetDelivery>& got) {
      for (const NetDelivery& d : got)
        if (isIt(d)) out = d.msg;
      return !out.empty();
    }));
    return out;
  }
  void AcceptedClosed(NetLinkId link) {
    const std::vector<BYTE> closed = CloseOf(NET_CHANNEL_ACCEPTED, link);
    Members().OnAcceptedLinkMessage(closed.data(), closed.size(), link);
  }
  void OpenedClosed() {
    const std::vector<BYTE> closed = CloseOf(NET_CHANNEL_OPENED, kNoNetLink);
    Members().OnOpenedLinkMessage(closed.data(), closed.size());
  }

  testutil::TempDir m_Dir;
  std::unique_ptr<testutil::ScopedCwd> m_pCwd;
  NetWindow m_window;
  CNetManager m_manager;
  CChatRoom m_room;
  void (*m_savedIdle)() = nullptr;
};

// bob asks over a link of his own and closes it; the player presses Start (a trade)
// or Fight in the answer dialog. Answer first: the press is handled while the close
// is on its way, and the close then finds no dialog. Close first: the close is
// handled in the same frame as the press, before the dialog's run returns. Either
// way one box says bob is gone, and nothing opens.
TEST_F(ClosedRoomLink, StartOrFightPressedOnAClosedLinkSaysOnceThatThePeerIsGone) {
  struct Case {
    const char* name;
    bool trade;
    bool closeFirst;
  };
  ASSERT_TRUE(m_manager.GetTCPServer().Listen(m_window.Handle()));
  for (const Case& c : {Case{"Start, answer first", true, false}, Case{"Start, close first", true, true},
                        Case{"Fight, answer first", false, false}, Case{"Fight, close first", false, true}}) {
    SCOPED_TRACE(c.name);
    ShownMessages().clear();
    m_window.Clear();
    TcpConnector bob(kPlayerHost, m_manager.GetTCPServer().GetListenPort());
    bob.Send(0, Message(0x0fff));  // a record, so the link is known to the window
    ASSERT_TRUE(m_window.WaitFor([](auto& got) { return !got.empty(); }));
    const NetLinkId link = m_window.Net().back().link;
    bool pressed = false;
    g_onIdle = [&] {
      auto* answer = dynamic_cast<CInviteReturnDlg*>(g_DialogList.GetTop());
      if (answer == nullptr || pressed) return;
      pressed = true;
      bob.Close(0);
      ASSERT_TRUE(Eventually([&] { return !m_manager.GetTCPServer().IsLinkOpen(link); }));
      WPARAM id = CInviteReturnDlg::IDC_START;
      LPARAM none = 0;
      answer->OnCommand(&id, &none);
      if (c.closeFirst) AcceptedClosed(link);
    };
    if (c.trade)
      Members().AnswerTradeRequest("bob", link, 0);
    else
      Members().AnswerFightRequest("bob", link, 0, NET_PLAYERRECORD{});
    g_onIdle = nullptr;
    EXPECT_TRUE(pressed);
    if (!c.closeFirst) AcceptedClosed(link);
    EXPECT_EQ(GoneShown(), 1u);
    EXPECT_EQ(Members().m_pTradeDlg, nullptr);
    EXPECT_EQ(Members().m_pInviteReturnDlg, nullptr);
    EXPECT_EQ(Members().m_bBusy, 0);
  }
}

// The player, as the guest, waits for bob's battle over the link it opened. Its
// start comes after the link's close was handled (the player was trading, say), or
// the link closes while the battle screen waits for bob's first move: either way
// the battle ends with one box saying bob is gone, and the list is free again.
TEST_F(ClosedRoomLink, AGuestsBattleOnALinkThatIsGoneEndsSayingSo) {
  TestBoard board;
  CDXFightDialog2 screen(0);
  board.m_pdlgFight = &screen;
  g_pMainProc = &board;
  const std::vector<BYTE> start = Message(QEM_FIGHT_START);
  for (const bool closedBefore : {true, false}) {
    SCOPED_TRACE(closedBefore ? "closed before the start" : "closed while the screen waits");
    ShownMessages().clear();
    m_window.Clear();
    TcpListener bob(kPlayerHost);
    GetNetSettings().nDirectLinkPort = bob.Port();
    const SOCKADDR_IN at = Loopback(kPlayerHost, 1);  // the port is the direct-link port's
    ASSERT_TRUE(m_manager.GetTCPClient().Start(m_window.Handle()));
    ASSERT_TRUE(m_manager.GetTCPClient().Connect(&at));
    ASSERT_TRUE(bob.WaitForConnections(1));
    if (closedBefore) {
      bob.Close(0);
      OpenedClosed();  // nothing of the link runs: nothing to end
      ASSERT_EQ(GoneShown(), 0u);
    }
    bool screenRan = false;
    g_onIdle = [&] {
      if (g_DialogList.GetTop() != &screen || screenRan) return;
      screenRan = true;
      if (closedBefore) {
        ADD_FAILURE() << "a battle screen ran on a link that was gone";
        screen.EndFromOutside();
        return;
      }
      bob.Close(0);
      OpenedClosed();
    };
    Members().OnOpenedLinkMessage(start.data(), start.size());
    g_onIdle = nullptr;
    EXPECT_EQ(screenRan, !closedBefore);
    EXPECT_EQ(GoneShown(), 1u);
    EXPECT_EQ(Members().m_bBusy, 0);
    EXPECT_EQ(Members().m_pFightScreen, nullptr);
    EXPECT_EQ(Members().IsFree(), 1);
  }
}

}  // namespace
