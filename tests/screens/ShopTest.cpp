// The shop: the price factor, the mystery card's price, draws from tables that
// cannot give one, selling at half value, the card away on an adventure, paging,
// a bought card in the sell lists, a full bag, and where the resting shop puts
// each piece.
#include <gtest/gtest.h>

#include <algorithm>

#include "HeroineTestUtil.h"
#include "services/BackgroundLoader.h"
#include "data/TableRecords.h"
#include "data/StoryServices.h"
#include "data/Switch.h"
#include "fixtures/CardArt.h"
#include "fixtures/ShopScreenArt.h"
#include "platform/Rand.h"
#include "screens/activity/ShopDialog.h"
#include "support/ResourceTexts.h"
#include "support/ScreenPlaces.h"

namespace {

constexpr int kShopTestTool = 1;
constexpr int kShopCheapSkill = 12;
constexpr int kShopStealSkill = 19;

class Shop : public heroinetest::HeroineWorld {
 protected:
  Shop() {
    fixtures::WriteShopArt(folder.Path().string());
    fixtures::GameTableSizes sizes;
    sizes.units = 45;  // tools 38 and 39
    fixtures::FillTables(g_ZR5Data, sizes);
    fixtures::WriteCardArt(folder.Path().string(), g_ZR5Data);
    for (auto& u : g_ZR5Data.m_apUint) u->m_nKind = 0;
    g_ZR5Data.m_apUint[kShopTestTool]->m_nPrice = 100;
    SetToolRow({kShopTestTool}, {100});
    g_fVariable[1] = 1.0f;
    g_MainNpc.m_nMoney = 100000;
    g_BackgroundLoader.Start();
  }
  ~Shop() override {
    g_BackgroundLoader.Stop();
    g_fVariable[1] = 1.0f;
    g_apEventContent.clear();
  }
  static void SetToolRow(const std::vector<int>& tools, const std::vector<int>& chances) {
    for (int r = 0; r < CMainNpcData::SHOP_ROWS; ++r) {
      g_MainNpc.m_anShopItemCount[r] = static_cast<int>(tools.size());
      for (std::size_t j = 0; j < tools.size(); ++j) {
        g_MainNpc.m_anShopItem[r][j] = tools[j];
        g_MainNpc.m_anShopRate[r][j] = chances[j];
      }
    }
  }
  static void GiveSkill(int skill, int value) {
    while (g_MainNpc.m_aWorkSkillData.size() <= static_cast<std::size_t>(skill))
      g_MainNpc.m_aWorkSkillData.push_back(std::make_unique<CWorkSkillData>());
    *g_MainNpc.m_aWorkSkillData[static_cast<std::size_t>(skill)] = CWorkSkillData{1, 1, 1};
    g_ZR5Data.m_apWorkSkill[static_cast<std::size_t>(skill)]->m_anValue[0] = value;
  }
  // n different cards from card 12 on, no collection card, none in the deck.
  static void GiveCards(int n) {
    g_MainNpc.m_aCard.clear();
    g_MainNpc.m_aDeck.clear();
    for (int c = 12; n > 0; ++c)
      if (g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(c)]->m_nKind != 3) {
        g_MainNpc.AddCard(c, 0);
        --n;
      }
    g_MainNpc.m_aDeck.clear();  // new cards may go into the deck
  }
  static int UsedTools(const CShopDialog& shop) {
    int n = 0;
    for (const auto& t : shop.m_aBuyToolData) n += t.m_bUsed;
    return n;
  }
  static int UsedCards(const CShopDialog& shop) {
    int n = 0;
    for (const auto& c : shop.m_aBuyCardSlot) n += c.m_bUsed;
    return n;
  }
};

// Skill 12 of value 10 takes 10 off, story variable 1 multiplies; no factor makes
// a price negative. The mystery card costs 10000 a pass up to pass 3, then 80000.
TEST_F(Shop, ThePriceFactorAndTheMysteryCard) {
  struct Case {
    int skill;  // -1 none
    float variable;
    int pass;
    int toolPrice, mystery;
  };
  const Case cases[] = {
      {-1, 1.0f, 0, 100, 10000},
      {10, 0.0f, 0, 90, 9000},
      {10, 0.5f, 5, 45, 36000},
      {150, 1.0f, 5, 0, 0},
      {-1, 1.0f, 5, 100, 80000},
      {-1, 1.0f, 2, 100, 30000},
      {-1, 1.0f, 3, 100, 40000},
      {-1, 1.0f, 4, 100, 80000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill * 1000 + c.pass);
    if (c.skill >= 0) GiveSkill(kShopCheapSkill, c.skill);
    else if (g_MainNpc.m_aWorkSkillData.size() > kShopCheapSkill) g_MainNpc.m_aWorkSkillData[kShopCheapSkill]->m_bOwned = 0;
    g_fVariable[1] = c.variable;
    g_MainNpc.m_nPassType = c.pass;
    plat::srand(7);
    CShopDialog shop;
    ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
    EXPECT_EQ(shop.ToolPrice(kShopTestTool), c.toolPrice);
    EXPECT_GE(shop.m_fCheapPercentage, 0.0f);
    ASSERT_TRUE(shop.m_aBuyCardSlot[CShopDialog::kMysterySlot].m_bUsed);
    EXPECT_TRUE(shop.m_aBuyCardSlot[CShopDialog::kMysterySlot].m_bHidden);
    EXPECT_EQ(shop.m_anBuyCardMoney[CShopDialog::kMysterySlot], c.mystery);
    // Every tool slot offers the only tool of the row; the card tab shows first.
    EXPECT_EQ(UsedTools(shop), CShopDialog::kSlots);
    EXPECT_EQ(shop.GetTab(), CShopDialog::TAB_CARDS);
    shop.Command(CShopDialog::ID_TAB_TOOLS);
    EXPECT_EQ(shop.ShownPrice(), c.toolPrice);
  }
}

// The mystery card's description is text 535 with the card's price. The text is
// data: a conversion in it with no argument left gets nothing, where printf would
// have read a number from whatever followed the price (a number always shows some
// digits, so that such a read cannot pass unseen).
TEST_F(Shop, TheMysteryCardsTextTakesOnlyItsPrice) {
  support::AddResStrings({{535, "Mystery card: %d gold%d"}});
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  for (int i = 0; i < CShopDialog::kMysterySlot; ++i) shop.m_aBuyCardSlot[i].m_bUsed = 0;
  shop.OnProcessPos();
  ASSERT_EQ(shop.GetSelected(), CShopDialog::kMysterySlot);
  EXPECT_EQ(shop.DescriptionText(), "Mystery card: 10000 gold");
}

// Tables that cannot give a draw leave the slots empty after a bounded number of
// draws: tools 38 and 39, a row of count 0, a row of only 0 chances; a card table
// without a card for sale and with only collection cards.
TEST_F(Shop, TablesWithoutADrawLeaveTheSlotsEmpty) {
  struct Case {
    std::vector<int> tools, chances;
  };
  const Case cases[] = {{{38, 39}, {100, 100}}, {{}, {}}, {{kShopTestTool, 2}, {0, 0}}};
  for (auto& card : g_ZR5Data.m_apCardInfor) card->m_nKind = 3;
  for (const Case& c : cases) {
    SetToolRow(c.tools, c.chances);
    plat::srand(3);
    CShopDialog shop;
    ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
    EXPECT_EQ(UsedTools(shop), 0);
    EXPECT_EQ(UsedCards(shop), 0);
    EXPECT_EQ(shop.GetSelected(), -1);
  }
}

// A card the player owns is offered on a chance draw below 95. Cards 12 (owned) and
// 23 (not owned, chance 20) are the only ones for sale; each card draw that hits one
// of them is followed by its chance draw. A first draw of card 12 with a chance draw
// of 94 fills the first slot with it; with 95 the slot takes card 23, drawn next.
TEST_F(Shop, AnOwnedCardIsOfferedBelowNinetyFive) {
  constexpr int kOwned = 12, kOther = 23;
  SetToolRow({}, {});  // the tool slots draw nothing
  auto& cards = g_ZR5Data.m_apCardInfor;
  for (std::size_t c = 0; c < cards.size(); ++c) cards[c]->m_nKind = c == kOwned || c == kOther ? 0 : 3;
  g_MainNpc.m_aCard.clear();
  g_MainNpc.AddCard(kOwned, 0);
  g_MainNpc.m_aDeck.clear();
  const int n = static_cast<int>(cards.size());
  const auto draw = [n](int& card, int& chance) {
    do card = plat::rand() % n;
    while (card != kOwned && card != kOther);
    chance = plat::rand() % 100;
  };
  for (int chanceDraw : {94, 95}) {
    SCOPED_TRACE(chanceDraw);
    unsigned seed = 1;
    for (;; ++seed) {
      plat::srand(seed);
      int first = 0, firstChance = 0, second = 0, secondChance = 0;
      draw(first, firstChance);
      draw(second, secondChance);
      if (first == kOwned && firstChance == chanceDraw && second == kOther && secondChance < 20) break;
    }
    plat::srand(seed);
    CShopDialog shop;
    ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
    ASSERT_TRUE(shop.m_aBuyCardSlot[0].m_bUsed);
    EXPECT_EQ(shop.m_aBuyCardSlot[0].m_nIndex, chanceDraw < 95 ? kOwned : kOther);
  }
}

// The mystery card's experience: a split draw of 30 or more (70 in 100) gives less
// than the player's most experienced card has (500), below 30 that much plus up to
// 1000 on pass 0. No card is for sale, so the five card slots draw in vain as often
// as they may; card 4 (not for sale, not a collection card) is the mystery card,
// and the player's only card.
TEST_F(Shop, TheMysteryCardsExperienceSplitsSeventyToThirty) {
  constexpr int kMystery = 4, kMost = 500;
  SetToolRow({}, {});
  auto& cards = g_ZR5Data.m_apCardInfor;
  for (std::size_t c = 0; c < cards.size(); ++c) cards[c]->m_nKind = c == kMystery ? 0 : 3;
  g_MainNpc.m_aCard.clear();
  g_MainNpc.AddCard(kMystery, kMost);
  g_MainNpc.m_aDeck.clear();
  ASSERT_EQ(g_MainNpc.m_aCard.front().GetExp(), kMost);
  g_MainNpc.m_nPassType = 0;
  const int n = static_cast<int>(cards.size());
  for (int split : {30, 29}) {
    SCOPED_TRACE(split);
    unsigned seed = 1;
    for (;; ++seed) {
      plat::srand(seed);
      for (int i = 0; i < CShopDialog::kMysterySlot * CShopDialog::kMaxDraws; ++i) plat::rand();
      while (plat::rand() % n != kMystery) {
      }
      if (plat::rand() % 100 == split) break;
    }
    plat::srand(seed);
    CShopDialog shop;
    ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
    EXPECT_EQ(UsedCards(shop), 1);
    const auto& slot = shop.m_aBuyCardSlot[CShopDialog::kMysterySlot];
    ASSERT_TRUE(slot.m_bUsed);
    EXPECT_EQ(slot.m_nIndex, kMystery);
    const int exp = slot.card.GetExp();
    if (split >= 30) {
      EXPECT_LT(exp, kMost);
    } else {
      EXPECT_GE(exp, kMost);
      EXPECT_LE(exp, kMost + 1000);
    }
  }
}

// A card sells for half its value, whatever the factor; the card away on an
// adventure is not offered; buying a card puts it into the sell lists.
TEST_F(Shop, SellingBuyingAndTheCardAway) {
  GiveSkill(kShopCheapSkill, 50);
  GiveCards(3);
  g_apEventContent.push_back(std::make_unique<CEventContent>(CEventContent{0, 13, 5, 0}));
  plat::srand(11);
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  // The new card's pop-up is clicked away.
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top && top != &shop) ClickStep(age % 8, 400, 300);
  };
  shop.Command(CShopDialog::ID_TAB_SELL);
  const auto& all = shop.CategoryList(0);
  ASSERT_EQ(all.size(), 2u);
  for (int pos : all) EXPECT_NE(g_MainNpc.m_aCard[static_cast<std::size_t>(pos)].GetCardIndex(), 13);
  for (int i = 0; i < 2; ++i) {
    const auto& card = g_MainNpc.m_aCard[static_cast<std::size_t>(shop.m_aSaleCardSlot[i].m_nIndex)];
    EXPECT_EQ(shop.m_anSaleCardMoney[i], static_cast<int>(card.GetValue() / 2));
  }
  const int money = g_MainNpc.m_nMoney;
  const int price = shop.m_anSaleCardMoney[0];
  shop.Command(CShopDialog::ID_SELL);
  EXPECT_EQ(g_MainNpc.m_nMoney, money + price);
  EXPECT_EQ(g_MainNpc.m_aCard.size(), 2u);
  EXPECT_EQ(shop.CategoryList(0).size(), 1u);

  // Buy the first card for sale, then find it in the sell lists.
  shop.Command(CShopDialog::ID_TAB_CARDS);
  ASSERT_EQ(shop.GetSelected(), 0);
  const int bought = shop.m_aBuyCardSlot[0].m_nIndex;
  const int cost = shop.m_anBuyCardMoney[0];
  const int before = g_MainNpc.m_nMoney;
  shop.Command(CShopDialog::ID_BUY);
  EXPECT_EQ(g_MainNpc.m_nMoney, before - cost);
  EXPECT_TRUE(shop.CardsChanged());
  shop.Command(CShopDialog::ID_TAB_SELL);
  bool shown = false;
  for (int pos : shop.CategoryList(0)) shown |= g_MainNpc.m_aCard[static_cast<std::size_t>(pos)].GetCardIndex() == bought;
  EXPECT_TRUE(shown || bought == 13);
  m_Script = nullptr;
}

// Paging right stops when fewer than five cards remain from the first one shown.
TEST_F(Shop, PagingRightStopsBeforeTheLastFour) {
  GiveCards(8);
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  shop.Command(CShopDialog::ID_TAB_SELL);
  ASSERT_EQ(shop.CategoryList(0).size(), 8u);
  const int firsts[] = {1, 2, 3, 4, 4, 4};
  for (int expected : firsts) {
    shop.Command(CShopDialog::ID_PAGE_RIGHT);
    EXPECT_EQ(shop.GetFirst(0), expected);
  }
  shop.Command(CShopDialog::ID_PAGE_LEFT);
  EXPECT_EQ(shop.GetFirst(0), 3);
}

// A purchase that would need a 100th bag entry is refused: money and bag stay.
TEST_F(Shop, AFullBagRefusesANewTool) {
  CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND0];
  bag.m_nCount = CUnitBag::MAX_ENTRIES;
  for (int e = 0; e < CUnitBag::MAX_ENTRIES; ++e) bag.m_aEntry[e] = CUnitEntry{1000 + e, 1, 0};
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  shop.Command(CShopDialog::ID_TAB_TOOLS);
  const int money = g_MainNpc.m_nMoney;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top && top != &shop) AnswerBox(top, age, CDXMessageBox::ID_OK);
  };
  shop.Command(CShopDialog::ID_BUY);
  m_Script = nullptr;
  EXPECT_EQ(g_MainNpc.m_nMoney, money);
  EXPECT_EQ(bag.m_nCount, CUnitBag::MAX_ENTRIES);
  EXPECT_TRUE(shop.m_aBuyToolData[0].m_bUsed);
  EXPECT_EQ(Shown().size(), 1u);
}

// The buttons take the real mouse once the shop has arrived, and a click does its
// command only: the sell tab and the tool tab show their tabs, and the exit button
// slides the shop out, ending the run with 0.
TEST_F(Shop, TheButtonsTakeTheMouseAndOnlyTheExitEndsTheShop) {
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  using screentest::ClickAt;
  using screentest::Wait;
  // Each click a little inside its button's top-left corner, a pause between two.
  std::vector<screentest::Action> actions(8, Wait());
  for (POINT at : {POINT{564 + 8, 322 + 2}, POINT{564 + 8, 273 + 2}, POINT{683 + 8, 171 + 2}}) {
    actions.push_back(ClickAt(at));
    actions.push_back(Wait());
  }
  for (int i = 0; i < 6; ++i) actions.push_back(Wait());
  bool arrived = false;
  std::vector<int> tabs;
  const int code = RunModal(shop, actions, {}, [&](std::size_t done) {
    if (done == 8) arrived = shop.HasArrived();
    if (done == 10 || done == 12) tabs.push_back(shop.GetTab());
  });
  EXPECT_TRUE(arrived);
  EXPECT_EQ(tabs, (std::vector<int>{CShopDialog::TAB_SELL, CShopDialog::TAB_TOOLS}));
  EXPECT_EQ(code, 0);
  EXPECT_LE(shop.GetPanelX(), -805);
}

// On the sell tab a card's tip opens while the mouse rests on the card.
TEST_F(Shop, ASaleCardsTipOpensUnderTheMouse) {
  GiveCards(2);
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  using screentest::ClickAt;
  using screentest::Wait;
  // The sell tab's button, then the first card at its place once the shop has
  // arrived (a click there selects it; the mouse stays on it), then the exit.
  std::vector<screentest::Action> actions(8, Wait());
  for (POINT at : {POINT{564 + 8, 322 + 2}, POINT{56 + 20, 246 + 40}, POINT{683 + 8, 171 + 2}}) {
    actions.push_back(ClickAt(at));
    actions.push_back(Wait());
  }
  for (int i = 0; i < 6; ++i) actions.push_back(Wait());
  bool onTheCard = false, tipShown = true;
  RunModal(shop, actions, {}, [&](std::size_t done) {
    CShopDialog::stSaleCard& card = shop.m_aSaleCardSlot[0];
    if (done == 9) tipShown = card.pic.Tip().IsShown();
    if (done == 12) {
      onTheCard = card.m_bUsed && shop.GetTab() == CShopDialog::TAB_SELL;
      tipShown = tipShown == false && card.pic.Tip().IsShown();
    }
  });
  EXPECT_TRUE(onTheCard);
  EXPECT_TRUE(tipShown) << "closed before the mouse came, open while it rests on the card";
}

// Each offered tool stands on a blank box the size of the selection frame less 7
// pixels, at the sold-out picture's place; a slot sold out shows that picture there
// instead. The box shows black beside the tool, over the tab's background.
TEST_F(Shop, EachToolStandsOnABlankBox) {
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  shop.Command(CShopDialog::ID_TAB_TOOLS);
  ASSERT_EQ(UsedTools(shop), CShopDialog::kSlots);
  shop.OnBuyTool(1);
  ASSERT_FALSE(shop.m_aBuyToolData[1].m_bUsed);
  // Beside the tools' pictures (from y 269) and below their labels (to y 246), at
  // the right of each box: the frame picture is 74 by 98, so the box 67 by 91.
  const int boxLeft[CShopDialog::kSlots] = {56, 138, 221, 304, 387, 469};
  UINT slideIn = 0;
  for (int steps = 0; steps < 200 && !shop.HasArrived(); ++steps) shop.OnTimer(&slideIn);
  ASSERT_TRUE(shop.HasArrived());
  std::vector<bool> black;
  RunModal(shop, {screentest::Wait()}, {}, [&](std::size_t) {
    for (int x : boxLeft) {
      bool all = true;
      for (int y = 250; y < 260; ++y) all = all && driver.BackBuffer().Row(y)[x + 62] == 0;
      black.push_back(all && driver.BackBuffer().Row(250)[x + 67] != 0);
    }
    shop.EndDialog(0);
  });
  EXPECT_EQ(black, (std::vector<bool>{true, false, true, true, true, true}));
}

// Once the shop rests, every piece of its three tabs stands where the layout puts
// it, the selection frame beside the selected goods; on the tool tab the pointer
// over a slot's rectangle hovers that slot's tool and no other.
TEST_F(Shop, EachPieceStandsWhereTheRestingShopPutsIt) {
  GiveCards(6);
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  UINT slideIn = 0;
  for (int steps = 0; steps < 200 && !shop.HasArrived(); ++steps) shop.OnTimer(&slideIn);
  ASSERT_TRUE(shop.HasArrived());
  ASSERT_EQ(shop.GetPanelX(), CShopDialog::kRestX);

  using screentest::Place;
  const auto corner = screentest::Corner;
  const auto box = screentest::Box;
  std::vector<Place> places = {
      {"tool tab background", &shop.m_bmpBack[0], corner(-1, 138)},
      {"card tab background", &shop.m_bmpBack[1], corner(-1, 138)},
      {"sell tab background", &shop.m_bmpBack[2], corner(-1, 138)},
      {"exit", &shop.m_btnExit, corner(683, 171), CShopDialog::ID_EXIT},
      {"tools tab", &shop.m_btnTabTools, corner(564, 273), CShopDialog::ID_TAB_TOOLS},
      {"cards tab", &shop.m_btnTabCards, corner(564, 224), CShopDialog::ID_TAB_CARDS},
      {"sell tab", &shop.m_btnTabSell, corner(564, 322), CShopDialog::ID_TAB_SELL},
      {"buy", &shop.m_btnBuy, corner(478, 351), CShopDialog::ID_BUY},
      {"sell", &shop.m_btnSell, corner(478, 351), CShopDialog::ID_SELL},
      {"steal", &shop.m_btnSteal, corner(400, 351), CShopDialog::ID_STEAL},
      {"by attack", &shop.m_btnSort[0], corner(285, 192), CShopDialog::ID_SORT_ATTACK},
      {"by defence", &shop.m_btnSort[1], corner(353, 192), CShopDialog::ID_SORT_DEFENCE},
      {"by level", &shop.m_btnSort[2], corner(420, 192), CShopDialog::ID_SORT_LEVEL},
      {"kind 0", &shop.m_btnCategory[0], corner(174, 357), CShopDialog::ID_CAT_KIND0},
      {"kind 1", &shop.m_btnCategory[1], corner(244, 357), CShopDialog::ID_CAT_KIND1},
      {"kind 3", &shop.m_btnCategory[2], corner(385, 357), CShopDialog::ID_CAT_KIND3},
      {"kind 2", &shop.m_btnCategory[3], corner(315, 357), CShopDialog::ID_CAT_KIND2},
      {"page left", &shop.m_btnPageLeft, corner(485, 190), CShopDialog::ID_PAGE_LEFT},
      {"page right", &shop.m_btnPageRight, corner(525, 190), CShopDialog::ID_PAGE_RIGHT},
      {"buy price", &shop.m_numBuy, box(136, 197, 75, 13)},
      {"sale price", &shop.m_numSale, box(136, 197, 75, 13)},
      {"description", &shop.m_txtDescription, box(173, 414, 366, 72)},
      {"assistant", &shop.m_flicAssistant, corner(56, 384)},
      {"assistant's still picture", &shop.m_bmpAssistant, corner(56, 384)},
      {"mystery card", &shop.m_bmpMystery, corner(469, 246)},
  };
  for (int i = 0; i < CShopDialog::kSlots; ++i) {
    const std::string n = " " + std::to_string(i);
    const int x = i == 0 ? 56 : i == 5 ? 469 : 55 + 83 * i;  // the boxes and the cards
    places.push_back({"tool" + n, &shop.m_aBuyToolData[i].pic, corner(i == 0 ? 60 : 59 + 83 * i, 269)});
    places.push_back({"tool box" + n, &shop.m_aBuyToolData[i].frame, corner(x, 245)});
    places.push_back({"sold out" + n, &shop.m_bmpSoldOut[i], corner(x, 245)});
    places.push_back({"card for sale" + n, &shop.m_aBuyCardSlot[i].pic, corner(x, 246)});
    places.push_back({"card to sell" + n, &shop.m_aSaleCardSlot[i].pic, corner(x, 246)});
    places.push_back({"tool label" + n, &shop.m_aBuyToolData[i].label, box(37 + 83 * i, 216, 100, 30)});
    places.push_back({"card label" + n, &shop.m_aBuyCardSlot[i].label, box(37 + 83 * i, 216, 100, 30)});
    places.push_back({"sale label" + n, &shop.m_aSaleCardSlot[i].label, box(63 + 83 * i, 226, 100, 30)});
    EXPECT_EQ(CShopDialog::SlotRect(i), (RECT{56 + 83 * i, 246, 121 + 83 * i, 336})) << "slot rectangle" << n;
  }
  screentest::ExpectPlaces(places);
  EXPECT_EQ(shop.m_numBuy.GetAlign(), 5);
  EXPECT_EQ(shop.m_numSale.GetAlign(), 5);
  EXPECT_EQ(shop.m_txtDescription.GetTextInfo().GetFontHeight(), 15);
  EXPECT_EQ(shop.m_aSaleCardSlot[0].label.GetTextInfo().GetFontHeight(), 12);

  // The selection frame: 4 up and left of the first card, 8 left of and 28 above
  // the first tool.
  EXPECT_EQ(shop.GetSelected(), 0);
  EXPECT_EQ(std::make_pair(shop.m_bmpFrame.GetX(), shop.m_bmpFrame.GetY()), std::make_pair(56 - 4, 246 - 4));
  shop.Command(CShopDialog::ID_TAB_TOOLS);
  ASSERT_EQ(UsedTools(shop), CShopDialog::kSlots);
  EXPECT_EQ(std::make_pair(shop.m_bmpFrame.GetX(), shop.m_bmpFrame.GetY()), std::make_pair(60 - 8, 269 - 28));

  // The pointer over each slot's rectangle in turn (four frames each), then
  // between two slots.
  std::vector<std::vector<int>> hovered;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &shop) return;
    const int k = age / 4;
    if (k > CShopDialog::kSlots) {
      shop.EndDialog(0);
      return;
    }
    const RECT r = CShopDialog::SlotRect(k < CShopDialog::kSlots ? k : 0);
    if (age % 4 == 0)
      devices.Move(k < CShopDialog::kSlots ? (r.left + r.right) / 2 : r.right + 5, (r.top + r.bottom) / 2);
    if (age % 4 == 3) {
      hovered.emplace_back();
      for (int i = 0; i < CShopDialog::kSlots; ++i)
        if (shop.m_aBuyToolData[i].m_bHover) hovered.back().push_back(i);
    }
  };
  shop.DoModal();
  m_Script = nullptr;
  ASSERT_EQ(hovered.size(), static_cast<std::size_t>(CShopDialog::kSlots + 1));
  for (int i = 0; i < CShopDialog::kSlots; ++i) EXPECT_EQ(hovered[static_cast<std::size_t>(i)], std::vector<int>{i});
  EXPECT_TRUE(hovered.back().empty()) << "between two slots";
}

// A seed whose first draw of the generator is `draw` modulo 100.
unsigned ShopSeedForDraw(int draw) {
  for (unsigned seed = 1;; ++seed)
    if (plat::CrtRand(seed)() % 100 == draw) return seed;
}

// Stealing: each of the draws 0 to 99 made the steal's own draw by its seed. A
// tool is won on 81 of them (0 to 80), a card worth more than 20000 on 41; a card
// worth more than 3000 on 61, else on 81 (the draws either side of each bound). A
// win puts the goods in free and empties the slot; a loss takes nothing and starts
// the slide out.
TEST_F(Shop, StealingWinsByTheDrawAndTheGoodsValue) {
  GiveSkill(kShopStealSkill, 1);
  g_MainNpc.m_nPassType = 0;
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  // The skill's pop-up and the message are clicked away.
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top && top != &shop) ClickStep(age % 8, 400, 300);
  };
  struct Case {
    int card;  // -1: the tool of slot 0
    unsigned value;
    int wins;        // of the 100 draws: 0 to wins - 1
    bool everyDraw;  // else only the draws either side of the bound
  };
  const Case cases[] = {
      {-1, 0, 81, true},
      {12, 25000, 41, true},  // 1250 a level
      {5, 20000, 61, false},  // 10000 a level
      {12, 5000, 61, false},
      {13, 3000, 81, false},  // 1500 a level
  };
  CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    std::vector<int> draws = {c.wins - 1, c.wins};
    if (c.everyDraw) {
      draws.resize(100);
      for (int d = 0; d < 100; ++d) draws[static_cast<std::size_t>(d)] = d;
    }
    int wins = 0, lastWon = -1;
    for (int draw : draws) {
      const int money = g_MainNpc.m_nMoney;
      const int tools = bag.m_nCount > 0 && bag.m_aEntry[0].m_nId == kShopTestTool ? bag.m_aEntry[0].m_nCount : 0;
      if (c.card < 0) {
        shop.m_aBuyToolData[0].m_bUsed = 1;
        shop.m_aBuyToolData[0].m_nIndex = kShopTestTool;
        shop.Command(CShopDialog::ID_TAB_TOOLS);
      } else {
        g_MainNpc.m_aCard.clear();
        g_MainNpc.m_aDeck.clear();
        CCardCalcData& card = shop.m_aBuyCardSlot[0].card;
        card.SetCard(c.card, 0);
        // The level that gives the value (levels count by the card rule in force).
        for (int level = 0; level < 99 && card.GetValue() != c.value; ++level) card.SetLevel(level, 0);
        ASSERT_EQ(card.GetValue(), c.value);
        shop.m_aBuyCardSlot[0].m_bUsed = 1;
        shop.Command(CShopDialog::ID_TAB_CARDS);
      }
      ASSERT_EQ(shop.GetSelected(), 0);
      plat::srand(ShopSeedForDraw(draw));
      shop.Command(CShopDialog::ID_STEAL);
      const bool won = c.card < 0 ? !shop.m_aBuyToolData[0].m_bUsed : !shop.m_aBuyCardSlot[0].m_bUsed;
      wins += won;
      if (won) lastWon = draw;
      EXPECT_EQ(g_MainNpc.m_nMoney, money) << draw;
      if (c.card < 0) {
        ASSERT_GT(bag.m_nCount, 0);
        EXPECT_EQ(bag.m_aEntry[0].m_nCount, tools + (won ? 1 : 0)) << draw;
      } else {
        EXPECT_EQ(g_MainNpc.HasCard(c.card) != 0, won) << draw;
      }
    }
    EXPECT_EQ(wins, c.everyDraw ? c.wins : 1);
    EXPECT_EQ(lastWon, c.wins - 1) << "the low draws win";
  }
  m_Script = nullptr;
}

}  // namespace

namespace {

// The panel slides in from -806 and stops at -1 on arrival; the exit button slides
// it out, and the shop ends once it has passed -805.
TEST_F(Shop, SlidesInToMinusOneAndOutPastMinus805) {
  CShopDialog shop;
  ASSERT_TRUE(shop.Create(0, nullptr, 0, 0));
  EXPECT_EQ(shop.GetPanelX(), CShopDialog::kStartX);
  UINT timer = 0;
  for (int steps = 0; steps < 200 && !shop.HasArrived(); ++steps) shop.OnTimer(&timer);
  ASSERT_TRUE(shop.HasArrived());
  EXPECT_EQ(shop.GetPanelX(), CShopDialog::kRestX);
  shop.Command(CShopDialog::ID_EXIT);
  EXPECT_FALSE(shop.HasArrived());
  timer = 1;
  int last = shop.GetPanelX();
  for (int steps = 0; steps < 200 && !shop.m_bEndModal; ++steps) {
    EXPECT_GT(last, -805) << "still sliding only before passing -805";
    shop.OnTimer(&timer);
    last = shop.GetPanelX();
  }
  EXPECT_TRUE(shop.m_bEndModal);
  EXPECT_LE(last, -805);
  EXPECT_GT(last, -810);
}

}  // namespace
