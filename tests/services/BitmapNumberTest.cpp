// Numbers drawn from a strip of ten digit cells: the drawn width, the alignment
// in the window, where each digit lands, the values that are ignored, and the
// counting number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/BitmapNumber.h"
#include "support/DataTestSupport.h"
#include "engine/DirtyRect.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/GameTables.h"
#include "support/HeadlessDriver.h"

namespace {

// Digit d's cell is filled with this colour (its first column a separator in the
// key colour, so that each cell's extent shows).
COLORREF DigitColour(int d) { return RGB(20 * d + 30, 200 - 15 * d, 7 * d); }
constexpr COLORREF kKey = RGB(255, 0, 255);

// A strip `width` wide (cells of (width + 1) / 10) and 4 high.
fixtures::Bytes Strip(int width) {
  const int cell = (width + 1) / 10;
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(x % cell == 0 ? kKey : DigitColour(std::min(x / cell, 9)));
  return fixtures::BmpDirect(width, 4, 24, pixels);
}

class BitmapNumber : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::WriteHostFile(m_Dir.Host("strip60.bmp"), Strip(60));
    fixtures::WriteHostFile(m_Dir.Host("strip59.bmp"), Strip(59));
  }
  // The digit drawn at column x of the surface's row y (1 unless given), -1 for none.
  int DigitAt(plat::Surface& s, int x, int y = 1) {
    const std::uint16_t p = s.Row(y)[x];
    for (int d = 0; d < 10; ++d)
      if (p == s.Format().FromColor(DigitColour(d))) return d;
    return -1;
  }

  datatest::ScratchDir m_Dir;
  support::HeadlessDriver m_Driver;
};

TEST_F(BitmapNumber, DigitsLandByTheDrawnWidthAndTheAlignment) {
  CBitmapNumber n;
  EXPECT_EQ(n.GetAlign(), 5);
  n.SetNumber(0);  // already 0: nothing changes
  EXPECT_EQ(n.GetDrawWidth(), 0);
  ASSERT_TRUE(n.LoadDigits("strip60.bmp"));
  EXPECT_TRUE(n.m_bCreated);
  EXPECT_EQ(n.GetDrawWidth(), 1 + 61 / 10) << "the strip's load measures the shown 0";

  n.SetNumber(1234);
  EXPECT_EQ(n.GetDrawWidth(), 4 + 4 * 61 / 10);
  n.SetNumber(-5);
  EXPECT_EQ(n.GetNumber(), 1234) << "a negative value is ignored";
  n.SetSize(100, 10);

  // Right-aligned in a window 100 wide at x = 0: cells of 6 pixels, each digit
  // one pixel apart, the ones at 93; vertically centred in 10 rows: row 3.
  const struct {
    int align;
    int ones;  // where the ones digit's cell starts
    int top;
  } cases[] = {{CBitmapNumber::ALIGN_RIGHT, 93, 0},
               {CBitmapNumber::ALIGN_HCENTER, 36 + 21, 0},
               {0, 21, 0},
               {CBitmapNumber::ALIGN_RIGHT | CBitmapNumber::ALIGN_VCENTER, 93, 3},
               {CBitmapNumber::ALIGN_BOTTOM, 21, 6}};
  for (const auto& c : cases) {
    plat::Surface s(120, 12);
    plat::Fill(s, nullptr, 0);
    n.SetAlign(c.align);
    n.DrawTo(&s, 0, 0);
    const int first = c.ones - 3 * 7;
    const int row = c.top + 1;
    EXPECT_EQ((std::vector<int>{DigitAt(s, first + 1, row), DigitAt(s, first + 8, row), DigitAt(s, first + 15, row),
                                DigitAt(s, first + 22, row)}),
              (std::vector<int>{1, 2, 3, 4}))
        << c.align;
    EXPECT_EQ(DigitAt(s, c.ones + 6, row), -1) << "nothing beyond the ones' cell";
    EXPECT_NE(s.Row(c.top)[c.ones + 2], 0) << c.align;
    if (c.top > 0) {
      EXPECT_EQ(s.Row(c.top - 1)[c.ones + 2], 0) << c.align;
    }
  }

  // The value 0 draws one "0"; a window without a size aligns nothing.
  CBitmapNumber zero;
  ASSERT_TRUE(zero.LoadDigits("strip59.bmp"));
  plat::Surface s(20, 6);
  plat::Fill(s, nullptr, 0);
  zero.SetAlign(CBitmapNumber::ALIGN_RIGHT | CBitmapNumber::ALIGN_VCENTER);
  zero.DrawTo(&s, 2, 0);
  EXPECT_EQ(DigitAt(s, 3), 0);
  EXPECT_EQ(DigitAt(s, 9), -1);
}

TEST_F(BitmapNumber, OnlyALoadedVisibleNumberDrawsInTheDirtyPart) {
  CBitmapNumber n;
  n.SetNumber(7);
  n.MoveTo(10, 10, FALSE);
  plat::Surface& back = m_Driver.BackBuffer();
  plat::Fill(back, nullptr, 0);
  g_rcDirty = g_rcScreen;
  n.Draw();
  EXPECT_EQ(back.Row(11)[10 + 1], 0) << "no strip: nothing drawn";
  EXPECT_FALSE(n.LoadDigits("missing.bmp"));
  ASSERT_TRUE(n.LoadDigits("strip60.bmp"));
  n.SetAlign(0);
  n.Show(FALSE);
  n.Draw();
  EXPECT_EQ(back.Row(11)[10 + 1], 0) << "hidden";
  n.Show(TRUE);
  SetRectEmpty(&g_rcDirty);
  n.Draw();
  EXPECT_EQ(back.Row(11)[10 + 1], 0) << "outside the dirty rectangle";
  g_rcDirty = g_rcScreen;
  n.Draw();
  EXPECT_EQ(back.Row(11)[10 + 1], back.Format().FromColor(DigitColour(7)));
}

TEST_F(BitmapNumber, CountingStopsAtTheLastValueItCouldShow) {
  struct Case {
    int start, amount;
    BYTE up;
    std::vector<int> shown;  // after 100, 250 and 500 ms
  };
  const Case cases[] = {{10, 40, 1, {18, 30, 50}}, {30, 20, 0, {26, 20, 10}}, {5, 20, 0, {1, 1, 1}}};
  for (const Case& c : cases) {
    CAniBitmapNumber n;
    n.SetNumber(c.start);
    int amount = c.amount;
    unsigned duration = 500;
    n.StartCount(&amount, &duration, c.up);
    std::vector<int> shown;
    for (int ms : {100, 150, 250}) {
      n.Update(&ms);
      shown.push_back(n.GetNumber());
    }
    EXPECT_EQ(shown, c.shown) << c.start;
    EXPECT_FALSE(n.IsCounting());
  }
  CAniBitmapNumber still;
  int amount = 5;
  unsigned none = 0;
  still.StartCount(&amount, &none, 1);
  EXPECT_FALSE(still.IsCounting());
}

}  // namespace
