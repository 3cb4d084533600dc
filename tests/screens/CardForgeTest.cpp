// The card forging screen and the two card upgrade screens over it: which cards
// the grid lists and how it pages, what a forge or an upgrade does to the card,
// and what an upgrade point pays for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data/CardData.h"
#include "data/MainNpcData.h"
#include "engine/DialogList.h"
#include "fixtures/CardArt.h"
#include "screens/character/cards/UpdataCard.h"
#include "screens/common/TradeNumberDialog.h"
#include "services/GameMessageBox.h"
#include "support/PopupWorld.h"
#include "support/ResourceTexts.h"

namespace {

// GiveCards builds its cards from this one index, so in these tests they differ only by level and
// stage and are told apart by their position in g_MainNpc.m_aCard.
constexpr int kForgeCardIndex =
    7; // three stages (kind 1) in the fixture tables

// The player is a global, so the fixture takes the cards, the deck and the points away for the
// length of one test and puts them back at its end.
class CardForge : public screentest::PopupWorld {
protected:
  CardForge() {
    fixtures::WriteCardArt(folder.Path().string(), g_ZR5Data);
    support::AddResStrings({{424, "Forged"},
                            {486, "Choose a card"},
                            {586, "Last stage"},
                            {488, "No points"}});
    // The saved vectors are still empty here, so the swap both keeps the player's cards and leaves
    // the global list empty for the test.
    m_SavedCards.swap(g_MainNpc.m_aCard);
    m_SavedDeck.swap(g_MainNpc.m_aDeck);
    m_nSavedPoints = g_MainNpc.m_nExtraParam;
    ShownMessages().clear();
    // Every modal panel the screens open is closed by the next key.
    driver.SetBeforeFrame([this](int frame) {
      // The key goes down on even frames and up on odd ones, so a panel opened at any frame meets
      // a fresh press within two frames instead of a key already held.
      if (frame % 2 == 0)
        devices.PressKey(0x39);
      else
        devices.ReleaseKey(0x39);
    });
  }
  ~CardForge() override {
    // The callback holds a pointer to this fixture, so it must go first; an even frame may have
    // left the key down, hence the release after it.
    driver.SetBeforeFrame(nullptr);
    devices.ReleaseKey(0x39);
    m_SavedCards.swap(g_MainNpc.m_aCard);
    m_SavedDeck.swap(g_MainNpc.m_aDeck);
    g_MainNpc.m_nExtraParam = m_nSavedPoints;
    support::ClearResStrings();
    ShownMessages().clear();
  }
  // Gives the player cards of the given (level, stage).
  static void GiveCards(const std::vector<std::pair<int, int>> &cards) {
    // The order of the pairs becomes the cards' positions, which the tests use as indices: in
    // {{10, 0}, {98, 0}} the second pair is m_aCard[1].
    g_MainNpc.m_aCard.clear();
    for (auto [level, stage] : cards) {
      CCardCalcData card;
      card.SetCard(kForgeCardIndex, 0);
      card.SetLevel(level, stage);
      g_MainNpc.m_aCard.push_back(card);
    }
  }
  static std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const ShownMessage &m : ShownMessages())
      out.push_back(m.text);
    return out;
  }
  // Reads the cells in grid order; -1 marks a cell without a card.
  static std::vector<int> Entries(const C_Make_New_Card &s) {
    std::vector<int> out;
    for (const auto &cell : s.m_aCell)
      out.push_back(cell.m_nEntry);
    return out;
  }

  std::vector<CCardCalcData> m_SavedCards;
  std::vector<WORD> m_SavedDeck;
  int m_nSavedPoints = 0;
};

// The three card screens where each puts its parts, every place counted from
// the screen's origin ((0, 0), and (-80, 70) for the upgrade of tool 5) as the
// forging screen lays them out, the panel's move among them; the upgrade's
// shade covers the whole board.
TEST_F(CardForge, EachScreenStandsWhereItsOriginPutsIt) {
  // Level 98 because the forging screen lists no lower level, and 22 because the grid has 21
  // cells: the last card falls on a second page.
  GiveCards(std::vector<std::pair<int, int>>(
      22, {98, 0})); // two pages on every screen
  using Part = std::function<C_BaseWnd &(C_Make_New_Card &)>;
  // The tables of places are filled before any screen exists, so a part is kept as a function that
  // finds it in a screen given later.
  const auto button = [](C_DXButton C_Make_New_Card::*b) {
    return Part([b](C_Make_New_Card &s) -> C_BaseWnd & { return s.*b; });
  };
  const auto category = [](int id) {
    // Category ids start at 30 while the array starts at 0: id 36 is m_btnCategory[6].
    return Part([id](C_Make_New_Card &s) -> C_BaseWnd & {
      return s.m_btnCategory[id - 30];
    });
  };
  const auto cell = [](int i) {
    return Part([i](C_Make_New_Card &s) -> C_BaseWnd & {
      return *s.m_aCell[i].m_pPicture;
    });
  };
  const Part dialog = [](C_Make_New_Card &s) -> C_BaseWnd & { return s; };
  const Part up = [](C_Make_New_Card &s) -> C_BaseWnd & {
    return s.m_ScrollBar.GetUpButton();
  };
  const Part down = [](C_Make_New_Card &s) -> C_BaseWnd & {
    return s.m_ScrollBar.GetDownButton();
  };
  const Part back = [](C_Make_New_Card &s) -> C_BaseWnd & {
    return s.m_btnExtra[2];
  };
  // The expected place is the origin plus (x, y): cell 0 on the screen of tool 5 stands at (201 -
  // 80, 80 + 70) = (121, 150).
  struct Place {
    const char *what;
    Part part;
    int x, y; // from the origin
  };
  // Three cells fix the spacing of seven columns 80 apart and three rows 105 apart. Cell 9 is row
  // 1, column 2: 201 + 2 * 80 = 361 and 80 + 105 = 185.
  const std::vector<Place> grid = {
      {"panel", dialog, 174, 3},     {"cell 0", cell(0), 201, 80},
      {"cell 9", cell(9), 361, 185}, {"cell 20", cell(20), 681, 290},
      {"up arrow", up, 757, 84},     {"down arrow", down, 757, 366},
  };
  // Both upgrade screens share this layout, but each class has its own upgrade and level-sort
  // buttons, so the caller passes those two in.
  const auto upgrade = [&](Part upgradeButton, Part levelSort) {
    return std::vector<Place>{
        {"battle deck", category(30), 202, 403},
        {"reserve", category(31), 256, 403},
        {"weapons", category(34), 309, 403},
        {"magic", category(35), 383, 403},
        {"monsters", category(36), 456, 403},
        {"by attack", button(&C_Make_New_Card::m_btnSortAttack), 548, 403},
        {"by defence", button(&C_Make_New_Card::m_btnSortDefence), 602, 403},
        {"upgrade", upgradeButton, 614, 15},
        {"by level", levelSort, 656, 403},
        {"return", back, 682, 551}};
  };
  const auto select = [](C_DXButton CSelectUpdataCard::*b) {
    return Part([b](C_Make_New_Card &s) -> C_BaseWnd & {
      return dynamic_cast<CSelectUpdataCard &>(s).*b;
    });
  };
  const auto points = [](C_DXButton CUpdataCard::*b) {
    return Part([b](C_Make_New_Card &s) -> C_BaseWnd & {
      return dynamic_cast<CUpdataCard &>(s).*b;
    });
  };
  // Holds a maker, not a screen, so that each screen is created in its own turn of the loop and
  // destroyed before the next one.
  struct Screen {
    const char *name;
    std::function<std::unique_ptr<C_Make_New_Card>()> make;
    POINT origin;
    std::vector<Place> places;
  };
  const Screen screens[] = {
      {"forging",
       [] { return std::make_unique<C_Make_New_Card>(); },
       {0, 0},
       {{"battle deck", category(30), 196, 403},
        {"monsters", category(36), 540, 403},
        {"by defence", button(&C_Make_New_Card::m_btnSortDefence), 680, 403},
        {"detail", button(&C_Make_New_Card::m_btnDetail), 614, 15},
        {"forge", button(&C_Make_New_Card::m_btnForge), 443, 15},
        {"return", back, 682, 524}}},
      {"upgrade of tool 5",
       [] { return std::make_unique<CSelectUpdataCard>(); },
       {-80, 70},
       upgrade(select(&CSelectUpdataCard::m_btnUpgrade),
               select(&CSelectUpdataCard::m_btnSortLevel))},
      {"upgrade for points",
       [] { return std::make_unique<CUpdataCard>(); },
       {0, 0},
       upgrade(points(&CUpdataCard::m_btnUpgrade),
               points(&CUpdataCard::m_btnSortLevel))},
  };
  for (const Screen &sc : screens) {
    SCOPED_TRACE(sc.name);
    std::unique_ptr<C_Make_New_Card> s = sc.make();
    ASSERT_EQ(s->Create(0, &screen, 0, 0), 1);
    std::vector<Place> places = grid;
    places.insert(places.end(), sc.places.begin(), sc.places.end());
    for (const Place &p : places) {
      C_BaseWnd &w = p.part(*s);
      EXPECT_EQ(std::make_pair(w.GetX(), w.GetY()),
                std::make_pair(sc.origin.x + p.x, sc.origin.y + p.y))
          << p.what;
    }
    // The pointer cast gives null for a screen of another type, which skips the check. The shade
    // is compared with the whole screen without adding the origin, as it must not move with the
    // panel.
    if (auto *upgradeScreen = dynamic_cast<CSelectUpdataCard *>(s.get())) {
      C_DXBitmap &shade = upgradeScreen->m_bmpShade;
      EXPECT_EQ(
          (RECT{shade.GetX(), shade.GetY(), shade.GetX() + shade.GetSize().cx,
                shade.GetY() + shade.GetSize().cy}),
          g_rcScreen)
          << "the shade";
    }
  }
}

TEST_F(CardForge, WithoutALevel98CardTheGridIsEmptyAndForgingAsksForACard) {
  // Level counts within the stage, not as the level code: {97, 1} has code 97 + 99 = 196 and is
  // still left out.
  GiveCards({{10, 0}, {97, 1}});
  C_Make_New_Card s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  EXPECT_TRUE(s.m_aShown.empty());
  EXPECT_EQ(s.m_nLastPage, 0);
  EXPECT_EQ(Entries(s), std::vector<int>(21, -1));
  WPARAM w = C_Make_New_Card::ID_FORGE;
  LPARAM l = 0;
  s.OnCommand(&w, &l);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Choose a card"});
  EXPECT_EQ(g_MainNpc.m_aCard[0].GetLevel(), 10);
}

TEST_F(CardForge, TwentyTwoCardsMakeTwoPagesAndSortingByAttackIsDescending) {
  std::vector<std::pair<int, int>> cards(22, {98, 0});
  // Its level code is 98 + 99 = 197 against 98 for the others, and its position, 3, is what the
  // sort must bring to the front.
  cards[3] = {98, 1}; // a stronger card
  GiveCards(cards);
  C_Make_New_Card s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(s.m_aShown.size(), 22u);
  EXPECT_EQ(s.m_nLastPage, 1);
  UINT msg = MSG_SIMPLESCROLL;
  // The high word is the position to jump to, here page 1, and the low word is the scroll bar's
  // code.
  WPARAM w = (1 << 16) | CSimpleScrollBar::CODE_JUMP;
  LPARAM l = 0;
  EXPECT_EQ(s.WindowProc(&msg, &w, &l), 1);
  // Entries 0 to 20 fill the first page, so entry 21 stands alone in the first cell of the second.
  std::vector<int> second(21, -1);
  second[0] = 21;
  EXPECT_EQ(Entries(s), second);

  // Pressing a category twice returns to every kind; sorting puts the stronger
  // card first.
  for (int i = 0; i < 2; ++i) {
    w = 34;
    s.OnCommand(&w, &l);
  }
  EXPECT_EQ(s.m_nCategory, -1);
  w = C_Make_New_Card::ID_SORT_ATTACK;
  s.OnCommand(&w, &l);
  // m_aShown holds positions in the player's card list, so sorting reorders these numbers and not
  // the cards themselves.
  EXPECT_EQ(s.m_aShown.front(), 3);
  EXPECT_EQ(s.m_nPage, 0);
}

// Level 98 of stage 0 forges to level 0 of stage 1 (level code 99), which
// leaves the grid; level 98 of the last stage stays as it is.
TEST_F(CardForge, ALevel98CardForgesIntoTheNextStage) {
  GiveCards({{98, 0}, {98, 2}});
  C_Make_New_Card s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(Entries(s)[0], 0);
  s.ForgeCard(0);
  EXPECT_EQ(C_Make_New_Card::LevelCode(g_MainNpc.m_aCard[0]), 99);
  EXPECT_EQ(s.m_aShown, std::vector<int>{1});
  EXPECT_TRUE(Messages().empty());
  // The argument is a position in m_aShown, not in the player's list: with card 0 gone from the
  // grid, the same 0 now reaches card 1.
  s.ForgeCard(0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Last stage"});
  // The level code is level + 99 * stage, so level 98 of stage 2 is 98 + 198 = 296, the same as
  // before the attempt.
  EXPECT_EQ(C_Make_New_Card::LevelCode(g_MainNpc.m_aCard[1]), 296);
}

TEST_F(CardForge, TheUpgradeMovesACardOneStageUpAndEndsTheRun) {
  GiveCards({{37, 0}, {12, 2}});
  struct Case {
    int cell, code;
  };
  // Card 0 keeps its level and gains a stage: 37 + 99 = 136. Card 1 is in the last stage already
  // and goes to its top level instead: 98 + 2 * 99 = 296. Each case needs a new screen because an
  // upgrade ends the run.
  for (const Case &c : {Case{0, 136}, Case{1, 296}}) {
    CSelectUpdataCard s;
    ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
    // Unlike the forging screen, this one lists cards below level 98 too.
    ASSERT_EQ(s.m_aShown.size(), 2u);
    EXPECT_EQ(s.m_aCell[0].m_pPicture->GetX(), 121);
    EXPECT_EQ(s.m_aCell[0].m_pPicture->GetY(), 150);
    s.m_nSelected = c.cell;
    WPARAM w = CSelectUpdataCard::ID_UPGRADE;
    LPARAM l = 0;
    s.OnCommand(&w, &l);
    EXPECT_EQ(C_Make_New_Card::LevelCode(g_MainNpc.m_aCard[c.cell]), c.code);
    EXPECT_TRUE(s.m_bEndModal);
    EXPECT_EQ(s.m_nResult, 0);
  }
}

TEST_F(CardForge, AnUpgradePointPaysForEachStepWithinAStage) {
  GiveCards({{10, 0}, {98, 0}, {97, 1}});
  g_MainNpc.m_nExtraParam = 3;
  CUpdataCard s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  WPARAM w = CUpdataCard::ID_UPGRADE;
  LPARAM l = 0;
  s.m_nSelected = 0;
  s.OnCommand(&w, &l);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 2);
  EXPECT_EQ(g_MainNpc.m_aCard[0].GetLevel(), 11);
  s.m_nSelected = 1;
  s.OnCommand(&w, &l);
  // Card 1 stood at level 98, so the same command forged it into stage 1 (code 99) and took no
  // point; only the step from 10 to 11 was paid for.
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 2);
  EXPECT_EQ(C_Make_New_Card::LevelCode(g_MainNpc.m_aCard[1]), 99);

  g_MainNpc.m_nExtraParam = 0;
  s.m_nSelected = 0;
  s.OnCommand(&w, &l);
  // Without points a step within a stage is refused with a message, and the level stays.
  EXPECT_EQ(g_MainNpc.m_aCard[0].GetLevel(), 11);
  EXPECT_EQ(Messages(), std::vector<std::string>{"No points"});

  // The last level of a stage is forged to, not passed over: 97 becomes 98.
  g_MainNpc.m_nExtraParam = 1;
  s.m_nSelected = 2;
  s.OnCommand(&w, &l);
  EXPECT_EQ(C_Make_New_Card::LevelCode(g_MainNpc.m_aCard[2]), 98 + 99);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 0);
}

// Selling points opens the sale counter at (299, 152), its keypad with it.
TEST_F(CardForge, TheSaleCounterOpensAtItsPlace) {
  GiveCards({{10, 0}});
  g_MainNpc.m_nExtraParam = 3;
  CUpdataCard s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  // (-1, -1) stays if the counter never opens, so the checks below then fail instead of passing by
  // chance.
  POINT at{-1, -1}, digit{-1, -1};
  // Takes the place of the fixture's key presses and must be set before SellPoints, which returns
  // only after the counter has closed. The place is read while the counter is on top, as it is
  // gone afterwards.
  driver.SetBeforeFrame([&](int) {
    if (auto* sale = dynamic_cast<CSaleArmingDlg*>(g_DialogList.GetTop())) {
      at = POINT{sale->GetX(), sale->GetY()};
      digit = POINT{sale->m_btnDigit[0].GetX(), sale->m_btnDigit[0].GetY()};
      sale->EndDialog(0);
    }
  });
  s.SellPoints();
  EXPECT_EQ(at.x, 299);
  EXPECT_EQ(at.y, 152);
  EXPECT_EQ(digit.x, 299 + 6 + 36) << "the keypad stands where the counter stands";
  // The counter was ended with result 0, which sells nothing, so all three points remain.
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 3);
}

} // namespace
