// The badge sale pad: typed counts never pass the badges held, the keys that type
// digits, a sale and the money's limit, and its buttons and Escape in a run.
#include <gtest/gtest.h>

#include "HeroineTestUtil.h"
#include "screens/activity/SaleArming.h"

namespace {

using screentest::ClickAt;
using screentest::KeyPress;

class BadgePad : public heroinetest::HeroineWorld {
 protected:
  void Command(CDXSaleArming& pad, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    pad.OnCommand(&w, &l);
  }
  void Keys(CDXSaleArming& pad, std::initializer_list<UINT> keys) {
    for (UINT key : keys) {
      UINT k = key, repeat = 0, flags = 0;
      pad.OnKeyDown(&k, &repeat, &flags);
    }
  }
  static POINT Centre(C_DXButton& b) { return POINT{b.GetX() + b.m_nWidth / 2, b.GetY() + b.m_nHeight / 2}; }
};

// Typed digits and max stop at the badges held; the amount is always ten a badge.
TEST_F(BadgePad, TheCountStopsAtTheBadgesHeld) {
  g_MainNpc.m_nExtraParam = 35;
  CDXSaleArming pad;
  ASSERT_EQ(pad.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(pad.GetX(), 329);
  EXPECT_EQ(pad.GetY(), 118);
  Command(pad, 4);
  EXPECT_EQ(pad.GetCount(), 4);
  Command(pad, 7);
  EXPECT_EQ(pad.GetCount(), 35) << "47 is more than is held";
  EXPECT_EQ(pad.GetAmount(), 350);
  EXPECT_EQ(pad.GetCountDisplay().GetNumber(), 35);
  EXPECT_EQ(pad.GetAmountDisplay().GetNumber(), 350);
  Command(pad, CDXSaleArming::ID_CLEAR);
  EXPECT_EQ(pad.GetCount(), 0);
  Command(pad, CDXSaleArming::ID_MAX);
  EXPECT_EQ(pad.GetCount(), 35);
  pad.Show(TRUE);
  EXPECT_EQ(pad.GetCount(), 0) << "showing starts again";
}

// The main row and the keypad type digits, both zero keys among them.
TEST_F(BadgePad, BothRowsOfDigitKeysType) {
  g_MainNpc.m_nExtraParam = 9999999;
  struct Case {
    std::initializer_list<UINT> keys;
    int count;
  };
  const Case cases[] = {
      {{2, 11, 82}, 100},         {{71, 72, 73}, 789}, {{75, 76, 77}, 456},
      {{79, 80, 81}, 123},        {{10, 3}, 92},       {{57, 30}, 0},  // other keys do nothing
  };
  for (const Case& c : cases) {
    CDXSaleArming pad;
    pad.Create(0, &screen, 0, 0);
    Keys(pad, c.keys);
    EXPECT_EQ(pad.GetCount(), c.count) << *c.keys.begin();
  }
}

// Enter sells: the badges fall, the money rises (stopping at its limit, the badges
// still taken), and the count starts again; with a count of 0 nothing changes.
TEST_F(BadgePad, ASaleTakesTheBadgesEvenPastTheMoneysLimit) {
  g_MainNpc.m_nExtraParam = 35;
  g_MainNpc.SetMoney(100);
  CDXSaleArming pad;
  pad.Create(0, &screen, 0, 0);
  Keys(pad, {28});
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 35);
  EXPECT_EQ(g_MainNpc.GetMoney(), 100);
  Keys(pad, {3, 11, 156});
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 15);
  EXPECT_EQ(g_MainNpc.GetMoney(), 300);
  EXPECT_EQ(pad.GetCount(), 0);
  EXPECT_EQ(pad.GetBadgeDisplay().GetNumber(), 15);
  EXPECT_EQ(pad.GetMoneyDisplay().GetNumber(), 300);
  g_MainNpc.SetMoney(9999990);
  Keys(pad, {6, 28});
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 10);
  EXPECT_EQ(g_MainNpc.GetMoney(), 9999999);
}

// Clear, enter and max stand apart and answer their clicks; Escape ends the pad.
TEST_F(BadgePad, ItsButtonsStandApartAndEscapeClosesIt) {
  g_MainNpc.m_nExtraParam = 12;
  CDXSaleArming pad;
  pad.Create(0, &screen, 0, 0);
  C_DXButton& clear = pad.GetButton(CDXSaleArming::ID_CLEAR);
  C_DXButton& enter = pad.GetButton(CDXSaleArming::ID_ENTER);
  C_DXButton& max = pad.GetButton(CDXSaleArming::ID_MAX);
  std::vector<C_BaseWnd*> buttons = {&clear, &enter, &max};
  for (int d = 0; d < 10; ++d) buttons.push_back(&pad.GetDigitButton(d));
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      RECT overlap;
      EXPECT_FALSE(IntersectRect(&overlap, buttons[i]->GetRect(), buttons[j]->GetRect())) << i << " and " << j;
    }
  std::vector<int> counts;
  EXPECT_EQ(RunModal(pad,
                     {ClickAt(Centre(pad.GetDigitButton(5))), ClickAt(Centre(clear)), ClickAt(Centre(max)),
                      ClickAt(Centre(enter)), KeyPress(1)},
                     {}, [&](std::size_t) { counts.push_back(pad.GetCount()); }),
            0);
  EXPECT_EQ(counts, (std::vector<int>{5, 0, 12, 0}));
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 0);
  EXPECT_EQ(g_MainNpc.GetMoney(), 120);
}

}  // namespace
