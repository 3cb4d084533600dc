// The kiss game: the level's fall and the arrow pairs on the game itself, and whole
// plays as the game square opens them, seeded, with scripted keys, through the
// three rounds to the end screen and its rewards.
#include <gtest/gtest.h>

#include "TimedGamePlay.h"
#include "games/timed/GameKiss.h"
#include "games/timed/TimedGames.h"

namespace {

using namespace timedtest;
using namespace fixtures;

constexpr const char* kKissMusic = "sound\\sg-music\\game01-music.wav";

std::string KissFile(const char* name) { return std::string(kKissFolder) + name; }

class KissGame : public GamePlay<CGame_kiss> {
 protected:
  static void SetUpTestSuite() {
    TimedWorld::SetUpTestSuite();
    WriteKissGameArt(s_pArt->Path());
  }
  KissGame() {
    g_MainNpc.m_nStamina = 100;
    g_MainNpc.m_nExtraParam = 0;
  }
  bool PlayKiss(std::vector<PlayStep> steps) { return Play(std::move(steps), kKissMusic); }
  // A round played to its end: once the arrows count, the level is set to win
  // (14) or lose (-1) it, and the round's end is awaited.
  static void Round(std::vector<PlayStep>& steps, bool won) {
    steps.push_back(Until([](CGame_kiss& game) { return game.m_bActive && game.FindSprite(CGame_kiss::ID_FACE); }));
    steps.push_back(Do([won](CGame_kiss& game) { game.m_nLevel = game.m_nShownLevel = won ? 14 : -1; }));
    steps.push_back(Until([](CGame_kiss& game) { return !game.m_bActive; }));
  }
  static std::vector<std::pair<int, int>> KissRewards(int badges, int stamina) {
    return {{CEndGame::CHANGE_BADGES, badges}, {PARAM_STAMINA, stamina}};
  }
};

// The fall is due after 180 - level x factor ms of the accumulator: at level 13
// 89 ms (factor 7) or 76 ms (8), at level 6 138 or 132; one ms more and the level
// falls by one.
TEST_F(KissGame, TheLevelFallsByItsThreshold) {
  struct Case {
    int level, factor, threshold;
  };
  for (const Case c : {Case{13, 7, 89}, Case{13, 8, 76}, Case{6, 7, 138}, Case{6, 8, 132}}) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.factor));
    CGame_kiss game;
    game.m_nLevel = game.m_nShownLevel = c.level;
    game.m_nDecayFactor = c.factor;
    game.m_nRoundLeft = 15000;
    game.AddFace(c.level);
    EXPECT_EQ(game.GetDecayThreshold(), c.threshold);
    game.LevelStep(c.threshold);
    EXPECT_EQ(game.m_nLevel, c.level) << "not above the threshold";
    ASSERT_NE(game.FindSprite(CGame_kiss::ID_FACE), nullptr);
    EXPECT_EQ(game.FindSprite(CGame_kiss::ID_FACE)->pImage, &game.m_abmpFace[13 - c.level]);
    game.LevelStep(1);
    EXPECT_EQ(game.m_nLevel, c.level - 1);
    EXPECT_EQ(game.m_nShownLevel, c.level - 1);
    EXPECT_EQ(game.m_nChangeMarker, -3);
    EXPECT_EQ(game.m_nDecayAccum, 1) << "the threshold taken off";
    EXPECT_EQ(game.FindSprite(CGame_kiss::ID_FACE)->pImage, &game.m_abmpFace[14 - c.level]);
  }
}

// One arrow alone, however often, never raises the level; a left and a right, in
// either order or in one frame, raise it by one: the eighth pair from 6 reaches 14.
TEST_F(KissGame, ArrowPairsRaiseTheLevel) {
  CGame_kiss game;
  game.m_nLevel = game.m_nShownLevel = 6;
  game.TakeArrowPresses(true, true);
  EXPECT_EQ(game.m_nLevel, 7) << "a pair in one frame";
  EXPECT_EQ(game.m_nChangeMarker, 3);
  for (int i = 0; i < 5; ++i) game.TakeArrowPresses(true, false);
  EXPECT_EQ(game.m_nLevel, 7) << "lefts alone";
  for (int pair = 0; pair < 7; ++pair) {
    game.TakeArrowPresses(false, true);  // pairs with the waiting left
    game.TakeArrowPresses(true, false);
  }
  EXPECT_EQ(game.m_nLevel, 14) << "the eighth pair";
  EXPECT_EQ(game.m_nShownLevel, 14);
  EXPECT_EQ(SoundsOn(g_pGameSound2).size(), 21u) << "a sound for every press";
}

// The rounds decide the rewards: three won give 4 badges and 40 stamina, two 2 and
// 20 (both code 3, the win animation), fewer 1 and 10 (code 4, the lose
// animation); Escape gives 1 and 10; the frame's time-out after 120 s ends with
// code 2 and 1 and 10, under the win animation.
TEST_F(KissGame, TheRoundsDecideTheRewards) {
  struct Case {
    const char* what;
    std::vector<bool> rounds;  // won or lost, in turn
    int escapeAfter;           // -1: none
    bool timeOut;
    int badges, stamina;
    const char* animation;
    const char* sound;
  };
  const Case cases[] = {
      {"three won", {true, true, true}, -1, false, 4, 40, "win.flk", "sound\\Y1yxsl.wav"},
      {"two won", {true, false, true}, -1, false, 2, 20, "win.flk", "sound\\Y1yxsl.wav"},
      {"one won", {false, true, false}, -1, false, 1, 10, "lose.flk", "sound\\Y1yxsb.wav"},
      {"escape", {true}, 1, false, 1, 10, "lose.flk", "sound\\Y1yxsb.wav"},
      {"time-out", {}, -1, true, 1, 10, "win.flk", "sound\\Y1yxsb.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_MainNpc.m_nStamina = 100;
    g_MainNpc.m_nExtraParam = 0;
    std::vector<PlayStep> steps;
    for (const bool won : c.rounds) Round(steps, won);
    if (c.timeOut) {
      steps.push_back(Do([](CGame_kiss& game) { game.m_nElapsed = 120000 - 50; }));
      steps.push_back(ToTheEnd());
    } else if (c.escapeAfter < 0) {
      steps.push_back(ToTheEnd());
    }
    ASSERT_TRUE(PlayKiss(std::move(steps)));
    EXPECT_EQ(m_bCompleted, c.escapeAfter >= 0);
    ASSERT_EQ(m_aEnds.size(), 1u);
    EXPECT_EQ(m_aEnds[0].animation, InProgramFolder(KissFile(c.animation)));
    EXPECT_EQ(m_aEnds[0].changes, KissRewards(c.badges, c.stamina));
    EXPECT_EQ(g_MainNpc.m_nExtraParam, c.badges);
    EXPECT_EQ(g_MainNpc.m_nStamina, 100 + c.stamina);
    EXPECT_EQ(SoundsOn(g_pGameSound1).back(), c.sound);
  }
}

// Scripted arrows by turns raise the level in a play; the last five seconds of a
// round show the countdown pictures with their sounds, and time up loses the
// round; the round timer runs on during the next round's start animation; round 3
// draws its factor.
TEST_F(KissGame, APlayedRoundWithTheCountdown) {
  int levelBefore = 0, levelAfter = 0;
  int leftAtStart = 0, leftLater = 0;
  bool countdownShown = false;
  std::vector<PlayStep> steps = {
      Until([](CGame_kiss& game) { return game.m_bActive && game.FindSprite(CGame_kiss::ID_FACE); }),
      Do([&](CGame_kiss& game) {
        EXPECT_EQ(game.m_nRound, 1);
        EXPECT_EQ(game.m_nDecayFactor, 7);
        levelBefore = game.m_nLevel;
        game.m_nDecayAccum = -100000;  // no fall while the keys are pressed
      }),
  };
  for (int i = 0; i < 6; ++i) {
    const int key = i % 2 ? kKeyRight : kKeyLeft;
    steps.push_back(Do([this, key](CGame_kiss&) { devices.PressKey(key); }));
    steps.push_back(Frames(2));
    steps.push_back(Do([this, key](CGame_kiss&) { devices.ReleaseKey(key); }));
    steps.push_back(Frames(2));
  }
  steps.push_back(Do([&](CGame_kiss& game) {
    levelAfter = game.m_nLevel;
    game.m_nRoundLeft = 4200;
    GameSoundsPlayed().clear();
  }));
  steps.push_back(Until([&](CGame_kiss& game) {
    game.m_nLevel = game.m_nShownLevel = 7;  // held, so that only the time ends the round
    if (game.m_nRoundLeft > 4000 && !countdownShown)
      countdownShown = Shows(316 + 30, 233 + 30, AssetColour(KissFile("55.bmp")));
    return !game.m_bActive;
  }));
  steps.push_back(Do([](CGame_kiss& game) {
    EXPECT_EQ(game.m_nRoundLeft, 0);
    EXPECT_NE(game.FindSprite(CGame_kiss::ID_ROUND_LOST), nullptr) << "time up loses the round";
    EXPECT_EQ(game.m_nWon, 0);
  }));
  steps.push_back(Until([&](CGame_kiss& game) {
    if (game.m_nRound == 2 && game.FindSprite(CGame_kiss::ID_ROUND_START)) leftAtStart = game.m_nRoundLeft;
    return leftAtStart != 0;
  }));
  steps.push_back(Frames(4));
  steps.push_back(Do([&](CGame_kiss& game) {
    ASSERT_NE(game.FindSprite(CGame_kiss::ID_ROUND_START), nullptr);
    EXPECT_FALSE(game.m_bActive);
    leftLater = game.m_nRoundLeft;
  }));
  Round(steps, true);
  Round(steps, true);
  steps.push_back(Do([](CGame_kiss& game) {
    EXPECT_EQ(game.m_nRound, 3);
    EXPECT_TRUE(game.m_nDecayFactor == 7 || game.m_nDecayFactor == 8);
  }));
  steps.push_back(ToTheEnd());
  ASSERT_TRUE(PlayKiss(std::move(steps)));
  EXPECT_EQ(levelAfter, levelBefore + 3) << "three pairs";
  EXPECT_TRUE(countdownShown) << "\"55.bmp\" for the fifth second from the end, enlarged";
  std::vector<std::string> countdown;
  for (const std::string& s : SoundsOn(g_pGameSound2))
    if (s.find("254321") != std::string::npos) countdown.push_back(s);
  EXPECT_EQ(countdown, (std::vector<std::string>{"sound\\Y254321.wav", "sound\\Y254321.wav", "sound\\Y254321.wav",
                                                 "sound\\Y254321.wav", "sound\\y254321-1.wav"}));
  EXPECT_LT(leftLater, leftAtStart) << "the round timer runs during the start animation";
  ASSERT_EQ(m_aEnds.size(), 1u);
  EXPECT_EQ(m_aEnds[0].changes, KissRewards(2, 20));
}

}  // namespace
