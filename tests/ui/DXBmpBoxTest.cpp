// The bitmap box: a picture centred on the screen that ends its modal run after its
// show time, on a key press or on a left click.
#include <gtest/gtest.h>

#include "support/WidgetWorld.h"
#include "platform/KeyCodes.h"
#include "ui/DXBmpBox.h"

namespace {

class BmpBox : public widgettest::WidgetWorld {
 protected:
  // The corner pixel is the picture's transparent colour.
  BmpBox() {
    std::vector<COLORREF> pixels(200 * 100, RGB(200, 40, 40));
    pixels[0] = RGB(255, 0, 255);
    folder.Write("pic/note.bmp", fixtures::BmpDirect(200, 100, 24, pixels));
  }
};

TEST_F(BmpBox, CentresThePictureOnTheScreen) {
  CDXBmpBox box;
  ASSERT_TRUE(box.CreateFromFile(5, &owner, 10, 10, "pic\\note.bmp"));
  EXPECT_EQ(box.GetX(), 300);
  EXPECT_EQ(box.GetY(), 250);
  EXPECT_EQ(box.GetSize().cx, 200);
  EXPECT_EQ(box.GetSize().cy, 100);
  EXPECT_EQ(box.GetPicture().GetX(), 300);
  EXPECT_FALSE(box.GetPicture().IsVisible()) << "hidden until the run";

  Plain("pic/large.bmp", 1000, 700, RGB(1, 2, 3));
  CDXBmpBox large;
  ASSERT_TRUE(large.CreateFromFile(5, &owner, 0, 0, "pic\\large.bmp"));
  EXPECT_EQ(large.GetX(), -100);
  EXPECT_EQ(large.GetY(), -50);
}

// More than the show time must pass: with 500 ms frames the third ends it.
TEST_F(BmpBox, EndsOnceMoreThanItsShowTimeHasPassed) {
  CDXBmpBox box;
  ASSERT_TRUE(box.CreateFromFile(5, &owner, 0, 0, "pic\\note.bmp"));
  box.OnActivate();
  int ms = 500;
  box.Update(&ms);
  box.Update(&ms);
  EXPECT_FALSE(box.m_bEndModal) << "1000 ms is not above the show time";
  box.Update(&ms);
  EXPECT_TRUE(box.m_bEndModal);
  EXPECT_EQ(box.m_nResult, 1);
}

TEST_F(BmpBox, AModalRunShowsThePictureAndEndsByTimeKeyOrClick) {
  struct Case {
    const char* what;
    std::function<void(support::InputDriver&)> input;  // at the run's first frame
    int maxFrames;                                     // the run is over within them
  };
  const Case cases[] = {
      {"time", [](support::InputDriver&) {}, 40},
      {"key", [](support::InputDriver& d) { d.PressKey(DIK_SPACE); }, 4},
      {"click", [](support::InputDriver& d) { d.Click(20, 20); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDXBmpBox box;
    ASSERT_TRUE(box.CreateFromFile(5, &owner, 0, 0, "pic\\note.bmp"));
    box.SetShowTime(c.maxFrames == 40 ? 200 : 60000);
    const int start = driver.FramesRun();
    std::uint16_t shown = 0;
    EXPECT_EQ(RunModal(box,
                       {{0, [&] { c.input(devices); }},
                        {1, [] { AddDirtyRect(nullptr); }},
                        {2, [&] { shown = Pixel(400, 300); }}},
                       200),
              1);
    EXPECT_LE(driver.FramesRun() - start, c.maxFrames);
    if (c.maxFrames == 40) {
      EXPECT_GE(driver.FramesRun() - start, 10) << "200 ms of 10 ms frames";
      EXPECT_EQ(shown, ColorTo16(RGB(200, 40, 40)));
    }
    devices.ReleaseKey(DIK_SPACE);
    Settle();
  }
}

}  // namespace
