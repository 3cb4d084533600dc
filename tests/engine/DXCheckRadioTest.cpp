// Check boxes, radio buttons, the radio group and the stretched bitmap.
#include <gtest/gtest.h>

#include "support/WidgetWorld.h"
#include "engine/DXCheckRadio.h"
#include "engine/DXStretchBitmap.h"

namespace {

using widgettest::Note;

constexpr COLORREF kOff = 0x202080, kOn = 0x20C020;

class CheckRadio : public widgettest::WidgetWorld {
 protected:
  CheckRadio() { StripPicture("pic/check.bmp", 12, 12, {kOff, kOn}); }
  std::vector<LPARAM> Clicks() {
    std::vector<LPARAM> out;
    for (const Note& n : owner.Take(MSG_CHECKRADIO_CLICK)) out.push_back(n.l);
    return out;
  }
  std::uint16_t Shown(int x, int y) {
    AddDirtyRect(nullptr);
    Frame();
    return Pixel(x, y);
  }
};

// A check box toggles and reports each click; a radio button only turns on. The
// picture shows the strip of the state, wherever the box is moved.
TEST_F(CheckRadio, CheckStyleTogglesAndRadioStyleOnlyTurnsOn) {
  C_DXCheckRadio check, radio;
  ASSERT_TRUE(check.Create(5, &owner, 100, 100, "pic\\check.bmp", "Sound", 120, 12, TRUE));
  ASSERT_TRUE(radio.Create(6, &owner, 100, 200, "pic\\check.bmp", "Music", 120, 12, FALSE));
  screen.AddChild(&check, FALSE);
  screen.AddChild(&radio, FALSE);
  EXPECT_EQ(Shown(105, 105), ColorTo16(kOff));
  for (int i = 0; i < 3; ++i) Click(105, 105);
  EXPECT_EQ(Clicks(), (std::vector<LPARAM>{1, 0, 1}));
  EXPECT_EQ(Shown(105, 105), ColorTo16(kOn));
  for (int i = 0; i < 2; ++i) Click(105, 205);
  EXPECT_EQ(Clicks(), (std::vector<LPARAM>{1})) << "a checked radio button ignores further clicks";
  EXPECT_EQ(radio.GetCheck(), 1);

  screen.MoveTo(30, 40, TRUE);  // the container moves its children, pictures and all
  EXPECT_EQ(Shown(135, 145), ColorTo16(kOn));
  EXPECT_EQ(check.GetCaption().GetX(), 100 + 30 + 12 + 5);

  radio.Disable(TRUE);
  radio.SetCheck(0);
  Click(135, 245);
  EXPECT_TRUE(Clicks().empty()) << "a disabled box swallows the click";
  EXPECT_EQ(radio.GetCheck(), 0);
}

// Height 0: the caption takes half the picture's height, but nothing can be clicked.
TEST_F(CheckRadio, ABoxOfHeightZeroHasNoHitRectangle) {
  C_DXCheckRadio box;
  ASSERT_TRUE(box.Create(1, &owner, 100, 100, "pic\\check.bmp", "Sound", 120, 0, TRUE));
  EXPECT_EQ(box.GetCaption().GetSize().cy, 12);
  EXPECT_TRUE(IsRectEmpty(&box.GetHitRect()));
  screen.AddChild(&box, FALSE);
  Click(105, 105);
  EXPECT_TRUE(Clicks().empty());
}

// A group at (100, 50) places its items 20 pixels apart, keeps one selected and
// reports the selection with 1334.
TEST_F(CheckRadio, TheGroupKeepsOneItemSelected) {
  C_DXRadioGroup group;
  group.Create(8, &owner, 100, 50);
  group.SetItemSize(80, 12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(group.AddItem("pic\\check.bmp"), i + 1);
  EXPECT_EQ(group.GetItem(0)->GetY(), 50);
  EXPECT_EQ(group.GetItem(1)->GetY(), 70);
  EXPECT_EQ(group.GetItem(2)->GetY(), 90);
  screen.AddChild(&group, FALSE);

  auto selections = [&] {
    std::vector<LPARAM> out;
    for (const Note& n : owner.Take(MSG_RADIOGROUP_SELECT)) {
      EXPECT_EQ(n.w, 8u);
      out.push_back(n.l);
    }
    return out;
  };
  Click(105, 95);
  Click(105, 55);
  Click(105, 55);
  EXPECT_EQ(selections(), (std::vector<LPARAM>{2, 0}));
  EXPECT_EQ(group.GetItem(2)->GetCheck(), 0);
  EXPECT_EQ(group.GetItem(0)->GetCheck(), 1);

  group.SetSel(7);
  EXPECT_EQ(selections(), (std::vector<LPARAM>{-1})) << "an index past the items selects none";
  EXPECT_EQ(group.GetItem(0)->GetCheck(), 0);
  group.SetSel(-1);
  EXPECT_TRUE(selections().empty()) << "nothing selected already";
  group.SetSel(1);
  EXPECT_EQ(selections(), (std::vector<LPARAM>{1}));
  EXPECT_TRUE(owner.Take(MSG_CHECKRADIO_CLICK).empty()) << "the items report to the group only";
}

// A 64 x 32 picture stretched to 128 x 16 with its key at pixel (10, 10) keys on
// the pixel that became (20, 5).
TEST_F(CheckRadio, AStretchedBitmapScalesItsColourKey) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) pixels.push_back(RGB(y * 8, x * 4, 0x40));  // each pixel its own 5-6-5 colour
  folder.Write("pic/wide.bmp", fixtures::BmpDirect(64, 32, 24, pixels));
  for (bool keyFirst : {true, false}) {
    SCOPED_TRACE(keyFirst);
    C_DXStretchBitmap bmp(SIZE{128, 16});
    if (keyFirst) bmp.SetColorKey(10, 10, TRUE);
    ASSERT_TRUE(bmp.Create("pic\\wide.bmp", 0, 0, FALSE));
    if (!keyFirst) {
      EXPECT_TRUE(bmp.SetColorKey(10, 10, TRUE));
    }
    EXPECT_EQ(bmp.GetLoadedSize().cx, 64);
    EXPECT_EQ(bmp.GetSize().cx, 128);
    EXPECT_EQ(bmp.GetSize().cy, 16);
    POINT scaled{20, 5}, beside{22, 5};
    EXPECT_EQ(bmp.GetBmp()->GetColorKey16(), bmp.GetBmp()->GetPixelAt(&scaled));
    EXPECT_TRUE(bmp.IsTransparentAt(scaled));
    EXPECT_FALSE(bmp.IsTransparentAt(beside));
  }
}

}  // namespace
