// The loading screen: its thread's frames show the progress (percent text and bar),
// the pieces of each kind of load, what a kept screen keeps, the main loop reduced
// to its notifications meanwhile, a lost focus that freezes it, and its end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "data/LanguageText.h"
#include "app/PlayWnd.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/MessageBuffer.h"
#include "support/RectEquality.h"
#include "engine/RunLog.h"
#include "engine/ZipPackage.h"
#include "platform/Clock.h"
#include "fixtures/ShellWorld.h"
#include "support/HeadlessDriver.h"
#include "support/TempDir.h"


namespace {

constexpr int kBarX = 172, kBarY = 283;

class LoadingTestScreen : public C_DXDialog {
 public:
  void Update(int*) override { ++m_nUpdates; }
  void OnCommand(WPARAM* w, LPARAM*) override { m_nLastCommand = static_cast<int>(*w); }
  int m_nUpdates = 0;
  int m_nLastCommand = 0;
};

class LoadingScreen : public ::testing::Test {
 protected:
  LoadingScreen() : m_cwd(m_dir.Path()) {
    fixtures::WriteShellWorld(m_dir.Path());
    std::string message;
    LoadLanguageLibrary(message);
    g_RunLogFile.Open("RunLog.txt", TRUE);
    g_pPackage = new CZipPackageMgr();
    g_pPackage->Init("package.ini");
  }
  ~LoadingScreen() override {
    window.EndLoading();
    delete g_pPackage;
    g_pPackage = nullptr;
    g_RunLogFile.Open("", FALSE);
    FreeLanguageLibrary();
  }

  // Waits (real time) for two more frames of the loading thread, so that one was
  // drawn wholly after the last change; then the main thread's pass shows it.
  std::unique_ptr<plat::Surface> NextLoadingFrame() {
    const int from = window.GetLoadingFrames();
    for (int i = 0; i < 300 && window.GetLoadingFrames() < from + 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(window.GetLoadingFrames(), from + 2) << "the loading thread drew no frame";
    driver.RunFrame();
    return driver.CapturePrimary();
  }
  // How many pixels of the bar's row are green (drawn with the bar's opacity), from
  // its left end.
  static int BarWidth(const plat::Surface& s) {
    const auto green = [](std::uint16_t p) { return (p >> 11) == 0 && (p & 0x1F) == 0 && (p >> 5 & 0x3F) >= 0x38; };
    int n = 0;
    while (kBarX + n < 800 && green(s.Row(kBarY + 2)[kBarX + n])) ++n;
    return n;
  }

  testutil::TempDir m_dir;
  testutil::ScopedCwd m_cwd;
  support::HeadlessDriver driver;
  CPlayWnd& window = driver.Window();
};

TEST_F(LoadingScreen, ItsThreadsFramesShowTheProgress) {
  window.BeginLoading(0, FALSE, 0);
  EXPECT_TRUE(window.IsLoadingThreadRunning());
  EXPECT_NE(m_dir.Read("RunLog.txt").find("Creat Thead successfully!\r\n"), std::string::npos);
  auto frame = NextLoadingFrame();
  EXPECT_EQ(window.m_LoadingPercent.GetText(), "0%");
  EXPECT_EQ(BarWidth(*frame), 0) << "the bar shows nothing at first";

  // The progress only rises: 15 after 20 changes nothing.
  const struct {
    int set, shown;
  } steps[] = {{10, 10}, {20, 20}, {20, 20}, {15, 20}, {100, 100}};
  for (const auto& s : steps) {
    window.SetLoadingProgress(s.set);
    frame = NextLoadingFrame();
    EXPECT_EQ(window.m_LoadingPercent.GetText(), std::to_string(s.shown) + "%") << s.set;
    EXPECT_EQ(BarWidth(*frame), fixtures::kLoadingBarWidth * s.shown / 100) << s.set;
    EXPECT_EQ(window.GetLoadingProgress(), s.shown);
  }

  window.EndLoading();
  EXPECT_FALSE(window.IsLoadingThreadRunning()) << "its last frame has ended";
  EXPECT_FALSE(window.m_bLoading);
  EXPECT_NE(m_dir.Read("RunLog.txt").find("Loading End!\r\n"), std::string::npos);
  EXPECT_EQ(window.GetLoadingProgress(), 100) << "the progress stays until the next start";
}

// The thread composes its frames in a picture of its own: the back buffer, which
// the main thread keeps drawing into as it loads, is never written by it.
TEST_F(LoadingScreen, ItsThreadLeavesTheBackBufferToTheMainThread) {
  constexpr std::uint16_t kMine = 0x1234;
  plat::Fill(driver.BackBuffer(), nullptr, kMine);
  window.BeginLoading(0, FALSE, 0);
  const auto frame = NextLoadingFrame();
  EXPECT_EQ(frame->Row(5)[5], 0x8000) << "the loading picture reached the screen";
  const plat::Surface& back = driver.BackBuffer();
  int changed = 0;
  for (int y = 0; y < back.Height(); ++y)
    for (int x = 0; x < back.Width(); ++x) changed += back.Row(y)[x] != kMine;
  EXPECT_EQ(changed, 0);
  window.EndLoading();
}

// Each kind has its picture and tip; any other kind, negative ones too, the first's.
TEST_F(LoadingScreen, TheKindChoosesThePictureAndTheTip) {
  const struct {
    int kind;
    COLORREF colour;
    unsigned tip;
  } cases[] = {{-1, RGB(128, 0, 0), 250}, {5, RGB(128, 0, 0), 250},   {30, RGB(128, 0, 0), 250},
               {1, RGB(0, 0, 128), 251},  {23, RGB(128, 128, 0), 256}, {4, RGB(64, 64, 64), 258}};
  for (const auto& c : cases) {
    window.BeginLoading(c.kind, FALSE, 0);
    const auto frame = NextLoadingFrame();
    EXPECT_EQ(window.m_LoadingTip.GetText(), fixtures::LoadingTip(c.tip)) << c.kind;
    const std::uint16_t expected = static_cast<std::uint16_t>((GetRValue(c.colour) >> 3) << 11 |
                                                              (GetGValue(c.colour) >> 2) << 5 | GetBValue(c.colour) >> 3);
    EXPECT_EQ(frame->Row(5)[5], expected) << c.kind;
    window.EndLoading();
  }
}

// A kept screen keeps its pieces but starts again at 0% with an empty bar; a
// negative start keeps the progress value.
TEST_F(LoadingScreen, AKeptScreenStartsAgainAtZero) {
  window.BeginLoading(23, FALSE, 0);
  window.SetLoadingProgress(50);
  NextLoadingFrame();
  window.EndLoading();
  window.BeginLoading(0, TRUE, -1);
  const auto frame = NextLoadingFrame();
  EXPECT_EQ(window.m_LoadingTip.GetText(), fixtures::LoadingTip(256));
  EXPECT_EQ(window.m_LoadingPercent.GetText(), "0%");
  EXPECT_EQ(BarWidth(*frame), 0);
  EXPECT_EQ(window.GetLoadingProgress(), 50);
  window.SetLoadingProgress(40);
  EXPECT_EQ(window.m_LoadingPercent.GetText(), "0%") << "not above the kept progress";
  // A second start while the thread runs changes nothing.
  window.BeginLoading(1, FALSE, 0);
  EXPECT_EQ(window.m_LoadingTip.GetText(), fixtures::LoadingTip(256));
}

// While it shows, the main loop only delivers notifications; a screen switch ends it.
TEST_F(LoadingScreen, TheMainLoopOnlyDeliversNotificationsMeanwhile) {
  auto* base = new LoadingTestScreen();  // the switch deletes it
  g_DialogList.Push(base, FALSE);
  driver.RunFrame();
  EXPECT_EQ(base->m_nUpdates, 1);
  window.BeginLoading(0, FALSE, 0);
  g_MessageBuffer.Push(base, nullptr, WM_COMMAND, 9, 0);
  driver.RunFrames(3, 20);
  EXPECT_EQ(base->m_nUpdates, 1) << "no screen updates";
  EXPECT_EQ(base->m_nLastCommand, 9) << "notifications still arrive";

  auto* next = new LoadingTestScreen();
  g_DialogList.Push(next, TRUE);  // the deferred switch, as a pass change does
  driver.RunFrame();
  EXPECT_FALSE(window.m_bLoading);
  EXPECT_FALSE(window.IsLoadingThreadRunning());
  EXPECT_EQ(g_DialogList.GetTop(), next);
  EXPECT_EQ(g_DialogList.GetCount(), 1);
  EXPECT_EQ(next->m_nUpdates, 1) << "the frame goes on once the switch ended the loading";
  g_DialogList.m_List.clear();
  delete next;
}

// The loading thread does not write the dirty rectangle, which the main thread
// reads and writes as it loads: what the running figure's frames mark is owed to
// the main thread's next frame.
TEST_F(LoadingScreen, ItsThreadLeavesTheDirtyRectangleToTheMainThread) {
  const RECT mine{0, 590, 1, 591};
  window.BeginLoading(0, FALSE, 0);
  const int from = window.GetLoadingFrames();
  SetRectEmpty(&g_rcDirty);
  // The main thread goes on loading, marking what it changes, while the figure runs
  // through its frames.
  for (int i = 0; i < 3000 && window.GetLoadingFrames() < from + 10; ++i) {
    AddDirtyRect(&mine);
    plat::AdvanceVirtualClock(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(window.GetLoadingFrames(), from + 10) << "the loading thread drew no frames";
  window.EndLoading();
  EXPECT_EQ(g_rcDirty, mine) << "nothing but the main thread's own rectangle";

  const RECT figure = window.m_LoadingRunner.m_rcWnd;
  ASSERT_FALSE(IsRectEmpty(&figure));
  g_DialogList.RunScreens(0, false);
  RECT covered;
  UnionRect(&covered, &g_rcDirty, &figure);
  EXPECT_EQ(covered, g_rcDirty) << "the next frame adds the figure's place";
  SetRectEmpty(&g_rcDirty);
}

// Without the focus the thread draws nothing; with it back it goes on.
TEST_F(LoadingScreen, ALostFocusFreezesIt) {
  window.BeginLoading(0, FALSE, 0);
  NextLoadingFrame();
  driver.LoseFocus();
  driver.RunFrame();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a frame under way ends
  const int frozen = window.GetLoadingFrames();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(window.GetLoadingFrames(), frozen);
  driver.GainFocus();
  driver.RunFrame();
  NextLoadingFrame();
  EXPECT_GT(window.GetLoadingFrames(), frozen);
}

}  // namespace
