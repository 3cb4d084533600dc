// The work-skill popups: the layout of a skill with buttons and an amount, how the
// popup closes in and out of button mode and by itself, the card or tool box after
// it, the opponents' skill pictures, and input outside the tables.
#include <gtest/gtest.h>

#include "support/PopupWorld.h"
#include "services/GameMessageBox.h"
#include "services/BitmapNumber.h"
#include "engine/DXTGA.h"
#include "engine/DialogList.h"
#include "services/WorkSkillEffect.h"

namespace {

constexpr int kWork = 3;  // of work type 3

class WorkSkillPopup : public screentest::PopupWorld {
 protected:
  WorkSkillPopup() {
    WorkSkillEffectCalls().clear();
    ShownToolEffects().clear();
  }
  static C_Common_WorkSkill_UI_1* Top() { return dynamic_cast<C_Common_WorkSkill_UI_1*>(g_DialogList.GetTop()); }
  // Clicks at a point after the slide: move, press, release on frames from `at`.
  static std::function<void(int)> ClickAt(support::InputDriver& d, POINT p, int at = 50) {
    return [&d, p, at](int n) {
      if (n == at) d.Move(p.x, p.y);
      if (n == at + 1) d.Press();
      if (n == at + 2) d.Release();
    };
  }
  static POINT Centre(const C_BaseWnd* w) { return POINT{w->GetX() + w->m_nWidth / 2, w->GetY() + w->m_nHeight / 2}; }
};

// Skill 32 with 150, not moved left: the picture at (368, 252), the buttons at
// (523, 392) and (678, 392), 150 centred in a 76 by 18 box at (572, 364), the
// portrait at (391, 306); all rise together, and the button clicked is the answer.
TEST_F(WorkSkillPopup, TheAmountSkillLaysOutItsPartsAndAnswersItsButtons) {
  for (int answer : {0, 1}) {
    int value = 150;
    std::vector<POINT> start;
    std::vector<int> kinds;
    int rise = 0, number = -1, align = 0;
    POINT button{0, 0};
    const auto [result, frames] = Run([&] { return ShowWorkSkillEffect(32, &value, kWork, false, false); },
                                      [&](int n) {
                                        C_Common_WorkSkill_UI_1* p = Top();
                                        if (!p) return;
                                        const auto& c = p->Children();
                                        if (n == 0)
                                          for (const C_BaseWnd* w : c) {
                                            start.push_back(POINT{w->GetX(), w->GetY()});
                                            kinds.push_back(w->GetType());
                                          }
                                        if (n == 49 && c.size() == 5) {
                                          rise = start[0].y - c[0]->GetY();
                                          button = Centre(c[1 + answer]);
                                          auto* digits = dynamic_cast<const CBitmapNumber*>(c[3]);
                                          number = digits ? digits->GetNumber() : -1;
                                          align = digits ? digits->GetAlign() : 0;
                                        }
                                        if (n >= 50) ClickAt(devices, button)(n);
                                      });
    EXPECT_EQ(result, answer);
    ASSERT_EQ(start.size(), 5u);
    EXPECT_EQ(start[0].x, 368);
    EXPECT_EQ(start[0].y, 252);
    EXPECT_EQ(start[1].x, 523);
    EXPECT_EQ(start[1].y, 392);
    EXPECT_EQ(start[2].x, 678);
    EXPECT_EQ(start[2].y, 392);
    EXPECT_EQ(start[3].x, 572);
    EXPECT_EQ(start[3].y, 364);
    EXPECT_EQ(start[4].x, 391);
    EXPECT_EQ(start[4].y, 306);
    EXPECT_EQ(kinds[1], WNDTYPE_BUTTON);
    EXPECT_EQ(number, 150);
    EXPECT_EQ(align, CBitmapNumber::ALIGN_HCENTER | CBitmapNumber::ALIGN_VCENTER);
    // 400 ms of 10 ms frames: t/100 + 1 pixels a frame, 4 at first, 1 at the end.
    EXPECT_GT(rise, 60);
    EXPECT_LT(rise, 110);
  }
  EXPECT_EQ(WorkSkillEffectCalls(), (std::vector<WorkSkillEffectCall>{{32, 150, kWork, 0, 0}, {32, 150, kWork, 0, 0}}));
}

// In button mode neither a click beside the buttons nor a key closes the popup;
// with auto close it ends about 3400 ms after it opened, with the first button's id.
TEST_F(WorkSkillPopup, InButtonModeOnlyAButtonOrTheAutoCloseEndsIt) {
  int value = 5;
  const auto [result, frames] = Run([&] { return ShowWorkSkillEffect(23, &value, kWork, true, true); },
                                    [&](int n) {
                                      ClickAt(devices, POINT{20, 20}, 60)(n);
                                      if (n == 100) devices.PressKey(0x39);
                                      if (n == 101) devices.ReleaseKey(0x39);
                                    });
  EXPECT_EQ(result, 0);
  EXPECT_NEAR(frames * 10, 3400, 60);
}

// Without button mode a key press or a left-button release anywhere closes it with
// -1, also while it still rises.
TEST_F(WorkSkillPopup, WithoutButtonsAKeyOrAClickClosesIt) {
  int value = 0;
  const auto byClick = Run([&] { return ShowWorkSkillEffect(5, &value, kWork, false, true); },
                           ClickAt(devices, POINT{20, 20}, 3));
  EXPECT_EQ(byClick.first, -1);
  EXPECT_LT(byClick.second, 20);
  const auto byKey = Run([&] { return ShowWorkSkillEffect(5, &value, kWork, false, true); },
                         [&](int n) {
                           if (n == 3) devices.PressKey(0x39);
                           if (n == 4) devices.ReleaseKey(0x39);
                         });
  EXPECT_EQ(byKey.first, -1);
  EXPECT_LT(byKey.second, 20);
}

// Skill 7 shows the card of the low word at the level of the high word after the
// popup; a low word of 0 shows nothing more. Skill 8 shows its tool.
TEST_F(WorkSkillPopup, TheCardAndToolSkillsShowWhatTheyBrought) {
  struct Case {
    int skill, value;
    std::vector<ShownToolEffect> shown;
  };
  const Case cases[] = {
      {7, (2 << 16) | 5, {{5, 2, 0, 1}}},
      {7, 2 << 16, {}},
      {8, 4, {{4, 0, 1, 1}}},
  };
  for (const Case& c : cases) {
    ShownToolEffects().clear();
    int value = c.value;
    Run([&] { return ShowWorkSkillEffect(c.skill, &value, kWork, true, true); });
    EXPECT_EQ(ShownToolEffects(), c.shown) << c.skill << " " << c.value;
  }
}

// The opponents' skills: character 13 shows "Sblc01.tgl" for variant 68 and
// "Sblc02.tgl" otherwise; character 12 has no picture, only its portrait. The popup
// closes by itself with -1.
TEST_F(WorkSkillPopup, TheOpponentsSkillPictures) {
  struct Case {
    int character, variant;
    bool loaded;
    COLORREF colour;
  };
  const Case cases[] = {
      {13, 68, true, fixtures::kBossSkillColour1},
      {13, 1, true, fixtures::kBossSkillColour2},
      {12, 68, false, 0},
      {0, 0, true, fixtures::kFightSkillColour},
  };
  for (const Case& c : cases) {
    bool loaded = false, portrait = false;
    std::uint16_t pixel = 0;
    const auto [result, frames] = Run([&] { return PlayFightSkillAnimation(c.character, c.variant); },
                                      [&](int n) {
                                        C_Common_WorkSkill_UI_1* p = Top();
                                        if (!p || n != 60 || p->Children().size() != 2) return;
                                        const C_BaseWnd* picture = p->Children()[0];
                                        loaded = picture->m_bCreated != 0;
                                        portrait = p->Children()[1]->m_bCreated != 0;
                                        pixel = Pixel(picture->GetX() + 30, picture->GetY() + 30);
                                      });
    EXPECT_EQ(result, -1);
    EXPECT_NEAR(frames * 10, 3400, 60);
    EXPECT_EQ(loaded, c.loaded) << c.character;
    EXPECT_TRUE(portrait) << c.character;
    if (c.loaded) EXPECT_TRUE(Near(pixel, c.colour)) << c.character << " " << c.variant << ": " << pixel;
  }
}

// A skill, work or character outside its table: -1 at once, no popup.
TEST_F(WorkSkillPopup, OutsideTheTablesThereIsNoPopup) {
  int value = 1;
  const int skills = static_cast<int>(g_ZR5Data.m_apWorkSkill.size());
  const int works = static_cast<int>(g_ZR5Data.m_apWork.size());
  const int characters = static_cast<int>(g_ZR5Data.m_apNpcInfor.size());
  const std::function<int()> calls[] = {
      [&] { return ShowWorkSkillEffect(-1, &value, kWork, false, true); },
      [&] { return ShowWorkSkillEffect(skills, &value, kWork, false, true); },
      [&] { return ShowWorkSkillEffect(5, &value, -1, false, true); },
      [&] { return ShowWorkSkillEffect(5, &value, works, false, true); },
      [&] { return PlayFightSkillAnimation(-1, 0); },
      [&] { return PlayFightSkillAnimation(characters, 0); },
  };
  for (const auto& call : calls) {
    const auto [result, frames] = Run(call);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(frames, 0);
  }
  // A skill without a picture.
  g_ZR5Data.m_apWorkSkill[5]->m_strExtra.clear();
  EXPECT_EQ(Run([&] { return ShowWorkSkillEffect(5, &value, kWork, false, true); }).second, 0);
  EXPECT_TRUE(WorkSkillEffectCalls().empty());
}

}  // namespace
