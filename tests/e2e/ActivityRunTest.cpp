// The shop and the exam end to end: the real program started headless on the test
// world with virtual time, played by a scripted player with the mouse. A new game's
// seeded first throw lands on a shop square, where a tool is bought and the next
// one refused for want of money; and at the end of the second school stage the
// board's careers set the exam, which is answered to its result.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/TestWorld.h"
#include "map/FSGroup.h"
#include "map/ZRMap.h"
#include "platform/KeyCodes.h"
#include "screens/activity/ShopDialog.h"
#include "screens/activity/TestDlg.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// The first throws: onto a shop square; onto a plain square and from there onto
// the next (the piece keeps its way round the ring).
constexpr int kShopThrow = 4;
constexpr int kPlainThrows[2] = {2, 1};
// The seed of every frame before the board is made: the new game draws the shop's
// tool table, which with it offers two tools on the shop square (the dearer one
// selected first).
constexpr unsigned kActivityRunStartSeed = 1;
// Money for one tool of the shop's first row (250 to 330), not for two.
constexpr int kShopMoney = 400;
// The shop's buttons, a little inside their top-left corners.
constexpr POINT kShopToolTab{564 + 8, 273 + 2};
constexpr POINT kShopBuy{478 + 8, 351 + 2};
constexpr POINT kShopExit{683 + 8, 171 + 2};
constexpr POINT kShopSellTab{564 + 8, 322 + 2};
// The exam: right answers until this many, then wrong ones.
constexpr int kExamRight = 6;

// How many of a tool the player's tool bag holds.
int ToolsInTheBag(int tool) {
  const CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND0];
  for (int e = 0; e < bag.m_nCount && e < CUnitBag::MAX_ENTRIES; ++e)
    if (bag.m_aEntry[e].m_nId == tool) return bag.m_aEntry[e].m_nCount;
  return 0;
}

class ActivityRun : public support::WorldRun {
 protected:
  ActivityRun() {
    RunUntilClosed();
  }

  // Starts the run with the player's pump hook. Before the board, until the die is
  // thrown and while the piece walks, each frame seeds the generator: the frames'
  // count follows the pictures' background loading, and what else draws numbers in
  // them leaves alone the new game's draws, the throw and those of the square the
  // piece stops on (the shop's offers), which are the same every run.
  void Start() {
    PlayOptions o;
    o.startSeed = kActivityRunStartSeed;
    o.seedWhileWalking = true;
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
  }

  // The standing rules (support::ClosePopups) and the title's new game.
  void StandingRules(std::function<bool(C_BaseWnd*)> underTest) {
    ScriptedPlayer& p = m_Player;
    support::ClosePopups(p, std::move(underTest));
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  }

  ScriptedPlayer m_Player;
};

// A new game; the seeded throw of four walks the piece onto a shop square and the
// shop slides in. On its tool tab (its button clicked) the selected tool is bought
// with the buy button: the money goes down by its price and the bag holds one
// more; the next tool costs more than is left, and the buy button is refused with
// a message, leaving money and bag. The sell tab's words read on its page. The exit
// button slides the shop out, and the turn ends on the board with the purchase kept.
TEST_F(ActivityRun, AToolIsBoughtOnTheShopSquareAndTheNextRefused) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  StandingRules([](C_BaseWnd* top) { return dynamic_cast<CShopDialog*>(top) != nullptr; });

  p.Then("the board", [] { return BoardWaits() && g_MainNpc.m_nBout == 0; }, [this] {
    g_MainNpc.m_nMoney = kShopMoney;
    Throw(kShopThrow);
  });
  int money = -1, tool = -1, price = -1, slot = -1, owned = -1;
  const auto arrived = [&p] { return Top<CShopDialog>() && Top<CShopDialog>()->HasArrived() && p.TopAge() >= 2; };
  p.Then("the shop, arrived", arrived, [&] {
    const int square = support::PieceSquare();
    EXPECT_TRUE(square == fixtures::kTestWorldShopSquares[0] || square == fixtures::kTestWorldShopSquares[1]) << square;
    EXPECT_EQ(Top<CShopDialog>()->GetTab(), CShopDialog::TAB_CARDS) << "the card tab shows first";
    for (const CShopDialog::stBuyCard& card : Top<CShopDialog>()->m_aBuyCardSlot)
      if (card.m_bUsed && card.label.IsVisible())
        EXPECT_GE(support::TextContrast(card.label), 4.5) << "a card's kind: " << card.label.GetText();
    money = g_MainNpc.m_nMoney;
    p.Click(kShopToolTab);
  });
  p.Then("the tool tab", [] { return Top<CShopDialog>() && Top<CShopDialog>()->GetTab() == CShopDialog::TAB_TOOLS; },
         [&] {
           CShopDialog& shop = *Top<CShopDialog>();
           slot = shop.GetSelected();
           ASSERT_GE(slot, 0) << "a tool is offered";
           tool = shop.m_aBuyToolData[slot].m_nIndex;
           price = shop.ToolPrice(tool);
           EXPECT_EQ(shop.ShownPrice(), price);
           for (const auto& offer : shop.m_aBuyToolData)
             if (offer.m_bUsed && offer.label.IsVisible())
               EXPECT_GE(support::TextContrast(offer.label), 4.5) << "a tool's kind: " << offer.label.GetText();
           ASSERT_GT(price, 0);
           ASSERT_LE(price, money);
           owned = ToolsInTheBag(tool);
           p.Click(kShopBuy);
         });
  int left = -1, next = -1, shown = -1, bought = -1;
  p.Then("the tool bought", [&] { return Top<CShopDialog>() && !Top<CShopDialog>()->m_aBuyToolData[slot].m_bUsed; },
         [&] {
           CShopDialog& shop = *Top<CShopDialog>();
           left = g_MainNpc.m_nMoney;
           EXPECT_EQ(left, money - price);
           bought = ToolsInTheBag(tool);
           EXPECT_EQ(bought, owned + 1);
           next = shop.GetSelected();
           ASSERT_GE(next, 0) << "a second tool is offered";
           ASSERT_GT(shop.ToolPrice(shop.m_aBuyToolData[next].m_nIndex), left);
           owned = ToolsInTheBag(shop.m_aBuyToolData[next].m_nIndex);
           shown = static_cast<int>(ShownMessages().size());
           p.Click(kShopBuy);
         });
  p.Then("the refusal closed",
         [&] { return Top<CShopDialog>() && static_cast<int>(ShownMessages().size()) == shown + 1; }, [&] {
           CShopDialog& shop = *Top<CShopDialog>();
           const ShownMessage& box = ShownMessages().back();
           EXPECT_EQ(box.x, (800 - 308) / 2);
           EXPECT_EQ(box.y, (600 - 162) / 2);
           EXPECT_EQ(g_MainNpc.m_nMoney, left);
           EXPECT_EQ(ToolsInTheBag(shop.m_aBuyToolData[next].m_nIndex), owned);
           EXPECT_TRUE(shop.m_aBuyToolData[next].m_bUsed);
           p.Click(kShopSellTab);
         });
  // The sell tab: the clerk's words and each card's kind read on the page.
  p.Then("the sell tab",
         [&p] { return Top<CShopDialog>() && Top<CShopDialog>()->GetTab() == CShopDialog::TAB_SELL && p.TopAge() >= 4; },
         [&p] {
           CShopDialog& shop = *Top<CShopDialog>();
           EXPECT_FALSE(shop.DescriptionText().empty());
           EXPECT_GE(support::TextContrast(shop.DescriptionLabel()), 4.5) << shop.DescriptionText();
           for (const CShopDialog::stSaleCard& card : shop.m_aSaleCardSlot)
             if (card.m_bUsed && card.label.IsVisible())
               EXPECT_GE(support::TextContrast(card.label), 4.5) << card.label.GetText();
           p.Click(kShopExit);
         });
  p.Then("the board after the shop", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; }, [&] {
    EXPECT_EQ(g_MainNpc.m_nMoney, left);
    EXPECT_EQ(ToolsInTheBag(tool), bought) << "the bought tool stays";
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

// A new player a turn before the end of the first school stage: the seeded throw
// ends it and the board puts him in work 1, the second stage, which in the test
// world lasts a turn. The next throw ends that; the stage notice shows and the
// exam follows. Each question is answered with the mouse on an answer, right for
// the first six and wrong after; a second click while the first tick plays counts
// nothing. The result scene says passed, with 60 on the score digits, and the
// exam's pass puts the player in work 2.
TEST_F(ActivityRun, TheExamAtTheEndOfTheSecondStageIsAnsweredToItsPass) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  StandingRules([](C_BaseWnd* top) {
    return dynamic_cast<CTestDlg*>(top) != nullptr || dynamic_cast<CTestResult*>(top) != nullptr;
  });

  int stage2 = -1, examTurn = -1;
  p.Then("the board", [] { return BoardWaits() && g_MainNpc.m_nBout == 0; }, [&, this] {
    // A stage ends at the turn the next work's record names.
    stage2 = g_ZR5Data.m_apWork.at(1)->m_anRequire[0][5];
    examTurn = g_ZR5Data.m_apWork.at(2)->m_anRequire[0][5];
    ASSERT_GT(stage2, 1);
    ASSERT_EQ(examTurn, stage2 + 1);
    g_MainNpc.m_nBout = stage2 - 1;
    Throw(kPlainThrows[0]);
  });
  // The first stage's end puts the player in work 1.
  p.Then("the second stage", [&] { return BoardWaits() && g_MainNpc.m_nBout == stage2 && g_MainNpc.GetIndex() == 1; },
         [this] { Throw(kPlainThrows[1]); });
  CTestDlg* exam = nullptr;
  POINT first{};
  const auto answer = [&](bool right) {
    const POINT at = support::ExamAnswerPoint(*exam, right);
    p.Click(at);
    return at;
  };
  const auto asked = [&exam](int n) {
    return [&exam, n] {
      exam = Top<CTestDlg>();
      return exam && exam->IsAwaiting() && exam->GetAsked() == n;
    };
  };
  p.Then("question 1", asked(1), [&] {
    EXPECT_EQ(exam->GetProgressText().GetText(), "1/10");
    EXPECT_GE(support::TextContrast(exam->GetProgressText()), 4.5) << "the exam's header";
    first = answer(true);
  });
  p.Then("the tick of question 1", [&exam] { return Top<CTestDlg>() == exam && !exam->IsAwaiting(); }, [&] {
    EXPECT_EQ(exam->GetRight(), 1);
    p.Click(first);
  });
  for (int n = 2; n <= 10; ++n)
    p.Then("question " + std::to_string(n), asked(n), [&, n] {
      if (n == 2) EXPECT_EQ(exam->GetRight(), 1) << "the second click counted nothing";
      answer(n <= kExamRight);
    });
  int result = -1, right = -1;
  std::vector<std::string> digits;
  p.Then("the result scene", [] { return Top<CTestResult>() != nullptr; }, [&] {
    result = Top<CTestResult>()->GetResultShown();
    right = exam->GetRight();
    EXPECT_TRUE(exam->IsFinished());
    for (int i = 0; i < 3; ++i) digits.push_back(exam->GetScoreDigit(i));
  });
  p.Then("the board after the exam", [] { return BoardWaits() && g_MainNpc.GetIndex() == 2; }, [&] {
    EXPECT_EQ(g_MainNpc.m_nBout, examTurn);
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(result, 0) << "passed";
  EXPECT_EQ(right, kExamRight);
  EXPECT_EQ(digits, (std::vector<std::string>{"", "6.bmp", "0.bmp"}));
  // Every picture of the exam and its result scene was there.
  for (const std::string& line : support::FileFailures(RunLog()))
    EXPECT_EQ(line.find("examination_grid"), std::string::npos) << line;
}

}  // namespace
