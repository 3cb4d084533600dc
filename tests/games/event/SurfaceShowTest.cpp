// The transition effect on synthetic pictures: setting up, the frame step with its
// start and end pictures, the random choice of a kind, the clock, the helpers, and
// kinds 1 to 14 at the moments their tables name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/TransitionSurfaces.h"
#include "games/event/SurfaceShow.h"
#include "platform/Clock.h"
#include "platform/Rand.h"
#include "platform/System.h"

namespace {

using fixtures::kDestinationPattern;
using fixtures::kSourcePattern;
using fixtures::PatternPixel;

// The effect's colour: no pixel of a pattern narrower than 240 has it.
constexpr std::uint16_t kGapColour = 0xF00E;

// A show between the two patterns of one size; times are given, no clock.
class PatternShow {
 public:
  PatternShow(int w, int h)
      : src(fixtures::PatternSurface(w, h, kSourcePattern)), dst(fixtures::PatternSurface(w, h, kDestinationPattern)) {}

  bool Start(int kind, int duration, bool forward = true) {
    return show.SetSurface(src.get(), dst.get(), nullptr, nullptr, kGapColour, kind, duration, false, forward);
  }
  // The picture at a given time (null when the step failed).
  plat::Surface* At(int t, int* status = nullptr) {
    LPDIRECTDRAWSURFACE7 out = nullptr;
    const int s = show.ShowStep(&out, t);
    if (status) *status = s;
    return out;
  }
  int Param(int i) const { return show.m_aParam[static_cast<std::size_t>(i)]; }

  std::unique_ptr<plat::Surface> src, dst;
  CSpecShow show;
};

// How many pixels of a rectangle of a picture show the pattern at their own place.
int CountInPlace(const plat::Surface& picture, int pattern, const RECT& rc) {
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) n += picture.Row(y)[x] == PatternPixel(x, y, pattern);
  return n;
}

int Area(const RECT& rc) { return (rc.right - rc.left) * (rc.bottom - rc.top); }

bool AllInPlace(const plat::Surface& picture, int pattern, const RECT& rc) {
  return CountInPlace(picture, pattern, rc) == Area(rc);
}

int CountPixel(const plat::Surface& picture, std::uint16_t pixel) {
  int n = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) n += picture.Row(y)[x] == pixel;
  return n;
}

int CountDiffering(const plat::Surface& a, const plat::Surface& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.Row(y)[x] != b.Row(y)[x];
  return n;
}

std::unique_ptr<plat::Surface> Copy(const plat::Surface& s) {
  auto copy = std::make_unique<plat::Surface>(s.Width(), s.Height());
  plat::Blit(*copy, 0, 0, s, s.Bounds());
  return copy;
}

// The first draw after seeding with `seed`, and the generator seeded again.
int FirstDraw(unsigned seed) {
  plat::srand(seed);
  const int draw = plat::rand();
  plat::srand(seed);
  return draw;
}

class SpecShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseVirtualClock(5000);
    plat::srand(1);
    plat::SetDebugOutputSink([this](const std::string& text) { m_Debug.push_back(text); });
  }
  void TearDown() override { plat::SetDebugOutputSink(nullptr); }

  std::vector<std::string> m_Debug;
};

// ---------------------------------------------------------------------------
// Setting up and stepping

TEST_F(SpecShowTest, TheShowCoversTheSmallerPictureAndRectanglesAreCutToThePictures) {
  auto src = fixtures::PatternSurface(60, 50, kSourcePattern);
  auto dst = fixtures::PatternSurface(40, 70, kDestinationPattern);
  CSpecShow show;
  ASSERT_TRUE(show.SetSurface(src.get(), dst.get(), nullptr, nullptr, 0, 3, 1000, false, true));
  EXPECT_EQ(show.m_nWidth, 40);
  EXPECT_EQ(show.m_nHeight, 50);
  EXPECT_EQ(show.m_lpddsFin->Width(), 40);
  // A destination rectangle larger than the source rectangle is cut to its size,
  // and both are cut to their pictures.
  const RECT from{50, 10, 90, 30}, to{5, 5, 100, 100};
  ASSERT_TRUE(show.SetSurface(src.get(), dst.get(), &from, &to, 0, 3, 1000, false, true));
  EXPECT_EQ(show.m_nWidth, 10);
  EXPECT_EQ(show.m_nHeight, 20);
  EXPECT_EQ(show.m_rcSrc.left, 50);
  EXPECT_EQ(show.m_rcSrc.right, 60);
  EXPECT_EQ(show.m_rcDst.left, 5);
  EXPECT_EQ(show.m_rcDst.bottom, 25);
  // The end picture is the destination's rectangle.
  LPDIRECTDRAWSURFACE7 out = nullptr;
  EXPECT_EQ(show.ShowStep(&out, 1000), 2);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Row(0)[0], PatternPixel(5, 5, kDestinationPattern));
  EXPECT_EQ(out->Row(19)[9], PatternPixel(14, 24, kDestinationPattern));
}

TEST_F(SpecShowTest, TheFirstAndEndPicturesAndGivenTimes) {
  PatternShow s(40, 30);
  const RECT all{0, 0, 40, 30};
  int status = 0;
  // A duration of 0 ends at the first step.
  ASSERT_TRUE(s.Start(3, 0));
  plat::Surface* p = s.At(SPEC_TIME_FROM_CLOCK, &status);
  EXPECT_EQ(status, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllInPlace(*p, kDestinationPattern, all));
  // A given time of 0 is the first picture, one beyond the duration the end.
  ASSERT_TRUE(s.Start(3, 1000));
  p = s.At(0, &status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(AllInPlace(*p, kSourcePattern, all));
  p = s.At(5000, &status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(AllInPlace(*p, kDestinationPattern, all));
  // Without a clock, no given time keeps the picture of the last one.
  s.At(400);
  const auto at400 = Copy(*s.At(400));
  s.At(900);
  p = s.At(SPEC_TIME_FROM_CLOCK, &status);
  EXPECT_EQ(status, 1);
  EXPECT_GT(CountDiffering(*p, *at400), 0) << "still the picture of 900";
  s.At(400);
  EXPECT_EQ(CountDiffering(*s.At(-5), *at400), 0) << "a negative time is no time";
  // A negative duration: the clock refuses it and answers -1; the show stands at
  // its end.
  ASSERT_TRUE(s.show.SetShowChange(3, -5, true, true));
  EXPECT_TRUE(AllInPlace(*s.At(SPEC_TIME_FROM_CLOCK, &status), kDestinationPattern, all));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(m_Debug, (std::vector<std::string>{"Over system-time. CSpecTimeCtr0::SetCheck() error !\n"}));
}

TEST_F(SpecShowTest, AShowOnItsClockStartsAtItsFirstStepAndStandsAtTheEnd) {
  PatternShow s(40, 30);
  ASSERT_TRUE(s.show.SetSurface(s.src.get(), s.dst.get(), nullptr, nullptr, 0, 3, 1000, true, true));
  plat::AdvanceVirtualClock(700);  // before the first step: does not count
  int status = 0;
  const RECT all{0, 0, 40, 30};
  EXPECT_TRUE(AllInPlace(*s.At(SPEC_TIME_FROM_CLOCK, &status), kSourcePattern, all));
  EXPECT_EQ(status, 1);
  plat::AdvanceVirtualClock(600);
  s.At(SPEC_TIME_FROM_CLOCK, &status);
  EXPECT_EQ(s.show.m_nCurTime, 600);
  EXPECT_EQ(status, 1);
  plat::AdvanceVirtualClock(600);
  EXPECT_TRUE(AllInPlace(*s.At(SPEC_TIME_FROM_CLOCK, &status), kDestinationPattern, all));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(s.show.ShowStepAt(SPEC_TIME_FROM_CLOCK), 2) << "the end picture stands";
}

TEST_F(SpecShowTest, ABackwardShowRunsTheKindFromItsEndAndTwoBackwardCallsRestoreTheRoles) {
  PatternShow s(40, 30);
  const RECT all{0, 0, 40, 30};
  ASSERT_TRUE(s.Start(3, 1000, false));
  EXPECT_EQ(s.show.m_lpddsSrc, s.dst.get()) << "the roles are exchanged";
  int status = 0;
  EXPECT_TRUE(AllInPlace(*s.At(0, &status), kSourcePattern, all)) << "it begins with the given source";
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(AllInPlace(*s.At(1000, &status), kDestinationPattern, all)) << "and ends with the given destination";
  EXPECT_EQ(status, 2);
  EXPECT_EQ(s.show.GetShowTime(), 1000);
  // Kind 3 played backward at a quarter shows about a quarter of the destination.
  const int quarter = CountInPlace(*s.At(250), kDestinationPattern, all);
  EXPECT_NEAR(quarter, 40 * 30 / 4, 40 * 30 / 10);
  ASSERT_TRUE(s.show.SetShowChange(3, 1000, false, false));
  EXPECT_EQ(s.show.m_lpddsSrc, s.src.get()) << "the second backward call gives the roles back";
  EXPECT_EQ(s.show.m_lpddsDst, s.dst.get());
  EXPECT_TRUE(AllInPlace(*s.At(0), kDestinationPattern, all)) << "now the kind runs from the destination";
}

TEST_F(SpecShowTest, KindsZeroThirtyAndAbove35PickOneOf1To29) {
  PatternShow s(40, 30);
  for (int kind : {0, 30, 36, 200}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      const int draw = FirstDraw(seed);
      ASSERT_TRUE(s.Start(kind, 1000));
      EXPECT_EQ(s.show.m_byKind, (draw & 0xFFFF) % 29 + 1) << "kind " << kind << " seed " << seed;
      EXPECT_EQ(s.show.m_byShowKind, s.show.m_byKind);
    }
  }
  for (int kind : {1, 14, 29, 31, 35}) {
    ASSERT_TRUE(s.Start(kind, 1000));
    EXPECT_EQ(s.show.m_byKind, kind);
  }
}

TEST_F(SpecShowTest, TheKindListDecidesTheRandomKindOnceSetUp) {
  CSpecShow show;
  show.AddShowKind(7);  // sets up an empty list first
  show.AddShowKind(7);
  show.AddShowKind(30);
  show.AddShowKind(12);
  EXPECT_EQ(show.m_byListCount, 2);
  show.RemoveShowKind(7);
  EXPECT_EQ(show.m_byListCount, 1);
  EXPECT_EQ(show.m_aList[1], 12);
  EXPECT_EQ(show.m_aList[30 + 12], 1);
  EXPECT_EQ(show.m_aList[30 + 7], 0);
  auto src = fixtures::SolidSurface(20, 20, 1), dst = fixtures::SolidSurface(20, 20, 2);
  ASSERT_TRUE(show.SetSurface(src.get(), dst.get(), nullptr, nullptr, 0, 0, 100, false, true));
  EXPECT_EQ(show.m_byKind, 12);
  show.RemoveShowKind(12);
  ASSERT_TRUE(show.SetShowChange(0, 100, false, true));
  EXPECT_EQ(show.m_byKind, 12) << "an empty list keeps the previous kind";
  show.ClearShowList();
  show.RemoveShowKind(5);  // sets up a full list first
  EXPECT_EQ(show.m_byListCount, 28);
  EXPECT_EQ(show.m_aList[5], 29);
}

// ---------------------------------------------------------------------------
// The clock

TEST_F(SpecShowTest, TheClockOfType4StopsAtThePeriodAndRefusesBadChecks) {
  CSpecTimeCtr0 clock;
  EXPECT_EQ(clock.GetNow(), -1) << "no check set";
  ASSERT_EQ(clock.SetCheck(500, CSpecTimeCtr0::TYPE_ONCE), 1);
  plat::AdvanceVirtualClock(200);
  EXPECT_EQ(clock.GetNow(), 200);
  plat::AdvanceVirtualClock(400);
  EXPECT_EQ(clock.GetNow(), 500);
  plat::AdvanceVirtualClock(4000);
  EXPECT_EQ(clock.GetNow(), 500);
  EXPECT_TRUE(m_Debug.empty());
  EXPECT_EQ(clock.SetCheck(100, 6), -1);
  EXPECT_EQ(clock.SetCheck(100, CSpecTimeCtr0::TYPE_PAUSE), -1);
  EXPECT_EQ(clock.SetCheck(-1, CSpecTimeCtr0::TYPE_ONCE), -1);
  EXPECT_EQ(m_Debug, (std::vector<std::string>{"Unkonow type. CSpecTimeCtr0::SetCheck() error !\n",
                                               "Can't set type(Pause). CSpecTimeCtr0::SetCheck() error !\n",
                                               "Over system-time. CSpecTimeCtr0::SetCheck() error !\n"}));
  EXPECT_EQ(clock.GetNow(), 500) << "a refused check changes nothing";
  // The other types.
  ASSERT_EQ(clock.SetCheck(300, CSpecTimeCtr0::TYPE_RESTART), 1);
  plat::AdvanceVirtualClock(350);
  EXPECT_EQ(clock.GetNow(), 300);
  plat::AdvanceVirtualClock(100);
  EXPECT_EQ(clock.GetNow(), 100) << "restarted at the period";
  ASSERT_EQ(clock.SetCheck(300, CSpecTimeCtr0::TYPE_CYCLIC), 1);
  plat::AdvanceVirtualClock(700);
  EXPECT_EQ(clock.GetNow(), 100);
  ASSERT_EQ(clock.SetType(CSpecTimeCtr0::TYPE_PAUSE), 1);
  plat::AdvanceVirtualClock(1000);
  EXPECT_EQ(clock.GetNow(), 100) << "paused";
  ASSERT_EQ(clock.SetType(CSpecTimeCtr0::TYPE_ONCE), 1);
  plat::AdvanceVirtualClock(50);
  EXPECT_EQ(clock.GetNow(), 150) << "the paused time does not count";
  ASSERT_EQ(clock.SetType(CSpecTimeCtr0::TYPE_STOPPED), 1);
  EXPECT_EQ(clock.GetNow(), -20);
  EXPECT_EQ(clock.SetNow(0xFFFFFFFFu), -1);
  EXPECT_EQ(m_Debug.back(), "Over system-time. CSpecTimeCtr0::SetNow() error !\n");
}

// ---------------------------------------------------------------------------
// Failures and helpers

TEST_F(SpecShowTest, AFailingLockKeepsTheOldShowAndTheReporterFormatsItsText) {
  PatternShow s(40, 30);
  ASSERT_TRUE(s.Start(3, 1000));
  const auto before = Copy(*s.At(300));
  plat::Surface broken(0, 0);
  EXPECT_FALSE(s.show.SetSurface(&broken, s.dst.get(), nullptr, nullptr, 0, 5, 1000, false, true));
  EXPECT_STREQ(s.show.m_szError, "In CSpecShow::SetSurface(). Lock lpddsSrc error.. \n");
  EXPECT_EQ(s.show.m_lpddsSrc, s.src.get());
  EXPECT_EQ(CountDiffering(*s.At(300), *before), 0) << "the old show goes on";
  EXPECT_FALSE(s.show.SetSurface(s.dst.get(), nullptr, nullptr, nullptr, 0, 5, 1000, false, true));
  EXPECT_STREQ(s.show.m_szError, "In CSpecShow::SetSurface(). Lock lpddsDst error.. \n");
  EXPECT_EQ(s.show.m_byKind, 3);
  EXPECT_EQ(s.show.m_lpddsSrc, s.src.get());
  EXPECT_EQ(s.show.m_lpddsDst, s.dst.get());
  EXPECT_EQ(CountDiffering(*s.At(300), *before), 0);
  // A colour beyond 16 bits on a 565 display is only reported.
  EXPECT_TRUE(s.show.SetSurface(s.src.get(), s.dst.get(), nullptr, nullptr, 0x12345, 3, 1000, false, true));
  EXPECT_STREQ(s.show.m_szError, "In CSpecShow::SetSurface(). Color warning error.. \n");
  s.show.m_byClassType = 7;
  s.show.FillColor(nullptr, 0, nullptr);
  EXPECT_STREQ(s.show.m_szError, "In UnKnowClass::FillColor(). lpdds == NULL error.. \n");
  CSpecShow empty;
  LPDIRECTDRAWSURFACE7 out = s.src.get();
  EXPECT_EQ(empty.ShowStep(&out, 100), 0) << "nothing set up";
  EXPECT_EQ(out, nullptr);
}

TEST_F(SpecShowTest, SurfaceHelpers) {
  CSpecShow show;
  plat::Surface rgb565(4, 3), rgb555(4, 3, plat::PixelFormat::Rgb555());
  int format = 0;
  ASSERT_TRUE(show.CheckSurfaceRGBType(&rgb565, &format));
  EXPECT_EQ(format, CSpecShow::RGB_565);
  ASSERT_TRUE(show.CheckSurfaceRGBType(&rgb555, &format));
  EXPECT_EQ(format, CSpecShow::RGB_555);
  DWORD colour = RGB(255, 128, 8);
  ASSERT_TRUE(show.CheckRGBColor(&rgb565, &colour));
  EXPECT_EQ(colour, 0xFC01u);
  colour = RGB(255, 128, 8);
  ASSERT_TRUE(show.CheckRGBColor(&rgb555, &colour));
  EXPECT_EQ(colour, 0x7E01u);
  rgb565.Row(2)[3] = 0x1234;
  rgb565.Row(0)[0] = 0x0F0F;
  ASSERT_TRUE(show.GetColorForPoint(&rgb565, &colour, 99, 99));
  EXPECT_EQ(colour, 0x1234u) << "clamped to the last pixel";
  ASSERT_TRUE(show.SetTrans0(&rgb565, CSpecShow::kTopLeftKey));
  EXPECT_EQ(rgb565.ColorKey(), 0x0F0F);
  show.m_dwColor = 0xF81F;
  EXPECT_EQ(show.GetColor(true), static_cast<DWORD>(RGB(248, 0, 248)));
  const RECT emptyRect{3, 0, 3, 3};
  EXPECT_TRUE(show.FillColor(&rgb565, 1, &emptyRect)) << "an empty rectangle does nothing";
  EXPECT_EQ(rgb565.Row(0)[3], 0);
  std::unique_ptr<plat::Surface> work;
  ASSERT_TRUE(show.CreateSurface(&work, 5, 4, true, 0x0042));
  plat::Surface* first = work.get();
  ASSERT_TRUE(show.CreateSurface(&work, 5, 4, true, 0x0043));
  EXPECT_EQ(work.get(), first) << "the same size is reused";
  EXPECT_EQ(work->Row(3)[4], 0x0043);
  EXPECT_FALSE(show.CreateSurface(nullptr, 5, 4, false, 0));
  EXPECT_STREQ(show.m_szError, "In CSpecShow::CreateSurface(). plpdd7 == NULL error.. \n");
  // The border clockwise from the top-left corner.
  show.m_nWidth = 10;
  show.m_nHeight = 4;
  const struct {
    int p;
    POINT pt;
  } border[] = {{3, {3, 0}}, {12, {10, 2}}, {16, {8, 4}}, {26, {0, 2}}, {40, {0, 2}}};
  POINT pt{0, 2};
  for (const auto& b : border) {
    show.GetBorderPoint(b.p, pt);
    EXPECT_EQ(pt.x, b.pt.x) << b.p;
    EXPECT_EQ(pt.y, b.pt.y) << b.p;
  }
  std::vector<int> table;
  CSpecShow::Shuffle(table, 50);
  std::vector<int> sorted = table;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(CSpecShow::Random(0), 0);
}

// ---------------------------------------------------------------------------
// Kinds 1 to 14

TEST_F(SpecShowTest, Kind1HasTenOrMoreStripsOnAWidePictureAndNoneOnANarrowOne) {
  PatternShow wide(50, 40);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    plat::srand(seed);
    ASSERT_TRUE(wide.Start(1, 1000));
    EXPECT_GE(wide.Param(0), 10);
    EXPECT_LE(wide.Param(0), 19);
    EXPECT_EQ(wide.show.m_aTable.size(), static_cast<std::size_t>(wide.Param(0)));
  }
  // A strip that has finished shows the destination, one not begun the source.
  const int t1 = wide.Param(1);
  plat::Surface* p = wide.At(t1 / 2);
  const int first = wide.show.m_aTable[0], n = wide.Param(0);
  const RECT strip{first * 50 / n, 0, (first + 1) * 50 / n, 40};
  EXPECT_FALSE(AllInPlace(*p, kSourcePattern, strip));
  EXPECT_TRUE(AllInPlace(*wide.At(t1 + 1), kDestinationPattern, strip));
  PatternShow narrow(8, 40);
  ASSERT_TRUE(narrow.Start(1, 1000));
  EXPECT_EQ(narrow.Param(0), 0);
  for (int t : {1, 300, 999}) EXPECT_TRUE(AllInPlace(*narrow.At(t), kSourcePattern, RECT{0, 0, 8, 40})) << t;
}

TEST_F(SpecShowTest, Kind3DoesNotJumpAtHalfTime) {
  PatternShow s(120, 100);
  ASSERT_TRUE(s.Start(3, 2000));
  EXPECT_EQ(s.Param(0), 30);  // columns: at least 30
  EXPECT_EQ(s.Param(1), 25);  // rows
  const RECT all{0, 0, 120, 100};
  const auto before = Copy(*s.At(999));
  const plat::Surface* at = s.At(1000);
  const int cell = (120 / 30 + 1) * (100 / 25 + 1);
  EXPECT_LE(CountDiffering(*before, *at), 2 * cell);
  EXPECT_NEAR(CountInPlace(*at, kDestinationPattern, all), 120 * 100 / 2, 2 * cell);
  EXPECT_EQ(CountInPlace(*at, kDestinationPattern, all) + CountInPlace(*at, kSourcePattern, all), 120 * 100);
}

TEST_F(SpecShowTest, Kind4AtThreeTwentiethsShowsASixthOfTheDestinationAndNoGap) {
  PatternShow s(120, 40);
  ASSERT_TRUE(s.Start(4, 2000));
  const plat::Surface* p = s.At(300);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      const std::uint16_t want = x < 20 ? PatternPixel(x + 100, y, kDestinationPattern) : PatternPixel(x - 20, y, kSourcePattern);
      ASSERT_EQ(p->Row(y)[x], want) << x << "," << y;
    }
  }
  // A moment later the destination falls back and leaves a gap of the colour.
  EXPECT_GT(CountPixel(*s.At(400), kGapColour), 0);
}

// Kind 7 on a 2000 ms show: P1 = H / 3, stage 2 ends at 700 ms and stage 3 at
// 900 ms. Through stage 3 the source drops back and rides on the rising
// destination, its rows from d on at the top and the destination's top d rows
// under it, with no gap; on a picture narrower than H + P1 the source stops rising
// at W - P1 while the destination goes on. Stage 2 keeps the source lifted by P1
// over a gap of the colour.
TEST_F(SpecShowTest, Kind7PushesTheSourceUpWithNoGapInItsThirdStage) {
  struct Case {
    int w, t;
    int d, u;  // destination rows shown at the bottom; source rows cut from the top
  };
  const Case cases[] = {
      {120, 690, 2, 30},  // stage 2: d falls back to 0, the source stays P1 up
      {120, 710, 4, 4},   {120, 800, 45, 45}, {120, 890, 85, 85},
      {40, 705, 2, 2},    {40, 800, 45, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " wide at " + std::to_string(c.t));
    const int H = 90;
    PatternShow s(c.w, H);
    ASSERT_TRUE(s.Start(7, 2000));
    const plat::Surface* p = s.At(c.t);
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const std::uint16_t want = y < H - c.u   ? PatternPixel(x, y + c.u, kSourcePattern)
                                   : y >= H - c.d ? PatternPixel(x, y - (H - c.d), kDestinationPattern)
                                                  : kGapColour;
        ASSERT_EQ(p->Row(y)[x], want) << x << "," << y;
      }
    }
  }
}

TEST_F(SpecShowTest, Kind8PlayedBackwardDrawsItsGridWithTheDivisor19) {
  auto src = fixtures::SolidSurface(800, 100, 1), dst = fixtures::SolidSurface(800, 100, 2);
  int distinguished = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    const int draw = FirstDraw(seed) & 0xFFFF;
    const int forward = std::max(12, 8 + draw % (800 / 29)), backward = std::max(12, 8 + draw % (800 / 19));
    distinguished += forward != backward;
    for (bool bForward : {true, false}) {
      CSpecShow show;
      plat::srand(seed);
      ASSERT_TRUE(show.SetSurface(src.get(), dst.get(), nullptr, nullptr, 0, 8, 1000, false, bForward));
      EXPECT_EQ(show.m_aParam.size(), 20u);
      EXPECT_EQ(show.m_aParam[0], bForward ? forward : backward) << "seed " << seed;
      EXPECT_EQ(show.m_aParam[1], 10) << "rows: at least 10";
    }
  }
  EXPECT_GT(distinguished, 10);
}

TEST_F(SpecShowTest, Kind11HasSweptHalfTheBorderAtHalfTime) {
  PatternShow s(80, 60);
  for (unsigned seed = 1; seed <= 5; ++seed) {
    plat::srand(seed);
    ASSERT_TRUE(s.Start(11, 1000));
    const plat::Surface* p = s.At(500);
    int border = 0, swept = 0;
    for (int x = 0; x < 80; ++x)
      for (int y : {0, 59}) {
        ++border;
        swept += p->Row(y)[x] == PatternPixel(x, y, kDestinationPattern);
      }
    for (int y = 1; y < 59; ++y)
      for (int x : {0, 79}) {
        ++border;
        swept += p->Row(y)[x] == PatternPixel(x, y, kDestinationPattern);
      }
    EXPECT_NEAR(swept, border / 2, border / 25) << "seed " << seed;
    // Every pixel comes from one of the pictures: the triangles leave no gap.
    EXPECT_EQ(CountInPlace(*p, kSourcePattern, RECT{0, 0, 80, 60}) + CountInPlace(*p, kDestinationPattern, RECT{0, 0, 80, 60}),
              80 * 60);
    const int quarter = CountInPlace(*s.At(250), kDestinationPattern, RECT{0, 0, 80, 60});
    EXPECT_GT(quarter, 0);
    EXPECT_LT(quarter, 80 * 60 * 3 / 4);
  }
}

TEST_F(SpecShowTest, Kind13StacksItsColumnsFromTheBottomUp) {
  PatternShow tall(60, 100);
  ASSERT_TRUE(tall.Start(13, 1000));
  EXPECT_EQ(tall.Param(0), 10);  // cell size
  EXPECT_EQ(tall.Param(2), 10);  // rows
  PatternShow low(60, 8);
  ASSERT_TRUE(low.Start(13, 1000));
  EXPECT_EQ(low.Param(0), 5);
  EXPECT_EQ(low.Param(1), 12);
  EXPECT_EQ(low.Param(2), 1);
  // The first cell of the order lands in its column's bottom row, whatever row it
  // had: at the fall time it alone has landed.
  int tested = 0;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    plat::srand(seed);
    ASSERT_TRUE(tall.Start(13, 1000));
    const int rows = tall.Param(2), columns = tall.Param(1), cells = columns * rows;
    const int cell = tall.show.m_aTable[0], column = cell / rows;
    EXPECT_EQ(tall.show.m_aTable[static_cast<std::size_t>(cells)], 0) << "its level";
    tested += cell % rows != rows - 1;
    const plat::Surface* p = tall.At(tall.Param(5));
    const RECT bottom{column * 60 / columns, 90, (column + 1) * 60 / columns, 100};
    EXPECT_TRUE(AllInPlace(*p, kDestinationPattern, bottom)) << "seed " << seed;
    EXPECT_EQ(CountInPlace(*p, kDestinationPattern, RECT{0, 90, 60, 100}), Area(bottom)) << "one cell has landed";
  }
  EXPECT_GT(tested, 0);
}

TEST_F(SpecShowTest, Kind14IsPureColourHalfWayThroughAStrip) {
  PatternShow s(100, 100);
  ASSERT_TRUE(s.Start(14, 400));
  const int n = s.Param(0), strip = s.Param(2);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(strip, 100);
  const int first = s.show.m_aTable[0];
  const RECT rc{0, first * 10, 100, first * 10 + 10};
  const plat::Surface* p = s.At(strip / 2);
  int colour = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = 0; x < 100; ++x) colour += p->Row(y)[x] == kGapColour;
  EXPECT_EQ(colour, Area(rc));
  // Before it, a window of the source; after it one of the destination.
  EXPECT_GT(CountInPlace(*s.At(strip / 4), kSourcePattern, rc), 0);
  EXPECT_GT(CountInPlace(*s.At(3 * strip / 4), kDestinationPattern, rc), 0);
}

TEST_F(SpecShowTest, Kind12TurnsThePageAndFailsWhenItsFlatMirroredPartCannotBeCopied) {
  PatternShow s(160, 120);
  ASSERT_TRUE(s.Start(12, 1900));
  int status = 0;
  const plat::Surface* p = s.At(950, &status);
  ASSERT_EQ(status, 1);
  // The destination at the left, the source lying flat at the far right.
  EXPECT_TRUE(AllInPlace(*p, kDestinationPattern, RECT{0, 0, 10, 120}));
  EXPECT_TRUE(AllInPlace(*p, kSourcePattern, RECT{150, 0, 160, 120}));
  // A mirrored pixel of the source: its column counts down to the right.
  int mirrored = 0;
  for (int x = 1; x < 160; ++x) {
    const std::uint16_t a = p->Row(10)[x - 1], b = p->Row(10)[x];
    mirrored += (a & 1) == 0 && (b & 1) == 0 && (a >> 8) == (b >> 8) + 1;
  }
  EXPECT_GT(mirrored, 0);
  // The page's own time scale stays within the step: no new time, the same picture.
  const auto at950 = Copy(*p);
  EXPECT_EQ(CountDiffering(*s.At(SPEC_TIME_FROM_CLOCK), *at950), 0);
  EXPECT_EQ(s.show.m_nCurTime, 950);
  // One pixel high, the flat turned-over part has no rows: the step fails.
  PatternShow flat(40, 1);
  ASSERT_TRUE(flat.Start(12, 1900));
  EXPECT_NE(flat.At(10, &status), nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(flat.At(1000, &status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(flat.show.m_szError, "In CSpecShow::SetShowBase(). eSSPTAMirror error.. \n");
}

// The front slices of the curl, on 160 by 120 over 1900 ms with a turn of D = 16:
// curl 20, radius 10, four slices with the profile 11, 17, 19, 20; the page eases in
// for 150 scaled ms. Slice i takes the source from its top row down, at x.
// - At 95 ms the fold stands at 8 (e = 16 = D): slice i takes column 4i from row
//   20 - profile - 1 (8, 2, 0 and -1 held at 0) to x 5, 7, 10, 12 at the top.
// - At 296 ms it stands at 17 (e = 34, past 2D): slice i takes column 4i + 17 from
//   row 20 - 2 profile - 2 + 120 (116, 104, 100, 98) to x 22, 24, 27, 29 at row
//   118 - profile (107, 101, 99, 98); the mirrored strips cover their upper rows.
TEST_F(SpecShowTest, Kind12FrontSlicesTakeTheSourceFromTheCurlsTopRow) {
  PatternShow s(160, 120);
  for (unsigned seed = 1;; ++seed) {
    plat::srand(seed);
    ASSERT_TRUE(s.Start(12, 1900));
    if (s.Param(1) == 16) break;
  }
  ASSERT_EQ(s.Param(0), 20);
  ASSERT_EQ(s.show.m_aTable, (std::vector<int>{11, 17, 19, 20}));
  const struct {
    int t;
    POINT at, from;
  } pixels[] = {
      {95, {5, 0}, {0, 8}},         {95, {6, 10}, {1, 18}},       {95, {7, 0}, {4, 2}},
      {95, {10, 0}, {8, 0}},        {95, {12, 0}, {12, 0}},       {296, {22, 109}, {17, 118}},
      {296, {24, 112}, {21, 115}},  {296, {27, 110}, {25, 111}},
  };
  for (const auto& px : pixels) {
    SCOPED_TRACE(testing::Message() << px.t << " ms at " << px.at.x << ", " << px.at.y);
    int status = 0;
    const plat::Surface* p = s.At(px.t, &status);
    ASSERT_EQ(status, 1);
    EXPECT_EQ(p->Row(px.at.y)[px.at.x], PatternPixel(px.from.x, px.from.y, kSourcePattern));
  }
}

// Every kind on small and odd pictures and short shows: divisors that come out 0
// finish or draw nothing, and nothing is drawn outside the work surface.
TEST_F(SpecShowTest, EveryKindStepsSafelyOnTinyPicturesAndShortShows) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {8, 8}, {13, 11}, {50, 40}};
  for (const auto& size : sizes) {
    PatternShow s(size.w, size.h);
    for (int kind = 1; kind <= 14; ++kind) {
      for (int duration : {1, 3, 4, 7, 200}) {
        for (bool forward : {true, false}) {
          ASSERT_TRUE(s.Start(kind, duration, forward));
          for (int t = 0; t <= duration; t += duration > 20 ? 13 : 1) {
            int status = 0;
            s.At(t, &status);
            EXPECT_TRUE(status == 1 || status == 2 || (kind == 12 && status == 0))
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

}  // namespace
