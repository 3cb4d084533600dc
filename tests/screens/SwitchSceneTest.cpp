// The scene switch: who qualifies, the fallback allowance, the quadrants' edges,
// picking a heroine by her quadrant, and where the screen's pieces stand.
#include <gtest/gtest.h>

#include "HeroineTestUtil.h"
#include "screens/activity/Heroines.h"
#include "screens/activity/SwitchScene.h"
#include "support/ScreenPlaces.h"

namespace {

using screentest::Action;
using screentest::ClickAt;

void SetAffection(int person, int value) { *g_MainNpc.GetParam(HeroineAffectionParam(person)) = value; }

// Quadrant q's heroine: 0 D, 1 B, 2 C, 3 A.
constexpr int kQuadrantPerson[4] = {25, 24, 23, 22};

class SwitchScene : public heroinetest::HeroineWorld {
 protected:
  SwitchScene() : m_nSavedAllowance(SwitchSceneAllowance()) { SwitchSceneAllowance() = 1; }
  ~SwitchScene() override { SwitchSceneAllowance() = m_nSavedAllowance; }
  static std::vector<int> Available(const CSwitchScene& s) {
    std::vector<int> v;
    for (int q = 0; q < 4; ++q) v.push_back(s.IsAvailable(q));
    return v;
  }
  int m_nSavedAllowance;
};

// 149 does not qualify, 150 does; a heroine whose route is recorded never does. A
// screen built while one qualifies offers only those and keeps the allowance.
TEST_F(SwitchScene, AffectionOfOneHundredFiftyQualifiesUnlessTheRouteIsRecorded) {
  struct Case {
    int affection;
    bool recorded;
    int qualifies;
  };
  for (const Case& c : {Case{149, false, 0}, Case{150, false, 1}, Case{9999, true, 0}}) {
    heroinetest::FreshPlayer();
    SetAffection(23, c.affection);
    if (c.recorded) g_MainNpc.m_aGirl.push_back(23);
    EXPECT_EQ(NoHeroineQualifies(), 1 - c.qualifies) << c.affection;
    if (c.qualifies) {
      CSwitchScene scene;
      EXPECT_EQ(Available(scene), (std::vector<int>{0, 0, 1, 0})) << c.affection;
      EXPECT_EQ(SwitchSceneAllowance(), 1) << "not spent while one qualifies";
    }
  }
}

// With none qualifying the fallback makes every heroine of the highest affection
// available (a recorded one too) and is spent; it never goes below 0, and without
// it there is nothing to pick.
TEST_F(SwitchScene, TheFallbackOffersTheMostLikedOnceAndIsNeverOverspent) {
  SetAffection(22, 120);
  SetAffection(24, 120);
  SetAffection(25, 40);
  g_MainNpc.m_aGirl.push_back(22);
  EXPECT_EQ(CanSwitchScene(), 1);
  EXPECT_EQ(SwitchSceneAllowance(), 1) << "asking does not spend it";
  {
    CSwitchScene scene;
    EXPECT_EQ(Available(scene), (std::vector<int>{0, 1, 0, 1})) << "B and A tie";
  }
  EXPECT_EQ(SwitchSceneAllowance(), 0);
  EXPECT_EQ(CanSwitchScene(), 0);
  CSwitchScene none;
  EXPECT_EQ(Available(none), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(SwitchSceneAllowance(), 0) << "never below 0";
}

// The areas hold their left and top edges, not their right and bottom ones.
TEST_F(SwitchScene, QuadrantsHoldTheirLeftAndTopEdges) {
  struct Case {
    POINT pt;
    int quadrant;
  };
  const Case cases[] = {
      {{80, 60}, 0},   {{399, 299}, 0}, {{400, 100}, 1}, {{100, 300}, 2}, {{400, 300}, 3},
      {{719, 539}, 3}, {{720, 100}, -1}, {{100, 540}, -1}, {{79, 100}, -1}, {{100, 59}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CSwitchScene::QuadrantAt(c.pt), c.quadrant) << c.pt.x << "," << c.pt.y;
}

// Every piece stands where the layout puts it; with every heroine available the
// pointer over a quadrant hovers it alone and brings the frame to its corner.
TEST_F(SwitchScene, EachPieceStandsWhereItsLayoutPutsIt) {
  for (int person : kQuadrantPerson) SetAffection(person, 200);
  CSwitchScene scene;
  ASSERT_EQ(scene.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(Available(scene), (std::vector<int>{1, 1, 1, 1}));
  using screentest::Corner;
  struct Quadrant {
    RECT area;
    POINT portrait;
  };
  const Quadrant quadrants[CSwitchScene::kQuadrants] = {
      {{80, 60, 400, 300}, {224, 103}},
      {{400, 60, 720, 300}, {260, 143}},
      {{80, 300, 400, 540}, {266, 402}},
      {{400, 300, 720, 540}, {344, 395}},
  };
  std::vector<screentest::Place> places = {{"picture", &scene.m_Panel, Corner(80, 60)}};
  for (int q = 0; q < CSwitchScene::kQuadrants; ++q) {
    const Quadrant& d = quadrants[q];
    const std::string n = " " + std::to_string(q);
    EXPECT_EQ(scene.m_rcArea[q], d.area) << "area" << n;
    places.push_back({"black" + n, &scene.m_aBlack[q], screentest::Box(d.area.left, d.area.top, 320, 240)});
    places.push_back({"portrait" + n, &scene.m_aPortrait[q][0], Corner(d.portrait.x, d.portrait.y)});
    places.push_back({"second portrait" + n, &scene.m_aPortrait[q][1], Corner(d.portrait.x, d.portrait.y)});
  }
  screentest::ExpectPlaces(places);

  std::vector<std::vector<int>> hovered;
  std::vector<POINT> frame;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &scene) return;
    const int q = age / 4;
    if (q >= CSwitchScene::kQuadrants) {
      scene.EndDialog(0);
      return;
    }
    const RECT& a = quadrants[q].area;
    if (age % 4 == 0) devices.Move((a.left + a.right) / 2, (a.top + a.bottom) / 2);
    if (age % 4 == 3) {
      hovered.emplace_back();
      for (int i = 0; i < CSwitchScene::kQuadrants; ++i)
        if (scene.IsHovered(i)) hovered.back().push_back(i);
      frame.push_back(scene.IsFrameShown() ? POINT{scene.GetFrame().GetX(), scene.GetFrame().GetY()} : POINT{-1, -1});
    }
  };
  scene.DoModal();
  m_Script = nullptr;
  ASSERT_EQ(hovered.size(), static_cast<std::size_t>(CSwitchScene::kQuadrants));
  for (int q = 0; q < CSwitchScene::kQuadrants; ++q) {
    const std::size_t i = static_cast<std::size_t>(q);
    EXPECT_EQ(hovered[i], std::vector<int>{q});
    EXPECT_EQ(std::make_pair(frame[i].x, frame[i].y),
              std::make_pair(quadrants[q].area.left, quadrants[q].area.top))
        << "the frame over quadrant " << q;
  }
}

// Hovering an unavailable heroine shows her second portrait and leaves the frame;
// clicking her does nothing; clicking an available one sets her switch and ends
// the run with her person id.
TEST_F(SwitchScene, AClickOnAnAvailableHeroinePicksHer) {
  SetAffection(24, 200);
  CSwitchScene scene;
  ASSERT_EQ(scene.Create(0, &screen, 0, 0), 1);
  std::vector<std::vector<int>> hovers;
  std::vector<int> frames;
  const auto note = [&](std::size_t) {
    std::vector<int> h;
    for (int q = 0; q < 4; ++q) h.push_back(scene.IsHovered(q));
    hovers.push_back(h);
    frames.push_back(scene.IsFrameShown() ? scene.GetFrame().GetX() : -1);
  };
  const int result = RunModal(scene, {ClickAt(POINT{500, 400}), ClickAt(POINT{500, 100})}, {}, note);
  EXPECT_EQ(result, kQuadrantPerson[1]);
  ASSERT_GE(hovers.size(), 1u);
  EXPECT_EQ(hovers[0], (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(frames[0], -1) << "no frame over an unavailable heroine";
  EXPECT_EQ(GetSwitchByName("MB501x"), 1);
  EXPECT_EQ(GetSwitchByName("A108"), 0);
}

}  // namespace
