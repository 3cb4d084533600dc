// The computed and sliced kinds of the transition effect (15 to 35) on small
// synthetic pictures, checked against hand-computed pixels; the RGB 565 blend
// kernels; the colour and figure analyses; what a 5-5-5 display does; pictures
// and shows at the edges; and the effect stepped on its clock by the frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/BaseWnd.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "fixtures/TransitionSurfaces.h"
#include "games/event/ShowPixels565.h"
#include "games/event/SurfaceShow.h"
#include "platform/Clock.h"
#include "platform/Rand.h"
#include "support/HeadlessDriver.h"

namespace {

using fixtures::kDestinationPattern;
using fixtures::kSourcePattern;
using fixtures::PatternPixel;

constexpr std::uint16_t kMorphColour = 0xF00E;

std::unique_ptr<plat::Surface> Painted(int w, int h, const std::function<std::uint16_t(int, int)>& px,
                                       plat::PixelFormat format = plat::PixelFormat::Rgb565()) {
  auto s = std::make_unique<plat::Surface>(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->Row(y)[x] = px(x, y);
  return s;
}

std::unique_ptr<plat::Surface> Noise(int w, int h) {
  return Painted(w, h, [](int, int) { return static_cast<std::uint16_t>(plat::rand() * 2 + (plat::rand() & 1)); });
}

std::unique_ptr<plat::Surface> CopyOf(const plat::Surface& s) {
  auto copy = std::make_unique<plat::Surface>(s.Width(), s.Height(), s.Format());
  plat::Blit(*copy, 0, 0, s, s.Bounds());
  return copy;
}

bool SamePixels(const plat::Surface& a, const plat::Surface& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Row(y)[x] != b.Row(y)[x]) return false;
  return true;
}

// A show between two given pictures; times are given, no clock.
struct Show {
  Show(std::unique_ptr<plat::Surface> from, std::unique_ptr<plat::Surface> to) : src(std::move(from)), dst(std::move(to)) {}
  bool Start(int kind, int duration, bool forward = true, DWORD colour = kMorphColour) {
    return show.SetSurface(src.get(), dst.get(), nullptr, nullptr, colour, kind, duration, false, forward);
  }
  plat::Surface* At(int t, int* status = nullptr) {
    LPDIRECTDRAWSURFACE7 out = nullptr;
    const int s = show.ShowStep(&out, t);
    if (status) *status = s;
    return out;
  }
  int Param(int i) const { return show.m_aParam[static_cast<std::size_t>(i)]; }
  std::uint16_t S(int x, int y) const { return src->Row(y)[x]; }
  std::uint16_t D(int x, int y) const { return dst->Row(y)[x]; }

  std::unique_ptr<plat::Surface> src, dst;
  CSpecShow show;
};

Show Patterns(int w, int h) {
  return Show(fixtures::PatternSurface(w, h, kSourcePattern), fixtures::PatternSurface(w, h, kDestinationPattern));
}

class SpecShowPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseVirtualClock(5000);
    plat::srand(3);
    m_Saved = g_EnvironmentData;
    g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
  }
  void TearDown() override { g_EnvironmentData = m_Saved; }

  CEnvironmentData m_Saved;
};

// ---------------------------------------------------------------------------
// The blend kernels and the colour triple

TEST_F(SpecShowPixels, TheFourPixelPathAgreesWithThePixelBlendAndStaysInItsFields) {
  const SpecWeights mixed[] = {{0, 16, 32}, {32, 0, 5}, {31, 63, 1}, {7, 32, 0}};
  for (int n = 0; n <= 13; ++n) {
    std::vector<WORD> a(static_cast<std::size_t>(n)), b(a), out(a), colourOut(a);
    for (int i = 0; i < n; ++i) {
      a[static_cast<std::size_t>(i)] = static_cast<WORD>(plat::rand() * 2 + (plat::rand() & 1));
      b[static_cast<std::size_t>(i)] = static_cast<WORD>(plat::rand() * 2 + (plat::rand() & 1));
    }
    if (n > 1) a[0] = b[1] = 0xFFFF;
    std::vector<SpecWeights> all(std::begin(mixed), std::end(mixed));
    for (int w = 0; w <= 32; ++w) all.push_back(SpecWeights::All(w));
    for (const SpecWeights& w : all) {
      SpecBlendRow(out.data(), a.data(), b.data(), n, w);
      SpecBlendRowToColour(colourOut.data(), a.data(), 0xFFFF, n, w);
      for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        ASSERT_EQ(out[k], SpecBlendPixel(a[k], b[k], w)) << "n " << n << " i " << i << " w " << w.red << "/" << w.green;
        ASSERT_EQ(colourOut[k], SpecBlendPixel(a[k], 0xFFFF, w));
      }
    }
  }
  // Hand-computed: the half blend of black and white, and white stays white.
  EXPECT_EQ(SpecBlendPixel(0x0000, 0xFFFF, SpecWeights::All(16)), SpecPixel(15, 31, 15));
  EXPECT_EQ(SpecBlendPixel(0xFFFF, 0xFFFF, SpecWeights::All(13)), 0xFFFF);
  EXPECT_EQ(SpecBlendPixel(SpecPixel(31, 0, 10), SpecPixel(1, 63, 30), SpecWeights{8, 8, 16}),
            SpecPixel((31 * 24 + 1 * 8) / 32, (63 * 8) / 32, (10 * 16 + 30 * 16) / 32));
  WORD row[5] = {1, 2, 3, 4, 5};
  const WORD other[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  SpecBlendRow(row, row, other, 5, SpecWeights::All(32));
  EXPECT_EQ(row[4], 0xFFFF) << "the output may be the input";
}

TEST_F(SpecShowPixels, CheckColorESLOfWhiteRedAndBlueAndNothingOnOtherFormats) {
  const struct {
    WORD pixel;
    SpecTriple want;
  } cases[] = {{0xFFFF, {62, 0, 0}}, {0xF800, {31, 31, 0}}, {0x001F, {31, 31, 128}}, {0x07E0, {31, 31, 64}},
               {0x0000, {0, 0, 0}}};
  auto pic = Painted(5, 1, [&](int x, int) { return cases[x].pixel; });
  std::vector<BYTE> planes(15, 0xAA);
  BYTE* const three[3] = {&planes[0], &planes[5], &planes[10]};
  CSpecShow show;
  ASSERT_TRUE(show.CheckColorESL(pic.get(), three, 0, 0, 5, 1));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SpecTriple({planes[i], planes[5 + i], planes[10 + i]}), cases[i].want) << i;
    EXPECT_EQ(SpecColorTriple(cases[i].pixel), cases[i].want);
  }
  // Rebuilt from their triples, the pure colours come back a step darker (a
  // lightness of 31 scales every channel by 31 / 32).
  EXPECT_EQ(SpecTriplePixel(SpecTriple{31, 31, 0}), 30 << 11);
  EXPECT_EQ(SpecTriplePixel(SpecTriple{31, 31, 128}), 30);
  // White: channels 16, 16, 15 lightened by 30 / 32 toward 31, green's lowest bit 0.
  EXPECT_EQ(SpecTriplePixel(SpecTriple{62, 0, 0}), (30 << 11) | (30 << 6) | 30);
  auto pic555 = Painted(5, 1, [](int, int) { return 0x7FFF; }, plat::PixelFormat::Rgb555());
  std::fill(planes.begin(), planes.end(), 0xAA);
  ASSERT_TRUE(show.CheckColorESL(pic555.get(), three, 0, 0, 5, 1));
  EXPECT_TRUE(std::all_of(planes.begin(), planes.end(), [](BYTE b) { return b == 0xAA; })) << "untouched";
}

TEST_F(SpecShowPixels, CheckSideLineClosesARunAtTheRowsEndAndGivesTheFigureRows) {
  // Background 5; row 1 has runs 2-4 and 6-end; row 2 nothing; row 3 one pixel.
  const char* rows[] = {"55555555", "55115511", "55555555", "51555555", "55555555"};
  auto pic = Painted(10, 5, [&](int x, int y) -> std::uint16_t { return x < 8 ? rows[y][x] - '0' : 9; });
  CSpecShow show;
  std::vector<std::vector<int>> runs;
  POINT extent{-1, -1};
  ASSERT_TRUE(show.CheckSideLine(pic.get(), RECT{0, 0, 8, 5}, &runs, &extent));
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[1], (std::vector<int>{2, 4, 6, 8}));
  EXPECT_TRUE(runs[2].empty());
  EXPECT_EQ(runs[3], (std::vector<int>{1, 2}));
  EXPECT_EQ(extent.x, 1);
  EXPECT_EQ(extent.y, 4);
  ASSERT_TRUE(show.CheckSideLine(pic.get(), RECT{0, 0, 8, 1}, &runs, &extent));
  EXPECT_EQ(extent.x, 0) << "no figure";
  EXPECT_EQ(extent.y, 0);
}

// ---------------------------------------------------------------------------
// Kinds 15 to 18

TEST_F(SpecShowPixels, Kind15SwitchesLowValuesFirstAndHasSwitchedEverywhereAtTheFieldsMaximum) {
  Show s(Noise(16, 8), Noise(16, 8));
  const auto channel = [](WORD p, int c) { return c == 0 ? SpecRed(p) : c == 1 ? SpecGreen(p) : SpecBlue(p); };
  std::set<std::vector<int>> orders;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    plat::srand(seed);
    ASSERT_TRUE(s.Start(15, 960));
    const std::vector<int> order = s.show.m_aTable;
    orders.insert(order);
    // t = 315: a = 31 and green's threshold 63: the first channel has switched everywhere.
    const plat::Surface* p = s.At(315);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(channel(p->Row(y)[x], c), channel(c == order[0] ? s.D(x, y) : s.S(x, y), c)) << "seed " << seed;
  }
  EXPECT_EQ(orders.size(), 6u) << "every channel order occurs";
  // Half-way through the second third the second channel has switched where its
  // source value is at most 16 (32 for green).
  plat::srand(1);
  ASSERT_TRUE(s.Start(15, 960));
  const int second = s.show.m_aTable[1], threshold = second == 1 ? 32 : 16;
  const plat::Surface* p = s.At(480);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool switched = channel(s.S(x, y), second) <= threshold;
      EXPECT_EQ(channel(p->Row(y)[x], second), channel(switched ? s.D(x, y) : s.S(x, y), second));
      EXPECT_EQ(channel(p->Row(y)[x], s.show.m_aTable[0]), channel(s.D(x, y), s.show.m_aTable[0]));
    }
}

TEST_F(SpecShowPixels, Kind16ShowsARowAsTheSourceAtItsStartAndAsTheDestinationOneRowTimeLater) {
  Show s = Patterns(20, 60);
  ASSERT_TRUE(s.Start(16, 1200));
  const int rowTime = s.Param(1), spread = s.Param(2);
  EXPECT_EQ(rowTime, s.Param(0) * 1200 / 60);
  for (int r : {5, 30, 59}) {
    const int start = r * spread / 60;
    const plat::Surface* p = s.At(start);
    for (int x = 0; x < 20; ++x) ASSERT_EQ(p->Row(r)[x], s.S(x, r)) << "row " << r;
    p = s.At(start + rowTime);
    for (int x = 0; x < 20; ++x) ASSERT_EQ(p->Row(r)[x], s.D(x, r)) << "row " << r;
    // Half-way the row is the half blend.
    p = s.At(start + rowTime / 2);
    const int a = (rowTime / 2) * 32 / rowTime;
    EXPECT_EQ(p->Row(r)[3], SpecBlendPixel(s.S(3, r), s.D(3, r), SpecWeights::All(a)));
  }
}

TEST_F(SpecShowPixels, Kind17LetsTheBrightestDestinationPixelsThroughFirst) {
  // The destination: a bright pixel and a dim one in every row.
  Show s(fixtures::SolidSurface(4, 40, 0x0000),
         Painted(4, 40, [](int x, int) -> std::uint16_t { return x == 0 ? 0xFFFF : SpecPixel(2, 4, 2); }));
  ASSERT_TRUE(s.Start(17, 1000));
  const int rowTime = s.Param(1), spread = s.Param(2);
  // Row 20 is through at (40 - 20) * spread / 40 + rowTime; a quarter of its time before.
  const int end = 20 * spread / 40 + rowTime;
  const plat::Surface* p = s.At(end - rowTime / 4);
  EXPECT_EQ(p->Row(20)[0], 0xFFFF);
  EXPECT_EQ(p->Row(20)[1], 0x0000);
  EXPECT_EQ(p->Row(39)[1], SpecPixel(2, 4, 2)) << "the rows below are through";
  EXPECT_EQ(p->Row(0)[0], 0x0000) << "the rows above wait";
}

TEST_F(SpecShowPixels, Kind18OnTwelvePixelsUsesASixBySixGridWhoseArmsCoverEveryCellOnceAndEndOnTheCentre) {
  // Every arm has one cell a step and ends on cell d * d / 2: the centre of an odd
  // grid; on an even grid a cell the rings have already covered once.
  struct Case {
    int w, d, end, endSeen;
  };
  for (const Case& c : {Case{12, 6, 18, 5}, Case{100, 7, 24, 4}}) {
    Show s = Patterns(c.w, c.w);
    ASSERT_TRUE(s.Start(18, 2000));
    const int d = s.Param(0), arm = s.Param(3);
    ASSERT_EQ(d, c.d);
    EXPECT_EQ(s.Param(1), d * d / 4 + 1);
    EXPECT_EQ(arm, s.Param(1));
    const std::vector<int>& cells = s.show.m_aTable;
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(4 * arm));
    std::map<int, int> seen;
    std::set<int> ends;
    for (int a = 0; a < 4; ++a) {
      for (int k = 0; k < arm; ++k) ++seen[cells[static_cast<std::size_t>(a * arm + k)]];
      ends.insert(cells[static_cast<std::size_t>(a * arm + arm - 1)]);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(d * d));
    for (const auto& [cell, n] : seen) EXPECT_EQ(n, cell == c.end ? c.endSeen : 1) << cell;
    EXPECT_EQ(ends, std::set<int>{c.end});
    // Counter-clockwise from the corners: down the left, left along the top, up
    // the right, right along the bottom.
    EXPECT_EQ(cells[1], d);
    EXPECT_EQ(cells[static_cast<std::size_t>(arm + 1)], d - 2);
    EXPECT_EQ(cells[static_cast<std::size_t>(2 * arm + 1)], d * d - 1 - d);
    EXPECT_EQ(cells[static_cast<std::size_t>(3 * arm + 1)], d * d - d + 1);
  }
  // The first step's cells are white at half their flash, then the destination.
  Show s = Patterns(12, 12);
  ASSERT_TRUE(s.Start(18, 2000));
  const int flash = s.Param(2);
  EXPECT_EQ(flash, 300);
  const plat::Surface* p = s.At(flash / 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(p->Row(y)[x], 0xFFFF);
  p = s.At(flash + 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(p->Row(y)[x], s.D(x, y));
  // The last step (9 of 10, from 9 * 1700 / 10) flashes cell 18 (row 3, column 0)
  // white again, though its ring step put the destination there long before.
  p = s.At(1530 + flash / 2);
  for (int y = 6; y < 8; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(p->Row(y)[x], 0xFFFF) << x << "," << y;
  EXPECT_EQ(p->Row(6)[2], s.D(2, 6));
}

// ---------------------------------------------------------------------------
// Kinds 19 to 22 and 34

TEST_F(SpecShowPixels, Kind19WithABandOf500Has36StripsInFiveDoublingGroups) {
  // The band width is 400 + Random(400), the second draw after the strip time's.
  unsigned seed = 1;
  for (; seed < 100000; ++seed) {
    plat::srand(seed);
    plat::rand();
    if ((plat::rand() & 0xFFFF) % 400 == 100) break;
  }
  plat::srand(seed);
  Show s(fixtures::SolidSurface(400, 400, 1), fixtures::SolidSurface(400, 400, 2));
  ASSERT_TRUE(s.Start(19, 1000));
  ASSERT_EQ(s.Param(2), 500);
  ASSERT_EQ(s.Param(3), 36);
  std::multiset<int> widths;
  for (int i = 0; i < 36; ++i) widths.insert(s.show.m_aTable[static_cast<std::size_t>(i + 1)] - s.show.m_aTable[static_cast<std::size_t>(i)]);
  std::multiset<int> want{0};
  for (int g = 0; g < 5; ++g)
    for (int w : {1, 2, 4, 8, 16, 32, 37}) want.insert(w);
  EXPECT_EQ(widths, want);
  EXPECT_EQ(s.Param(4), 100) << "lean";
  EXPECT_GE(s.Param(5), 5) << "band height";
}

TEST_F(SpecShowPixels, Kind19WithoutALeanStillSteps) {
  // A band as wide as the picture (Random(W) = 0) leans by nothing.
  unsigned seed = 1;
  for (; seed < 100000; ++seed) {
    plat::srand(seed);
    plat::rand();
    if ((plat::rand() & 0xFFFF) % 40 == 0) break;
  }
  plat::srand(seed);
  Show s = Patterns(40, 30);
  ASSERT_TRUE(s.Start(19, 1000));
  ASSERT_EQ(s.Param(4), 0);
  int status = 0;
  for (int t : {100, 500, 900}) ASSERT_NE(s.At(t, &status), nullptr);
  const plat::Surface* p = s.At(999);
  int dst = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) dst += p->Row(y)[x] == s.D(x, y);
  EXPECT_GT(dst, 40 * 30 / 2);
}

TEST_F(SpecShowPixels, Kind20AtHalfTimeDrawsNoPage) {
  Show s = Patterns(60, 40);
  ASSERT_TRUE(s.Start(20, 1000));
  const plat::Surface* p = s.At(500);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(p->Row(y)[x], x < 30 ? s.S(x, y) : s.D(x, y)) << x << "," << y;
  // A quarter in, the page stands over the right half: the uncovered right edge is
  // the destination, the left half the source.
  p = s.At(250);
  EXPECT_EQ(p->Row(20)[59], s.D(59, 20));
  EXPECT_EQ(p->Row(20)[10], s.S(10, 20));
}

TEST_F(SpecShowPixels, Kind21ShowsOnlyTheDestinationInARowWhoseCellsHaveAllBegun) {
  Show s = Patterns(80, 60);
  ASSERT_TRUE(s.Start(21, 2000));
  const int cells = s.Param(0), rows = s.Param(1), slide = s.Param(2), picks = s.Param(3);
  ASSERT_GT(picks, 0);
  ASSERT_EQ(picks, cells * rows);
  const int row = s.show.m_aTable[0];
  int last = 0;
  for (int j = 0; j < picks; ++j)
    if (s.show.m_aTable[static_cast<std::size_t>(2 * j)] == row) last = j;
  EXPECT_EQ(s.show.m_aTable[static_cast<std::size_t>(2 * last + 1)], 0) << "the leftmost cell goes last";
  const int t = last * (2000 - slide) / picks + slide / 2;
  const plat::Surface* p = s.At(t);
  int sliding = 0;
  for (int y = row * 60 / rows; y < (row + 1) * 60 / rows; ++y)
    for (int x = 0; x < 80; ++x) {
      const std::uint16_t px = p->Row(y)[x];
      ASSERT_NE(px, s.S(x, y)) << "no source pixel in its place at " << x << "," << y;
      sliding += px != s.D(x, y);
    }
  EXPECT_GT(sliding, 0) << "the last cells still slide out";
}

TEST_F(SpecShowPixels, Kind22HasDoneHalfItsColumnsWorkAtHalfTime) {
  Show s = Patterns(240, 10);
  ASSERT_TRUE(s.Start(22, 1200));
  const int columns = s.Param(0);
  const plat::Surface* p = s.At(600);
  int dst = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 240; ++x) dst += p->Row(y)[x] == s.D(x, y);
  EXPECT_GE(dst, 240 * 10 / 2);
  EXPECT_LE(dst, 240 * 10 / 2 + 240 * 10 / columns);
  // Eased: a tenth in, far more than a tenth of the work is done.
  const plat::Surface* early = s.At(120);
  int early_dst = 0;
  for (int x = 0; x < 240; ++x) early_dst += early->Row(0)[x] == s.D(x, 0);
  EXPECT_GT(early_dst, 0);
}

TEST_F(SpecShowPixels, Kind34HoldsTheSourceUntilTheEnd) {
  Show s = Patterns(30, 20);
  ASSERT_TRUE(s.Start(34, 1000));
  const auto source = CopyOf(*s.src);
  for (int t : {0, 1, 500, 999}) EXPECT_TRUE(SamePixels(*s.At(t), *source)) << t;
  int status = 0;
  EXPECT_TRUE(SamePixels(*s.At(1000, &status), *s.dst));
  EXPECT_EQ(status, 2);
}

// ---------------------------------------------------------------------------
// Kinds 24 to 29, 32 and 35

TEST_F(SpecShowPixels, Kind24FlashesThroughPureWhiteAtTwoFifths) {
  Show s(fixtures::SolidSurface(6, 4, 0x0000), fixtures::SolidSurface(6, 4, SpecPixel(31, 0, 0)));
  ASSERT_TRUE(s.Start(24, 1000));
  EXPECT_EQ(s.At(400)->Row(3)[5], 0xFFFF);
  EXPECT_EQ(s.At(200)->Row(0)[0], SpecPixel(15, 31, 15)) << "half-way to white";
  EXPECT_EQ(s.At(700)->Row(0)[0], SpecPixel(31, 31, 15)) << "half-way out of white";
  const plat::Surface* p = s.At(400);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p->Row(y)[x], 0xFFFF);
}

TEST_F(SpecShowPixels, Kind35FlashesOnlyTheDestinationsFigure) {
  // The destination's background is its top-left colour; its figure the middle.
  const std::uint16_t back = SpecPixel(3, 3, 3);
  Show s = Show(fixtures::PatternSurface(8, 6, kSourcePattern),
                Painted(8, 6, [&](int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 4 ? 0x0000 : back; }));
  ASSERT_TRUE(s.Start(35, 1000));
  for (int t : {100, 400, 800}) {
    const plat::Surface* p = s.At(t);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        if (s.D(x, y) == back) ASSERT_EQ(p->Row(y)[x], s.S(x, y)) << "t " << t << " " << x << "," << y;
    EXPECT_EQ(p->Row(2)[3], t == 400 ? 0xFFFF : t < 400 ? SpecBlendPixel(s.S(3, 2), 0xFFFF, SpecWeights::All(t * 32 / 400))
                                                        : SpecBlendPixel(0x0000, 0xFFFF, SpecWeights::All(200 * 32 / 600)));
  }
  EXPECT_TRUE(SamePixels(*s.At(1000), *s.dst)) << "the end picture is the destination whole";
}

TEST_F(SpecShowPixels, Kind27AtSixteenIsTheHalfBlend) {
  Show s(fixtures::SolidSurface(7, 3, 0xF800), fixtures::SolidSurface(7, 3, 0x07FF));
  ASSERT_TRUE(s.Start(27, 320));
  const plat::Surface* p = s.At(160);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(p->Row(2)[x], SpecPixel(15, 31, 15));
  Show q = Patterns(9, 5);
  ASSERT_TRUE(q.Start(27, 320));
  p = q.At(160);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      const WORD a = q.S(x, y), b = q.D(x, y);
      ASSERT_EQ(p->Row(y)[x], SpecPixel((SpecRed(a) + SpecRed(b)) / 2, (SpecGreen(a) + SpecGreen(b)) / 2,
                                        (SpecBlue(a) + SpecBlue(b)) / 2));
    }
  EXPECT_TRUE(SamePixels(*q.At(5), *q.src)) << "a = 0 copies the source";
}

TEST_F(SpecShowPixels, Kind28BelowTenPixelsHasAHardStraightEdge) {
  Show s = Patterns(9, 12);
  ASSERT_TRUE(s.Start(28, 900));
  EXPECT_EQ(s.Param(0), 0);
  EXPECT_EQ(s.Param(1), 9);
  for (int t : {100, 450, 800}) {
    const plat::Surface* p = s.At(t);
    const int edge = t * 9 / 900;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(p->Row(y)[x], x < edge ? s.D(x, y) : s.S(x, y)) << t << " " << x << "," << y;
  }
  // Wider, the edge is soft: some pixels are neither picture.
  Show wide(fixtures::SolidSurface(200, 20, 0x0000), fixtures::SolidSurface(200, 20, 0xFFFF));
  ASSERT_TRUE(wide.Start(28, 1000));
  ASSERT_GT(wide.Param(0), 0);
  const plat::Surface* p = wide.At(500);
  int between = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) between += p->Row(y)[x] != 0 && p->Row(y)[x] != 0xFFFF;
  EXPECT_GT(between, 0);
}

TEST_F(SpecShowPixels, Kind29BlendsOneChannelAThirdAtATime) {
  Show s(fixtures::SolidSurface(5, 2, 0x0000), fixtures::SolidSurface(5, 2, 0xFFFF));
  ASSERT_TRUE(s.Start(29, 960));
  const std::vector<int> order = s.show.m_aTable;
  int full[3] = {31, 63, 31};
  int want[3] = {0, 0, 0};
  want[order[0]] = full[order[0]];
  want[order[1]] = full[order[1]] * 16 / 32;
  // t = 480: a = 48, the second channel half-way.
  EXPECT_EQ(s.At(480)->Row(1)[4], SpecPixel(want[0], want[1], want[2]));
}

TEST_F(SpecShowPixels, Kind32KeepsTheSourceWhereTheDestinationShowsItsTopLeftColour) {
  const std::uint16_t key = SpecPixel(0, 40, 0);
  // The figure is the middle; one pixel inside it has the key colour too.
  Show s(fixtures::PatternSurface(8, 6, kSourcePattern), Painted(8, 6, [&](int x, int y) -> std::uint16_t {
           if (x == 4 && y == 3) return key;
           return x >= 2 && x < 6 && y >= 2 && y < 5 ? 0xFFFF : key;
         }));
  for (bool forward : {true, false}) {
    ASSERT_TRUE(s.Start(32, 320, forward));
    const int t = forward ? 160 : 160;  // a = 16 either way
    const plat::Surface* p = s.At(t);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const std::uint16_t want = s.D(x, y) == key ? s.S(x, y) : SpecBlendPixel(s.S(x, y), 0xFFFF, SpecWeights::All(16));
        ASSERT_EQ(p->Row(y)[x], want) << (forward ? "forward " : "backward ") << x << "," << y;
      }
  }
}

TEST_F(SpecShowPixels, Kind25CoarsensSwapsItsCellsAndSharpens) {
  Show s = Patterns(48, 36);
  ASSERT_TRUE(s.Start(25, 3000));
  const int third = s.Param(0), limit = s.Param(1);
  EXPECT_EQ(third, 1000);
  EXPECT_EQ(limit, 5);
  EXPECT_GT(s.Param(6), 0);
  // At the end of the first third, blocks of the source's sample pixels.
  const plat::Surface* p = s.At(third);
  int sources = 0, sameAsLeft = 0;
  for (int y = 0; y < 36; ++y)
    for (int x = 1; x < 48; ++x) {
      sources += (p->Row(y)[x] & 1) == kSourcePattern;
      sameAsLeft += p->Row(y)[x] == p->Row(y)[x - 1];
    }
  EXPECT_EQ(sources, 36 * 47);
  EXPECT_GT(sameAsLeft, 36 * 47 / 2);
  // In the middle the cells carry the destination's colours, at the end sharp.
  p = s.At(1999);
  int dst = 0;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 48; ++x) dst += (p->Row(y)[x] & 1) == kDestinationPattern;
  EXPECT_EQ(dst, 48 * 36);
  EXPECT_TRUE(SamePixels(*s.At(2999 + 1), *s.dst));
}

// ---------------------------------------------------------------------------
// Kinds 23, 26, 31 and 33

TEST_F(SpecShowPixels, Kind23SpinsTheSourceAwayIntoTheCentre) {
  Show s = Patterns(60, 40);
  ASSERT_TRUE(s.Start(23, 1000));
  EXPECT_EQ(s.Param(2), 36) << "half-diagonal of 30 by 20";
  const auto countSource = [&](const plat::Surface& p) {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) n += (p.Row(y)[x] & 1) == kSourcePattern;
    return n;
  };
  // At a quarter turn the rectangle stands upright at three quarters of its size:
  // 30 wide and 45 high, cut to the picture's 40 rows.
  const int quarter = countSource(*s.At(250));
  EXPECT_NEAR(quarter, 30 * 40, 30 * 40 / 10);
  const int late = countSource(*s.At(950));
  EXPECT_GT(late, 0);
  EXPECT_LT(late, 20) << "only a few pixels at the centre";
}

TEST_F(SpecShowPixels, Kind26LeavesThePreviousPictureAtHalfTimeAndIsAThinLineJustBefore) {
  Show s = Patterns(60, 40);
  ASSERT_TRUE(s.Start(26, 1000));
  const auto before = CopyOf(*s.At(499));
  int line = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const std::uint16_t px = before->Row(y)[x];
      if (px != kMorphColour) {
        ++line;
        EXPECT_TRUE(y >= 19 && y <= 20) << "row " << y;
      }
    }
  EXPECT_GT(line, 0);
  EXPECT_TRUE(SamePixels(*s.At(500), *before));
  // Late in the second half the destination lies almost flat.
  const plat::Surface* p = s.At(990);
  EXPECT_EQ(p->Row(20)[30], s.D(30, 20));
}

TEST_F(SpecShowPixels, Kind31BetweenIdenticalPicturesWritesNothing) {
  Show s(Noise(12, 9), nullptr);
  s.dst = CopyOf(*s.src);
  ASSERT_TRUE(s.Start(31, 1000));
  for (int t : {100, 500, 900}) {
    const plat::Surface* p = s.At(t);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(p->Row(y)[x], kMorphColour) << "the work surface keeps its fill";
  }
  // Between red and blue the pixels are rebuilt from the mixed triple.
  Show rb(fixtures::SolidSurface(3, 2, 0xF800), fixtures::SolidSurface(3, 2, 0x001F));
  ASSERT_TRUE(rb.Start(31, 1000));
  rb.At(0);
  const WORD mid = rb.At(500)->Row(1)[2];
  EXPECT_EQ(mid, SpecTriplePixel(SpecTriple{31, 31, static_cast<BYTE>((0 * 256 + 128 * (500 * 256 / 1000 + 1)) / 256)}));
  EXPECT_EQ(rb.show.m_aPlanes.size(), 6u * 3 * 2);
  ASSERT_TRUE(rb.Start(27, 1000));
  EXPECT_TRUE(rb.show.m_aPlanes.empty()) << "freed with the next show";
}

TEST_F(SpecShowPixels, Kind33ShowsTheSourcesFigureOnTheColourAtTheStartAndMorphs) {
  const std::uint16_t back = 0x0841;
  // The source's figure: rows 2 to 5, columns 3 to 8 of its pattern; the
  // destination's: rows 6 to 9, columns 10 to 17, plain white.
  Show s(Painted(20, 12, [&](int x, int y) { return x >= 3 && x < 9 && y >= 2 && y < 6 ? PatternPixel(x, y, 0) : back; }),
         Painted(20, 12, [&](int x, int y) -> std::uint16_t { return x >= 10 && x < 18 && y >= 6 && y < 10 ? 0xFFFF : back; }));
  ASSERT_TRUE(s.Start(33, 3200));
  EXPECT_EQ(s.show.m_lpddsFin->ColorKey(), kMorphColour);
  const plat::Surface* p = s.At(1);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(p->Row(y)[x], s.S(x, y) == back ? kMorphColour : s.S(x, y)) << x << "," << y;
  // Half-way the figure stands between, half-blended.
  p = s.At(1600);
  EXPECT_EQ(p->Row(0)[0], kMorphColour);
  int figure = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) figure += p->Row(y)[x] != kMorphColour;
  EXPECT_EQ(figure, 7 * 4) << "rows 4 to 7, columns 6 or 7 to 13";
  // The end picture: the colour with the destination keyed over it.
  p = s.At(3200);
  EXPECT_EQ(p->Row(7)[12], 0xFFFF);
  EXPECT_EQ(p->Row(0)[0], kMorphColour);
  EXPECT_EQ(s.show.m_aRowRuns.size(), 2u * 12);
  ASSERT_TRUE(s.Start(27, 1000));
  EXPECT_TRUE(s.show.m_aRowRuns.empty()) << "freed with the next show";
}

// ---------------------------------------------------------------------------
// Bad input

TEST_F(SpecShowPixels, PicturesOutsideTheFixedSizesAndShowsAtTheEdgesDrawTheSourceThenTheEnd) {
  // Wider than 1997 pixels, with a run at every other pixel: 1050 runs a row.
  Show wide(Painted(2100, 3, [](int x, int) -> std::uint16_t { return x % 2 ? 0x1234 : 0; }),
            Painted(2100, 3, [](int x, int) -> std::uint16_t { return x % 4 == 1 ? 0x4321 : 0; }));
  ASSERT_TRUE(wide.Start(33, 3200));
  int status = 0;
  const plat::Surface* p = wide.At(1, &status);
  ASSERT_EQ(status, 1);
  for (int x = 0; x < 2100; ++x) ASSERT_EQ(p->Row(1)[x], x % 2 ? 0x1234 : kMorphColour) << x;
  ASSERT_NE(wide.At(1600, &status), nullptr);
  // No figure in the source: only the colour until the end picture.
  Show empty(fixtures::SolidSurface(10, 8, 7), fixtures::PatternSurface(10, 8, kDestinationPattern));
  ASSERT_TRUE(empty.Start(33, 1000));
  p = empty.At(500, &status);
  ASSERT_EQ(status, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(p->Row(y)[x], kMorphColour);
  // A mosaic shorter than three milliseconds shows the source.
  Show brief = Patterns(10, 8);
  ASSERT_TRUE(brief.Start(25, 2));
  EXPECT_TRUE(SamePixels(*brief.At(1, &status), *brief.src));
  EXPECT_EQ(status, 1);
  // A spin of one pixel shows the source.
  Show dot = Patterns(1, 1);
  ASSERT_TRUE(dot.Start(23, 100));
  dot.At(0);
  EXPECT_EQ(dot.At(50, &status)->Row(0)[0], dot.S(0, 0));
  EXPECT_EQ(status, 1);
}

// Every kind from 15 on, on small and odd pictures and short shows, both ways:
// every step answers 1 or 2, and nothing is drawn outside the work surface.
TEST_F(SpecShowPixels, EveryKindStepsSafelyOnTinyPicturesAndShortShows) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 7}, {8, 8}, {13, 11}, {50, 40}};
  for (const auto& size : sizes) {
    Show s = Patterns(size.w, size.h);
    for (int kind = 15; kind <= 35; ++kind) {
      if (kind == 30) continue;
      for (int duration : {1, 2, 3, 4, 7, 200}) {
        for (bool forward : {true, false}) {
          ASSERT_TRUE(s.Start(kind, duration, forward));
          for (int t = 0; t <= duration; t += duration > 20 ? 13 : 1) {
            int status = 0;
            s.At(t, &status);
            ASSERT_TRUE(status == 1 || status == 2)
                << "kind " << kind << " " << size.w << "x" << size.h << " T " << duration << " t " << t;
          }
          int status = 0;
          s.At(duration, &status);
          EXPECT_EQ(status, 2);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// A 5-5-5 display

TEST_F(SpecShowPixels, OnA555DisplayTheFadesFailOrKeepTheSource) {
  support::HeadlessDriver driver(plat::PixelFormat::Rgb555());
  ASSERT_EQ(g_EnvironmentData.m_b565, 0);
  const auto px555 = [](int x, int y) { return static_cast<std::uint16_t>(PatternPixel(x, y, 0) & 0x7FFF); };
  Show s(Painted(20, 10, px555, plat::PixelFormat::Rgb555()),
         Painted(20, 10, [&](int x, int y) { return static_cast<std::uint16_t>(px555(x, y) | 1); }, plat::PixelFormat::Rgb555()));
  for (int kind : {15, 27, 29, 32, 33}) {
    ASSERT_TRUE(s.Start(kind, 1000));
    int status = 0;
    ASSERT_NE(s.At(0, &status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(s.At(100, &status), nullptr) << kind;
    EXPECT_EQ(status, 0) << kind;
    EXPECT_STREQ(s.show.m_szError, "In CSpecShow::ShowSpecial5(). Not 16-565 Mode error.. \n");
  }
  for (int kind : {24, 35}) {
    ASSERT_TRUE(s.Start(kind, 1000));
    const auto source = CopyOf(*s.src);
    for (int t : {0, 100, 400, 700, 999}) {
      int status = 0;
      EXPECT_TRUE(SamePixels(*s.At(t, &status), *source)) << "kind " << kind << " t " << t;
      EXPECT_EQ(status, 1);
    }
    EXPECT_TRUE(SamePixels(*s.At(1000), *s.dst));
  }
  // The others answer 1 and draw at most their plain copies.
  for (int kind : {16, 17, 18, 23, 25, 26, 28, 31}) {
    ASSERT_TRUE(s.Start(kind, 1000));
    int status = 0;
    s.At(0);
    EXPECT_NE(s.At(500, &status), nullptr) << kind;
    EXPECT_EQ(status, 1);
  }
  // Kind 26 coming back fills only its margins (f = 2 rows top and bottom, insets
  // of m = 1 column beside the lower half); the middle keeps the last picture.
  ASSERT_TRUE(s.Start(26, 1000));
  s.At(0);
  const plat::Surface* p = s.At(750);
  const std::uint16_t colour = p->Row(0)[10];
  EXPECT_NE(colour, s.S(10, 0));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 1}, {10, 8}, {0, 6}, {19, 7}}) EXPECT_EQ(p->Row(y)[x], colour) << x << "," << y;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 2}, {0, 4}, {10, 7}, {1, 6}, {18, 7}}) EXPECT_EQ(p->Row(y)[x], s.S(x, y)) << x << "," << y;
}

// ---------------------------------------------------------------------------
// The frame loop

// A screen that owns the effect as the quiz games do: each frame it steps the
// show on its clock and copies the work surface to the back buffer.
class ShowScreen : public C_BaseWnd {
 public:
  static constexpr int kX = 100, kY = 80;
  void Update(int* pElapsedMs) override {
    C_BaseWnd::Update(pElapsedMs);
    const RECT area{kX, kY, kX + m_Show.m_nWidth, kY + m_Show.m_nHeight};
    AddDirtyRect(&area);
  }
  int Draw() override {
    LPDIRECTDRAWSURFACE7 step = nullptr;
    m_nStatus = m_Show.ShowStep(&step, SPEC_TIME_FROM_CLOCK);
    m_aTimes.push_back(m_Show.m_nCurTime);
    if (m_nStatus != 0 && step) DrawShowStep(*step, kX, kY);
    return 0;
  }
  CSpecShow m_Show;
  int m_nStatus = -1;
  std::vector<int> m_aTimes;
};

std::unique_ptr<plat::Surface> Cut(const plat::Surface& frame, int w, int h) {
  auto part = std::make_unique<plat::Surface>(w, h);
  plat::Blit(*part, 0, 0, frame, RECT{ShowScreen::kX, ShowScreen::kY, ShowScreen::kX + w, ShowScreen::kY + h});
  return part;
}

TEST_F(SpecShowPixels, TheFrameLoopStepsEveryKindOnTheClockAsTheGivenTimesDo) {
  support::HeadlessDriver driver;
  constexpr int kW = 40, kH = 30, kT = 400;
  // The source's background is the effect's colour, so that kind 33's start shows
  // its figure on the colour.
  auto src = Painted(kW, kH, [](int x, int y) { return x > 5 && x < 30 && y > 4 && y < 20 ? PatternPixel(x, y, 0) : kMorphColour; });
  auto dst = Painted(kW, kH, [](int x, int y) { return x > 12 && y > 10 ? PatternPixel(x, y, 1) : 0x0841; });
  ShowScreen screen;
  g_DialogList.Push(&screen, FALSE);
  for (int kind = 15; kind <= 35; ++kind) {
    if (kind == 30) continue;
    plat::srand(static_cast<unsigned>(kind));
    ASSERT_TRUE(screen.m_Show.SetSurface(src.get(), dst.get(), nullptr, nullptr, kMorphColour, kind, kT, true, true));
    screen.m_aTimes.clear();
    screen.m_nStatus = -1;
    std::map<int, std::unique_ptr<plat::Surface>> frames;
    for (int n = 0; n < 200 && screen.m_nStatus != 2; ++n) {
      driver.RunFrame();
      const int t = screen.m_aTimes.back();
      if (t == 0 || t == kT / 2 || t == kT) frames[t] = Cut(*driver.CapturePrimary(), kW, kH);
    }
    ASSERT_EQ(screen.m_nStatus, 2) << "kind " << kind;
    ASSERT_EQ(frames.size(), 3u) << "kind " << kind << ": the frames at 0, T / 2 and T";
    // The same show stepped at the same given times draws the same pictures.
    Show ref(CopyOf(*src), CopyOf(*dst));
    plat::srand(static_cast<unsigned>(kind));
    ASSERT_TRUE(ref.Start(kind, kT));
    for (int t : screen.m_aTimes) {
      const plat::Surface* p = ref.At(t);
      ASSERT_NE(p, nullptr);
      if (frames.count(t)) EXPECT_TRUE(SamePixels(*frames[t], *p)) << "kind " << kind << " t " << t;
    }
    EXPECT_TRUE(SamePixels(*frames[0], *src)) << "kind " << kind << " starts with the source";
    if (kind != 32 && kind != 33) EXPECT_TRUE(SamePixels(*frames[kT], *dst)) << "kind " << kind;
  }
  g_DialogList.Remove(&screen);
}

}  // namespace
