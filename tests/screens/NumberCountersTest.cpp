// The number-entry counters run modally with scripted keys and clicks: typed
// quantities stop at the limit, the derived value follows the price or the rate,
// every way of cancelling ends with 0, and the sale counter sells and stays open.
#include <gtest/gtest.h>

#include <new>

#include "support/ScreenWorld.h"
#include "screens/common/TradeNumberDialog.h"
#include "data/MainNpcData.h"
#include "fixtures/ShellWidgetsArt.h"

namespace {

using screentest::Action;
using screentest::ClickAt;
using screentest::KeyPress;
using screentest::RightClick;

POINT CounterCentre(C_BaseWnd& w) { return POINT{w.GetX() + w.m_nWidth / 2, w.GetY() + w.m_nHeight / 2}; }

class NumberCounters : public screentest::ScreenWorld {
 protected:
  NumberCounters() : ScreenWorld(false) {
    fixtures::WriteCounterArt(folder.Path().string());
    C_DXButton::SetKeyPressTime(10);
    ResetPlayer();
  }
  ~NumberCounters() override {
    C_DXButton::SetKeyPressTime(200);
    ResetPlayer();
  }
  static void ResetPlayer() {
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
  }
  // Runs the counter with the actions, noting the quantity and the shown numbers
  // after each.
  int Run(CDXTradeNumberDialog& counter, std::vector<Action> actions) {
    counts.clear();
    shown.clear();
    return RunModal(counter, std::move(actions), {}, [&](std::size_t) {
      counts.push_back(counter.m_nCount);
      shown.push_back(counter.m_numTotal.GetNumber());
    });
  }
  std::vector<int> counts, shown;
};

// Limit 50: 7 then 3 gives 50, a further digit keeps 50; clear, then 4 and 5
// give 45, which at 120 each shows 5400; confirm ends with 45.
TEST_F(NumberCounters, TypedDigitsStopAtTheLimitAndConfirmEndsWithTheQuantity) {
  CDXTradeNumberDialog counter;
  counter.m_nPrice = 120;
  counter.m_nLimit = 50;
  ASSERT_EQ(counter.Create(0, &screen, 5, 5), 1);
  EXPECT_EQ(counter.GetX(), 299);
  EXPECT_EQ(counter.GetY(), 152);
  EXPECT_EQ(counter.m_rcFrame, (RECT{299, 152, 498, 462}));
  EXPECT_EQ(Run(counter, {KeyPress(8), KeyPress(4), KeyPress(2), KeyPress(46), KeyPress(5),
                                  KeyPress(76), KeyPress(28)}),
            45);
  EXPECT_EQ(counts, (std::vector<int>{7, 50, 50, 0, 4, 45}));
  EXPECT_EQ(shown, (std::vector<int>{840, 6000, 6000, 0, 480, 5400}));
  EXPECT_EQ(counter.m_numCount.GetNumber(), 45);
  EXPECT_EQ(counter.m_nLimit, 45);
}

// Escape, the cancel button and a right-button release each end with 0 and leave
// 0 in the limit; so does confirming a quantity of 0; the maximum button and
// the digit buttons answer clicks.
TEST_F(NumberCounters, EveryWayOfCancellingEndsWithZero) {
  enum Way { ESCAPE, CANCEL_BUTTON, RIGHT_BUTTON, CONFIRM_NOTHING };
  for (Way way : {ESCAPE, CANCEL_BUTTON, RIGHT_BUTTON, CONFIRM_NOTHING}) {
    CDXTradeNumberDialog counter;
    counter.m_nPrice = 3;
    counter.m_nLimit = 20;
    ASSERT_EQ(counter.Create(0, &screen, 0, 0), 1);
    std::vector<Action> actions = {ClickAt(CounterCentre(counter.m_btnMax)),
                                   ClickAt(CounterCentre(counter.m_btnDigit[4]))};
    switch (way) {
      case ESCAPE: actions.push_back(KeyPress(1)); break;
      case CANCEL_BUTTON: actions.push_back(ClickAt(CounterCentre(counter.m_btnCancel))); break;
      case RIGHT_BUTTON: actions.push_back(RightClick()); break;
      case CONFIRM_NOTHING:
        actions.push_back(KeyPress(46));
        actions.push_back(KeyPress(156));
        break;
    }
    EXPECT_EQ(Run(counter, actions), 0) << way;
    EXPECT_EQ(counter.m_nLimit, 0) << way;
    ASSERT_GE(counts.size(), 2u) << way;
    EXPECT_EQ(counts[0], 20) << way;
    EXPECT_EQ(counts[1], 20) << way << ": 204 is more than the limit";
    EXPECT_EQ(shown[1], 60) << way;
  }
}

// Rates 2/3 and 1.5: the second number is the product truncated toward zero and
// stands above the quantity.
TEST_F(NumberCounters, TheExchangeCounterMultipliesByItsRate) {
  struct Case {
    float rate;
    int key, count, shown;
  };
  const Case cases[] = {{2.0f / 3.0f, 10, 9, 6}, {1.5f, 4, 3, 4}};
  for (const Case& c : cases) {
    CChangeParamDlg counter;
    counter.m_fRate = c.rate;
    counter.m_nLimit = 99;
    ASSERT_EQ(counter.Create(0, &screen, 0, 0), 1);
    EXPECT_EQ(Run(counter, {KeyPress(c.key), KeyPress(28)}), c.count);
    EXPECT_EQ(shown.front(), c.shown) << c.rate;
    EXPECT_EQ(counter.m_numCount.GetY(), 205);
    EXPECT_EQ(counter.m_numTotal.GetY(), 225);
  }
}

// Stock 5 and 10000 money: 9 gives 5, confirming sells them for 15000 and the
// counter stays open with a limit of 0 until its return button ends it with 0.
TEST_F(NumberCounters, TheSaleCounterSellsAndStaysOpen) {
  g_MainNpc.m_nExtraParam = 5;
  g_MainNpc.SetMoney(10000);
  CSaleArmingDlg counter;
  counter.m_nHomeX = 299;
  counter.m_nHomeY = 152;
  ASSERT_EQ(counter.Create(0, &screen, 0, 0), 1);
  EXPECT_FALSE(counter.m_btnCancel.IsVisible());
  EXPECT_EQ(counter.m_numStock.GetNumber(), 5);
  EXPECT_EQ(counter.m_btnDigit[0].GetX(), 299 + 6 + 36);
  std::vector<int> stock, limits;
  EXPECT_EQ(RunModal(counter, {KeyPress(10), KeyPress(28), KeyPress(1), ClickAt(CounterCentre(counter.m_btnReturn))},
                     {},
                     [&](std::size_t) {
                       counts.push_back(counter.m_nCount);
                       stock.push_back(g_MainNpc.m_nExtraParam);
                       limits.push_back(counter.m_nLimit);
                     }),
            0);
  EXPECT_EQ(counts, (std::vector<int>{5, 0, 0}));
  EXPECT_EQ(stock, (std::vector<int>{5, 0, 0}));
  EXPECT_EQ(limits, (std::vector<int>{5, 0, 0})) << "Escape sells nothing and leaves the counter open";
  EXPECT_EQ(g_MainNpc.GetMoney(), 15000);
  EXPECT_EQ(counter.m_numMoney.GetNumber(), 15000);
  EXPECT_EQ(counter.m_numStock.GetNumber(), 0);
}

// The border band drags the counter; the keypad and the drag area go with it.
TEST_F(NumberCounters, TheBorderBandDragsTheCounter) {
  CDXTradeNumberDialog counter;
  counter.m_nLimit = 9;
  ASSERT_EQ(counter.Create(0, &screen, 0, 0), 1);
  int x = 0;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &counter) return;
    if (age == 1) devices.Move(305, 160);
    if (age == 3) devices.Press();
    if (age == 5) devices.Move(405, 180);
    if (age == 7) devices.Release();
    if (age == 9) devices.Move(500, 500);
    if (age == 11) x = counter.GetX();
    if (age == 12) counter.EndDialog(3);
  };
  EXPECT_EQ(counter.DoModal(), 3);
  m_Script = nullptr;
  EXPECT_EQ(x, 399);
  EXPECT_EQ(counter.GetY(), 172);
  EXPECT_EQ(counter.m_btnDigit[1].GetX(), 399 + 36);
  EXPECT_EQ(counter.m_rcInner, (RECT{418, 186, 582, 469}));
  EXPECT_FALSE(counter.m_bDragging);
}

}  // namespace
