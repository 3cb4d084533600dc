// The trader of the shop street end to end: the real program started headless on
// the test world with virtual time, played by a scripted player from the title.
// The new game's throw stops on the shop street; a click on the figure there that
// says "Trader" opens the trader's board. The player reads
// the board's headings, buys two of the cheapest good on the counter's keys and
// sells them back: every number the board and the counter show stands under or
// beside its word, each button says what it does, and once the good is sold the
// row reads nothing held at the price paid, the good's old average cost, until the
// board closes; then the good has left the bag.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/GridScreens.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/TradeArt.h"
#include "screens/activity/TradeDlg.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// Frames a step may wait: the walk onto the shop street and to the trader.
constexpr int kPatience = 3000;
// How many of the good are bought.
constexpr int kBought = 2;
// Where the board's headings stand: above the first row of goods.
constexpr RECT kHeadingBand{120, 50, 680, 85};
// Where a row's buttons stand, from its texts' top (the buy button 35 rows above
// it, the sell button at it).
constexpr int kButtonsLeft = 670, kButtonsRight = 735, kButtonsAbove = 40, kButtonsBelow = 25;
// A text reads well from this contrast with its ground.
constexpr double kReadableContrast = 4.5;

C_Trade_Dlg& Board() { return *Top<C_Trade_Dlg>(); }
CDXTradeNumberDialog& Counter() { return *Top<CDXTradeNumberDialog>(); }

// The row's text shown under the heading that reads `heading`: its text when it
// shows whole and reads well there. Nothing when the heading does not show or no
// text of the row stands under it.
std::optional<std::string> ReadUnder(int row, const std::string& heading) {
  const std::optional<RECT> head = support::FindCaption(kHeadingBand, heading);
  if (!head) return std::nullopt;
  const int middle = (head->left + head->right) / 2;
  for (int field = 0; field < 6; ++field) {
    C_DXStaticText& text = Board().GetRowText(row, field);
    const RECT shown = support::ShownRect(text);
    if (middle < shown.left || middle >= shown.right) continue;
    if (!support::FindLabelText(text)) return std::nullopt;
    EXPECT_GE(support::TextContrast(text), kReadableContrast) << "under " << heading;
    return text.GetText();
  }
  return std::nullopt;
}

// Where the row's button that says `word` shows.
std::optional<RECT> RowButton(int row, const char* word) {
  const RECT texts = support::ShownRect(Board().GetRowText(row, 1));
  return support::FindCaption(RECT{kButtonsLeft, texts.top - kButtonsAbove, kButtonsRight, texts.top + kButtonsBelow},
                              word);
}

const C_Goods_Information& Good(int row) { return Board().GetGoods()[static_cast<std::size_t>(row)]; }

// The row of the cheapest good on the board.
int CheapestRow() {
  int cheapest = 0;
  for (int r = 1; r < C_Trade_Dlg::kRows; ++r)
    if (Board().IsRowUsed(r) && Good(r).m_nBuyPrice < Good(cheapest).m_nBuyPrice) cheapest = r;
  return cheapest;
}

class TraderRun : public support::WorldRun {
 protected:
  TraderRun() { RunUntilClosed(); }

  // Steps: the new game from the title, the throw onto the shop street and a click
  // on the trader; then his board.
  void ToTheTrader() {
    ScriptedPlayer& p = m_Player;
    StartToTheShopStreetPerson(p, kPatience, fixtures::kShopTrader);
    support::FairStoryRules(p, [](C_BaseWnd* top) { return dynamic_cast<CDXTradeNumberDialog*>(top) != nullptr; });
  }

  // Steps: on the trader's board, the row's button that says `word` clicked; the
  // counter that opens asks `question` at the row's `price`; `keys` clicked by
  // what they say and then "OK".
  void Trade(const char* word, const char* question, int C_Goods_Information::*price, std::vector<std::string> keys) {
    ScriptedPlayer& p = m_Player;
    p.Then(std::string("the board before ") + word, [&p] { return Top<C_Trade_Dlg>() && p.TopAge() >= 4; },
           [this, &p, word, price] {
             m_nPrice = Good(m_nRow).*price;
             const std::optional<RECT> button = RowButton(m_nRow, word);
             ASSERT_TRUE(button.has_value()) << "the row's button says " << word;
             p.Click(support::RectMiddle(*button));
           });
    p.Then(std::string("the counter to ") + word, [&p] { return Top<CDXTradeNumberDialog>() && p.TopAge() >= 4; },
           [this, question] {
             EXPECT_EQ(Counter().m_nPrice, m_nPrice)
                 << "the counter trades the good of the row whose button was clicked";
             const RECT pad = support::ShownRect(Counter());
             EXPECT_TRUE(support::FindCaption(pad, question)) << "the counter asks " << question;
             EXPECT_TRUE(support::FindCaption(pad, fixtures::kTradeCounterCountLabel)) << "the count's name";
             EXPECT_TRUE(support::FindCaption(pad, fixtures::kTradeCounterTotalLabel)) << "the total's name";
           });
    for (const std::string& key : keys)
      p.Then("the key " + key, [] { return Top<CDXTradeNumberDialog>() != nullptr; }, [&p, key] {
        const std::optional<RECT> shown = support::FindCaption(support::ShownRect(Counter()), key);
        ASSERT_TRUE(shown.has_value()) << "a key says " << key;
        p.Click(support::RectMiddle(*shown));
      });
    p.Then(std::string("the count to ") + word,
           [] { return Top<CDXTradeNumberDialog>() && Counter().m_nCount == kBought; },
           [this, &p] {
             EXPECT_EQ(support::ShownNumber(support::ShownRect(Counter().m_numCount)), kBought) << "the count";
             EXPECT_EQ(support::ShownNumber(support::ShownRect(Counter().m_numTotal)), kBought * m_nPrice)
                 << "the total";
             const std::optional<RECT> ok = support::FindCaption(support::ShownRect(Counter()), "OK");
             ASSERT_TRUE(ok.has_value()) << "the confirming key says OK";
             p.Click(support::RectMiddle(*ok));
           });
  }

  ScriptedPlayer m_Player;
  int m_nRow = 0;    // the row of the good traded
  int m_nPrice = 0;  // its price on the button clicked
};

// The board's numbers stand under their headings; two of the cheapest good bought
// on the counter's digit keys show as owned at their price; sold back with "Max",
// the row reads none owned and still the old average cost until the board closes,
// and the good then leaves the bag.
TEST_F(TraderRun, TheBoardsNumbersHaveHeadingsAndASoldGoodKeepsItsCostUntilTheBoardCloses) {
  ToTheTrader();
  ScriptedPlayer& p = m_Player;
  int soldId = -1;
  p.Then("the trader's board", [&p] { return Top<C_Trade_Dlg>() && p.TopAge() >= 4; }, [this] {
    m_nRow = CheapestRow();
    EXPECT_TRUE(support::FindCaption(fixtures::kTradeTitle)) << "the board's title";
    EXPECT_TRUE(support::FindCaption(fixtures::kTradeMoneyLabel)) << "the money's name";
    const C_Goods_Information& good = Good(m_nRow);
    EXPECT_EQ(ReadUnder(m_nRow, fixtures::kTradeNameHeading),
              g_ZR5Data.m_apUint[static_cast<std::size_t>(good.m_nId)]->m_strName);
    const int values[5] = {good.m_nStock, good.m_nBuyPrice, good.m_nSellPrice, 0, 0};
    for (int c = 0; c < 5; ++c)
      EXPECT_EQ(ReadUnder(m_nRow, fixtures::kTradeColumnHeadings[c]), std::to_string(values[c]))
          << fixtures::kTradeColumnHeadings[c];
    EXPECT_GE(g_MainNpc.GetMoney(), kBought * good.m_nBuyPrice) << "the player can buy the cheapest good";
  });
  Trade(fixtures::kTradeBuyCaption, "Buy how many?", &C_Goods_Information::m_nBuyPrice, {std::to_string(kBought)});
  p.Then("the board after buying", [&p] { return Top<C_Trade_Dlg>() && p.TopAge() >= 4; }, [this] {
    EXPECT_EQ(ReadUnder(m_nRow, fixtures::kTradeColumnHeadings[3]), std::to_string(kBought)) << "owned";
    EXPECT_EQ(ReadUnder(m_nRow, fixtures::kTradeColumnHeadings[4]), std::to_string(Good(m_nRow).m_nBuyPrice)) << "cost";
  });
  Trade(fixtures::kTradeSellCaption, "Sell how many?", &C_Goods_Information::m_nSellPrice, {"Max"});
  p.Then("the board after selling", [&p] { return Top<C_Trade_Dlg>() && p.TopAge() >= 4; }, [this, &p, &soldId] {
    EXPECT_EQ(ReadUnder(m_nRow, fixtures::kTradeColumnHeadings[3]), "0") << "owned";
    EXPECT_EQ(ReadUnder(m_nRow, fixtures::kTradeColumnHeadings[4]), std::to_string(Good(m_nRow).m_nBuyPrice))
        << "the old average cost stays while the board is open";
    soldId = Good(m_nRow).m_nId;
    const std::optional<RECT> exit = support::FindCaption(support::ShownRect(Board()), "Exit");
    ASSERT_TRUE(exit.has_value()) << "the exit button says so";
    p.Click(support::RectMiddle(*exit));
  });
  p.Then("the shop street again", [&p] { return support::RoomUp<CShopGrid>(p); },
         [&p] { p.Click(support::RectMiddle(fixtures::kShopAreas[0])); });
  p.Then("the board after the shop", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; });
  m_app.RunMessageLoop();
  EXPECT_TRUE(m_Player.Finished()) << "after: " << m_Player.LastStep();
  const CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3];
  for (int e = 0; e < bag.m_nCount; ++e) EXPECT_NE(bag.m_aEntry[e].m_nId, soldId) << "the sold good left the bag";
}

}  // namespace
