// The picture-and-text panel: closing with and without buttons, the card at its
// level code, and the blended picture under the other items.
#include <gtest/gtest.h>

#include "support/PopupWorld.h"
#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "screens/common/GameHeadBase.h"

namespace {

constexpr const char* kPicture = "uidata\\pvd\\head_panel\\picture.bmp";
constexpr const char* kShade = "uidata\\pvd\\head_panel\\shade.bmp";

class HeadPanel : public screentest::PopupWorld {
 protected:
  // A panel of one picture and one text, or with the buttons 100 and 101.
  void Build(CS_Game_Head_Base& panel, bool buttons) {
    ASSERT_EQ(panel.Create(0, &screen, 0, 0), 1);
    panel.AddBitmap(kPicture, 300, 200, 0, 0, 0, nullptr);
    panel.AddText("done", 200, 16, 300, 280);
    panel.SetTextColor(RGB(255, 255, 255));
    if (buttons) {
      EXPECT_EQ(panel.AddButton(100, nullptr, 300, 320, "uidata\\pvd\\head_panel\\ok.bmp", 0, 0, FALSE, FALSE), 0);
      EXPECT_EQ(panel.AddButton(101, nullptr, 400, 320, "uidata\\pvd\\head_panel\\no.bmp", 0, 0, FALSE, FALSE), 1);
    }
  }
  std::function<void(int)> ClickAt(POINT p, int at) {
    return [this, p, at](int n) {
      if (n == at) devices.Move(p.x, p.y);
      if (n == at + 1) devices.Press();
      if (n == at + 2) devices.Release();
    };
  }
  std::function<void(int)> KeyAt(int at) {
    return [this, at](int n) {
      if (n == at) devices.PressKey(0x39);
      if (n == at + 1) devices.ReleaseKey(0x39);
    };
  }
};

TEST_F(HeadPanel, WithoutButtonsTheFirstClickOrKeyEndsItWithZero) {
  for (int byKey : {0, 1}) {
    CS_Game_Head_Base panel;
    Build(panel, false);
    const auto [result, frames] =
        Run([&] { return panel.DoModal(); }, byKey ? KeyAt(3) : ClickAt(POINT{20, 580}, 3));
    EXPECT_EQ(result, 0) << byKey;
    EXPECT_LT(frames, 12) << byKey;
  }
}

// Clicks beside the buttons and keys do nothing; the button pressed is the answer.
TEST_F(HeadPanel, WithButtonsOnlyAButtonEndsIt) {
  for (int id : {100, 101}) {
    CS_Game_Head_Base panel;
    Build(panel, true);
    const POINT button{id == 100 ? 330 : 430, 335};
    const auto step = [&](int n) {
      ClickAt(POINT{20, 580}, 3)(n);
      KeyAt(10)(n);
      ClickAt(button, 60)(n);
    };
    const auto [result, frames] = Run([&] { return panel.DoModal(); }, step);
    EXPECT_EQ(result, id);
    EXPECT_GE(frames, 60) << "nothing before the button";
  }
}

TEST_F(HeadPanel, ACardShowsAtTheStageAndLevelOfItsCode) {
  struct Case {
    int code, stage, level;
  };
  // The classic rule keeps the stage and level as set.
  const BOOL savedRule = g_ZR5Data.m_bNewCardRule;
  g_ZR5Data.m_bNewCardRule = FALSE;
  for (const Case& c : {Case{296, 2, 98}, Case{99, 1, 0}, Case{5, 0, 5}}) {
    CS_Game_Head_Base panel;
    ASSERT_EQ(panel.Create(0, &screen, 0, 0), 1);
    panel.AddCard(5, c.code, 100, 100);  // a card of three stages
    ASSERT_TRUE(panel.HasItems());
    auto* picture = dynamic_cast<CCardBitmap*>(panel.Items().back());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetCard(), nullptr);
    EXPECT_EQ(picture->GetCard()->GetCardIndex(), 5);
    EXPECT_EQ(picture->GetCard()->GetStage(), c.stage) << c.code;
    EXPECT_EQ(picture->GetCard()->GetLevel(), c.level) << c.code;
  }
  g_ZR5Data.m_bNewCardRule = savedRule;
}

// The blended picture lies under every other item; a blended picture that is not
// among the items is not drawn.
TEST_F(HeadPanel, TheBlendedPictureIsDrawnUnderTheOthers) {
  CS_Game_Head_Base panel;
  ASSERT_EQ(panel.Create(0, &screen, 0, 0), 1);
  panel.AddBitmap(kPicture, 300, 200, 0, 0, 0, nullptr);
  panel.AddBitmapAlpha(kShade, 350, 200, 0, 0, 0, 16, nullptr);
  std::uint16_t overlap = 0, shadeOnly = 0;
  int blended = -2;
  Run([&] { return panel.DoModal(); },
      [&](int n) {
        if (n == 5) {
          overlap = Pixel(370, 230);    // both: the plain picture on top
          shadeOnly = Pixel(430, 230);  // the shade alone
          blended = panel.GetBlendedIndex();
        }
        KeyAt(6)(n);
      });
  EXPECT_EQ(blended, 1);
  EXPECT_TRUE(Near(overlap, fixtures::kPanelPictureColour)) << overlap;
  EXPECT_FALSE(Near(shadeOnly, fixtures::kPanelPictureColour)) << shadeOnly;
  EXPECT_NE(shadeOnly, widgettest::Screen::kBack);
}

}  // namespace
