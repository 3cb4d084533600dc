// The card trade between two trade dialogs of this program over a direct link on
// loopback: the host's dialog on the accepted link, the guest's on the link it
// opened, each with a player of its own. What each side sends waits on its way
// until the test hands it to the other dialog, so the order in which the two
// sides act and hear of each other is the test's: a ready released a moment
// before the other side's confirmation arrives, and confirmations of deals this
// side never agreed to. And the card tips of the trade's items, under the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "community/PeerDataCheck.h"
#include "community/TradeDlg.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/CardArt.h"
#include "fixtures/GameTables.h"
#include "net/NetManager.h"
#include "net/NetSettings.h"
#include "services/GameMessageBox.h"
#include "support/ResourceTexts.h"
#include "support/TempDir.h"
#include "support/WidgetWorld.h"
#include "support/net/NetDoubles.h"

namespace {

using nettest::NetDelivery;

// Cards of the test tables: 2 and 5 are magic (the goods list's first tab), 1 a
// monster.
constexpr int kHostCard = 2, kGuestCard = 5, kOtherCard = 1;
constexpr LONG kHostMoney = 1000, kGuestMoney = 500, kGuestOffer = 200;
// The first cell of the goods list and the first own slot.
constexpr POINT kFirstCell{150, 370}, kFirstSlot{150, 160};

std::vector<int> CardIndices() {
  std::vector<int> out;
  for (const CCardCalcData& c : g_MainNpc.m_aCard) out.push_back(c.GetCardIndex());
  std::sort(out.begin(), out.end());
  return out;
}

void GivePlayer(LONG money, std::initializer_list<int> cards) {
  g_MainNpc.Reset(0);
  g_MainNpc.SetMoney(money);
  g_MainNpc.m_aCard.clear();
  g_MainNpc.m_aDeck.clear();
  for (int index : cards) {
    CCardCalcData card;
    card.SetCard(index, 10 + index);
    g_MainNpc.m_aCard.push_back(card);
  }
}

void Press(CTradeDlg& dlg, int id) {
  WPARAM w = static_cast<WPARAM>(id);
  LPARAM l = 0;
  dlg.OnCommand(&w, &l);
}

// The first card of the goods list dragged onto the first own slot.
void OfferFirstCard(CTradeDlg& dlg) {
  UINT flags = 0;
  POINT down = kFirstCell, up = kFirstSlot;
  dlg.OnLButtonDown(&flags, &down);
  dlg.OnLButtonUp(&flags, &up);
}

void TypeOffer(CTradeDlg& dlg, LONG amount) {
  dlg.OfferBox().SetText(std::to_string(amount).c_str());
  UINT msg = MSG_EDIT_CHANGE;
  WPARAM w = CTradeDlg::IDC_OFFER;
  LPARAM l = 0;
  dlg.WindowProc(&msg, &w, &l);
}

void SetReady(CTradeDlg& dlg, bool ready) {
  dlg.ReadyButton().SetCheck(ready ? TRUE : FALSE);
  Press(dlg, CTradeDlg::IDC_READY);
}

std::vector<BYTE> TradeByte(SHORT type, BYTE value) {
  QEMGAMEMSG_TRADE_Byte m;
  m.type = type;
  m.value = value;
  return m.Write();
}

class TradeOverALink : public ::testing::Test {
 protected:
  // One side of the trade: its dialog, its player while the other side's player
  // stands in the game, and the channel on which what the other side sends comes.
  struct Side {
    Side(const char* n, WPARAM c) : name(n), channel(c) {}
    const char* name;
    WPARAM channel;
    CTradeDlg dlg;
    LONG money = 0;
    std::vector<CCardCalcData> cards;
    std::vector<WORD> deck;
    std::size_t heard = 0;  // the trade messages that came on the channel and were handed on
  };

  static void SetUpTestSuite() { fixtures::FillTables(g_ZR5Data); }
  static void TearDownTestSuite() {
    fixtures::FillTables(g_ZR5Data, fixtures::GameTableSizes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  }

  void SetUp() override {
    m_pCwd = std::make_unique<testutil::ScopedCwd>(m_Dir.Path());
    support::SetResStrings({{674, "%s left the trade"}, {704, "The other player is gone"}, {705, "Trade done"}});
    ShownMessages().clear();
    g_NetState.m_pNetManager = &m_Net;
    m_Net.SetWindow(m_Window.Handle());
  }

  void TearDown() override {
    Close();
    g_NetState.m_pNetManager = nullptr;
    ResetNetSettings();
    g_MainNpc.Reset(0);
    support::ClearResStrings();
    m_pCwd.reset();
  }

  // A new link and a trade over it: the host listens, the guest opens the link with
  // its trade request, as after an invitation in the chat room; each side's dialog
  // opens with its own player's cards.
  void Open() {
    m_pHost = std::make_unique<Side>("host", NET_CHANNEL_ACCEPTED);
    m_pGuest = std::make_unique<Side>("guest", NET_CHANNEL_OPENED);
    GetNetSettings().nDirectLinkPort = 0;
    ASSERT_TRUE(m_Net.GetTCPServer().Listen(m_Window.Handle()));
    GetNetSettings().nDirectLinkPort = m_Net.GetTCPServer().GetListenPort();
    const SOCKADDR_IN host = nettest::Loopback(nettest::kPlayerHost, 1);
    ASSERT_TRUE(m_Net.SendTradeRequest(&host, TRUE, 0));
    const auto isRequest = [](const NetDelivery& d) {
      return d.channel == NET_CHANNEL_ACCEPTED && d.Type() == QEM_TRADE_REQUEST;
    };
    ASSERT_TRUE(m_Window.WaitFor(
        [&isRequest](const std::vector<NetDelivery>& got) { return std::any_of(got.begin(), got.end(), isRequest); }));
    const NetLinkId link = std::find_if(m_Window.Net().begin(), m_Window.Net().end(), isRequest)->link;
    m_Net.SetLinkBusy(link, true);
    m_pHost->dlg.SetPeerLink(link, "guest");
    m_pGuest->dlg.SetPeerLink(kNoNetLink, "host");
    GivePlayer(kHostMoney, {kHostCard, kOtherCard});
    Keep(*m_pHost);
    GivePlayer(kGuestMoney, {kGuestCard});
    Keep(*m_pGuest);
    for (Side* s : {m_pHost.get(), m_pGuest.get()}) As(*s, [](CTradeDlg& dlg) { dlg.Init(nullptr, 0, 0); });
  }
  void Close() {
    m_pHost.reset();
    m_pGuest.reset();
    m_Net.GetTCPServer().Stop();
    m_Net.CloseClientLink();
    m_Window.Drain();
    m_Window.Clear();
  }

  static void Keep(Side& s) {
    s.money = g_MainNpc.GetMoney();
    s.cards = g_MainNpc.m_aCard;
    s.deck = g_MainNpc.m_aDeck;
  }
  // Runs what the side does with its own player standing in the game.
  template <class Act>
  static void As(Side& s, Act&& act) {
    g_MainNpc.SetMoney(s.money);
    g_MainNpc.m_aCard = s.cards;
    g_MainNpc.m_aDeck = s.deck;
    act(s.dlg);
    Keep(s);
  }
  // The side's player: its money and the card indices it holds, in order.
  static std::pair<LONG, std::vector<int>> Holds(Side& s) {
    std::pair<LONG, std::vector<int>> out;
    As(s, [&out](CTradeDlg&) { out = {g_MainNpc.GetMoney(), CardIndices()}; });
    return out;
  }

  // Hands the next trade message the other side sent to this side's dialog, as
  // the panel's handlers do; it must be of the type. The link's other records (the
  // request, a closed link's notice) are not the dialog's.
  void Hear(Side& s, SHORT type) {
    SCOPED_TRACE(s.name);
    const auto next = [&s](const std::vector<NetDelivery>& got) -> const NetDelivery* {
      std::size_t seen = 0;
      for (const NetDelivery& d : got)
        if (d.channel == s.channel && d.Type() >= QEM_TRADE_GOODS && d.Type() <= QEM_TRADE_CONFIRM && seen++ == s.heard)
          return &d;
      return nullptr;
    };
    ASSERT_TRUE(m_Window.WaitFor([&next](const std::vector<NetDelivery>& got) { return next(got) != nullptr; }));
    const NetDelivery d = *next(m_Window.Net());
    ++s.heard;
    ASSERT_EQ(d.Type(), type);
    As(s, [&d](CTradeDlg& dlg) {
      switch (d.Type()) {
        case QEM_TRADE_GOODS: dlg.OnGoodsMessage(d.msg.data(), d.msg.size()); break;
        case QEM_TRADE_READY: dlg.OnReady(PeerFlag(d.msg.at(8))); break;
        case QEM_TRADE_CONFIRM: dlg.OnConfirm(PeerFlag(d.msg.at(8))); break;
        default: break;
      }
    });
  }

  // Both sides' cards on the table, the guest's money against the host's card;
  // each side has seen the other's goods.
  void BothOffer() {
    As(Host(), OfferFirstCard);
    As(Guest(), OfferFirstCard);
    As(Guest(), [](CTradeDlg& dlg) { TypeOffer(dlg, kGuestOffer); });
    Hear(Guest(), QEM_TRADE_GOODS);
    Hear(Host(), QEM_TRADE_GOODS);
    Hear(Host(), QEM_TRADE_GOODS);
    ASSERT_NE(Host().dlg.OtherSlot(0), nullptr);
    ASSERT_NE(Guest().dlg.OtherSlot(0), nullptr);
    ASSERT_EQ(Host().dlg.GetOtherOffer(), kGuestOffer);
  }

  Side& Host() { return *m_pHost; }
  Side& Guest() { return *m_pGuest; }
  // What the guest's side sends on its own, past its dialog: a peer's messages.
  void GuestSends(const std::vector<BYTE>& msg) { ASSERT_TRUE(m_Net.SendToClientLink(msg.data())); }

  testutil::TempDir m_Dir;
  std::unique_ptr<testutil::ScopedCwd> m_pCwd;
  nettest::NetWindow m_Window;
  CNetManager m_Net;
  std::unique_ptr<Side> m_pHost, m_pGuest;
};

// The host presses ready and releases it again; the guest pressed ready before the
// host's ready reached it, so it confirms and takes the deal at once. The guest's
// confirmation reaches the host after the host's release: the deal is the one the
// host was ready for, and both sides end with the cards and money swapped.
TEST_F(TradeOverALink, AConfirmationCrossingAReleasedReadyTradesOnBothSides) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(BothOffer());
  As(Host(), [](CTradeDlg& dlg) { SetReady(dlg, true); });
  As(Guest(), [](CTradeDlg& dlg) { SetReady(dlg, true); });
  As(Host(), [](CTradeDlg& dlg) { SetReady(dlg, false); });
  Hear(Guest(), QEM_TRADE_READY);  // the host's ready, while the guest is ready: it confirms
  ASSERT_TRUE(Guest().dlg.IsCompleted());
  Hear(Host(), QEM_TRADE_READY);  // the guest's ready, after the host's release
  EXPECT_FALSE(Host().dlg.HasLeft());
  Hear(Host(), QEM_TRADE_CONFIRM);
  EXPECT_TRUE(Host().dlg.IsCompleted());
  EXPECT_TRUE(Host().dlg.HasLeft());
  EXPECT_EQ(Holds(Host()), std::make_pair(kHostMoney + kGuestOffer, std::vector<int>{kOtherCard, kGuestCard}));
  EXPECT_EQ(Holds(Guest()), std::make_pair(kGuestMoney - kGuestOffer, std::vector<int>{kHostCard}));
}

// A confirmation counts only for the deal this side was ready for: with no ready
// ever pressed, or with the goods changed on either side since the ready, the
// trade goes on and nothing changes hands. The confirmation comes from the guest's
// side of the link past its dialog, after the guest's ready, as a peer may send it.
TEST_F(TradeOverALink, AConfirmationOfADealThisSideDidNotAgreeToChangesNothing) {
  enum class After { NoReady, OwnGoodsChanged, OtherGoodsChanged };
  const struct {
    const char* what;
    After after;
  } cases[] = {
      {"never ready", After::NoReady},
      {"own goods changed since the ready", After::OwnGoodsChanged},
      {"the other side's goods changed since the ready", After::OtherGoodsChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(BothOffer());
    const auto before = Holds(Host());
    if (c.after != After::NoReady) As(Host(), [](CTradeDlg& dlg) { SetReady(dlg, true); });
    if (c.after == After::OwnGoodsChanged) As(Host(), [](CTradeDlg& dlg) { TypeOffer(dlg, 50); });
    if (c.after == After::OtherGoodsChanged) {
      As(Guest(), [](CTradeDlg& dlg) { TypeOffer(dlg, kGuestOffer + 1); });
      Hear(Host(), QEM_TRADE_GOODS);
    }
    GuestSends(TradeByte(QEM_TRADE_READY, 1));
    GuestSends(TradeByte(QEM_TRADE_CONFIRM, 1));
    Hear(Host(), QEM_TRADE_READY);
    ASSERT_TRUE(Host().dlg.OtherReadyButton().GetCheck());
    Hear(Host(), QEM_TRADE_CONFIRM);
    EXPECT_FALSE(Host().dlg.IsCompleted());
    EXPECT_FALSE(Host().dlg.HasLeft()) << "the trade goes on";
    EXPECT_EQ(Holds(Host()), before);
    Close();
  }
}

// ---------------------------------------------------------------------------
// The card tips

class TradeCardTips : public widgettest::WidgetWorld {
 protected:
  TradeCardTips() {
    fixtures::FillTables(g_ZR5Data);
    fixtures::WriteCardArt(folder.Path().string(), g_ZR5Data);
    g_NetState.m_pNetManager = &m_Net;
    GivePlayer(kHostMoney, {kHostCard, kGuestCard, kOtherCard});
  }
  ~TradeCardTips() override {
    g_NetState.m_pNetManager = nullptr;
    g_MainNpc.Reset(0);
    fixtures::FillTables(g_ZR5Data, fixtures::GameTableSizes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  }
  CNetManager m_Net;  // the link it names is not open: what the trade sends goes nowhere
};

// A card in an own slot, in a slot of the other side and in the goods list each
// opens its tip while the mouse rests on it, and closes it when the mouse leaves.
TEST_F(TradeCardTips, AnOfferedCardsTipOpensUnderTheMouse) {
  CTradeDlg trade;
  trade.SetPeerLink(NetLinkId{5}, "partner");
  ASSERT_EQ(trade.Init(nullptr, 0, 0), 1);
  g_DialogList.Push(&trade, FALSE);
  OfferFirstCard(trade);
  QEMGAMEMSG_TRADE_Goods goods;
  goods.goods[2] = TRADE_GOOD{static_cast<SHORT>(kOtherCard), 3};
  const std::vector<BYTE> bytes = goods.Write();
  trade.OnGoodsMessage(bytes.data(), bytes.size());
  ASSERT_GT(trade.Goods().GetItemCount(), 0);
  Frame();  // the items make their pictures when first drawn
  const struct {
    const char* what;
    CTradeGoodsItem* item;
  } items[] = {
      {"own slot", trade.OwnSlot(0)},
      {"other side's slot", trade.OtherSlot(2)},
      {"goods list", static_cast<CTradeGoodsItem*>(trade.Goods().GetItem(0))},
  };
  for (const auto& it : items) {
    SCOPED_TRACE(it.what);
    ASSERT_NE(it.item, nullptr);
    ASSERT_TRUE(it.item->Picture().IsShown());
    const RECT hot = it.item->Picture().Tip().GetHotRect();
    MoveTo((hot.left + hot.right) / 2, (hot.top + hot.bottom) / 2);
    EXPECT_TRUE(it.item->Picture().Tip().IsShown());
    MoveTo(20, 20);
    EXPECT_FALSE(it.item->Picture().Tip().IsShown());
  }
  EXPECT_FALSE(trade.HasLeft());
  g_DialogList.Remove(&trade);
}

}  // namespace
