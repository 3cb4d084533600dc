// The trade square: the shop's goods rolled among the six trade goods, the list
// built from them and the bag, buying with the running average cost, selling,
// the message without money, the scroll steps, and the bag rewritten on closing;
// tables that break the roll's conditions end the roll and the buying cleanly.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <new>
#include <set>

#include "support/ScreenWorld.h"
#include "services/GameMessageBox.h"
#include "support/DataTestSupport.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/TradeArt.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "screens/activity/TradeDlg.h"
#include "support/ResourceTexts.h"

namespace {

constexpr int kNoMoneyText = 425;

class TradeSquare : public screentest::ScreenWorld {
 protected:
  static void SetUpTestSuite() {
    s_pArt = new datatest::ScratchDir;
    fixtures::WriteTradeArt(s_pArt->Path());
  }
  static void TearDownTestSuite() {
    delete s_pArt;
    s_pArt = nullptr;
  }

  TradeSquare() : ScreenWorld(false) {
    support::AddResStrings({{kNoMoneyText, "no money"}});
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(s_pArt->Path());
    GetModulePath();
    // The pictures are found from the current folder: the suite's.
    std::filesystem::current_path(s_pArt->Path());
    fixtures::FillTradeItems(g_ZR5Data.m_apUint);
    FreshPlayer();
    for (stShopGoods& g : g_ShopGoods) g = stShopGoods{};
  }
  ~TradeSquare() override {
    m_Script = nullptr;
    FreshPlayer();
    for (stShopGoods& g : g_ShopGoods) g = stShopGoods{};
    g_ZR5Data.FreeAll();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  static void FreshPlayer() {
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
  }
  static void Shop(std::initializer_list<stShopGoods> goods) {
    int i = 0;
    for (const stShopGoods& g : goods) g_ShopGoods[i++] = g;
  }
  static void Hold(std::initializer_list<CUnitEntry> entries) {
    CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3];
    bag.m_nCount = 0;
    for (const CUnitEntry& e : entries) bag.m_aEntry[bag.m_nCount++] = e;
  }
  static std::vector<std::pair<int, int>> Bag() {
    const CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3];
    std::vector<std::pair<int, int>> held;
    for (int e = 0; e < bag.m_nCount; ++e) held.push_back({bag.m_aEntry[e].m_nId, bag.m_aEntry[e].m_nCount});
    return held;
  }
  static void Command(C_BaseWnd& w, int id) {
    WPARAM wp = static_cast<WPARAM>(id);
    LPARAM lp = 0;
    w.OnCommand(&wp, &lp);
  }
  static COLORREF TextColour(const C_DXStaticText& t) {
    COLORREF text = 0, back = 0, segment = 0;
    t.GetColors(&text, &back, &segment);
    return text;
  }
  static void Key(C_BaseWnd& w, UINT key) {
    UINT repeat = 1, flags = 0;
    w.OnKeyDown(&key, &repeat, &flags);
  }

  // Runs the screen: each step on a frame of its own while the screen is on top;
  // the counters it opens confirm the next of `counts` (0 cancels); after the steps
  // the exit button closes it.
  void Run(C_Trade_Dlg& dlg, std::vector<std::function<void()>> steps, std::deque<int> counts = {}) {
    std::size_t next = 0;
    m_aLimits.clear();
    m_Script = [&](C_BaseWnd* top, int age) {
      if (auto* counter = screentest::As<CDXTradeNumberDialog>(top)) {
        if (age != 1) return;
        m_aLimits.push_back(counter->m_nLimit);
        counter->m_nCount = counts.empty() ? 0 : std::min(counts.front(), counter->m_nLimit);
        if (!counts.empty()) counts.pop_front();
        Command(*counter, CDXTradeNumberDialog::ID_ENTER);
        return;
      }
      if (top != &dlg) return;
      if (next < steps.size())
        steps[next++]();
      else
        Command(dlg, C_Trade_Dlg::ID_EXIT);
    };
    ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
    dlg.DoModal();
    m_Script = nullptr;
  }

  static datatest::ScratchDir* s_pArt;
  std::string m_strSavedProgramDir;
  std::vector<int> m_aLimits;
};
datatest::ScratchDir* TradeSquare::s_pArt = nullptr;

// Seeded rolls: four different goods among the six, stock 1 to 98 in both
// fields, a price of base minus 0 to range - 1.
TEST_F(TradeSquare, TheRollDrawsFourDifferentTradeGoods) {
  const std::set<int> allowed = {3, 4, 9, 10, 18, 19};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    plat::srand(seed);
    RollShopGoods();
    std::set<int> ids;
    for (const stShopGoods& g : g_ShopGoods) {
      EXPECT_TRUE(allowed.count(g.m_nItemId)) << g.m_nItemId;
      ids.insert(g.m_nItemId);
      EXPECT_GE(g.m_nStock, 1);
      EXPECT_LE(g.m_nStock, 98);
      EXPECT_EQ(g.m_nRolledStock, g.m_nStock);
      EXPECT_GT(g.m_nPrice, 80);
      EXPECT_LE(g.m_nPrice, 100);
    }
    EXPECT_EQ(ids.size(), 4u) << seed;
  }
}

// Tables against the roll's conditions: only three trade goods among the six, no
// price range, an empty table. The roll ends, fills what it can and divides by
// nothing; a good without a price cannot be bought.
TEST_F(TradeSquare, TablesAgainstTheRollsConditionsEndTheRollCleanly) {
  for (int id : {9, 10, 18}) g_ZR5Data.m_apUint[static_cast<std::size_t>(id)]->m_nKind = 0;
  for (auto& u : g_ZR5Data.m_apUint) fixtures::TradeItemPriceRange(*u) = 0;
  plat::srand(3);
  RollShopGoods();
  std::set<int> ids;
  for (int i = 0; i < 3; ++i) {
    ids.insert(g_ShopGoods[i].m_nItemId);
    EXPECT_EQ(g_ShopGoods[i].m_nPrice, 100);
  }
  EXPECT_EQ(ids, (std::set<int>{3, 4, 19}));
  EXPECT_EQ(g_ShopGoods[3].m_nItemId, -1);

  g_ZR5Data.m_apUint.clear();
  RollShopGoods();
  for (const stShopGoods& g : g_ShopGoods) EXPECT_EQ(g.m_nItemId, -1);

  fixtures::FillTradeItems(g_ZR5Data.m_apUint);
  Shop({{3, 5, 5, 0}, {4, 5, 5, -3}, {9, 5, 5, 10}, {10, 5, 5, 10}});
  g_MainNpc.SetMoney(0);
  C_Trade_Dlg dlg;
  Run(dlg, {[&] { Command(dlg, C_Trade_Dlg::ID_BUY); }, [&] { Key(dlg, 208); }, [&] { Key(dlg, 48); }});
  EXPECT_TRUE(m_aLimits.empty());
  EXPECT_EQ(g_MainNpc.GetMoney(), 0);
  EXPECT_TRUE(Bag().empty());
}

// The first four lines are the shop's goods, a held one showing its count and
// cost there; a held good the shop does not sell comes after them with stock 0
// and a sell price drawn from its range; a bag entry of no item is dropped.
TEST_F(TradeSquare, TheListStartsWithTheShopsGoodsThenTheHeldOnes) {
  Shop({{3, 8, 8, 75}, {4, 9, 9, 60}, {9, 1, 1, 90}, {10, 2, 2, 99}});
  Hold({{20, 4, 70}, {99, 3, 10}, {4, 6, 55}});
  plat::srand(5);
  C_Trade_Dlg dlg;
  Run(dlg, {[] {}});
  const auto& goods = dlg.GetGoods();
  ASSERT_EQ(goods.size(), 5u);
  const int ids[] = {3, 4, 9, 10, 20};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(goods[static_cast<std::size_t>(i)].m_nId, ids[i]);
  EXPECT_EQ(goods[0].m_nBuyPrice, 75);
  EXPECT_EQ(goods[0].m_nSellPrice, 37);
  EXPECT_EQ(dlg.GetRowText(0, 3).GetText(), "37");
  EXPECT_EQ(goods[1].m_nOwned, 6);
  EXPECT_EQ(goods[1].m_nAverageCost, 55);
  EXPECT_EQ(goods[4].m_nStock, 0);
  EXPECT_GE(goods[4].m_nSellPrice, 100);
  EXPECT_LT(goods[4].m_nSellPrice, 120);
  EXPECT_EQ(goods[4].m_nBuyPrice, 2 * goods[4].m_nSellPrice);
  EXPECT_EQ(goods[4].m_nOwned, 4);
  EXPECT_TRUE(dlg.IsRowUsed(4));
  EXPECT_FALSE(dlg.IsRowUsed(5));
  EXPECT_EQ(Bag(), (std::vector<std::pair<int, int>>{{4, 6}, {20, 4}}));
}

// Buying 10 at 50 while holding 10 at 40: 20 at 45, the sell price 25 in the
// loss colour, the money and the shop's stock at once; selling 5 keeps 45; the
// bag changes only when the screen closes. Selling all of a good keeps its old
// average cost on the line (the sell price still in the loss colour beside it)
// until the screen closes, which takes the good out of the bag.
TEST_F(TradeSquare, BuyingAveragesTheCostAndSellingKeepsIt) {
  Shop({{3, 30, 30, 50}, {4, 9, 9, 60}, {9, 1, 1, 90}, {10, 2, 2, 99}});
  Hold({{3, 10, 40}, {10, 2, 80}});
  g_MainNpc.SetMoney(1000);
  C_Trade_Dlg dlg;
  std::vector<std::pair<int, int>> bagMidway;
  Run(dlg,
      {[&] { Command(dlg, C_Trade_Dlg::ID_BUY); },
       [&] {
         bagMidway = Bag();
         EXPECT_EQ(dlg.GetGoods()[0].m_nOwned, 20);
         EXPECT_EQ(dlg.GetGoods()[0].m_nAverageCost, 45);
         EXPECT_EQ(TextColour(dlg.GetRowText(0, 3)), C_Trade_Dlg::kSellLossColour);
         EXPECT_EQ(dlg.GetMoneyText().GetText(), "500");
         EXPECT_EQ(g_ShopGoods[0].m_nStock, 20);
       },
       [&] { Key(dlg, 31); },
       [&] {
         EXPECT_EQ(dlg.GetGoods()[0].m_nAverageCost, 45);
         EXPECT_EQ(g_ShopGoods[0].m_nStock, 25);
       },
       [&] { Key(dlg, 208); Key(dlg, 208); Key(dlg, 208); },
       [&] { Key(dlg, 31); }},
      {10, 5, 2});
  EXPECT_EQ(m_aLimits, (std::vector<int>{20, 20, 2}));
  EXPECT_EQ(bagMidway, (std::vector<std::pair<int, int>>{{3, 10}, {10, 2}}));
  EXPECT_EQ(g_MainNpc.GetMoney(), 500 + 5 * 25 + 2 * 49);
  EXPECT_EQ(dlg.GetGoods()[3].m_nOwned, 0);
  EXPECT_EQ(dlg.GetGoods()[3].m_nAverageCost, 80);
  EXPECT_EQ(dlg.GetRowText(3, 5).GetText(), "80");
  EXPECT_EQ(TextColour(dlg.GetRowText(3, 3)), C_Trade_Dlg::kSellLossColour);
  EXPECT_EQ(Bag(), (std::vector<std::pair<int, int>>{{3, 15}}));
  EXPECT_EQ(g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3].m_aEntry[0].m_nExtra, 45);
}

// A click on a row's buy or sell button acts on that row's good, which it selects,
// whichever row was selected before: with row 0 selected, row 1's sell button
// sells one of good 4 and its buy button buys one (the counter's "1", then Enter).
TEST_F(TradeSquare, ARowsButtonsActOnItsOwnGood) {
  // Where the screen places row 1's buttons (x 681, the buy button 35 rows above the
  // row's texts at y 170, the sell button one row above them).
  constexpr POINT kRow1Buy{691, 140}, kRow1Sell{691, 174};
  constexpr int kDigitOne = 2, kEnter = 28;
  Shop({{3, 30, 30, 50}, {4, 9, 9, 60}, {9, 1, 1, 90}, {10, 2, 2, 99}});
  Hold({{3, 5, 50}, {4, 3, 60}});
  g_MainNpc.SetMoney(1000);
  C_Trade_Dlg dlg;
  ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
  std::vector<std::pair<int, int>> owned;
  // The counter's keys act within an action's frames.
  const int keyPress = C_DXButton::SetKeyPressTime(10);
  RunModal(dlg,
           {screentest::ClickAt(kRow1Sell), screentest::KeyPress(kDigitOne), screentest::KeyPress(kEnter),
            screentest::ClickAt(kRow1Buy), screentest::KeyPress(kDigitOne), screentest::KeyPress(kEnter)},
           {}, [&](std::size_t done) {
             if (done % 3 == 0) owned.push_back({dlg.GetGoods()[0].m_nOwned, dlg.GetGoods()[1].m_nOwned});
           });
  C_DXButton::SetKeyPressTime(keyPress);
  EXPECT_EQ(owned, (std::vector<std::pair<int, int>>{{5, 2}, {5, 3}}));
  EXPECT_EQ(dlg.GetSelected(), 1);
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000 + 30 - 60);
}

// Counts from a save are cut to 9999999 when the screen reads the bag, and buying
// stops there: a good held 2147483647 times opens no counter, one held 9999990
// times offers 9 more; the average cost of such counts is taken in 64 bits.
TEST_F(TradeSquare, SavedCountsAreCutAndBuyingStopsAtTheCap) {
  Shop({{3, 30, 30, 50}, {4, 30, 30, 50}, {9, 1, 1, 90}, {10, 2, 2, 99}});
  Hold({{3, 2147483647, 40}, {4, 9999990, 2147483647}});
  g_MainNpc.SetMoney(1000);
  C_Trade_Dlg dlg;
  Run(dlg, {[&] { Command(dlg, C_Trade_Dlg::ID_BUY); }, [&] { Key(dlg, 208); }, [&] { Key(dlg, 48); }}, {20});
  EXPECT_EQ(m_aLimits, (std::vector<int>{9}));
  EXPECT_EQ(dlg.GetGoods()[0].m_nOwned, 9999999);
  EXPECT_EQ(dlg.GetGoods()[1].m_nOwned, 9999999);
  EXPECT_EQ(dlg.GetGoods()[1].m_nAverageCost, 2147481714);  // (9 x 50 + 9999990 x 2147483647) / 9999999
  EXPECT_EQ(g_MainNpc.GetMoney(), 1000 - 9 * 50);
  EXPECT_EQ(Bag(), (std::vector<std::pair<int, int>>{{3, 9999999}, {4, 9999999}}));
}

// Money below one unit: string 425 and nothing changes; a cancelled counter
// changes nothing either.
TEST_F(TradeSquare, MoneyBelowOneUnitShowsTheMessage) {
  Shop({{3, 30, 30, 50}, {4, 9, 9, 60}, {9, 1, 1, 90}, {10, 2, 2, 99}});
  g_MainNpc.SetMoney(49);
  C_Trade_Dlg dlg;
  Run(dlg, {[&] { Command(dlg, C_Trade_Dlg::ID_BUY); }, [] {}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"no money"}));
  EXPECT_TRUE(m_aLimits.empty());
  g_MainNpc.SetMoney(500);
  C_Trade_Dlg again;
  Run(again, {[&] { Command(again, C_Trade_Dlg::ID_BUY); }}, {0});
  EXPECT_EQ(m_aLimits, (std::vector<int>{10}));
  EXPECT_EQ(g_MainNpc.GetMoney(), 500);
  EXPECT_EQ(g_ShopGoods[0].m_nStock, 30);
  EXPECT_TRUE(Bag().empty());
}

// Six lines: no scroll steps, PgDn does nothing. Nine lines: three steps, PgDn
// goes to the last first line with row 5 selected, Home back to the top.
TEST_F(TradeSquare, FewerThanSevenLinesGiveNoScrollSteps) {
  Shop({{3, 30, 30, 50}, {4, 9, 9, 60}, {9, 1, 1, 90}, {10, 2, 2, 99}});
  Hold({{18, 1, 1}, {19, 1, 1}});
  C_Trade_Dlg six;
  Run(six, {[&] {
    EXPECT_EQ(six.GetScrollBar().GetCount(), 0);
    Key(six, 209);
    EXPECT_EQ(six.GetFirst(), 0);
    EXPECT_EQ(six.GetSelected(), 0);
  }});
  for (int id = 11; id <= 13; ++id) g_ZR5Data.m_apUint[static_cast<std::size_t>(id)]->m_nKind = 3;
  Hold({{18, 1, 1}, {19, 1, 1}, {11, 1, 1}, {12, 1, 1}, {13, 1, 1}});
  C_Trade_Dlg nine;
  Run(nine, {[&] {
    EXPECT_EQ(nine.GetScrollBar().GetCount(), 3);
    Key(nine, 209);
    EXPECT_EQ(nine.GetFirst(), 3);
    EXPECT_EQ(nine.GetSelected(), 5);
    EXPECT_EQ(nine.GetRowText(5, 0).GetText(), "item 13");
    Key(nine, 199);
    EXPECT_EQ(nine.GetFirst(), 0);
    EXPECT_EQ(nine.GetRowText(0, 0).GetText(), "good 3");
  }});
  EXPECT_EQ(Bag().size(), 5u);
}

}  // namespace
