// The wide pixel kernels against the plain ones on random rows: every length from 0
// to past a few wide steps and some long rows, every start within a 32-byte line, both
// pixel layouts, alpha rows and single alphas, keys present and absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/PixelRows.h"
#include "platform/Surface.h"

namespace {

using Pixels = std::vector<std::uint16_t>;

// Both kernel tables and one random source for a whole test. The seed is fixed, so a failure comes
// back with the same rows; wide is null where the processor has no wide forms, so tests check it
// before use.
struct Rows {
  const plat::PixelRows& plain = plat::PlainPixelRows();
  const plat::PixelRows* wide = plat::WidePixelRows();
  std::mt19937 rng{28};
  unsigned Below(unsigned n) { return (unsigned)(rng() % n); }

  std::uint16_t Pixel() { return (std::uint16_t)rng(); }
  Pixels Random(std::size_t n) {
    Pixels p(n);
    for (auto& v : p) v = Pixel();
    return p;
  }
  std::vector<BYTE> Alphas(std::size_t n) {
    std::vector<BYTE> a(n);
    for (auto& v : a) v = (BYTE)rng();
    if (n > 1) a[0] = 0, a[n - 1] = 255;
    return a;
  }
};

// Lengths 0 to 70 and some long ones (past where a fill changes its way), each at starts 0 to 15 pixels into the buffer.
template <class F>
void ForEachRow(F&& f) {
  std::vector<int> lengths;
  for (int n = 0; n <= 70; ++n) lengths.push_back(n);
  for (int n : {255, 256, 257, 799, 800, 1023, 4096, 4101}) lengths.push_back(n);
  for (int n : lengths)
    for (int start : {0, 1, 2, 3, 5, 8, 15}) f(n, start);
}

// Runs a kernel on two copies of the same destination, one with each table, and
// compares the whole buffers (so a write past the row shows too).
template <class Call>
void ExpectSame(Rows& r, const Pixels& dst, Call call, const char* what, int n, int start) {
  // Both copies start from the same old pixels, since the blends read the destination as well as
  // write it. A failed ASSERT_EQ leaves only this function, so the caller goes on to its next
  // kernel.
  Pixels a = dst, b = dst;
  call(r.plain, a.data() + start);
  call(*r.wide, b.data() + start);
  ASSERT_EQ(a, b) << what << ", " << n << " pixels from " << start;
}

TEST(PixelRows, WideFormsGiveThePlainPixels) {
  Rows r;
  if (!r.wide) GTEST_SKIP() << "the processor has no wide forms";
  const plat::PixelFormat formats[] = {plat::PixelFormat::Rgb565(), plat::PixelFormat::Rgb555(),
                                       plat::PixelFormat{true, 0x001F, 0x07E0, 0xF800}};
  ForEachRow([&](int n, int start) {
    // The 16 extra pixels give an overrun somewhere to show, and leave the source, mask and alpha
    // rows with entries to index even when n is 0.
    const Pixels dst = r.Random((std::size_t)(n + start + 16));
    Pixels src = r.Random(dst.size());
    const std::vector<BYTE> alpha = r.Alphas(dst.size());
    // The key comes from the middle of the row, so it is present; with n 0 the index is start,
    // still inside the buffer. For n 4 and start 0 the key is src[2], and the next step copies it
    // to pixels 0 and 3.
    const std::uint16_t key = src[(std::size_t)start + (std::size_t)n / 2];
    for (std::size_t i = (std::size_t)start; i < src.size(); i += 3) src[i] = key;  // keyed pixels scattered
    const std::uint16_t colour = r.Pixel();
    const unsigned a = r.Below(256);
    const plat::TintColour tint{r.Below(32), r.Below(32), r.Below(32)};
    const std::uint16_t* s = src.data() + start;
    const BYTE* al = alpha.data() + start;

    // 0xABAB has two equal bytes and 0x1234 has not: a fill that repeated one byte would pass with
    // the first and fail with the second.
    for (std::uint16_t pixel : {std::uint16_t{0x1234}, std::uint16_t{0xABAB}, r.Pixel()})
      ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.Fill(d, n, pixel); }, "fill", n, start);
    for (const plat::PixelFormat& f : formats) {
      // The source is a row, or one colour when the row is null; the weight is likewise a row of
      // bytes, or one number when that is null.
      ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.Blend(d, s, 0, al, 0, 255, n, f); },
                 "blend a row by an alpha row", n, start);
      ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.Blend(d, s, 0, nullptr, a, 256, n, f); },
                 "blend a row at one alpha", n, start);
      ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.Blend(d, s, 0, nullptr, 256, 256, n, f); },
                 "blend a row at alpha 256", n, start);
      ExpectSame(r, dst,
                 [&](const plat::PixelRows& k, std::uint16_t* d) { k.Blend(d, nullptr, colour, al, 0, 255, n, f); },
                 "blend a colour by an alpha row", n, start);
      ExpectSame(r, dst,
                 [&](const plat::PixelRows& k, std::uint16_t* d) { k.Blend(d, nullptr, colour, nullptr, a, 255, n, f); },
                 "blend a colour at one alpha", n, start);
      ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.Scale(d, al, 0, n, f); },
                 "scale by an alpha row", n, start);
      ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.Scale(d, nullptr, 256, n, f); },
                 "scale at 256", n, start);
    }
    for (bool b565 : {true, false}) {
      for (bool keyed : {false, true})
        ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.Tint(d, s, n, b565, tint, keyed, key); },
                   keyed ? "keyed tint" : "tint", n, start);
      ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.Darken(d, s, n, b565); }, "darken", n,
                 start);
    }
    Pixels mask = r.Random(dst.size());
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = i % 3 == 0 ? 0 : i % 3 == 1 ? 0xFFFF : mask[i];
    // 0xF7DE has bits 0, 5 and 11 clear and 0x7BDE has bits 0, 5, 10 and 15 clear: with the lowest
    // bit of each field gone, a shift right by one carries nothing into the field below.
    for (std::uint16_t h : {std::uint16_t{0xF7DE}, std::uint16_t{0x7BDE}})
      ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.MaskHalve(d, mask.data() + start, n, h); },
                 "mask halve", n, start);
    ExpectSame(r, dst, [&](const plat::PixelRows& k, std::uint16_t* d) { k.CopyKeyed(d, s, n, key); }, "keyed copy",
               n, start);
  });
}

TEST(PixelRows, TheFormsInUseAreTheWideOnesWhereThereAreAny) {
  Rows r;
  EXPECT_EQ(&plat::ActivePixelRows(), r.wide ? r.wide : &r.plain);
}

// The plain forms' results, worked by hand for one pixel of each kind.
TEST(PixelRows, PlainFormsGiveTheStatedValues) {
  const plat::PixelRows& k = plat::PlainPixelRows();
  const plat::PixelFormat f565 = plat::PixelFormat::Rgb565();
  std::uint16_t p = 0xFFFF;
  const BYTE a = 128;
  // The destination keeps 255 - 128 = 127 parts of 256: 31 * 127 >> 8 is 15 and 63 * 127 >> 8 is
  // 31, so white becomes 0x7BEF.
  k.Blend(&p, nullptr, 0, &a, 0, 255, 1, f565);
  EXPECT_EQ(p, (31 * 127 >> 8 << 11) | (63 * 127 >> 8 << 5) | (31 * 127 >> 8)) << "white toward black at 128";
  p = 0xFFFF;
  k.Scale(&p, nullptr, 64, 1, f565);
  EXPECT_EQ(p, (7 << 11) | (15 << 5) | 7);
  const std::uint16_t grey = (20 << 11) | (40 << 5) | 20;
  // The source 20, 40, 20 halves to 10, 20, 10. Red 10 + 31 is 41 and stops at 31, green 20 + 31
  // is 51 and fits its six bits, blue stays 10.
  k.Tint(&p, &grey, 1, true, plat::TintColour{31, 31, 0}, false, 0);
  EXPECT_EQ(p, (31 << 11) | (51 << 5) | 10) << "halved, tint added, clamped";
  const std::uint16_t dim = (4 << 11) | (8 << 5) | 3;  // brightest channel 4: black
  p = 0xFFFF;
  k.Darken(&p, &dim, 1, true);
  EXPECT_EQ(p, 0);
  const std::uint16_t mid = (16 << 11) | 0;  // a = 16: half
  p = 0xFFFF;
  k.Darken(&p, &mid, 1, true);
  EXPECT_EQ(p, (15 << 11) | (31 << 5) | 15);
}

// A reference stretch, pixel by pixel as the nearest-neighbour rule reads.
plat::Surface* ReferenceStretch(plat::Surface& out, const RECT& d, const plat::Surface& src, const RECT& s,
                                bool keyed, bool mirrored) {
  const int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  // Steps are source pixels per output pixel in 16.16 fixed point, with 64 bits to hold the
  // products. Stretching 40 pixels to 97 gives 2621440 / 97 = 27025.
  const std::int64_t stepX = ((std::int64_t)sw << 16) / dw, stepY = ((std::int64_t)sh << 16) / dh;
  // The loops are cut to the surface, but x - d.left still counts from the uncut edge. With d.left
  // -7 and step 27025, column 0 is the eighth of the stretch: (7 * 27025 + 13512) >> 16 is 3.
  for (int y = std::max<int>(0, d.top); y < std::min<int>(out.Height(), d.bottom); ++y)
    for (int x = std::max<int>(0, d.left); x < std::min<int>(out.Width(), d.right); ++x) {
      // Half a step is added to sample at the middle of each output pixel. At eight times the step
      // is 8192: columns 0 to 7 read source pixel 0, and column 8 gives 69632 >> 16 = 1. The min
      // holds the index inside the source rectangle.
      const int sx = std::min((int)(((std::int64_t)(x - d.left) * stepX + stepX / 2) >> 16), sw - 1);
      const int sy = std::min((int)(((std::int64_t)(y - d.top) * stepY + stepY / 2) >> 16), sh - 1);
      const std::uint16_t p = src.Row(s.top + sy)[mirrored ? s.right - 1 - sx : s.left + sx];
      if (!keyed || p != src.ColorKey()) out.Row(y)[x] = p;
    }
  return &out;
}

TEST(PixelRows, StretchGivesTheNearestPixelOfEveryKind) {
  std::mt19937 rng(5);
  plat::Surface src(61, 47);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) src.Row(y)[x] = (std::uint16_t)(rng() % 7 == 0 ? 0xF81F : rng());
  src.SetColorKey(0xF81F);
  struct Case {
    RECT src, dst;
  };
  const Case cases[] = {
      {RECT{0, 0, 61, 47}, RECT{0, 0, 61, 47}},      // one to one
      {RECT{5, 3, 45, 33}, RECT{-7, -4, 90, 70}},    // zoom, clipped at both sides
      {RECT{0, 0, 61, 47}, RECT{0, 9, 61, 38}},      // squeeze: same width
      {RECT{0, 0, 61, 47}, RECT{3, 2, 33, 25}},      // shrink
      {RECT{10, 10, 20, 20}, RECT{1, 1, 81, 61}},    // eight times
      {RECT{0, 0, 1, 1}, RECT{2, 2, 9, 5}},          // one pixel spread
  };
  for (const Case& c : cases)
    for (unsigned flags : {0u, 1u, 2u, 3u}) {  // plain, keyed, mirrored, both
      plat::Surface got(80, 64), want(80, 64);
      // Each pixel starts with its own value, as y stays below 64 in x * 64 + y, so a pixel
      // wrongly written or left alone shows.
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 80; ++x) got.Row(y)[x] = want.Row(y)[x] = (std::uint16_t)(x * 64 + y);
      EXPECT_TRUE(plat::StretchBlit(got, c.dst, src, c.src, flags));
      ReferenceStretch(want, c.dst, src, c.src, flags & plat::kBlitKeyed, flags & plat::kBlitMirrored);
      // 160 bytes are the 80 pixels of a row; going through Row leaves out whatever lies between
      // rows.
      for (int y = 0; y < 64; ++y)
        ASSERT_EQ(0, std::memcmp(got.Row(y), want.Row(y), 160))
            << "row " << y << " of " << c.dst.left << "," << c.dst.top << " flags " << flags;
    }
}

}  // namespace
