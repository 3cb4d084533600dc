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

TEST(WinTypes, WordsAndColours) {
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(LOWORD(MAKEWPARAM(273, 5)), 273);
  EXPECT_EQ(HIWORD(MAKEWPARAM(273, 5)), 5);
}
