// Training: the draws of a payment, the payment's slider and editor (a factor of 0
// below 130 money), a whole training through the mouse, the gain a work skill
// multiplies while the digits show the plain gain, the right button, and the
// attribute animations withdrawn from the loader; where the screen and its
// payment dialog put each piece.
#include <gtest/gtest.h>

#include "HeroineTestUtil.h"
#include "services/BackgroundLoader.h"
#include "fixtures/SquareScreensArt.h"
#include "platform/Rand.h"
#include "screens/activity/TrainUI.h"
#include "services/WorkSkillEffect.h"
#include "support/ScreenPlaces.h"

namespace {

class Training : public heroinetest::HeroineWorld {
 protected:
  Training() {
    fixtures::WriteTrainArt(folder.Path().string());
    fixtures::GameTableSizes sizes;
    sizes.units = 45;
    sizes.workSkills = 40;  // skill 34 multiplies intelligence and charm
    fixtures::FillTables(g_ZR5Data, sizes);
    g_MainNpc.m_nMoney = 2600;
  }
  ~Training() override { g_BackgroundLoader.Stop(); }

  static void GiveSkill(int skill, int value) {
    while (g_MainNpc.m_aWorkSkillData.size() <= static_cast<std::size_t>(skill))
      g_MainNpc.m_aWorkSkillData.push_back(std::make_unique<CWorkSkillData>());
    *g_MainNpc.m_aWorkSkillData[static_cast<std::size_t>(skill)] = CWorkSkillData{1, 1, 1};
    g_ZR5Data.m_apWorkSkill[static_cast<std::size_t>(skill)]->m_anValue[0] = value;
  }
  // Runs the reveal and the result by frames of 20 ms until the gain is applied.
  static void RunToGain(C_Train_UI& train) {
    for (int frames = 0; frames < 5000 && !train.IsGainApplied(); ++frames) {
      int ms = 20;
      train.Update(&ms);
    }
  }
};

// Paying 0 trains with gold 0; 10000 always wins, 9999 does not; difficulty 1
// gives luck 1 whatever the sign; an odd sign draw makes the luck negative.
TEST_F(Training, TheDrawsOfAPayment) {
  int losses9999 = 0, difficultyOne = 0, minusLuck = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    plat::srand(seed);
    const auto d = C_Train_UI::DrawValues(10000);
    EXPECT_GE(d.time + d.gold, d.difficulty + d.luck) << seed;
    EXPECT_EQ(d.gold, 40);
    plat::srand(seed);
    const auto e = C_Train_UI::DrawValues(9999);
    EXPECT_EQ(e.gold, 39);
    losses9999 += e.time + e.gold < e.difficulty + e.luck;
    if (e.difficulty == 1) {
      ++difficultyOne;
      EXPECT_EQ(e.luck, 1) << seed;
    }
    plat::srand(seed);
    const auto z = C_Train_UI::DrawValues(0);
    EXPECT_EQ(z.gold, 0);
    EXPECT_TRUE(z.time >= 1 && z.time <= 33 && z.difficulty >= 1 && z.difficulty <= 33);
    // The third draw gives the luck's sign: odd takes half the difficulty off, even adds it.
    plat::srand(seed);
    plat::rand();
    plat::rand();
    const bool odd = plat::rand() % 2 != 0;
    EXPECT_EQ(z.luck, (odd ? -1 : 1) * (z.difficulty / 2) + 1) << seed;
    minusLuck += odd && z.difficulty > 1;
  }
  EXPECT_GT(losses9999, 0);
  EXPECT_GT(difficultyOne, 0);
  EXPECT_GT(minusLuck, 0);
}

// 2600 money: factor 20, dragging to x 392 asks 2000 at 40 percent. Below 130 money
// the factor is 0 and a typed amount leaves the bar empty instead of dividing by it;
// a typed amount at or above the money becomes the money.
TEST_F(Training, ThePaymentSliderAndEditor) {
  struct Case {
    int money, factor, dragX, dragged;
    const char* rate;
    const char* typed;
    int amount, bar;
  };
  const Case cases[] = {
      {2600, 20, 392, 2000, "40%", "260", 260, 13},
      {100, 0, 392, 0, "25%", "50", 50, 0},
      {100, 0, 500, 100, "25%", "700", 100, 130},
      {20000, 76, 430, 10000, "100%", "99999", 10000, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    g_MainNpc.m_nMoney = c.money;
    CSpendMoneyToTrain pay;
    ASSERT_TRUE(pay.Create(0, &screen, 0, 0));
    EXPECT_EQ(pay.GetFactor(), c.factor);
    EXPECT_EQ(pay.GetRateText(), "25%");
    UINT flags = 0;
    POINT press{c.dragX, 255};
    pay.OnLButtonDown(&flags, &press);
    EXPECT_TRUE(pay.IsDragging());
    EXPECT_EQ(pay.GetAmount(), c.dragged);
    EXPECT_EQ(pay.GetRateText(), c.rate);
    EXPECT_EQ(pay.GetEditor().GetText(), std::to_string(c.dragged));
    pay.OnLButtonUp(&flags, &press);
    EXPECT_FALSE(pay.IsDragging());
    // Typing: each character notifies the dialog of the change.
    pay.GetEditor().SetText("");
    for (const char* p = c.typed; *p; ++p) {
      UINT ch = static_cast<BYTE>(*p), repeat = 1, kf = 0;
      pay.GetEditor().OnChar(&ch, &repeat, &kf);
    }
    EXPECT_EQ(pay.GetAmount(), c.amount);
    EXPECT_EQ(pay.GetBarWidth(), c.bar);
    EXPECT_EQ(pay.GetKnobX(), c.bar == 130 ? CSpendMoneyToTrain::kBarRight : CSpendMoneyToTrain::kBarX + c.bar);
  }
}

// Every piece of the training screen and of its payment dialog stands where its
// layout puts it; the attribute buttons and the return button light under the
// pointer.
TEST_F(Training, EachPieceStandsWhereItsScreenPutsIt) {
  using screentest::Place;
  const auto corner = screentest::Corner;
  const auto box = screentest::Box;
  const auto check = screentest::ExpectPlaces;

  C_Train_UI train;
  ASSERT_TRUE(train.Create(0, &screen, 0, 0));
  using S = C_Train_UI;
  const std::vector<Place> places = {
      {"empty animation frame", &train.m_bmpEmpty, corner(249, 156)},
      {"frame", &train.m_bmpFrame, corner(228, 129)},
      {"bottom plate", &train.m_tgaPlate, corner(32, 77)},
      {"talk box", &train.m_tgaTalk, corner(20, 462)},
      {"portrait", &train.m_bmpPortrait, corner(42, 487)},
      {"status text", &train.m_txtStatus, box(135, 484, 621, 87)},
      {"small text", &train.m_txtSmall, box(40, 563, 76, 18)},
      {"reputation button", &train.m_btnAttr[0], corner(599, 164), 0},
      {"stamina button", &train.m_btnAttr[2], corner(599, 213), 2},
      {"intelligence button", &train.m_btnAttr[1], corner(599, 262), 1},
      {"charm button", &train.m_btnAttr[3], corner(599, 311), 3},
      {"return", &train.m_btnReturn, corner(658, 100), 1000},
      {"reputation", &train.m_numAttr[0], box(303, 25, 68, 15)},
      {"stamina", &train.m_numAttr[2], box(390, 25, 68, 15)},
      {"intelligence", &train.m_numAttr[1], box(473, 25, 68, 15)},
      {"charm", &train.m_numAttr[3], box(559, 25, 68, 15)},
      {"money", &train.m_numMoney, box(626, 25, 68, 15)},
      {"hit points", &train.m_numHp, box(737, 25, 32, 15)},
      {"time reel", &train.m_flicReel[S::STAGE_TIME], corner(48, 68)},
      {"gold reel", &train.m_flicReel[S::STAGE_GOLD], corner(48, 68)},
      {"difficulty reel", &train.m_flicReel[S::STAGE_DIFFICULTY], corner(113, 68)},
      {"luck reel", &train.m_flicReel[S::STAGE_LUCK], corner(113, 68)},
      {"time label", &train.m_tgaLabel[S::STAGE_TIME], corner(46, 330)},
      {"gold label", &train.m_tgaLabel[S::STAGE_GOLD], corner(46, 330)},
      {"difficulty label", &train.m_tgaLabel[S::STAGE_DIFFICULTY], corner(139, 330)},
      {"luck label", &train.m_tgaLabel[S::STAGE_LUCK], corner(139, 330)},
      {"groove", &train.m_bmpGroove, corner(84, 132)},
  };
  {
    SCOPED_TRACE("training");
    check(places);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(train.m_numAttr[i].GetAlign(), 4) << i;
    EXPECT_EQ(train.m_numMoney.GetAlign(), 5);
    EXPECT_EQ(train.m_numHp.GetAlign(), 5);
    EXPECT_EQ(train.m_txtSmall.GetTextInfo().GetFontHeight(), 12);
    EXPECT_EQ(train.m_tgaLabel[S::STAGE_TIME].IsVisible() && train.m_tgaLabel[S::STAGE_DIFFICULTY].IsVisible() &&
                  !train.m_tgaLabel[S::STAGE_GOLD].IsVisible() && !train.m_tgaLabel[S::STAGE_LUCK].IsVisible(),
              true)
        << "time and difficulty are the labels shown at first";
  }

  // The pointer over each button in turn (four frames each), then away.
  C_DXButton* const buttons[] = {&train.m_btnAttr[0], &train.m_btnAttr[1], &train.m_btnAttr[2],
                                 &train.m_btnAttr[3], &train.m_btnReturn};
  std::vector<std::vector<int>> lit;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &train) return;
    const std::size_t k = static_cast<std::size_t>(age / 4);
    if (k > std::size(buttons)) {
      train.EndDialog(0);
      return;
    }
    if (age % 4 == 0) {
      if (k < std::size(buttons))
        devices.Move(buttons[k]->GetX() + buttons[k]->m_nWidth / 2, buttons[k]->GetY() + buttons[k]->m_nHeight / 2);
      else
        devices.Move(400, 300);
    }
    if (age % 4 == 3) {
      lit.emplace_back();
      for (std::size_t i = 0; i < std::size(buttons); ++i)
        if (buttons[i]->IsHover()) lit.back().push_back(static_cast<int>(i));
    }
  };
  train.DoModal();
  m_Script = nullptr;
  ASSERT_EQ(lit.size(), std::size(buttons) + 1);
  for (std::size_t i = 0; i < std::size(buttons); ++i) EXPECT_EQ(lit[i], std::vector<int>{static_cast<int>(i)}) << i;
  EXPECT_TRUE(lit.back().empty()) << "away from the buttons";

  CSpendMoneyToTrain pay;
  ASSERT_TRUE(pay.Create(0, &screen, 0, 0));
  SCOPED_TRACE("payment");
  check({
      {"overlay", &pay.m_bmpOverlay, box(0, 0, 800, 600)},
      {"frame", &pay.m_bmpFrame, corner(218, 192)},
      {"start", &pay.m_btnStart, corner(285, 308), 30},
      {"back", &pay.m_btnBack, corner(405, 308), 31},
      {"amount editor", &pay.m_Editor, box(441, 251, 45, 12)},
      {"slider bar", &pay.m_bmpBar, corner(292, 250)},
      {"slider knob", &pay.m_bmpKnob, corner(292, 250)},
      {"rate text", &pay.m_txtRate, box(306, 281, 45, 12)},
  });
  EXPECT_EQ(pay.m_txtRate.GetTextInfo().GetFontHeight(), 12);
}

// A whole training through the mouse: an attribute button, a drag to 2000, the
// start button; the reveal runs its stages and the gain follows the outcome.
TEST_F(Training, AWholeTrainingThroughTheMouse) {
  g_BackgroundLoader.Start();
  plat::srand(5);
  C_Train_UI train;
  ASSERT_TRUE(train.Create(0, &screen, 0, 0));
  m_Script = [&, phase = 0, presses = 0](C_BaseWnd* top, int age) mutable {
    if (auto* pay = dynamic_cast<CSpendMoneyToTrain*>(top)) {
      if (phase < 8) ClickStep(phase++, 392, 255);
      else ClickStep(phase++ % 8, 288, 312);
      return;
    }
    if (top != &train) return;
    if (train.GetAttribute() < 0) ClickStep(age % 8, 610, 175);
    else if (train.IsGainApplied() && presses < 40) ClickStep(presses++ % 8, 400, 300);
  };
  EXPECT_EQ(train.DoModal(), 0);
  m_Script = nullptr;
  EXPECT_EQ(train.GetAttribute(), 0);
  EXPECT_EQ(train.GetGold(), 8);
  EXPECT_EQ(g_MainNpc.m_nMoney, 600);
  EXPECT_EQ(train.GetStage(), C_Train_UI::STAGE_DONE);
  EXPECT_EQ(train.GetBar(C_Train_UI::STAGE_TIME), train.GetTime());
  EXPECT_EQ(train.GetBar(C_Train_UI::STAGE_DIFFICULTY), train.GetDifficulty());
  EXPECT_EQ(train.GetBar(C_Train_UI::STAGE_GOLD), 8);
  EXPECT_EQ(train.GetBar(C_Train_UI::STAGE_LUCK), train.GetLuck());
  ASSERT_TRUE(train.IsGainApplied());
  EXPECT_EQ(g_MainNpc.m_nReputation, train.GetGain());
  if (train.IsWin()) EXPECT_EQ(train.GetGain(), 100);
  else EXPECT_TRUE(train.GetGain() >= 5 && train.GetGain() <= 9);
  EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 0);
}

// A work skill multiplies the gain; the digits show 100 or the plain 5 to 9. Before
// paying the right button ends the screen; after paying it waits for the gain.
TEST_F(Training, ASkillMultipliesTheGainNotTheDigits) {
  g_BackgroundLoader.Start();
  GiveSkill(10, 3);
  GiveSkill(34, 2);
  // The skill's pop-up is clicked away.
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top && !dynamic_cast<C_Train_UI*>(top)) ClickStep(age % 8, 400, 300);
  };
  {
    C_Train_UI train;
    ASSERT_TRUE(train.Create(0, &screen, 0, 0));
    UINT flags = 0;
    POINT p{400, 300};
    train.OnRButtonUp(&flags, &p);
    EXPECT_TRUE(train.m_bEndModal);
  }
  g_MainNpc.m_nMoney = 20000;
  C_Train_UI win;
  ASSERT_TRUE(win.Create(0, &screen, 0, 0));
  win.StartTraining(0, 10000);
  EXPECT_EQ(g_MainNpc.m_nMoney, 10000);
  UINT flags = 0;
  POINT p{400, 300};
  win.OnRButtonUp(&flags, &p);
  EXPECT_FALSE(win.m_bEndModal) << "paid: no way out by the right button before the gain";
  RunToGain(win);
  ASSERT_TRUE(win.IsGainApplied());
  EXPECT_EQ(win.GetGainDigits(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(g_MainNpc.m_nReputation, 300);
  ASSERT_FALSE(WorkSkillEffectCalls().empty());
  EXPECT_EQ(WorkSkillEffectCalls().back().skill, 10);
  win.OnRButtonUp(&flags, &p);
  EXPECT_TRUE(win.m_bEndModal);

  // A loss on charm: find a seed whose draws lose with nothing paid.
  unsigned seed = 1;
  for (;; ++seed) {
    plat::srand(seed);
    const auto d = C_Train_UI::DrawValues(0);
    if (d.time < d.difficulty + d.luck) break;
  }
  plat::srand(seed);
  C_Train_UI loss;
  ASSERT_TRUE(loss.Create(0, &screen, 0, 0));
  loss.StartTraining(3, 0);
  EXPECT_FALSE(loss.IsWin());
  RunToGain(loss);
  ASSERT_EQ(loss.GetGainDigits().size(), 1u);
  const int plain = loss.GetGainDigits()[0];
  EXPECT_TRUE(plain >= 5 && plain <= 9);
  EXPECT_EQ(g_MainNpc.m_nCharm, plain * 2);
  EXPECT_EQ(WorkSkillEffectCalls().back().skill, 34);
  m_Script = nullptr;
}

// Each attribute's gain is multiplied by its own work skill: reputation and stamina
// by skill 10, intelligence and charm by skill 34.
TEST_F(Training, EachAttributeHasItsWorkSkill) {
  g_BackgroundLoader.Start();
  GiveSkill(10, 3);
  GiveSkill(34, 2);
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top && !dynamic_cast<C_Train_UI*>(top)) ClickStep(age % 8, 400, 300);
  };
  const struct {
    int attribute, skill, gain;
    int CMainNpcData::*value;
  } cases[] = {{0, 10, 300, &CMainNpcData::m_nReputation},
               {1, 34, 200, &CMainNpcData::m_nIntelligence},
               {2, 10, 300, &CMainNpcData::m_nStamina},
               {3, 34, 200, &CMainNpcData::m_nCharm}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    g_MainNpc.m_nMoney = 10000;  // paying it all wins: a gain of 100 before the skill
    const int before = g_MainNpc.*c.value;
    WorkSkillEffectCalls().clear();
    C_Train_UI train;
    ASSERT_TRUE(train.Create(0, &screen, 0, 0));
    train.StartTraining(c.attribute, 10000);
    RunToGain(train);
    ASSERT_TRUE(train.IsGainApplied());
    EXPECT_EQ(g_MainNpc.*c.value - before, c.gain);
    ASSERT_EQ(WorkSkillEffectCalls().size(), 1u);
    EXPECT_EQ(WorkSkillEffectCalls()[0].skill, c.skill);
  }
  m_Script = nullptr;
}

// The attribute animations queued at Create are withdrawn when the screen goes,
// even when the loader never ran them.
TEST_F(Training, QueuedAnimationsAreWithdrawn) {
  {
    C_Train_UI train;
    ASSERT_TRUE(train.Create(0, &screen, 0, 0));
    EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 4);
  }
  EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 0);
}

}  // namespace
