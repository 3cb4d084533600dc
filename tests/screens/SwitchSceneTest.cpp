// The scene switch: who qualifies, the fallback allowance, the quadrants' edges,
// and picking a heroine by her quadrant.
#include <gtest/gtest.h>

#include "HeroineTestUtil.h"
#include "screens/activity/Heroines.h"
#include "screens/activity/SwitchScene.h"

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
