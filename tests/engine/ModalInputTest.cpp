// What a modal run takes of the input: only what is given while it shows. What
// waits as it opens (device records, the desktop's queued events, the window's
// queued key messages) is dropped; a key or button held as it opens keeps its
// release from the run, until a new press ends that hold for every run; a release
// that comes after the run has ended reaches the screen beneath, which saw the press.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/BaseInput.h"
#include "engine/DXDialog.h"
#include "engine/DXTextEditer.h"
#include "engine/DialogList.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Input.h"
#include "platform/KeyCodes.h"
#include "platform/Presenter.h"
#include "platform/Sync.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlTextInput.h"
#include "support/DummyVideoDriver.h"
#include "support/HeadlessDriver.h"
#include "support/ModalScript.h"
#include "support/WidgetWorld.h"
#include "support/WindowTestUtil.h"

namespace {

using Script = std::map<int, std::function<void()>>;

// A screen or a run that records the keys and buttons reaching it and, once, does
// what it is asked to in its next update (as a handler of the frame would: a run
// opened there opens before the frame's poll).
class RunWnd : public wndtest::RecDialog {
 public:
  using Recorder::Recorder;
  void Update(int* pElapsedMs) override {
    wndtest::RecDialog::Update(pElapsedMs);
    if (auto step = std::exchange(onUpdate, nullptr)) step();
  }
  std::function<void()> onUpdate;
};

// The window's key message of a key given by its scan code (the message carries its
// virtual-key code), as the desktop posts it.
void PostKey(int scanCode, bool down) {
  const LPARAM lParam = static_cast<LPARAM>(1 | (scanCode & 0xFF) << 16 | (down ? 0 : 0xC0000000u));
  plat::MainThreadQueue().Post(nullptr, down ? WM_KEYDOWN : WM_KEYUP,
                               static_cast<WPARAM>(plat::ScanCodeToVk(scanCode)), lParam);
}

class ModalInput : public widgettest::WidgetWorld {
 protected:
  ModalInput() {
    beneath.SetSize(800, 600);
    g_DialogList.Push(&beneath, FALSE);
    devices.Move(400, 300);
    Settle();
  }
  // The keys and buttons that reached the windows since the last call, each as
  // "window:handler" and, for a key, its scan code.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const std::string& s : log) {
      const std::string handler = s.substr(s.find(':') + 1);
      if (handler.starts_with("Key"))
        out.push_back(s.substr(0, s.find(' ', s.find(' ') + 1)));
      else if (handler.starts_with("L") || handler.starts_with("R"))
        out.push_back(s.substr(0, s.find(' ')));
    }
    log.clear();
    return out;
  }
  int RunScripted(RunWnd& run, const Script& script) { return RunModal(run, script, 60); }

  // A key (scan code) or a button of the mouse, pressed and released through the devices.
  struct Held {
    const char* what;
    std::function<void(bool down)> give;
    std::string down, up;  // its events as the windows get them
  };
  // Pressed over the screen beneath, which takes the press.
  void PressOverTheScreen(const Held& h) {
    h.give(true);
    Settle();
    EXPECT_EQ(Events(), (std::vector<std::string>{"beneath:" + h.down}));
  }
  std::vector<Held> KeysAndButtons() {
    return {
        {"a key", [this](bool down) { down ? devices.PressKey(DIK_ESCAPE) : devices.ReleaseKey(DIK_ESCAPE); },
         "KeyDown 1", "KeyUp 1"},
        {"the left button", [this](bool down) { down ? devices.Press(0) : devices.Release(0); }, "LDown", "LUp"},
        {"the right button", [this](bool down) { down ? devices.Press(1) : devices.Release(1); }, "RDown", "RUp"},
    };
  }

  std::vector<std::string> log;
  RunWnd beneath{log, "beneath"};
};

// A key or button held as a run opens, still held when it ends: its release comes
// after the run and reaches the screen beneath, which had its press.
TEST_F(ModalInput, AReleaseHeldOverARunReachesTheScreenBeneathOnceItEnds) {
  for (const Held& h : KeysAndButtons()) {
    SCOPED_TRACE(h.what);
    PressOverTheScreen(h);
    RunWnd box(log, "box");
    EXPECT_EQ(RunScripted(box, {{9, [&] { box.EndDialog(1); }}}), 1);
    h.give(false);
    Settle();
    EXPECT_EQ(Events(), (std::vector<std::string>{"beneath:" + h.up}));
  }
}

// Runs nest. A key or button held as the outer run opened and released just as an
// inner one opens leaves its release behind with what the inner run drops; pressed
// again inside the inner run, it is a new press, which ends the hold of every run:
// its release, after the inner run has ended, reaches the outer run.
TEST_F(ModalInput, APressInAnInnerRunEndsTheHoldOfTheOuterRunsToo) {
  for (const Held& h : KeysAndButtons()) {
    SCOPED_TRACE(h.what);
    PressOverTheScreen(h);
    RunWnd outer(log, "outer"), inner(log, "inner");
    const Script script{
        {9,
         [&] {
           h.give(false);
           outer.onUpdate = [&] { inner.DoModal(); };
         }},
        {14,
         [&] {
           plat::AdvanceVirtualClock(1000);  // long after the first press: no double click
           h.give(true);
         }},
        {18, [&] { inner.EndDialog(1); }},
        {24, [&] { h.give(false); }},
        {30, [&] { outer.EndDialog(1); }},
    };
    EXPECT_EQ(RunScripted(outer, script), 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"inner:" + h.down, "outer:" + h.up}));
  }
}

// Without the keyboard device the window's key messages carry the keys, and a run
// takes of them what it takes of the devices' records: the messages queued as it
// opens are dropped, and the release of a key held as it opened is not its own.
TEST_F(ModalInput, WithoutTheKeyboardDeviceTheKeyMessagesFollowTheSameRules) {
  input.SetDevices(TRUE, FALSE);
  struct Case {
    const char* what;
    std::function<void()> before;  // given before the run opens
    Script during;                 // given while it shows, before the key below
  };
  const Case cases[] = {
      {"key messages queued as it opens",
       [] {
         PostKey(DIK_RETURN, true);
         PostKey(DIK_RETURN, false);
       },
       {}},
      {"a key held as it opens, released while it shows",
       [this] {
         devices.PressKey(DIK_SPACE);  // the held key the run finds as it opens
         PostKey(DIK_SPACE, true);
         Settle();
         EXPECT_EQ(Events(), (std::vector<std::string>{"beneath:KeyDown 57"}));
       },
       {{3,
         [this] {
           devices.ReleaseKey(DIK_SPACE);
           PostKey(DIK_SPACE, false);
         }}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    RunWnd box(log, "box");
    Script script = c.during;
    script[9] = [] { PostKey(DIK_A, true); };
    script[12] = [] { PostKey(DIK_A, false); };
    script[15] = [&] { box.EndDialog(1); };
    EXPECT_EQ(RunScripted(box, script), 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"box:KeyDown 30", "box:KeyUp 30"}))
        << "only the key given while it showed";
  }
}

// ---------------------------------------------------------------------------
// The desktop's path: SDL's events, watched into the device records and posted as
// the window's key messages when the frame pumps them.

// A prompt whose focused one-line editor ends it with Enter: the editor takes its
// keys from the window's key messages.
class Prompt : public C_DXDialog {
 public:
  Prompt() {
    SetSize(800, 600);
    m_Edit.Create(200, 20, 300, 290, 5, this, TRUE);
    AddChild(&m_Edit, FALSE);
  }
  void OnActivate() override {
    C_DXDialog::OnActivate();
    m_Edit.SetFocus(TRUE);
  }
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    if (*pMsg != MSG_EDIT_ENTER) return C_DXDialog::WindowProc(pMsg, pW, pL);
    EndDialog(1);
    return 1;
  }

 private:
  C_DXTextEditer m_Edit;
};

class DesktopModalInput : public ::testing::Test {
 protected:
  DesktopModalInput() : m_bVideoWasOn(plat::VideoRunning()) {}
  void SetUp() override {
    ASSERT_TRUE(m_desktop->Open(800, 600, false)) << m_desktop->OpenFailure();
    plat::StartDevices(m_desktop.get(), false);
    m_input = std::make_unique<C_BaseInput>();
    m_input->Create(TRUE, TRUE);
    g_pInput = m_input.get();
    g_DialogList.Push(&m_screen, FALSE);
    // The frame pumps the desktop's events as the program's window does.
    m_driver.SetStanding([this](int) { m_desktop->PumpEvents(); });
  }
  void TearDown() override {
    m_driver.SetStanding(nullptr);
    g_DialogList.m_List.clear();
    g_pInput = nullptr;
    m_input.reset();
    plat::sdl::SetEventHook({});
    plat::sdl::StopTextInput();
    plat::StartDevices(nullptr, true);
    plat::SetInputBackend(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    m_desktop.reset();
    if (!m_bVideoWasOn) plat::EndVideo();
  }
  static void PushKey(SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    SDL_PushEvent(&e);
  }
  // The key, pressed and released, as the desktop has it: in SDL's queue until pumped.
  static void GiveEnter() {
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_RETURN, false);
  }

  const bool m_bVideoWasOn;
  support::DummyVideoDriver m_videoDriver;
  support::HeadlessDriver m_driver;
  std::unique_ptr<plat::Presenter> m_desktop = plat::MakeDesktopPresenter();
  std::unique_ptr<C_BaseInput> m_input;
  C_DXDialog m_screen;
};

// An Enter given while the main thread was busy, before the prompt opened, waits
// in the desktop's queue, or has been pumped into the window's key messages: the
// prompt drops it either way and ends only on the Enter given once it shows.
TEST_F(DesktopModalInput, AKeyWaitingAsAPromptOpensDoesNotEndIt) {
  struct Case {
    const char* what;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"in the desktop's queue", [] { GiveEnter(); }},
      {"in the window's key messages",
       [this] {
         GiveEnter();
         m_desktop->PumpEvents();
         ASSERT_GE(plat::MainThreadQueue().Size(), 2u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    Prompt prompt;
    const int start = m_driver.FramesRun();
    EXPECT_EQ(support::RunModal(m_driver, prompt, {{9, [] { GiveEnter(); }}}, 40), 1);
    EXPECT_GT(m_driver.FramesRun() - start, 9) << "ended by the Enter given once it showed";
  }
}

}  // namespace
