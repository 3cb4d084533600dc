// The run game run modally on the fixture level with scripted input: the start and
// help screens, the countdown, falling out, the doors, the rewards, and every way
// the game ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RunGameTestSupport.h"
#include "engine/DXDialog.h"

namespace {

using runtest::RunGameWorld;

// Whether a 5-6-5 pixel shows about that colour.
bool SonicGameNear(std::uint16_t px, COLORREF c) {
  const int r = (px >> 11) << 3, g = ((px >> 5) & 63) << 2, b = (px & 31) << 3;
  return std::abs(r - GetRValue(c)) < 16 && std::abs(g - GetGValue(c)) < 16 && std::abs(b - GetBValue(c)) < 16;
}

struct Attributes {
  int charm, intelligence, reputation, stamina, money;
  bool operator==(const Attributes&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Attributes& a) {
  return o << a.charm << "/" << a.intelligence << "/" << a.reputation << "/" << a.stamina << "/" << a.money;
}
Attributes Player() {
  return {g_MainNpc.GetCharm(), g_MainNpc.GetIntelligence(), g_MainNpc.GetReputation(), g_MainNpc.GetStamina(),
          g_MainNpc.GetMoney()};
}

class RunGame : public RunGameWorld {
 protected:
  // The two clicks before frames 2 and 6 of a run: the help, then the play.
  void ClickIntoPlay(int n) {
    TapMouse(n, 2);
    TapMouse(n, 6);
  }
  // Sets the slots' counts to 1, 2, 3, 4 and 5.
  static void CountOneToFive(CSonicGame& game) {
    for (int i = 0; i < kSonicPickupKinds; ++i) game.SetSlotCount(i, i + 1);
  }
  // A seed after which rand() % 3 gives the door (0 luck, 1 funk, 2 angel).
  static unsigned SeedFor(int door) {
    for (unsigned seed = 1;; ++seed) {
      plat::srand(seed);
      if (plat::rand() % 3 == door) return seed;
    }
  }
  std::string HostPath(const std::string& gameName) {
    std::string name = gameName;
    for (char& c : name) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Dir() + "/data/event/sgame/sonic/" + name;
  }
};

// The level's named elements load their pictures from the chip folder with their
// colour key; a name that would leave the folder is refused and leaves the element
// without a picture, as does a missing one.
TEST_F(RunGame, NamedPicturesComeFromTheChipFolderOnly) {
  CSonicGame& game = NewGame();
  CMapRes& res = game.Res();
  ASSERT_TRUE(res.FindTile(fixtures::kRunGroundTile)->HasPicture());
  EXPECT_EQ(res.FindTile(fixtures::kRunGroundTile)->m_Picture.m_nHeight, 128);
  EXPECT_TRUE(res.FindTile(fixtures::kRunGroundTile)->m_Picture.IsColorKey());

  fixtures::RunResSpec spec;
  spec.elements.resize(2);
  spec.elements[0].name = "..\\text";
  spec.elements[0].id = 2;
  spec.elements[1].name = "missing";
  spec.elements[1].id = 3;
  const fixtures::Bytes bytes = fixtures::RunResBytes(spec, true);
  std::ofstream(Dir() + "/named.res", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(res.Load("named.res", TRUE), 1);
  EXPECT_FALSE(res.Find(2)->HasPicture());
  EXPECT_FALSE(res.Find(3)->HasPicture());
  EXPECT_NE(RunLog().find("Refused the file name ..\\text.bmp"), std::string::npos);
  std::filesystem::remove(Dir() + "/named.res");
}

// A click shows the help, a second starts the play: the countdown shows 200 and the
// cursor is hidden. Escape ends the game at once, the cursor shown again.
TEST_F(RunGame, AClickShowsTheHelpAndASecondStartsThePlay) {
  CSonicGame& game = NewGame();
  EXPECT_EQ(game.GetState(), CSonicGame::STATE_START);
  int playAt = -1;
  Run(game, [&](int n) {
    ClickIntoPlay(n);
    if (n == 2) {
      EXPECT_TRUE(SonicGameNear(Pixel(700, 100), fixtures::kRunStartColour));
      EXPECT_TRUE(game.IsWaiting());
    }
    if (n == 5) {
      EXPECT_TRUE(SonicGameNear(Pixel(700, 100), fixtures::kRunHelpColour));
      EXPECT_FALSE(game.IsWaiting());
      EXPECT_EQ(game.GetState(), CSonicGame::STATE_START);
    }
    if (playAt < 0 && game.GetState() == CSonicGame::STATE_PLAY) {
      playAt = n;
      EXPECT_EQ(game.GetCountdown(), 200);
      EXPECT_FALSE(m_pInput->IsMouseShown());
    }
    if (playAt >= 0 && n == playAt + 2) {
      EXPECT_TRUE(SonicGameNear(Pixel(20, 40), fixtures::RunIconColour(7)));
      const int digits[] = {2, 0, 0};
      for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(SonicGameNear(Pixel(80 + fixtures::kRunDigitWidth * k + 6, 42), fixtures::RunRedDigitColour(digits[k])))
            << k;
      EXPECT_TRUE(SonicGameNear(Pixel(224 + 6, 42), fixtures::RunGreenDigitColour(0))) << "no charm yet";
    }
    TapKey(n, 20, DIK_ESCAPE);
  });
  EXPECT_EQ(playAt, 8);
  EXPECT_EQ(m_nRunFrames, 22);
  EXPECT_EQ(game.GetState(), CSonicGame::STATE_PLAY);
  EXPECT_TRUE(m_pInput->IsMouseShown());
}

// The countdown goes down once a second and the game ends on the first tick after
// it has shown 0.
TEST_F(RunGame, TheCountdownEndsTheGameOnTheTickAfterZero) {
  CSonicGame& game = NewGame();
  int zeroAt = -1, endAt = -1;
  Run(game, [&](int n) {
    ClickIntoPlay(n);
    if (n == 10) {
      ASSERT_EQ(game.GetState(), CSonicGame::STATE_PLAY);
      game.SetCountdown(1);
    }
    if (n > 10 && zeroAt < 0 && game.GetCountdown() == 0) zeroAt = n;
    if (zeroAt >= 0 && n == zeroAt + 1)
      EXPECT_TRUE(SonicGameNear(Pixel(86, 42), fixtures::RunRedDigitColour(0))) << "0 is shown";
    if (endAt < 0 && game.GetState() == CSonicGame::STATE_END) endAt = n;
    if (endAt >= 0) TapKey(n, endAt + 1, DIK_ESCAPE);
  }, 400);
  ASSERT_GT(zeroAt, 10);
  EXPECT_EQ(game.GetCountdown(), 0);
  EXPECT_EQ(endAt - zeroAt, 50) << "one second of 20 ms frames";
}

// Falling out of the level ends the game with ten times the pickups collected; the
// end screen closes only once it has been shown for 200 frames.
TEST_F(RunGame, FallingOutEndsWithTenfoldRewardsAndClosesAfterTwoHundredFrames) {
  CSonicGame& game = NewGame();
  int endAt = -1;
  bool drawn = false;
  Run(game, [&](int n) {
    ClickIntoPlay(n);
    if (n == 10) {
      CSonicGame::RUNNER& r = game.Runner();
      r.x = 1950;  // over the pit
      r.y = 300;
      r.bOnGround = 0;
      game.SetSlotCount(0, 2);
      game.SetSlotCount(3, 1);
      game.SetSlotCount(4, 3);
    }
    if (endAt < 0 && game.GetState() == CSonicGame::STATE_END) {
      endAt = n;
      EXPECT_GT(game.Runner().y, 600.0f);
    }
    if (endAt < 0) return;
    if (n == endAt + 2) {
      drawn = true;
      EXPECT_TRUE(SonicGameNear(Pixel(400, 120), RGB(200, 0, 0))) << "the game-over picture";
      EXPECT_TRUE(SonicGameNear(Pixel(10, 10), RGB(0, 0, 0)));
      EXPECT_TRUE(SonicGameNear(Pixel(285, 265), fixtures::RunIconColour(2))) << "the charm row's icon";
      EXPECT_TRUE(SonicGameNear(Pixel(406, 268), fixtures::RunGreenDigitColour(2))) << "its count";
      EXPECT_TRUE(SonicGameNear(Pixel(506, 268), fixtures::RunGreenDigitColour(1))) << "the factor 10";
      // The times sign's picture (at 470, 268) shows white ink.
      bool sign = false;
      for (int y = 268; y < 288; ++y)
        for (int x = 470; x < 490; ++x) sign = sign || SonicGameNear(Pixel(x, y), RGB(255, 255, 255));
      EXPECT_TRUE(sign) << "the sign";
    }
    TapKey(n, endAt + 100, DIK_SPACE);  // too early: nothing
    TapKey(n, endAt + 205, DIK_SPACE);
  });
  ASSERT_GT(endAt, 10);
  EXPECT_TRUE(drawn);
  EXPECT_EQ(m_nRunFrames, endAt + 207);
  EXPECT_EQ(Player(), (Attributes{20, 0, 0, 10, 30}));
}

// Up at a door cell enters one of the three doors at random: luck pays ten times
// and gives a card 1 to 10, funk shows zeros and pays nothing, angel pays twenty
// times the attributes and no money. A result closes only 200 frames after its
// animation has ended.
TEST_F(RunGame, UpAtADoorEntersARandomDoor) {
  struct Case {
    int door;
    Attributes paid;
    std::size_t cards;
  };
  const Case cases[] = {{CSonicGame::STATE_LUCK_DOOR, {10, 20, 30, 40, 50}, 1},
                        {CSonicGame::STATE_FUNK_DOOR, {0, 0, 0, 0, 0}, 0},
                        {CSonicGame::STATE_ANGEL_DOOR, {20, 40, 60, 80, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door);
    FreshPlayer();
    const std::size_t cards = g_MainNpc.m_aCard.size();
    ShownMessages().clear();
    CSonicGame& game = NewGame();
    const unsigned seed = SeedFor(c.door - CSonicGame::STATE_LUCK_DOOR);
    int waitAt = -1;
    Run(game, [&](int n) {
      ClickIntoPlay(n);
      if (n == 10) {
        Stand(game, 12450.0f);
        CountOneToFive(game);
        plat::srand(seed);
      }
      TapKey(n, 10, DIK_UP);
      if (game.GetState() < CSonicGame::STATE_LUCK_DOOR) return;
      EXPECT_TRUE(m_pInput->IsMouseShown());
      if (waitAt < 0 && game.IsWaiting()) {
        waitAt = n;
        EXPECT_EQ(game.DoorAnimation().GetCurrentFrame(), fixtures::kRunDoorFrames - 1) << "the door has opened";
      }
      // The luck door waits out its 200 frames, a key every other frame from well
      // before their end; the others are left with Escape once the door has opened.
      if (waitAt < 0) return;
      if (c.door != CSonicGame::STATE_LUCK_DOOR)
        TapKey(n, waitAt, DIK_ESCAPE);
      else if (n >= waitAt + 150)
        TapKey(n, n - (n - waitAt) % 2, DIK_SPACE);
    });
    EXPECT_EQ(game.GetState(), c.door);
    EXPECT_GT(waitAt, 0);
    if (c.door == CSonicGame::STATE_LUCK_DOOR) {
      EXPECT_GE(game.GetWaitCount(), 200);
      EXPECT_LE(game.GetWaitCount(), 202);
    }
    EXPECT_EQ(Player(), c.paid);
    EXPECT_EQ(g_MainNpc.m_aCard.size() - cards, c.cards);
    if (c.cards) {
      const int index = g_MainNpc.m_aCard.back().GetCardIndex();
      EXPECT_TRUE(index >= 1 && index <= 10) << index;
      EXPECT_EQ(ShownMessages().size(), 1u) << "the new card's message";
    }
    if (c.door == CSonicGame::STATE_FUNK_DOOR)
      for (int i = 0; i < kSonicPickupKinds; ++i) EXPECT_EQ(game.Slot(i).nCount, 0);
  }
}

// Gold pays 10 money a piece; with work skill 29 it pays 10 times the skill's value
// a piece, after the skill's pop-up.
TEST_F(RunGame, GoldPaysTenAPieceTimesTheGoldSkill) {
  m_pDriver->SetBeforeFrame([](int) {
    if (auto* popup = dynamic_cast<C_Common_WorkSkill_UI_1*>(g_DialogList.GetTop())) popup->EndDialog(-1);
  });
  for (bool skill : {false, true}) {
    SCOPED_TRACE(skill ? "with the skill" : "without");
    FreshPlayer();
    WorkSkillEffectCalls().clear();
    if (skill) GiveGoldSkill();
    CSonicGame& game = PlayingAt(2100);
    game.SetSlotCount(4, 3);
    game.SetState(CSonicGame::STATE_END);
    EXPECT_EQ(g_MainNpc.GetMoney(), skill ? 3 * runtest::kGoldSkillValue * 10 : 30);
    if (skill) {
      ASSERT_EQ(WorkSkillEffectCalls().size(), 1u);
      const WorkSkillEffectCall& call = WorkSkillEffectCalls().back();
      EXPECT_EQ(call.skill, runtest::kGoldSkill);
      EXPECT_EQ(call.value, runtest::kGoldSkillValue);
      EXPECT_EQ(call.left, 1);
    } else {
      EXPECT_TRUE(WorkSkillEffectCalls().empty());
    }
  }
}

// When the countdown ends the game in the same frame as the runner falls out, the
// rewards are paid once.
TEST_F(RunGame, AnEndByTheCountdownAndAFallInOneFramePaysOnce) {
  CSonicGame& game = PlayingAt(1950);
  CSonicGame::RUNNER& r = game.Runner();
  r.y = 720;
  r.vy = 10;
  r.bOnGround = 0;
  game.SetCountdown(0);
  game.SetSlotCount(0, 1);
  int ms = 1000;
  game.UpdatePlay(&ms);
  EXPECT_EQ(game.GetState(), CSonicGame::STATE_END);
  EXPECT_EQ(g_MainNpc.GetCharm(), 10);
}

// However the game ends, the cursor comes back and the running sound stops.
TEST_F(RunGame, EveryWayOutShowsTheCursorAndStopsTheRunningSound) {
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "the program ends" : "Escape");
    CSonicGame& game = NewGame();
    bool playing = false;
    Run(game, [&](int n) {
      ClickIntoPlay(n);
      if (n == 12) m_pDevices->PressKey(DIK_RIGHT);
      if (n == 40) playing = game.RunSound().IsPlaying();
      if (quit && n == 42) g_bAppQuit = 1;
      if (!quit) TapKey(n, 42, DIK_ESCAPE);
    }, 100);
    g_bAppQuit = 0;
    m_pDevices->ReleaseKey(DIK_RIGHT);
    EXPECT_TRUE(playing) << "the runner was running";
    EXPECT_LT(m_nRunFrames, 50);
    EXPECT_FALSE(game.RunSound().IsPlaying());
    EXPECT_TRUE(m_pInput->IsMouseShown());
  }
}

// A game whose files did not all load ends at once when it is run, with a run-log
// line; the pictures the game does not check leave it playable.
TEST_F(RunGame, AGameWhoseFilesDidNotLoadEndsAtOnce) {
  std::vector<std::string> missing = fixtures::RunGameCreateFiles();
  missing.push_back("bg.bmp");
  missing.push_back("run.tgl");
  for (const std::string& name : missing) {
    SCOPED_TRACE(name);
    const bool checked = name != "bg.bmp" && name != "run.tgl";
    const std::string path = HostPath(name);
    std::filesystem::rename(path, path + ".off");
    m_pInput->SetMouseVisible(FALSE);
    CSonicGame game;
    EXPECT_EQ(game.Create(0, nullptr, 0, 0), checked ? 0 : 1);
    if (checked) {
      EXPECT_EQ(Run(game, nullptr, 20), 1);
      EXPECT_EQ(m_nRunFrames, 0);
      EXPECT_TRUE(m_pInput->IsMouseShown());
    }
    std::filesystem::rename(path + ".off", path);
  }
  EXPECT_NE(RunLog().find("CSonicGame::DoModal()::the run game's files did not load"), std::string::npos);

  // A level file cut short fails too.
  const std::string level = HostPath("s1.mip");
  std::filesystem::copy_file(level, level + ".whole");
  std::filesystem::resize_file(level, 40);
  CSonicGame cut;
  EXPECT_EQ(cut.Create(0, nullptr, 0, 0), 0);
  std::filesystem::rename(level + ".whole", level);
}

}  // namespace
