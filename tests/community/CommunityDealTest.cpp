// The community's dealings between two players on a test board in the headless
// driver, with the community server double and player doubles over loopback UDP:
// the waiting dialog, invitations and their handshake, the user search and the
// card trade with its checks of the other side's goods.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CommunityScript.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "app/MainProc.h"
#include "engine/ProgramFolder.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/FightDialog2.h"
#include "battle/widgets/FightCardDeclare.h"
#include "community/ChatInterface.h"
#include "community/ChatMenus.h"
#include "community/ChatRoomUserList.h"
#include "community/HistoryDlg.h"
#include "community/InviteDlg.h"
#include "community/OnlineFight.h"
#include "community/PeerDataCheck.h"
#include "community/SearchDlg.h"
#include "community/SendMsgDlg.h"
#include "community/TradeDlg.h"
#include "community/UserInfoDlg.h"
#include "community/WaitForMsgDlg.h"
#include "data/MainNpcData.h"
#include "engine/IniFile.h"
#include "data/NetFightData.h"
#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "data/GameDoc.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DXSound.h"
#include "fixtures/BattleArt.h"
#include "fixtures/BattleWorld.h"
#include "fixtures/CardArt.h"
#include "fixtures/CharacterArt.h"
#include "fixtures/CommunityDealArt.h"
#include "fixtures/WavWriter.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/GameTables.h"
#include "fixtures/TitleWorld.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Presenter.h"
#include "platform/Rand.h"
#include "platform/Socket.h"
#include "platform/Sync.h"
#include "support/BattlePlayer.h"
#include "support/FightDriver.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/ResourceTexts.h"
#include "support/ScreenReader.h"
#include "support/TempDir.h"
#include "support/net/FightPeerDouble.h"
#include "support/net/PlayerPeerDouble.h"
#include "support/net/ServerDoubles.h"
#include "ui/DXMessageBox.h"

namespace {

using nettest::CommunityServerDouble;
using nettest::PlayerPeerDouble;

SHORT DealType(const std::vector<BYTE>& b) { return b.size() >= 2 ? static_cast<SHORT>(b[0] | b[1] << 8) : 0; }

// What a double got of one type, in order (acknowledgements left out).
std::vector<std::vector<BYTE>> GotOfType(const PlayerPeerDouble& peer, SHORT type) {
  std::vector<std::vector<BYTE>> out;
  for (const nettest::Datagram& d : peer.Received())
    if (DealType(d.bytes) == type) out.push_back(d.bytes);
  return out;
}

std::vector<BYTE> SenderMsg(SHORT type, DWORD id, const char* name, BYTE attribute = 2) {
  QEMGAMEMSG_Sender m;
  m.type = type;
  m.sender.userId = id;
  std::snprintf(m.sender.name, sizeof(m.sender.name), "%s", name);
  m.sender.attribute = attribute;
  return m.Write();
}

LONG Le32(const std::vector<BYTE>& b, std::size_t at) {
  return static_cast<LONG>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24);
}
int Le16(const std::vector<BYTE>& b, std::size_t at) { return static_cast<SHORT>(b[at] | b[at + 1] << 8); }

class CommunityDeal : public ::testing::Test, public ScriptedPanelRig, public CommunitySuite<CommunityDeal> {
 protected:
  CommunityDeal() : ScriptedPanelRig(3000) {}
  static void SetUpTestSuite() {
    OpenSuite(TwoFriendAccounts(), {fixtures::WriteCommunityArt, fixtures::WriteCommunityDealArt}, true);
  }
  static void TearDownTestSuite() { CloseSuite(); }

  void SetUp() override {
    ASSERT_TRUE(EnterRigFolder(s_pFolder->Path()));
    ASSERT_TRUE(s_pServer->WriteServerDat(s_pFolder->Path() + "/server.dat"));
    s_pServer->ClearReceived();
    plat::RemoveFile(s_pFolder->Path() + "/RunLog.txt");
    g_RunLogFile.Open((s_pFolder->Path() + "/RunLog.txt").c_str(), TRUE);
    ResetRunLogLimits();  // every kind's first line reaches this test's log
    std::vector<std::pair<UINT, std::string>> texts = fixtures::CommunityTexts();
    for (const auto& t : fixtures::CommunityDealTexts()) texts.push_back(t);
    support::SetResStrings(texts);
    ShownMessages().clear();
    g_MainNpc.Reset(0);
    m_nSavedWait = GetNetSettings().dwSendResultWaitMs.load();
    // The player's link server listens on a port the system picks: a fixed one may
    // be held on the machine.
    m_nSavedListenPort = GetNetSettings().nDirectLinkPort.load();
    GetNetSettings().nDirectLinkPort = 0;
    ASSERT_EQ(StartPanelRig([this] { BeforeFrame(); }), 1);
    LogIn();
  }

  void TearDown() override {
    m_pDriver->SetBeforeFrame(nullptr);
    m_Each = nullptr;
    m_pBoard->m_Intercept = nullptr;
    StopPanel();
    StopBoardRig();
    GetNetSettings().dwSendResultWaitMs = m_nSavedWait;
    GetNetSettings().nDirectLinkPort = m_nSavedListenPort;
    g_MainNpc.Reset(0);
    support::ClearResStrings();
    g_RunLogFile.Open("", FALSE);
    LeaveRigFolder();
  }

  CChatInterface& Panel() { return *m_pPanel; }
  CFriendListBox& List() { return m_pPanel->GetFriendList(); }
  // The steps of a trade with a player whose game is gone (nobody answers where it
  // was), what is sent waited for 200 ms: a card dragged into the offer, which
  // sends. `beforeSend` runs between the drag's press and its release.
  void TradeWithAGonePlayer(std::function<void()> beforeSend = {}) {
    GivePlayerCards();
    GetNetSettings().dwSendResultWaitMs = 200;
    SOCKADDR_IN gone;
    {
      PlayerPeerDouble peer(2, "tester2");
      gone = peer.Address();
    }
    Do("trade", [this, gone] { List().RunTrade(gone, 1); });
    When("the trade", [] { return Top<CTradeDlg>() != nullptr; }, [beforeSend = std::move(beforeSend)] {
      UINT flags = 0;
      POINT down{150, 370}, up{150, 160};
      Top<CTradeDlg>()->OnLButtonDown(&flags, &down);
      if (beforeSend) beforeSend();
      Top<CTradeDlg>()->OnLButtonUp(&flags, &up);
    });
  }
  SOCKADDR_IN GameAddress() const { return s_pServer->AddressOf(1); }

  // Before every frame, ahead of the script's steps.
  void SeeFrame() override {
    if (m_Each) m_Each();
  }
  void LogIn() {
    QEMMSG_LOGIN_SelfLogin login;
    login.name = "tester1";
    login.password = "secret1";
    std::vector<BYTE> msg = login.Write();
    ASSERT_TRUE(Panel().ConnectAndLogin(msg.data()));
    When("logged in", Net([this] { return !Panel().IsLoggedOut(); }));
    RunScript();
    ASSERT_FALSE(Panel().IsLoggedOut());
  }
  // Friend 2's row with the player double's address.
  CFriendListItem& FriendRow(const PlayerPeerDouble& peer) {
    QEMMSG_SENDER entry;
    entry.userId = peer.Id();
    std::snprintf(entry.name, sizeof(entry.name), "%s", peer.Name().c_str());
    entry.attribute = 5;
    Panel().AddFriendRow(entry, -1);
    List().UpdateOnline(peer.Id(), 1, nullptr);
    CFriendListItem& row = *List().Row(List().FindRow(peer.Id()));
    row.SetAddress(peer.Address());
    return row;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const ShownMessage& m : ShownMessages()) out.push_back(m.text);
    return out;
  }
  std::string RunLog() const {
    std::ifstream in(s_pFolder->Path() + "/RunLog.txt", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The message box's pictures while one lives, for a test whose boxes run: the
  // suite's other boxes are not run.
  struct BoxPictures {
    std::string dir;
    std::vector<std::string> files = fixtures::WriteMessageBoxPictures(dir);
    ~BoxPictures() {
      std::error_code ignored;
      for (const std::string& f : files) std::filesystem::remove(dir + "/" + f, ignored);
    }
  };

  DWORD m_nSavedWait = 0;
  WORD m_nSavedListenPort = 0;
  std::function<void()> m_Each;  // run before every frame, ahead of the steps
};

// ---------------------------------------------------------------------------

TEST_F(CommunityDeal, TheWaitingDialogEndsWithCancelOrWithTheOpenersCode) {
  CWaitForMsgDlg wait;
  ASSERT_EQ(wait.Init(nullptr, 0, 0, "Waiting for the trade"), 1);
  EXPECT_EQ(wait.Text().GetText(), "Waiting for the trade");
  int result = -1;
  Do("run", [&] { result = wait.DoModal(); });
  When("shown", [&] { return Top<CWaitForMsgDlg>() == &wait; }, [&] { Press(&wait, CWaitForMsgDlg::IDC_CANCEL); });
  RunScript();
  EXPECT_EQ(result, CWaitForMsgDlg::IDC_CANCEL);
  Do("run again", [&] { result = wait.DoModal(); });
  When("shown again", [&] { return Top<CWaitForMsgDlg>() == &wait; }, [&] { wait.EndDialog(0); });
  RunScript();
  EXPECT_EQ(result, 0) << "the opener's code, not the cancel";
}

// A trade invited from the friend's menu, accepted by the double, started here and
// traded through: the messages on the wire and the player's money and cards after.
TEST_F(CommunityDeal, ATradeFromTheMenuToTheExchange) {
  GivePlayerCards();
  PlayerPeerDouble peer(2, "tester2");
  FriendRow(peer);
  const SOCKADDR_IN game = GameAddress();
  CTradeDlg* trade = nullptr;
  Do("invite", [this] { List().RunMenuResult(1113, List().FindRow(2)); });
  // The game hears of the delivery when the double acknowledges; the double records
  // the message just after.
  When("the invitation delivered",
       Net([&] { return !GotOfType(peer, QEM_TRADE_INVITE).empty() && Shown("Invitation delivered"); }), [&] {
         EXPECT_EQ(GotOfType(peer, QEM_TRADE_INVITE)[0].size(), 24u);
         peer.SendMessage(game, SenderMsg(QEM_TRADE_REQUEST, 2, "tester2"));
       });
  When("the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [] {
    EXPECT_EQ(Top<CInviteReturnDlg>()->Message().GetText(), "tester2 accepted the trade");
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START);
  });
  // The double records a message just after acknowledging it.
  When("the trade",
       Net([&] { return (trade = Top<CTradeDlg>()) != nullptr && !GotOfType(peer, QEM_TRADE_START).empty(); }), [&] {
    EXPECT_EQ(trade->Goods().GetItemCount(), 1) << "card 2, magic; card 5 is in the deck";
    EXPECT_EQ(trade->Stash(2).size(), 1u) << "card 1, a monster";
    // Card 2 dragged from the list onto the first slot.
    UINT flags = 0;
    POINT down{150, 370}, up{150, 160};
    trade->OnLButtonDown(&flags, &down);
    trade->OnLButtonUp(&flags, &up);
    ASSERT_NE(trade->OwnSlot(0), nullptr);
    // An offer above the own money.
    trade->OfferBox().SetText("5000");
    UINT msg = MSG_EDIT_CHANGE;
    WPARAM w = CTradeDlg::IDC_OFFER;
    LPARAM l = 0;
    trade->WindowProc(&msg, &w, &l);
  });
  When("the goods", Net([&] { return GotOfType(peer, QEM_TRADE_GOODS).size() >= 2; }), [&] {
    const auto goods = GotOfType(peer, QEM_TRADE_GOODS);
    EXPECT_EQ(Le32(goods[0], 8), 0);
    EXPECT_EQ(Le16(goods[0], 12), 2) << "the card's index";
    EXPECT_EQ(Le16(goods[0], 14), 12) << "its experience";
    EXPECT_EQ(Le16(goods[0], 16), -1);
    EXPECT_EQ(Le32(goods[1], 8), 1000) << "the own money, not more";
    EXPECT_EQ(trade->OfferBox().GetText(), "1000");
    // Refused goods: an unknown card, a negative amount.
    peer.SendMessage(game, GoodsMsg(300, {TRADE_GOOD{999, 1}}));
    peer.SendMessage(game, GoodsMsg(-5, {TRADE_GOOD{1, 1}}));
    // A ready value other than 1 counts as 0.
    peer.SendMessage(game, ByteMsg(QEM_TRADE_READY, 7));
  });
  // Both are refused; the second comes within a second of the first, so only the
  // first has a line of its own.
  When("the refusals", Net([&] { return RunLogLimitedCount("Trade goods refused") >= 2; }), [&] {
    EXPECT_EQ(RunLogLimitedCount("Trade goods refused"), 2u);
    EXPECT_NE(RunLog().find("Trade goods refused: card 999"), std::string::npos);
    EXPECT_EQ(trade->OtherSlot(0), nullptr);
    EXPECT_EQ(trade->GetOtherOffer(), 0);
    EXPECT_FALSE(trade->OtherReadyButton().GetCheck());
    peer.SendMessage(game, GoodsMsg(300, {TRADE_GOOD{7, 21}}));
  });
  When("the other's goods", Net([&] { return trade->OtherSlot(0) != nullptr; }), [&] {
    EXPECT_EQ(trade->GetOtherOffer(), 300);
    trade->ReadyButton().SetCheck(TRUE);
    Press(trade, CTradeDlg::IDC_READY);
  });
  When("ready sent", Net([&] { return !GotOfType(peer, QEM_TRADE_READY).empty(); }), [&] {
    EXPECT_EQ(GotOfType(peer, QEM_TRADE_READY)[0][8], 1);
    peer.SendMessage(game, ByteMsg(QEM_TRADE_READY, 1));
  });
  When("closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  const auto confirm = GotOfType(peer, QEM_TRADE_CONFIRM);
  ASSERT_EQ(confirm.size(), 1u);
  EXPECT_EQ(confirm[0][8], 1);
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000 + 300 - 1000);
  std::vector<int> cards;
  for (const CCardCalcData& c : g_MainNpc.m_aCard) cards.push_back(c.GetCardIndex());
  EXPECT_EQ(std::count(cards.begin(), cards.end(), 2), 0) << "the own card left";
  EXPECT_EQ(std::count(cards.begin(), cards.end(), 7), 1) << "the other's arrived";
  EXPECT_TRUE(Shown("Trade done"));
  EXPECT_GT(m_pBoard->m_nStatusUpdates, 0);
  EXPECT_FALSE(List().HasTrade());
  EXPECT_EQ(List().IsBusy(), 0);
}

// Both sides ready at once: the other's confirmation reaches a trade that went
// through on this side already and changes nothing more.
TEST_F(CommunityDeal, AnExchangeIsAppliedOnce) {
  GivePlayerCards();
  PlayerPeerDouble peer(2, "tester2");
  CTradeDlg* trade = nullptr;
  Do("trade", [&] { List().RunTrade(peer.Address(), 1); });
  When("the trade", [&] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&] {
    std::string why;
    QEMGAMEMSG_TRADE_Goods goods;
    const auto bytes = GoodsMsg(100, {TRADE_GOOD{7, 3}});
    ASSERT_TRUE(ReadPeerGoods(bytes.data(), bytes.size(), goods, &why)) << why;
    trade->OnGoods(goods);
    trade->ReadyButton().SetCheck(TRUE);
    NET_PACKET from;
    from.addr = peer.Address();
    from.nAddrLen = static_cast<int>(sizeof(SOCKADDR_IN));
    List().OnTradeReady(1, from);
    // The other side confirmed as well, and readied again.
    List().OnTradeConfirm(1, from);
    List().OnTradeReady(1, from);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_EQ(g_MainNpc.GetMoney(), 1100);
  int sevens = 0;
  for (const CCardCalcData& c : g_MainNpc.m_aCard) sevens += c.GetCardIndex() == 7;
  EXPECT_EQ(sevens, 1);
}

// The partner gave up waiting a moment before this side's start reached it: its
// trade cancel comes to the trade this side opened, and ends it as for a lost
// partner (nothing exchanged, the list free again). Another player's cancel leaves
// the trade as it is.
TEST_F(CommunityDeal, ThePartnersCancelThatCrossedTheStartEndsTheTrade) {
  GivePlayerCards();
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble stranger(9, "nine");
  const SOCKADDR_IN game = GameAddress();
  QEMMSG_HeaderOnly ask;
  ask.type = QEM_FIGHT_RECORDREQUEST;
  CTradeDlg* trade = nullptr;
  Do("trade", [&] { List().RunTrade(peer.Address(), 1); });
  When("the trade", [&] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&] {
    // The record request behind the cancel shows when the cancel has been handled.
    stranger.SendMessage(game, SenderMsg(QEM_TRADE_CANCELREQUEST, 9, "nine"));
    stranger.SendMessage(game, ask.Write());
  });
  When("the stranger's cancel handled", Net([&] { return !GotOfType(stranger, QEM_FIGHT_RECORD).empty(); }), [&] {
    EXPECT_EQ(Top<CTradeDlg>(), trade) << "the trade goes on";
    EXPECT_FALSE(trade->HasLeft());
    peer.SendMessage(game, SenderMsg(QEM_TRADE_CANCELREQUEST, 2, "tester2"));
  });
  When("closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  EXPECT_TRUE(Shown("The other player is gone"));
  EXPECT_FALSE(List().HasTrade());
  EXPECT_EQ(List().IsBusy(), 0);
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000) << "nothing exchanged";
}

// The trade's talk as the player sees it: the partner's name over the input, a
// typed line in the input box, and the lines sent and received in the history,
// each read off the screen.
TEST_F(CommunityDeal, TheTradeTalkShowsWhatIsTypedSentAndReceived) {
  GivePlayerCards();
  PlayerPeerDouble peer(2, "tester2");
  FriendRow(peer);
  const SOCKADDR_IN game = GameAddress();
  CTradeDlg* trade = nullptr;
  const support::TextLook input{12, 400, RGB(255, 255, 255)};
  const support::TextLook history{15, 400, RGB(255, 255, 255)};
  const RECT inputBox{511, 503, 740, 516}, historyBox{512, 355, 716, 475}, nameBox{533, 485, 605, 497};
  Do("invite", [this] { List().RunMenuResult(1113, List().FindRow(2)); });
  When("the invitation", Net([&] { return !GotOfType(peer, QEM_TRADE_INVITE).empty(); }),
       [&] { peer.SendMessage(game, SenderMsg(QEM_TRADE_REQUEST, 2, "tester2")); });
  When("the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  When("the trade", [&] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&] {
    m_Player.Click(POINT{600, 509});
    m_Player.Type("hello there");
  });
  When("typed", [&] { return trade->ChatBox().GetText() == "hello there"; });
  When("typed and drawn", Drawn(), [&] {
    const POINT caret = trade->ChatBox().GetCaretScreenPos();
    const RECT caretRect{caret.x, caret.y, caret.x + 2, caret.y + 12};
    EXPECT_TRUE(support::FindText(inputBox, "hello there", input, caretRect))
        << "the typed line shows in the input box";
    EXPECT_TRUE(support::FindText(nameBox, "tester2", {12, 400, RGB(206, 245, 255)}))
        << "the partner's name over the input";
    Key(DIK_RETURN);
  });
  When("sent", Net([&] { return trade->History().size() == 1; }), [&] {
    peer.SendMessage(game, [] {
      QEMMSG_CHAT_SessionText m;
      m.text = "fine deal";
      return m.Write();
    }());
  });
  When("received", Net([&] { return trade->History().size() == 2; }));
  When("received and drawn", Drawn(), [&] {
    EXPECT_EQ(trade->ChatBox().GetText(), "");
    EXPECT_FALSE(support::FindText(inputBox, "hello there", input)) << "the input empties";
    // A history line's name is marked up: it shows without its angle brackets, in
    // the label's run colour.
    const auto line = [&](const std::string& name, const std::string& text) -> std::optional<RECT> {
      const auto said = support::FindText(historyBox, text, history);
      const auto who = support::FindText(historyBox, name, {15, 400, RGB(255, 0, 0)});
      if (!said || !who || who->right > said->left || said->top > who->bottom || who->top > said->bottom)
        return std::nullopt;
      return said;
    };
    const auto own = line("tester1:", "hello there"), theirs = line("tester2", ":fine deal");
    ASSERT_TRUE(own) << "the line sent shows in the history";
    ASSERT_TRUE(theirs) << "the line received shows in the history";
    EXPECT_GT(theirs->top, own->bottom) << "the newer line under the older";
    Press(trade, CTradeDlg::IDC_LEAVE);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  const auto texts = GotOfType(peer, QEM_CHAT_SESSIONTEXT);
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_GE(texts[0].size(), 10u + 11u);
  EXPECT_EQ(Le16(texts[0], 8), 11);
  EXPECT_EQ(std::string(texts[0].begin() + 10, texts[0].begin() + 21), "hello there");
}

// A message the other side does not acknowledge ends the trade with 704.
TEST_F(CommunityDeal, AnUndeliveredTradeMessageShowsTheLossAndCloses) {
  TradeWithAGonePlayer();
  When("closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  EXPECT_TRUE(Shown("The other player is gone"));
  EXPECT_FALSE(Shown("Trade done"));
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000);
  EXPECT_EQ(g_MainNpc.m_aCard.size(), 3u);
}

// The same loss as the player meets it: while the send waits, the window system
// hands over an Enter and a click the player gave meanwhile. They do not end the
// box unseen: it shows, its text read on the screen, until a key given then.
TEST_F(CommunityDeal, TheLossShowsThoughThePlayerWentOnWhileTheSendWaited) {
  // The box's pictures, for this test alone: the suite's other boxes are not run.
  const BoxPictures pictures{s_pFolder->Path()};
  bool sending = false, givenWhileWaiting = false;
  // The window system's events are taken at each pump, the send's wait among them.
  m_pDriver->SetStanding([&](int) {
    if (!sending) return;
    sending = false;
    givenWhileWaiting = true;
    m_pDevices->PressKey(DIK_RETURN);
    m_pDevices->ReleaseKey(DIK_RETURN);
    m_pDevices->Click(400, 300);
  });
  TradeWithAGonePlayer([&] { sending = true; });
  When("the box on the screen", [this] {
    auto* box = Top<CDXMessageBox>();
    return box && support::LabelTextPresented(box->GetText(), *m_pDriver->CapturePrimary());
  }, [this] {
    EXPECT_EQ(Top<CDXMessageBox>()->GetText().GetText(), "The other player is gone");
    Key(DIK_SPACE);
  });
  When("closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  m_pDriver->SetStanding(nullptr);
  EXPECT_TRUE(givenWhileWaiting);
  EXPECT_EQ(g_MainNpc.m_aCard.size(), 3u);
}

// Invitations of a friend wait in its row; a stranger's opens at once; while the
// player is busy a request waits in the friend's row and a further invitation is
// refused.
TEST_F(CommunityDeal, InvitationsWaitInRowsOrOpenAndABusyPlayerRefuses) {
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble stranger(9, "nine");
  PlayerPeerDouble other(10, "ten");
  CFriendListItem& row = FriendRow(peer);
  const SOCKADDR_IN game = GameAddress();
  peer.SendMessage(game, SenderMsg(QEM_TRADE_INVITE, 2, "tester2"));
  peer.SendMessage(game, SenderMsg(QEM_TRADE_INVITE, 2, "tester2"));
  When("two invitations", Net([&] { return peer.Received().size() >= 2; }));
  When("in the row", Net([&] { return row.GetPendingCount() > 0; }), [&] {
    ASSERT_EQ(row.GetPending().size(), 1u);
    EXPECT_EQ(row.GetPending()[0].state, 0);
    stranger.SendMessage(game, SenderMsg(QEM_TRADE_INVITE, 9, "nine"));
  });
  When("the stranger's dialog", Net([] { return Top<CInviteDlg>() != nullptr; }), [&] {
    EXPECT_EQ(Top<CInviteDlg>()->Message().GetText(), "nine invites you to trade");
    EXPECT_EQ(List().IsIdle(), 0);
    peer.SendMessage(game, SenderMsg(QEM_TRADE_REQUEST, 2, "tester2"));
    other.SendMessage(game, SenderMsg(QEM_FIGHT_INVITE, 10, "ten"));
  });
  When("busy answers", Net([&] { return !GotOfType(other, QEM_FIGHT_INVITEREFUSE).empty(); }));
  When("the request waits", Net([&] { return row.GetPendingCount() == 1 && row.GetPending()[0].state == 1; }),
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_REFUSE); });
  When("refused", Net([&] { return !GotOfType(stranger, QEM_TRADE_INVITEREFUSE).empty(); }));
  RunScript();
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
  EXPECT_EQ(List().IsIdle(), 1);
}

// A busy player keeps in a friend's row only a request in the friend's own name
// (id and name, from its address), and only a cancel in that name drops it: the
// same id with another name is refused, and its cancel leaves the request. So for
// a trade request and for a fight request (whose record holds).
class CommunityDealRequestKind : public CommunityDeal, public ::testing::WithParamInterface<bool> {
 protected:
  static bool IsFight() { return GetParam(); }
  static std::vector<BYTE> Request(DWORD id, const char* name) {
    if (!IsFight()) return SenderMsg(QEM_TRADE_REQUEST, id, name);
    NetFightData record;
    record.m_nMaxHP = 50;
    record.m_nCurHP = 40;
    record.m_aCard[0].m_nIndex = 3;
    QEMGAMEMSG_FIGHT_Request m;
    m.sender.userId = id;
    std::snprintf(m.sender.name, sizeof(m.sender.name), "%s", name);
    m.sender.attribute = 2;
    const auto bytes = record.Write();
    std::memcpy(m.record.data(), bytes.data(), m.record.size());
    return m.Write();
  }
  static std::vector<BYTE> Cancel(DWORD id, const char* name) {
    return SenderMsg(IsFight() ? QEM_FIGHT_CANCELREQUEST : QEM_TRADE_CANCELREQUEST, id, name);
  }
};

TEST_P(CommunityDealRequestKind, AFriendsRowTakesRequestsAndCancelsOnlyInItsOwnName) {
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble stranger(9, "nine");
  CFriendListItem& row = FriendRow(peer);
  const SOCKADDR_IN game = GameAddress();
  const SHORT refusal = IsFight() ? QEM_FIGHT_REFUSE : QEM_TRADE_REFUSE;
  QEMMSG_HeaderOnly ask;
  ask.type = QEM_FIGHT_RECORDREQUEST;
  stranger.SendMessage(game, SenderMsg(QEM_TRADE_INVITE, 9, "nine"));
  When("busy with the stranger's invitation", Net([] { return Top<CInviteDlg>() != nullptr; }),
       [&] { peer.SendMessage(game, Request(2, "mallory")); });
  When("the other name refused", Net([&] { return !GotOfType(peer, refusal).empty(); }), [&] {
    EXPECT_EQ(row.GetPendingCount(), 0);
    peer.SendMessage(game, Request(2, "tester2"));
  });
  When("the own name kept", Net([&] { return row.GetPendingCount() == 1; }), [&] {
    EXPECT_EQ(row.GetPending()[0].state, IsFight() ? 3 : 1);
    // The record request behind the cancel shows when the cancel has been handled.
    peer.SendMessage(game, Cancel(2, "mallory"));
    peer.SendMessage(game, ask.Write());
  });
  When("the cancel handled", Net([&] { return !GotOfType(peer, QEM_FIGHT_RECORD).empty(); }), [&] {
    EXPECT_EQ(row.GetPendingCount(), 1) << "cancelled in another name";
    peer.SendMessage(game, Cancel(2, "tester2"));
  });
  When("cancelled in its own", Net([&] { return row.GetPendingCount() == 0; }),
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_REFUSE); });
  When("refused", Net([&] { return !GotOfType(stranger, QEM_TRADE_INVITEREFUSE).empty(); }));
  RunScript();
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
  EXPECT_EQ(GotOfType(peer, refusal).size(), 1u) << "only the other name's request was refused";
}

// tester2's request over a link of its own waits in tester2's row while the player
// is busy, and keeps its link. tester2's cancel by UDP drops it, and the link is
// kept no more; a request by UDP behind a second one over the link takes the row's
// request from the link: the answer opened from the row goes to tester2 by UDP, and
// nothing over the link.
TEST_P(CommunityDealRequestKind, AFriendsUdpCancelOrRequestTakesTheRowsRequestFromItsLink) {
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble stranger(9, "nine");
  CFriendListItem& row = FriendRow(peer);
  const SOCKADDR_IN game = GameAddress();
  CNetManager* net = g_NetState.m_pNetManager.load();
  const SOCKADDR_IN invited = peer.Address();
  ASSERT_TRUE(net->SendTradeInvite(&invited, net->NextSequence(), TRUE));  // the link server listens
  CTCPServer& links = net->GetTCPServer();
  nettest::TcpConnector link(nettest::kPlayerHost, links.GetListenPort());
  ASSERT_EQ(link.Connections(), 1u);
  const SHORT refusal = IsFight() ? QEM_FIGHT_REFUSE : QEM_TRADE_REFUSE;
  const int bTrade = IsFight() ? 0 : 1;
  QEMMSG_HeaderOnly ask;
  ask.type = QEM_FIGHT_RECORDREQUEST;
  NetLinkId kept = kNoNetLink;
  stranger.SendMessage(game, SenderMsg(QEM_TRADE_INVITE, 9, "nine"));
  When("busy with the stranger's invitation", Net([] { return Top<CInviteDlg>() != nullptr; }),
       [&] { link.Send(0, Request(2, "tester2")); });
  When("kept with its link", Net([&] { return row.GetPendingCount() == 1; }), [&] {
    kept = row.GetLink(bTrade);
    ASSERT_TRUE(IsAcceptedLink(kept));
    EXPECT_TRUE(links.IsLinkBusy(kept));
    peer.SendMessage(game, Cancel(2, "tester2"));
  });
  When("cancelled by UDP", Net([&] { return row.GetPendingCount() == 0; }), [&] {
    EXPECT_FALSE(links.IsLinkBusy(kept)) << "the cancelled request still keeps its link";
    link.Send(0, Request(2, "tester2"));
  });
  When("kept again", Net([&] { return row.GetPendingCount() == 1; }), [&] {
    // The record request behind the request shows when the request has been handled.
    peer.SendMessage(game, Request(2, "tester2"));
    peer.SendMessage(game, ask.Write());
  });
  When("the request by UDP handled", Net([&] { return !GotOfType(peer, QEM_FIGHT_RECORD).empty(); }), [&] {
    EXPECT_EQ(row.GetPendingCount(), 1);
    EXPECT_FALSE(links.IsLinkBusy(kept)) << "the request by UDP left the link kept";
    Press(Top<CInviteDlg>(), CInviteDlg::IDC_REFUSE);
  });
  When("free", [this] { return g_DialogList.GetTop() == m_pBoard.get(); },
       [this] { List().OnItemClick(List().FindRow(2)); });
  When("the answer from the row", [] { return Top<CInviteReturnDlg>() != nullptr; }, [] {
    EXPECT_FALSE(Top<CInviteReturnDlg>()->IsLink()) << "answered over the earlier request's link";
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL);
  });
  When("refused by UDP", Net([&] { return !GotOfType(peer, refusal).empty(); }));
  RunScript();
  for (const auto& m : nettest::SplitLinkMessages(link.Received(0))) EXPECT_NE(DealType(m), refusal);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CommunityDealRequestKind, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FightRequest" : "TradeRequest");
                         });

// The guest's side: a stranger's invitation accepted, the request delivered, the
// waiting dialog until the start, then the trade as guest; the other side leaving
// closes it with its name.
TEST_F(CommunityDeal, AnAcceptedInvitationWaitsForTheStartAndTradesAsGuest) {
  GivePlayerCards();
  PlayerPeerDouble host(9, "nine");
  const SOCKADDR_IN game = GameAddress();
  host.SendMessage(game, SenderMsg(QEM_TRADE_INVITE, 9, "nine"));
  When("the invitation", Net([] { return Top<CInviteDlg>() != nullptr; }),
       [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
  // The double records a message just after acknowledging it.
  When("waiting",
       Net([&] { return Top<CWaitForMsgDlg>() != nullptr && !GotOfType(host, QEM_TRADE_REQUEST).empty(); }), [&] {
    EXPECT_EQ(Top<CWaitForMsgDlg>()->Text().GetText(), "Waiting for the trade");
    EXPECT_EQ(GotOfType(host, QEM_TRADE_REQUEST).size(), 1u);
    host.SendMessage(game, SenderMsg(QEM_TRADE_START, 9, "nine"));
  });
  When("the trade", Net([] { return Top<CTradeDlg>() != nullptr; }), [&] {
    EXPECT_EQ(List().GetPeerName(), "nine");
    host.SendMessage(game, ByteMsg(QEM_TRADE_CONFIRM, 0));
  });
  When("closed", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  EXPECT_TRUE(Shown("nine left the trade"));
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000);
}

// A fight request whose player record names a card outside the table is refused
// and logged; nothing opens.
TEST_F(CommunityDeal, AFightRequestWithABadRecordIsRefused) {
  PlayerPeerDouble peer(2, "tester2");
  FriendRow(peer);
  NetFightData record;
  record.m_nMaxHP = 50;
  record.m_nCurHP = 40;
  record.m_aCard[0].m_nIndex = 999;
  QEMGAMEMSG_FIGHT_Request m;
  m.sender.userId = 2;
  std::snprintf(m.sender.name, sizeof(m.sender.name), "tester2");
  const auto bytes = record.Write();
  std::memcpy(m.record.data(), bytes.data(), m.record.size());
  peer.SendMessage(GameAddress(), m.Write());
  When("refused", Net([&] { return !GotOfType(peer, QEM_FIGHT_REFUSE).empty(); }));
  RunScript();
  EXPECT_EQ(g_DialogList.GetTop(), m_pBoard.get());
  EXPECT_NE(RunLog().find("card 999"), std::string::npos);
  // The same record with a card of the table passes.
  record.m_aCard[0].m_nIndex = 3;
  NetFightData out;
  const auto good = record.Write();
  NET_PLAYERRECORD bytesOk{};
  std::memcpy(bytesOk.data(), good.data(), bytesOk.size());
  std::string why;
  EXPECT_TRUE(CheckPeerPlayerRecord(bytesOk, out, &why)) << why;
}

// A start nobody waits for and a battle command without a battle are answered with
// nothing (anybody can send them, naming any address): only the transport's
// acknowledgement goes back. A record request after each is still answered, and
// its answer is the one message the sender gets.
TEST_F(CommunityDeal, AStartNobodyWaitsForAndABattleCommandWithoutABattleGetNoAnswer) {
  QEMGAMEMSG_FIGHT_Data command;
  command.type = QEM_FIGHT_HOSTDATA;
  command.data = std::vector<BYTE>(24, 0);
  command.data[0] = 24;
  struct Case {
    const char* what;
    std::vector<BYTE> msg;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"a trade start", SenderMsg(QEM_TRADE_START, 9, "nine"), "nobody waits for a start"},
      {"a fight start", SenderMsg(QEM_FIGHT_START, 9, "nine"), "nobody waits for a start"},
      {"a battle command", command.Write(), "no fight runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerPeerDouble stranger(9, "nine");
    const SOCKADDR_IN game = GameAddress();
    const unsigned long before = RunLogLimitedCount(c.why);
    stranger.SendMessage(game, c.msg);
    When("taken", Net([&] { return RunLogLimitedCount(c.why) > before; }),
         [&] { stranger.SendMessage(game, nettest::Message(QEM_FIGHT_RECORDREQUEST)); });
    When("the record", Net([&] { return !GotOfType(stranger, QEM_FIGHT_RECORD).empty(); }));
    RunScript();
    std::vector<SHORT> answers;
    for (const nettest::Datagram& d : stranger.Received())
      if (d.bytes.size() > QEMMSG_HEADER::kSize) answers.push_back(DealType(d.bytes));
    EXPECT_EQ(answers, std::vector<SHORT>{QEM_FIGHT_RECORD});
  }
}

// A refusal counts only from the player an invitation went to (its address, port
// and name), of the invitation's kind, once, while the invitation is out; any other
// shows nothing.
TEST_F(CommunityDeal, ARefusalCountsOnlyFromTheInvitedPlayerWhileTheInvitationIsOut) {
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble stranger(9, "nine");
  FriendRow(peer);
  const SOCKADDR_IN game = GameAddress();
  const auto invite = [this, &peer](int entry, SHORT type) {
    Do("invite", [this, entry] { List().RunMenuResult(entry, List().FindRow(2)); });
    When("the invitation", Net([&peer, type] { return !GotOfType(peer, type).empty(); }));
    RunScript();
  };
  const auto refuse = [&](PlayerPeerDouble& from, SHORT type, const char* name) {
    ShownMessages().clear();
    const unsigned long dropped = RunLogLimitedCount("no invitation to that player is out");
    from.SendMessage(game, SenderMsg(type, from.Id(), name));
    When("taken", Net([&] {
           return !ShownMessages().empty() || RunLogLimitedCount("no invitation to that player is out") > dropped;
         }));
    RunScript();
    return Boxes();
  };
  invite(1113, QEM_TRADE_INVITE);
  const std::vector<std::string> none;
  EXPECT_EQ(refuse(stranger, QEM_TRADE_INVITEREFUSE, "tester2"), none) << "another player in the invited one's name";
  EXPECT_EQ(refuse(peer, QEM_TRADE_INVITEREFUSE, "mal0"), none) << "another name from the invited player's address";
  EXPECT_EQ(refuse(peer, QEM_FIGHT_INVITEREFUSE, "tester2"), none) << "a fight nobody was invited to";
  EXPECT_EQ(refuse(peer, QEM_TRADE_INVITEREFUSE, "tester2"), std::vector<std::string>{ChatTextWithName(702, "tester2")});
  EXPECT_EQ(refuse(peer, QEM_TRADE_INVITEREFUSE, "tester2"), none) << "the same refusal again";
  // An invitation out longer than an invited player keeps it.
  invite(1112, QEM_FIGHT_INVITE);
  plat::AdvanceVirtualClock(CChatInterface::kInvitationOutMs + 1);
  EXPECT_EQ(refuse(peer, QEM_FIGHT_INVITEREFUSE, "tester2"), none) << "out too long";
}

// A busy player refuses at once, and the refusal may come before the invitation's
// acknowledgement, or with none at all: the invitation is out from the moment it
// leaves, so the refusal counts.
TEST_F(CommunityDeal, ARefusalCountsThoughTheInvitationWasNeverAcknowledged) {
  GetNetSettings().dwSendResultWaitMs = 300;
  PlayerPeerDouble peer(2, "tester2");
  peer.StopAcknowledging(QEM_FIGHT_INVITE);
  FriendRow(peer);
  Do("invite", [this] { List().RunMenuResult(1112, List().FindRow(2)); });
  When("not delivered", Net([] { return ShownMessages().size() == 1; }),
       [&] { peer.SendMessage(GameAddress(), SenderMsg(QEM_FIGHT_INVITEREFUSE, 2, "tester2")); });
  When("the refusal", Net([] { return ShownMessages().size() == 2; }),
       [this] { EXPECT_EQ(Boxes().back(), ChatTextWithName(703, "tester2")); });
  RunScript();
  EXPECT_EQ(GotOfType(peer, QEM_FIGHT_INVITE).size(), 1u);
}

// The invitations out are bounded, by UDP and through the room alike: one more
// than kMostInvitationsOut forgets the oldest. A log-out forgets them all.
TEST_F(CommunityDeal, InvitationsOutAreBoundedAndForgottenAtALogout) {
  const auto at = [](int i) { return nettest::Loopback(nettest::kPlayerHost, static_cast<WORD>(5000 + i)); };
  const auto name = [](int i) { return "p" + std::to_string(i); };
  const int most = static_cast<int>(CChatInterface::kMostInvitationsOut);
  for (int i = 0; i <= most; ++i) {
    Panel().NoteInvitationSent(at(i), name(i), 1);
    Panel().NoteRoomInvitationSent(static_cast<DWORD>(100 + i), name(i), 1);
  }
  EXPECT_FALSE(Panel().TakeInvitationAnswer(at(0), name(0), 1)) << "the oldest made room";
  EXPECT_FALSE(Panel().TakeRoomInvitationAnswer(100, name(0), 1)) << "the oldest made room";
  EXPECT_TRUE(Panel().TakeInvitationAnswer(at(1), name(1), 1));
  EXPECT_TRUE(Panel().TakeRoomInvitationAnswer(101, name(1), 1));
  EXPECT_TRUE(Panel().IsSessionPeer(at(2)));
  Panel().Logout();
  EXPECT_FALSE(Panel().IsSessionPeer(at(2)));
  EXPECT_FALSE(Panel().TakeInvitationAnswer(at(most), name(most), 1));
  EXPECT_FALSE(Panel().TakeRoomInvitationAnswer(static_cast<DWORD>(100 + most), name(most), 1));
}

// The server's forced logout (0x213) with no room open ends whatever the friend list
// (or a message window over it, or a stranger's) opened, and its box shows over the
// board at once: the player closes nothing to see it. A trade under way is left
// without a word to its partner; a menu whose row the logout deleted opens nothing
// after.
TEST_F(CommunityDeal, AForcedLogoutEndsWhatTheFriendListOpenedAndTellsAtOnce) {
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble stranger(9, "nine");
  const auto row = [this] { return List().Row(List().FindRow(2)); };
  struct Case {
    const char* what;
    std::function<void()> open;  // the script's steps that open it
    std::function<bool()> opened;
  };
  const Case cases[] = {
      {"a friend's profile over its message window",
       [&] {
         Do("the window", [&] { List().OpenMessageWindow(row(), 1, List().FindRow(2)); });
         When("open", [] { return Top<CSendMsgDlg>() != nullptr; },
              [] { Press(Top<CSendMsgDlg>(), CSendMsgDlg::IDC_USERINFO); });
       },
       [] { return Top<CUserInfoDlg>() != nullptr; }},
      {"the private-message window", [&] { Do("the window", [&] { List().OpenMessageWindow(row(), 1, 0); }); },
       [] { return Top<CSendMsgDlg>() != nullptr; }},
      {"a stranger's message window",
       [&] {
         QEMCHATMSG chat;
         chat.senderId = 9;
         chat.receiverId = 1;
         chat.senderName = "nine";
         chat.receiverName = "tester1";
         chat.text = "hi";
         Do("nine writes", [this, &stranger, chat] { stranger.SendMessage(GameAddress(), chat.Write()); });
       },
       [] { return Top<CSendMsgDlg>() != nullptr; }},
      {"the trade invitation dialog",
       [&] {
         Do("the friend's invitation", [&] {
           row()->AddInvitation(1);
           List().OpenPending(row());
         });
       },
       [] { return Top<CInviteDlg>() != nullptr; }},
      {"the history viewer", [&] { Do("the history", [&] { List().ShowHistory(row()); }); },
       [] { return Top<CHistoryDlg>() != nullptr; }},
      {"a row's menu",
       [&] {
         Do("the menu of an offline row", [&] {
           List().UpdateOnline(2, 0, nullptr);
           List().OnItemClick(List().FindRow(2));
         });
       },
       [] { return Top<CChatLBtnMenu>() != nullptr; }},
      {"a trade under way", [&] { Do("the trade", [&] { List().RunTrade(peer.Address(), 1); }); },
       [] { return Top<CTradeDlg>() != nullptr; }},
  };
  const std::string told = LoadResString(kForcedLogoutText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (Panel().IsLoggedOut()) LogIn();
    FriendRow(peer);
    ShownMessages().clear();
    c.open();
    ExpectForcedLogoutTellsAtOnce(c.opened, [] { ASSERT_TRUE(s_pServer->SendForcedLogout(1)); });
    EXPECT_EQ(Boxes(), std::vector<std::string>{told}) << "the logout's box alone";
    EXPECT_EQ(List().GetTradeDlg(), nullptr);
    EXPECT_EQ(List().IsBusy(), 0);
    EXPECT_EQ(g_nChatModal, 0);
  }
  EXPECT_TRUE(GotOfType(peer, QEM_TRADE_CONFIRM).empty()) << "the partner is told nothing";
}

// A message window a logout ended still shows until its frame is over: a send
// pressed there (the button, or Ctrl+Enter) reaches no row, since the logout deleted
// the rows, and sends nothing. (The server's forced logout logs out the same way,
// then tells.)
TEST_F(CommunityDeal, AMessageWindowEndedByALogoutSendsNothing) {
  PlayerPeerDouble peer(2, "tester2");
  FriendRow(peer);
  Do("the window", [this] { List().OpenMessageWindow(List().Row(List().FindRow(2)), 1, 0); });
  When("open", [] { return Top<CSendMsgDlg>() != nullptr; }, [this] {
    CSendMsgDlg* window = Top<CSendMsgDlg>();
    window->Editor().SetText("bye");
    Panel().Logout();
    ASSERT_EQ(Top<CSendMsgDlg>(), window) << "the ended window shows for the rest of its frame";
    Press(window, CSendMsgDlg::IDC_SEND);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_TRUE(Panel().IsLoggedOut());
  EXPECT_TRUE(GotOfType(peer, QEM_CHATMSG).empty()) << "nothing sent from the ended window";
}

// The forced logout's box, run as in the game, stands right over the board: it waits
// until what the logout ended has left the screen stack, a frame at the most.
TEST_F(CommunityDeal, TheForcedLogoutsBoxStandsRightOverTheBoard) {
  const BoxPictures pictures{s_pFolder->Path()};
  PlayerPeerDouble peer(2, "tester2");
  FriendRow(peer);
  Do("the trade", [&] { List().RunTrade(peer.Address(), 1); });
  When("open", [] { return Top<CTradeDlg>() != nullptr; }, [] { ASSERT_TRUE(s_pServer->SendForcedLogout(1)); });
  std::list<C_BaseWnd*> screens;
  When("the box", Net([] { return Top<CDXMessageBox>() != nullptr; }), [&] {
    screens = g_DialogList.m_List;
    EXPECT_EQ(Top<CDXMessageBox>()->GetText().GetText(), LoadResString(150));
    Top<CDXMessageBox>()->EndDialog(CDXMessageBox::ID_OK);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  ASSERT_EQ(screens.size(), 2u) << "only the board under the box";
  EXPECT_EQ(screens.front(), m_pBoard.get());
  EXPECT_EQ(List().GetTradeDlg(), nullptr);
}

// A trade that went through on this side whose confirmation the partner never
// acknowledged: its loss box shows, and the server logs the player out meanwhile. The
// logout ends the trade and tells the player first; the trade's own end (its "done"
// box) comes after, outside the logout, never inside the half-ended session.
TEST_F(CommunityDeal, ACompletedTradesDoneBoxComesAfterTheForcedLogoutNeverInsideIt) {
  const BoxPictures pictures{s_pFolder->Path()};
  PlayerPeerDouble peer(2, "tester2");
  peer.StopAcknowledging(QEM_TRADE_CONFIRM);
  GetNetSettings().dwSendResultWaitMs = 200;
  const SOCKADDR_IN game = GameAddress();
  const std::string lost = LoadResString(704), told = LoadResString(kForcedLogoutText);
  // Every box but the loss's is answered as it shows.
  m_Each = [&lost] {
    if (auto* box = Top<CDXMessageBox>(); box && box->GetText().GetText() != lost) box->EndDialog(CDXMessageBox::ID_OK);
  };
  CTradeDlg* trade = nullptr;
  Do("trade", [this, &peer] { List().RunTrade(peer.Address(), 1); });
  When("the trade", [&trade] { return (trade = Top<CTradeDlg>()) != nullptr; }, [&trade] {
    trade->ReadyButton().SetCheck(TRUE);
    Press(trade, CTradeDlg::IDC_READY);
  });
  When("ready sent", Net([&peer] { return !GotOfType(peer, QEM_TRADE_READY).empty(); }),
       [&peer, game] { peer.SendMessage(game, ByteMsg(QEM_TRADE_READY, 1)); });
  When("the loss's box", Net([&lost] { return Top<CDXMessageBox>() && Top<CDXMessageBox>()->GetText().GetText() == lost; }),
       [] { ASSERT_TRUE(s_pServer->SendForcedLogout(1)); });
  When("logged out and told over the board",
       Net([this, &told] { return Panel().IsLoggedOut() && Shown(told) && g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  const std::vector<std::string> boxes = Boxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], lost);
  EXPECT_EQ(boxes[1], told) << "a box ran inside the logout";
  EXPECT_EQ(List().GetTradeDlg(), nullptr);
  EXPECT_EQ(g_nChatModal, 0);
}

// A forced logout while a game screen covers the board and no community dialog
// runs ends the session and nothing of the game's: the screens run on, and the
// logout's box waits for the board.
TEST_F(CommunityDeal, AForcedLogoutEndsNoGameScreenOverTheBoard) {
  struct Case {
    const char* what;
    int runs;  // each inside the one before
  };
  const Case cases[] = {{"a shop", 1}, {"an event's screen with its box over it", 2}, {"the system menu", 1}};
  const std::string told = LoadResString(kForcedLogoutText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (Panel().IsLoggedOut()) LogIn();
    ShownMessages().clear();
    std::vector<std::unique_ptr<C_DXDialog>> screens;
    for (int i = 0; i < c.runs; ++i) {
      screens.push_back(std::make_unique<C_DXDialog>());
      Do("a screen over the board", [&screens, i] { screens[i]->DoModal(); });
    }
    When("covering the board", [&screens] { return g_DialogList.GetTop() == screens.back().get(); },
         [] { ASSERT_TRUE(s_pServer->SendForcedLogout(1)); });
    When("logged out", Net([this] { return Panel().IsLoggedOut(); }), [&screens, &told] {
      for (const auto& screen : screens) EXPECT_EQ(screen->m_bEndModal, 0) << "a game screen ended";
      EXPECT_EQ(g_DialogList.GetTop(), screens.back().get());
      EXPECT_FALSE(Shown(told)) << "told over the game's screen";
      // The player closes them.
      for (auto it = screens.rbegin(); it != screens.rend(); ++it) (*it)->EndDialog(0);
    });
    When("told over the board", Net([this, &told] { return Shown(told) && g_DialogList.GetTop() == m_pBoard.get(); }));
    RunScript();
  }
}

// The session's peers, whom the UDP peer does not limit: a friend online at the
// address the server gave, the player an invitation went to while it is out, the
// inviter of the open invitation and the partner waited for; nobody else, and
// nobody once nothing is under way.
TEST_F(CommunityDeal, TheSessionsPeersAreFriendsOnlineAndThePartnersOfWhatIsUnderWay) {
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble host(9, "nine");
  PlayerPeerDouble invited(10, "ten");
  FriendRow(peer);
  SOCKADDR_IN otherPort = peer.Address();
  otherPort.sin_port = plat::HostToNet16(static_cast<WORD>(plat::NetToHost16(otherPort.sin_port) + 1));
  EXPECT_TRUE(Panel().IsSessionPeer(peer.Address()));
  EXPECT_FALSE(Panel().IsSessionPeer(otherPort)) << "another port";
  EXPECT_FALSE(Panel().IsSessionPeer(host.Address())) << "a stranger";
  List().UpdateOnline(2, 0, nullptr);
  EXPECT_FALSE(Panel().IsSessionPeer(peer.Address())) << "the friend offline";
  Panel().NoteInvitationSent(invited.Address(), "ten", 1);
  EXPECT_TRUE(Panel().IsSessionPeer(invited.Address())) << "invited";
  plat::AdvanceVirtualClock(CChatInterface::kInvitationOutMs + 1);
  EXPECT_FALSE(Panel().IsSessionPeer(invited.Address())) << "invited too long ago";
  host.SendMessage(GameAddress(), SenderMsg(QEM_TRADE_INVITE, 9, "nine"));
  When("the invitation", Net([] { return Top<CInviteDlg>() != nullptr; }), [&] {
    EXPECT_TRUE(Panel().IsSessionPeer(host.Address())) << "the inviter of the open invitation";
    Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT);
  });
  When("waiting", [] { return Top<CWaitForMsgDlg>() != nullptr; }, [&] {
    EXPECT_TRUE(Panel().IsSessionPeer(host.Address())) << "the partner waited for";
    Press(Top<CWaitForMsgDlg>(), CWaitForMsgDlg::IDC_CANCEL);
  });
  When("back", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_FALSE(Panel().IsSessionPeer(host.Address())) << "nothing under way";
}

// While the player waits for the start of what it accepted, a third player's start
// of either kind ends nothing: the wait goes on until the player cancels it.
TEST_F(CommunityDeal, AThirdPlayersStartEndsNoWait) {
  constexpr const char* kWhy = "not from the partner of the trade or fight";
  for (const bool trade : {true, false}) {
    SCOPED_TRACE(trade ? "a trade" : "a fight");
    ShownMessages().clear();
    PlayerPeerDouble host(9, "nine");
    PlayerPeerDouble third(10, "ten");
    const SOCKADDR_IN game = GameAddress();
    const unsigned long before = RunLogLimitedCount(kWhy);
    host.SendMessage(game, SenderMsg(trade ? QEM_TRADE_INVITE : QEM_FIGHT_INVITE, 9, "nine"));
    When("the invitation", Net([] { return Top<CInviteDlg>() != nullptr; }),
         [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
    When("waiting",
         Net([&] {
           return Top<CWaitForMsgDlg>() != nullptr && !GotOfType(host, trade ? QEM_TRADE_REQUEST : QEM_FIGHT_REQUEST).empty();
         }),
         [&] {
           third.SendMessage(game, SenderMsg(QEM_TRADE_START, 10, "ten"));
           third.SendMessage(game, SenderMsg(QEM_FIGHT_START, 10, "ten"));
         });
    When("both dropped", Net([&] { return RunLogLimitedCount(kWhy) >= before + 2; }), [] {
      ASSERT_NE(Top<CWaitForMsgDlg>(), nullptr) << "still waiting";
      Press(Top<CWaitForMsgDlg>(), CWaitForMsgDlg::IDC_CANCEL);
    });
    When("back", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
    RunScript();
    EXPECT_EQ(List().IsBusy(), 0);
    EXPECT_TRUE(Boxes().empty());
  }
}

// The answer dialog of a request ends only for its asker's own cancel: a cancel in
// the asker's name from another port ends nothing.
TEST_F(CommunityDeal, ACancelInTheAskersNameFromAnotherPortEndsNoAnswer) {
  constexpr const char* kWhy = "not from the player who asked";
  PlayerPeerDouble asker(9, "nine");
  PlayerPeerDouble forger(9, "nine");
  const SOCKADDR_IN game = GameAddress();
  ShownMessages().clear();
  const unsigned long before = RunLogLimitedCount(kWhy);
  asker.SendMessage(game, SenderMsg(QEM_TRADE_REQUEST, 9, "nine"));
  When("the answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [&] { forger.SendMessage(game, SenderMsg(QEM_TRADE_CANCELREQUEST, 9, "nine")); });
  When("dropped", Net([&] { return RunLogLimitedCount(kWhy) > before; }), [&] {
    EXPECT_NE(Top<CInviteReturnDlg>(), nullptr) << "the answer goes on";
    EXPECT_TRUE(Boxes().empty());
    asker.SendMessage(game, SenderMsg(QEM_TRADE_CANCELREQUEST, 9, "nine"));
  });
  When("ended by the asker", Net([this] { return g_DialogList.GetTop() == m_pBoard.get(); }));
  RunScript();
  EXPECT_EQ(Boxes(), std::vector<std::string>{ChatTextWithName(674, "nine")});
}

// Search pages: the own record is counted but not listed; a full page enables the
// next page, a short one does not.
TEST_F(CommunityDeal, SearchPagesListOthersAndEnableNextOnAFullPage) {
  CSearchDlg* dlg = nullptr;
  const auto page = [](DWORD first, int n, DWORD own) {
    QEMMSG_FRIEND_SearchResult r;
    r.total = 57;
    for (int i = 0; i < n; ++i) {
      NET_SEARCHENTRY& e = r.entries[static_cast<std::size_t>(i)];
      e.userId = first + static_cast<DWORD>(i);
      std::snprintf(e.name, sizeof(e.name), "u%u", e.userId);
    }
    if (own) r.entries[3].userId = own;
    return r.Write();
  };
  Do("open", [this] { Press(&Panel(), CChatInterface::IDC_SEARCH); });
  When("the dialog", [&] { return (dlg = Top<CSearchDlg>()) != nullptr; }, [&] {
    EXPECT_EQ(Panel().m_pSearchDlg, dlg);
    Press(dlg, CSearchDlg::IDC_SEARCH);
    EXPECT_EQ(dlg->Button(CSearchDlg::IDC_SEARCH).GetState(), C_DXButton::STATE_DISABLED);
  });
  When("the server's answer", Net([&] { return dlg->TotalBox().GetText() == "1"; }), [&] {
    EXPECT_EQ(dlg->List().GetItemCount(), 0) << "only the player is online";
    EXPECT_EQ(dlg->Button(CSearchDlg::IDC_NEXT).GetState(), C_DXButton::STATE_DISABLED);
    const auto full = page(100, 20, 1);
    dlg->OnSearchResult(full.data(), full.size());
    EXPECT_EQ(dlg->List().GetItemCount(), 19);
    EXPECT_EQ(dlg->TotalBox().GetText(), "57");
    EXPECT_NE(dlg->Button(CSearchDlg::IDC_NEXT).GetState(), C_DXButton::STATE_DISABLED);
    EXPECT_EQ(dlg->GetLastId(), 119u);
    Press(dlg, CSearchDlg::IDC_NEXT);
  });
  When("the next page", Net([&] { return dlg->Button(CSearchDlg::IDC_SEARCH).GetState() != C_DXButton::STATE_DISABLED; }),
       [&] {
    EXPECT_EQ(s_pServer->CountOf(QEM_FRIEND_SEARCHNEXT), 2u);
    EXPECT_EQ(dlg->List().GetItemCount(), 0) << "nobody after 119";
    const auto shorter = page(120, 7, 0);
    dlg->OnSearchResult(shorter.data(), shorter.size());
    EXPECT_EQ(dlg->List().GetItemCount(), 7);
    EXPECT_EQ(dlg->GetPage(), 2);
    EXPECT_EQ(dlg->GetFirstId(), 120u);
    EXPECT_EQ(dlg->Button(CSearchDlg::IDC_NEXT).GetState(), C_DXButton::STATE_DISABLED);
    EXPECT_NE(dlg->Button(CSearchDlg::IDC_PREV).GetState(), C_DXButton::STATE_DISABLED);
    Press(dlg, CSearchDlg::IDC_CLOSE);
  });
  When("closed", [this] { return g_DialogList.GetTop() == m_pBoard.get(); });
  RunScript();
  EXPECT_EQ(Panel().m_pSearchDlg, nullptr);
}

// ---------------------------------------------------------------------------
// The online fight on the board's battle screen, the player double being the other
// program: as guest it plays its side from the host data it gets, as host it
// replays a stream its own engine made.
class CommunityFight : public CommunityDeal {
 protected:
  // A room battle that another link tried to play or end went on, and ended only
  // when its own link was lost: nobody counted a result.
  void ExpectRoomBattleLostByItsOwnLink(bool goesOn, const CChatRoomUserListBox& members) const {
    EXPECT_TRUE(goesOn) << "another link's commands or close left the battle";
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(members.m_bBusy, 0);
    EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 0);
  }
  // The board's music, at a rate of its own so that it is told from the battle's.
  static constexpr const char* kFightBoardMusic = "sound\\music\\pass1.mp3";
  static constexpr int kFightBoardMusicRate = 11025;
  // The sound devices on for one test.
  struct FightSound {
    FightSound() {
      plat::ForceHeadless(true);
      on = g_DXSound.Create(nullptr) == DS_OK && g_BGWavePlayer.Init(&g_DXSound, 0);
    }
    ~FightSound() {
      g_BGWavePlayer.Shutdown();
      g_DXSound.Release();
      plat::ForceHeadless(false);
    }
    // The rate of the piece the music player plays now; 0 when none plays.
    static DWORD Rate() {
      C_DXSoundBuffer* b = g_BGWavePlayer.GetBuffer(g_BGWavePlayer.GetCurrent());
      plat::SoundBuffer* sound = b ? b->GetBuffer() : nullptr;
      DWORD status = 0;
      if (!sound || FAILED(sound->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return 0;
      return sound->Format().nSamplesPerSec;
    }
    bool on = false;
  };

  static void SetUpTestSuite() {
    CommunityDeal::SetUpTestSuite();
    CZR5Data tables;
    fixtures::battle::FillBattleTables(tables);
    fixtures::WriteBattleArt(s_pFolder->Path(), tables);
    fixtures::WriteCardArt(s_pFolder->Path(), tables);
    fixtures::WriteCharacterArt(s_pFolder->Path());
    fixtures::WriteHostFile(fixtures::HostPath(s_pFolder->Path(), kFightBoardMusic),
                            fixtures::WavPcm16(1, kFightBoardMusicRate,
                                               fixtures::SineSamples(1, kFightBoardMusicRate, 5000, 440.0, 2000)));
  }
  static void TearDownTestSuite() {
    CFight_Carddeclare::FreeSharedPlate();
    CommunityDeal::TearDownTestSuite();
  }

  void SetUp() override {
    CommunityDeal::SetUp();
    fixtures::battle::FillBattleTables(g_ZR5Data);
    std::copy(std::begin(g_docGame.m_abyHotKey), std::end(g_docGame.m_abyHotKey), m_abySavedHotKeys);
    support::BattlePlayer::UseDefaultHotKeys();
    // The player as a fighter of the battle world.
    MakeGameFighter(fixtures::battle::FighterProfile{});
    // The board's battle screen, made as the board's loader makes it.
    m_pScreen = m_pBoard->m_pdlgFight;
    ASSERT_NE(m_pScreen, nullptr);
    ASSERT_TRUE(m_pScreen->Create(1, nullptr, 0, 0));
    m_pBoard->m_strMusic = kFightBoardMusic;
    m_pPlayer = std::make_unique<support::BattlePlayer>(*m_pDevices);
    m_pPlayer->SetFrameMs(50);
    m_pDriver->SetBeforeFrame([this](int) {
      BeforeFrame();
      m_pPlayer->Step();
    });
    plat::srand(5);
    // Direct links listen on a port the system picks.
    m_nSavedLinkPort = GetNetSettings().nDirectLinkPort.load();
    GetNetSettings().nDirectLinkPort = 0;
  }
  void TearDown() override {
    GetNetSettings().nDirectLinkPort = m_nSavedLinkPort;
    m_pPlayer.reset();
    std::copy(std::begin(m_abySavedHotKeys), std::end(m_abySavedHotKeys), g_docGame.m_abyHotKey);
    CommunityDeal::TearDown();
    fixtures::FillTables(g_ZR5Data);
  }

  static void MakeGameFighter(const fixtures::battle::FighterProfile& profile) {
    NetFightData own;
    fixtures::battle::MakePlayer(profile)->InitNetDate(own);
    g_MainNpc = own;
  }
  // A player who falls soon, for battles the double hosts: a short stream.
  static void MakeFrailGameFighter() {
    fixtures::battle::FighterProfile frail;
    frail.maxHP = 100;
    MakeGameFighter(frail);
  }
  // The double's player record (a fighter of the battle world).
  static NET_PLAYERRECORD FighterRecord(const fixtures::battle::FighterProfile& profile = {}) {
    NetFightData record;
    fixtures::battle::MakePlayer(profile)->InitNetDate(record);
    const auto bytes = record.Write();
    NET_PLAYERRECORD out{};
    std::memcpy(out.data(), bytes.data(), out.size());
    return out;
  }
  std::vector<BYTE> FightRequest(const PlayerPeerDouble& peer, const fixtures::battle::FighterProfile& profile = {}) const {
    QEMGAMEMSG_FIGHT_Request m;
    m.sender.userId = peer.Id();
    std::snprintf(m.sender.name, sizeof(m.sender.name), "%s", peer.Name().c_str());
    m.record = FighterRecord(profile);
    return m.Write();
  }
  bool OnBoard() const { return g_DialogList.GetTop() == m_pBoard.get(); }
  // The game's link server listens, as an invitation offering a link to `invited`
  // starts it: its port.
  static WORD ListenForLinks(const PlayerPeerDouble& invited) {
    CNetManager* net = g_NetState.m_pNetManager.load();
    const SOCKADDR_IN to = invited.Address();
    EXPECT_TRUE(net->SendFightInvite(&to, net->NextSequence(), TRUE));
    return net->GetTCPServer().GetListenPort();
  }
  // Once another link than the battle's has closed: notes whether the battle goes
  // on (its screen on top, no loss shown) and closes the battle's own link, once.
  // True from then on: the frame's work is done.
  bool AfterOtherLinkClosed(int othersClosed, bool& closedOwn, bool& goesOn, const std::function<void()>& closeOwn) {
    if (closedOwn) return true;
    if (othersClosed == 0) return false;
    goesOn = g_DialogList.GetTop() == m_pScreen && !Shown("The other player is gone");
    closeOwn();
    closedOwn = true;
    return true;
  }
  // The double asks for a fight (as a fighter of the profile) and the game starts it as host.
  void HostTheRequestOf(PlayerPeerDouble& peer, const fixtures::battle::FighterProfile& profile = {}) {
    peer.SendMessage(GameAddress(), FightRequest(peer, profile));
    When("the answer", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
         [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  }
  // The double starts the fight as host: the game's invitation is accepted and its
  // request (with its record) waits for the double's start.
  void AcceptInvitationFrom(PlayerPeerDouble& host, NET_PLAYERRECORD& request) {
    host.SendMessage(GameAddress(), SenderMsg(QEM_FIGHT_INVITE, host.Id(), host.Name().c_str()));
    When("the invitation", Net([] { return Top<CInviteDlg>() != nullptr; }),
         [] { Press(Top<CInviteDlg>(), CInviteDlg::IDC_ACCEPT); });
    // The double records a message just after acknowledging it.
    When("waiting", Net([&] { return Top<CWaitForMsgDlg>() != nullptr && !GotOfType(host, QEM_FIGHT_REQUEST).empty(); }),
         [&] {
      const auto got = GotOfType(host, QEM_FIGHT_REQUEST);
      ASSERT_EQ(got.size(), 1u);
      QEMGAMEMSG_FIGHT_Request m;
      ASSERT_TRUE(QEMGAMEMSG_FIGHT_Request::Read(got[0].data(), got[0].size(), m));
      request = m.record;
    });
  }

  CDXFightDialog2* m_pScreen = nullptr;
  using PinnedBattle = nettest::PinnedHostBattle;
  static PinnedBattle HostBattleAgainst(const NET_PLAYERRECORD& guest) { return nettest::PinHostBattle(guest); }
  static std::vector<BYTE> FightEndMsg(int result, const NetFightData& record) {
    return nettest::FightEndMessage(result, record);
  }

  // Hands what the accepted direct links bring to a member list as the room's
  // dispatch does; a fight request names the battle link.
  void RouteAcceptedLinks(CChatRoomUserListBox& members, NetLinkId& battleLink) {
    m_pBoard->m_Intercept = [&members, &battleLink](UINT msg, WPARAM w, LPARAM l) {
      if (msg != MSG_NET || w != NET_CHANNEL_ACCEPTED) return false;
      const NetLinkPacketPtr owned(reinterpret_cast<NET_LINKPACKET*>(l));
      const BYTE* m = owned->pMsg;
      const std::size_t len = m ? NetMsgLength(m) : 0;
      if (len < QEMMSG_HEADER::kSize) return true;
      switch (NetMsgType(m)) {
        case QEM_FIGHT_REQUEST: battleLink = owned->link; break;
        case QEM_FIGHT_GUESTDATA: members.OnLinkGuestData(m, len, owned->link); break;
        case QEM_FIGHT_HOSTDATA: members.OnLinkHostData(m, len); break;
        case QEM_NET_LINKCLOSED: members.EndFightForClosedLink(); break;
        default: break;
      }
      return true;
    };
  }

  std::unique_ptr<support::BattlePlayer> m_pPlayer;
  WORD m_nSavedLinkPort = 0;
  BYTE m_abySavedHotKeys[CGameDoc::HK_SIZE] = {};
};

// The game hosts: the double's request carries its record; after the start the
// engine runs with no time limit, the records for the guest leave as 0x40B and the
// game's own come back through its own queue; the double's commands act as fighter
// 1 (it escapes); the end sends the guest's result and record, and the win counts.
TEST_F(CommunityFight, AsHostTheEngineRunsForBothAndTheEndGoesToTheGuest) {
  FightSound sound;
  ASSERT_TRUE(sound.on);
  PlayerPeerDouble peer(2, "tester2");
  nettest::FightPeerDouble guest(peer, GameAddress());
  HostTheRequestOf(peer);
  When("the battle", [this] { return g_DialogList.GetTop() == m_pScreen; }, [&] {
    ASSERT_NE(List().GetFightEngine(), nullptr);
    EXPECT_EQ(List().GetFightEngine()->GetTimeLimit(), CFightManager::NO_LIMIT);
    EXPECT_EQ(m_pScreen->m_bOnlineHost, 1);
    EXPECT_TRUE(List().IsBusy());
    m_Each = [&] { guest.PlayGuest(); };
  });
  When("back on the board", Net([this] { return OnBoard() && !List().IsBusy(); }));
  When("the end", Net([&] { return !GotOfType(peer, QEM_FIGHT_END).empty(); }));
  RunScript(6000);
  EXPECT_EQ(GotOfType(peer, QEM_FIGHT_START).size(), 1u);

  // Only records for fighter 1's screen went out: its own opening, and no other.
  const std::vector<FightBytes> sent = guest.HostRecords();
  ASSERT_FALSE(sent.empty());
  std::size_t openings = 0;
  bool guestEscaped = false;
  for (const FightBytes& r : sent) {
    if (FightSetData data; data.Read(r.data(), r.size())) {
      ++openings;
      EXPECT_EQ(data.m_nFighter, 1);
    }
    if (CFightCommand_AttackAction a; a.Read(r.data(), r.size()) && a.m_nFighter == 1 &&
                                      a.m_byCode == FIGHT_ACTION_ESCAPE && a.m_byDetail == 1)
      guestEscaped = true;
  }
  EXPECT_EQ(openings, 1u);
  EXPECT_TRUE(guestEscaped) << "the double's escape acted as fighter 1";
  const auto ends = GotOfType(peer, QEM_FIGHT_END);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].size(), 328u);
  EXPECT_EQ(Le32(ends[0], 8), FIGHT_RESULT_ESCAPED);
  QEMGAMEMSG_FIGHT_End end;
  ASSERT_TRUE(QEMGAMEMSG_FIGHT_End::Read(ends[0].data(), ends[0].size(), end));
  NetFightData record;
  std::string why;
  EXPECT_TRUE(CheckPeerPlayerRecord(end.record, record, &why)) << why;
  EXPECT_EQ(g_MainNpc.m_nNetWins, 1);
  EXPECT_EQ(g_MainNpc.m_nNetLosses, 0);
  EXPECT_GE(m_pBoard->m_nStatusUpdates, 1);
  EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
  EXPECT_EQ(List().GetFightEngine(), nullptr);
  EXPECT_EQ(m_pScreen->FightManager()->Role(1), nullptr) << "the deleted opponent is not kept";
  EXPECT_EQ(FightSound::Rate(), static_cast<DWORD>(kFightBoardMusicRate)) << "the board's music plays again";
}

// The game is the guest: the double's own engine fights the battle first (its
// fixture player against the game's record) and replays the stream for fighter 1
// as 0x40B; the game's screen sends its commands as 0x40A; the end (0x402) applies
// the record the host sent and counts its code.
TEST_F(CommunityFight, AsGuestTheScreenShowsTheHostsStreamAndTheEndAppliesTheRecord) {
  MakeFrailGameFighter();
  PlayerPeerDouble peer(9, "nine");
  nettest::FightPeerDouble host(peer, GameAddress());
  const SOCKADDR_IN game = GameAddress();
  NET_PLAYERRECORD request{};
  AcceptInvitationFrom(peer, request);
  int guestResult = 0;
  NetFightData after;
  std::size_t streamSize = 0;
  Do("the double's battle", [&] {
    const PinnedBattle battle = HostBattleAgainst(request);
    ASSERT_FALSE(battle.stream.empty());
    streamSize = battle.stream.size();
    host.SetHostStream(battle.stream);
    guestResult = battle.guestResult;
    after = battle.after;
    // As a host does: the opening follows the start at once, so both may come in
    // one pass of the pump, the opening before the screen is up.
    peer.SendMessage(game, SenderMsg(QEM_FIGHT_START, 9, "nine"));
    host.StepHost();
    m_Each = [&] { host.StepHost(); };
  });
  When("the battle", Net([this] { return g_DialogList.GetTop() == m_pScreen; }),
       [this] { EXPECT_EQ(m_pScreen->m_bRemote, 1); });
  When("the stream shown and the battle over", Net([&] { return host.Sent() == streamSize && OnBoard(); }), [&] {
    EXPECT_EQ(m_pScreen->m_bRemote, 0);
    EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 0);
    peer.SendMessage(game, FightEndMsg(guestResult, after));
  });
  When("counted", Net([] { return g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses == 1; }));
  RunScript(8000);
  EXPECT_EQ(g_MainNpc.m_nNetWins, guestResult == FIGHT_RESULT_WON ? 1 : 0);
  EXPECT_EQ(g_MainNpc.GetCurHP(), after.m_nCurHP);
  EXPECT_EQ(g_MainNpc.m_nExp, after.m_nExp);
  // The screen's own commands went to the host as fighter 1; nothing went as host data.
  const std::vector<FightBytes> commands = host.GameCommands(QEM_FIGHT_GUESTDATA);
  std::set<int> types;
  for (const FightBytes& c : commands) {
    FIGHTCOMMAND h;
    ASSERT_TRUE(ReadFightHeader(c.data(), c.size(), h));
    EXPECT_EQ(h.m_nFighter, 1);
    types.insert(h.m_nType);
  }
  EXPECT_TRUE(types.count(FIGHTCOMMAND_TYPE_EndWait));
  EXPECT_TRUE(types.count(FIGHTCOMMAND_TYPE_ActionDone));
  EXPECT_TRUE(GotOfType(peer, QEM_FIGHT_HOSTDATA).empty());
}

// A guest whose fight ended for a lost host still takes the host's end once: a
// record naming a card outside the table, or cards the player does not have, is
// refused and logged (the code still counts); a second end changes nothing.
TEST_F(CommunityFight, ARefusedEndRecordLeavesThePlayerAndIsLogged) {
  struct Case {
    const char* what;
    int card;
    const char* logged;
  };
  for (const Case& c : {Case{"a card outside the table", 999, "card 999"},
                        Case{"a card the player does not have", fixtures::battle::CARD_DUEL, "Fight end record refused"}}) {
    SCOPED_TRACE(c.what);
    ResetRunLogLimits();  // the case's refusal has its own line
    g_MainNpc.m_nNetWins = g_MainNpc.m_nNetLosses = 0;
    PlayerPeerDouble peer(9, "nine");
    const SOCKADDR_IN game = GameAddress();
    NET_PLAYERRECORD request{};
    WORD second = 0;
    AcceptInvitationFrom(peer, request);
    Do("start", [&] { peer.SendMessage(game, SenderMsg(QEM_FIGHT_START, 9, "nine")); });
    When("the battle", Net([this] { return g_DialogList.GetTop() == m_pScreen; }), [&] {
      QEMGAMEMSG_Sender broken;
      broken.type = QEM_NET_LINKBROKEN;
      peer.SendMessage(game, broken.Write());
    });
    When("ended", Net([this] { return OnBoard() && !List().IsBusy(); }), [&] {
      EXPECT_EQ(m_pScreen->GetEndCode(), 0);
      NetFightData bad;
      ASSERT_TRUE(bad.Read(request.data(), request.size()));
      bad.m_nCurHP = 1;
      bad.m_aCard[0].m_nIndex = c.card;
      QEMGAMEMSG_FIGHT_End end;
      end.result = FIGHT_RESULT_WON;
      const auto bytes = bad.Write();
      std::memcpy(end.record.data(), bytes.data(), end.record.size());
      peer.SendMessage(game, end.Write());
      second = peer.SendMessage(game, end.Write());
    });
    When("counted", Net([] { return g_MainNpc.m_nNetWins == 1; }));
    When("both taken", Net([&] { return second != 0 && peer.WaitForAck(second, 0); }));
    for (int i = 0; i < 3; ++i) Do("a frame more", [] {});
    RunScript(3000);
    EXPECT_TRUE(Shown("The other player is gone"));
    EXPECT_EQ(g_MainNpc.m_nNetWins, 1);
    EXPECT_NE(g_MainNpc.GetCurHP(), 1);
    EXPECT_NE(RunLog().find(c.logged), std::string::npos);
  }
}

// A double that stops acknowledging host data ends the host's fight at its first
// record for the guest: text 704, the screen's code 0, the lost link reported.
TEST_F(CommunityFight, ASilentGuestEndsTheHostsFight) {
  PlayerPeerDouble peer(2, "tester2");
  peer.StopAcknowledging(QEM_FIGHT_HOSTDATA);
  GetNetSettings().dwSendResultWaitMs = 300;
  HostTheRequestOf(peer);
  When("ended", Net([this] { return OnBoard() && !List().IsBusy() && Shown("The other player is gone"); }));
  When("reported", Net([&] { return !GotOfType(peer, QEM_NET_LINKBROKEN).empty(); }));
  RunScript(3000);
  EXPECT_EQ(m_pScreen->GetEndCode(), 0);
  EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
  EXPECT_TRUE(GotOfType(peer, QEM_FIGHT_END).empty());
  EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 0);
}

// The server's forced logout while the game hosts a friend's battle: the screen ends
// with 0 at once, the box shows over the board, nothing is counted and the guest is
// sent no end.
TEST_F(CommunityFight, AForcedLogoutEndsTheHostedBattleAndTellsAtOnce) {
  PlayerPeerDouble guest(2, "tester2");
  HostTheRequestOf(guest);
  When("the battle", [this] { return g_DialogList.GetTop() == m_pScreen; },
       [] { ASSERT_TRUE(s_pServer->SendForcedLogout(1)); });
  When("logged out", Net([this] { return Panel().IsLoggedOut(); }));
  const std::string told = LoadResString(150);
  int frames = 0;
  bool boardOnTop = false;
  When("told", [&] { return Shown(told) || ++frames > 10; }, [&] {
    boardOnTop = OnBoard();
    if (!boardOnTop) m_pScreen->EndFromOutside();  // so that the run goes on
  });
  RunScript(3000);
  EXPECT_TRUE(Shown(told));
  EXPECT_LE(frames, 2) << "the box waited for the battle";
  EXPECT_TRUE(boardOnTop) << "the box shows over the battle the logout left running";
  EXPECT_EQ(m_pScreen->GetEndCode(), 0);
  EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
  EXPECT_EQ(List().IsBusy(), 0);
  EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 0);
  EXPECT_TRUE(GotOfType(guest, QEM_FIGHT_END).empty());
  EXPECT_FALSE(Shown("The other player is gone"));
}

// A battle command without a battle is not answered, so the host hears of a guest
// who has no battle otherwise: the guest's fight cancel that crossed the start
// ends the host's fight (704, nothing counted), and a guest without a battle
// screen reports the lost link itself.
TEST_F(CommunityFight, AGuestWithoutABattleTellsItsHost) {
  PlayerPeerDouble guest(2, "tester2");
  const SOCKADDR_IN game = GameAddress();
  HostTheRequestOf(guest);
  When("the battle", [this] { return g_DialogList.GetTop() == m_pScreen; },
       [&] { guest.SendMessage(game, SenderMsg(QEM_FIGHT_CANCELREQUEST, 2, "tester2")); });
  When("ended", Net([this] { return OnBoard() && !List().IsBusy(); }));
  RunScript(3000);
  EXPECT_TRUE(Shown("The other player is gone"));
  EXPECT_EQ(m_pScreen->GetEndCode(), 0);
  EXPECT_TRUE(GotOfType(guest, QEM_FIGHT_END).empty());
  EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 0);

  struct PutBack {
    CMainProc& board;
    CDXFightDialog2* screen;
    ~PutBack() { board.m_pdlgFight = screen; }
  } putBack{*m_pBoard, m_pBoard->m_pdlgFight};
  m_pBoard->m_pdlgFight = nullptr;
  PlayerPeerDouble host(9, "nine");
  NET_PLAYERRECORD request{};
  AcceptInvitationFrom(host, request);
  Do("start", [&] { host.SendMessage(game, SenderMsg(QEM_FIGHT_START, 9, "nine")); });
  When("reported", Net([&] { return !GotOfType(host, QEM_NET_LINKBROKEN).empty(); }));
  RunScript(3000);
  EXPECT_EQ(List().IsBusy(), 0);
}

// The game hosts a friend's fight: a third player sends the guest's battle command
// (made from what the guest gets) from its own address. It does not act: the battle
// waits on until the guest's lost-link report ends it, with nothing counted or sent.
TEST_F(CommunityFight, AThirdPlayersBattleCommandsDoNotPlayTheHostsFight) {
  constexpr const char* kWhy = "not from the guest of the fight";
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble third(10, "ten");
  const SOCKADDR_IN game = GameAddress();
  nettest::FightPeerDouble forger(
      [&peer] {
        std::vector<std::vector<BYTE>> out;
        for (nettest::Datagram& d : peer.Received()) out.push_back(std::move(d.bytes));
        return out;
      },
      [&third, game](std::vector<BYTE> bytes) { third.SendMessage(game, std::move(bytes)); });
  const unsigned long before = RunLogLimitedCount(kWhy);
  HostTheRequestOf(peer);
  When("the battle", [this] { return g_DialogList.GetTop() == m_pScreen; }, [&] { m_Each = [&] { forger.PlayGuest(); }; });
  // The guest's first command ends its opening: the engine waits for it.
  When("the forged command dropped", Net([&] { return RunLogLimitedCount(kWhy) > before; }), [&] {
    m_Each = nullptr;
    EXPECT_EQ(g_DialogList.GetTop(), m_pScreen) << "the battle goes on";
    QEMGAMEMSG_Sender broken;
    broken.type = QEM_NET_LINKBROKEN;
    peer.SendMessage(game, broken.Write());
  });
  When("ended", Net([this] { return OnBoard() && !List().IsBusy(); }));
  RunScript(4000);
  EXPECT_TRUE(Shown("The other player is gone"));
  EXPECT_TRUE(GotOfType(peer, QEM_FIGHT_END).empty());
  EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 0);
}

// The game is a friend's guest: a third player's end of the fight (a win) is not
// taken; the host's own end (an escape) is the one counted.
TEST_F(CommunityFight, AThirdPlayersFightEndIsNotTheHosts) {
  constexpr const char* kWhy = "not from the host of the fight";
  PlayerPeerDouble peer(9, "nine");
  PlayerPeerDouble third(10, "ten");
  const SOCKADDR_IN game = GameAddress();
  NET_PLAYERRECORD request{};
  NetFightData after;
  const unsigned long before = RunLogLimitedCount(kWhy);
  AcceptInvitationFrom(peer, request);
  Do("start", [&] {
    ASSERT_TRUE(after.Read(request.data(), request.size()));
    peer.SendMessage(game, SenderMsg(QEM_FIGHT_START, 9, "nine"));
  });
  When("the battle", Net([this] { return g_DialogList.GetTop() == m_pScreen; }),
       [&] { third.SendMessage(game, FightEndMsg(FIGHT_RESULT_WON, after)); });
  When("the third's end dropped", Net([&] { return RunLogLimitedCount(kWhy) > before; }), [&] {
    EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 0);
    QEMGAMEMSG_Sender broken;
    broken.type = QEM_NET_LINKBROKEN;
    peer.SendMessage(game, broken.Write());
  });
  When("ended", Net([this] { return OnBoard() && !List().IsBusy(); }),
       [&] { peer.SendMessage(game, FightEndMsg(FIGHT_RESULT_ESCAPED, after)); });
  When("counted", Net([] { return g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses == 1; }));
  RunScript(4000);
  EXPECT_EQ(g_MainNpc.m_nNetWins, 0);
  EXPECT_EQ(g_MainNpc.m_nNetLosses, 1);
}

// tester2 asked to fight by UDP and the player cancelled: tester2 was the partner of
// the last handshake. Then the game hosts a battle over a link another program
// opened; tester2, by UDP, plays the guest's side from what the link's guest gets,
// cancels the fight and reports its link broken: none of it acts, and the battle goes
// on until the link's guest escapes. tester2's own battle by UDP then takes its
// commands as the guest's.
TEST_F(CommunityFight, AFormerPartnerNeitherPlaysNorEndsABattleHostedOverALink) {
  PlayerPeerDouble peer(2, "tester2");
  PlayerPeerDouble member(3, "member");  // the name the link's guest asks in
  constexpr const char* kWhy = "the battle runs over a link";
  const unsigned long before = RunLogLimitedCount(kWhy);
  const SOCKADDR_IN game = GameAddress();
  const WORD port = ListenForLinks(peer);
  nettest::TcpConnector link(nettest::kPlayerHost, port);
  ASSERT_EQ(link.Connections(), 1u);
  const auto linkGot = [&link] { return nettest::SplitLinkMessages(link.Received(0)); };
  nettest::FightPeerDouble guest(linkGot, [&link](std::vector<BYTE> bytes) { link.Send(0, bytes); });
  nettest::FightPeerDouble forger(linkGot, [&](std::vector<BYTE> bytes) { peer.SendMessage(game, std::move(bytes)); });
  nettest::FightPeerDouble udpGuest(peer, game);
  const auto fights = [] { return g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses; };
  peer.SendMessage(game, FightRequest(peer));
  When("tester2's answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_CANCEL); });
  When("tester2 refused", Net([&] { return !GotOfType(peer, QEM_FIGHT_REFUSE).empty(); }),
       [&] { link.Send(0, FightRequest(member)); });
  When("the link's answer dialog", Net([] { return Top<CInviteReturnDlg>() != nullptr; }), [] {
    EXPECT_TRUE(Top<CInviteReturnDlg>()->IsLink());
    Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START);
  });
  When("the battle over the link", [this] { return g_DialogList.GetTop() == m_pScreen; },
       [&] { m_Each = [&] { forger.PlayGuest(); }; });
  // The guest's first command ends its opening: the engine waits for it.
  When("tester2's command dropped", Net([&] { return RunLogLimitedCount(kWhy) > before; }), [&] {
    m_Each = nullptr;
    QEMGAMEMSG_Sender broken;
    broken.type = QEM_NET_LINKBROKEN;
    QEMMSG_HeaderOnly ask;
    ask.type = QEM_FIGHT_RECORDREQUEST;
    peer.SendMessage(game, SenderMsg(QEM_FIGHT_CANCELREQUEST, 2, "tester2"));
    peer.SendMessage(game, broken.Write());
    // Answered once everything before it has been handled.
    peer.SendMessage(game, ask.Write());
  });
  When("all of tester2's handled", Net([&] { return !GotOfType(peer, QEM_FIGHT_RECORD).empty(); }), [&] {
    EXPECT_EQ(g_DialogList.GetTop(), m_pScreen) << "tester2 played or ended the link's battle";
    EXPECT_FALSE(Shown("The other player is gone"));
    EXPECT_EQ(fights(), 0);
    m_Each = [&] { guest.PlayGuest(); };
  });
  When("the link's battle over", Net([this] { return OnBoard() && !List().IsBusy(); }), [&] {
    m_Each = nullptr;
    EXPECT_EQ(g_MainNpc.m_nNetWins, 1) << "the link's guest escaped";
    peer.SendMessage(game, FightRequest(peer));
  });
  When("tester2's answer dialog again", Net([] { return Top<CInviteReturnDlg>() != nullptr; }),
       [] { Press(Top<CInviteReturnDlg>(), CInviteReturnDlg::IDC_START); });
  When("tester2's battle", [this] { return g_DialogList.GetTop() == m_pScreen; },
       [&] { m_Each = [&] { udpGuest.PlayGuest(); }; });
  When("tester2's battle over", Net([this] { return OnBoard() && !List().IsBusy(); }), [&] { m_Each = nullptr; });
  RunScript(6000);
  EXPECT_EQ(g_MainNpc.m_nNetWins, 2) << "tester2's escape acted as the guest's";
  EXPECT_FALSE(Shown("The other player is gone"));
}

// The member list hosts a battle over the link the guest opened. A third program
// opens a link of its own, plays the guest's side on it (made from what the guest
// gets) and closes it: nothing it sends acts and the battle goes on. The guest's
// own link closing then ends it, with nothing counted.
TEST_F(CommunityFight, AnotherLinkNeitherPlaysNorEndsTheMemberListsBattle) {
  PlayerPeerDouble peer(2, "tester2");
  const WORD port = ListenForLinks(peer);
  nettest::TcpConnector link(nettest::kPlayerHost, port);
  ASSERT_EQ(link.Connections(), 1u);
  nettest::TcpConnector third(nettest::kPlayerHost, port);
  ASSERT_EQ(third.Connections(), 1u);
  CChatRoomUserListBox members;
  NetLinkId battleLink = kNoNetLink;
  int forged = 0, othersClosed = 0;
  // The accepted links' messages go to the list as the room's dispatch hands them.
  m_pBoard->m_Intercept = [&](UINT msg, WPARAM w, LPARAM l) {
    if (msg != MSG_NET || w != NET_CHANNEL_ACCEPTED) return false;
    const NetLinkPacketPtr owned(reinterpret_cast<NET_LINKPACKET*>(l));
    const BYTE* m = owned->pMsg;
    const std::size_t len = m ? NetMsgLength(m) : 0;
    if (len < QEMMSG_HEADER::kSize) return true;
    const SHORT type = NetMsgType(m);
    if (type == QEM_FIGHT_REQUEST) {
      battleLink = owned->link;
      return true;
    }
    const bool other = owned->link != kNoNetLink && owned->link != battleLink;
    forged += other && type == QEM_FIGHT_GUESTDATA;
    othersClosed += other && type == QEM_NET_LINKCLOSED;
    members.OnAcceptedLinkMessage(m, len, owned->link);
    return true;
  };
  nettest::FightPeerDouble forger([&] { return nettest::SplitLinkMessages(link.Received(0)); },
                                  [&](std::vector<BYTE> bytes) { third.Send(0, bytes); });
  link.Send(0, FightRequest(peer));
  bool goesOn = false;
  When("the link", Net([&] { return battleLink != kNoNetLink; }), [&] {
    bool closedOwn = false;
    int framesAfter = 0;
    m_Each = [&] {
      if (AfterOtherLinkClosed(othersClosed, closedOwn, goesOn, [&] { link.Close(0); })) return;
      if (g_DialogList.GetTop() != m_pScreen) return;
      // The forger plays on for a while after its first command (taken, it would
      // have ended the battle by then), then closes its link.
      forger.PlayGuest();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (forged > 0 && ++framesAfter > 300 && !third.PeerClosed(0)) third.Close(0);
    };
    members.HostFight(battleLink, FighterRecord());
    m_Each = nullptr;
  });
  RunScript(4000);
  ExpectRoomBattleLostByItsOwnLink(goesOn, members);
  for (const auto& m : nettest::SplitLinkMessages(link.Received(0))) EXPECT_NE(DealType(m), QEM_FIGHT_END);
}

// The member list as guest over the link it opened: a third program opens a link
// to the game's link server, sends a record the list ignores and closes it, and the
// battle goes on; the inviter's link closing ends it.
TEST_F(CommunityFight, AnotherLinkClosingEndsNoBattleTheMemberListJoined) {
  CNetManager* net = g_NetState.m_pNetManager.load();
  ASSERT_NE(net, nullptr);
  PlayerPeerDouble peer(2, "tester2");
  const WORD serverPort = ListenForLinks(peer);
  nettest::TcpListener inviter(nettest::kPlayerHost);
  GetNetSettings().nDirectLinkPort = inviter.Port();
  const SOCKADDR_IN to = GameAddress();
  ASSERT_TRUE(net->SendFightRequest(&to, FighterRecord(), TRUE, 0));  // opens the link to the inviter
  ASSERT_TRUE(inviter.WaitForConnections(1));
  CChatRoomUserListBox members;
  int starts = 0, othersClosed = 0;
  m_pBoard->m_Intercept = [&](UINT msg, WPARAM w, LPARAM l) {
    if (msg != MSG_NET) return false;
    if (w == NET_CHANNEL_OPENED) {
      const NetLinkPacketPtr owned(reinterpret_cast<NET_LINKPACKET*>(l));
      const std::size_t len = owned->pMsg ? NetMsgLength(owned->pMsg) : 0;
      if (len < QEMMSG_HEADER::kSize) return true;
      if (NetMsgType(owned->pMsg) == QEM_FIGHT_START)
        ++starts;
      else
        members.OnOpenedLinkMessage(owned->pMsg, len);
      return true;
    }
    if (w != NET_CHANNEL_ACCEPTED) return false;
    const NetLinkPacketPtr owned(reinterpret_cast<NET_LINKPACKET*>(l));
    const std::size_t len = owned->pMsg ? NetMsgLength(owned->pMsg) : 0;
    if (len < QEMMSG_HEADER::kSize) return true;
    othersClosed += NetMsgType(owned->pMsg) == QEM_NET_LINKCLOSED;
    members.OnAcceptedLinkMessage(owned->pMsg, len, owned->link);
    return true;
  };
  QEMGAMEMSG_Sender start;
  start.type = QEM_FIGHT_START;
  inviter.Send(0, start.Write());
  bool goesOn = false;
  When("the start", Net([&] { return starts == 1; }), [&] {
    std::unique_ptr<nettest::TcpConnector> third;
    bool closedOwn = false;
    m_Each = [&] {
      if (AfterOtherLinkClosed(othersClosed, closedOwn, goesOn, [&] { inviter.Close(0); })) return;
      if (g_DialogList.GetTop() == m_pScreen && third == nullptr) {
        third = std::make_unique<nettest::TcpConnector>(nettest::kPlayerHost, serverPort);
        // A record first: a link the window never heard from closes unreported.
        third->Send(0, nettest::Message(0x60A));
        third->Close(0);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    members.OnLinkFightStart();
    m_Each = nullptr;
  });
  RunScript(4000);
  ExpectRoomBattleLostByItsOwnLink(goesOn, members);
}

// The chat room's member list hosts a battle over the direct link the double
// opened to it. The messages of that link are handed to the list as the room's
// direct-link dispatch hands them: the records for the guest go over the link, the
// own ones come back through the loopback, the double's commands act as fighter 1,
// and the end goes over the link with the guest's result; the win counts.
TEST_F(CommunityFight, TheMemberListHostsABattleOverADirectLink) {
  CNetManager* net = g_NetState.m_pNetManager.load();
  ASSERT_NE(net, nullptr);
  PlayerPeerDouble peer(2, "tester2");
  const SOCKADDR_IN peerAddress = peer.Address();
  ASSERT_TRUE(net->SendFightInvite(&peerAddress, net->NextSequence(), TRUE));  // the link server listens
  nettest::TcpConnector link(nettest::kPlayerHost, net->GetTCPServer().GetListenPort());
  ASSERT_EQ(link.Connections(), 1u);
  CChatRoomUserListBox members;
  NetLinkId battleLink = kNoNetLink;
  RouteAcceptedLinks(members, battleLink);
  nettest::FightPeerDouble guest([&] { return nettest::SplitLinkMessages(link.Received(0)); },
                                 [&](std::vector<BYTE> bytes) { link.Send(0, bytes); });
  link.Send(0, FightRequest(peer));
  When("the link", Net([&] { return battleLink != kNoNetLink; }), [&] {
    m_Each = [&] { guest.PlayGuest(); };
    members.HostFight(battleLink, FighterRecord());
    m_Each = nullptr;
  });
  When("the end", Net([&] {
         for (const auto& m : nettest::SplitLinkMessages(link.Received(0)))
           if (DealType(m) == QEM_FIGHT_END) return true;
         return false;
       }));
  RunScript(6000);
  std::vector<BYTE> end;
  for (const auto& m : nettest::SplitLinkMessages(link.Received(0)))
    if (DealType(m) == QEM_FIGHT_END) end = m;
  ASSERT_EQ(end.size(), 328u);
  EXPECT_EQ(Le32(end, 8), FIGHT_RESULT_ESCAPED);
  std::size_t openings = 0;
  for (const FightBytes& r : guest.HostRecords())
    if (FightSetData data; data.Read(r.data(), r.size())) {
      ++openings;
      EXPECT_EQ(data.m_nFighter, 1);
    }
  EXPECT_EQ(openings, 1u);
  EXPECT_EQ(g_MainNpc.m_nNetWins, 1);
  EXPECT_EQ(members.m_bBusy, 0);
  EXPECT_EQ(members.m_pOpponent, nullptr);
  EXPECT_EQ(members.m_pFightScreen, nullptr);
  EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
  EXPECT_EQ(m_pScreen->FightManager()->Role(1), nullptr);
}

// The member list as guest over the link it opened to the inviter: the start runs
// the screen remote, the host's records (handed to the list as the room's dispatch
// does) are shown, the screen's commands go over the link, and the end applies the
// record, counts the code and closes the link.
TEST_F(CommunityFight, TheMemberListJoinsABattleOverItsOpenedLink) {
  CNetManager* net = g_NetState.m_pNetManager.load();
  ASSERT_NE(net, nullptr);
  MakeFrailGameFighter();
  nettest::TcpListener inviter(nettest::kPlayerHost);
  const SOCKADDR_IN to = GameAddress();  // its port is the direct-link port's
  GetNetSettings().nDirectLinkPort = inviter.Port();
  NetFightData own;
  g_MainNpc.InitNetDate(own);
  const auto ownBytes = own.Write();
  NET_PLAYERRECORD request{};
  std::memcpy(request.data(), ownBytes.data(), request.size());
  ASSERT_TRUE(net->SendFightRequest(&to, request, TRUE, 0));  // opens the link
  ASSERT_TRUE(inviter.WaitForConnections(1));
  CChatRoomUserListBox members;
  int starts = 0;
  m_pBoard->m_Intercept = [&](UINT msg, WPARAM w, LPARAM l) {
    if (msg != MSG_NET || w != NET_CHANNEL_OPENED) return false;
    const NetLinkPacketPtr owned(reinterpret_cast<NET_LINKPACKET*>(l));
    const BYTE* got = owned->pMsg;
    const std::size_t len = got ? NetMsgLength(got) : 0;
    if (len < QEMMSG_HEADER::kSize) return true;
    switch (NetMsgType(got)) {
      case QEM_FIGHT_START: ++starts; break;
      case QEM_FIGHT_HOSTDATA: members.OnLinkHostData(got, len); break;
      case QEM_FIGHT_END: members.OnLinkFightEnd(got, len); break;
      default: break;
    }
    return true;
  };
  const PinnedBattle battle = HostBattleAgainst(request);
  ASSERT_FALSE(battle.stream.empty());
  nettest::FightPeerDouble host([&] { return nettest::SplitLinkMessages(inviter.Received(0)); },
                                [&](std::vector<BYTE> bytes) { inviter.Send(0, bytes); });
  host.SetHostStream(battle.stream);
  QEMGAMEMSG_Sender start;
  start.type = QEM_FIGHT_START;
  inviter.Send(0, start.Write());
  When("the start", Net([&] { return starts == 1; }), [&] {
    // The battle runs modal here: while records are still to come over the link,
    // each frame lets a little real time pass for them.
    m_Each = [&] {
      if (!host.StepHost()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    members.OnLinkFightStart();
    m_Each = nullptr;
    EXPECT_EQ(m_pScreen->m_bRemote, 0);
    EXPECT_EQ(members.m_bBusy, 1);  // until the end comes
    EXPECT_EQ(host.Sent(), battle.stream.size());
    inviter.Send(0, FightEndMsg(battle.guestResult, battle.after));
  });
  When("the end", Net([&] { return members.m_bBusy == 0; }));
  RunScript(8000);
  EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 1);
  EXPECT_EQ(g_MainNpc.GetCurHP(), battle.after.m_nCurHP);
  EXPECT_TRUE(inviter.WaitForPeerClose(0));
  bool endWait = false;
  for (const FightBytes& c : host.GameCommands(QEM_FIGHT_GUESTDATA)) {
    FIGHTCOMMAND h;
    ASSERT_TRUE(ReadFightHeader(c.data(), c.size(), h));
    EXPECT_EQ(h.m_nFighter, 1);
    endWait = endWait || h.m_nType == FIGHTCOMMAND_TYPE_EndWait;
  }
  EXPECT_TRUE(endWait);
}

// A battle message's command record is taken only when its header reads and it
// lies inside what the message carries (its size field within the message's, the
// message's within the bytes that came).
TEST(OnlineFightCommand, ARecordIsTakenOnlyWhenItFitsTheMessage) {
  const FightBytes record = FightValueCommand{FIGHTCOMMAND_TYPE_PlayCard, 1, FIGHT_PLAY_CHARGE}.Write();
  QEMGAMEMSG_FIGHT_Data m;
  m.type = QEM_FIGHT_GUESTDATA;
  m.data = record;
  const std::vector<BYTE> good = m.Write();
  struct Case {
    const char* what;
    std::function<void(std::vector<BYTE>&)> change;
    std::size_t given;  // 0: the whole message
    bool taken;
  };
  const auto setWord = [](std::vector<BYTE>& b, std::size_t at, int v) {
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
  };
  const std::vector<Case> cases = {
      {"as written", [](std::vector<BYTE>&) {}, 0, true},
      {"the record claims more than the message", [&](std::vector<BYTE>& b) { setWord(b, 8, 200); }, 0, false},
      {"the record below its type's least size", [&](std::vector<BYTE>& b) { setWord(b, 8, 12); }, 0, false},
      {"an unknown record type", [&](std::vector<BYTE>& b) { setWord(b, 12, 77); }, 0, false},
      {"the message claims more than came", [](std::vector<BYTE>&) {}, 20, false},
      {"a message size below the least", [&](std::vector<BYTE>& b) { setWord(b, 2, 9); }, 0, false},
      {"only the header", [](std::vector<BYTE>&) {}, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> msg = good;
    c.change(msg);
    const BYTE* at = nullptr;
    std::size_t size = 0;
    EXPECT_EQ(onlinefight::ReadCommand(msg.data(), c.given ? c.given : msg.size(), at, size), c.taken);
    if (c.taken) {
      EXPECT_EQ(at, msg.data() + 8);
      EXPECT_EQ(size, record.size());
    }
  }
}

// A direct link that closes while the member list hosts a battle on it ends the
// battle: text 704, the screen's code 0, the list free again, nothing counted.
TEST_F(CommunityFight, AClosedLinkEndsTheMemberListsBattle) {
  CNetManager* net = g_NetState.m_pNetManager.load();
  ASSERT_NE(net, nullptr);
  PlayerPeerDouble peer(2, "tester2");
  const SOCKADDR_IN peerAddress = peer.Address();
  ASSERT_TRUE(net->SendFightInvite(&peerAddress, net->NextSequence(), TRUE));
  nettest::TcpConnector link(nettest::kPlayerHost, net->GetTCPServer().GetListenPort());
  ASSERT_EQ(link.Connections(), 1u);
  CChatRoomUserListBox members;
  NetLinkId battleLink = kNoNetLink;
  RouteAcceptedLinks(members, battleLink);
  link.Send(0, FightRequest(peer));
  When("the link", Net([&] { return battleLink != kNoNetLink; }), [&] {
    m_Each = [&] {
      if (g_DialogList.GetTop() == m_pScreen && !link.PeerClosed(0)) link.Close(0);
    };
    members.HostFight(battleLink, FighterRecord());
    m_Each = nullptr;
  });
  RunScript(3000);
  EXPECT_TRUE(Shown("The other player is gone"));
  EXPECT_EQ(m_pScreen->GetEndCode(), 0);
  EXPECT_EQ(members.m_bBusy, 0);
  EXPECT_EQ(members.m_pOpponent, nullptr);
  EXPECT_EQ(m_pScreen->m_bOnlineHost, 0);
  EXPECT_EQ(g_MainNpc.m_nNetWins + g_MainNpc.m_nNetLosses, 0);
  // Battle data of a list with no battle is dropped.
  QEMGAMEMSG_FIGHT_Data data;
  data.type = QEM_FIGHT_GUESTDATA;
  data.data = FightValueCommand{FIGHTCOMMAND_TYPE_ActionDone, 1, 0}.Write();
  const std::vector<BYTE> msg = data.Write();
  members.OnLinkGuestData(msg.data(), msg.size(), battleLink);
  members.OnLinkHostData(msg.data(), msg.size());
  EXPECT_FALSE(members.EndFightForClosedLink());
}

// Without a battle screen on the board no battle starts: a guest's start closes the
// link it opened, a host's closes the link it was asked on.
TEST_F(CommunityFight, WithoutABattleScreenTheMemberListClosesTheLink) {
  CNetManager* net = g_NetState.m_pNetManager.load();
  ASSERT_NE(net, nullptr);
  struct PutBack {
    CMainProc& board;
    CDXFightDialog2* screen;
    ~PutBack() { board.m_pdlgFight = screen; }
  } putBack{*m_pBoard, m_pBoard->m_pdlgFight};
  m_pBoard->m_pdlgFight = nullptr;
  CChatRoomUserListBox members;
  // As guest.
  nettest::TcpListener inviter(nettest::kPlayerHost);
  GetNetSettings().nDirectLinkPort = inviter.Port();
  const SOCKADDR_IN to = GameAddress();
  ASSERT_TRUE(net->SendFightRequest(&to, FighterRecord(), TRUE, 0));
  ASSERT_TRUE(inviter.WaitForConnections(1));
  members.OnLinkFightStart();
  EXPECT_TRUE(inviter.WaitForPeerClose(0));
  EXPECT_EQ(members.m_bBusy, 0);
  // As host.
  GetNetSettings().nDirectLinkPort = 0;
  PlayerPeerDouble peer(2, "tester2");
  const SOCKADDR_IN peerAddress = peer.Address();
  ASSERT_TRUE(net->SendFightInvite(&peerAddress, net->NextSequence(), TRUE));
  nettest::TcpConnector link(nettest::kPlayerHost, net->GetTCPServer().GetListenPort());
  ASSERT_EQ(link.Connections(), 1u);
  NetLinkId battleLink = kNoNetLink;
  RouteAcceptedLinks(members, battleLink);
  link.Send(0, FightRequest(peer));
  When("the link", Net([&] { return battleLink != kNoNetLink; }),
       [&] { members.HostFight(battleLink, FighterRecord()); });
  RunScript(600);
  EXPECT_TRUE(link.WaitForPeerClose(0));
  EXPECT_EQ(members.m_bBusy, 0);
  EXPECT_EQ(members.m_pOpponent, nullptr);
}

// Each player chooses a card, takes it back and plays (the game as host by its keys
// 1, 1 and A, the double as guest by its commands), then chooses and plays again.
// The card taken back is shown as such: the game's screen lowers it and says text
// 447 instead of playing. A play with nothing chosen that reaches the engine is no
// action: no empty batch goes out and nobody waits for an answer that would never
// come. The next choice and play attack at once, on either side.
TEST_F(CommunityFight, ACardTakenBackIsLoweredAndAPlayWithoutOneHoldsNobody) {
  constexpr int kKey1 = 2, kKeyA = 30;  // the default battle keys "1" and A
  constexpr const char* kNoCard = "Choose a card first.";
  support::SetResString(447, kNoCard);
  // Hands that open with the lance, the one card of its kind: a choice of it stands
  // alone, however many fire balls the fighter has.
  fixtures::battle::FighterProfile lanceFirst;
  lanceFirst.slots = {5, 0, 3, 1, 2};
  MakeGameFighter(lanceFirst);
  m_pPlayer->SetPickFirstCard(false);
  PlayerPeerDouble peer(2, "tester2");
  nettest::FightPeerDouble guest(peer, GameAddress());
  guest.SetEscapes(false);
  CFightNpc& self = m_pScreen->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
  CFightManager* engine = nullptr;
  const auto nobodyWaits = [&] { return !engine->Side(0).m_bWaiting && !engine->Side(1).m_bWaiting; };
  // The records of a type about a fighter that the guest got, batches opened.
  const auto guestGot = [&guest](int type, int fighter) {
    std::vector<FightBytes> out;
    for (FightBytes& r : guest.HostRecords())
      if (FIGHTCOMMAND h; ReadFightHeader(r.data(), r.size(), h) && h.m_nType == type && h.m_nFighter == fighter)
        out.push_back(std::move(r));
    return out;
  };
  const auto guestChoices = [&] {
    std::vector<int> masks;
    for (const FightBytes& r : guestGot(FIGHTCOMMAND_TYPE_CardSelect, 1))
      if (FightCardSelect sel; sel.Read(r.data(), r.size())) masks.push_back(sel.m_byMask);
    return masks;
  };
  const auto said = [this](const std::string& line) {
    const std::vector<std::string>& log = m_pScreen->LogLines();
    return std::find(log.begin(), log.end(), line + "\n") != log.end();
  };
  DWORD playedAt = 0;

  HostTheRequestOf(peer, lanceFirst);
  When("the battle", [this] { return g_DialogList.GetTop() == m_pScreen; }, [&] {
    engine = List().GetFightEngine();
    ASSERT_NE(engine, nullptr);
    m_Each = [&] { guest.PlayGuest(); };
  });
  When("the game may play", [&] {
    return m_pScreen->GetState() == CDXFightDialog2::STATE_BATTLE && self.m_nFireBalls > 0;
  }, [&] { Key(kKey1); });
  When("the lance chosen", Net([&] { return self.m_nSelectedCount == 1 && self.m_Hand.IsSelected(0); }),
       [&] { Key(kKey1); });
  When("the lance lowered", Net([&] { return self.m_nSelectedCount == 0 && !self.m_Hand.IsSelected(0); }),
       [&] { Key(kKeyA); });
  When("text 447", [&] { return said(kNoCard); }, [&] {
    EXPECT_TRUE(nobodyWaits());
    EXPECT_EQ(engine->Side(0).m_nTurns, 0);
    Key(kKey1);
  });
  When("the lance chosen again", Net([&] { return self.m_nSelectedCount == 1; }), [&] {
    EXPECT_TRUE(nobodyWaits());
    playedAt = plat::GetTickCount();
    Key(kKeyA);
  });
  When("the game's attack", [&] { return engine->Side(0).m_nTurns == 1; },
       [&] { EXPECT_LT(plat::GetTickCount() - playedAt, 1000u) << "the attack waited"; });
  // The guest's turn once the game's attack is answered on both sides.
  When("answered", Net([&] { return nobodyWaits(); }),
       [&] { guest.Command(FIGHTCOMMAND_TYPE_SelectCard, 0); });
  When("the guest's lance chosen", Net([&] { return guestChoices() == std::vector<int>{1}; }),
       [&] { guest.Command(FIGHTCOMMAND_TYPE_SelectCard, 0); });
  When("the guest's lance taken back", Net([&] { return guestChoices() == std::vector<int>{1, 0}; }), [&] {
    guest.Command(FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK);
    guest.Command(FIGHTCOMMAND_TYPE_SelectCard, 0);
  });
  // The choice after the play shows that the play came first.
  When("the guest's lance chosen again", Net([&] { return guestChoices().size() == 3; }), [&] {
    EXPECT_TRUE(nobodyWaits());
    EXPECT_EQ(engine->Side(1).m_nTurns, 0);
    guest.Command(FIGHTCOMMAND_TYPE_PlayCard, FIGHT_PLAY_ATTACK);
  });
  When("the guest's attack", Net([&] { return !guestGot(FIGHTCOMMAND_TYPE_BeginAttack, 1).empty(); }), [&] {
    EXPECT_EQ(engine->Side(1).m_nTurns, 1);
    m_Each = nullptr;
    QEMGAMEMSG_Sender broken;
    broken.type = QEM_NET_LINKBROKEN;
    peer.SendMessage(GameAddress(), broken.Write());
  });
  When("ended", Net([this] { return OnBoard() && !List().IsBusy(); }));
  RunScript(4000);
  // Every batch the guest got held something to answer.
  for (const FightBytes& r : guest.GameCommands(QEM_FIGHT_HOSTDATA)) {
    std::vector<FightBytes> inner;
    if (FIGHTCOMMAND h; ReadFightHeader(r.data(), r.size(), h) && h.m_nType == FIGHTCOMMAND_TYPE_Batch) {
      ASSERT_TRUE(ReadFightBatch(r.data(), r.size(), inner));
      EXPECT_FALSE(inner.empty()) << "an empty batch went out";
    }
  }
}

}  // namespace
