// The battle's modal popups, run headless with scripted input: the gamble duel,
// the wish choice, the VS intro and the final battle's intro.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "BattleFieldSupport.h"
#include "services/GameMessageBox.h"
#include "battle/screen/BeginFight.h"
#include "battle/screen/FightDumo.h"
#include "battle/screen/WishChoice.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"

namespace {

using namespace fixtures::battle;
using battlefield::BattleFieldTest;

class PopupTest : public BattleFieldTest {
 protected:
  PopupTest() {
    support::SetResStrings({{1046, "three"}, {1047, "two"}, {1048, "one"}, {1049, "lost"}, {1050, "won"},
                            {786, "wish?"}});
    ShownMessages().clear();
  }
  ~PopupTest() override { ShownMessages().clear(); }

  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const ShownMessage& m : ShownMessages()) texts.push_back(m.text);
    ShownMessages().clear();
    return texts;
  }
  // Runs a dialog with a step before every frame (its frame count from the start),
  // each frame `ms` long; a run that nothing ends gives -1 after `limit` frames.
  int Run(C_DXDialog& dlg, int ms, int limit, const std::function<void(int)>& step) {
    const int start = driver.FramesRun();
    driver.SetBeforeFrame([&](int frame) {
      plat::AdvanceVirtualClock(static_cast<DWORD>(ms));
      const int n = frame - start;
      if (step) step(n);
      if (n == limit) dlg.EndDialog(-1);
    });
    const int result = dlg.DoModal();
    driver.SetBeforeFrame(nullptr);
    m_nFrames = driver.FramesRun() - start;
    return result;
  }
  // A press and release of a key or of the button, starting at frame `at`.
  void KeyAt(int n, int at, int key) {
    if (n == at) devices.PressKey(key);
    if (n == at + 2) devices.ReleaseKey(key);
  }
  void ClickAt(int n, int at, int x, int y) {
    if (n == at) devices.Move(x, y);
    if (n == at + 2) devices.Press();
    if (n == at + 4) devices.Release();
  }
  int m_nFrames = 0;
};

// ---------------------------------------------------------------------------
// The duel

// The computer's next throws under a seed.
std::vector<int> ComputerThrows(unsigned seed, int n) {
  plat::srand(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(plat::rand() % 3);
  plat::srand(seed);
  return out;
}
int Beating(int computer) { return (computer + 2) % 3; }
int Losing(int computer) { return (computer + 1) % 3; }

TEST_F(PopupTest, DuelThrowsCountWinsAndLosses) {
  enum { DRAW, WIN, LOSE };
  const struct {
    const char* what;
    int needed;
    std::vector<int> throws;
    int decided, wins;
    bool finished;
    std::vector<std::string> messages;
  } cases[] = {
      {"draws do not count", 2, {DRAW, DRAW, WIN, DRAW}, 1, 1, false, {}},
      {"two won of two needed", 2, {WIN, DRAW, WIN}, 2, 2, true, {"won"}},
      {"two lost of two needed", 2, {LOSE, LOSE}, 2, 0, true, {"lost"}},
      {"one needed: a first loss goes on", 1, {LOSE, LOSE}, 2, 0, false, {}},
      {"one needed: the third loss ends it", 1, {LOSE, LOSE, LOSE}, 3, 0, true, {"lost"}},
      {"one needed: a win ends it", 1, {LOSE, WIN}, 2, 1, true, {"won"}},
      // After three decided throws a press changes nothing.
      {"three decided", 3, {WIN, WIN, LOSE, WIN}, 3, 2, true, {"lost"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFight_Dumo duel;
    ASSERT_TRUE(duel.Create(c.needed, &owner, 0, 0));
    const std::vector<int> computer = ComputerThrows(7, static_cast<int>(c.throws.size()));
    for (std::size_t i = 0; i < c.throws.size(); ++i) {
      const int choice = c.throws[i] == DRAW ? computer[i] : c.throws[i] == WIN ? Beating(computer[i]) : Losing(computer[i]);
      WPARAM w = static_cast<WPARAM>(choice);
      LPARAM l = 0;
      duel.OnCommand(&w, &l);
      if (i < 3 || c.throws[i] != WIN) EXPECT_EQ(duel.GetComputerChoice(), computer[i]);
    }
    EXPECT_EQ(duel.GetThrows(), c.decided);
    EXPECT_EQ(duel.GetWins(), c.wins);
    EXPECT_EQ(duel.IsFinished(), c.finished ? 1 : 0);
    EXPECT_EQ(Messages(), c.messages);
  }
  // The rules are texts 1046 to 1049, also for wins needed outside 0 to 3.
  const struct {
    int needed;
    const char* rules;
  } rules[] = {{3, "three"}, {2, "two"}, {1, "one"}, {0, "lost"}, {5, "three"}, {-2, "lost"}};
  for (const auto& r : rules) {
    CFight_Dumo duel;
    duel.Create(r.needed, &owner, 0, 0);
    duel.OnActivate();
    EXPECT_EQ(Messages(), std::vector<std::string>{r.rules}) << r.needed;
  }
  // Commands that are no choice are no throw.
  CFight_Dumo duel;
  duel.Create(2, &owner, 0, 0);
  for (WPARAM w : {WPARAM{3}, WPARAM{0xFFFF}}) {
    LPARAM l = 0;
    duel.OnCommand(&w, &l);
  }
  EXPECT_EQ(duel.GetPlayerChoice(), -1);
}

// Run as the battle screen runs it: the rules show first, the throws come from the
// buttons, and a click once it is decided ends it with the wins.
TEST_F(PopupTest, ADecidedDuelEndsOnAClickWithTheWins) {
  CFight_Dumo duel;
  duel.Create(2, &owner, 0, 0);
  EXPECT_EQ(duel.GetX(), 156);
  EXPECT_EQ(duel.GetY(), 99);
  auto button = [&](int choice) { return POINT{duel.Button(choice).GetX() + 10, duel.Button(choice).GetY() + 10}; };
  std::vector<POINT> plan;
  const int result = Run(duel, 20, 200, [&](int n) {
    if (n == 1) {
      EXPECT_EQ(Messages(), std::vector<std::string>{"two"}) << "the rules for two wins";
      // A drawn throw, two won ones, then a click on the board.
      const std::vector<int> c = ComputerThrows(11, 3);
      plan = {button(c[0]), button(Beating(c[1])), button(Beating(c[2])), POINT{200, 150}};
    }
    for (std::size_t k = 0; k < plan.size(); ++k) ClickAt(n, 2 + 8 * static_cast<int>(k), plan[k].x, plan[k].y);
  });
  EXPECT_EQ(result, 2) << "frames " << m_nFrames;
  EXPECT_EQ(duel.GetThrows(), 2);
  EXPECT_EQ(Messages(), std::vector<std::string>{"won"});
}

// ---------------------------------------------------------------------------
// The wish choice

TEST_F(PopupTest, TheWishChoiceLeftAloneAnswersOneAfter30Seconds) {
  CDXWishChoice wish;
  ASSERT_TRUE(wish.Create(0, &owner, 5, 5));
  wish.SetText("wish?");
  EXPECT_EQ(wish.GetX(), (800 - fixtures::kWishPanelWidth) / 2 + 10);
  EXPECT_EQ(wish.GetY(), (600 - fixtures::kWishPanelHeight) / 2 + 10);
  EXPECT_EQ(wish.SecondButton().GetX(), wish.GetX() + 165);
  EXPECT_EQ(wish.Message().GetText(), "wish?");
  const DWORD start = GetTickCount();
  EXPECT_EQ(Run(wish, 150, 400, nullptr), 1);
  const DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 30000u);
  EXPECT_LE(took, 30000u + 3 * 150u);

  // The second button answers 0.
  CDXWishChoice other;
  other.Create(0, &owner, 0, 0);
  const POINT at{other.SecondButton().GetX() + 10, other.SecondButton().GetY() + 10};
  EXPECT_EQ(Run(other, 20, 100, [&](int n) { ClickAt(n, 2, at.x, at.y); }), 0);
  EXPECT_LT(m_nFrames, 20);
}

// ---------------------------------------------------------------------------
// The intros

// The opening record of the battle world's player against the slime.
FightSetData IntroRecord() {
  FightSetData r;
  r.m_nFighter = 0;
  r.m_abyPlayer[0] = 1;
  r.m_astrName[0] = "hero";
  r.m_astrName[1] = "slime";
  r.m_anLevel[0] = 4;
  r.m_anLevel[1] = 9;
  r.m_abyType[0] = WORK_FIGHTER;
  r.m_abyType[1] = NPC_SLIME;
  r.m_anHP[0] = 400;
  r.m_anHP[1] = 150;
  r.m_anAttack[0] = 31;
  r.m_anAttack[1] = 28;
  r.m_anDefence[0] = 22;
  r.m_anDefence[1] = 18;
  return r;
}

TEST_F(PopupTest, TheVSScreenShowsBothSides) {
  CDXBeginFight intro;
  ASSERT_TRUE(intro.Create(0, &owner, 0, 0));
  intro.SetData(IntroRecord());
  EXPECT_EQ(intro.RightLabel(CDXBeginFight::LABEL_NAME).GetText(), "hero");
  EXPECT_EQ(intro.RightLabel(CDXBeginFight::LABEL_LEVEL).GetText(), "5");
  EXPECT_EQ(intro.RightLabel(CDXBeginFight::LABEL_HP).GetText(), "400");
  EXPECT_EQ(intro.LeftLabel(CDXBeginFight::LABEL_NAME).GetText(), "slime");
  EXPECT_EQ(intro.LeftLabel(CDXBeginFight::LABEL_LEVEL).GetText(), "10");
  EXPECT_EQ(intro.LeftLabel(CDXBeginFight::LABEL_ATTACK).GetText(), "28");
  EXPECT_EQ(intro.LeftLabel(CDXBeginFight::LABEL_DEFENCE).GetText(), "18");
  EXPECT_TRUE(intro.RightPortrait().m_bCreated);
  EXPECT_TRUE(intro.LeftPortrait().m_bCreated);
  // The halves start 320 pixels out.
  EXPECT_EQ(intro.LeftLabel(CDXBeginFight::LABEL_NAME).GetX(), 169 - 320);
  EXPECT_EQ(intro.RightLabel(CDXBeginFight::LABEL_NAME).GetX(), 543 + 320);
  // A record for side 1 swaps the halves; one of no side is ignored.
  FightSetData r = IntroRecord();
  r.m_nFighter = 1;
  r.m_abyPlayer[1] = 0;
  intro.SetData(r);
  EXPECT_EQ(intro.RightLabel(CDXBeginFight::LABEL_NAME).GetText(), "slime");
  r.m_nFighter = 2;
  r.m_astrName[1] = "nobody";
  intro.SetData(r);
  EXPECT_EQ(intro.RightLabel(CDXBeginFight::LABEL_NAME).GetText(), "slime");
}

// The slide: in from 320, a bounce out of about 20, in again, then the VS animation
// and its timer; a click during the slide does nothing, Enter ends it at once.
TEST_F(PopupTest, TheVSScreenSlidesBouncesAndEndsOnEnter) {
  owner.Show(FALSE);  // the battle screen is hidden while the intro runs
  CDXBeginFight intro;
  intro.Create(0, &owner, 0, 0);
  intro.SetData(IntroRecord());
  std::vector<int> offsets;
  bool bounced = false;
  int endedAt = -1, peak = 0;
  const int result = Run(intro, 20, 300, [&](int n) {
    offsets.push_back(intro.GetOffset());
    bounced = bounced || intro.IsBouncing();
    if (bounced) peak = std::max(peak, intro.GetOffset());
    if (endedAt < 0 && intro.IsEnded()) endedAt = n;
    ClickAt(n, 1, 400, 300);  // during the slide
    KeyAt(n, 30, DIK_RETURN);
  });
  EXPECT_EQ(result, -1);
  EXPECT_LT(m_nFrames, 40) << "Enter ended it";
  EXPECT_TRUE(bounced);
  ASSERT_GT(endedAt, 0) << "the click during the slide did not end it";
  EXPECT_EQ(offsets.front(), 320);
  EXPECT_EQ(intro.GetOffset(), 0);
  EXPECT_EQ(intro.GetStage(), 2);
  EXPECT_GE(peak, 20) << "it springs back about 20 pixels";
  EXPECT_LE(peak, 25);
  EXPECT_TRUE(owner.IsVisible()) << "the intro shows the battle screen again";

  // Enter during the slide ends it too.
  CDXBeginFight early;
  early.Create(0, &owner, 0, 0);
  owner.Show(FALSE);
  EXPECT_EQ(Run(early, 20, 300, [&](int n) { KeyAt(n, 1, DIK_RETURN); }), -1);
  EXPECT_LT(m_nFrames, 8);
  EXPECT_FALSE(early.IsEnded());
  EXPECT_TRUE(owner.IsVisible());
}

TEST_F(PopupTest, TheVSScreenEnds5000msAfterTheVSAnimation) {
  owner.Show(FALSE);
  CDXBeginFight intro;
  intro.Create(0, &owner, 0, 0);
  intro.SetData(IntroRecord());
  DWORD endedAt = 0;
  bool escapeIgnored = false;
  Run(intro, 100, 200, [&](int n) {
    if (!endedAt && intro.IsEnded()) endedAt = GetTickCount();
    KeyAt(n, 2, DIK_ESCAPE);  // during the slide: nothing
    if (n == 8) escapeIgnored = !intro.IsEnded() && !intro.m_bEndModal;
  });
  EXPECT_TRUE(escapeIgnored);
  ASSERT_NE(endedAt, 0u);
  EXPECT_LT(m_nFrames, 200);
  const DWORD shown = GetTickCount() - endedAt;
  EXPECT_GE(shown, 4900u);
  EXPECT_LE(shown, 5200u);
  EXPECT_TRUE(owner.IsVisible());
}

TEST_F(PopupTest, TheFinalIntroEnds5000msAfterItOpens) {
  owner.Show(FALSE);
  CDXBeginFight2 intro;
  ASSERT_TRUE(intro.Create(0, &owner, 0, 0));
  const DWORD start = GetTickCount();
  bool titleLate = true;
  Run(intro, 100, 200, [&](int n) {
    KeyAt(n, 2, DIK_ESCAPE);  // before 2000 ms: nothing
    if (n == 0) {
      EXPECT_EQ(intro.GetElapsed(), 500u);
      EXPECT_LT(intro.Left().GetX(), 0);
      EXPECT_GT(intro.Right().GetX(), 800 - fixtures::kFinalSideWidth);
    }
    if (intro.GetElapsed() < 2000 && intro.Title().IsVisible()) titleLate = false;
  });
  const DWORD took = GetTickCount() - start;
  EXPECT_TRUE(titleLate);
  EXPECT_TRUE(intro.IsEnded());
  EXPECT_TRUE(intro.Title().IsVisible());
  EXPECT_EQ(intro.Left().GetX(), 0);
  EXPECT_EQ(intro.Right().GetX(), 800 - fixtures::kFinalSideWidth);
  EXPECT_EQ(intro.Right().GetY(), 600 - fixtures::kFinalSideHeight);
  EXPECT_GE(took, 5000u);
  EXPECT_LE(took, 5300u);
  EXPECT_TRUE(owner.IsVisible());

  // Space ends it at any time.
  CDXBeginFight2 early;
  early.Create(0, &owner, 0, 0);
  EXPECT_EQ(Run(early, 100, 200, [&](int n) { KeyAt(n, 1, DIK_SPACE); }), -1);
  EXPECT_LT(m_nFrames, 8);
  EXPECT_FALSE(early.IsEnded());
}

}  // namespace
