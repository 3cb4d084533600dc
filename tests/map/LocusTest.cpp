// Point paths: the straight walking line and the jump path with their step rules
// and end points, the perpendicular point and clipping, and the curve, evenly
// spaced, wavy and elliptic paths.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "map/Locus.h"
#include "platform/Rand.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

Points Of(const std::vector<POINT>& points) {
  Points out;
  for (const POINT& p : points) out.emplace_back(p.x, p.y);
  return out;
}

struct Case {
  int x0, y0, x1, y1, step;
  Points points;
};

TEST(Locus, TheWalkingLine) {
  const Case cases[] = {
      {0, 0, 0, 0, 4, {{0, 0}}},
      {0, 0, 0, 10, 4, {{0, 0}, {0, 4}, {0, 8}, {0, 10}}},
      {0, 0, 0, 8, 4, {{0, 0}, {0, 4}, {0, 8}}},
      {0, 10, 0, 0, 4, {{0, 10}, {0, 6}, {0, 2}, {0, 0}}},
      {3, 5, -6, 5, 4, {{3, 5}, {-1, 5}, {-5, 5}, {-6, 5}}},
      {0, 0, 10, 3, 4, {{0, 0}, {4, 1}, {8, 2}, {10, 3}}},   // shallow
      {0, 0, 3, 10, 4, {{0, 0}, {1, 4}, {2, 8}, {3, 10}}},   // steep: x steps 1.2
      {0, 0, -3, -10, 4, {{0, 0}, {-1, -4}, {-2, -8}, {-3, -10}}},
      {0, 0, 8, 8, 4, {{0, 0}, {4, 4}, {8, 8}}},             // slope 1 counts as steep
      {0, 0, 5, 9, 4, {{0, 0}, {2, 4}, {4, 8}, {5, 9}}},     // slope 1.8: x steps 2.2
      {0, 0, 10, 3, 0, {{0, 0}, {10, 3}}},                   // a step that does not advance
  };
  for (const Case& c : cases) {
    C_LineLocus line;
    line.Init(c.x0, c.y0, c.x1, c.y1, c.step);
    EXPECT_EQ(Of(line.m_aPoint), c.points) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_EQ(line.m_nCount, static_cast<int>(c.points.size()));
  }
}

TEST(Locus, TheJumpPathRunsStraightInStepsOfX) {
  const Case cases[] = {
      {0, 0, 30, 10, 12, {{0, 0}, {12, 4}, {24, 8}, {30, 10}}},
      {0, 0, 0, 24, 12, {{0, 0}, {0, 12}, {0, 24}}},
      {0, 0, 0, 20, 12, {{0, 0}, {0, 12}, {0, 20}}},
      {5, 5, 5, 5, 12, {{5, 5}}},
      {30, 0, 0, -10, 12, {{30, 0}, {18, -4}, {6, -8}, {0, -10}}},
      {0, 0, 24, 0, 12, {{0, 0}, {12, 0}, {24, 0}}},
      // A steep path: one point per 12 pixels of x, however far y jumps.
      {0, 0, 25, 100, 12, {{0, 0}, {12, 48}, {24, 96}, {25, 100}}},
      {0, 0, 24, 1, 12, {{0, 0}, {12, 0}, {24, 1}}},
      // The end is left out when the first x past the points is the end's and the
      // last point already has the end's y.
      {0, 2, 24, 1, 12, {{0, 2}, {12, 1}}},
      {0, 0, 12, 1, 12, {{0, 0}, {12, 1}}},
  };
  for (const Case& c : cases) {
    C_ParabolaLocus jump;
    jump.Init(c.x0, c.y0, c.x1, c.y1, c.step);
    EXPECT_EQ(Of(jump.m_aPoint), c.points) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

TEST(Locus, ANewInitReplacesThePoints) {
  C_LineLocus line;
  line.Init(0, 0, 0, 40, 4);
  line.Init(0, 0, 4, 0, 4);
  EXPECT_EQ(Of(line.m_aPoint), (Points{{0, 0}, {4, 0}}));
}

TEST(Locus, PerpendicularPointAndClipping) {
  C_LineLocus line;
  line.Init(0, 0, 30, 40, 10);
  POINT p;
  line.GetPerpendicular(&p, 10, 10, 5);  // (dx, dy) = (30, 40), length 50
  EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(14, 7));
  line.GetPerpendicular(&p, 0, 0, -7);
  EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(-5, 4));
  C_LineLocus dot;
  dot.Init(3, 3, 3, 3, 4);
  dot.GetPerpendicular(&p, 1, 2, 9);
  EXPECT_EQ(std::make_pair(p.x, p.y), std::make_pair(1, 2));

  line.Init(0, 0, 0, 20, 4);
  const RECT inside{-1, 1, 1, 17};
  EXPECT_EQ(line.ClipToRect(&inside), 4);
  EXPECT_EQ(Of(line.m_aPoint), (Points{{0, 4}, {0, 8}, {0, 12}, {0, 16}}));
  const RECT all{-5, -5, 5, 50};
  EXPECT_EQ(line.ClipToRect(&all), 4);
}

TEST(Locus, TheBezierCurveRunsFromItsFirstToItsLastControlPoint) {
  C_BezierLocus curve;
  POINT p;
  EXPECT_FALSE(curve.GetCurrent(&p));  // before Init there is no point
  const POINT control[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  curve.Init(nullptr, control);
  ASSERT_GT(curve.m_nCount, 4);
  EXPECT_EQ(std::make_pair(curve.m_aPoint.front().x, curve.m_aPoint.front().y), std::make_pair(0, 0));
  EXPECT_EQ(std::make_pair(curve.m_aPoint.back().x, curve.m_aPoint.back().y), std::make_pair(100, 0));
  for (const POINT& q : curve.m_aPoint) {
    EXPECT_GE(q.y, 0);
    EXPECT_LE(q.y, 75);  // the curve's highest point is at y = 75
  }
  EXPECT_TRUE(curve.GetCurrent(&p));
  int steps = 0;
  while (curve.Next()) ++steps;
  EXPECT_EQ(steps, curve.m_nCount - 1);
  EXPECT_EQ(curve.m_nIndex, curve.m_nCount - 1);
  curve.GetCurrent(&p);
  EXPECT_EQ(p.x, 100);
  curve.Reset();
  EXPECT_EQ(curve.m_nIndex, 0);

  const POINT straight[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
  curve.Init(nullptr, straight);
  EXPECT_EQ(Of(curve.m_aPoint), (Points{{5, 5}}));
}

TEST(Locus, EvenlySpacedPointsLeaveOutTheEnd) {
  C_SimpleLineLocus line;
  line.Init(0, 0, 30, 0, 3);
  EXPECT_EQ(Of(line.m_aPoint), (Points{{0, 0}, {10, 0}, {20, 0}}));
  line.Init(5, 0, 5, -40, 4);
  EXPECT_EQ(Of(line.m_aPoint), (Points{{5, 0}, {5, -10}, {5, -20}, {5, -30}}));
  line.Init(0, 0, 10, 0, 0);
  EXPECT_EQ(line.m_nCount, 0);
}

TEST(Locus, TheWavyLineDrawsOneAmplitudePerWave) {
  plat::srand(7);
  C_SinLocus wave;
  wave.Init(100, 0, 100, 320, 8, 2);  // length 320, two waves of four points
  ASSERT_EQ(wave.m_nCount, 8);
  plat::srand(7);
  int amplitude[2];
  for (int& a : amplitude) {
    const int first = plat::rand() % 9;
    a = first + plat::rand() % 5 + 2;
  }
  // θ runs in quarter turns: sin 0, 1, 0, -1 in each wave; y is θ · L / (2 · 2π).
  const Points expected = {{100, 0},   {100 + amplitude[0] - 1, 40},  {100, 80},  {100 - amplitude[0] + 1, 120},
                           {100, 160}, {100 + amplitude[1] - 1, 200}, {100, 240}, {100 - amplitude[1] + 1, 280}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(wave.m_aPoint[i].y, expected[i].second, 1) << i;
    if (i % 2 == 1) EXPECT_EQ(wave.m_aPoint[i].x, expected[i].first) << i;  // sin is exactly ±1 there
    else EXPECT_NEAR(wave.m_aPoint[i].x, 100, 1) << i;
  }
  // Without a wave count the length gives one per 160 pixels, at least one.
  wave.Init(0, 0, 0, 100, 4, 0);
  EXPECT_EQ(wave.m_nCount, 4);
}

TEST(Locus, TheEllipseHasAPointPerDegree) {
  C_EllipseLocus ellipse;
  EXPECT_EQ(ellipse.Init(100, 50, 40, 20), 360);
  EXPECT_EQ(std::make_pair(ellipse.m_aPoint[0].x, ellipse.m_aPoint[0].y), std::make_pair(140, 50));
  EXPECT_EQ(std::make_pair(ellipse.m_aPoint[90].x, ellipse.m_aPoint[90].y), std::make_pair(100, 70));
  EXPECT_EQ(std::make_pair(ellipse.m_aPoint[180].x, ellipse.m_aPoint[180].y), std::make_pair(60, 50));
  EXPECT_EQ(ellipse.m_aPoint[270].y, 30);
}

}  // namespace
