// The game's message box: where it puts itself and its buttons, how each type
// answers scripted clicks and keys in a modal run, and its drawing.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/WidgetWorld.h"
#include "platform/KeyCodes.h"
#include "ui/DXMessageBox.h"

namespace {

constexpr const char* kBackground = "uidata/pvd/modulate_card/dialog_ui/ditu.bmp";
constexpr COLORREF kBoxColour = RGB(40, 60, 200);

using Script = std::map<int, std::function<void()>>;

class MessageBox : public widgettest::WidgetWorld {
 protected:
  MessageBox() {
    // The corner pixel is the box's transparent colour.
    std::vector<COLORREF> pixels(300 * 150, kBoxColour);
    pixels[0] = RGB(255, 0, 255);
    folder.Write(kBackground, fixtures::BmpDirect(300, 150, 24, pixels));
    Plain("uidata/pvd/modulate_card/dialog_ui/yinying.bmp", 8, 150, RGB(0, 0, 0));
    folder.Write("UIData/pvd/comm_dialog/kuang_s.tgl", fixtures::Tgl(fixtures::TglFromPictures({Filled(16, 16)})));
    // Four state strips of 15 pixels, 90 pixels wide.
    folder.Write("uidata/pvd/modulate_card/dialog_ui/icon-queding.tgl",
                 fixtures::Tgl(fixtures::TglFromPictures({Filled(90, 60)})));
    folder.Write("uidata/pvd/modulate_card/dialog_ui/icon-quxiao.tgl",
                 fixtures::Tgl(fixtures::TglFromPictures({Filled(90, 60)})));
  }
  ~MessageBox() override { C_DXButton::m_pHotButton = nullptr; }

  static fixtures::ArgbPicture Filled(int w, int h) { return fixtures::ArgbPicture::Filled(w, h, 0xFF20A020); }

  // A run that nothing ends gives -1 after 40 frames.
  int Run(CDXMessageBox& box, const std::map<int, std::function<void()>>& script) { return RunModal(box, script, 40); }
};

TEST_F(MessageBox, PlacesItselfItsButtonsAndItsText) {
  CDXMessageBox box;
  ASSERT_TRUE(box.CreateBox(3, nullptr, -1, 0, "hello", CDXMessageBox::TYPE_OK));
  EXPECT_FALSE(box.IsVisible()) << "hidden until it runs";
  EXPECT_EQ(box.GetX(), 250);  // centred on the screen
  EXPECT_EQ(box.GetY(), 225);
  EXPECT_EQ(*box.GetRect(), g_rcScreen) << "every click reaches the box";
  EXPECT_EQ(box.GetInnerRect(), (RECT{257, 232, 543, 368}));
  EXPECT_EQ(box.GetText().GetX(), 275);
  EXPECT_EQ(box.GetText().GetY(), 245);
  EXPECT_EQ(box.GetText().GetSize().cx, 250);
  EXPECT_EQ(box.GetText().GetSize().cy, 85);
  EXPECT_EQ(box.GetShadow().GetX(), 244);
  EXPECT_EQ(box.GetFrame().GetX(), 250);
  ASSERT_EQ(box.GetControlCount(), 1);
  EXPECT_EQ(box.GetOKPos().x, 105);  // (300 - 90) / 2
  auto* ok = dynamic_cast<C_DXButton*>(box.GetAddedControl(0));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->GetID(), 6);
  EXPECT_EQ(ok->GetX(), 355);
  EXPECT_EQ(ok->GetY(), 327);

  // On an owner: centred on it; an owner without a size lends the screen's size.
  C_BaseWnd owner;
  owner.MoveTo(100, 100, FALSE);
  owner.SetSize(400, 200);
  ASSERT_TRUE(box.CreateBox(3, &owner, 0, 0, "again", CDXMessageBox::TYPE_OKCANCEL));
  EXPECT_EQ(box.GetX(), 150);
  EXPECT_EQ(box.GetY(), 125);
  ASSERT_EQ(box.GetControlCount(), 2) << "only the buttons of the second creation";
  // The OK position keeps the x that centring the single button gave it.
  EXPECT_EQ(box.GetAddedControl(0)->GetX(), 255);
  EXPECT_EQ(box.GetAddedControl(1)->GetX(), 319);
  EXPECT_EQ(box.GetAddedControl(1)->GetID(), 7);
  owner.SetSize(0, 0);
  box.SetNotifyWnd(&owner);
  EXPECT_EQ(box.GetX(), 350);
  EXPECT_EQ(box.GetY(), 325);
  EXPECT_EQ(box.GetAddedControl(0)->GetX(), 455) << "the buttons go with the box";

  // MoveBox keeps a place where the box fits and centres it where it does not.
  EXPECT_TRUE(box.MoveBox(10, 20));
  EXPECT_EQ(box.GetX(), 10);
  EXPECT_TRUE(box.MoveBox(600, 20));
  EXPECT_EQ(box.GetX(), 250);
  EXPECT_EQ(box.GetY(), 225);

  ASSERT_TRUE(box.CreateBox(3, nullptr, 0, 0, "no button", CDXMessageBox::TYPE_ANYINPUT));
  EXPECT_EQ(box.GetControlCount(), 0);
  EXPECT_EQ(box.GetText().GetSize().cy, 110);
}

TEST_F(MessageBox, WithoutItsPictureItIsNotMade) {
  CDXMessageBox box;
  folder.Write(kBackground, std::string("not a picture"));
  EXPECT_FALSE(box.CreateBox(1, nullptr, 0, 0, "text", CDXMessageBox::TYPE_OK));
  EXPECT_EQ(box.GetControlCount(), 0);
}

// Each type's answer to clicks and keys, through the input devices and the frame.
TEST_F(MessageBox, AnswersScriptedClicksAndKeys) {
  auto key = [&](int scanCode, bool release = true) {
    Script s{{2, [=, this] { devices.PressKey(scanCode); }}};
    if (release) s[5] = [=, this] { devices.ReleaseKey(scanCode); };
    return s;
  };
  auto click = [&](int x, int y, int button = 0) {
    return Script{{2, [=, this] { devices.Move(x, y); }},
                  {5, [=, this] { devices.Press(button); }},
                  {8, [=, this] { devices.Release(button); }}};
  };
  auto press = [&](int button) { return Script{{2, [=, this] { devices.Press(button); }}}; };
  // Boxes centred on the screen at (250, 225): OK at (355, 327) alone, else OK at
  // (330, 327) and Cancel at (419, 327); each button 90 by 15.
  struct Case {
    const char* what;
    int type;
    Script script;
    int result;
  };
  const Case cases[] = {
      {"OK clicked", 0, click(400, 333), 6},
      {"Enter", 0, key(DIK_RETURN), 6},
      {"Esc", 0, key(DIK_ESCAPE), 6},
      {"keypad Enter", 0, key(DIK_NUMPADENTER), 6},
      {"another key", 0, key(DIK_SPACE), -1},
      {"a click beside the button", 0, click(300, 260), -1},
      {"OK of two", 4, click(340, 333), 6},
      {"Cancel", 4, click(430, 333), 7},
      {"Esc as Cancel", 4, key(DIK_ESCAPE, false), 7},
      {"right click", 4, click(300, 260, 1), 7},
      {"Enter does nothing", 4, key(DIK_RETURN), -1},
      {"Esc pressed", 7, key(DIK_ESCAPE, false), 6},
      {"keypad Enter pressed", 7, key(DIK_NUMPADENTER, false), 6},
      {"another key pressed alone", 7, key(DIK_SPACE, false), -1},
      {"another key released", 7, key(DIK_SPACE), 6},
      {"left press", 7, press(0), 6},
      {"right press alone", 7, press(1), -1},
      {"right release", 7, click(10, 10, 1), 6},
      {"other types end only by their owner", 2, click(10, 10), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDXMessageBox box;
    ASSERT_TRUE(box.CreateBox(1, nullptr, 0, 0, "question", c.type));
    EXPECT_EQ(Run(box, c.script), c.result);
    EXPECT_FALSE(box.IsVisible());
    // Every record reaches the windows in a poll of its own: a frame for each release.
    for (int k : {DIK_ESCAPE, DIK_SPACE, DIK_NUMPADENTER}) {
      devices.ReleaseKey(k);
      Frame();
    }
    devices.Release(0);
    devices.Release(1);
    devices.Move(0, 0);
    Settle();
  }
}

// A box ends only on a key or click given while it is shown. What was given before
// it opened (the main thread busy meanwhile, the records waiting in the devices) is
// dropped; a key or button held as it opened is held on, its release not the box's.
// What is given once the box shows answers it as ever.
TEST_F(MessageBox, EndsOnlyOnInputGivenWhileItShows) {
  using Steps = std::function<void()>;
  auto keyGiven = [this](int scanCode) {
    return [=, this] {
      devices.PressKey(scanCode);
      devices.ReleaseKey(scanCode);
    };
  };
  auto clickGiven = [this](int x, int y, int button) {
    return [=, this] {
      devices.Move(x, y);
      devices.Press(button);
      devices.Release(button);
    };
  };
  struct Case {
    const char* what;
    int type;
    Steps before;   // given before the run, left in the devices, or read by earlier frames
    Steps shown;    // given in the run's second frame, before the box has shown
    Script after;   // given from the ninth frame of the run, once the box has shown
    int result;
  };
  auto laterKey = [this](int scanCode) {
    return Script{{9, [=, this] { devices.PressKey(scanCode); }}, {12, [=, this] { devices.ReleaseKey(scanCode); }}};
  };
  auto laterClick = [this](int x, int y, int button) {
    return Script{{9, [=, this] { devices.Move(x, y); }},
                  {12, [=, this] { devices.Press(button); }},
                  {15, [=, this] { devices.Release(button); }}};
  };
  const Steps none = [] {};
  const Case cases[] = {
      {"a queued Enter", CDXMessageBox::TYPE_ANYINPUT, keyGiven(DIK_RETURN), none, laterKey(DIK_SPACE), 6},
      {"a queued click", CDXMessageBox::TYPE_ANYINPUT, clickGiven(400, 300, 0), none, laterKey(DIK_SPACE), 6},
      {"a queued right click", CDXMessageBox::TYPE_OKCANCEL, clickGiven(400, 300, 1), none, laterClick(340, 333, 0), 6},
      {"a queued Enter on OK", CDXMessageBox::TYPE_OK, keyGiven(DIK_RETURN), none, laterKey(DIK_RETURN), 6},
      {"a key pressed before, released while it shows", CDXMessageBox::TYPE_ANYINPUT,
       [this] { devices.PressKey(DIK_SPACE); }, [this] { devices.ReleaseKey(DIK_SPACE); }, laterClick(20, 20, 0), 6},
      {"a key held from an earlier frame, released while it shows", CDXMessageBox::TYPE_ANYINPUT,
       [this] {
         devices.PressKey(DIK_SPACE);
         Settle();
       },
       [this] { devices.ReleaseKey(DIK_SPACE); }, laterClick(20, 20, 0), 6},
      {"a right button held before, released while it shows", CDXMessageBox::TYPE_OKCANCEL,
       [this] {
         devices.Press(1);
         Settle();
       },
       [this] { devices.Release(1); }, laterClick(340, 333, 0), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDXMessageBox box;
    ASSERT_TRUE(box.CreateBox(1, nullptr, 0, 0, "The other player is gone", c.type));
    c.before();
    bool shownBeforeAnswer = false;
    Script script = c.after;
    script[1] = c.shown;
    script[8] = [&] { shownBeforeAnswer = box.IsVisible() && ShowsText(box.GetText()); };
    const int start = driver.FramesRun();
    EXPECT_EQ(Run(box, script), c.result);
    EXPECT_TRUE(shownBeforeAnswer) << "the box was on the screen, its text read, until the answer came";
    EXPECT_GT(driver.FramesRun() - start, 9) << "ended by what was given once it showed";
    devices.Move(0, 0);
    Settle();
  }
}

// Alone on the stack, the box clears what lies around it; its picture and buttons
// show while it runs.
TEST_F(MessageBox, DrawsOverBlackWhenAlone) {
  g_DialogList.m_List.clear();
  CDXMessageBox box;
  ASSERT_TRUE(box.CreateBox(1, nullptr, 0, 0, "hello", CDXMessageBox::TYPE_OK));
  plat::Fill(driver.BackBuffer(), nullptr, 0x1234);
  std::uint16_t outside = 0, inside = 0, button = 0;
  Run(box, {{3, [&] { AddDirtyRect(nullptr); }},
            {5, [&] {
               outside = Pixel(100, 100);
               inside = Pixel(262, 300);
               button = Pixel(400, 333);
               box.EndDialog(6);
             }}});
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(inside, ColorTo16(kBoxColour));
  EXPECT_NE(button, ColorTo16(kBoxColour)) << "the OK button over the picture";
  EXPECT_NE(button, 0);
}

}  // namespace
