#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/AlphaRun.h"
#include "engine/Blend.h"
#include "engine/DibBmp.h"
#include "engine/PixelFormat.h"

namespace {

class Blend : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = g_EnvironmentData;
    g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
  }
  void TearDown() override { g_EnvironmentData = m_saved; }
  CEnvironmentData m_saved;
};

constexpr WORD kWhite = 0xFFFF, kBlack = 0;

// A picture of w by h in one colour.
void Solid(C_DibBmp& b, int w, int h, WORD p) {
  ASSERT_TRUE(b.CreateSurface(w, h));
  plat::Fill(*b.GetSurface(), nullptr, p);
}

// Six-pixel rows: four in the packed part, two in the tail.
TEST_F(Blend, RowFamilyPackedPartAndTailGiveTheirOwnExactResults) {
  std::vector<WORD> row(6, kWhite);
  BlendRowColor(row.data(), kBlack, 127, 6);
  // Packed: 31 * 128 >> 8 = 15, 63 * 128 >> 8 = 31. Tail at 15 of 32: 31 * 17 >> 5 = 16, 63 * 17 >> 5 = 33.
  EXPECT_EQ(row, (std::vector<WORD>{0x7BEF, 0x7BEF, 0x7BEF, 0x7BEF, 0x8430, 0x8430}));

  std::vector<WORD> d(5, 0x0000), s(5, 0xFFFF);
  BlendRowSrcAlpha(d.data(), s.data(), 256, 5);
  EXPECT_EQ(d, std::vector<WORD>(5, 0xFFFF)) << "alpha 256 gives the source in both parts";
  std::fill(d.begin(), d.end(), 0xFFFF);
  BlendRowSrcAlpha(d.data(), nullptr, 64, 5);
  // Without a source the destination is scaled: 31 * 64 >> 8 = 7, 63 * 64 >> 8 = 15; tail 31 * 8 >> 5 = 7, 63 * 8 >> 5 = 15.
  EXPECT_EQ(d, std::vector<WORD>(5, (7 << 11) | (15 << 5) | 7));

  std::vector<WORD> a(5, 0x0000);
  const std::vector<WORD> src(5, 0xF800);  // red
  const std::vector<BYTE> alpha = {0, 255, 128, 64, 200};
  BlendRowAlphaRow(a.data(), src.data(), alpha.data(), 5);
  // (31 * a) >> 8 for the packed four; the tail's 200 / 8 = 25 levels: 31 * 25 >> 5 = 24.
  EXPECT_EQ(a, (std::vector<WORD>{0, (30 << 11), (15 << 11), (7 << 11), (24 << 11)}));

  std::vector<WORD> c(5, 0x001F);  // blue under a green colour
  BlendRowColorAlphaRow(c.data(), 0x07E0, alpha.data(), 5);
  // Weights out of 256 that sum to 255 lose a level even at alpha 0: 31 * 255 >> 8 = 30.
  EXPECT_EQ(c[0], 30);
  EXPECT_EQ(c[1], (62 << 5) | 0);  // green 63 * 255 >> 8 = 62, blue 31 * 0 >> 8 = 0
}

TEST_F(Blend, RowFamilyIn555UsesItsOwnMasks) {
  g_EnvironmentData.SetFromMasks(0x7C00, 0x03E0, 0x001F);
  std::vector<WORD> row(5, 0x7FFF);
  BlendRowColor(row.data(), 0, 127, 5);
  EXPECT_EQ(row[0], (15 << 10) | (15 << 5) | 15);
  EXPECT_EQ(row[4], (16 << 10) | (16 << 5) | 16);
}

TEST_F(Blend, AlphaAtThirtyTwoLevels) {
  C_DibBmp pic;
  Solid(pic, 6, 2, kWhite);
  plat::Surface back(8, 4);
  DDSURFACEDESC2 d = DescribeSurface(&back);
  struct {
    int level;
    WORD want;
  } cases[] = {{32, kWhite}, {0, kBlack}, {16, 0x7BEF}, {8, (7 << 11) | (15 << 5) | 7}};
  for (const auto& c : cases) {
    plat::Fill(back, nullptr, kBlack);
    EXPECT_TRUE(pic.DrawAlpha(&d, 1, 1, c.level));
    EXPECT_EQ(back.Row(1)[1], c.want) << c.level;
    EXPECT_EQ(back.Row(2)[6], c.want) << "the row's tail matches the packed part";
    EXPECT_EQ(back.Row(0)[1], kBlack) << "outside the picture";
  }
  // The keyed form keeps the destination under key pixels.
  pic.GetSurface()->Row(0)[0] = 0x1234;
  pic.SetColorKey(RGB(0x10, 0x44, 0xA0));
  ASSERT_EQ(pic.GetColorKey16(), 0x1234);
  plat::Fill(back, nullptr, 0x00FF);
  pic.DrawAlphaKeyed(&d, 0, 0, 32);
  EXPECT_EQ(back.Row(0)[0], 0x00FF);
  EXPECT_EQ(back.Row(0)[1], kWhite);

  RECT none{0, 0, 0, 0};
  pic.SetSrcRect(&none);
  EXPECT_FALSE(pic.DrawAlpha(&d, 0, 0, 16)) << "an empty source rectangle";
}

// A source rectangle set wider than the picture draws only the picture's own
// pixels, each where it would have landed: blended, shadowed or tinted.
TEST_F(Blend, SourceRectanglePastThePictureStaysInsideIt) {
  C_DibBmp pic;
  Solid(pic, 4, 2, kWhite);
  plat::Surface back(12, 8);
  DDSURFACEDESC2 d = DescribeSurface(&back);
  const RECT wide{-2, -1, 9, 6};
  pic.SetSrcRect(&wide);
  const std::function<void()> draws[] = {
      [&] { EXPECT_TRUE(pic.DrawAlpha(&d, 1, 1, 32)); },
      [&] { EXPECT_TRUE(pic.DrawAlphaKeyed(&d, 1, 1, 32)); },
      [&] { EXPECT_TRUE(pic.DrawShadowMMX(&d, 1, 1, &wide, FALSE)); },
      [&] { pic.DrawTinted(&d, 1, 1, &wide, RGB(0, 0, 0), TRUE); },
  };
  for (std::size_t i = 0; i < std::size(draws); ++i) {
    plat::Fill(back, nullptr, kBlack);
    draws[i]();
    int lit = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) lit += back.Row(y)[x] != kBlack;
    EXPECT_EQ(lit, 8) << i;
    EXPECT_NE(back.Row(2)[3], kBlack) << i << ": picture pixel (0, 0) lands at (1 + 2, 1 + 1)";
    EXPECT_NE(back.Row(3)[6], kBlack) << i;
    EXPECT_EQ(back.Row(1)[2], kBlack) << i;
  }
}

TEST_F(Blend, HalfShadowOfWhiteOverBlackIsMidGrey) {
  C_DibBmp pic;
  Solid(pic, 5, 1, kWhite);
  plat::Surface back(5, 1);
  DDSURFACEDESC2 d = DescribeSurface(&back);
  EXPECT_TRUE(pic.DrawShadowMMX(&d, 0, 0, nullptr, FALSE));
  EXPECT_EQ(back.Row(0)[0], 0x7BEF);
  EXPECT_EQ(back.Row(0)[4], 0x7BEF);
  EXPECT_FALSE(pic.DrawShadowMMX(nullptr, 0, 0, nullptr, FALSE));

  // A mask that is all ones keeps the destination, 0 halves it.
  plat::Fill(back, nullptr, kWhite);
  const WORD mask[5] = {0xFFFF, 0, 0xFFFF, 0, 0};
  const RECT mr{0, 0, 5, 1};
  AsmDrawHalfShadow(&d, 0, 0, mask, &mr, sizeof mask, TRUE);
  EXPECT_EQ(back.Row(0)[0], kWhite);
  EXPECT_EQ(back.Row(0)[1], 0x7BEF);
  EXPECT_EQ(back.Row(0)[2], kWhite);
  AsmDrawHalfShadow(&d, 3, 0, mask, &mr, sizeof mask, TRUE);  // cut at the surface's width
  EXPECT_EQ(back.Row(0)[3], 0x7BEF);
  EXPECT_EQ(back.Row(0)[4], 0x39E7) << "halved twice";
}

TEST_F(Blend, BrightnessMaskPackedPartAndTailDiffer) {
  // Five pixels a row: four packed, one tail. Picture brightness 16, 4 and 30.
  struct {
    WORD pic;
    WORD packed, tail;
  } cases[] = {
      {(16 << 11), 0x7BEF, 0x7BEF},
      {(4 << 11), 0x0000, (3 << 11) | (7 << 5) | 3},
      {(30 << 11), (29 << 11) | (59 << 5) | 29, 0xFFFF},
      {(20 << 5), (9 << 11) | (19 << 5) | 9, (9 << 11) | (19 << 5) | 9},  // green's top five bits count
  };
  for (const auto& c : cases) {
    C_DibBmp pic;
    Solid(pic, 5, 1, c.pic);
    plat::Surface back(5, 1);
    plat::Fill(back, nullptr, kWhite);
    DDSURFACEDESC2 d = DescribeSurface(&back);
    pic.DrawBrightnessMask(&d, 0, 0);
    EXPECT_EQ(back.Row(0)[0], c.packed) << std::hex << c.pic;
    EXPECT_EQ(back.Row(0)[4], c.tail) << std::hex << c.pic;
  }
}

TEST_F(Blend, CopyToLosesTheWidthBeyondAMultipleOfFour) {
  struct {
    int width, copied;
  } cases[] = {{6, 4}, {3, 0}, {8, 8}};
  for (const auto& c : cases) {
    C_DibBmp pic;
    Solid(pic, c.width, 2, kWhite);
    plat::Surface back(10, 3);
    DDSURFACEDESC2 d = DescribeSurface(&back);
    pic.CopyTo(&d, 1, 1);
    int copied = 0;
    for (int x = 0; x < 10; ++x) copied += back.Row(1)[x] == kWhite;
    EXPECT_EQ(copied, c.copied) << c.width;
  }
  // The copy never writes outside the destination.
  C_DibBmp pic;
  Solid(pic, 8, 8, kWhite);
  plat::Surface small(4, 4);
  DDSURFACEDESC2 d = DescribeSurface(&small);
  pic.CopyTo(&d, 2, -2);
  pic.CopyKeyedTo(&d, -6, 3);
  EXPECT_EQ(small.Row(0)[2], kWhite);
  EXPECT_EQ(small.Row(0)[1], kBlack);
  EXPECT_EQ(small.Row(3)[1], kWhite);
}

TEST_F(Blend, FillModesAndRectangles) {
  C_DibBmp pic;
  Solid(pic, 4, 4, kBlack);
  const RECT partly{2, 2, 10, 10};
  pic.Fill(RGB(255, 255, 255), &partly, 0);
  EXPECT_EQ(pic.GetSurface()->Row(3)[3], kWhite);
  EXPECT_EQ(pic.GetSurface()->Row(1)[3], kBlack);
  const RECT all{0, 0, 4, 4};
  pic.Fill(RGB(255, 0, 0), &all, 2);
  EXPECT_EQ(pic.GetSurface()->Row(3)[3], kWhite) << "mode 2 does nothing";
  pic.Fill(RGB(0, 0, 0), nullptr, 1);
  EXPECT_EQ(pic.GetSurface()->Row(3)[3], 0x7BEF) << "mode 1 blends at 127 of 255";
  EXPECT_EQ(pic.ColorMatch((COLORREF)-1), kBlack) << "-1 reads the top-left pixel";
  EXPECT_EQ(pic.GetSurface()->Row(0)[0], kBlack);
}

TEST_F(Blend, RectangleOutlineIgnoresCornerOrder) {
  C_DibBmp a, b;
  Solid(a, 8, 8, kBlack);
  Solid(b, 8, 8, kBlack);
  a.DrawRect(1, 2, 6, 7, RGB(255, 255, 255));
  b.DrawRect(6, 7, 1, 2, RGB(255, 255, 255));
  int lit = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(a.GetSurface()->Row(y)[x], b.GetSurface()->Row(y)[x]);
      lit += a.GetSurface()->Row(y)[x] == kWhite;
    }
  EXPECT_EQ(lit, 16);  // a 5 by 5 outline
  EXPECT_EQ(a.GetSurface()->Row(2)[1], kWhite);
  EXPECT_EQ(a.GetSurface()->Row(6)[5], kWhite);
  a.DrawCircle(4, 4, 20, RGB(255, 0, 0));  // wholly outside: nothing, no fault
  a.DrawEllipse(-10, -10, 30, 30, RGB(255, 0, 0));
}

TEST_F(Blend, TintHalvesAndAddsTheColour) {
  C_DibBmp pic;
  Solid(pic, 2, 1, (20 << 11) | (40 << 5) | 10);
  pic.GetSurface()->Row(0)[1] = 0;
  pic.SetColorKey(RGB(0, 0, 0));
  plat::Surface back(2, 1);
  plat::Fill(back, nullptr, 0x1111);
  DDSURFACEDESC2 d = DescribeSurface(&back);
  pic.DrawTinted(&d, 0, 0, nullptr, RGB(255, 16, 40), TRUE);
  EXPECT_EQ(back.Row(0)[0], (31 << 11) | (22 << 5) | 10);  // 10 + 31 clamped, 20 + 2, 5 + 5
  EXPECT_EQ(back.Row(0)[1], 0x1111) << "key pixels are left";
}

TEST_F(Blend, BlueChannelScaledTo248) {
  plat::Surface s(2, 1);
  s.Row(0)[0] = 0xFFFF;
  s.Row(0)[1] = 0x0001;
  const DDSURFACEDESC2 d = DescribeSurface(&s);
  WORD out[2];
  ExtractBlueChannel(&d, out, 2, 1);
  EXPECT_EQ(out[0], 248);
  EXPECT_EQ(out[1], 8);
}

// The grey of a source, g = (76 R + 151 G5 + 28 B) >> 8 with green's top five
// bits; red and blue take g, green 2g in 5-6-5 and g in 5-5-5; here fully opaque
// over black, so each channel comes out as (c x 255) >> 8.
TEST(GreyBlend, GreenWeighsByItsTopFiveBits) {
  const struct {
    WORD source;
    BOOL b565;
    WORD grey;
  } cases[] = {
      {0x07E0, TRUE, 0x8C71},   // pure green: g 18, green 36
      {0xF800, TRUE, 0x4228},   // pure red: g 9
      {0x001F, TRUE, 0x10A2},   // pure blue: g 3
      {0xFFFF, TRUE, 0xEF7D},   // white: g 30
      {0x03E0, FALSE, 0x4631},  // pure green in 5-5-5: g 18, green 18
      {0x7C00, FALSE, 0x2108},
      {0x7FFF, FALSE, 0x77BD},
  };
  for (const auto& c : cases) {
    WORD dst = 0;
    const BYTE colours[2] = {static_cast<BYTE>(c.source), static_cast<BYTE>(c.source >> 8)};
    const BYTE opaque = 255;
    BlendAlphaRunGrey(&dst, colours, &opaque, 1, c.b565);
    EXPECT_EQ(dst, c.grey) << std::hex << c.source << (c.b565 ? " 5-6-5" : " 5-5-5");
  }
}

// The fade toward a colour, four pixels at a step, against the blend of one pixel
// taken channel by channel: (level * p + (32 - level) * c) / 32. Pixels of every
// channel value pass at every level (and at levels past both ends) in 5-6-5 and
// 5-5-5; rows of
// every width up to nine at every start in an eight-byte word, in place and into a
// second row, leave the pixels around them as they were.
TEST(FadeRowPacked, GivesTheOnePixelBlendAtEveryLevelWidthAndStart) {
  const struct {
    DWORD red, green, blue;
  } layouts[] = {{0xF800, 0x07E0, 0x001F}, {0x7C00, 0x03E0, 0x001F}};
  const WORD colours[] = {0x0000, 0xFFFF, 0x1234};
  for (const auto& layout : layouts) {
    const DWORD spread = layout.red | layout.blue | (layout.green << 16);
    const auto one = [&](WORD p, WORD c, int level) {
      const int l = std::clamp(level, 0, 32);
      WORD out = 0;
      for (DWORD mask : {layout.red, layout.green, layout.blue}) {
        const int shift = std::countr_zero(mask);
        const DWORD pc = (p & mask) >> shift, cc = (c & mask) >> shift;
        out |= static_cast<WORD>(((l * pc + (32 - l) * cc) / 32) << shift);
      }
      return out;
    };
    // Spread over the pixel values, every channel value many times; odd, so that the
    // last pixel goes alone.
    std::vector<WORD> all(1027), faded(1027);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<WORD>(i * 40503u);
    for (int level = -1; level <= 33; ++level)
      for (WORD c : colours) {
        FadeRow(faded.data(), all.data(), static_cast<int>(all.size()), c, level, spread);
        std::size_t i = 0;
        while (i < all.size() && faded[i] == one(all[i], c, level)) ++i;
        ASSERT_EQ(i, all.size()) << std::hex << "pixel " << all[i] << " gives " << faded[i] << " for "
                                 << one(all[i], c, level) << " toward " << c << std::dec << " at level " << level
                                 << " in the layout with red " << std::hex << layout.red;
      }
    // Short rows at each start: the pixels around a row are never touched.
    const WORD edge[] = {0xFFFF, 0x0000, 0x8410, 0x7BEF, 0xF800, 0x07E0, 0x001F, 0xAAAA, 0x5555, 0x0821, 0xFFFF};
    for (int start = 0; start < 4; ++start)
      for (int width = 0; width <= 9; ++width)
        for (int level : {0, 1, 16, 31, 32})
          for (bool inPlace : {true, false}) {
            std::vector<WORD> src(16, 0xBEEF), dst(16, 0xDEAD);
            std::copy(std::begin(edge), std::begin(edge) + width, src.begin() + start);
            WORD* target = inPlace ? src.data() : dst.data();
            std::vector<WORD> want(inPlace ? src : dst);
            for (int i = 0; i < width; ++i) want[start + i] = one(src[start + i], 0x1234, level);
            FadeRow(target + start, src.data() + start, width, 0x1234, level, spread);
            EXPECT_EQ(inPlace ? src : dst, want)
                << "start " << start << " width " << width << " level " << level << (inPlace ? " in place" : "");
          }
  }
}

}  // namespace
