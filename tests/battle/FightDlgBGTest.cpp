// The battle's scenery: scenes by name with their animations, the same scene
// asked for again, the random scenes of the passes, and names not in the table.
#include <gtest/gtest.h>

#include <set>

#include "BattleFieldSupport.h"
#include "battle/screen/FightDlgBG.h"
#include "data/MainNpcData.h"

namespace {

using battlefield::BattleFieldTest;

// Drawing a random scene reads the global pass type, so the fixture saves it before a test body
// runs and puts it back in the destructor. That happens even when an ASSERT leaves the test early,
// and later tests see the pass they started with.
class FightBGTest : public BattleFieldTest {
 protected:
  FightBGTest() : m_nSavedPass(g_MainNpc.m_nPassType) {}
  ~FightBGTest() override { g_MainNpc.m_nPassType = m_nSavedPass; }
  // The size test comes first because size() is unsigned: with a longer tail the subtraction would
  // wrap and compare() would throw for a position beyond the end.
  static bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
  int m_nSavedPass;
};

TEST_F(FightBGTest, ScenesLoadTheirPictureAndAnimations) {
  const struct {
    const char* name;
    int scene;
    int count;
    const char* firstFile;
    POINT firstAt;
  } cases[] = {
      {"boss", 13, 0, nullptr, {}},
      {"milin01", 4, 1, "\\milin01\\m01.flk", {260, 0}},
      {"shanding01", 10, 1, "\\shanding01\\s01.flk", {587, 0}},
      {"jiedao02", 3, 9, "\\jiedao02\\j01.flk", {0, 18}},
      {"haibian01", 0, 3, "\\haibian01\\h01.flk", {0, 0}},
  };
  CDXFightDlgBG bg;
  EXPECT_EQ(bg.GetScene(), CDXFightDlgBG::kNoScene);
  // One object loads the scenes in turn, so each row also checks that nothing of the scene before
  // it is left: after the nine animations of jiedao02, haibian01 must count three.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bg.Load(c.name), 1);
    EXPECT_EQ(bg.GetScene(), c.scene);
    EXPECT_EQ(bg.GetFolder(), std::string("data\\trw\\fight\\bg\\") + c.name + "\\");
    EXPECT_TRUE(bg.Background().m_bCreated);
    EXPECT_EQ(bg.Background().GetX(), 0);
    // This has to be an ASSERT, since the loop below indexes the animations up to the expected
    // count.
    ASSERT_EQ(bg.GetAnimationCount(), c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_TRUE(bg.Animation(i).m_bCreated) << i;
      EXPECT_EQ(bg.Animation(i).GetPlayState(), IMAGELIST_PLAYING) << i;
      EXPECT_TRUE(bg.Animation(i).GetPlayFlags() & IMAGELIST_LOOP) << i;
    }
    // The boss row has no animation and a null file name, so Animation(0) and EndsWith may not be
    // reached for it.
    if (c.count > 0) {
      EXPECT_TRUE(EndsWith(bg.Animation(0).GetFileName(), c.firstFile)) << bg.Animation(0).GetFileName();
      EXPECT_EQ(bg.Animation(0).GetX(), c.firstAt.x);
      EXPECT_EQ(bg.Animation(0).GetY(), c.firstAt.y);
    }
  }
  EXPECT_EQ(RunLog().find("Fight bg"), std::string::npos) << RunLog();
}

// Asking for the loaded scene again reloads nothing: its animations run on.
TEST_F(FightBGTest, TheSameSceneAgainKeepsRunning) {
  CDXFightDlgBG bg;
  bg.Load("shandong");
  C_DibBmp* picture = bg.Background().GetBmp();
  bg.Load("shandong");
  EXPECT_EQ(bg.Background().GetBmp(), picture);
  EXPECT_EQ(bg.GetScene(), CDXFightDlgBG::SCENE_SHANDONG);

  bg.Load("haibian02");
  // The step moves the first animation on to frame 1. Without it, a scene that was loaded anew
  // could stand at the same frame as one that kept running, and the check after the second Load
  // would show nothing.
  int dt = 100;
  bg.Update(&dt);
  ASSERT_EQ(bg.Animation(0).GetCurrentFrame(), 1);
  C_DXFlic* first = &bg.Animation(0);
  bg.Load("haibian02");
  EXPECT_EQ(&bg.Animation(0), first);
  EXPECT_EQ(bg.Animation(0).GetCurrentFrame(), 1);
  EXPECT_EQ(RunLog().find("error1"), std::string::npos);
}

TEST_F(FightBGTest, ANameDifferingInCaseIsNotInTheTable) {
  CDXFightDlgBG bg;
  bg.Load("Haibian01");
  // The object is fresh, so this scene comes from the unknown name itself: Load falls back to
  // haibian01, scene 0, and logs the name it was given.
  EXPECT_EQ(bg.GetScene(), CDXFightDlgBG::SCENE_HAIBIAN01);
  EXPECT_NE(RunLog().find("Fight bg File name(Haibian01) error!"), std::string::npos) << RunLog();
  bg.Load("..\\..\\secret");
  EXPECT_EQ(bg.GetScene(), CDXFightDlgBG::SCENE_HAIBIAN01);
  // The folder is still that of haibian01, with no part of the requested name in it.
  EXPECT_EQ(bg.GetFolder(), "data\\trw\\fight\\bg\\haibian01\\");
}

// An empty name draws a scene by the pass: the street scenes only in passes 0 and
// 2, the desert scenes only in pass 22, the cave only in passes 1, 3 and 23, and the
// boss scene never.
TEST_F(FightBGTest, EmptyNamesDrawByThePass) {
  const std::set<int> special = {CDXFightDlgBG::SCENE_JIEDAO01, CDXFightDlgBG::SCENE_JIEDAO02,
                                 CDXFightDlgBG::SCENE_SHAMO01,  CDXFightDlgBG::SCENE_SHAMO02,
                                 CDXFightDlgBG::SCENE_SHANDONG, CDXFightDlgBG::SCENE_BOSS};
  const struct {
    int pass;
    std::set<int> specialAllowed;
  } cases[] = {
      {4, {}},
      {7, {}},
      {0, {CDXFightDlgBG::SCENE_JIEDAO01, CDXFightDlgBG::SCENE_JIEDAO02}},
      {2, {CDXFightDlgBG::SCENE_JIEDAO01, CDXFightDlgBG::SCENE_JIEDAO02}},
      {22, {CDXFightDlgBG::SCENE_SHAMO01, CDXFightDlgBG::SCENE_SHAMO02}},
      {1, {CDXFightDlgBG::SCENE_SHANDONG}},
      {23, {CDXFightDlgBG::SCENE_SHANDONG}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pass);
    g_MainNpc.m_nPassType = c.pass;
    std::set<int> seen;
    for (unsigned seed = 1; seed <= 400; ++seed) {
      // Seeding before each draw ties a scene to one seed, so the seed printed on a failure is
      // enough to repeat it.
      plat::srand(seed);
      const int scene = CDXFightDlgBG::ChooseScene("");
      ASSERT_GE(scene, 0);
      ASSERT_LT(scene, CDXFightDlgBG::kScenes);
      seen.insert(scene);
      if (special.count(scene)) EXPECT_TRUE(c.specialAllowed.count(scene)) << "scene " << scene << ", seed " << seed;
    }
    // The range of seeds must also be wide enough to show each of these unrestricted scenes in
    // every pass; otherwise a draw stuck on one scene would pass the check above.
    for (int general : {0, 1, 4, 5, 6, 7, 10, 11}) EXPECT_TRUE(seen.count(general)) << general;
    for (int s : c.specialAllowed) EXPECT_TRUE(seen.count(s)) << s;
  }
  // Through Load too.
  g_MainNpc.m_nPassType = 4;
  CDXFightDlgBG bg;
  // Pass 4 allows none of the special scenes, so Load must never end on one. The object is reused,
  // and a draw may well repeat the scene already loaded.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    plat::srand(seed);
    bg.Load("");
    EXPECT_FALSE(special.count(bg.GetScene())) << bg.GetScene();
  }
}

}  // namespace
