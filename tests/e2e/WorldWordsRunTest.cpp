// What the first world says on its screens, end to end: the real program started
// headless on the test world with virtual time, played by a scripted player from
// the title who goes by what the screen shows. The die shows the count it threw; a
// new player reads a tool's price at the shop and buys it with the money he starts
// with; a card bought is named whole on its plate; the new game's star signs are
// signs of the zodiac, each whole in its box;
// the attribute exchange that a spirit brings names the attributes whole, as the
// status bar names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/ShopScreenArt.h"
#include "screens/activity/ConvertPropertyDlg.h"
#include "screens/activity/ShopDialog.h"
#include "screens/character/cards/MixCard.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace world_words {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// The seed of every frame before the board is made.
constexpr unsigned kWordsRunStartSeed = 1;
// The throws: onto the shop, and onto a plain square.
constexpr int kShopThrow = 4;
constexpr int kPlainThrow = 2;
// The shop's tool tab and buy button, a little inside their top-left corners, and
// where it shows the price of what is selected.
constexpr POINT kShopToolTab{564 + 8, 273 + 2};
constexpr POINT kShopBuy{478 + 8, 351 + 2};
constexpr RECT kShopPrice{136, 197, 211, 210};
// Money for any card of the shop.
constexpr int kCardMoney = 200000;
// The spirit whose catch brings the attribute exchange, for the turns it stays.
constexpr int kExchangeSpirit = 5;
// The signs of the zodiac by their pictures.
const std::set<std::string> kZodiac = {"Ram",    "Bull",     "Twins",  "Crab", "Lion",    "Maiden",
                                       "Scales", "Scorpio",  "Archer", "Goat", "Pitcher", "Fish"};

// Whether a name is the one the board's status bar calls a player's value by.
bool StatusName(const std::string& name) {
  return std::any_of(std::begin(fixtures::kBoardStatusLabels), std::end(fixtures::kBoardStatusLabels),
                     [&](const fixtures::BoardStatusLabel& label) { return name == label.text; });
}

// The pips a die shows in the rectangle: the black spots on it, each counted once.
int PipsShown(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
  const auto black = [&r](int x, int y) { return support::ShownColour(POINT{r.left + x, r.top + y}) == RGB(0, 0, 0); };
  int pips = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[static_cast<std::size_t>(y) * w + x] || !black(x, y)) continue;
      ++pips;
      std::vector<POINT> spot{{x, y}};
      seen[static_cast<std::size_t>(y) * w + x] = 1;
      while (!spot.empty()) {
        const POINT p = spot.back();
        spot.pop_back();
        for (const POINT n : {POINT{p.x + 1, p.y}, POINT{p.x - 1, p.y}, POINT{p.x, p.y + 1}, POINT{p.x, p.y - 1}}) {
          if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || seen[static_cast<std::size_t>(n.y) * w + n.x] ||
              !black(n.x, n.y))
            continue;
          seen[static_cast<std::size_t>(n.y) * w + n.x] = 1;
          spot.push_back(n);
        }
      }
    }
  return pips;
}

class WorldWordsRun : public support::WorldRun, public ::testing::WithParamInterface<int> {
 protected:
  WorldWordsRun() { RunUntilClosed(); }

  // Starts the run; the throws are seeded until the walk starts. The standing rules
  // (support::ClosePopups) leave the screens under test alone.
  void Start(std::function<bool(C_BaseWnd*)> underTest) {
    ASSERT_TRUE(m_app.InitInstance());
    PlayOptions o;
    o.startSeed = kWordsRunStartSeed;
    o.seedWhileRolling = true;
    o.seedOnTheBoardOnly = true;
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
    support::ClosePopups(m_Player, std::move(underTest));
  }
  // From the title's F2 to the new game's board, where `act` acts.
  void OnTheNewBoard(std::function<void()> act) {
    ScriptedPlayer& p = m_Player;
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
    p.Then("the board", [&p] { return BoardWaits() && g_MainNpc.m_nBout == 0 && p.TopAge() >= 4; }, std::move(act));
  }
  void Play() {
    m_app.RunMessageLoop();
    EXPECT_TRUE(m_Player.Finished()) << "after: " << m_Player.LastStep();
  }

  ScriptedPlayer m_Player;
};

class DieRun : public WorldWordsRun {};

// A throw of the count: where the die stops, it shows as many pips.
TEST_P(DieRun, TheDieShowsTheCountThrown) {
  const int count = GetParam();
  Start([](C_BaseWnd*) { return false; });
  OnTheNewBoard([this, count] { Throw(count); });
  ScriptedPlayer& p = m_Player;
  p.Then("the die stopped", [count] { return MainProc()->m_nDiceState == 2 && g_MainNpc.m_nThrowSteps == count; },
         [count] {
           C_DXTGA& die = MainProc()->m_tgaDice[count];
           RECT shown{};
           die.GetFrameRect(&shown);
           OffsetRect(&shown, die.GetX(), die.GetY());
           EXPECT_EQ(PipsShown(shown), count);
         });
  Play();
}

INSTANTIATE_TEST_SUITE_P(Counts, DieRun, ::testing::Values(1, 5, 8));

// The shop a new game's first throw reaches: its tool tab names the price of the
// tool selected, which the money a new player starts with pays; the buy button buys
// it for that.
TEST_F(WorldWordsRun, ANewPlayerReadsAToolsPriceAndBuysIt) {
  Start([](C_BaseWnd* top) { return dynamic_cast<CShopDialog*>(top) != nullptr; });
  OnTheNewBoard([this] { Throw(kShopThrow); });
  ScriptedPlayer& p = m_Player;
  p.Then("the shop, arrived",
         [&p] { return Top<CShopDialog>() && Top<CShopDialog>()->HasArrived() && p.TopAge() >= 2; },
         [&p] { p.Click(kShopToolTab); });
  int money = -1;
  long long price = -1;
  p.Then("the tool tab",
         [&p] {
           const CShopDialog* shop = Top<CShopDialog>();
           return shop && shop->GetTab() == CShopDialog::TAB_TOOLS && shop->GetSelected() >= 0 && p.TopAge() >= 4;
         },
         [&] {
           EXPECT_TRUE(support::FindCaption(RECT{kShopPrice.left - 70, kShopPrice.top - 8, kShopPrice.left,
                                                 kShopPrice.bottom + 8},
                                            fixtures::kShopPriceLabel))
               << "the price's name beside it";
           const std::optional<long long> shown = support::ShownNumber(kShopPrice);
           ASSERT_TRUE(shown) << "the price reads";
           price = *shown;
           money = g_MainNpc.m_nMoney;
           ASSERT_LE(price, money) << "a new player's money pays for it";
           p.Click(kShopBuy);
         });
  p.Then("the tool bought", [&] { return Top<CShopDialog>() && g_MainNpc.m_nMoney != money; },
         [&] { EXPECT_EQ(g_MainNpc.m_nMoney, money - price); });
  Play();
}

// A card bought at the shop (with money enough): the screen that shows the card the
// player got (here one he had: the two mixed into one) names it on its plate, whole.
TEST_F(WorldWordsRun, ACardBoughtIsNamedWholeOnItsPlate) {
  Start([](C_BaseWnd* top) {
    return dynamic_cast<CShopDialog*>(top) != nullptr || dynamic_cast<C_CardAppear_UI*>(top) != nullptr;
  });
  OnTheNewBoard([this] {
    g_MainNpc.m_nMoney = kCardMoney;
    Throw(kShopThrow);
  });
  ScriptedPlayer& p = m_Player;
  p.Then("the shop's cards",
         [&p] {
           const CShopDialog* shop = Top<CShopDialog>();
           return shop && shop->HasArrived() && shop->GetTab() == CShopDialog::TAB_CARDS && shop->GetSelected() >= 0 &&
                  p.TopAge() >= 4;
         },
         [&p] { p.Click(kShopBuy); });
  p.Then("the new card",
         [] { return Top<C_CardAppear_UI>() && Top<C_CardAppear_UI>()->GetProgress() >= C_CardAppear_UI::kInputProgress; },
         [&p] {
           C_CardAppear_UI& card = *Top<C_CardAppear_UI>();
           EXPECT_TRUE(support::FindLabelText(card.Caption())) << card.Caption().GetText() << " shows whole";
           p.Click(POINT{400, 300});
         });
  p.Then("the shop again", [&p] { return Top<CShopDialog>() && p.TopAge() >= 2; });
  Play();
}

// The new game's panel: its down arrow goes through the star signs, each a sign of
// the zodiac shown whole in its box, twelve in all; beside them the blood type shows
// whole, its letters as tall as the capitals of the texts around (at least 9 rows of
// ink, where a face drawn at the 12 pixels asked would give 7). No sign touches the
// arrows beside it.
TEST_F(WorldWordsRun, TheNewGamesChoicesReadWhole) {
  Start([](C_BaseWnd*) { return false; });
  ScriptedPlayer& p = m_Player;
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; },
         [&p] { p.Click(support::WindowMiddle(Top<C_First_UI>()->m_aMenuButton[0])); });
  std::set<std::string> signs;
  int settled = 0, last = -1;
  for (int i = 0; i < 12; ++i)
    p.Then("a star sign",
           [&settled, &last] {
             const C_First_UI* title = Top<C_First_UI>();
             if (!title || title->m_nPanel != C_First_UI::PANEL_NEWGAME || !title->m_StartButton.IsVisible() ||
                 title->m_nSecondChoice == last)
               return false;
             return ++settled > 60;
           },
           [&] {
             C_First_UI& title = *Top<C_First_UI>();
             const std::string sign = title.m_SecondChoiceLabel.GetText();
             const std::optional<RECT> shown = support::FindLabelText(title.m_SecondChoiceLabel);
             EXPECT_TRUE(shown) << sign << " shows whole";
             // Clear of the arrows that step through the signs, beside it.
             for (const int arrow : {2, 3}) {
               const RECT a = support::ShownRect(title.m_aArrow[arrow]);
               if (shown && a.top < shown->bottom && a.bottom > shown->top)
                 EXPECT_GE(a.left - shown->right, 2) << sign << " beside arrow " << arrow;
             }
             EXPECT_TRUE(kZodiac.count(sign)) << sign << " is a sign of the zodiac";
             const std::optional<RECT> blood = support::FindLabelText(title.m_BloodTypeLabel);
             EXPECT_TRUE(blood) << title.m_BloodTypeLabel.GetText() << " shows whole";
             if (blood) EXPECT_GE(blood->bottom - blood->top, 9) << "the blood type's letters";
             signs.insert(sign);
             last = title.m_nSecondChoice;
             settled = 0;
             p.Click(support::WindowMiddle(title.m_aArrow[3]));
           });
  Play();
  EXPECT_EQ(signs.size(), 12u);
}

// The title's exit panel: its two buttons say what they do and stand apart, so that
// neither reads as part of the other; its back button returns to the title.
TEST_F(WorldWordsRun, TheExitPanelsButtonsStandApart) {
  Start([](C_BaseWnd*) { return false; });
  ScriptedPlayer& p = m_Player;
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; },
         [&p] { p.Click(support::WindowMiddle(Top<C_First_UI>()->m_aMenuButton[3])); });
  p.Then("the exit panel",
         [&p] {
           const C_First_UI* title = Top<C_First_UI>();
           return title && title->m_nPanel == C_First_UI::PANEL_EXIT && title->m_ExitBack.IsVisible() && p.TopAge() >= 2;
         },
         [&p] {
           C_First_UI& title = *Top<C_First_UI>();
           const RECT yes = support::ShownRect(title.m_ExitConfirm), back = support::ShownRect(title.m_ExitBack);
           EXPECT_TRUE(support::FindCaption(yes, "Yes"));
           EXPECT_TRUE(support::FindCaption(back, "Back"));
           EXPECT_GE(back.left - yes.right, 6) << "the room between the buttons";
           p.Click(support::WindowMiddle(title.m_ExitBack));
         });
  p.Then("the title again", [] { return Top<C_First_UI>() && Top<C_First_UI>()->m_nPanel != C_First_UI::PANEL_EXIT; });
  Play();
}

// The exchange of attributes that a caught spirit brings at the end of a walk: each
// row's target attribute, whichever the player turns to, is named whole in its box
// by the status bar's name for it, clear of the spinner beside it; left of the row, the attribute it takes from by the status
// bar's name; over each column of numbers, a heading that says what they count; the
// convert button's word clear of its edges.
TEST_F(WorldWordsRun, TheAttributeExchangeNamesTheAttributesWhole) {
  Start([](C_BaseWnd* top) { return dynamic_cast<CConvertPropertyDlg*>(top) != nullptr; });
  OnTheNewBoard([this] {
    // The spirit caught, as a catch puts it among the player's spirits.
    g_MainNpc.m_aPriest.push_back(PRIESTFUNC{kExchangeSpirit, PriestJingShen, 1, 0});
    Throw(kPlainThrow);
  });
  ScriptedPlayer& p = m_Player;
  p.Then("the exchange", [&p] { return Top<CConvertPropertyDlg>() && p.TopAge() >= 4; }, [] {
    CConvertPropertyDlg& exchange = *Top<CConvertPropertyDlg>();
    for (int i = 0; i < CConvertPropertyDlg::kRows; ++i) {
      CConvertPropertyDlg::Row& row = exchange.m_aRow[i];
      const RECT source = support::ShownRect(row.source);
      const std::string from = fixtures::kBoardStatusLabels[i].text;
      EXPECT_TRUE(support::FindCaption(RECT{source.left - 62, source.top - 4, source.left, source.bottom + 6}, from))
          << "row " << i << " takes from " << from;
    }
    // Each column's heading, over the first row.
    CConvertPropertyDlg::Row& first = exchange.m_aRow[0];
    const std::pair<C_DXStaticText*, const char*> columns[] = {
        {&first.source, "Have"}, {&first.cost, "Pay"}, {&first.name, "Into"}, {&first.gain, "Gain"}};
    for (const auto& [column, heading] : columns) {
      const RECT r = support::ShownRect(*column);
      EXPECT_TRUE(support::FindCaption(RECT{r.left - 12, r.top - 20, r.right + 12, r.top - 1}, heading)) << heading;
    }
    const RECT button = support::ShownRect(exchange.m_btnConvert);
    const std::optional<RECT> word = support::FindCaption(button, "Convert");
    ASSERT_TRUE(word) << "the convert button's word";
    EXPECT_GE(word->left - button.left, 2) << "left of the word";
    EXPECT_GE(button.right - word->right, 2) << "right of the word";
  });
  // Each row turns through its three targets; each name is read after each turn.
  for (int turn = 0; turn < 3; ++turn) {
    auto frames = std::make_shared<int>(0);
    p.Then("the exchange's targets, turn " + std::to_string(turn),
           [frames] { return Top<CConvertPropertyDlg>() && ++*frames >= 3; },
           [&p] {
             CConvertPropertyDlg& exchange = *Top<CConvertPropertyDlg>();
             for (CConvertPropertyDlg::Row& row : exchange.m_aRow) {
               const std::string name = row.name.GetText();
               EXPECT_TRUE(StatusName(name)) << name << " as the status bar names it";
               const std::optional<RECT> word = support::FindLabelText(row.name);
               EXPECT_TRUE(word) << name << " shows whole";
               if (word)
                 EXPECT_GE(support::ShownRect(row.nextTarget).left - word->right, 2) << name << " clear of its spinner";
               p.Click(support::WindowMiddle(row.nextTarget));
             }
           });
  }
  p.Then("the exchange after the turns", [] { return Top<CConvertPropertyDlg>() != nullptr; },
         [&p] { p.Click(support::WindowMiddle(Top<CConvertPropertyDlg>()->m_btnExit)); });
  p.Then("the board again", [&p] { return BoardWaits() && p.TopAge() >= 2; });
  Play();
}

}  // namespace world_words
