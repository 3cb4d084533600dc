/*
 * Checks a new font's default description, then that changes of face, weight, size and style take
 * effect and leave a usable handle.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/DXFont.h"

TEST(DXFont, DescriptionAndRemakes) {
  C_DXFont font;
  // Bound by reference, so the checks after SetFont see the new values without asking again.
  const LOGFONT& lf = font.GetLogFont();
  EXPECT_EQ(lf.lfHeight, 15);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_NE(font.GetFont(), nullptr);

  EXPECT_TRUE(font.SetFont("a face name longer than thirty-one characters", 700, 12, 6));
  // The field holds 32 characters including the terminator, so a longer name is cut to 31.
  EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(lf.lfWidth, 6);
  EXPECT_FALSE(font.IsUnderline());
  const HFONT underlined = font.SetUnderline(TRUE);
  EXPECT_EQ(underlined, font.GetFont());
  EXPECT_TRUE(font.IsUnderline());
  const HFONT italic = font.SetItalic(TRUE);
  EXPECT_EQ(italic, font.GetFont());
  EXPECT_TRUE(font.IsItalic());
  EXPECT_NE(font.GetFont(), nullptr);
}
