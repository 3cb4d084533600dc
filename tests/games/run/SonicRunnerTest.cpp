// The runner's movement frame by frame on the fixture level: running and skidding,
// jumping, slopes and walls, the moving platforms, pickups and the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "RunGameTestSupport.h"

namespace {

using runtest::RunGameWorld;

class RunnerMovement : public RunGameWorld {
 protected:
  // The runner's x after each of n frames.
  std::vector<float> Xs(CSonicGame& game, int n) {
    std::vector<float> xs;
    for (int i = 0; i < n; ++i) {
      Step(game);
      xs.push_back(game.Runner().x);
    }
    return xs;
  }
  static std::vector<float> Steps(float start, const std::vector<float>& xs) {
    std::vector<float> d;
    for (float x : xs) {
      d.push_back(x - start);
      start = x;
    }
    return d;
  }
};

// On flat ground a held key sets 10 + counter / 10 and friction takes 30 % of it:
// 7 pixels a frame at first, 11.2 once the counter has reached 60 (16 is the most);
// a released key slows the runner by 0.7 a frame.
TEST_F(RunnerMovement, FlatGroundSpeedsAndFriction) {
  CSonicGame& game = PlayingAt(2100);
  Hold({DIK_RIGHT});
  const std::vector<float> d = Steps(2100, Xs(game, 80));
  const struct {
    int frame;  // from 1
    double dx;
  } table[] = {{1, 7.0}, {2, 7.0}, {10, 7.0}, {11, 7.7}, {31, 9.1}, {60, 10.5}, {61, 11.2}, {71, 11.2}, {80, 11.2}};
  for (const auto& row : table) EXPECT_NEAR(d[row.frame - 1], row.dx, 1e-3) << "frame " << row.frame;
  EXPECT_EQ(game.GetAnimation(), 1);
  EXPECT_FLOAT_EQ(game.Runner().y, 480.0f) << "on the ground all the way";

  Hold({});
  const float released = game.Runner().x;  // read before the frames run
  const std::vector<float> slow = Steps(released, Xs(game, 3));
  EXPECT_NEAR(slow[0], 11.2 * 0.7, 1e-3);
  EXPECT_NEAR(slow[1], 11.2 * 0.7 * 0.7, 1e-3);
  EXPECT_NEAR(slow[2], 11.2 * 0.7 * 0.7 * 0.7, 1e-3);
  EXPECT_TRUE(game.GetAnimation() == 7 || game.GetAnimation() == 9) << "a stand facing right";
  EXPECT_EQ(game.Runner().nRun, 0);
}

// Left while running right past counter 30 skids; the skid ends facing left and the
// runner runs on to the left.
TEST_F(RunnerMovement, TurningAtSpeedSkidsAndEndsFacingLeft) {
  CSonicGame& game = PlayingAt(2100);
  Hold({DIK_RIGHT});
  Xs(game, 40);
  ASSERT_GT(game.Runner().nRun, 30);
  Hold({DIK_LEFT});
  Step(game);
  EXPECT_EQ(game.GetAnimation(), 5);
  std::vector<int> after;
  for (int i = 0; i < 12; ++i) {
    Step(game);
    after.push_back(game.GetAnimation());
  }
  const auto end = std::find_if(after.begin(), after.end(), [](int a) { return a != 5; });
  ASSERT_NE(end, after.end()) << "the skid ends";
  EXPECT_TRUE(*end == 6 || *end == 8) << *end;
  ASSERT_NE(end + 1, after.end());
  EXPECT_EQ(*(end + 1), 0) << "then it runs left";
  const float x = game.Runner().x;
  Step(game);
  EXPECT_LT(game.Runner().x, x);
}

// Space held on the ground jumps, and again 100 ms (six frames of 20 ms: more than
// 100) after each landing.
TEST_F(RunnerMovement, SpaceHeldJumpsAgainAfterEachLanding) {
  CSonicGame& game = PlayingAt(2100);
  Hold({DIK_SPACE});
  std::vector<int> landings, jumps;
  int wasOnGround = 1;
  for (int frame = 0; frame < 200 && jumps.size() < 4; ++frame) {
    Step(game);
    const CSonicGame::RUNNER& r = game.Runner();
    if (!wasOnGround && r.bOnGround) landings.push_back(frame);
    if (wasOnGround && !r.bOnGround && r.vy == -20.0f) jumps.push_back(frame);
    wasOnGround = r.bOnGround;
  }
  ASSERT_EQ(jumps.size(), 4u);
  EXPECT_EQ(jumps[0], 0) << "long after the last landing";
  ASSERT_GE(landings.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(jumps[i + 1] - landings[i], 6) << "landing " << i;
  EXPECT_FLOAT_EQ(game.Runner().x, 2100.0f);
}

// A slope cell under the feet takes the runner along its surface and skips the wall
// test: beside a wall it walks on, where on flat ground the wall stops it.
TEST_F(RunnerMovement, ASlopeUnderTheFeetWinsOverWalls) {
  struct Case {
    const char* what;
    float x, y;
    int wallCol;
    float after;
  };
  const Case cases[] = {
      // Down-slope (depths 32 and 64): facing right the speed is 1.5 times 10.
      {"slope", 3964.0f, 479.0f, 62, 3979.0f},
      {"flat", 4060.0f, 480.0f, 64, 4060.0f},
  };
  CSonicGame& game = NewGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.SetState(CSonicGame::STATE_PLAY);
    Stand(game, c.x, c.y);
    game.Map().CellAt(c.wallCol, 7, FALSE)->byFlags = MINMAPCELL_SOLID;
    Hold({DIK_RIGHT});
    Step(game);
    EXPECT_FLOAT_EQ(game.Runner().x, c.after);
  }
}

// A platform rests 21 frames at each end of its range; its first rest in a program
// run lasts one frame, since its counter starts at 20.
TEST_F(RunnerMovement, PlatformsRestTwentyOneFramesAtEachEnd) {
  CSonicGame& game = PlayingAt(2100);
  const SONICPLATFORM& p = g_aSonicPlatform[1];
  std::vector<int> xs;
  for (int i = 0; i < 120; ++i) {
    game.StepPlatforms();
    xs.push_back(p.x);
  }
  std::vector<std::pair<int, int>> rests;  // where, and for how many frames
  for (std::size_t i = 1; i < xs.size(); ++i) {
    if (xs[i] != xs[i - 1]) continue;
    if (rests.empty() || i < 2 || xs[i - 2] != xs[i - 1])
      rests.push_back({xs[i], 1});
    else
      ++rests.back().second;
  }
  ASSERT_GE(rests.size(), 2u);
  EXPECT_EQ(rests[0], std::make_pair(45 * 64, 1));
  EXPECT_EQ(rests[1], std::make_pair(43 * 64, 21));
  EXPECT_FLOAT_EQ(game.Runner().x, 2100.0f) << "not carried";
}

// A carried runner moves with the platform by exactly its movement, which at the end
// of its range is what was left of it.
TEST_F(RunnerMovement, ACarriedRunnerMovesExactlyAsThePlatform) {
  struct Case {
    int platform;
    int at;        // the platform's coordinate on its axis
    int toFirst;
    float x, y;    // the runner
    float dx;      // how far it goes
    int moved;     // the platform's coordinate after the step
  };
  const Case cases[] = {
      {1, 2878, 0, 2900.0f, 224.0f, 2.0f, 2880},  {1, 2754, 1, 2780.0f, 224.0f, -2.0f, 2752},
      {1, 2800, 0, 2830.0f, 224.0f, 4.0f, 2804},  {1, 2800, 1, 2830.0f, 224.0f, -4.0f, 2796},
      {0, 300, 0, 1050.0f, 270.0f, 0.0f, 302},
  };
  CSonicGame& game = PlayingAt(2100);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.platform) + " at " + std::to_string(c.at));
    ResetSonicPlatforms();
    SONICPLATFORM& p = g_aSonicPlatform[c.platform];
    (p.bHorizontal ? p.x : p.y) = c.at;
    p.bToFirst = c.toFirst;
    Stand(game, c.x, c.y);
    game.StepPlatforms();
    EXPECT_EQ(p.bHorizontal ? p.x : p.y, c.moved);
    EXPECT_FLOAT_EQ(game.Runner().x, c.x + c.dx);
    EXPECT_FLOAT_EQ(game.Runner().y, static_cast<float>(p.y - 32));
  }
}

// The view follows the runner until it reaches the end of the level; there it locks
// at 64 x width - 801 and the runner cannot walk back out of the last screen.
TEST_F(RunnerMovement, TheCameraLocksAtTheEndOfTheLevel) {
  const int lock = 64 * fixtures::kRunLevelWidth - 801;
  CSonicGame& game = PlayingAt(12000);
  EXPECT_EQ(game.GetScrollX(), 12000 - 400);
  EXPECT_FALSE(game.IsCameraLocked());
  Hold({DIK_RIGHT});
  for (int i = 0; i < 40 && !game.IsCameraLocked(); ++i) Step(game);
  ASSERT_TRUE(game.IsCameraLocked());
  EXPECT_EQ(game.GetScrollX(), lock);
  Hold({DIK_LEFT});
  float least = game.Runner().x;
  for (int i = 0; i < 80; ++i) {
    Step(game);
    least = std::min(least, game.Runner().x);
  }
  EXPECT_GT(least, static_cast<float>(lock));
  EXPECT_LT(least, static_cast<float>(lock) + 17.0f) << "it walked back as far as it may";
  EXPECT_EQ(game.GetScrollX(), lock);
}

// Pickups touched by the runner's box are counted in their slot and vanish a frame
// every 100 ms; a runner standing still (no key, no slope) ends its step before the
// pickup test.
TEST_F(RunnerMovement, PickupsAreCollectedAndVanish) {
  CSonicGame& game = PlayingAt(2100);
  std::vector<CSonicGame::PICKUP>& pickups = game.Pickups();
  pickups.push_back({2090, 460, 0, fixtures::kRunCharm});
  Step(game);
  EXPECT_EQ(game.Slot(0).nCount, 0) << "standing still";
  Hold({DIK_RIGHT});
  Step(game);
  EXPECT_EQ(game.Slot(0).nCount, 1);
  EXPECT_EQ(pickups.back().nID, 0) << "vanishing";

  CSonicGame& walk = PlayingAt(420);
  ASSERT_EQ(walk.Pickups().size(), 6u) << "the pickups of the level, in map order";
  Hold({DIK_RIGHT});
  while (walk.Runner().x < 950) Step(walk);
  Hold({});
  for (int i = 0; i < 20; ++i) Step(walk);
  for (int slot = 0; slot < kSonicPickupKinds; ++slot) EXPECT_EQ(walk.Slot(slot).nCount, 1) << slot;
  ASSERT_EQ(walk.Pickups().size(), 1u) << "the collected ones have vanished";
  EXPECT_EQ(walk.Pickups()[0].x, 1200);
}

// Positions and speeds far outside any level are held in range before they become
// whole pixels, and the runner ends inside the level.
TEST_F(RunnerMovement, PositionsFarOutsideTheLevelAreHeldInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, vx;
    int ground;
  };
  const Case cases[] = {{1e30f, 480, 0, 1}, {-1e30f, 480, 0, 1}, {nan, 480, 0, 1},
                        {2100, 480, inf, 1}, {2100, 480, -inf, 0}, {2100, -1e30f, 0, 0}};
  const float last = 64.0f * fixtures::kRunLevelWidth - 65.0f;
  CSonicGame& game = NewGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.vx));
    game.SetState(CSonicGame::STATE_PLAY);
    CSonicGame::RUNNER& r = game.Runner();
    r.x = c.x;
    r.y = c.y;
    r.vx = c.vx;
    r.bOnGround = c.ground;
    Hold({});
    for (int i = 0; i < 3; ++i) Step(game);
    EXPECT_GE(r.x, 65.0f);
    EXPECT_LE(r.x, last);
  }
}

}  // namespace
