// The diving game, played as the game square opens it, seeded, with the arrow keys
// scripted. Where a test steers the diver the fish are held back and the diver is
// put where the test needs him (the diver's picture is 160 pixels square: his
// inner box, 70 pixels in from every side, is what the field's edges stop).
#include <gtest/gtest.h>

#include "TimedGamePlay.h"
#include "games/timed/GameRisk.h"
#include "games/timed/TimedGames.h"

namespace {

using namespace timedtest;
using namespace fixtures;

constexpr const char* kRiskMusic = "sound\\sg-music\\game04-music.wav";

class RiskGame : public GamePlay<C_GameRisk> {
 protected:
  static void SetUpTestSuite() {
    TimedWorld::SetUpTestSuite();
    WriteRiskGameArt(s_pArt->Path());
  }
  RiskGame() {
    g_MainNpc.m_nReputation = 100;
    g_MainNpc.m_nExtraParam = 0;
  }
  // No fish, and the target standing in the bottom right corner, out of the way.
  void HoldBackFish() {
    m_Each = [](C_GameRisk& game) {
      game.m_nFishTimer = 100000;
      if (struct_HSPRITE* target = game.FindSprite(C_GameRisk::ID_TARGET)) {
        target->nX = ToFixed(650);
        target->nY = ToFixed(470);
        target->nVX = target->nVY = target->nAX = target->nAY = 0;
      }
    };
  }
  bool PlayRisk(std::vector<PlayStep> steps, std::function<void(C_GameRisk&)> after = nullptr) {
    return Play(std::move(steps), kRiskMusic, true, std::move(after));
  }
  static struct_HSPRITE* Diver(C_GameRisk& game) { return game.FindSprite(C_GameRisk::ID_DIVER); }
  // The diver put at a screen point, standing.
  static PlayStep DiverAt(int x, int y) {
    return Do([x, y](C_GameRisk& game) {
      struct_HSPRITE* diver = Diver(game);
      ASSERT_NE(diver, nullptr);
      diver->nX = diver->nPrevX = ToFixed(x);
      diver->nY = diver->nPrevY = ToFixed(y);
      diver->nVX = diver->nVY = 0;
    });
  }
  // The positions of the diver, one a step, `n` steps long.
  static PlayStep Track(std::vector<POINT>& track, int n) {
    return Until([&track, n](C_GameRisk& game) {
      const struct_HSPRITE* diver = Diver(game);
      track.push_back(diver ? POINT{FixedToPixel(diver->nX), FixedToPixel(diver->nY)} : POINT{-999, -999});
      return static_cast<int>(track.size()) >= n;
    });
  }
  PlayStep Hold(int key, bool down) {
    return Do([this, key, down](C_GameRisk&) { down ? devices.PressKey(key) : devices.ReleaseKey(key); });
  }
};

// With no key the diver rises 2 pixels a step until the top stops him; held right
// against the right edge he stops (both speeds 0) and stays; a left key released
// does not stop him: he goes on left until the left edge stops him.
TEST_F(RiskGame, TheDiverRisesKeepsHisSpeedAndStopsAtTheEdges) {
  HoldBackFish();
  std::vector<POINT> rise, right, left;
  int facingAfterLeft = -1;
  ASSERT_TRUE(PlayRisk({
      Frames(2), DiverAt(300, 200), Track(rise, 150),
      DiverAt(300, 200), Hold(kKeyRight, true), Track(right, 80), Hold(kKeyRight, false),
      DiverAt(400, 200), Hold(kKeyLeft, true), Frames(3), Hold(kKeyLeft, false),
      Do([&](C_GameRisk& game) {
        EXPECT_EQ(Diver(game)->nVX, ToFixed(-6));
        facingAfterLeft = Diver(game)->nUser0;
        EXPECT_EQ(Diver(game)->pImage, &game.m_atgaDiver[1]) << "facing left, mirrored";
      }),
      Track(left, 120),
  }));
  EXPECT_TRUE(m_bCompleted);
  EXPECT_EQ(facingAfterLeft, 1);
  // The first step finds him standing; from the next on he rises.
  for (std::size_t i = 2; i < 22; ++i) EXPECT_EQ(rise[i].y - rise[i - 1].y, -2) << i;
  for (std::size_t i = 1; i < rise.size(); ++i) {
    EXPECT_TRUE(rise[i].y - rise[i - 1].y == 0 || rise[i].y - rise[i - 1].y == -2) << i;
    EXPECT_EQ(rise[i].x, 300);
  }
  EXPECT_EQ(rise.back().y, rise[rise.size() - 20].y) << "stopped at the top";
  EXPECT_LT(rise.back().y, 18);

  // Right: 6 a step until the inner box passes x 720 (the diver's x 636), then still.
  EXPECT_EQ(right[5].x - right[4].x, 6);
  EXPECT_EQ(right.back().x, 636);
  EXPECT_EQ(right[right.size() - 20].x, 636);
  EXPECT_EQ(right.back().y, right[right.size() - 20].y) << "he does not rise once stopped";

  // Left after the release: on at 6 a step to the left edge (inner box at x 80).
  EXPECT_EQ(left[5].x - left[4].x, -6);
  EXPECT_EQ(left.back().x, left[left.size() - 20].x);
  EXPECT_LT(left.back().x + 70, 80);
  EXPECT_GE(left.back().x + 70, 80 - 6);
}

// The target caught: 10 points, a flash, and a new target when the flash ends. A
// fish that touches the diver kills him (a small bubble, the dying diver sinking
// with his facing); while he sinks no fish can hit; at the bottom a new diver with
// his facing comes down. The end screen pays the score: reputation 40, 1 badge.
TEST_F(RiskGame, CatchHitSinkAndTheRewards) {
  HoldBackFish();
  const struct_HSPRITE* dying = nullptr;
  ASSERT_TRUE(PlayRisk({
      Frames(2), DiverAt(300, 250),
      Do([](C_GameRisk& game) {
        struct_HSPRITE* target = game.FindSprite(C_GameRisk::ID_TARGET);
        ASSERT_NE(target, nullptr);
        target->nX = ToFixed(300 + 60);
        target->nY = ToFixed(250 + 50);
        target->nVX = target->nVY = target->nAX = target->nAY = 0;
        GameSoundsPlayed().clear();
      }),
      Until([](C_GameRisk& game) { return game.m_nScore != 0; }),
      Do([](C_GameRisk& game) {
        EXPECT_EQ(game.m_nScore, 10);
        EXPECT_EQ(game.FindSprite(C_GameRisk::ID_TARGET), nullptr);
        EXPECT_NE(game.FindSprite(C_GameRisk::ID_FLASH), nullptr);
        EXPECT_EQ(SoundsOn(g_pGameSound2), (std::vector<std::string>{"sound\\qianshui01.Wav"}));
        EXPECT_TRUE(game.GetPopups().empty()) << "no pop-up";
      }),
      Until([](C_GameRisk& game) { return game.FindSprite(C_GameRisk::ID_TARGET) != nullptr; }),
      Do([](C_GameRisk& game) {
        EXPECT_EQ(game.FindSprite(C_GameRisk::ID_FLASH), nullptr) << "the flash made way for a new target";
        game.m_nScore = 40;
        Diver(game)->nUser0 = 1;  // facing left
        const struct_HSPRITE* diver = Diver(game);
        game.AddFlicSprite(2, &game.m_atgaFish[4], FixedToPixel(diver->nX) + 40, FixedToPixel(diver->nY) + 50);
      }),
      Until([](C_GameRisk& game) { return Diver(game) == nullptr; }),
      Do([&](C_GameRisk& game) {
        dying = game.FindSprite(C_GameRisk::ID_DYING);
        ASSERT_NE(dying, nullptr);
        EXPECT_EQ(dying->pImage, &game.m_atgaDying[1]);
        EXPECT_EQ(dying->nVY, ToFixed(10));
        EXPECT_NE(game.FindSprite(C_GameRisk::ID_SMALL_BUBBLE), nullptr);
        EXPECT_EQ(SoundsOn(g_pGameSound1).back(), "sound\\yu01.wav");
        GameSoundsPlayed().clear();
        game.AddFlicSprite(3, &game.m_atgaFish[6], FixedToPixel(dying->nX) + 40, FixedToPixel(dying->nY) + 50);
      }),
      Until([](C_GameRisk& game) { return Diver(game) != nullptr; }),
      Do([](C_GameRisk& game) {
        EXPECT_TRUE(SoundsOn(g_pGameSound1).empty()) << "the sinking diver was not hit";
        EXPECT_EQ(game.FindSprite(C_GameRisk::ID_DYING), nullptr);
        EXPECT_EQ(Diver(game)->nUser0, 1) << "the new diver faces as the dead one did";
        EXPECT_EQ(Diver(game)->pImage, &game.m_atgaDiver[1]);
        EXPECT_EQ(Diver(game)->wLayer, SPRITE_LAYER_TOP);
        EXPECT_EQ(game.m_nScore, 40);
      }),
  }));
  EXPECT_TRUE(m_bCompleted);
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].animation, InProgramFolder("Data\\event\\SGame\\g2\\game over.flk"));
  EXPECT_EQ(m_aEnds[0].changes, (std::vector<std::pair<int, int>>{{CEndGame::CHANGE_BADGES, 1}, {PARAM_REPUTATION, 40}}));
  EXPECT_EQ(g_MainNpc.m_nReputation, 140);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 1);
}

// A seeded play left alone runs 30 seconds: fish come every 2 seconds from both
// sides at 8 pixels a step, the time gauge shrinks, and the time-out shows the end
// screen with the score's rewards; the cursor is shown again afterwards.
TEST_F(RiskGame, ASeededPlayLastsThirtySeconds) {
  m_nGameFrameMs = 200;
  std::set<LONG> speeds;
  int fishSeen = 0, score = -1, lastElapsed = 0;
  bool gaugeChecked = false;
  ASSERT_TRUE(PlayRisk({Until([&](C_GameRisk& game) {
                          EXPECT_EQ(game.m_nLength, 30000);
                          EXPECT_FALSE(g_pInput->IsMouseShown());
                          for (int i = 0; i < game.GetSpriteCount(); ++i) {
                            const struct_HSPRITE* s = game.GetSprite(i);
                            if (s->nID < C_GameRisk::kFishKinds) speeds.insert(s->nVX);
                            fishSeen += s->nID < C_GameRisk::kFishKinds && FixedToPixel(s->nPrevX) == 720;
                          }
                          if (game.m_nElapsed >= 15000 && !gaugeChecked) {
                            gaugeChecked = true;
                            // 58 + 186 * left / 30000 pixels of the bar from x 80.
                            const int bar = 80 + 58 + 186 * (30000 - game.m_nElapsed) / 30000;
                            EXPECT_TRUE(Shows(bar - 4, 75, AssetColour(std::string(kRiskFolder) + "time.bmp")));
                            EXPECT_TRUE(Shows(bar + 4, 75, AssetColour(std::string(kRiskFolder) + "time cao.bmp")));
                          }
                          score = game.m_nScore;
                          lastElapsed = game.m_nElapsed;
                          return false;
                        })},
                       [](C_GameRisk& game) { EXPECT_GE(game.m_nElapsed, 30000); }));
  EXPECT_FALSE(m_bCompleted);
  EXPECT_GE(lastElapsed, 30000 - 200);
  EXPECT_TRUE(gaugeChecked);
  EXPECT_EQ(speeds, (std::set<LONG>{ToFixed(-8), ToFixed(8)}));
  EXPECT_GE(fishSeen, 3);
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].changes,
            (std::vector<std::pair<int, int>>{{CEndGame::CHANGE_BADGES, score / 25}, {PARAM_REPUTATION, score}}));
  EXPECT_TRUE(g_pInput->IsMouseShown());
}

// A frame picture, digit strip or sign that does not load ends Create with 0;
// missing animations of the divers, fish, target and bubbles leave empty ones and
// the play goes on to its end screen; the cursor comes back when the program quits.
TEST_F(RiskGame, MissingFilesAndQuitting) {
  for (const char* file :
       {"Data\\event\\SGame\\g2\\XX4.flc", "Data\\event\\SGame\\g2\\SEA- -.bmp", "Data\\event\\SGame\\g2\\score shu zi.bmp"}) {
    SCOPED_TRACE(file);
    Hidden away(file);
    EXPECT_FALSE(Play({}, kRiskMusic, false));
  }
  {
    std::vector<std::unique_ptr<Hidden>> away;
    for (const char* name : {"man.TGL", "man_die.TGL", "fish01.TGL", "fish02.TGL", "fish03.TGL", "fish04.TGL",
                             "fish05.TGL", "Lun.TGL", "zhong.TGL", "paopao.TGL", "time.bmp", "hd0002.bmp"})
      away.push_back(std::make_unique<Hidden>(std::string(kRiskFolder) + name));
    m_nGameFrameMs = 100;
    ASSERT_TRUE(PlayRisk({Frames(60), Do([](C_GameRisk& game) { game.m_nScore = 30; })}));
    ASSERT_EQ(m_aEnds.size(), 1u);
    EXPECT_EQ(m_aEnds[0].changes,
              (std::vector<std::pair<int, int>>{{CEndGame::CHANGE_BADGES, 1}, {PARAM_REPUTATION, 30}}));
  }
  bool after = false;
  ASSERT_TRUE(PlayRisk({Frames(2), Do([](C_GameRisk&) {
                          EXPECT_FALSE(g_pInput->IsMouseShown());
                          g_bAppQuit = 1;
                        })},
                       [&](C_GameRisk&) {
                         after = true;
                         EXPECT_TRUE(g_pInput->IsMouseShown());
                       }));
  g_bAppQuit = 0;
  EXPECT_TRUE(after);
}

// A target as large as its room (630 by 470) is placed on its side's edge without
// a remainder of a division by 0; each side sets its own speeds.
TEST_F(RiskGame, ATargetAsLargeAsItsRoomIsPlaced) {
  std::filesystem::current_path(folder.Path());
  WriteAssets(folder.Path().string(), {{std::string(kRiskFolder) + "Lun.TGL", 630, 470, 1}});
  C_GameRisk game;
  ASSERT_TRUE(game.m_tgaTarget.Load((std::string(kRiskFolder) + "Lun.TGL").c_str(), FALSE));
  std::set<std::pair<int, int>> places;
  for (int i = 0; i < 40; ++i) {
    game.SpawnTarget();
    const struct_HSPRITE* target = game.GetSprite(game.GetSpriteCount() - 1);
    places.insert({FixedToPixel(target->nX), FixedToPixel(target->nY)});
  }
  // By side: (w + 5, 5), (5, h + 2), (635 - w, -5), (5, 475 - h), each moved by (40, 30).
  EXPECT_EQ(places, (std::set<std::pair<int, int>>{{675, 35}, {45, 502}, {45, 25}, {45, 35}}));
}

// The target in open water: each acceleration moves a pixel toward 0; with both at
// 0 a speed of 4 or more loses a quarter and one below -3 gains a quarter; no speed
// goes past 20 either way. At an edge of the field (80 to 720 - 40 across, 60 to
// 540 - 40 down) the speed turns and its acceleration becomes 3 along it, eased to 2
// in the same step.
TEST_F(RiskGame, TheTargetSlowsDownAndBouncesOffTheEdgesAndOtherSprites) {
  std::filesystem::current_path(s_pArt->Path());
  C_GameRisk game;
  ASSERT_TRUE(game.m_tgaTarget.Load((std::string(kRiskFolder) + "Lun.TGL").c_str(), FALSE));
  ASSERT_TRUE(game.m_atgaFish[0].Load((std::string(kRiskFolder) + "fish01.TGL").c_str(), FALSE));
  constexpr LONG kQuarter = 0x4000;
  const auto target = [&game] { return game.FindSprite(C_GameRisk::ID_TARGET); };
  const struct {
    const char* what;
    int x, y;
    LONG vx, vy;
    int ax, ay;
    LONG vx2, vy2;
    int ax2, ay2;
  } steps[] = {
      {"slows", 300, 300, ToFixed(5), ToFixed(-5), 0, 0, ToFixed(5) - kQuarter, ToFixed(-5) + kQuarter, 0, 0},
      {"4 slows, -3 does not", 300, 300, ToFixed(4), ToFixed(-3), 0, 0, ToFixed(4) - kQuarter, ToFixed(-3), 0, 0},
      {"3.75 keeps, below -3 slows", 300, 300, ToFixed(3) + 3 * kQuarter, ToFixed(-3) - 1, 0, 0,
       ToFixed(3) + 3 * kQuarter, ToFixed(-3) - 1 + kQuarter, 0, 0},
      {"an acceleration left", 300, 300, ToFixed(5), ToFixed(-5), 3, 0, ToFixed(5), ToFixed(-5), 2, 0},
      {"the last pixel eased", 300, 300, ToFixed(5), ToFixed(-5), 0, -1, ToFixed(5) - kQuarter,
       ToFixed(-5) + kQuarter, 0, 0},
      {"at most 20", 300, 300, ToFixed(25), ToFixed(-30), 0, 0, ToFixed(20), ToFixed(-20), 0, 0},
      {"left edge", 79, 300, ToFixed(-5), ToFixed(1), 0, 0, ToFixed(5), ToFixed(1), 2, 0},
      {"right and bottom edges", 681, 501, ToFixed(5), ToFixed(6), 0, 0, ToFixed(-5), ToFixed(-6), -2, -2},
      {"top edge", 300, 59, 0, ToFixed(-6), 0, 0, 0, ToFixed(6), 0, 2},
      {"inside the edges", 80, 500, ToFixed(-5), ToFixed(5), 0, 0, ToFixed(-5) + kQuarter, ToFixed(5) - kQuarter, 0, 0},
  };
  for (const auto& c : steps) {
    SCOPED_TRACE(c.what);
    game.ClearSprites();
    game.SpawnTarget();
    struct_HSPRITE* t = target();
    t->nX = t->nPrevX = ToFixed(c.x);
    t->nY = t->nPrevY = ToFixed(c.y);
    t->nVX = c.vx;
    t->nVY = c.vy;
    t->nAX = ToFixed(c.ax);
    t->nAY = ToFixed(c.ay);
    game.RunStep();
    t = target();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nVX, c.vx2);
    EXPECT_EQ(t->nVY, c.vy2);
    EXPECT_EQ(t->nAX, ToFixed(c.ax2));
    EXPECT_EQ(t->nAY, ToFixed(c.ay2));
  }

  // A sprite met: both speeds turn, the target jumps 10 pixels along each new speed
  // (back for a speed of 0) and accelerates by 2 the same way.
  const struct {
    LONG vx, vy;
    int x2, y2, ax2, ay2;
  } bounces[] = {{ToFixed(3), ToFixed(-4), 290, 310, -2, 2}, {0, ToFixed(5), 290, 290, -2, -2}};
  for (const auto& b : bounces) {
    SCOPED_TRACE(b.vx);
    game.ClearSprites();
    game.SpawnTarget();
    struct_HSPRITE* t = target();
    t->nX = ToFixed(300);
    t->nY = ToFixed(300);
    t->nVX = b.vx;
    t->nVY = b.vy;
    t->nAX = t->nAY = 0;
    game.AddFlicSprite(0, &game.m_atgaFish[0], 290, 290);
    game.BounceTarget();
    EXPECT_EQ(t->nVX, -b.vx);
    EXPECT_EQ(t->nVY, -b.vy);
    EXPECT_EQ(FixedToPixel(t->nX), b.x2);
    EXPECT_EQ(FixedToPixel(t->nY), b.y2);
    EXPECT_EQ(t->nAX, ToFixed(b.ax2));
    EXPECT_EQ(t->nAY, ToFixed(b.ay2));
  }
}

}  // namespace
