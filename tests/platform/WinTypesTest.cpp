#include <gtest/gtest.h>

#include "platform/WinTypes.h"

TEST(Rect, IntersectUnionAndEmpty) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, r{};
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  RECT want{5, 5, 10, 10};
  EXPECT_TRUE(EqualRect(&r, &want));
  RECT far{30, 30, 40, 40};
  EXPECT_FALSE(IntersectRect(&r, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_EQ(r.left, 0);
  RECT empty{};
  EXPECT_TRUE(UnionRect(&r, &empty, &b));
  EXPECT_EQ(r.left, 5);
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.left, 0);
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
}

// Moving or growing a rectangle past the ends of 32 bits wraps round, as the
// game's machine did (a map file's sizes can ask for it), and is no overflow.
TEST(Rect, OffsetAndInflateWrapIn32Bits) {
  RECT rc{600, 0, 1400, 600};
  ASSERT_TRUE(OffsetRect(&rc, 2147483048, -10));
  EXPECT_EQ(rc.left, -2147483648);
  EXPECT_EQ(rc.right, -2147482848);
  EXPECT_EQ(rc.top, -10);
  EXPECT_EQ(rc.bottom, 590);
  RECT grown{-2147483647, 0, 2147483647, 10};
  ASSERT_TRUE(InflateRect(&grown, 2, -2147483647 - 1));
  EXPECT_EQ(grown.left, 2147483647);
  EXPECT_EQ(grown.right, -2147483647);
  EXPECT_EQ(grown.top, -2147483647 - 1);
  EXPECT_EQ(grown.bottom, -2147483638);
  EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
}

TEST(WinTypes, WordsAndColours) {
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(LOWORD(MAKEWPARAM(273, 5)), 273);
  EXPECT_EQ(HIWORD(MAKEWPARAM(273, 5)), 5);
}
