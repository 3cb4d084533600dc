// The heroine choosers: the fade-in's steps, the buttons of met and unmet
// heroines, Escape, an opponent table that does not reach the heroines, and the
// plain chooser's name labels.
#include <gtest/gtest.h>

#include "HeroineTestUtil.h"
#include "screens/activity/ChooseGirl.h"
#include "screens/activity/ShowGirlFriendDlg.h"

namespace {

using screentest::Action;
using screentest::ClickAt;
using screentest::KeyPress;
using screentest::Wait;

constexpr int kPersons[4] = {22, 24, 23, 25};  // the order of the buttons
constexpr POINT kEventButton[4] = {{514, 341}, {415, 341}, {316, 341}, {217, 341}};

POINT Centre(POINT corner) {
  return POINT{corner.x + fixtures::kChooserButton / 2, corner.y + fixtures::kChooserStrip / 2};
}

class HeroineChooser : public heroinetest::HeroineWorld {};

// With 16 ms frames a step takes five updates (the timer reaches 16, 32, 48 and
// 64, then the step): the buttons and names show with the 100th update.
TEST_F(HeroineChooser, TheFadeInShowsTheButtonsAfterOneHundredUpdatesOfSixteenMilliseconds) {
  g_MainNpc.m_aPeople = {22, 23, 24, 25};
  CChooseGirlEvent chooser;
  ASSERT_EQ(chooser.Create(0, &screen, 0, 0), 1);
  int ms = 16;
  for (int update = 1; update <= 100; ++update) {
    if (update == 100)
      for (int k = 0; k < 4; ++k) ASSERT_FALSE(chooser.GetButton(k).IsVisible()) << k;
    chooser.Update(&ms);
    if (update == 4) EXPECT_EQ(chooser.GetStep(), 0);
    if (update == 5) EXPECT_EQ(chooser.GetStep(), 1);
  }
  EXPECT_EQ(chooser.GetStep(), CChooseGirlEvent::kSteps);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(chooser.GetButton(k).IsVisible()) << k;
    EXPECT_TRUE(chooser.GetName(k).IsVisible()) << k;
    EXPECT_EQ(chooser.GetButton(k).GetID(), kPersons[k]);
    EXPECT_EQ(chooser.GetName(k).GetText(), fixtures::HeroineName(kPersons[k]));
  }
}

// Only met heroines answer: a click on an unmet one's button does nothing, a met
// one's ends the run with her person number.
TEST_F(HeroineChooser, OnlyAMetHeroinesButtonChoosesHer) {
  g_MainNpc.m_aPeople = {22, 24};
  CChooseGirlEvent chooser;
  chooser.Create(0, &screen, 0, 0);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(chooser.GetButton(k).GetState() == C_DXButton::STATE_DISABLED, kPersons[k] == 23 || kPersons[k] == 25)
        << k;
  std::vector<Action> actions(11, Wait());  // the fade-in: 20 steps of 6 frames of 10 ms
  actions.push_back(ClickAt(Centre(kEventButton[2])));  // person 23, unmet
  actions.push_back(ClickAt(Centre(kEventButton[1])));  // person 24
  int stepAtUnmetClick = -1;
  EXPECT_EQ(RunModal(chooser, actions, {}, [&](std::size_t done) {
              if (done == 12) stepAtUnmetClick = chooser.GetStep();
            }),
            24);
  EXPECT_EQ(stepAtUnmetClick, CChooseGirlEvent::kSteps) << "the buttons had shown before the clicks";
}

TEST_F(HeroineChooser, EscapeDuringTheFadeInEndsWithZero) {
  g_MainNpc.m_aPeople = {22, 23, 24, 25};
  CChooseGirlEvent chooser;
  chooser.Create(0, &screen, 0, 0);
  EXPECT_EQ(RunModal(chooser, {KeyPress(1)}), 0);
  EXPECT_LT(chooser.GetStep(), CChooseGirlEvent::kSteps);
}

// An opponent table that ends before a heroine leaves her name empty and her
// button disabled, met or not; nothing past the table is read.
TEST_F(HeroineChooser, AShortOpponentTableLeavesTheHeroinesItLacksNamelessAndDisabled) {
  fixtures::PlaceHeroines(24);  // entries 0 to 23: persons 24 and 25 are missing
  g_MainNpc.m_aPeople = {22, 23, 24, 25};
  CChooseGirlEvent chooser;
  chooser.Create(0, &screen, 0, 0);
  CChooseGirl plain;
  plain.Create(0, &screen, 0, 0);
  for (int k = 0; k < 4; ++k) {
    const bool missing = kPersons[k] >= 24;
    EXPECT_EQ(chooser.GetName(k).GetText().empty(), missing) << k;
    EXPECT_EQ(chooser.GetButton(k).GetState() == C_DXButton::STATE_DISABLED, missing) << k;
    EXPECT_EQ(plain.GetButton(k).GetState() == C_DXButton::STATE_DISABLED, missing) << k;
  }
  EXPECT_EQ(plain.GetLabel(2).GetText(), "Visit Cleo");
  EXPECT_EQ(plain.GetLabel(1).GetText(), "Visit ");
}

// The plain chooser shows everything at once: each button with a label "Visit
// <name>" 20 pixels wider than its text on a backing of the same size.
TEST_F(HeroineChooser, ThePlainChooserLabelsEachHeroineAndAnswersAtOnce) {
  g_MainNpc.m_aPeople = {22, 23, 24, 25};
  CChooseGirl chooser;
  ASSERT_EQ(chooser.Create(0, &screen, 0, 0), 1);
  const POINT corners[4] = {{86, 66}, {402, 66}, {86, 271}, {402, 271}};
  for (int k = 0; k < 4; ++k) {
    C_DXStaticText& label = chooser.GetLabel(k);
    const std::string text = "Visit " + fixtures::HeroineName(kPersons[k]);
    EXPECT_EQ(label.GetText(), text);
    EXPECT_EQ(label.GetX(), corners[k].x);
    EXPECT_EQ(label.GetY(), corners[k].y);
    const SIZE measured = label.CalcTextSize(text.c_str(), kPersons[k] == 23 ? 180 : 100, 18);
    EXPECT_EQ(label.m_nWidth, measured.cx + 20) << k;
    EXPECT_TRUE(chooser.GetButton(k).IsVisible());
  }
  EXPECT_EQ(RunModal(chooser, {ClickAt(Centre(corners[3]))}), 25);
}

// The small choice dialog: the choice dialog's rows laid out in its own smaller
// area and colours, over a dimmed panel.
TEST_F(HeroineChooser, TheSmallChoiceDialogLaysItsChoicesOutInItsOwnArea) {
  CShowGirlFriendDlg dlg;
  ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(dlg.GetFrame().GetX(), 130);
  EXPECT_EQ(dlg.GetFrame().GetY(), 120);
  EXPECT_EQ(dlg.GetChoiceArea(), (RECT{150, 150, 410, 270}));
  EXPECT_EQ(dlg.GetNormalColor(), 0x0B1E36u);
  EXPECT_EQ(dlg.GetHighlightColor(), 0x0164DDu);
  EXPECT_EQ(dlg.GetDimmer().GetX(), 140);
  EXPECT_EQ(dlg.GetDimmer().m_nWidth, 280);
  m_Script = [this](C_BaseWnd*, int age) { ClickStep(age, 200, 150 + 60 + 30); };
  EXPECT_EQ(dlg.Choose({"Stay", "Go"}), 1);
  m_Script = nullptr;
  ASSERT_EQ(dlg.GetLabels().size(), 2u);
  EXPECT_EQ(dlg.GetLabels()[1]->GetY(), 210) << "rows of 120 / 2";
  EXPECT_EQ(dlg.GetLabels()[0]->m_nWidth, 260);
}

}  // namespace
