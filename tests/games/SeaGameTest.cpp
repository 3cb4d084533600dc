// The sea shooting game, played as the game square opens it, seeded, with the
// mouse scripted. Fish are put under the crosshair where a test needs a hit (the
// random spawns and the play time are held back then); the crosshair shakes by up
// to 9 pixels a step, which the placed fish allow for.
#include <gtest/gtest.h>

#include "TimedGamePlay.h"
#include "games/timed/SGame2.h"
#include "games/timed/TimedGames.h"

namespace {

using namespace timedtest;
using namespace fixtures;

constexpr const char* kSeaMusic = "sound\\sg-music\\game08-music.wav";

std::string SeaFile(const char* name) { return std::string(kSeaFolder) + name; }

class SeaGame : public GamePlay<CSGame_2> {
 protected:
  static void SetUpTestSuite() {
    TimedWorld::SetUpTestSuite();
    WriteSeaGameArt(s_pArt->Path());
  }
  SeaGame() {
    g_MainNpc.m_nMoney = 100;
    g_MainNpc.m_nExtraParam = 0;
  }
  // Fish and time held back: only what a test places swims, and only its
  // penalties count as time.
  void HoldBack() {
    m_Each = [](CSGame_2& game) {
      game.m_nFishTimer = 1000;
      game.m_bPaused = 1;
    };
  }
  bool PlaySea(std::vector<PlayStep> steps, std::function<void(CSGame_2&)> after = nullptr) {
    return Play(std::move(steps), kSeaMusic, true, std::move(after));
  }

  // The mouse taken to a point, the crosshair with it. (The crosshair's shake puts
  // the mouse on the crosshair every step, which a scripted move in the same frame
  // would not survive: the crosshair is put there too, as the game's next mouse
  // move would.)
  PlayStep AimAt(int x, int y) {
    return Do([this, x, y](CSGame_2& game) {
      devices.Move(x, y);
      g_pInput->SetMousePos(x, y);
      struct_HSPRITE* cross = game.FindSprite(CSGame_2::ID_CROSSHAIR);
      if (!cross) return;
      cross->nX = ToFixed(x);
      cross->nY = ToFixed(y);
    });
  }
  PlayStep MouseOverField() {
    return AimAt(400, 300);
  }
  // A left click: the button goes down before one frame and up before the next (a
  // step that answers true lets the next one run before the same frame);
  // `before` runs with the press, `after` once the click was taken.
  std::vector<PlayStep> Click(std::function<void(CSGame_2&)> before, std::function<void(CSGame_2&)> after) {
    return {Do([this, before](CSGame_2& game) {
              if (before) before(game);
              devices.Press();
            }),
            Frames(2), Do([this](CSGame_2&) { devices.Release(); }), Frames(2), Do(after)};
  }
  // A fish of a kind standing under the crosshair, moving `vx` pixels a step.
  static struct_HSPRITE* FishUnderCrosshair(CSGame_2& game, int kind, int vx) {
    const struct_HSPRITE* cross = game.FindSprite(CSGame_2::ID_CROSSHAIR);
    EXPECT_NE(cross, nullptr);
    if (!cross) return nullptr;
    struct_HSPRITE* fish = game.AddAnimSprite(kind, &game.m_aflicFish[4 * kind], FixedToPixel(cross->nX) - 10,
                                              FixedToPixel(cross->nY) - 5);
    fish->nVX = ToFixed(vx);
    return fish;
  }
  static void RemoveFish(CSGame_2& game) {
    for (int i = game.GetSpriteCount() - 1; i >= 0; --i)
      if (game.GetSprite(i)->nID < CSGame_2::kFishKinds) game.RemoveSprite(game.GetSprite(i));
  }
  static std::vector<std::pair<int, int>> SeaRewards(int badges, int money) {
    return {{CEndGame::CHANGE_BADGES, badges}, {PARAM_MONEY, money}};
  }
};

// Hits, the combo and the penalties in one play: three kind-3 fish in three
// clicks give 5 points each and the combo pop-ups 2 and 3; a miss then costs 2000
// ms and resets the combo; a kind-0 fish costs 4 points (not below 0) and no time;
// two living fish under one click count two combo hits; a dying fish scores nothing
// (the shot still sounds) and its click counts as a miss. Escape ends the play and
// the end screen pays the score 149: 2 badges and 745 money.
TEST_F(SeaGame, HitsComboAndPenalties) {
  HoldBack();
  std::size_t popups = 0;
  int elapsed = 0;
  struct_HSPRITE* dying = nullptr;
  const auto hitPopups = [](CSGame_2& game, int fishY) {
    int n = 0;
    for (const SCOREPOPUP& p : game.GetPopups()) n += p.nY == fishY + 25 && p.nX >= 80;
    return n;
  };
  int fishY = 0;
  std::vector<PlayStep> steps = {MouseOverField(), Frames(3)};
  for (int n = 1; n <= 3; ++n) {
    for (PlayStep& s : Click(
             [&](CSGame_2& game) {
               RemoveFish(game);
               popups = game.GetPopups().size();
               fishY = FixedToPixel(FishUnderCrosshair(game, 3, 0)->nY);
             },
             [&, n](CSGame_2& game) {
               EXPECT_EQ(game.m_nScore, 5 * n);
               EXPECT_EQ(game.m_nComboHits, n);
               EXPECT_EQ(game.m_nLastComboHits, n);
               EXPECT_EQ(hitPopups(game, fishY), n > 1 ? 1 : 0) << "the combo pop-up of hit " << n;
               EXPECT_EQ(game.GetPopups().size(), popups + (n > 1 ? 2 : 1));
               elapsed = game.m_nElapsed;
             }))
      steps.push_back(std::move(s));
  }
  for (PlayStep& s : Click(RemoveFish, [&](CSGame_2& game) {
         EXPECT_EQ(game.m_nElapsed, elapsed + 2000) << "a miss";
         EXPECT_EQ(game.m_nComboHits, 0);
         EXPECT_EQ(game.m_nLastComboHits, 0);
         EXPECT_EQ(SoundsOn(g_pGameSound2).back(), "sound\\shijian01.wav");
         elapsed = game.m_nElapsed;
         game.m_nScore = 2;
       }))
    steps.push_back(std::move(s));
  for (PlayStep& s : Click([](CSGame_2& game) { FishUnderCrosshair(game, 0, -2); },
                           [&](CSGame_2& game) {
                             EXPECT_EQ(game.m_nScore, 0) << "a kind-0 fish costs 4, not below 0";
                             EXPECT_EQ(game.m_nElapsed, elapsed) << "and no time";
                             EXPECT_EQ(SoundsOn(g_pGameSound3).back(), "sound\\jiao01.wav");
                             EXPECT_EQ(game.FindSprite(0)->pImage, &game.m_aflicFish[2]) << "dying, as stored";
                             EXPECT_EQ(game.FindSprite(0)->nVX, 0);
                           }))
    steps.push_back(std::move(s));
  for (PlayStep& s : Click(
           [&](CSGame_2& game) {
             RemoveFish(game);
             popups = game.GetPopups().size();
             FishUnderCrosshair(game, 1, 0);
             fishY = FixedToPixel(FishUnderCrosshair(game, 1, 0)->nY);
           },
           [&](CSGame_2& game) {
             EXPECT_EQ(game.m_nScore, 6);
             EXPECT_EQ(game.m_nComboHits, 2) << "two hits in one click";
             EXPECT_EQ(hitPopups(game, fishY), 1) << "the second shows the combo";
           }))
    steps.push_back(std::move(s));
  for (PlayStep& s : Click(
           [&](CSGame_2& game) {
             RemoveFish(game);
             dying = FishUnderCrosshair(game, 2, 1);
           },
           [&](CSGame_2& game) {
             EXPECT_EQ(game.m_nScore, 10);
             EXPECT_EQ(dying->pImage, &game.m_aflicFish[4 * 2 + 3]) << "dying, mirrored: it swam right";
             EXPECT_EQ(dying->nDelay, 1);
             elapsed = game.m_nElapsed;
             GameSoundsPlayed().clear();
           }))
    steps.push_back(std::move(s));
  for (PlayStep& s : Click(nullptr, [&](CSGame_2& game) {
         EXPECT_EQ(game.m_nScore, 10) << "a dying fish scores nothing";
         EXPECT_EQ(SoundsOn(g_pGameSound2),
                   (std::vector<std::string>{"sound\\Y4sjyx.wav", "sound\\shijian01.wav"}));
         EXPECT_TRUE(SoundsOn(g_pGameSound3).empty());
         EXPECT_EQ(game.m_nElapsed, elapsed + 2000);
         EXPECT_EQ(game.FindSprite(CSGame_2::ID_CROSSHAIR)->nState, CSGame_2::CROSSHAIR_SHOOTING);
         game.m_nScore = 149;
       }))
    steps.push_back(std::move(s));
  ASSERT_TRUE(PlaySea(std::move(steps)));
  EXPECT_TRUE(m_bCompleted);
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].animation, SeaFile("game over.flk"));
  EXPECT_EQ(m_aEnds[0].changes, SeaRewards(2, 745));
  EXPECT_EQ(g_MainNpc.m_nMoney, 845);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 2);
  EXPECT_EQ(SoundsOn(g_pGameSound1).back(), "sound\\Y1yxsl.wav");
}

// A miss with 1500 ms left takes the time to the end: the next update ends the
// play with the end screen.
TEST_F(SeaGame, AMissWithLittleTimeLeftEndsThePlayInTheNextUpdate) {
  int checkFrame = 0;
  m_Each = [](CSGame_2& game) { game.m_nFishTimer = 1000; };
  std::vector<PlayStep> steps = {MouseOverField(), Frames(3), Do([](CSGame_2& game) {
                                   game.m_bPaused = 1;
                                   game.m_nElapsed = 60000 - 1500;
                                 })};
  for (PlayStep& s : Click(RemoveFish, [&](CSGame_2& game) {
         EXPECT_EQ(game.m_nElapsed, 60000);
         EXPECT_FALSE(game.m_bGameOver);
         game.m_bPaused = 0;
         checkFrame = m_nGameFrames;
       }))
    steps.push_back(std::move(s));
  steps.push_back(ToTheEnd());
  ASSERT_TRUE(PlaySea(std::move(steps)));
  EXPECT_FALSE(m_bCompleted);
  EXPECT_EQ(m_nGameFrames, checkFrame) << "no frame of the game after that update";
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].changes, SeaRewards(0, 0));
}

// A mouse taken past x 720 removes the crosshair, and clicks do nothing until it
// is back over the field; a left edge at x 0 removes it too.
TEST_F(SeaGame, TheCrosshairLeavesWithTheMouseAndComesBack) {
  HoldBack();
  std::vector<PlayStep> steps = {
      MouseOverField(), Frames(3),
      Do([](CSGame_2& game) {
        ASSERT_NE(game.FindSprite(CSGame_2::ID_CROSSHAIR), nullptr);
        EXPECT_EQ(game.FindSprite(CSGame_2::ID_CROSSHAIR)->wLayer, SPRITE_LAYER_TOP);
      }),
      AimAt(790, 300), Frames(4),
      Do([](CSGame_2& game) { EXPECT_EQ(game.FindSprite(CSGame_2::ID_CROSSHAIR), nullptr); })};
  for (PlayStep& s : Click(
           [](CSGame_2& game) {
             GameSoundsPlayed().clear();
             game.AddAnimSpriteInField(3, &game.m_aflicFish[12], 300, 200);
           },
           [](CSGame_2& game) {
             EXPECT_EQ(game.m_nScore, 0);
             EXPECT_EQ(game.m_nElapsed, 0) << "no penalty either";
             EXPECT_TRUE(GameSoundsPlayed().empty()) << "no shot";
             EXPECT_EQ(game.FindSprite(CSGame_2::ID_CROSSHAIR), nullptr);
           }))
    steps.push_back(std::move(s));
  steps.push_back(Do([this](CSGame_2&) {
    GameSoundsPlayed().clear();
    devices.Move(0, 300);
  }));
  steps.push_back(Frames(4));
  steps.push_back(Do([](CSGame_2& game) { EXPECT_EQ(game.FindSprite(CSGame_2::ID_CROSSHAIR), nullptr); }));
  steps.push_back(Do([this](CSGame_2&) { devices.Move(400, 300); }));
  steps.push_back(Frames(3));
  steps.push_back(Do([](CSGame_2& game) {
    // It comes back at the field's corner, and the shake takes the mouse there.
    const struct_HSPRITE* cross = game.FindSprite(CSGame_2::ID_CROSSHAIR);
    ASSERT_NE(cross, nullptr) << "back over the field";
    EXPECT_NEAR(FixedToPixel(cross->nX), 80, 30);
    EXPECT_NEAR(FixedToPixel(cross->nY), 60, 30);
  }));
  ASSERT_TRUE(PlaySea(std::move(steps)));
  EXPECT_TRUE(m_bCompleted);
}

// The mouse speed is 10 during the play and comes back afterwards with the
// cursor, also when the program quits during the play.
TEST_F(SeaGame, TheMouseComesBackOnEveryWayOut) {
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit);
    input.SetMouseSpeed(15);
    input.SetMouseVisible(TRUE);
    bool after = false;
    std::vector<PlayStep> steps = {Frames(2), Do([quit](CSGame_2&) {
                                     EXPECT_EQ(g_pInput->GetMouseSpeed(), 10);
                                     EXPECT_FALSE(g_pInput->IsMouseShown()) << "the crosshair stands for it";
                                     if (quit) g_bAppQuit = 1;
                                   })};
    ASSERT_TRUE(PlaySea(std::move(steps), [&](CSGame_2&) {
      after = true;
      EXPECT_EQ(g_pInput->GetMouseSpeed(), 15);
      EXPECT_TRUE(g_pInput->IsMouseShown());
    }));
    g_bAppQuit = 0;
    EXPECT_TRUE(after);
    EXPECT_EQ(m_aEnds.size(), quit ? 0u : 1u);
  }
}

// A seeded play with the fish let loose: they come from both sides at the speed of
// their kind, a fish every 11 steps; the time bar shrinks with the time left (fill
// to x 80 + 47 + 408 * left / length); the sea background cycles its four pictures.
TEST_F(SeaGame, ASeededPlaySwimsFishAndShrinksTheTimeBar) {
  struct Seen {
    int kind, x, vx;
  };
  std::vector<Seen> fish;
  std::set<int> seaFrames;
  int steps = 0;
  const int fillY = 60 + kGaugeHeight / 2;
  ASSERT_TRUE(PlaySea({
      MouseOverField(),
      Until([&](CSGame_2& game) {
        // A fish spawned in the last step still has its spawn point as its last position.
        for (int i = 0; i < game.GetSpriteCount(); ++i) {
          const struct_HSPRITE* s = game.GetSprite(i);
          const int from = FixedToPixel(s->nPrevX);
          if (s->nID < CSGame_2::kFishKinds && (from == 10 || from == 720)) fish.push_back({s->nID, from, s->nVX});
        }
        for (int i = 0; i < 4; ++i)
          if (game.m_bmpField.GetBmp() == &game.m_adibSea[i]) seaFrames.insert(i);
        return ++steps >= 80;
      }),
      Do([&](CSGame_2& game) {
        game.m_nElapsed = 15000;
        game.m_bPaused = 1;
      }),
      Frames(2),
      Do([&](CSGame_2&) {
        const int fill = 80 + 47 + 408 * 3 / 4;
        EXPECT_TRUE(Shows(fill - 3, fillY, AssetColour(SeaFile("SEA-Time_2.bmp"))));
        EXPECT_TRUE(Shows(fill + 3, fillY, AssetColour(SeaFile("SEA-Time_1.bmp"))));
      }),
  }));
  ASSERT_GE(fish.size(), 5u);
  std::set<bool> sides;
  for (const Seen& f : fish) {
    SCOPED_TRACE(f.kind);
    const int speed = std::abs(f.vx) >> 16;
    static constexpr int kSpeeds[] = {0, 15, 25, 10, 20, 30};
    if (f.kind == 0)
      EXPECT_TRUE(speed >= 5 && speed <= 44);
    else
      EXPECT_EQ(speed, kSpeeds[f.kind]);
    EXPECT_EQ(f.vx > 0, f.x == 10) << "inward";
    sides.insert(f.vx > 0);
  }
  EXPECT_EQ(sides.size(), 2u) << "from both sides";
  EXPECT_EQ(seaFrames.size(), 4u) << "the four sea pictures in turn";
}

// The gauge width never divides by a length of 0.
TEST(SeaTimeGauge, WidthByTheTimeLeft) {
  EXPECT_EQ(TimeGaugeWidth(0, 60000, 47, 408), 455);
  EXPECT_EQ(TimeGaugeWidth(1000, 60000, 47, 408), 448);
  EXPECT_EQ(TimeGaugeWidth(60000, 60000, 47, 408), 47);
  EXPECT_EQ(TimeGaugeWidth(15000, 30000, 58, 186), 151);
  EXPECT_EQ(TimeGaugeWidth(0, 0, 47, 408), 47);
  EXPECT_EQ(TimeGaugeWidth(5, -10, 58, 186), 58);
}

// A frame picture, digit strip or sign that does not load ends Create with 0 (no
// intro); missing fish, bubbles, crosshair, shot and time bar leave empty pictures
// and the play goes on to its end screen.
TEST_F(SeaGame, MissingFiles) {
  struct Case {
    std::string file;
    bool created;
  };
  std::vector<Case> cases;
  for (const char* name : {"XX4.bmp", "XX4.flc", "score shu zi.bmp", "SEA-ShuZi.bmp", "SEA- +.bmp", "SEA- -.bmp"})
    cases.push_back({SeaFile(name), false});
  cases.push_back({"Data\\event\\SGame\\game_love\\shu zi.bmp", false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Hidden away(c.file);
    GameSoundsPlayed().clear();
    EXPECT_EQ(Play({}, kSeaMusic, false), c.created);
    EXPECT_TRUE(SoundsOn(g_pGameSound1).empty()) << "no intro";
  }
  std::vector<std::unique_ptr<Hidden>> away;
  for (const char* name : {"GW_01_you.flk", "GW_03_die.flk", "G-popo1.flc", "NEW_1.FLC", "zhong.FLk",
                           "SEA-Time_1.bmp", "SEA-Time_2.bmp", "hit.bmp", "hit shu.bmp", "score.bmp"})
    away.push_back(std::make_unique<Hidden>(SeaFile(name)));
  ASSERT_TRUE(PlaySea({MouseOverField(), Frames(60), Do([](CSGame_2& game) { game.m_nScore = 50; })}));
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].changes, SeaRewards(1, 250));
}

}  // namespace
