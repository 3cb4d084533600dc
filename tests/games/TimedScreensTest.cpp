// The end screen, the intro and the test game of the timed games, run modally on
// the headless display with scripted input.
#include <gtest/gtest.h>

#include "TimedGameWorld.h"
#include "data/PlayerCommand.h"
#include "games/timed/EndGame.h"
#include "games/timed/GamePrev.h"
#include "games/timed/TestGame.h"

namespace {

using namespace timedtest;
using namespace fixtures;

std::string Common(const char* name) { return std::string(kTimedCommon) + name; }
std::string TimedScreensCoin(const char* name) { return std::string(kCoinFolder) + name; }

// A game under its screens: hidden, as a game is while its end screen runs.
class Game : public CSGameBase {
 public:
  Game() { Show(FALSE); }
};

class TimedScreens : public TimedWorld {
 protected:
  // Scripted input: a left click whose button goes down `at` frames into a top
  // screen's run (the mouse comes two frames before, the button up two after).
  void ClickStep(int age, int at) {
    if (age == at - 2) devices.Move(400, 300);
    if (age == at) devices.Press();
    if (age == at + 2) devices.Release();
  }
  void KeyStep(int age, int at, int key, int held = 2) {
    if (age == at) devices.PressKey(key);
    if (age == at + held) devices.ReleaseKey(key);
  }
  // Runs an end screen over a game to its end: a click at frame 3 shows the rows,
  // and a click when `closeAge` frames have passed (of `frameMs` each) tries to
  // close it; after 400 frames the test ends it (-7 in `forced`).
  void RunEnd(CEndGame& end, int closeAge, int frameMs, bool* forced = nullptr) {
    m_nWorkMs = frameMs;
    Script([&](C_BaseWnd* top, int age) {
      if (top != &end) return;
      ClickStep(age, 5);
      ClickStep(age, closeAge);
      if (age == 400) {
        if (forced) *forced = true;
        end.EndDialog(-7);
      }
    });
    EXPECT_EQ(end.DoModal(), 0);
    m_Script = nullptr;
    m_nWorkMs = 0;
  }

  Game m_Game;
};

// The result kinds 1 to 4 show their animation, centred (the coin screen's 20
// pixels higher); 0 and 5 none, and the first click still brings the rows.
TEST_F(TimedScreens, ResultAnimationsByKindAndTheRowsFollowAClick) {
  struct Case {
    int kind;
    const char* base;
  };
  const Case cases[] = {{0, nullptr}, {1, "GAMEOVER.FLC"}, {2, "GAMEOVER.FLC"}, {3, "WIN.FLC"}, {4, "LOSE.FLC"},
                        {5, nullptr}};
  for (const Case& c : cases) {
    for (const bool coin : {false, true}) {
      SCOPED_TRACE(std::to_string(c.kind) + (coin ? " coin" : " base"));
      std::unique_ptr<CEndGame> end = coin ? std::make_unique<CMoneyGameEnd>() : std::make_unique<CEndGame>();
      ASSERT_TRUE(end->Create(0, &m_Game, 0, 0));
      end->SetResult(c.kind);
      end->AddChange(PARAM_MONEY, 7);
      end->NextStep();
      EXPECT_EQ(end->GetStep(), 1);
      C_DXFlic* animation = end->GetResultAnimation();
      if (!c.base) {
        EXPECT_EQ(animation, nullptr);
      } else {
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->GetFileName(), coin ? TimedScreensCoin("GAME OVER.FLk") : Common(c.base));
        EXPECT_TRUE(animation->m_bCreated);
        EXPECT_EQ(animation->GetX(), (800 - animation->m_nWidth) / 2);
        EXPECT_EQ(animation->GetY(), (600 - animation->m_nHeight) / 2 - (coin ? 20 : 0));
        EXPECT_EQ(animation->GetPlayFlags() & IMAGELIST_LOOP, 0);
      }
      UINT flags = 0;
      POINT pt{400, 300};
      end->OnLButtonDown(&flags, &pt);
      EXPECT_EQ(end->GetStep(), 2);
      EXPECT_EQ(end->GetRows().size(), 2u);
    }
  }
}

// One row a change: the base screen's animation at (180, y) and amount at
// (480, y) from y 260; the coin and sea screens' picture at (280, y - 10) and
// amount at (480, y) from y 270. The amounts read back from their digit strips.
TEST_F(TimedScreens, RowsStandFiftyApart) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<CEndGame>()> make;
    int pictureX, firstPictureY, firstNumberY;
    std::vector<std::string> pictures;
    int digitWidth, digitHeight;
    bool stacked;
  };
  const std::string g2 = "Data\\event\\SGame\\g2\\";
  const Case cases[] = {
      {"base", [] { return std::make_unique<CEndGame>(); }, 180, 260, 260,
       {Common("V_JIN.FLC"), Common("YINXIONG.FLC"), Common("V_MING.FLC")}, kRowDigitWidth, kRowDigitHeight, false},
      {"coin", [] { return std::make_unique<CMoneyGameEnd>(); }, 280, 260, 270,
       {TimedScreensCoin("jin qian.bmp"), TimedScreensCoin("hui zhang.bmp"), TimedScreensCoin("jin qian.bmp")}, kRowDigitWidth, kRowDigitHeight, true},
      {"sea", [] { return std::make_unique<CFishGameEnd>(); }, 280, 260, 270,
       {g2 + "jin qian.bmp", g2 + "hui zhang.bmp", g2 + "jin qian.bmp"}, kRowDigitWidth, kRowDigitHeight, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CEndGame> end = c.make();
    ASSERT_TRUE(end->Create(0, &m_Game, 0, 0));
    end->SetResult(2);
    end->AddChange(PARAM_MONEY, 810);
    end->AddChange(CEndGame::CHANGE_BADGES, 4);
    end->AddChange(PARAM_REPUTATION, -3);
    EXPECT_EQ(end->GetChanges()[2]->m_nValue, 0) << "a negative amount is recorded as 0";
    end->NextStep();
    end->NextStep();
    ASSERT_EQ(end->GetRows().size(), 6u);
    auto row = end->GetRows().begin();
    const long long amounts[] = {810, 4, 0};
    for (int i = 0; i < 3; ++i) {
      C_BaseWnd* picture = (row++)->get();
      C_BaseWnd* number = (row++)->get();
      EXPECT_EQ(picture->GetX(), c.pictureX);
      EXPECT_EQ(picture->GetY(), c.firstPictureY + 50 * i);
      const std::string file = As<C_DXBitmap>(picture) ? As<C_DXBitmap>(picture)->GetFileName()
                                                        : As<C_DXFlic>(picture)->GetFileName();
      EXPECT_EQ(file, c.pictures[static_cast<std::size_t>(i)]);
      EXPECT_EQ(number->GetX(), 480);
      EXPECT_EQ(number->GetY(), c.firstNumberY + 50 * i);
      auto* digits = As<C_DXBitmap>(number);
      ASSERT_NE(digits, nullptr);
      EXPECT_EQ(ReadNumber(*digits->GetSurface(), c.digitWidth / 2, c.digitHeight / 2, c.digitWidth), amounts[i]);
    }
  }
}

// The coin screen: a click 1 second after the rows appeared leaves it open, one
// after 2 seconds closes it and applies the changes once; the run gives 0.
TEST_F(TimedScreens, TheScreenClosesOnlyTwoSecondsAfterTheRows) {
  struct Case {
    int closeAge;  // frames of 100 ms after the run began (the rows come at frame 5)
    bool closes;
  };
  for (const Case c : {Case{15, false}, Case{27, true}}) {
    SCOPED_TRACE(c.closeAge);
    g_MainNpc.m_nMoney = 100;
    g_MainNpc.m_nExtraParam = 0;
    CMoneyGameEnd end;
    ASSERT_TRUE(end.Create(0, &m_Game, 0, 0));
    end.SetResult(2);
    end.AddChange(CEndGame::CHANGE_BADGES, 4);
    end.AddChange(PARAM_MONEY, 800);
    bool forced = false;
    RunEnd(end, c.closeAge, 100, &forced);
    EXPECT_EQ(forced, !c.closes);
    EXPECT_EQ(g_MainNpc.m_nMoney, c.closes ? 900 : 100);
    EXPECT_EQ(g_MainNpc.m_nExtraParam, c.closes ? 4 : 0);
    EXPECT_TRUE(m_Game.IsVisible() == c.closes) << "the game shows itself again on the finish";
    m_Game.Show(FALSE);
  }
}

// A click and a key press that reach a finished-to-be screen in the same frame
// apply the changes once.
TEST_F(TimedScreens, AClickAndAKeyTogetherApplyTheChangesOnce) {
  CMoneyGameEnd end;
  ASSERT_TRUE(end.Create(0, &m_Game, 0, 0));
  end.SetResult(2);
  end.AddChange(PARAM_MONEY, 50);
  m_nWorkMs = 100;
  Script([&](C_BaseWnd* top, int age) {
    if (top != &end) return;
    ClickStep(age, 5);
    if (age == 30) {
      devices.Press();
      devices.PressKey(57);
    }
    if (age == 32) {
      devices.Release();
      devices.ReleaseKey(57);
    }
    if (age == 100) end.EndDialog(-7);
  });
  EXPECT_EQ(end.DoModal(), 0);
  m_Script = nullptr;
  EXPECT_EQ(g_MainNpc.m_nMoney, 150);
}

// The base screen queues an attribute animation for each change of an attribute
// (a badge change none, a negative amount as a fall of 0) and plays them at the
// advance after the rows; then the changes apply.
TEST_F(TimedScreens, TheBaseScreenPlaysTheAttributeAnimationsThenApplies) {
  CEndGame end;
  ASSERT_TRUE(end.Create(0, &m_Game, 0, 0));
  end.SetResult(3);
  end.AddChange(CEndGame::CHANGE_BADGES, 5);
  EXPECT_EQ(end.GetPropertyAnimation().GetQueuedAnimations(), 0) << "badges have no attribute animation";
  end.AddChange(PARAM_STAMINA, -5);
  end.AddChange(PARAM_MONEY, 30);
  EXPECT_EQ(end.GetPropertyAnimation().GetQueuedAnimations(), 2);
  g_MainNpc.m_nStamina = 40;
  RunEnd(end, 30, 100);
  using Item = C_PlayPropertyAnimation::Item;
  ASSERT_FALSE(PropertyAnimationRuns().empty());
  EXPECT_EQ(PropertyAnimationRuns().front(),
            (std::vector<Item>{{PROPERTY_ANI_STAMINA, 0, 0}, {PROPERTY_ANI_MONEY, 1, 30}}));
  EXPECT_EQ(g_MainNpc.m_nMoney, 130);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 5);
  EXPECT_EQ(g_MainNpc.m_nStamina, 40);
}

// ---------------------------------------------------------------------------
// The intro

class TimedIntro : public TimedScreens {
 protected:
  TimedIntro() {
    intro.Create(0, &m_Game, 0, 0);
  }
  CGamePrev intro;
};

// Holding Enter does nothing until the release, which swaps the instructions for
// the ready animation; further clicks and Enter do nothing; the intro ends with 2
// when the ready animation has played.
TEST_F(TimedIntro, EnterCountsOnReleaseAndTheReadyAnimationEndsIt) {
  ASSERT_NE(intro.SetPicture(TimedScreensCoin("jiejinbi.bmp")), nullptr);
  intro.SetReadyAnimation(TimedScreensCoin("ready.flk"));
  struct_HSPRITE* ready = nullptr;
  int readyFrameAtClick = -1;
  Script([&](C_BaseWnd* top, int age) {
    if (top != &intro) return;
    KeyStep(age, 5, kKeyEnter, 20);
    if (age == 24) {
      EXPECT_NE(intro.FindSprite(CGamePrev::kInstructionId), nullptr) << "held: still the instructions";
      EXPECT_EQ(intro.FindSprite(CGamePrev::kReadyId), nullptr);
    }
    if (age == 28) {
      EXPECT_EQ(intro.FindSprite(CGamePrev::kInstructionId), nullptr);
      ready = intro.FindSprite(CGamePrev::kReadyId);
      ASSERT_NE(ready, nullptr);
      EXPECT_EQ(ready->wLayer, SPRITE_LAYER_TOP);
      readyFrameAtClick = SpriteAnimation(ready)->GetCurrentFrame();
    }
    ClickStep(age, 32);
    KeyStep(age, 36, kKeyEnter);
    if (age == 40) {
      EXPECT_EQ(intro.FindSprite(CGamePrev::kReadyId), ready) << "not replaced";
      EXPECT_GE(SpriteAnimation(ready)->GetCurrentFrame(), readyFrameAtClick) << "not restarted";
    }
    if (age == 400) intro.EndDialog(-7);
  });
  EXPECT_EQ(intro.DoModal(), 2);
  m_Script = nullptr;
  std::vector<std::string> sounds = SoundsOn(g_pGameSound1);
  std::erase(sounds, "sound\\YARG02.Wav");  // its step may miss the frame (see below)
  EXPECT_EQ(sounds, (std::vector<std::string>{"sound\\Msmjm.Wav", "sound\\YARG01.Wav"}));
  EXPECT_EQ(intro.GetSpriteCount(), 0) << "freed at the end of the run";
}

// The ready animation's second sound plays in each step that finds it on frame 15.
// With 55 ms frames every frame steps and the 50 ms frames of the animation pass
// frame 15 in one of them.
TEST_F(TimedIntro, TheSecondReadySoundPlaysOnFrameFifteen) {
  intro.SetReadyAnimation(TimedScreensCoin("ready.flk"));
  intro.OnLButtonUp(nullptr, nullptr);
  ASSERT_NE(intro.FindSprite(CGamePrev::kReadyId), nullptr);
  C_ImageList* ready = SpriteAnimation(intro.FindSprite(CGamePrev::kReadyId));
  std::vector<int> framesWithSound;
  for (int i = 0; i < 40 && !intro.m_bGameOver; ++i) {
    const std::size_t before = SoundsOn(g_pGameSound1).size();
    int ms = 55;
    intro.Update(&ms);
    if (SoundsOn(g_pGameSound1).size() > before) framesWithSound.push_back(ready->GetCurrentFrame());
  }
  EXPECT_EQ(framesWithSound, (std::vector<int>{CGamePrev::kReadySoundFrame}));
  EXPECT_TRUE(intro.m_bGameOver) << "ended with the animation";
  EXPECT_EQ(SoundsOn(g_pGameSound1).back(), "sound\\YARG02.Wav");
}

// Left alone, the intro ends by itself with 2 after the frame's 60 seconds.
TEST_F(TimedIntro, WithoutInputItEndsAfterSixtySeconds) {
  intro.SetPicture(TimedScreensCoin("jiejinbi.bmp"));
  intro.SetReadyAnimation(TimedScreensCoin("ready.flk"));
  m_nWorkMs = 200;
  Script([&](C_BaseWnd* top, int age) {
    if (top == &intro && age == 400) intro.EndDialog(-7);
  });
  EXPECT_EQ(intro.DoModal(), 2);
  m_Script = nullptr;
  EXPECT_GE(intro.m_nElapsed, 60000);
  EXPECT_LT(intro.m_nElapsed, 60200);
}

// Without instructions there is no opening sound and the first click starts the
// ready animation; without a ready animation the first click ends the intro with 0.
TEST_F(TimedIntro, MissingPicturesChangeWhatAClickDoes) {
  struct Case {
    const char* what;
    std::string picture, ready;
    int code;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {
      {"no instructions", TimedScreensCoin("none.bmp"), TimedScreensCoin("ready.flk"), 2, {"sound\\YARG01.Wav"}},
      {"no ready animation", TimedScreensCoin("jiejinbi.bmp"), TimedScreensCoin("none.flk"), 0, {"sound\\Msmjm.Wav"}},
      {"no ready animation named", TimedScreensCoin("jiejinbi.bmp"), "", 0, {"sound\\Msmjm.Wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSoundsPlayed().clear();
    CGamePrev prev;
    prev.Create(0, &m_Game, 0, 0);
    EXPECT_EQ(prev.SetPicture(c.picture) != nullptr, c.picture == TimedScreensCoin("jiejinbi.bmp"));
    prev.SetReadyAnimation(c.ready);
    m_nWorkMs = 60;
    Script([&](C_BaseWnd* top, int age) {
      if (top != &prev) return;
      ClickStep(age, 5);
      if (age == 200) prev.EndDialog(-7);
    });
    EXPECT_EQ(prev.DoModal(), c.code);
    m_Script = nullptr;
    std::vector<std::string> sounds = SoundsOn(g_pGameSound1);
    std::erase(sounds, "sound\\YARG02.Wav");
    EXPECT_EQ(sounds, c.sounds);
  }
}

// An instruction animation is sprite 100 of kind 16, playing, without a delay.
TEST_F(TimedIntro, AnInstructionAnimationIsAFlicSprite) {
  WriteAssets(std::filesystem::current_path().string(), {{TimedScreensCoin("help.tgl"), 60, 40, 3}});
  struct_HSPRITE* help = intro.SetAnimation(TimedScreensCoin("help.tgl"));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->wKind, SPRITE_FLIC);
  EXPECT_EQ(help->nDelay, -1);
  EXPECT_EQ(help->wLayer, SPRITE_LAYER_TOP);
  EXPECT_EQ(intro.m_tgaHelp.GetPlayState(), IMAGELIST_PLAYING);
  EXPECT_EQ(intro.SetAnimation(TimedScreensCoin("help.tgl")), help) << "the existing sprite";
  CGamePrev other;
  other.Create(0, &m_Game, 0, 0);
  EXPECT_EQ(other.SetAnimation(TimedScreensCoin("none.tgl")), nullptr);
}

// ---------------------------------------------------------------------------
// The test game

// Alternating arrows count pairs; Escape ends the game with 2.
TEST_F(TimedScreens, TheTestGameCountsAlternatingArrows) {
  WriteAssets(std::filesystem::current_path().string(), TestGameAssets(30));
  struct Case {
    std::vector<int> keys;
    int pairs;
  };
  const Case cases[] = {{{kKeyLeft, kKeyLeft, kKeyRight}, 1}, {{kKeyLeft, kKeyRight, kKeyLeft, kKeyRight}, 2}};
  for (const Case& c : cases) {
    CTestGame game;
    ASSERT_TRUE(game.Create(0, &screen, 0, 0));
    ASSERT_NE(game.FindSprite(CTestGame::kFirstId), nullptr);
    EXPECT_EQ(game.GetSprite(0)->wLayer, SPRITE_LAYER_TOP);
    EXPECT_EQ(FixedToPixel(game.GetSprite(0)->nX), 160);
    Script([&](C_BaseWnd* top, int age) {
      if (top != &game) return;
      for (std::size_t i = 0; i < c.keys.size(); ++i) KeyStep(age, 5 + 6 * static_cast<int>(i), c.keys[i]);
      KeyStep(age, 60, kKeyEscape);
      if (age == 200) game.EndDialog(-7);
    });
    EXPECT_EQ(game.DoModal(), 2);
    m_Script = nullptr;
    EXPECT_EQ(game.m_nPairs, c.pairs);
  }
}

// Without its animations the first sprite expires in the second step, the second
// (added in that step) in the third, and the game ends then.
TEST_F(TimedScreens, TheTestGameWithoutAnimationsEndsInTheThirdStep) {
  std::filesystem::current_path(folder.Path());  // no files at all
  CTestGame game;
  ASSERT_TRUE(game.Create(0, &screen, 0, 0));
  int ms = 60;
  game.Update(&ms);
  game.Update(&ms);
  EXPECT_FALSE(game.m_bGameOver);
  ASSERT_NE(game.FindSprite(CTestGame::kSecondId), nullptr);
  EXPECT_EQ(game.FindSprite(CTestGame::kFirstId), nullptr);
  EXPECT_EQ(game.FindSprite(CTestGame::kSecondId)->nDelay, 0) << "moved in the step that added it";
  game.Update(&ms);
  EXPECT_TRUE(game.m_bGameOver);
}

}  // namespace
