// The picture button through the headless frame: its state strips on the screen,
// clicks and drags, the shared hot button, hover reports, hot keys, auto-repeat,
// sounds and callbacks.
#include <gtest/gtest.h>

#include <thread>

#include "support/WidgetWorld.h"
#include "engine/DXButton.h"
#include "engine/DXSound.h"
#include "engine/InputSeam.h"
#include "fixtures/WavWriter.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Presenter.h"

namespace {

using widgettest::Note;

constexpr COLORREF kNormal = 0x0000FF, kHover = 0x00FF00, kPressed = 0xFF0000, kDisabled = 0x808080;

class Button : public widgettest::WidgetWorld {
 protected:
  Button() { StripPicture("pic/btn.bmp", 40, 15, {kNormal, kHover, kPressed, kDisabled}); }
  ~Button() override { C_DXButton::m_pHotButton = nullptr; }

  // A button on the screen at (x, y) that reports to the owner.
  void Make(C_DXButton& b, int id, int x, int y, BOOL bCheckStyle = FALSE) {
    ASSERT_TRUE(b.CreateButton(id, &owner, x, y, "pic\\btn.bmp", bCheckStyle));
    screen.AddChild(&b, FALSE);
  }
  // What the screen shows in the middle of the button after a full repaint.
  std::uint16_t Shown(C_DXButton& b) {
    AddDirtyRect(nullptr);
    Frame();
    return Pixel(b.GetX() + 20, b.GetY() + 7);
  }
  std::vector<Note> Commands() { return owner.Take(WM_COMMAND); }
  // The button the pointer rests on (1 at (100, 100), reporting its hover) and another
  // (2 at (200, 100)), the resting one first in the screen or not; the pointer comes
  // to rest from outside both, and what was reported so far is dropped.
  void RestOnOneOfTwo(C_DXButton& resting, C_DXButton& other, bool restingFirst, BOOL otherCheckStyle = FALSE) {
    MoveTo(400, 400);
    if (restingFirst) {
      Make(resting, 1, 100, 100);
      Make(other, 2, 200, 100, otherCheckStyle);
    } else {
      Make(other, 2, 200, 100, otherCheckStyle);
      Make(resting, 1, 100, 100);
    }
    resting.SetHoverNotify(TRUE);
    MoveTo(110, 105);
    ASSERT_EQ(C_DXButton::m_pHotButton, &resting);
    owner.notes.clear();
  }
};

// A 60-pixel picture makes a 15-pixel button; each state shows its own band, and
// pressing, leaving with the button held and releasing elsewhere clicks nothing.
TEST_F(Button, StatesShowTheirStripsAndADragOffClicksNothing) {
  C_DXButton b;
  Make(b, 7, 100, 100);
  EXPECT_EQ(b.GetSize().cy, 15);
  EXPECT_EQ(b.GetStrip(2), (RECT{0, 30, 40, 45}));
  EXPECT_EQ(*b.GetRect(), (RECT{100, 100, 140, 115}));
  EXPECT_EQ(Shown(b), ColorTo16(kNormal));

  MoveTo(120, 105);
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_HOVER);
  EXPECT_EQ(C_DXButton::m_pHotButton, &b);
  EXPECT_EQ(Shown(b), ColorTo16(kHover));

  Press(120, 105);
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_PRESSED);
  EXPECT_EQ(Shown(b), ColorTo16(kPressed));
  MoveTo(300, 300);  // still held
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_HOVER);
  Release(300, 300);
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_NORMAL);
  EXPECT_EQ(C_DXButton::m_pHotButton, nullptr);
  EXPECT_TRUE(Commands().empty());

  b.Enable(FALSE);
  EXPECT_EQ(Shown(b), ColorTo16(kDisabled));
  Click(120, 105);
  EXPECT_TRUE(Commands().empty()) << "a disabled button takes no clicks";
  EXPECT_EQ(C_DXButton::m_pHotButton, nullptr);
}

// A click is a press and a release on the button; a check-style button toggles and
// carries its checked state in the high word.
TEST_F(Button, ClicksReportTheIdAndTheCheckedState) {
  struct Case {
    BOOL checkStyle;
    std::vector<WPARAM> words;  // of three clicks
    int stateAfter;
  };
  const Case cases[] = {
      {FALSE, {7, 7, 7}, C_DXButton::STATE_HOVER},
      {TRUE, {0x10007, 7, 0x10007}, C_DXButton::STATE_PRESSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.checkStyle);
    C_DXButton b;
    Make(b, 7, 100, 100, c.checkStyle);
    std::vector<WPARAM> words;
    for (int i = 0; i < 3; ++i) {
      Click(110, 110);
      for (const Note& n : Commands()) words.push_back(n.w);
    }
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(b.GetState(), c.stateAfter);
    MoveTo(400, 400);
    screen.RemoveChild(&b);
  }
}

// While one button is hot, a neighbour under the mouse does not react; enter and
// leave are reported with 1034 when asked for.
TEST_F(Button, OnlyTheHotButtonFollowsTheMouse) {
  C_DXButton a, b;
  Make(a, 1, 100, 100);
  Make(b, 2, 140, 100);
  a.SetHoverNotify(TRUE);
  b.SetHoverNotify(TRUE);

  MoveTo(110, 105);
  Press(110, 105);
  MoveTo(150, 105);  // over b with a held
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_NORMAL);
  EXPECT_EQ(a.GetState(), C_DXButton::STATE_HOVER);
  Release(150, 105);
  EXPECT_TRUE(Commands().empty());
  Frame();  // now nothing is hot: b takes the mouse
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_HOVER);
  MoveTo(400, 400);
  EXPECT_EQ(owner.Take(MSG_BUTTON_HOVER),
            (std::vector<Note>{{MSG_BUTTON_HOVER, 1, 1}, {MSG_BUTTON_HOVER, 2, 1}, {MSG_BUTTON_HOVER, 2, 0}}));
}

// The pointer rests on one button, then comes to another and presses there in one
// frame (a tablet, a touch screen, a remote desktop): the press counts where it
// lands, whichever of the two the screen holds first and whatever kind the pressed
// one is, and the button left behind reports that the mouse left it.
TEST_F(Button, APressThatComesWithThePointerCountsWhereItLands) {
  struct Case {
    const char* what;
    bool restingFirst;  // the button the pointer rested on comes first in the screen
    BOOL checkStyle;    // of the button pressed
    bool quick;         // the release reaches the same poll too
  };
  const Case cases[] = {
      {"push button after", true, FALSE, false},
      {"push button before", false, FALSE, false},
      {"check button", true, TRUE, false},
      {"push button, press and release at once", false, FALSE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C_DXButton resting, pressed;
    ASSERT_NO_FATAL_FAILURE(RestOnOneOfTwo(resting, pressed, c.restingFirst, c.checkStyle));

    devices.Move(210, 105);
    devices.Press();
    if (c.quick) devices.Release();
    Settle();
    if (!c.quick) devices.Release();
    Settle();
    EXPECT_EQ(Commands(), (std::vector<Note>{{WM_COMMAND, (c.checkStyle ? 1u << 16 : 0u) | 2u, 0}}));
    EXPECT_EQ(owner.Take(MSG_BUTTON_HOVER), (std::vector<Note>{{MSG_BUTTON_HOVER, 1, 0}}));
    EXPECT_EQ(resting.GetState(), C_DXButton::STATE_NORMAL);
    EXPECT_EQ(C_DXButton::m_pHotButton, &pressed);
    screen.RemoveChild(&resting);
    screen.RemoveChild(&pressed);
  }
}

// A press on the button the pointer rests on, where it rested or where the pointer
// comes with it, keeps that button: it takes the press and clicks, and reports no
// leave, whichever of the screen's buttons is asked about the mouse first.
TEST_F(Button, APressOnTheHoveredButtonKeepsIt) {
  struct Case {
    const char* what;
    bool hoveredFirst;  // the hovered button comes first in the screen
    POINT press;        // where the press lands on it
  };
  const Case cases[] = {
      {"where it rested, after another", false, {110, 105}},
      {"where it rested, before another", true, {110, 105}},
      {"elsewhere on it, after another", false, {130, 112}},
      {"elsewhere on it, before another", true, {130, 112}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C_DXButton hovered, other;
    other.SetHoverNotify(TRUE);
    ASSERT_NO_FATAL_FAILURE(RestOnOneOfTwo(hovered, other, c.hoveredFirst));

    devices.Move(c.press.x, c.press.y);
    devices.Press();
    Settle();
    EXPECT_EQ(hovered.GetState(), C_DXButton::STATE_PRESSED);
    Release(c.press.x, c.press.y);
    EXPECT_EQ(Commands(), (std::vector<Note>{{WM_COMMAND, 1, 0}}));
    EXPECT_EQ(owner.Take(MSG_BUTTON_HOVER), std::vector<Note>{}) << "no leave, nor a second enter";
    EXPECT_EQ(C_DXButton::m_pHotButton, &hovered);
    EXPECT_EQ(hovered.GetState(), C_DXButton::STATE_HOVER);
    screen.RemoveChild(&hovered);
    screen.RemoveChild(&other);
  }
}

// A poll whose mouse event is a double click that also holds a press elsewhere:
// the windows take it as the double click, so the press lands nowhere.
class DoubleClickWithAPress : public C_InputSeam {
 public:
  explicit DoubleClickWithAPress(POINT at) : m_at(at) {}
  BOOL IsDblClick() override { return TRUE; }
  BOOL IsLButtonDownEvent() override { return TRUE; }
  BOOL IsLButtonUpEvent() override { return FALSE; }
  BOOL IsRButtonDownEvent() override { return FALSE; }
  BOOL IsRButtonUpEvent() override { return FALSE; }
  POINT GetCursorPos() override { return m_at; }
  int GetKeyEvent(UINT*, UINT*) override { return 0; }
  BOOL IsKeyDown(int) override { return FALSE; }
  void PollAndTakeKey() override {}

 private:
  POINT m_at;
};

// A double click away from the button the pointer rests on is no press that lets go
// of it: that button stays hot and hovered, and reports no leave.
TEST_F(Button, ADoubleClickAwayFromTheHoveredButtonLeavesItHovered) {
  C_DXButton hovered, other;
  ASSERT_NO_FATAL_FAILURE(RestOnOneOfTwo(hovered, other, false));

  DoubleClickWithAPress poll(POINT{210, 105});
  C_InputSeam* const real = g_pInputSeam;
  g_pInputSeam = &poll;
  other.ProcessMouse();
  g_pInputSeam = real;
  EXPECT_EQ(C_DXButton::m_pHotButton, &hovered);
  EXPECT_EQ(hovered.GetState(), C_DXButton::STATE_HOVER);
  EXPECT_TRUE(hovered.IsHover());
  EXPECT_EQ(owner.Take(MSG_BUTTON_HOVER), std::vector<Note>{});
  EXPECT_EQ(other.GetState(), C_DXButton::STATE_NORMAL);
}

// With the pixel hit test on a keyed picture, the transparent part is not the button.
TEST_F(Button, TransparentPixelsAreOutsideWithThePixelHitTest) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 20; ++x) pixels.push_back(x < 10 ? 0xFF00FF : kNormal);
  folder.Write("pic/round.bmp", fixtures::BmpDirect(20, 40, 24, pixels));
  C_DXButton b;
  ASSERT_TRUE(b.CreateButton(3, &owner, 100, 100, "pic\\round.bmp", FALSE));
  screen.AddChild(&b, FALSE);
  ASSERT_TRUE(b.SetColorKey(TRUE, 0, 0));
  b.SetPixelHitTest(TRUE);
  MoveTo(105, 105);
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_NORMAL);
  MoveTo(115, 105);
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_HOVER);
}

// A hot key shows the pressed look for 200 ms, the normal look for the next 200 ms,
// then clicks; another hot key meanwhile is ignored.
TEST_F(Button, AHotKeyPressesForTwoHundredAndClicksAtFourHundred) {
  C_DXButton b;
  Make(b, 9, 100, 100);
  EXPECT_EQ(b.AddHotKey(DIK_SPACE), 1);
  EXPECT_EQ(b.AddHotKey(DIK_RETURN), 2);
  devices.PressKey(DIK_SPACE);
  Settle(50);
  ASSERT_EQ(b.GetState(), C_DXButton::STATE_PRESSED);
  std::vector<int> states;
  int clickedAt = -1;
  for (int t = 50; t <= 500; t += 50) {
    if (t == 100) {
      devices.ReleaseKey(DIK_SPACE);
      devices.PressKey(DIK_RETURN);  // ignored: a press is showing
    }
    Frame(50);
    states.push_back(b.GetState());
    if (clickedAt < 0 && !Commands().empty()) clickedAt = t;
  }
  EXPECT_EQ(states, (std::vector<int>{2, 2, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(clickedAt, 400);
  EXPECT_TRUE(Commands().empty()) << "one click only";
  EXPECT_EQ(b.RemoveHotKey(DIK_SPACE), 1);
}

// The pointer resting on one button holds the mouse, not the keys: another button's
// hot key still presses and clicks it, and the hovered one stays hovered.
TEST_F(Button, AHotKeyPressesItsButtonWhileAnotherIsHovered) {
  C_DXButton hovered, keyed;
  RestOnOneOfTwo(hovered, keyed, true);
  keyed.AddHotKey(DIK_SPACE);
  devices.PressKey(DIK_SPACE);
  Settle(50);
  EXPECT_EQ(keyed.GetState(), C_DXButton::STATE_PRESSED);
  devices.ReleaseKey(DIK_SPACE);
  Frames(10, 50);
  EXPECT_EQ(Commands(), (std::vector<Note>{{WM_COMMAND, 2, 0}}));
  EXPECT_EQ(hovered.GetState(), C_DXButton::STATE_HOVER);
  EXPECT_EQ(C_DXButton::m_pHotButton, &hovered);
}

// Held on the button with a repeat of (500, 100): a click at the press, the next
// 500 ms after the repeat is armed (the first frame after the press), then one every
// 100 ms; none at the release.
TEST_F(Button, AutoRepeatClicksWhileHeld) {
  C_DXButton b;
  Make(b, 4, 100, 100);
  b.SetAutoRepeat(500, 100);
  std::vector<DWORD> at;
  owner.onNote = [&](const Note& n) {
    if (n.msg == WM_COMMAND) at.push_back(GetTickCount());
  };
  devices.Move(110, 105);
  devices.Press();
  Settle(50);
  const DWORD pressed = GetTickCount();
  Frames(16, 50);  // 800 ms held
  Release(110, 105);
  std::vector<DWORD> after;
  for (DWORD t : at) after.push_back(t - pressed);
  EXPECT_EQ(after, (std::vector<DWORD>{0, 550, 650, 750}));
}

// A click callback replaces WM_COMMAND; enter and leave callbacks replace 1034.
TEST_F(Button, CallbacksReplaceTheNotifications) {
  struct Target {
    int clicks = 0, enters = 0, leaves = 0;
    void Click() { ++clicks; }
    void Enter() { ++enters; }
    void Leave() { ++leaves; }
  } target;
  C_DXButton b;
  Make(b, 5, 100, 100);
  b.SetHoverNotify(TRUE);
  b.SetCallback(make_callback(&target, &Target::Click));
  b.SetEnterCallback(make_callback(&target, &Target::Enter));
  b.SetLeaveCallback(make_callback(&target, &Target::Leave));
  Click(110, 105);
  MoveTo(400, 400);
  EXPECT_EQ(target.clicks, 1);
  EXPECT_EQ(target.enters, 1);
  EXPECT_EQ(target.leaves, 1);
  EXPECT_TRUE(owner.notes.empty());
}

// A frame-file picture (anything but ".bmp") gives the strips the same way.
TEST_F(Button, AFrameFilePictureShowsItsStripsToo) {
  fixtures::ArgbPicture pic = fixtures::ArgbPicture::Filled(40, 60, 0xFF0000FF);
  const std::uint32_t bands[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF808080};
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 40; ++x) pic.At(x, y) = bands[y / 15];
  folder.Write("pic/btn.tgl", fixtures::Tgl(fixtures::TglFromPictures({pic})));
  // The blend of an opaque pixel may lose the lowest bit: the band is told by its
  // strongest channel.
  auto band = [](std::uint16_t p) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return b > 24 && r < 4 ? "blue" : g > 48 && r < 4 ? "green" : r > 24 && g < 8 ? "red" : "other";
  };
  C_DXButton b;
  ASSERT_TRUE(b.CreateButton(7, &owner, 100, 100, "pic\\btn.tgl", FALSE));
  screen.AddChild(&b, FALSE);
  ASSERT_TRUE(b.m_bCreated);
  EXPECT_EQ(b.GetSize().cy, 15);
  EXPECT_STREQ(band(Shown(b)), "blue");
  MoveTo(120, 105);
  EXPECT_STREQ(band(Shown(b)), "green");
  Press(120, 105);
  EXPECT_STREQ(band(Shown(b)), "red");
  EXPECT_EQ(Pixel(120, 115), widgettest::Screen::kBack) << "one strip only";
}

// Part of a button outside its area is cut off, in place.
TEST_F(Button, TheAreaCutsTheStripsInPlace) {
  C_DXButton b;
  Make(b, 6, 100, 100);
  const RECT area{0, 105, 800, 600};
  b.SetArea(&area);
  EXPECT_EQ(b.GetStrip(0), (RECT{0, 5, 40, 15}));
  EXPECT_EQ(b.GetStrip(3), (RECT{0, 50, 40, 60}));
  EXPECT_EQ(*b.GetRect(), (RECT{100, 105, 140, 115}));
  AddDirtyRect(nullptr);
  Frame();
  EXPECT_EQ(Pixel(110, 104), widgettest::Screen::kBack);
  EXPECT_EQ(Pixel(110, 105), ColorTo16(kNormal));
  EXPECT_EQ(Pixel(110, 114), ColorTo16(kNormal));
  EXPECT_EQ(Pixel(110, 115), widgettest::Screen::kBack);
}

// The background loader's thread loads a button's picture while the frame runs:
// the main thread skips the button until its loaded flag is published, and then
// finds it whole.
TEST_F(Button, APictureLoadedOnAnotherThreadIsPublishedWhole) {
  C_DXButton b;
  b.CreateButton(8, &owner, 100, 100, "pic\\none.bmp", FALSE);
  ASSERT_FALSE(b.m_bCreated);
  screen.AddChild(&b, FALSE);
  devices.Move(110, 105);
  std::thread loader([&] { b.SetImage("pic\\btn.bmp", FALSE); });
  while (!b.m_bCreated) Frame();
  loader.join();
  EXPECT_EQ(b.GetStrip(3), (RECT{0, 45, 40, 60}));
  Settle();
  EXPECT_EQ(b.GetState(), C_DXButton::STATE_HOVER);
}

// Sounds: the own ones when loaded, the shared ones otherwise; a checked
// check-style button makes no hover sound.
class ButtonSound : public Button {
 protected:
  ButtonSound() {
    plat::ForceHeadless(true);
    EXPECT_EQ(g_DXSound.Create(nullptr), DS_OK);
    const auto tone = fixtures::SineSamples(1, 22050, 4000, 440, 8000);
    folder.Write("sound/click.wav", fixtures::WavPcm16(1, 22050, tone));
    folder.Write("sound/hover.wav", fixtures::WavPcm16(1, 22050, tone));
  }
  ~ButtonSound() override {
    C_DXButton::m_pClickSound = C_DXButton::m_pHoverSound = nullptr;
    C_DXButton::m_pnVolume = nullptr;
    g_DXSound.Release();
  }
};

TEST_F(ButtonSound, OwnSoundsPlayOnHoverAndPressAndTheSharedOnesOtherwise) {
  C_DXButton b, check;
  Make(b, 1, 100, 100);
  Make(check, 2, 200, 100, TRUE);
  C_DXSoundBuffer shared;
  shared.Init(0, &g_DXSound, nullptr);
  ASSERT_EQ(shared.LoadSound("sound\\hover.wav", 0), DS_OK);
  C_DXButton::m_pHoverSound = &shared;

  EXPECT_TRUE(b.SetSelfSound("sound\\click.wav", "sound\\hover.wav"));
  const std::string line = "C_DXButton::m_pnVolume == NULL,please call C_DXButton::SetSelfSoundVolume(int) first\r\n";
  EXPECT_NE(RunLog().find(line), std::string::npos);
  ASSERT_NE(b.GetSelfClickSound(), nullptr);
  ASSERT_NE(b.GetSelfHoverSound(), nullptr);
  EXPECT_EQ(b.GetSelfClickSound()->GetVolume(), 100) << "their own volume";
  MoveTo(110, 105);
  EXPECT_TRUE(b.GetSelfHoverSound()->IsPlaying());
  EXPECT_FALSE(shared.IsPlaying());
  Press(110, 105);
  EXPECT_TRUE(b.GetSelfClickSound()->IsPlaying());
  Release(110, 105);
  MoveTo(400, 400);

  int volume = 50;
  C_DXButton::SetSelfSoundVolume(&volume);
  EXPECT_TRUE(check.SetSelfSound("sound\\missing.wav", ""));
  EXPECT_EQ(check.GetSelfClickSound(), nullptr) << "a sound that does not load falls back to the shared one";
  EXPECT_EQ(check.GetSelfHoverSound(), nullptr);
  EXPECT_EQ(RunLog().find(line, RunLog().find(line) + 1), std::string::npos) << "logged once, for the first call";

  Click(210, 105);
  ASSERT_TRUE(check.GetCheck());
  MoveTo(400, 400);
  shared.Stop(FALSE);
  MoveTo(210, 105);
  EXPECT_FALSE(shared.IsPlaying()) << "no hover sound for a checked check-style button";
  check.SetCheck(FALSE);
  MoveTo(400, 400);
  MoveTo(210, 105);
  EXPECT_TRUE(shared.IsPlaying());
}

}  // namespace
