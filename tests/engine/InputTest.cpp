// Mouse and keyboard input over the headless devices: records, double clicks, the
// key event of a frame, the key path of the window messages, and the software cursor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/WindowTestUtil.h"
#include "engine/BaseInput.h"
#include "engine/DXBitmap.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "platform/Clock.h"
#include "platform/System.h"
#include "platform/sdl/SdlInput.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/TextTyping.h"

using wndtest::RecWnd;

namespace {

// A window that paints its rectangle in one colour, within the dirty rectangle.
class PaintWnd : public C_BaseWnd {
 public:
  explicit PaintWnd(std::uint16_t colour) : m_colour(colour) {}
  int Draw() override {
    RECT rc{};
    if (!IntersectRect(&rc, &m_rcWnd, &g_rcDirty)) return 0;
    plat::Fill(*g_lpDD->GetBackBuffer(), &rc, m_colour);
    return 0;
  }
  BOOL MoveTo(int x, int y, BOOL) override {
    C_BaseWnd::MoveTo(x, y, FALSE);
    m_rcWnd = RECT{x, y, x + m_nWidth, y + m_nHeight};
    return TRUE;
  }
  void Update(int*) override { ++updates; }
  std::uint16_t m_colour;
  int updates = 0;
};

// A screen that records its input and paints the dirty rectangle in its colour.
class InputScreen : public RecWnd {
 public:
  InputScreen(std::vector<std::string>& log, std::uint16_t colour) : RecWnd(log, "screen"), m_colour(colour) {
    SetSize(800, 600);
  }
  int Draw() override {
    plat::Fill(*g_lpDD->GetBackBuffer(), &g_rcDirty, m_colour);
    return 0;
  }
  std::uint16_t m_colour;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input = new C_BaseInput;
    g_pInput = input;
    ASSERT_TRUE(input->Create(TRUE, TRUE));
    g_DialogList.Push(&screen, FALSE);
    g_KeyboardMessage = CKeyboardMessage{};
  }
  void TearDown() override {
    g_DialogList.m_List.clear();
    g_pInput = nullptr;
    delete input;
    g_pFocusWnd = nullptr;
  }
  // One frame: the top screen gets the input of the last poll, then the poll.
  void Frame(DWORD workMs = 0) { driver.RunFrame(workMs); }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const std::string& s : log)
      if (s.find("Move") == std::string::npos) out.push_back(s);
    log.clear();
    return out;
  }
  std::uint16_t Pixel(int x, int y) { return driver.BackBuffer().Row(y)[x]; }
  // Makes cursor a shown 16 by 16 cursor with the hot spot (6, 7), drawn at (x, y).
  void ShowCursorAt(PaintWnd& cursor, int x, int y) {
    cursor.SetSize(16, 16);
    const POINT hot{6, 7};
    ASSERT_TRUE(input->SetMouseShape(&cursor, &hot));
    input->ShowMouse(TRUE);
    devices.Move(x, y);
    AddDirtyRect(nullptr);
    Frame();  // the poll moves the cursor; nothing drawn yet where it was
    Frame();
  }

  support::HeadlessDriver driver;
  support::InputDriver devices;
  C_BaseInput* input = nullptr;
  std::vector<std::string> log;
  InputScreen screen{log, 0x1111};
};

}  // namespace

TEST(KeyCodes, TheTableOf224Entries) {
  EXPECT_EQ(plat::g_aKeyScanCodes[0], 1);
  EXPECT_EQ(plat::g_aKeyScanCodes[222], 223);
  EXPECT_EQ(plat::g_aKeyScanCodes[223], 229);
  struct Pair {
    int scan, vk;
  };
  for (const Pair& p : {Pair{1, 27}, Pair{2, '1'}, Pair{11, '0'}, Pair{16, 'Q'}, Pair{30, 'A'}, Pair{50, 'M'},
                        Pair{12, 109}, Pair{52, 110}, Pair{53, 111}, Pair{28, 13}, Pair{156, 13}, Pair{157, 163},
                        Pair{184, 165}, Pair{87, 122}, Pair{102, 126}, Pair{199, 36}, Pair{211, 46},
                        Pair{219, 91}, Pair{223, 95}, Pair{183, 255}, Pair{222, 255}, Pair{229, 229},
                        Pair{84, 0}, Pair{86, 0}, Pair{224, 0}}) {
    EXPECT_EQ(plat::ScanCodeToVk(p.scan), p.vk) << p.scan;
  }
  for (const Pair& p : {Pair{28, 13}, Pair{12, 109}, Pair{52, 110}, Pair{53, 111}, Pair{183, 255}, Pair{200, 38},
                        Pair{0, 16}, Pair{0, 17}, Pair{0, 18}, Pair{0, 0}}) {
    EXPECT_EQ(plat::VkToScanCode(p.vk), p.scan) << p.vk;
  }
}

// Desktop scan codes are the USB keyboard usages (A 4, Enter 40, keypad Enter 88,
// right Ctrl 228, right Alt 230, ...).
TEST(KeyCodes, DesktopScanCodesBecomeDirectInputOnes) {
  struct Pair {
    int usage, scan;
  };
  for (const Pair& p : {Pair{4, 30}, Pair{40, 28}, Pair{88, 156}, Pair{228, 157}, Pair{230, 184}, Pair{74, 199},
                        Pair{82, 200}, Pair{75, 201}, Pair{80, 203}, Pair{79, 205}, Pair{77, 207}, Pair{81, 208},
                        Pair{78, 209}, Pair{73, 210}, Pair{76, 211}, Pair{227, 219}, Pair{231, 220},
                        Pair{101, 221}, Pair{84, 181}, Pair{41, 1}, Pair{69, 88}, Pair{127, 0}}) {
    EXPECT_EQ(plat::SdlScancodeToScanCode(p.usage), p.scan) << p.usage;
  }
}

// The double click is found by the poll after the one that read the second press,
// and reaches the windows one frame after that press, in place of that frame's event.
TEST_F(InputTest, DoubleClicks) {
  struct Case {
    const char* what;
    DWORD gapMs;
    int dx;
    bool dbl;
  };
  const Case cases[] = {
      {"250 ms, same spot", 250, 0, true},
      {"350 ms", 350, 0, false},
      {"2 pixels away", 100, 2, true},
      {"3 pixels away", 100, 3, false},
  };
  int x = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    x += 100;
    devices.Move(x, 300);
    devices.Press();
    Frame();  // the poll reads the press
    Frame();  // dispatched; this poll remembers the click
    devices.Release();
    Frame();
    Frame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"screen:LDown 0 " + std::to_string(x) + ",300",
                                                  "screen:LUp " + std::to_string(x) + ",300"}));
    plat::AdvanceVirtualClock(c.gapMs - 40);  // the four frames above and the two below take 10 ms each
    devices.Move(x + c.dx, 300);
    devices.Press();
    Frame();  // reads the second press
    devices.Release();
    Frame();  // dispatches it; this poll finds the double click and reads the release
    EXPECT_EQ(input->IsDblClick(), c.dbl ? TRUE : FALSE);
    Frame();  // the double click in place of the release
    const std::string at = std::to_string(x + c.dx) + ",300";
    const std::vector<std::string> want{"screen:LDown 0 " + at, (c.dbl ? "screen:LDbl " : "screen:LUp ") + at};
    EXPECT_EQ(Events(), want);
    if (c.dbl) {
      // A third click right after starts a new pair.
      devices.Press();
      Frame();
      Frame();
      EXPECT_FALSE(input->IsDblClick());
      devices.Release();
      Frame();
      Frame();
      Events();
    }
    plat::AdvanceVirtualClock(1000);
  }
}

// Every button record a poll reads reaches the windows: a poll's event is its first
// button record, and what came after it waits for the next poll, the held button
// going along. A press and its release read together are a press in one frame and a
// release in the next. Each counts where the pointer stood when it came, though the
// pointer moved on before the poll.
TEST_F(InputTest, NoButtonRecordOfAPollIsLost) {
  devices.Move(400, 300);
  Frame();
  devices.Press();
  devices.Release();
  Frame();
  EXPECT_TRUE(input->IsLButtonDownEvent());
  EXPECT_TRUE(input->IsLButtonDown()) << "the button is down as of the press";
  Frame();
  EXPECT_TRUE(input->IsLButtonUpEvent());
  EXPECT_FALSE(input->IsLButtonDown());
  Frame();
  EXPECT_EQ(Events(), (std::vector<std::string>{"screen:LDown 0 400,300", "screen:LUp 400,300"}));
  plat::AdvanceVirtualClock(1000);

  struct Case {
    const char* what;
    std::function<void()> inject;  // the records of one poll
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"a press and a small move", [&] { devices.Press(), devices.Move(402, 300); }, {"screen:LDown 0 400,300"}},
      {"a move, a press, a move away and the release",
       [&] { devices.Move(120, 80), devices.Press(), devices.Move(600, 500), devices.Release(); },
       {"screen:LDown 0 120,80", "screen:LUp 600,500"}},
      {"clicks at two places, no double click",
       [&] {
         devices.Move(120, 80), devices.Press(), devices.Release();
         devices.Move(600, 500), devices.Press(), devices.Release();
       },
       {"screen:LDown 0 120,80", "screen:LUp 120,80", "screen:LDown 0 600,500", "screen:LUp 600,500"}},
      {"a left and a right click",
       [&] { devices.Press(0), devices.Release(0), devices.Press(1), devices.Release(1); },
       {"screen:LDown 0 400,300", "screen:LUp 400,300", "screen:RDown 400,300", "screen:RUp 400,300"}},
      {"a double click",
       [&] { devices.Press(), devices.Release(), devices.Press(), devices.Release(); },
       {"screen:LDown 0 400,300", "screen:LUp 400,300", "screen:LDown 0 400,300", "screen:LDbl 400,300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devices.Move(400, 300);
    Frame();
    Events();
    c.inject();
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(Events(), c.events);
    if (input->IsLButtonDown()) devices.Release();
    Frame();
    Frame();
    Events();
    plat::AdvanceVirtualClock(1000);
  }
}

// Every key record of a poll is a key event of its own, in the order they came: a
// key pressed and released within a frame is pressed in one and released in the next.
TEST_F(InputTest, EveryKeyRecordOfAPollIsAnEventOfItsOwn) {
  devices.PressKey(30);
  devices.PressKey(48);
  Frame();
  EXPECT_EQ(g_KeyboardMessage.m_nState, 1);
  EXPECT_EQ(g_KeyboardMessage.m_nKey, 30u);
  EXPECT_TRUE(input->IsKeyPressed(30));
  EXPECT_EQ(input->GetPressedKey(), 30);
  EXPECT_TRUE(g_KeyboardMessage.IsKeyDown(30));
  EXPECT_TRUE(g_KeyboardMessage.IsKeyDown(48)) << "the held keys are the device's";
  Frame();
  EXPECT_EQ(g_KeyboardMessage.m_nKey, 48u);
  Frame();
  // repeat: the record's sequence
  EXPECT_EQ(Events(), (std::vector<std::string>{"screen:KeyDown 30 1 0", "screen:KeyDown 48 2 0"}));

  devices.ReleaseKey(48);
  Frame();
  EXPECT_TRUE(g_KeyboardMessage.IsKeyUpEvent());
  EXPECT_FALSE(input->TakeKeyRelease(30));
  EXPECT_TRUE(input->TakeKeyRelease(48));
  EXPECT_FALSE(input->TakeKeyRelease(48));  // taken
  EXPECT_FALSE(g_KeyboardMessage.IsKeyDown(48));
  Frame();
  EXPECT_EQ(Events(), (std::vector<std::string>{"screen:KeyUp 48"}));
  Frame();
  EXPECT_EQ(g_KeyboardMessage.m_nState, 0);

  devices.PressKey(57);
  devices.ReleaseKey(57);
  Frame();
  EXPECT_TRUE(g_KeyboardMessage.IsKeyPressed(57));
  EXPECT_TRUE(g_KeyboardMessage.IsKeyDown(57));
  Frame();
  EXPECT_TRUE(g_KeyboardMessage.IsKeyUpEvent());
  EXPECT_FALSE(g_KeyboardMessage.IsKeyDown(57));
  Frame();
  EXPECT_EQ(Events(), (std::vector<std::string>{"screen:KeyDown 57 4 0", "screen:KeyUp 57"}));
}

// With a text editor focused, the devices' keys are not the frame's events; the
// editor takes the window's key messages, converted to scan codes.
TEST_F(InputTest, AFocusedEditorTakesTheWindowKeyMessages) {
  RecWnd editor(log, "editor");
  editor.m_nType = WNDTYPE_TEXTEDITER;
  g_pFocusWnd = &editor;
  devices.PressKey(31);
  devices.ReleaseKey(31);
  devices.PressKey(30);
  Frame();
  EXPECT_EQ(g_KeyboardMessage.m_nState, 0);
  EXPECT_FALSE(g_KeyboardMessage.OnKeyMessage(13, 1, 0, TRUE));
  EXPECT_FALSE(g_KeyboardMessage.OnKeyMessage(13, 1, 0, FALSE));
  EXPECT_EQ(g_KeyboardMessage.m_nState, 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"editor:KeyDown 28 1 0", "editor:KeyUp 28"}));

  // Without a focused editor the devices deliver keys and the messages do nothing.
  g_pFocusWnd = nullptr;
  g_KeyboardMessage.OnKeyMessage(13, 1, 0, TRUE);
  Frame();
  Frame();
  EXPECT_TRUE(Events().empty()) << "the keys read while the editor had the focus were its";
  // Without a keyboard device the top screen gets them.
  input->SetDevices(TRUE, FALSE);
  g_KeyboardMessage.OnKeyMessage(0x41, 1, 0, TRUE);
  EXPECT_EQ(Events(), (std::vector<std::string>{"screen:KeyDown 30 1 0"}));
  EXPECT_EQ(input->GetPressedKey(), 0);  // keyboard queries answer nothing
  EXPECT_TRUE(g_KeyboardMessage.IsKeyDown(30));  // from the window system's key state
}

// A key that gives an editor the focus reaches the windows once: its event, read
// before the editor had the focus, is not handed to them again in the frames after.
TEST_F(InputTest, AKeyThatFocusesAnEditorIsHandledOnce) {
  RecWnd editor(log, "editor");
  editor.m_nType = WNDTYPE_TEXTEDITER;
  class FocusingScreen : public InputScreen {
   public:
    FocusingScreen(std::vector<std::string>& log, C_BaseWnd& editor) : InputScreen(log, 0x2222), m_editor(editor) {}
    void OnKeyDown(UINT* k, UINT* r, UINT* f) override {
      InputScreen::OnKeyDown(k, r, f);
      g_pFocusWnd = &m_editor;
    }
    C_BaseWnd& m_editor;
  } focusing(log, editor);
  g_DialogList.Push(&focusing, FALSE);
  devices.PressKey(15);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(Events(), (std::vector<std::string>{"screen:KeyDown 15 1 0"}));
  EXPECT_EQ(g_KeyboardMessage.m_nState, 0);
  g_DialogList.Remove(&focusing);
}

// While the input method composes, the keys that build the composition reach no window.
TEST_F(InputTest, KeysWaitWhileTheInputMethodComposes) {
  support::ComposeText("ni");
  support::DeliverTypedText();
  devices.PressKey(30);
  Frame();
  Frame();
  EXPECT_TRUE(Events().empty());

  support::CommitComposition("\xE4\xBD\xA0");
  support::DeliverTypedText();
  devices.ReleaseKey(30);
  devices.PressKey(48);
  Frame();
  Frame();
  Frame();
  // After the commit every key event goes out again, the release of a key pressed
  // while composing too; repeat: the record's sequence.
  EXPECT_EQ(Events(), (std::vector<std::string>{"screen:KeyUp 30", "screen:KeyDown 48 3 0"}));
}

TEST_F(InputTest, LostDevicesDropOnePoll) {
  devices.Move(400, 300);
  devices.Press();
  devices.Devices().LoseInput(plat::InputDevice::Mouse);
  devices.PressKey(30);
  Frame();
  EXPECT_FALSE(input->IsLButtonDownEvent());
  EXPECT_EQ(g_KeyboardMessage.m_nState, 0);  // the keyboard is not read in that poll
  devices.Press();
  Frame();
  EXPECT_TRUE(input->IsLButtonDownEvent());
  EXPECT_EQ(g_KeyboardMessage.m_nKey, 30u);

  input->SetEnabled(FALSE);
  devices.Release();
  Frame();
  EXPECT_FALSE(input->IsLButtonUpEvent());
  EXPECT_FALSE(input->IsLButtonDown());
}

// What the devices report while polling is off (a change of scene runs) reaches no
// window, then or after polling is back on.
TEST_F(InputTest, WhatComesWhilePollingIsOffReachesNoWindowAfter) {
  devices.Move(400, 300);
  Frame();
  input->SetEnabled(FALSE);
  devices.PressKey(28);
  devices.ReleaseKey(28);
  devices.Press();
  devices.Release();
  Frame();
  input->SetEnabled(TRUE);
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_FALSE(input->IsLButtonDownEvent() || input->IsLButtonUpEvent()) << "poll " << i;
  }
  EXPECT_TRUE(Events().empty());
  // What comes after reaches the windows as ever.
  devices.PressKey(30);
  Frame();
  Frame();
  const std::vector<std::string> after = Events();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].rfind("screen:KeyDown 30 ", 0), 0u) << after[0];
}

namespace {

// Devices that can also lose their input between a poll's state read and its
// record read, as when the window loses the focus in between: the read answers
// DIERR_INPUTLOST and the device's buffer goes with its input.
class RecordLosingInput : public plat::HeadlessInput {
 public:
  void LoseRecords(plat::InputDevice device) { m_bLose[Index(device)] = true; }
  HRESULT GetDeviceData(plat::InputDevice device, plat::InputRecord* records, DWORD* count) override {
    if (!std::exchange(m_bLose[Index(device)], false)) return HeadlessInput::GetDeviceData(device, records, count);
    LoseInput(device);
    *count = 0;
    return plat::DIERR_INPUTLOST;
  }

 private:
  static int Index(plat::InputDevice device) { return device == plat::InputDevice::Mouse ? 0 : 1; }
  bool m_bLose[2] = {false, false};
};

class InputLossTest : public ::testing::Test {
 protected:
  InputLossTest() {
    auto owned = std::make_unique<RecordLosingInput>();
    devices = owned.get();
    plat::SetInputBackend(std::move(owned));
  }
  void SetUp() override {
    input = std::make_unique<C_BaseInput>();
    g_pInput = input.get();
    ASSERT_TRUE(input->Create(TRUE, TRUE));
    g_DialogList.Push(&screen, FALSE);
    g_KeyboardMessage = CKeyboardMessage{};
  }
  void TearDown() override {
    g_DialogList.m_List.clear();
    g_pInput = nullptr;
    input.reset();  // before its devices
    plat::SetInputBackend(nullptr);
  }
  // The events the screen got, each as its kind and its button or key.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const std::string& s : log)
      if (s.find("Move") == std::string::npos) out.push_back(s.substr(0, s.find(' ', s.find(' ') + 1)));
    log.clear();
    return out;
  }

  support::HeadlessDriver driver;
  RecordLosingInput* devices = nullptr;
  std::vector<std::string> log;
  InputScreen screen{log, 0x1111};
  std::unique_ptr<C_BaseInput> input;
};

}  // namespace

// Records a poll held over for the next one (those after its event) go with the
// input of a device that loses it, as the device's own buffer does: whether the
// state or the records could not be read.
TEST_F(InputLossTest, RecordsHeldOverGoWithTheDevicesInput) {
  using plat::InputDevice;
  const auto clicks = [&] {
    devices->Button(0, true), devices->Button(0, false), devices->Button(0, true), devices->Button(0, false);
  };
  const auto keys = [&] { devices->Key(30, true), devices->Key(48, true), devices->Key(31, true); };
  struct Case {
    const char* what;
    std::function<void()> inject, lose;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"the mouse's state", clicks, [&] { devices->LoseInput(InputDevice::Mouse); }, {"screen:LDown 0"}},
      {"the mouse's records", clicks, [&] { devices->LoseRecords(InputDevice::Mouse); }, {"screen:LDown 0"}},
      {"the keyboard's state", keys, [&] { devices->LoseInput(InputDevice::Keyboard); }, {"screen:KeyDown 30"}},
      {"the keyboard's records", keys, [&] { devices->LoseRecords(InputDevice::Keyboard); }, {"screen:KeyDown 30"}},
  };
  devices->MoveCursor(400, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.inject();
    driver.RunFrame();  // the poll takes the first event; the rest is held over
    c.lose();
    driver.RunFrames(4);
    EXPECT_EQ(Events(), c.events);
    for (int key : {30, 48, 31}) devices->Key(key, false);
    driver.RunFrames(8);
    Events();
    plat::AdvanceVirtualClock(1000);
  }
}

TEST_F(InputTest, SpeedIsClamped) {
  input->SetMouseSpeed(0);
  EXPECT_EQ(input->GetMouseSpeed(), 10);
  input->SetMouseSpeed(3);
  EXPECT_EQ(input->GetMouseSpeed(), 5);
  input->SetMouseSpeed(25);
  EXPECT_EQ(input->GetMouseSpeed(), 20);
}

// The cursor is drawn over a saved background: where it was is given back, also
// when the screen redrew behind a cursor that did not move.
TEST_F(InputTest, TheSoftwareCursorRestoresWhatItCovered) {
  PaintWnd cursor(0xF800);
  ShowCursorAt(cursor, 100, 100);
  EXPECT_EQ(Pixel(94, 93), 0xF800);
  EXPECT_EQ(Pixel(109, 108), 0xF800);
  EXPECT_EQ(Pixel(110, 100), 0x1111);
  EXPECT_GT(cursor.updates, 0);

  // The screen changes behind a cursor that stays.
  screen.m_colour = 0x2222;
  AddDirtyRect(nullptr);
  Frame();
  EXPECT_EQ(Pixel(100, 100), 0xF800);
  EXPECT_EQ(Pixel(200, 200), 0x2222);
  devices.Move(300, 300);
  Frame();  // the poll moves it
  Frame();  // restored at the old place, drawn at the new
  EXPECT_EQ(Pixel(100, 100), 0x2222);
  EXPECT_EQ(Pixel(94, 93), 0x2222);
  EXPECT_EQ(Pixel(300, 300), 0xF800);
  auto shown = driver.CapturePrimary();
  EXPECT_EQ(shown->Row(100)[100], 0x2222);
  EXPECT_EQ(shown->Row(300)[300], 0xF800);

  // Off the right edge the cursor stays at 800 and its picture is cut there.
  devices.Move(900, 300);
  Frame();
  EXPECT_EQ(input->GetCursorPos().x, 800);
  EXPECT_EQ(input->GetCursorDstRect().left, 794);
  EXPECT_EQ(input->GetCursorDstRect().right, 800);
  EXPECT_EQ(input->GetCursorSrcRect().right - input->GetCursorSrcRect().left, 6);
  Frame();
  EXPECT_EQ(Pixel(799, 300), 0xF800);
  EXPECT_EQ(Pixel(300, 300), 0x2222);

  input->ShowMouse(FALSE);
  AddDirtyRect(nullptr);
  Frame();
  EXPECT_EQ(Pixel(799, 300), 0x2222);
}

// A cursor that moves away while the screens redraw only part of where it was:
// the screens' fresh picture stays inside the dirty rectangle, and the four strips
// around it get back what the cursor covered.
TEST_F(InputTest, TheCursorRestoresOnlyTheStripsOutsideTheDirtyRectangle) {
  PaintWnd cursor(0xF800);
  ShowCursorAt(cursor, 100, 100);
  ASSERT_EQ(Pixel(94, 93), 0xF800);  // the cursor covers (94, 93) to (110, 109)

  screen.m_colour = 0x2222;
  devices.Move(300, 300);
  const RECT inside{98, 97, 104, 103};
  AddDirtyRect(&inside);
  Frame();  // the screens draw, the poll moves the cursor, it is restored around what they drew
  ASSERT_EQ(Pixel(300, 300), 0xF800);
  EXPECT_EQ(Pixel(100, 100), 0x2222) << "inside: the screens' new picture";
  EXPECT_EQ(Pixel(103, 102), 0x2222);
  const POINT strips[] = {{94, 93}, {97, 108}, {104, 100}, {109, 108}, {100, 93}, {103, 96}, {98, 103}, {101, 108}};
  for (const POINT& p : strips) EXPECT_EQ(Pixel(p.x, p.y), 0x1111) << p.x << "," << p.y;
  auto shown = driver.CapturePrimary();
  EXPECT_EQ(shown->Row(93)[94], 0x1111) << "the strips are presented";
}

// Drawn straight onto the screen, the cursor covers its saved background there.
TEST_F(InputTest, DrawingTheCursorStraightOntoTheScreen) {
  C_DXBitmap cursor;
  ASSERT_TRUE(cursor.CreateEmpty(8, 8, 0, 0, RGB(0, 0, 255)));
  ASSERT_TRUE(input->SetMouseShape(&cursor, nullptr));
  devices.Move(40, 50);
  AddDirtyRect(nullptr);
  Frame();
  Frame();  // hidden, the cursor stays out of the back buffer
  EXPECT_TRUE(input->DrawMouseDirect());
  auto shown = driver.CapturePrimary();
  EXPECT_EQ(shown->Row(50)[40], ColorTo16(RGB(0, 0, 255)));
  EXPECT_EQ(shown->Row(50)[48], 0x1111);
  EXPECT_EQ(Pixel(40, 50), 0x1111);  // the back buffer is untouched
}

TEST(InputWithoutDevices, CreateFailsAndNothingIsRead) {
  std::string debug;
  plat::SetDebugOutputSink([&](const std::string& s) { debug += s; });
  {
    C_BaseInput input;
    EXPECT_FALSE(input.Create(TRUE, TRUE));
    EXPECT_FALSE(input.Create(TRUE, TRUE));  // only the first call tries
    input.Poll();
    EXPECT_FALSE(input.IsLButtonDownEvent());
    EXPECT_EQ(input.ReadKeyEvent(nullptr, nullptr), 0);
  }
  plat::SetDebugOutputSink(nullptr);
  EXPECT_EQ(debug, "DirectInputCreateEx error\n");
}

// Without input devices the window's key messages carry the keys to the top screen,
// and a frame's poll leaves that path alone.
TEST(InputWithoutDevices, WindowKeyMessagesReachTheTopScreen) {
  support::HeadlessDriver driver;
  std::vector<std::string> log;
  InputScreen screen(log, 0x1111);
  plat::SetDebugOutputSink([](const std::string&) {});
  C_BaseInput input;
  EXPECT_FALSE(input.Create(TRUE, TRUE));
  plat::SetDebugOutputSink(nullptr);
  g_pInput = &input;
  g_DialogList.Push(&screen, FALSE);
  g_KeyboardMessage = CKeyboardMessage{};

  g_KeyboardMessage.OnKeyMessage(0x41, 1, 0, TRUE);
  g_KeyboardMessage.OnKeyMessage(13, 1, 0, FALSE);
  EXPECT_FALSE(g_KeyboardMessage.Update());
  std::vector<std::string> keys;
  for (const std::string& s : log)
    if (s.find("Key") != std::string::npos) keys.push_back(s);
  EXPECT_EQ(keys, (std::vector<std::string>{"screen:KeyDown 30 1 0", "screen:KeyUp 28"}));

  g_DialogList.m_List.clear();
  g_pInput = nullptr;
}
