// The pig-and-bear ball game and the water-ball game, which no screen opens: each
// is created and run modally as an opener would, on the headless display with a
// seeded generator, scripted clicks, mouse and keys; the plain end screen is
// closed with two clicks. Where a test needs a given power, ball or character, the
// script sets it on the game and holds the meters or spawns still.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "TimedGameWorld.h"
#include "engine/IniFile.h"
#include "fixtures/DuelGameArt.h"
#include "games/timed/BallGame.h"
#include "games/timed/EndGame.h"
#include "games/timed/HitMouseGame.h"
#include "platform/Files.h"

namespace {

using namespace timedtest;

constexpr int kDuelSpace = 57, kDuelPadEnter = 156, kDuelEscape = 1;

std::vector<int> DuelDraws(unsigned seed, int n) {
  plat::srand(seed);
  std::vector<int> draws;
  for (int i = 0; i < n; ++i) draws.push_back(plat::rand());
  plat::srand(seed);
  return draws;
}

unsigned DuelSeedFor(int n, const std::function<bool(const std::vector<int>&)>& wish) {
  for (unsigned seed = 1; seed < 100000; ++seed)
    if (wish(DuelDraws(seed, n))) return seed;
  ADD_FAILURE() << "no seed fits";
  return 1;
}

std::string BallDigit(int d) { return "data\\Event\\SGame\\game_ball\\" + std::to_string(d) + ".bmp"; }

class DuelWorld : public TimedWorld {
 protected:
  static void SetUpTestSuite() {
    TimedWorld::SetUpTestSuite();
    fixtures::WriteDuelGameAssets(s_pArt->Path());
  }
  DuelWorld() {
    m_nStamina = *g_MainNpc.GetParam(PARAM_STAMINA);
    m_nCharm = *g_MainNpc.GetParam(PARAM_CHARM);
  }

  template <class Game>
  using PlayStep = std::function<bool(Game&)>;
  template <class Game>
  static PlayStep<Game> Do(std::function<void(Game&)> f) {
    return [f](Game& game) {
      f(game);
      return true;
    };
  }
  template <class Game>
  static PlayStep<Game> Frames(int n) {
    auto left = std::make_shared<int>(n);
    return [left](Game&) { return --*left <= 0; };
  }

  // Runs a created game modally with the steps (each called before a frame while
  // the game is on top until it answers true); an end screen is closed with two
  // clicks. Whether all steps ran; the modal result in m_nResult.
  template <class Game>
  bool Run(Game& game, std::vector<PlayStep<Game>> steps) {
    std::size_t next = 0;
    int frames = 0;
    Script([&](C_BaseWnd* top, int age) {
      if (auto* end = As<CEndGame>(top)) {
        if (age == 0) {
          ++m_nEndScreens;
          m_dwEndAt = plat::GetTickCount();
          m_EndChanges.clear();
          for (const CChange_Paramater* c : end->GetChanges()) m_EndChanges.emplace_back(c->m_nType, c->m_nValue);
        }
        m_nWorkMs = 200;
        ClickAt(age, 5);
        ClickAt(age, 18);
        return;
      }
      if (top != &game) return;
      m_nWorkMs = m_nFrameMs;
      while (next < steps.size() && steps[next](game)) ++next;
      if (++frames > 3000) game.EndDialog(-7);
    });
    m_nResult = game.DoModal();
    Script(nullptr);
    devices.ReleaseKey(kDuelEscape);
    Settle();
    m_nWorkMs = 0;
    return next == steps.size();
  }
  void ClickAt(int age, int at) {
    if (age == at - 2) devices.Move(400, 300);
    if (age == at) devices.Press();
    if (age == at + 2) devices.Release();
  }
  // A click: the press in one frame, the release in the next. (Frames(n) answers
  // true at its n-th call: Frames(2) waits one frame.)
  template <class Game>
  static std::vector<PlayStep<Game>> Click(DuelWorld* world, POINT p) {
    return {Do<Game>([world, p](Game&) {
              world->devices.Move(p.x, p.y);
              world->devices.Press();
            }),
            Frames<Game>(2), Do<Game>([world](Game&) { world->devices.Release(); }), Frames<Game>(2)};
  }
  template <class Game>
  static std::vector<PlayStep<Game>> Key(DuelWorld* world, int key) {
    return {Do<Game>([world, key](Game&) { world->devices.PressKey(key); }), Frames<Game>(2),
            Do<Game>([world, key](Game&) { world->devices.ReleaseKey(key); }), Frames<Game>(2)};
  }
  template <class Game>
  static void Append(std::vector<PlayStep<Game>>& steps, const std::vector<PlayStep<Game>>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
  }

  int Stamina() const { return *g_MainNpc.GetParam(PARAM_STAMINA) - m_nStamina; }
  int Charm() const { return *g_MainNpc.GetParam(PARAM_CHARM) - m_nCharm; }

  int m_nFrameMs = 10;
  int m_nResult = -1;
  int m_nEndScreens = 0;
  DWORD m_dwEndAt = 0;  // when the last end screen came up
  std::vector<std::pair<int, int>> m_EndChanges;
  int m_nStamina = 0, m_nCharm = 0;
};

// ---------------------------------------------------------------------------
// The ball game

class BallGame : public DuelWorld {
 protected:
  using Step = PlayStep<CBallGame>;
  // The title clicked away, then the countdown until play.
  std::vector<Step> Start() {
    std::vector<Step> steps = {Frames<CBallGame>(2)};
    Append(steps, Click<CBallGame>(this, POINT{400, 300}));
    steps.push_back([](CBallGame& game) { return game.m_bPlaying != 0; });
    return steps;
  }
  // Holds both meters and sets the powers.
  static Step Powers(int pig, int bear) {
    return Do<CBallGame>([pig, bear](CBallGame& game) {
      for (C_DXTimer& meter : game.m_aMeter) meter.Pause();
      game.m_anPower[CBallGame::PIG] = pig;
      game.m_anPower[CBallGame::BEAR] = bear;
    });
  }
  static Step Until(std::function<bool(CBallGame&)> f) { return f; }
};

// The countdown counts updates: each number stands for 11 of them; the go
// animation then plays to its end (without its file, the countdown ends at once).
TEST_F(BallGame, EachCountdownNumberShowsFor11UpdatesThenGoStartsPlay) {
  for (const bool withGo : {true, false}) {
    SCOPED_TRACE(withGo ? "with go" : "without go");
    std::optional<Hidden> hidden;
    if (!withGo) hidden.emplace("data\\Event\\SGame\\game_prev\\go.flk");
    CBallGame game;
    ASSERT_EQ(game.Create(1, &screen, 0, 0), 1);
    std::vector<std::pair<int, int>> runs;  // what shows, for how many updates
    std::vector<Step> steps = {Frames<CBallGame>(2)};
    Append(steps, Click<CBallGame>(this, POINT{400, 300}));
    steps.push_back([&](CBallGame& g) {
      const int shown = g.CountdownShown();
      if (shown >= 0) {
        EXPECT_FALSE(input.IsMouseShown()) << "no cursor from the title click on";
        if (runs.empty() || runs.back().first != shown) runs.emplace_back(shown, 0);
        ++runs.back().second;
      }
      return g.m_bPlaying != 0;
    });
    steps.push_back(Do<CBallGame>([withGo](CBallGame& g) {
      EXPECT_FALSE(g.m_aMeter[CBallGame::PIG].IsStopped()) << "the meters run";
      EXPECT_EQ(g.m_flicGo.GetPlayState(), IMAGELIST_STOPPED);
      if (withGo) EXPECT_EQ(g.m_flicGo.GetCurrentFrame(), fixtures::kDuelGoFrames - 1) << "played through";
      g.EndDialog(0);
    }));
    EXPECT_TRUE(Run(game, steps));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], std::make_pair(3, 11));
    EXPECT_EQ(runs[1], std::make_pair(2, 11));
    EXPECT_EQ(runs[2], std::make_pair(1, 11));
    EXPECT_EQ(runs[3].first, 0);
    if (withGo)
      EXPECT_GT(runs[3].second, 2);
    else
      EXPECT_EQ(runs[3].second, 2) << "the missing animation ends at its first update";
  }
}

// Two players: Space fires the pig, keypad Enter the bear, each with half its
// power (0 or 1 add nothing); a side's key and meter stand still while it fires;
// the pig's power then returns to 0, the bear's stays. The end screen shows the
// pig's win and changes nothing.
TEST_F(BallGame, FiringAddsHalfThePowerAndOnlyThePigsPowerReturnsTo0) {
  constexpr int kPig = CBallGame::PIG, kBear = CBallGame::BEAR;
  CBallGame game;
  ASSERT_EQ(game.Create(1, &screen, 0, 0), 1);
  std::vector<Step> steps = Start();
  const auto pigFires = [this, &steps](int power, int ball) {
    steps.push_back(Powers(power, 5));
    Append(steps, Key<CBallGame>(this, kDuelSpace));
    steps.push_back(Until([=](CBallGame& g) {
      EXPECT_TRUE(g.m_abFiring[kPig]);
      EXPECT_EQ(g.m_anBall[kPig], ball) << "power " << power;
      EXPECT_EQ(g.m_anPower[kPig], power) << "kept while firing";
      return true;
    }));
    steps.push_back(Until([](CBallGame& g) { return !g.m_abFiring[kPig]; }));
    steps.push_back(Do<CBallGame>([](CBallGame& g) { EXPECT_EQ(g.m_anPower[kPig], 0); }));
  };
  pigFires(0, 0);
  pigFires(1, 0);
  pigFires(7, 3);
  // While firing: a second Space and the meter's ticks change nothing.
  steps.push_back(Powers(4, 5));
  Append(steps, Key<CBallGame>(this, kDuelSpace));
  steps.push_back(Until([](CBallGame& g) { return g.m_abFiring[kPig] != 0; }));
  Append(steps, Key<CBallGame>(this, kDuelSpace));
  steps.push_back(Do<CBallGame>([](CBallGame& g) {
    UINT tick = CBallGame::TIMER_PIG;
    g.OnTimer(&tick);
    EXPECT_EQ(g.m_anPower[kPig], 4);
    EXPECT_EQ(g.m_anBall[kPig], 5) << "one shot only";
  }));
  steps.push_back(Until([](CBallGame& g) { return !g.m_abFiring[kPig]; }));
  // The bear.
  steps.push_back(Powers(0, 5));
  Append(steps, Key<CBallGame>(this, kDuelPadEnter));
  steps.push_back(Until([](CBallGame& g) { return g.m_abFiring[kBear] != 0; }));
  steps.push_back(Do<CBallGame>([](CBallGame& g) { EXPECT_EQ(g.m_anBall[kBear], 2); }));
  steps.push_back(Until([](CBallGame& g) { return !g.m_abFiring[kBear]; }));
  steps.push_back(Do<CBallGame>([](CBallGame& g) {
    EXPECT_EQ(g.m_anPower[kBear], 5) << "the bear's power stays";
    g.m_anBall[kPig] = fixtures::kBallFrames - 1 - 5;
  }));
  steps.push_back(Powers(10, 5));
  Append(steps, Key<CBallGame>(this, kDuelSpace));
  steps.push_back(Until([](CBallGame& g) { return g.m_bGameOver != 0; }));
  steps.push_back(Do<CBallGame>([](CBallGame& g) {
    EXPECT_EQ(g.m_nResult, CBallGame::RESULT_PIG);
    EXPECT_EQ(g.m_anPower[kPig] + g.m_anPower[kBear], 0);
    EXPECT_FALSE(g.m_bPlaying);
    EXPECT_EQ(g.m_aflicBurst[kPig].GetPlayState(), IMAGELIST_PLAYING) << "the right ball bursts";
  }));
  const int badges = g_MainNpc.m_nExtraParam;
  EXPECT_TRUE(Run(game, steps));
  EXPECT_EQ(m_nResult, 0);
  EXPECT_EQ(m_nEndScreens, 1);
  EXPECT_TRUE(m_EndChanges.empty()) << "the two-player game records nothing";
  EXPECT_EQ(Stamina(), 0);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, badges);
  EXPECT_TRUE(input.IsMouseShown());
}

// One player: a won game gives 40 stamina and 4 badges, a lost one nothing.
TEST_F(BallGame, AOnePlayerWinGives40StaminaAnd4Badges) {
  for (const bool pigWins : {true, false}) {
    SCOPED_TRACE(pigWins ? "won" : "lost");
    CBallGame game;
    ASSERT_EQ(game.Create(0, &screen, 0, 0), 1);
    std::vector<Step> steps = Start();
    steps.push_back(Powers(10, 3));
    if (pigWins) {
      steps.push_back(Do<CBallGame>([](CBallGame& g) { g.m_anBall[CBallGame::PIG] = fixtures::kBallFrames - 6; }));
      Append(steps, Key<CBallGame>(this, kDuelSpace));
    } else {
      steps.push_back(Do<CBallGame>([](CBallGame& g) {
        g.m_anBall[CBallGame::BEAR] = fixtures::kBallFrames - 4;
        g.Fire(CBallGame::BEAR);  // as the computer does on a tick
      }));
      Append(steps, Key<CBallGame>(this, kDuelPadEnter));  // not the bear's key in this game
    }
    steps.push_back(Until([](CBallGame& g) { return g.m_bGameOver != 0; }));
    const int stamina = Stamina(), badges = g_MainNpc.m_nExtraParam;
    EXPECT_TRUE(Run(game, steps));
    EXPECT_EQ(game.m_nResult, pigWins ? CBallGame::RESULT_PIG : CBallGame::RESULT_BEAR);
    EXPECT_EQ(m_EndChanges,
              (std::vector<std::pair<int, int>>{{PARAM_STAMINA, pigWins ? 40 : 0}, {9, pigWins ? 4 : 0}}));
    EXPECT_EQ(Stamina() - stamina, pigWins ? 40 : 0);
    EXPECT_EQ(g_MainNpc.m_nExtraParam - badges, pigWins ? 4 : 0);
    EXPECT_TRUE(input.IsMouseShown());
  }
  EXPECT_EQ(m_nEndScreens, 2);
}

// The computer bear draws at each tick and fires when 20 p <= r < 20 p + 20, so
// with chance 1/5 at powers 0 to 4 and never above; a tick at power p comes
// 20 x (11 - p) ms after the last. A second player's bear never fires by itself.
TEST_F(BallGame, TheComputerFiresWithChanceOneFifthAtPowers0To4AndNeverAbove) {
  constexpr int kBear = CBallGame::BEAR;
  for (const int id : {0, 1}) {
    CBallGame game;
    ASSERT_EQ(game.Create(id, &screen, 0, 0), 1);
    game.m_bPlaying = 1;
    for (int p = 0; p <= CBallGame::kMaxPower; ++p) {
      int fired = 0;
      for (unsigned seed = 1; seed <= 200; ++seed) {
        game.m_anPower[kBear] = p == 0 ? CBallGame::kMaxPower : p - 1;
        game.m_abFiring[kBear] = 0;
        game.m_anBall[kBear] = 0;
        const int r = DuelDraws(seed, 1)[0] % 100;
        game.TickMeter(kBear);
        ASSERT_EQ(game.m_anPower[kBear], p);
        EXPECT_EQ(game.m_aMeter[kBear].m_nInterval, static_cast<unsigned>(20 * (11 - p)));
        const bool fires = id == 0 && p < 5 && r >= 20 * p && r < 20 * p + 20;
        EXPECT_EQ(game.m_abFiring[kBear] != 0, fires) << "power " << p << ", draw " << r;
        fired += game.m_abFiring[kBear];
      }
      if (id == 0 && p < 5) {
        EXPECT_GT(fired, 20) << "power " << p;
        EXPECT_LT(fired, 60) << "power " << p;
      } else {
        EXPECT_EQ(fired, 0) << "power " << p;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The water-ball game

class WaterBall : public DuelWorld {
 protected:
  using Step = PlayStep<CHitMouseGame>;
  static Step Until(std::function<bool(CHitMouseGame&)> f) { return f; }
  // The title clicked away (on the release), the countdown until play; the
  // mouse then stands at x 300 (the middle pose).
  std::vector<Step> Start() {
    std::vector<Step> steps = {Frames<CHitMouseGame>(2)};
    Append(steps, Click<CHitMouseGame>(this, POINT{300, 500}));
    steps.push_back([](CHitMouseGame& game) { return game.m_bPlaying != 0; });
    return steps;
  }
  // The seed whose spawn puts character c into hole h while none is active.
  static unsigned SpawnSeed(int hole, int character) {
    return DuelSeedFor(2, [=](const std::vector<int>& d) { return d[0] % 6 + 1 == hole && d[1] % 8 == character; });
  }
  static Step SpawnAt(int hole, int character) {
    return Do<CHitMouseGame>([=](CHitMouseGame& g) {
      g.m_SpawnTimer.Pause();
      plat::srand(SpawnSeed(hole, character));
      g.Spawn();
      EXPECT_EQ(g.m_aCharacter[character].hole, hole);
    });
  }
  static POINT HoleCentre(int hole) {
    const POINT at = CHitMouseGame::HolePlace(hole);
    return POINT{at.x + 40, at.y + 40};
  }
};

TEST_F(WaterBall, BeforeTheFirstMoveNoPoseThrowsAndLowOrBusyClicksThrowNothing) {
  CHitMouseGame game;
  ASSERT_EQ(game.Create(0, &screen, 0, 0), 1);
  game.m_bPlaying = 1;
  UINT flags = 0;
  const auto pending = [&game] {
    int n = 0;
    for (const CHitMouseGame::Shot& shot : game.m_aShot) n += shot.pending;
    return n;
  };
  POINT at{200, 230};
  game.OnLButtonDown(&flags, &at);
  EXPECT_EQ(pending(), 0) << "no pose before the mouse moved";
  for (const auto& [x, pose] : {std::pair{0, 0}, {289, 0}, {290, 1}, {509, 1}, {510, 2}, {799, 2}}) {
    POINT p{x, 300};
    game.OnMouseMove(&flags, &p);
    EXPECT_EQ(game.m_nPose, pose) << x;
    for (int i = 0; i < CHitMouseGame::kPoses; ++i) EXPECT_EQ(game.m_aflicPose[i].IsVisible() != 0, i == pose) << x;
  }
  POINT low{200, 440};
  game.OnLButtonDown(&flags, &low);
  EXPECT_EQ(pending(), 0) << "y 440 is too low";
  game.OnLButtonDown(&flags, &at);
  ASSERT_EQ(pending(), 1);
  EXPECT_EQ(game.m_aShot[0].hole, 1);
  EXPECT_EQ(game.m_aShot[0].target.x, 200 - 47);
  EXPECT_EQ(game.m_aShot[0].target.y, 230 - 53);
  EXPECT_EQ(game.m_aflicPose[2].GetPlayState(), IMAGELIST_PLAYING);
  POINT left{100, 300};
  game.OnMouseMove(&flags, &left);
  EXPECT_EQ(game.m_nPose, 2) << "the pose stays while it throws";
  game.OnLButtonDown(&flags, &at);
  EXPECT_EQ(pending(), 1) << "nothing while the pose throws";
}

// Two balls at one character strike it once (the second lands in the empty hole),
// a ball aimed at no hole splashes; a third-type strike at score 2 leaves 0;
// Escape then ends the run at once and changes nothing.
TEST_F(WaterBall, BallsStrikeOnceSplashAndTheThirdTypeCostsPoints) {
  CHitMouseGame game;
  ASSERT_EQ(game.Create(0, &screen, 0, 0), 1);
  std::vector<std::pair<int, int>> landings;  // hole, splash flag
  bool recorded[CHitMouseGame::kSlots] = {};
  const auto record = [&](CHitMouseGame& g) {
    for (int i = 0; i < CHitMouseGame::kSlots; ++i) {
      const CHitMouseGame::Ball& b = g.m_aBall[i];
      if (!b.active) recorded[i] = false;
      if (b.active && b.landed && !b.justLanded && !recorded[i]) {
        recorded[i] = true;
        landings.emplace_back(b.hole, b.splashFlag);
      }
    }
  };
  const auto allDown = [&](CHitMouseGame& g) {
    record(g);
    for (const CHitMouseGame::Ball& b : g.m_aBall)
      if (b.active) return false;
    for (const CHitMouseGame::Shot& s : g.m_aShot)
      if (s.pending) return false;
    return true;
  };
  std::vector<Step> steps = Start();
  steps.push_back(SpawnAt(1, 0));
  for (const POINT p : {HoleCentre(1), HoleCentre(1), POINT{100, 100}}) {
    Append(steps, Click<CHitMouseGame>(this, p));
    steps.push_back(Frames<CHitMouseGame>(15));  // the pose's throw ends
  }
  steps.push_back(Until(allDown));
  steps.push_back(Do<CHitMouseGame>([&](CHitMouseGame& g) {
    EXPECT_EQ(landings, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}, {0, 1}}));
    EXPECT_EQ(g.Score(), 2);
    EXPECT_EQ(g.m_aRemarks.size(), 1u);
  }));
  // The strike restarted the spawns: they are held again, and what came up goes.
  steps.push_back(Until([](CHitMouseGame& g) { return !g.m_aCharacter[0].active; }));
  steps.push_back(Do<CHitMouseGame>([](CHitMouseGame& g) {
    g.m_SpawnTimer.Pause();
    for (CHitMouseGame::Character& c : g.m_aCharacter) {
      c.active = 0;
      c.hole = 0;
      c.anim.Stop();
      c.anim.Show(FALSE);
    }
    g.m_nActive = 0;
  }));
  steps.push_back(SpawnAt(2, 2));
  Append(steps, Click<CHitMouseGame>(this, HoleCentre(2)));
  steps.push_back(Until([](CHitMouseGame& g) { return g.m_aCharacter[2].struck != 0; }));
  steps.push_back(Do<CHitMouseGame>([](CHitMouseGame& g) {
    EXPECT_EQ(g.Score(), 0) << "2 - 4 stops at 0";
    EXPECT_EQ(g.m_nActive, 1) << "counted until its hit animation ends";
  }));
  steps.push_back(Until([](CHitMouseGame& g) { return g.m_nActive == 0; }));
  steps.push_back(Do<CHitMouseGame>([](CHitMouseGame& g) {
    EXPECT_EQ(g.m_nSpawnMs, 450) << "two strikes";
    g.m_nScoreTens = 4;
  }));
  Append(steps, Key<CHitMouseGame>(this, kDuelEscape));
  const int badges = g_MainNpc.m_nExtraParam;
  Run(game, steps);
  EXPECT_EQ(m_nResult, 0);
  EXPECT_EQ(m_nEndScreens, 0) << "Escape shows no end screen";
  EXPECT_EQ(Charm(), 0);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, badges);
}

TEST_F(WaterBall, EscapeEndsTheRunInAnyPhase) {
  for (int phase = 0; phase < 3; ++phase) {
    SCOPED_TRACE(phase);
    CHitMouseGame game;
    ASSERT_EQ(game.Create(0, &screen, 0, 0), 1);
    std::vector<Step> steps = {Frames<CHitMouseGame>(3)};
    // Each game's click elsewhere: no two make a double click.
    if (phase > 0) Append(steps, Click<CHitMouseGame>(this, POINT{300 + 100 * phase, 500}));
    if (phase > 1) steps.push_back([](CHitMouseGame& g) { return g.m_bPlaying != 0; });
    Append(steps, Key<CHitMouseGame>(this, kDuelEscape));
    steps.push_back([](CHitMouseGame&) {
      ADD_FAILURE() << "still running";
      return true;
    });
    EXPECT_FALSE(Run(game, steps));
    EXPECT_EQ(m_nResult, 0);
    EXPECT_EQ(game.m_bCountdown + game.m_bPlaying, phase == 0 ? 0 : 1);
  }
  EXPECT_EQ(m_nEndScreens, 0);
}

// The clock shows 30 and counts down a second a tick; the game ends one tick
// after it shows 0, and the end screen adds the score to charm and a tenth of
// it to the badges.
TEST_F(WaterBall, TheClockEndsOneTickAfter0WithCharmAndBadges) {
  m_nFrameMs = 100;
  CHitMouseGame game;
  ASSERT_EQ(game.Create(0, &screen, 0, 0), 1);
  std::vector<int> clock;
  DWORD zeroAt = 0;
  std::vector<Step> steps = Start();
  steps.push_back(Frames<CHitMouseGame>(1));
  steps.push_back(Do<CHitMouseGame>([this](CHitMouseGame& g) {
    EXPECT_TRUE(Shows(199, 89, fixtures::AssetColour(BallDigit(3)))) << "30";
    EXPECT_TRUE(Shows(235, 89, fixtures::AssetColour(BallDigit(0))));
    g.m_SpawnTimer.Pause();
    g.m_nScoreTens = 2;
    g.m_nScoreOnes = 5;
    AddDirtyRect(nullptr);
  }));
  steps.push_back(Frames<CHitMouseGame>(2));
  steps.push_back(Do<CHitMouseGame>([this](CHitMouseGame&) {
    EXPECT_TRUE(Shows(515, 89, fixtures::AssetColour(BallDigit(2)))) << "25";
    EXPECT_TRUE(Shows(555, 89, fixtures::AssetColour(BallDigit(5))));
  }));
  steps.push_back([&](CHitMouseGame& g) {
    if (clock.empty() || clock.back() != g.Clock()) {
      clock.push_back(g.Clock());
      if (g.Clock() == 0) zeroAt = plat::GetTickCount();
    }
    if (g.Clock() == 9) EXPECT_FALSE(Shows(199, 89, fixtures::AssetColour(BallDigit(0)))) << "no tens digit 0";
    return false;
  });
  const int badges = g_MainNpc.m_nExtraParam;
  Run(game, steps);
  std::vector<int> want;
  for (int c = 30; c >= 0; --c) want.push_back(c);
  EXPECT_EQ(clock, want);
  EXPECT_EQ(m_nEndScreens, 1);
  EXPECT_EQ(m_EndChanges, (std::vector<std::pair<int, int>>{{PARAM_CHARM, 25}, {9, 2}}));
  EXPECT_EQ(Charm(), 25);
  EXPECT_EQ(g_MainNpc.m_nExtraParam - badges, 2);
  EXPECT_EQ(m_nResult, 0);
  EXPECT_GE(m_dwEndAt - zeroAt, 1000u) << "one tick after 0";
  EXPECT_LT(m_dwEndAt - zeroAt, 1300u);
}

TEST_F(WaterBall, TheSpawnIntervalFallsTo200After12StrikesAndNoLower) {
  CHitMouseGame game;
  ASSERT_EQ(game.Create(0, &screen, 0, 0), 1);
  game.m_bPlaying = 1;
  for (int strike = 1; strike <= 14; ++strike) {
    CHitMouseGame::Character& c = game.m_aCharacter[strike % CHitMouseGame::kCharacters];
    c.active = c.struck = 1;
    c.hit.Stop();
    game.m_nActive = 1;
    int elapsed = 0;
    game.Update(&elapsed);
    const int want = std::max(200, 500 - 25 * strike);
    EXPECT_EQ(game.m_nSpawnMs, want) << strike;
    EXPECT_EQ(game.m_SpawnTimer.m_nInterval, static_cast<unsigned>(want)) << strike;
    EXPECT_EQ(game.m_nActive, 0);
  }
}

TEST_F(WaterBall, TheScoreStaysWithinTwoDigits) {
  CHitMouseGame game;
  ASSERT_EQ(game.Create(0, &screen, 0, 0), 1);
  const struct {
    int start, delta, score;
  } table[] = {{2, -4, 0}, {12, -4, 8}, {0, -4, 0}, {40, -4, 36}, {9, 2, 11}, {18, 3, 21}, {98, 3, 99}, {99, 2, 99}};
  for (const auto& row : table) {
    game.m_nScoreTens = row.start / 10;
    game.m_nScoreOnes = row.start % 10;
    game.ChangeScore(row.delta, POINT{163, 197});
    EXPECT_EQ(game.Score(), row.score) << row.start << " + " << row.delta;
    EXPECT_GE(game.m_nScoreOnes, 0);
    EXPECT_LE(game.m_nScoreOnes, 9);
    EXPECT_LE(game.m_nScoreTens, 9);
  }
  ASSERT_EQ(game.m_aRemarks.size(), std::size(table));
  EXPECT_EQ(game.m_aRemarks.back().left, 4000);
  EXPECT_EQ(game.m_aRemarks.back().picture->GetX(), 163);
}

// From the start below every target a ball flies to any target a click can give
// in a few steps of about 70 pixels, straight up when the x distance is under 30.
TEST_F(WaterBall, ABallReachesEveryTargetAClickCanGive) {
  EXPECT_EQ(CHitMouseGame::NextPoint(CHitMouseGame::kBallStart, POINT{396, 100}).y, 346);
  EXPECT_EQ(CHitMouseGame::NextPoint(CHitMouseGame::kBallStart, POINT{380, 360}).x, 380);
  EXPECT_EQ(CHitMouseGame::NextPoint(CHitMouseGame::kBallStart, POINT{380, 360}).y, 360);
  const POINT first = CHitMouseGame::NextPoint(CHitMouseGame::kBallStart, POINT{150, 150});
  EXPECT_EQ(first.x, 346);  // 45 degrees: the square root of 5000 along the line
  EXPECT_EQ(first.y, 346);
  int longest = 0;
  for (int x = 0; x < 800; x += 7) {
    for (int y = 0; y < 440; y += 7) {
      const POINT target{x - 47, y - 53};
      POINT p = CHitMouseGame::kBallStart;
      int steps = 0;
      while ((p.x != target.x || p.y != target.y) && steps < 50) {
        const POINT next = CHitMouseGame::NextPoint(p, target);
        if (next.x != target.x || next.y != target.y)
          EXPECT_LE(std::hypot(next.x - p.x, next.y - p.y), std::sqrt(5000.0) + std::sqrt(2.0)) << x << ", " << y;
        p = next;
        ++steps;
      }
      ASSERT_EQ(p.x, target.x) << "click at " << x << ", " << y;
      ASSERT_EQ(p.y, target.y) << "click at " << x << ", " << y;
      longest = std::max(longest, steps);
    }
  }
  EXPECT_LE(longest, 10);
}

TEST_F(WaterBall, CreateFailsWithoutTheSignPictures) {
  for (const char* sign : {"Data\\event\\SGame\\g\\dd_jia.bmp", "Data\\event\\SGame\\g\\dd_jian.bmp"}) {
    Hidden hidden(sign);
    CHitMouseGame game;
    EXPECT_EQ(game.Create(0, &screen, 0, 0), 0) << sign;
  }
  CHitMouseGame game;
  EXPECT_EQ(game.Create(0, &screen, 0, 0), 1);
}

}  // namespace
