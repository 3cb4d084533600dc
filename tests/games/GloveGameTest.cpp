// The glove and heart game and its start panel, and the rules panel: the game's
// placement and touches on a game made without its panel, plays with scripted
// keys through the start panel and the end screen, and the panels run modally on
// the headless display.
#include <gtest/gtest.h>

#include "TimedGamePlay.h"
#include "fixtures/MazeGameArt.h"
#include "games/timed/GamePrevInter.h"
#include "games/timed/SGame3.h"

namespace {

using namespace timedtest;
using namespace fixtures;

constexpr int kGloveKeyUp = 200;
constexpr LONG kGloveThree = 3 << 16;
constexpr LONG kGloveQuick = 255590;  // 3 × 1.3 in 16.16, truncated

int GPx(const struct_HSPRITE* s) { return FixedToPixel(s->nX); }
int GPy(const struct_HSPRITE* s) { return FixedToPixel(s->nY); }

class GloveGame : public GamePlay<CSGame_3, CS_Game_PrevInter> {
 protected:
  // The start panel is started with Enter and left to count down; no music.
  GloveGame() {
    m_nIntroFrameMs = 20;
    m_nIntroEnterAt = 2;
    m_nGameFrameMs = 20;
    m_nFrameLimit = 10000;
    m_aKeysAfter = {kKeyEscape, kKeyLeft, kKeyRight, kGloveKeyUp};
  }

  static void SetUpTestSuite() {
    GamePlay::SetUpTestSuite();
    WriteMazeGameArt(s_pArt->Path());
  }

  // An item of an id showing the big heart, on the glove.
  static struct_HSPRITE* OnGlove(CSGame_3& game, int id, C_DXFlic* picture = nullptr) {
    const struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
    return game.AddAnimSprite(id, picture ? picture : &game.m_flicBigHeart, GPx(glove), GPy(glove));
  }
  // Only the glove, at its start, standing.
  static void OnlyTheGlove(CSGame_3& game) {
    for (int i = game.GetSpriteCount() - 1; i >= 0; --i)
      if (game.GetSprite(i)->nID != CSGame_3::ID_GLOVE) game.RemoveSprite(game.GetSprite(i));
    struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
    glove->nX = glove->nPrevX = ToFixed(331);
    glove->nY = glove->nPrevY = ToFixed(302);
    glove->nVX = glove->nVY = 0;
  }

  // Returns the modal run's code (-1 when Create failed).
  int Play(std::vector<PlayStep> steps) {
    GamePlay::Play(std::move(steps), nullptr);
    return m_nModalCode;
  }
};

// A play's start, on a seed whose draws leave a monster corner empty and give the
// fast glove to two special places: the glove at (331, 302) facing up, a monster
// at each corner whose draw was 1, small hearts on the 45 ordinary places, and on
// the 8 special places the items of their draws as big hearts, the second fast
// glove a plain big heart. The hearts placed are the target.
TEST_F(GloveGame, StartPlayPlacesTheGloveMonstersHeartsAndItems) {
  static constexpr int kItemOfDraw[8] = {11, 12, 17, 13, 11, 16, 20, 21};
  unsigned seed = 0;
  std::vector<int> draws;
  for (unsigned s = 1; s < 500 && !seed; ++s) {
    plat::srand(s);
    draws.clear();
    for (int i = 0; i < 12; ++i) draws.push_back(plat::rand() % (i < 4 ? 2 : 8));
    const bool empty = std::count(draws.begin(), draws.begin() + 4, 0) > 0;
    const long fast = std::count_if(draws.begin() + 4, draws.end(), [](int d) { return d == 0 || d == 4; });
    if (empty && fast >= 2) seed = s;
  }
  ASSERT_NE(seed, 0u);
  CSGame_3 game;
  ASSERT_TRUE(game.LoadAnimations());
  plat::srand(seed);
  game.StartPlay();

  const struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
  ASSERT_NE(glove, nullptr);
  EXPECT_EQ(GPx(glove), 331);
  EXPECT_EQ(GPy(glove), 302);
  EXPECT_EQ(glove->pImage, &game.m_aflicHand[0]);
  const POINT corners[4] = {{83, 116}, {579, 116}, {83, 426}, {579, 426}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const struct_HSPRITE* monster = game.FindSprite(CSGame_3::ID_MONSTER + k);
    ASSERT_EQ(monster != nullptr, draws[static_cast<std::size_t>(k)] == 1);
    if (!monster) continue;
    EXPECT_EQ(GPx(monster), corners[k].x);
    EXPECT_EQ(GPy(monster), corners[k].y);
    EXPECT_EQ(monster->pImage, &game.m_aflicMonster[k][0]);
  }

  std::vector<int> special;
  int small = 0, bigHearts = 0;
  for (int i = 0; i < game.GetSpriteCount(); ++i) {
    const struct_HSPRITE* s = game.GetSprite(i);
    if (s->nID == CSGame_3::ID_SMALL_HEART) {
      ++small;
      EXPECT_EQ(s->pImage, &game.m_flicSmallHeart);
    } else if (s->nID >= CSGame_3::ID_BIG_HEART) {
      special.push_back(s->nID);
      bigHearts += s->nID == CSGame_3::ID_BIG_HEART;
      EXPECT_EQ(s->pImage, &game.m_flicBigHeart);
    }
  }
  EXPECT_EQ(small, 45);
  std::vector<int> expected;
  for (std::size_t i = 4; i < draws.size(); ++i) {
    const int id = kItemOfDraw[draws[i]];
    expected.push_back(std::find(expected.begin(), expected.end(), id) != expected.end() ? 6 : id);
  }
  EXPECT_EQ(special, expected);
  EXPECT_EQ(std::count(special.begin(), special.end(), CSGame_3::ID_FAST), 1);
  EXPECT_GE(bigHearts, 1) << "the second fast glove";
  EXPECT_EQ(game.m_nHeartsTarget, 45 + bigHearts);
  EXPECT_EQ(game.m_aptHeart.size(), 53u);
  EXPECT_EQ(game.m_aptSpecial.size(), 8u);
}

// Hearts score 4 and 1 with a pop-up and go; a bonus of 10 adds 10 without a
// pop-up and plays its animation centred, once; a fast glove speeds a moving
// glove to 5 for 5 seconds with its word for a second; a stone item starts to grow
// and, grown, blocks the way.
TEST_F(GloveGame, HeartsBonusesPowersAndStones) {
  CSGame_3 game;
  ASSERT_TRUE(game.LoadAnimations());
  plat::srand(1);
  game.StartPlay();
  OnlyTheGlove(game);
  struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);

  OnGlove(game, CSGame_3::ID_BIG_HEART);
  OnGlove(game, CSGame_3::ID_SMALL_HEART, &game.m_flicSmallHeart);
  game.RunStep();
  EXPECT_EQ(game.m_nScore, 5);
  EXPECT_EQ(game.m_nBigHearts, 1);
  EXPECT_EQ(game.m_nSmallHearts, 1);
  EXPECT_EQ(game.m_nHeartsCaught, 2);
  EXPECT_EQ(game.GetPopups().size(), 2u);
  EXPECT_EQ(game.GetSpriteCount(), 1);

  struct_HSPRITE* bonus = OnGlove(game, CSGame_3::ID_BONUS + 1);
  game.RunStep();
  EXPECT_EQ(game.m_nScore, 15);
  EXPECT_EQ(game.GetPopups().size(), 2u) << "no pop-up";
  EXPECT_EQ(bonus->pImage, &game.m_aflicLucky[1]);
  EXPECT_EQ(bonus->wLayer, SPRITE_LAYER_TOP);
  EXPECT_EQ(bonus->nDelay, 1);
  EXPECT_EQ(GPx(bonus), (800 - 80) / 2);
  EXPECT_EQ(GPy(bonus), (600 - 40) / 2);
  bonus->nX = glove->nX;  // still on the glove while it plays
  bonus->nY = glove->nY;
  game.RunStep();
  EXPECT_EQ(game.m_nScore, 15) << "once";
  game.RemoveSprite(bonus);

  glove->nVX = -kGloveThree;
  struct_HSPRITE* fast = OnGlove(game, CSGame_3::ID_FAST);
  game.RunStep();
  EXPECT_EQ(fast->pImage, &game.m_flicFast);
  EXPECT_EQ(game.m_nGloveSpeed, 5);
  EXPECT_EQ(glove->nVX, -ToFixed(5));
  EXPECT_EQ(glove->nDelay, 5000);
  EXPECT_EQ(glove->nState, CSGame_3::GLOVE_FAST);
  const struct_HSPRITE* word = game.FindSprite(CSGame_3::ID_WORD);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->pImage, &game.m_flicFastWord);
  EXPECT_EQ(word->nDelay, 1000);
  EXPECT_EQ(GPx(word), (800 - 100) / 2);
  // The power ends: speed 3 in the way it goes, the state stays.
  game.OnSpriteFinished(CSGame_3::ID_GLOVE, glove);
  const struct_HSPRITE* after = game.GetSprite(game.GetSpriteCount() - 1);
  EXPECT_EQ(after->nID, CSGame_3::ID_GLOVE);
  EXPECT_EQ(after->nVX, -kGloveThree);
  EXPECT_EQ(after->nState, CSGame_3::GLOVE_FAST);
  EXPECT_EQ(game.m_nGloveSpeed, 3);
  game.RemoveSprite(glove);
  glove = game.FindSprite(CSGame_3::ID_GLOVE);
  glove->nVX = 0;
  game.RemoveSprite(fast);
  game.RemoveSprite(game.FindSprite(CSGame_3::ID_WORD));

  // A stone: the glove is put back and the stone grows; grown, it blocks.
  struct_HSPRITE* stone = game.AddAnimSprite(CSGame_3::ID_STONE, &game.m_flicBigHeart, 331 - 30, 302);
  glove->nPrevX = glove->nX;
  glove->nX -= ToFixed(10);
  game.RunStep();
  EXPECT_EQ(GPx(glove), 331) << "put back";
  EXPECT_EQ(stone->pImage, &game.m_flicStoneGrow);
  game.OnSpriteFinished(CSGame_3::ID_STONE, stone);
  game.RemoveSprite(stone);
  stone = game.FindSprite(CSGame_3::ID_STONE);
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->pImage, &game.m_flicStone);
  EXPECT_EQ(GPx(stone), 301);
  game.SaveSpriteState(glove);
  glove->nVX = -ToFixed(10);
  StepSpriteForward(glove);
  EXPECT_TRUE(game.IsBlocked(glove, false));
}

// Arrows: from standstill the glove quick-starts at 1.3 times the speed for
// 500 ms and then slows to the speed; turning back keeps the speed; turning from
// left to up quick-starts again.
TEST_F(GloveGame, TurningBackKeepsTheSpeedAndTurningACornerQuickStarts) {
  const int code = Play({
      Do([](CSGame_3& game) {
        OnlyTheGlove(game);
        game.m_nElapsed = 0;
      }),
      Do([this](CSGame_3&) { devices.PressKey(kKeyLeft); }),
      Until([](CSGame_3& game) { return game.FindSprite(CSGame_3::ID_GLOVE)->nVX != 0; }),
      Do([this](CSGame_3& game) {
        const struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
        EXPECT_EQ(glove->nVX, -kGloveQuick);
        EXPECT_EQ(glove->nState, CSGame_3::GLOVE_QUICK_START);
        EXPECT_GT(glove->nDelay, 400);
        EXPECT_LE(glove->nDelay, 500);
        devices.ReleaseKey(kKeyLeft);
      }),
      Until([](CSGame_3& game) { return game.FindSprite(CSGame_3::ID_GLOVE)->nVX != -kGloveQuick; }),
      Do([this](CSGame_3& game) {
        const struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
        EXPECT_EQ(glove->nVX, -196607) << "1.3 times, times 1 / 1.3";
        EXPECT_EQ(game.m_nGloveSpeed, 3);
        devices.PressKey(kKeyRight);
      }),
      Until([](CSGame_3& game) { return game.FindSprite(CSGame_3::ID_GLOVE)->nVX > 0; }),
      Do([this](CSGame_3& game) {
        const struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
        EXPECT_EQ(glove->nVX, kGloveThree) << "the speed, no quick start";
        EXPECT_EQ(glove->nDelay, -1);
        devices.ReleaseKey(kKeyRight);
      }),
      Frames(4),
      Do([this](CSGame_3& game) {
        struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
        // Going left into the crossing of (331, 302): up is free there.
        glove->nX = glove->nPrevX = ToFixed(331 + 30);
        glove->nY = glove->nPrevY = ToFixed(302);
        glove->nVX = -kGloveThree;
        glove->nVY = 0;
        devices.PressKey(kGloveKeyUp);
      }),
      Until([](CSGame_3& game) { return game.FindSprite(CSGame_3::ID_GLOVE)->nVY != 0; }),
      Do([this](CSGame_3& game) {
        const struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
        EXPECT_EQ(glove->nVY, -kGloveQuick);
        EXPECT_EQ(glove->nVX, 0);
        EXPECT_EQ(glove->nState, CSGame_3::GLOVE_QUICK_START);
        EXPECT_LE(GPx(glove), 337) << "turned where the way up is free";
        devices.ReleaseKey(kGloveKeyUp);
      }),
  });
  EXPECT_EQ(code, 2) << "Escape";
  EXPECT_TRUE(m_bCompleted);
}

// During a freeze the arrows and Escape do nothing and the monsters stand; five
// seconds later the glove moves again.
TEST_F(GloveGame, AFreezeBlocksKeysAndMonsters) {
  auto monsterAt = std::make_shared<POINT>();
  const int code = Play({
      Do([](CSGame_3& game) {
        OnlyTheGlove(game);
        game.m_nElapsed = 2000;
        struct_HSPRITE* monster = game.AddAnimSprite(3, &game.m_aflicMonster[1][0], 83, 116);
        monster->nState = 8;
        OnGlove(game, CSGame_3::ID_FREEZE);
      }),
      Until([](CSGame_3& game) { return game.m_bFrozen != 0; }),
      Do([this, monsterAt](CSGame_3& game) {
        const struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
        EXPECT_EQ(glove->nState, CSGame_3::GLOVE_FROZEN);
        EXPECT_EQ(glove->nVX | glove->nVY, 0);
        const struct_HSPRITE* monster = game.FindSprite(3);
        EXPECT_EQ(monster->nState, 0);
        EXPECT_EQ(monster->nVX | monster->nVY, 0);
        *monsterAt = POINT{GPx(monster), GPy(monster)};
        EXPECT_EQ(game.FindSprite(CSGame_3::ID_WORD)->pImage, &game.m_flicFreezeWord);
        devices.PressKey(kKeyLeft);
        devices.PressKey(kKeyEscape);
      }),
      Frames(20),
      Do([this, monsterAt](CSGame_3& game) {
        devices.ReleaseKey(kKeyEscape);
        const struct_HSPRITE* glove = game.FindSprite(CSGame_3::ID_GLOVE);
        EXPECT_EQ(GPx(glove), 331);
        EXPECT_EQ(glove->nVX, 0);
        EXPECT_EQ(GPx(game.FindSprite(3)), monsterAt->x);
        EXPECT_EQ(GPy(game.FindSprite(3)), monsterAt->y);
        EXPECT_EQ(m_aEnds.size(), 0u);
      }),
      Until([](CSGame_3& game) { return game.m_bFrozen == 0; }),
      Until([](CSGame_3& game) { return game.FindSprite(CSGame_3::ID_GLOVE)->nVX < 0; }),
      Do([this](CSGame_3& game) {
        EXPECT_GE(game.m_nElapsed, 2000 + 3500) << "5000 ms of steps";
        devices.ReleaseKey(kKeyLeft);
      }),
  });
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(m_bCompleted);
  EXPECT_EQ(m_aEnds.size(), 1u);
}

// The first end of a play ends the update's work: a time-out and a monster on the
// glove in one update open one end screen and apply the rewards once; catching
// the last heart ends the play with code 3.
TEST_F(GloveGame, OnlyTheFirstEndOfAPlayCounts) {
  struct Case {
    bool timeOut;
    int code;
    int score;
  };
  for (const Case c : {Case{true, 2, 30}, Case{false, 3, 21}}) {
    SCOPED_TRACE(c.code);
    g_MainNpc.m_nExtraParam = 0;
    const int reputation = *g_MainNpc.GetParam(PARAM_REPUTATION);
    const int code = Play({
        Do([c](CSGame_3& game) {
          OnlyTheGlove(game);
          game.m_nScore = 20;
          if (c.timeOut) {
            game.m_nScore = 30;
            game.m_nElapsed = 60000 - 10;
            game.m_nStepAccum = 45;  // the coming frame makes a step as well
            OnGlove(game, 4, &game.m_aflicMonster[2][0]);
          } else {
            game.m_nHeartsTarget = game.m_nHeartsCaught + 1;
            OnGlove(game, CSGame_3::ID_SMALL_HEART, &game.m_flicSmallHeart);
            OnGlove(game, 4, &game.m_aflicMonster[2][0]);
          }
        }),
        Until([](CSGame_3&) { return false; }),
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(m_aEnds.size(), 1u);
    ASSERT_EQ(m_aEnds.size(), 1u);
    EXPECT_EQ(m_aEnds[0].animation, std::string(kTimedCommon) + (c.code == 3 ? "WIN.FLC" : "GAMEOVER.FLC"));
    EXPECT_EQ(*g_MainNpc.GetParam(PARAM_REPUTATION), reputation + c.score);
    EXPECT_EQ(g_MainNpc.m_nExtraParam, c.score / 10);
  }
}

// A file the game needs that does not load ends Create with 0 before the panel.
TEST_F(GloveGame, AMissingAnimationEndsCreate) {
  for (const char* file : {"XX1.flc", "shoutaoflc\\HEART1.FLC", "little boss\\YAZUISHOU.flc", "word\\game_stopf.flc"}) {
    SCOPED_TRACE(file);
    Hidden away(std::string(kGloveFolder) + file);
    CSGame_3 game;
    EXPECT_FALSE(game.Create(0, &screen, 0, 0));
  }
  Hidden away(std::string(kGloveFolder) + "aixin.bmp");
  EXPECT_EQ(Play({}), 2) << "the instructions are not needed";
}

// ---------------------------------------------------------------------------
// The panels

class GloveGamePanels : public GloveGame {
 protected:
  // Runs the panel with a script of the frames it is on top; records the item
  // shown in each of those frames.
  int RunPanel(CS_Game_PrevInter& panel, std::function<void(int age)> script) {
    m_aShown.clear();
    Script([&](C_BaseWnd* top, int age) {
      if (top != &panel) return;
      m_aShown.push_back(panel.GetShown());
      script(age);
      if (age > 500) panel.EndDialog(-7);
    });
    const int code = panel.DoModal();
    Script(nullptr);
    Settle();
    return code;
  }
  // How many frames showed each item, in order: (item, frames).
  std::vector<std::pair<int, int>> Runs() const {
    std::vector<std::pair<int, int>> runs;
    for (int shown : m_aShown) {
      if (runs.empty() || runs.back().first != shown)
        runs.push_back({shown, 1});
      else
        ++runs.back().second;
    }
    return runs;
  }

  CDXDialog m_Opener;
  std::vector<int> m_aShown;
};

// The instructions show until the first key; after 12 more frames the numbers 3,
// 2 and 1 follow, 12 frames each, a key during 2 skips to 1 at once; then "go"
// plays to its end and the panel closes with 0.
TEST_F(GloveGamePanels, TheCountdownRunsAndAKeyDuring2SkipsTo1) {
  CS_Game_PrevInter panel;
  ASSERT_TRUE(panel.Create(0, &m_Opener, 0, 0));
  EXPECT_EQ(panel.Items().size(), 4u);
  panel.SetBackgroundPicture(std::string(kGloveFolder) + "XX5.bmp", 0, 0, FALSE, 0, 0);
  panel.AddBitmap(std::string(kGloveFolder) + "aixin.bmp", 80, 60, 0, 0, 0, nullptr);
  int twos = 0, goes = 0;
  bool goShown = false;
  const int code = RunPanel(panel, [&](int age) {
    if (age == 5) devices.PressKey(kKeyEnter);
    if (age == 7) devices.ReleaseKey(kKeyEnter);
    if (panel.GetShown() == 2 && ++twos == 2) devices.PressKey(kKeyLeft);
    if (panel.GetShown() == 1) devices.ReleaseKey(kKeyLeft);
    if (panel.GetShown() == 0 && ++goes == 3)
      goShown = Shows(308 + 20, 198 + 20, AssetColour(std::string(kPrevInterFolder) + "go.flc"));
  });
  EXPECT_EQ(code, 0);
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].first, 4);
  EXPECT_EQ(runs[1], (std::pair<int, int>{3, 12}));
  EXPECT_EQ(runs[2].first, 2);
  EXPECT_LT(runs[2].second, 6) << "skipped";
  EXPECT_EQ(runs[3].first, 1);
  EXPECT_EQ(runs[2].second + runs[3].second, 12) << "the frames go on being counted";
  EXPECT_EQ(runs[4].first, 0);
  EXPECT_GE(runs[4].second, 10 * kMazeGoFrames / 2) << "go plays to its end";
  EXPECT_TRUE(goShown);
}

// Without instructions 3 shows first, and a click advances as a key does; the
// panel ends when "go" has played, or, when go did not load, in the frame that
// reaches it; a panel without items does not run.
TEST_F(GloveGamePanels, WithoutInstructionsThreeComesFirstAndGoEndsThePanel) {
  for (const bool go : {true, false}) {
    SCOPED_TRACE(go);
    std::unique_ptr<Hidden> away;
    if (!go) away = std::make_unique<Hidden>(std::string(kPrevInterFolder) + "go.flc");
    CS_Game_PrevInter panel;
    ASSERT_TRUE(panel.Create(0, &m_Opener, 0, 0));
    int ones = 0;
    const int code = RunPanel(panel, [&](int age) {
      if (age == 2) devices.Press();  // the start
      if (age == 4) devices.Release();
      if (go && panel.GetShown() == 1 && ++ones == 2) devices.Press();
    });
    EXPECT_EQ(code, 0);
    const auto runs = Runs();
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, 3);
    EXPECT_EQ(runs[1], (std::pair<int, int>{2, 12}));
    EXPECT_EQ(runs[2].first, 1);
    if (go)
      EXPECT_LT(runs[2].second, 6) << "the click skipped";
    else
      EXPECT_EQ(runs[2].second, 12);
    if (go) {
      ASSERT_EQ(runs.size(), 4u);
      EXPECT_GE(runs[3].second, 10 * kMazeGoFrames / 2);
    } else {
      EXPECT_EQ(runs.size(), 3u) << "closed in the frame that reached go";
    }
    devices.Release();
  }
  CS_Game_PrevInter empty;
  EXPECT_EQ(empty.DoModal(), -1);
}

// The rules panel shows its picture at (0, 0) and closes on a click or a key.
TEST_F(GloveGamePanels, TheRulesPanelClosesOnAClickOrAKey) {
  for (const bool click : {true, false}) {
    SCOPED_TRACE(click);
    CS_Game_Head panel;
    ASSERT_TRUE(panel.Create(0, &m_Opener, 0, 0));
    bool shown = false;
    Script([&](C_BaseWnd* top, int age) {
      if (top != &panel) return;
      if (age == 2) shown = Shows(100, 100, AssetColour("uidata\\pvd\\dig_ui\\guize.bmp"));
      if (click && age == 3) devices.Move(100, 100);
      if (click && age == 5) devices.Press();
      if (!click && age == 5) devices.PressKey(kKeyEnter);
      if (age > 100) panel.EndDialog(-7);
    });
    EXPECT_EQ(panel.DoModal(), 0);
    Script(nullptr);
    devices.Release();
    devices.ReleaseKey(kKeyEnter);
    Settle();
    EXPECT_TRUE(shown);
  }
}

}  // namespace
