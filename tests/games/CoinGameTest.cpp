// The coin-catching game, opened as the game square opens it (Create with the
// square's screen as notify window, the music, the modal run, destruction), on the
// headless display with a seeded generator and scripted keys. Items are placed on
// the runner where a test needs a catch; the random spawns are held back then.
#include <gtest/gtest.h>

#include <climits>

#include "TimedGamePlay.h"
#include "games/timed/TimedGames.h"

namespace {

using namespace timedtest;
using namespace fixtures;

std::string Coin(const char* name) { return std::string(kCoinFolder) + name; }

class CoinGame : public GamePlay<CSGame_1, CGamePrev, CMoneyGameEnd> {
 protected:
  CoinGame() {
    m_nGameFrameMs = 20;
    // Escape held: it ends the play once the runner runs (not while stunned).
    m_nEscapeHeld = kHeldToTheEnd;
  }

  // Plays the game as the square does; the spawns are held back unless `spawns`.
  bool Play(std::vector<PlayStep> steps, bool spawns = false, bool run = true) {
    m_Each = nullptr;
    if (!spawns) m_Each = [](CSGame_1& game) { game.m_nSpawnTimer = INT_MIN / 2; };
    return GamePlay::Play(std::move(steps), "sound\\sg-music\\002.wav", run);
  }

  // Everything but the runner off the field.
  static PlayStep ClearItems() {
    return Do([](CSGame_1& game) {
      for (int i = game.GetSpriteCount() - 1; i >= 0; --i)
        if (game.GetSprite(i)->nID != CSGame_1::ID_RUNNER) game.RemoveSprite(game.GetSprite(i));
    });
  }
  // An item standing on the runner, caught in the next step.
  static struct_HSPRITE* PlaceOnRunner(CSGame_1& game, int id) {
    C_DXFlic* art[] = {nullptr,          &game.m_flicGoldCoin, &game.m_flicSilverCoin, nullptr,
                       &game.m_flicBomb, &game.m_flicStrawberry, &game.m_flicHammer};
    const struct_HSPRITE* runner = game.FindSprite(CSGame_1::ID_RUNNER);
    return game.AddAnimSpriteInField(id, art[id], FixedToPixel(runner->nX) + 15 - 80, 385 - 60);
  }
  static struct_HSPRITE* Runner(CSGame_1& game) { return game.FindSprite(CSGame_1::ID_RUNNER); }
};

// Enter passes the intro (on its release); held arrows move the runner 8 pixels in
// each step and 8 more right after it, 16 a step and nothing between.
TEST_F(CoinGame, EnterPassesTheIntroAndHeldArrowsMoveTheRunner) {
  struct Sample {
    int x;
    int accum;
  };
  std::vector<Sample> left, right;
  const auto record = [](std::vector<Sample>& samples, int frames) {
    auto n = std::make_shared<int>(frames);
    return Until([&samples, n](CSGame_1& game) {
      samples.push_back({FixedToPixel(Runner(game)->nX), game.m_nStepAccum});
      return --*n <= 0;
    });
  };
  const bool created = Play({
      Frames(10),
      ClearItems(),
      Do([&](CSGame_1&) { devices.PressKey(kKeyLeft); }),
      Frames(6),
      record(left, 20),
      Do([&](CSGame_1&) {
        devices.ReleaseKey(kKeyLeft);
        devices.PressKey(kKeyRight);
      }),
      Frames(6),
      record(right, 20),
      Do([&](CSGame_1&) { devices.ReleaseKey(kKeyRight); }),
  });
  ASSERT_TRUE(created);
  EXPECT_TRUE(m_bCompleted);
  for (auto [samples, dx] : {std::pair{&left, -16}, {&right, 16}}) {
    SCOPED_TRACE(dx);
    int steps = 0;
    for (std::size_t i = 1; i < samples->size(); ++i) {
      const Sample a = (*samples)[i - 1], b = (*samples)[i];
      const bool stepped = b.accum != a.accum + m_nGameFrameMs;
      steps += stepped;
      EXPECT_EQ(b.x - a.x, stepped ? dx : 0) << "frame " << i;
    }
    EXPECT_GE(steps, 6);
  }
  EXPECT_EQ(m_aEnds.size(), 1u) << "Escape ended the play with the end screen";
  EXPECT_EQ(SoundsOn(g_pGameSound1).front(), "sound\\Msmjm.Wav");
  EXPECT_EQ(SoundsOn(g_pGameSound1).back(), "sound\\Y1yxsl.wav");
  EXPECT_EQ(g_MainNpc.m_nMoney, 100) << "nothing scored";
}

// Gold, strawberry and silver score 2, 4 and 1 with a pop-up over the item; a
// bomb stuns the runner (a mark, an explosion), and while the stun animation plays
// a coin scores nothing; the recovery of 2 seconds takes no hit; then the runner
// runs again and a hammer stuns it too.
TEST_F(CoinGame, CatchesScoreAndHitsStun) {
  m_nGameFrameMs = 100;  // a step every frame
  const COLORREF markColour = AssetColour(Coin("s_bomb_x.bmp"));
  const bool created = Play({
      Frames(5),
      ClearItems(),
      Do([](CSGame_1& game) { PlaceOnRunner(game, CSGame_1::ID_GOLD); }),
      Until([](CSGame_1& game) { return game.m_nScore != 0; }),
      Do([](CSGame_1& game) {
        EXPECT_EQ(game.m_nScore, 2);
        EXPECT_EQ(game.FindSprite(CSGame_1::ID_GOLD), nullptr) << "caught";
        ASSERT_EQ(game.GetPopups().size(), 1u);
        EXPECT_EQ(game.GetPopups()[0].nX, FixedToPixel(Runner(game)->nX) + 15);
        EXPECT_EQ(game.GetPopups()[0].nY, 385 - 10);
        PlaceOnRunner(game, CSGame_1::ID_STRAWBERRY);
      }),
      Until([](CSGame_1& game) { return game.m_nScore != 2; }),
      Do([](CSGame_1& game) {
        EXPECT_EQ(game.m_nScore, 6);
        PlaceOnRunner(game, CSGame_1::ID_SILVER);
      }),
      Until([](CSGame_1& game) { return game.m_nScore != 6; }),
      Do([](CSGame_1& game) {
        EXPECT_EQ(game.m_nScore, 7);
        PlaceOnRunner(game, CSGame_1::ID_BOMB);
      }),
      Until([](CSGame_1& game) { return Runner(game)->nState == CSGame_1::RUNNER_STUNNED; }),
      Do([&](CSGame_1& game) {
        EXPECT_EQ(Runner(game)->pImage, &game.m_aflicBlackened[2]);
        EXPECT_EQ(game.m_anMarks[0], 0);
        EXPECT_EQ(game.m_anMarks[1], -1);
        ASSERT_NE(game.FindSprite(CSGame_1::ID_BLAST), nullptr);
        EXPECT_EQ(game.FindSprite(CSGame_1::ID_BLAST)->nDelay, 500);
        PlaceOnRunner(game, CSGame_1::ID_GOLD);
      }),
      Until([](CSGame_1& game) { return game.FindSprite(CSGame_1::ID_GOLD) == nullptr; }),
      Do([&](CSGame_1& game) {
        EXPECT_EQ(game.m_nScore, 7) << "nothing while stunned";
        EXPECT_TRUE(Shows(321 + 20, 489 + 20, markColour)) << "the mark on the screen";
      }),
      Until([](CSGame_1& game) { return Runner(game)->nState == CSGame_1::RUNNER_RECOVERING; }),
      Do([](CSGame_1& game) {
        EXPECT_EQ(Runner(game)->pImage, &game.m_aflicSuperRun[2]);
        EXPECT_GT(Runner(game)->nDelay, 2000 - 150) << "2 seconds, less the step that made it";
        PlaceOnRunner(game, CSGame_1::ID_BOMB);
        PlaceOnRunner(game, CSGame_1::ID_GOLD);
      }),
      Until([](CSGame_1& game) { return game.FindSprite(CSGame_1::ID_BOMB) == nullptr; }),
      Do([](CSGame_1& game) {
        EXPECT_EQ(game.m_anMarks[1], -1) << "no hit while recovering";
        EXPECT_EQ(game.m_nScore, 9) << "coins count while recovering";
      }),
      Until([](CSGame_1& game) { return Runner(game)->nState == CSGame_1::RUNNER_NORMAL; }),
      Do([](CSGame_1& game) {
        EXPECT_EQ(Runner(game)->pImage, &game.m_aflicRun[2]);
        EXPECT_EQ(Runner(game)->nDelay, -1);
        PlaceOnRunner(game, CSGame_1::ID_HAMMER);
      }),
      Until([](CSGame_1& game) { return Runner(game)->nState == CSGame_1::RUNNER_STUNNED; }),
      Do([](CSGame_1& game) {
        EXPECT_EQ(Runner(game)->pImage, &game.m_aflicDizzy[2]);
        EXPECT_EQ(game.m_anMarks[1], 1);
        EXPECT_EQ(game.GetSpriteCount(), 1) << "no explosion for a hammer";
      }),
  });
  ASSERT_TRUE(created);
  EXPECT_TRUE(m_bCompleted);
  const std::vector<std::string> catches = SoundsOn(g_pGameSound2);
  EXPECT_EQ(catches, (std::vector<std::string>{"sound\\Y5jdjyb.wav", "sound\\Y5jdcm.wav", "sound\\Y5jdjyb.wav",
                                               "sound\\Y5bzdz.wav", "sound\\Y5jdjyb.wav", "sound\\chuizi01.wav"}));
  EXPECT_EQ(g_MainNpc.m_nMoney, 190);
}

// The third mark ends the play at once: a coin caught before it in the same step
// counts, one after it does not, and the end screen runs once.
TEST_F(CoinGame, TheThirdMarkEndsThePlayInItsStep) {
  const bool created = Play({
      Frames(5),
      ClearItems(),
      Do([](CSGame_1& game) {
        game.m_anMarks[0] = 0;
        game.m_anMarks[1] = 1;
        PlaceOnRunner(game, CSGame_1::ID_GOLD);
        PlaceOnRunner(game, CSGame_1::ID_BOMB);
        PlaceOnRunner(game, CSGame_1::ID_SILVER);
      }),
      Until([](CSGame_1&) { return false; }),  // the play ends in the coming step
  });
  ASSERT_TRUE(created);
  EXPECT_FALSE(m_bCompleted);
  EXPECT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(g_MainNpc.m_nMoney, 120) << "the gold coin's 2 points, once";
}

// The end screen turns the score into money (10 a point) and badges (one per 20);
// money above 800 sets the flag the work settlement reads.
TEST_F(CoinGame, TheScoreBecomesMoneyBadgesAndTheFlag) {
  struct Case {
    int score;
    int money, badges;
    BOOL flag;
  };
  for (const Case c : {Case{80, 900, 4, 0}, Case{81, 910, 4, 1}}) {
    SCOPED_TRACE(c.score);
    g_MainNpc.m_nMoney = 100;
    g_MainNpc.m_nExtraParam = 0;
    g_bMoneyGameWon = 0;
    ASSERT_TRUE(Play({
        Frames(3),
        Do([&](CSGame_1& game) {
          game.m_nScore = c.score;
          game.m_nElapsed = 59990;
        }),
        Frames(1000),
    }));
    EXPECT_FALSE(m_bCompleted) << "the time-out ended the play";
    EXPECT_EQ(m_aEnds.size(), 1u);
    EXPECT_EQ(g_MainNpc.m_nMoney, c.money);
    EXPECT_EQ(g_MainNpc.m_nExtraParam, c.badges);
    EXPECT_EQ(g_bMoneyGameWon, c.flag);
  }
}

// The panels at the bottom show the seconds left, the score and the marks, drawn
// from their digit strips and mark pictures.
TEST_F(CoinGame, ThePanelsShowTimeScoreAndMarks) {
  const bool created = Play({
      Frames(3),
      ClearItems(),
      Do([](CSGame_1& game) {
        game.m_nScore = 57;
        game.m_nElapsed = 12345;
        game.AddMark(1);
      }),
      Frames(10),
      Do([&](CSGame_1&) {
        EXPECT_EQ(NumberAt(600 + kScoreDigitWidth / 2, 400 + 89 + kScoreDigitHeight / 2, 30), 57);
        EXPECT_EQ(NumberAt(184 + kTimeDigitWidth / 2, 400 + 94 + kTimeDigitHeight / 2, 22), 47);
        EXPECT_TRUE(Shows(321 + 20, 489 + 20, AssetColour(Coin("s_langtou_x.bmp"))));
        for (const char* mark : {"s_bomb_x.bmp", "s_langtou_x.bmp"})
          EXPECT_FALSE(Shows(321 + 53 + 20, 489 + 20, AssetColour(Coin(mark)))) << "no second mark";
      }),
  });
  ASSERT_TRUE(created);
  EXPECT_TRUE(m_bCompleted);
}

// The last 16 seconds of a seeded play left alone: items appear, wait and fall,
// the field changes to the last background, and the time-out ends the play with
// the end screen. (The marks are wiped each frame, so that hits cannot end it
// first.)
TEST_F(CoinGame, ASeededPlayRunsToTheTimeOut) {
  int most = 0;
  m_nGameFrameMs = 200;
  const bool created = Play(
      {
          Do([](CSGame_1& game) { game.m_nElapsed = 44000; }),
          Until([&](CSGame_1& game) {
            most = std::max(most, game.GetSpriteCount());
            for (int& mark : game.m_anMarks) mark = -1;
            return false;
          }),
      },
      true);
  ASSERT_TRUE(created);
  EXPECT_EQ(m_aEnds.size(), 1u);
  EXPECT_GT(most, 5) << "items spawned";
  EXPECT_GE(m_nGameFrames, 80);
  EXPECT_EQ(CSGame_1::GetShownStage(), 3);
}

// The files and the spawning, without whole plays.
using CoinGameFiles = CoinGame;

// A file the game needs that does not load ends Create with 0 before the intro;
// the marks and the start button are not needed.
TEST_F(CoinGameFiles, AMissingFileEndsCreate) {
  struct Case {
    std::string file;
    bool created;
  };
  std::vector<Case> cases;
  for (const char* name : {"SHUZI-2.BMP", "SHUZI-1.BMP", "num.BMP", "dd_jia.bmp", "dd_jian.bmp"})
    cases.push_back({std::string(kTimedCommon) + name, false});
  for (const char* name : {"XX3.bmp", "XX3.flc", "QIAN_JIN.FLC", "QIAN_YIN.FLC", "Run.flc", "Run_superman.flk",
                           "BOMP.flc", "BOMB.FLC", "BLACKMAO.FLC", "YAO1.FLC", "CAOMEI.flc", "langtou.flc"})
    cases.push_back({Coin(name), false});
  cases.push_back({Coin("s_bomb_x.bmp"), true});
  cases.push_back({std::string(kTimedCommon) + "start-new.bmp", true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Hidden away(c.file);
    GameSoundsPlayed().clear();
    EXPECT_EQ(Play({}, false, false), c.created);
    EXPECT_EQ(SoundsOn(g_pGameSound1).empty(), !c.created) << "no intro, no play";
  }
}

// Items as wide as the field start at its left edge; after 45 seconds the field
// shows the last background and items fall 40 pixels a step.
TEST_F(CoinGameFiles, SpawnsAtTheEdgesOfTheStages) {
  std::filesystem::current_path(folder.Path());
  std::vector<Asset> wide;
  for (const char* item : {"QIAN_JIN.FLC", "QIAN_YIN.FLC", "BOMP.flc", "CAOMEI.flc", "langtou.flc"})
    wide.push_back({Coin(item), 640, 10, 2});
  wide.push_back({Coin("background3.bmp"), 64, 48});
  WriteAssets(folder.Path().string(), wide);
  CSGame_1 game;
  for (auto [flic, name] : {std::pair{&game.m_flicGoldCoin, "QIAN_JIN.FLC"}, {&game.m_flicSilverCoin, "QIAN_YIN.FLC"},
                            {&game.m_flicBomb, "BOMP.flc"}, {&game.m_flicStrawberry, "CAOMEI.flc"},
                            {&game.m_flicHammer, "langtou.flc"}})
    ASSERT_TRUE(flic->Load(Coin(name).c_str(), FALSE));
  game.m_nElapsed = 46000;
  for (int i = 0; i < 30; ++i) game.SpawnItem();
  ASSERT_EQ(game.GetSpriteCount(), 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(FixedToPixel(game.GetSprite(i)->nX), 80);
  EXPECT_EQ(CSGame_1::GetShownStage(), 3);
  EXPECT_STREQ(game.m_bmpField.GetFileName(), Coin("background3.bmp").c_str());

  struct_HSPRITE* waiting = game.GetSprite(0);
  game.OnSpriteFinished(waiting->nID, waiting);
  ASSERT_EQ(game.GetSpriteCount(), 31);
  EXPECT_EQ(game.GetSprite(30)->nVY, ToFixed(40));
  EXPECT_EQ(game.GetSprite(30)->nDelay, -1);
}

// An item comes when the spawn timer, advanced by the frame time, passes the
// interval of (60000 - time played) / 200 ms, truncated; the interval is then taken
// off, and a timer still above 1000 starts again from 0. One item a step at most; a
// frame that runs no step leaves the timer as it is.
TEST_F(CoinGameFiles, AnItemComesEachIntervalOfTheTimePlayed) {
  CSGame_1 game;
  for (auto [flic, name] : {std::pair{&game.m_flicGoldCoin, "QIAN_JIN.FLC"}, {&game.m_flicSilverCoin, "QIAN_YIN.FLC"},
                            {&game.m_flicBomb, "BOMP.flc"}, {&game.m_flicStrawberry, "CAOMEI.flc"},
                            {&game.m_flicHammer, "langtou.flc"}})
    ASSERT_TRUE(flic->Load(Coin(name).c_str(), FALSE));
  const struct {
    int played;  // after the frame
    int timer, frame;
    int spawned, after;
  } cases[] = {
      {20000, 0, 200, 0, 200},    // interval 200, not passed
      {20000, 1, 200, 1, 1},      // passed by 1
      {20100, 0, 200, 1, 1},      // interval 199 (199.5)
      {300, 98, 200, 0, 298},     // interval 298 (298.5), not passed
      {300, 100, 300, 1, 102},
      {59000, 0, 200, 1, 195},    // interval 5
      {20000, 1100, 200, 1, 0},   // 1300 - 200 is above 1000
      {20000, 150, 40, 0, 150},   // 40 ms: no step is due yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.played << " " << c.timer << " " << c.frame);
    game.ClearSprites();
    game.m_nElapsed = c.played - c.frame;
    game.m_nSpawnTimer = c.timer;
    game.m_nStepAccum = 0;
    int ms = c.frame;
    game.Update(&ms);
    EXPECT_EQ(game.GetSpriteCount(), c.spawned);
    EXPECT_EQ(game.m_nSpawnTimer, c.after);
  }
}

}  // namespace
