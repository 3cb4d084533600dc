// The desktop's pointer as the game reads it: the cursor and the points of the
// button records are where the system pointer stands in the window, mapped to the
// screen picture as it is drawn, whatever the window does. The window opens on a
// virtual X server of the test's own, without a window manager, since what is
// tested lies between the display library and a real display.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Input.h"
#include "platform/Presenter.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPresenter.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnv.h"

namespace {

// Points compared and printed as pairs.
using Pt = std::pair<int, int>;
Pt Of(POINT p) { return Pt(p.x, p.y); }

constexpr int kDesktopW = 1024, kDesktopH = 768;

// A virtual X server for the suite; it names its display itself, so that it meets
// no other on the machine. The program and its arguments are given only where its
// failure to start is tested.
class XServer {
 public:
  XServer() : XServer("/usr/bin/Xvfb", Arguments()) {}
  XServer(const std::string& program, const std::vector<std::string>& args) {
    if (!std::filesystem::exists(program)) {
      m_failure = program + " is missing";
      return;
    }
    if (!m_process.Start(program, args, {}, "/")) {
      m_failure = program + " could not be started: " + std::strerror(errno);
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_display.empty() && m_process.Running() && std::chrono::steady_clock::now() < deadline) {
      m_process.WaitForOutput("\n", 100);
      m_display = DisplayNumber(m_process.Errors());
    }
    if (m_display.empty()) m_failure = Ended(program);
  }
  ~XServer() {
    m_process.Signal(SIGTERM);
    m_process.Wait(10);
  }
  // ":N", empty when the server did not start.
  const std::string& Display() const { return m_display; }
  // Why the server did not start: how it ended and what it printed.
  const std::string& Failure() const { return m_failure; }

 private:
  // No GL on it: the suite draws without (see DisplayEnvironment).
  static std::vector<std::string> Arguments() {
    const std::string screen = std::to_string(kDesktopW) + "x" + std::to_string(kDesktopH) + "x24";
    return {"-displayfd", "2", "-nolisten", "tcp", "-noreset", "-extension", "GLX", "-screen", "0", screen};
  }

  // The server named no display: it ended, or is stopped when it named none in time.
  // How it ended (its exit status or the signal), then what it printed.
  std::string Ended(const std::string& program) {
    const bool running = m_process.Running();
    if (running) m_process.Signal(SIGTERM);
    const support::ProgramRun run = m_process.Wait(10);
    std::string how = program + (running ? " named no display within 30 s, was stopped and" : "");
    if (run.status < 0)
      how += " did not end";
    else if (run.signal != 0)
      how += " ended by signal " + std::to_string(run.signal) + " (" + strsignal(run.signal) + ")";
    else
      how += " ended with exit status " + std::to_string(run.status);
    return how + (run.errors.empty() ? ", printing nothing" : ", printing:\n" + run.errors);
  }

  // The display's number is written as a line of its own, among the server's notes.
  static std::string DisplayNumber(const std::string& out) {
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = out.substr(start, end - start);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return ":" + line;
    }
    return {};
  }

  support::ProgramProcess m_process;
  std::string m_display;
  std::string m_failure;
};

// A server that does not start says why, for the suite's failure to show: the
// program missing, or how it ended (exit status or signal) and what it printed.
TEST(DesktopPointerServer, AFailedStartSaysWhy) {
  const struct {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> parts;  // of the failure, in order
  } starts[] = {
      {"missing", "/nonexistent/Xvfb", {}, {"/nonexistent/Xvfb is missing"}},
      {"an option it refuses",
       "/usr/bin/Xvfb",
       {"-no-such-option"},
       {"/usr/bin/Xvfb ended with exit status 1, printing:\n", "Unrecognized option: -no-such-option"}},
      {"a signal", "/bin/sh", {"-c", "echo dying >&2; kill -SEGV $$"}, {"/bin/sh ended by signal 11 (", "dying"}},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    const XServer server(start.program, start.args);
    EXPECT_EQ(server.Display(), "");
    std::size_t at = 0;
    for (const std::string& part : start.parts) {
      at = server.Failure().find(part, at);
      EXPECT_NE(at, std::string::npos) << part << " in " << server.Failure();
      if (at == std::string::npos) break;
    }
  }
}

class DesktopPointer : public ::testing::Test {
 protected:
  // The video starts once for the suite, on the suite's display, as it does once
  // for a program.
  static void SetUpTestSuite() {
    s_server = new XServer;
    s_env = new std::vector<std::unique_ptr<support::ScopedEnv>>;
    for (const auto& [name, value] : DisplayEnvironment(s_server->Display()))
      s_env->push_back(std::make_unique<support::ScopedEnv>(name, value));
    plat::EndVideo();
  }
  static void TearDownTestSuite() {
    plat::EndVideo();
    delete s_env;
    delete s_server;
    s_server = nullptr;
  }

  // The suite's display, drawn without GL: the display library would otherwise load
  // the software GL driver as its video starts (to weigh it for the window's pixels)
  // and for the renderer, which costs most of the suite's processor time and, once
  // unloaded at the video's end, leaves the blocks its globals held looking lost.
  // Where the pointer lands does not depend on how the picture is drawn.
  // No session bus either: the display library looks for one as its video starts
  // (for input methods and the screen saver), and with none named the bus library
  // would start one for the display (where its helper is installed, a bus left
  // running) or, failing, leak the buffer of that try. An address of no known kind
  // fails at once.
  static std::vector<std::pair<const char*, std::string>> DisplayEnvironment(const std::string& display) {
    return {{"SDL_VIDEODRIVER", "x11"},
            {"DISPLAY", display},
            {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
            {"SDL_RENDER_DRIVER", "software"},
            {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
  }

  void SetUp() override {
    ASSERT_FALSE(s_server->Display().empty()) << "the X server (Debian package xvfb) did not start: "
                                              << s_server->Failure();
  }
  void TearDown() override {
    if (m_watching) SDL_DelEventWatch(&DesktopPointer::Watch, this);
    m_input.reset();
    if (m_screen) m_screen->Close();
    m_screen.reset();
  }

  // The pointer on the desktop, then the game's window opened, brought forward and
  // its mouse taken, once the display says it has the keyboard.
  void Open(bool fullScreen, POINT pointer) {
    ASSERT_TRUE(plat::StartVideo()) << SDL_GetError();
    SDL_AddEventWatch(&DesktopPointer::Watch, this);
    m_watching = true;
    SDL_WarpMouseGlobal(pointer.x, pointer.y);
    m_screen = plat::MakeDesktopPresenter();
    ASSERT_TRUE(m_screen->Open(800, 600, fullScreen)) << m_screen->OpenFailure();
    m_window = static_cast<plat::sdl::SdlPresenter&>(*m_screen).Window();
    plat::Presenter* screen = m_screen.get();
    m_input = plat::MakeSdlInput([screen](int x, int y) { return screen->WindowToScreen(x, y); },
                                 [screen](int x, int y) { return screen->ScreenToWindow(x, y); });
    m_screen->Raise();
    ASSERT_TRUE(PumpUntil([this] { return SDL_GetKeyboardFocus() == m_window; })) << "no keyboard";
    ASSERT_TRUE(m_input->Acquire(plat::InputDevice::Mouse));
  }

  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      m_screen->PumpEvents();
      SDL_Delay(2);
    }
    return true;
  }

  // A window manager's move: the window goes, the pointer stays, and the display
  // library reports the window's new place (it reports none for a move of its own).
  void MoveWindow(SDL_Window* window, int dx, int dy) {
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_SetWindowPosition(window, left + dx, top + dy);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.data1 = left + dx;
    e.window.data2 = top + dy;
    SDL_PushEvent(&e);
    m_screen->PumpEvents();
  }

  // A press and release of the left button as the display library gives them: at
  // its own point.
  static void Click() {
    for (const bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = SDL_GetWindowID(SDL_GetMouseFocus());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      SDL_GetMouseState(&e.button.x, &e.button.y);
      SDL_PushEvent(&e);
    }
  }

  // The points of the presses waiting.
  std::vector<Pt> Presses() {
    plat::InputRecord records[64];
    DWORD n = 64;
    EXPECT_EQ(m_input->GetDeviceData(plat::InputDevice::Mouse, records, &n), plat::DI_OK);
    std::vector<Pt> points;
    for (DWORD i = 0; i < n; ++i)
      if (records[i].dwOfs == plat::MOUSE_OFS_BUTTON0 && records[i].dwData) points.push_back(Of(records[i].ptCursor));
    return points;
  }

  Pt Cursor() const { return Of(m_input->GetCursorPos()); }
  Pt Picture(POINT window) const { return Of(m_screen->WindowToScreen(window.x, window.y)); }
  // Where the window's top left corner lies on the desktop.
  POINT Corner() const {
    POINT p{0, 0};
    SDL_GetWindowPosition(m_window, &p.x, &p.y);
    return p;
  }

  static int Watch(void* self, SDL_Event* e) {
    if (e->type == SDL_MOUSEMOTION) ++static_cast<DesktopPointer*>(self)->m_motions;
    return 0;
  }

  static XServer* s_server;
  static std::vector<std::unique_ptr<support::ScopedEnv>>* s_env;
  bool m_watching = false;
  int m_motions = 0;
  std::unique_ptr<plat::Presenter> m_screen;
  std::unique_ptr<plat::InputBackend> m_input;
  SDL_Window* m_window = nullptr;
};

XServer* DesktopPointer::s_server = nullptr;
std::vector<std::unique_ptr<support::ScopedEnv>>* DesktopPointer::s_env = nullptr;

// Full screen covers the desktop whether or not a window manager enlarges it: the
// pointer at the desktop's middle is at the picture's middle, and a click there
// counts there.
TEST_F(DesktopPointer, FullScreenPutsThePictureUnderThePointerFromTheStart) {
  Open(true, POINT{kDesktopW / 2, kDesktopH / 2});
  ASSERT_TRUE(PumpUntil([this] { return m_motions > 0; })) << "the pointer was never seen in the window";
  EXPECT_EQ(Cursor(), Pt(400, 300));
  Click();
  EXPECT_EQ(Presses(), std::vector<Pt>{Pt(400, 300)});
  // The display's own word on where the window lies: its corner is the desktop's.
  const int motions = m_motions;
  SDL_WarpMouseInWindow(m_window, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return m_motions > motions; }));
  int x = -1, y = -1;
  SDL_GetGlobalMouseState(&x, &y);
  EXPECT_EQ(Pt(x, y), Pt(0, 0)) << "the window's corner on the desktop";
}

// A window manager moves the window (placing it, or taking the frame off a
// full-screen one) while the pointer stays where it stands: no motion follows, and
// the display library keeps the point the pointer had in the window before. The
// cursor and a click are where the pointer stands in the window as it now lies;
// the next motion is taken as it comes. Another window's move changes nothing.
TEST_F(DesktopPointer, AWindowMovedUnderAStillPointerReadsWhereThePointerStands) {
  Open(false, POINT{kDesktopW / 2, kDesktopH / 2});
  ASSERT_TRUE(PumpUntil([this] { return m_motions > 0; })) << "the pointer was never seen in the window";
  const POINT came{kDesktopW / 2 - Corner().x, kDesktopH / 2 - Corner().y};
  ASSERT_EQ(Cursor(), Picture(came));

  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 100, 100, SDL_WINDOW_HIDDEN);
  ASSERT_NE(other, nullptr) << SDL_GetError();
  MoveWindow(other, 40, 30);
  SDL_DestroyWindow(other);
  EXPECT_EQ(Cursor(), Picture(came)) << "another window moved";

  MoveWindow(m_window, -50, 30);
  const POINT stands{came.x + 50, came.y - 30};
  EXPECT_EQ(Cursor(), Picture(stands));
  Click();
  EXPECT_EQ(Presses(), std::vector<Pt>{Picture(stands)});

  const int motions = m_motions;
  SDL_WarpMouseInWindow(m_window, 100, 120);
  ASSERT_TRUE(PumpUntil([&] { return m_motions > motions; }));
  EXPECT_EQ(Cursor(), Picture(POINT{100, 120})) << "the next motion";
  Click();
  EXPECT_EQ(Presses(), std::vector<Pt>{Picture(POINT{100, 120})}) << "the next motion";
}

// A press carries the point of the picture that lay under the pointer when it came:
// a window made larger and drawn anew before the game reads it moves the picture,
// not what the player pressed.
TEST_F(DesktopPointer, APressKeepsThePictureItCameOnWhenTheWindowChangesBeforeItIsRead) {
  Open(false, POINT{kDesktopW / 2, kDesktopH / 2});
  ASSERT_TRUE(PumpUntil([this] { return m_motions > 0; })) << "the pointer was never seen in the window";
  const int motions = m_motions;
  SDL_WarpMouseInWindow(m_window, 400, 300);
  ASSERT_TRUE(PumpUntil([&] { return m_motions > motions; }));
  Click();
  SDL_SetWindowSize(m_window, 1600, 1200);
  ASSERT_TRUE(PumpUntil([this] { return Picture(POINT{400, 300}) == Pt(200, 150); })) << "drawn twice as large";
  Click();
  EXPECT_EQ(Presses(), (std::vector<Pt>{{400, 300}, {200, 150}}));
}

}  // namespace
