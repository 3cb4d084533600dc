// The main window's pass as the program and every modal run drive it: its window
// events (closing, focus), typed characters, the frame, and the deferred screen
// switch, all through the same code the game runs.
#include <gtest/gtest.h>

#include <functional>

#include "app/PlayWnd.h"
#include "app/ShellServices.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/MessageBuffer.h"
#include "platform/Sync.h"
#include "support/HeadlessDriver.h"
#include "support/TextTyping.h"

namespace {

// A dialog that counts its updates and commands, runs a script each update, and
// counts its deaths.
class Screen : public C_DXDialog {
 public:
  explicit Screen(int* deaths = nullptr) : m_pDeaths(deaths) {}
  ~Screen() override {
    if (m_pDeaths) ++*m_pDeaths;
  }
  void Update(int* ms) override {
    ++m_nUpdates;
    if (m_onUpdate) m_onUpdate(m_nUpdates);
  }
  void OnCommand(WPARAM* w, LPARAM*) override { m_aCommands.push_back(static_cast<int>(*w)); }
  void OnEndModal() override { ++m_nEndModal; }

  int* m_pDeaths;
  int m_nUpdates = 0;
  int m_nEndModal = 0;
  std::vector<int> m_aCommands;
  std::function<void(int)> m_onUpdate;
};

class PlayWnd : public ::testing::Test {
 protected:
  support::HeadlessDriver driver;
};

TEST_F(PlayWnd, TheWindowDrivesTheModalRuns) {
  EXPECT_EQ(g_pPlayWnd, &driver.Window());
  EXPECT_EQ(g_DialogList.m_pfnIdle, &CPlayWnd::PumpMessages);
  EXPECT_TRUE(driver.Window().m_bActive);
  {
    CPlayWnd other;
    other.Create();
  }
  EXPECT_EQ(g_DialogList.m_pfnIdle, nullptr) << "a destroyed window leaves no idle procedure";
  EXPECT_TRUE(g_bAppQuit);
}

// Closing the window ends every modal run at the next pass, without their endings.
TEST_F(PlayWnd, ClosingTheWindowEndsEveryModalRun) {
  Screen outer, inner;
  int innerResult = 0;
  outer.m_onUpdate = [&](int n) {
    if (n == 1) innerResult = inner.DoModal();
  };
  inner.m_onUpdate = [&](int n) {
    if (n == 2) driver.CloseWindow();
  };
  EXPECT_EQ(outer.DoModal(), -1);
  EXPECT_EQ(innerResult, -1);
  EXPECT_EQ(inner.m_nUpdates, 2) << "the pass that saw the closing ran no more updates";
  EXPECT_EQ(outer.m_nEndModal + inner.m_nEndModal, 0);
  EXPECT_TRUE(g_bAppQuit);
  EXPECT_FALSE(driver.Window().m_bActive);
}

// A quit request posted to the program's thread (a layout file of the wrong version
// asks for one) is taken at the next pass: every modal run ends and the program's
// loop stops with the request's exit code.
TEST_F(PlayWnd, AQuitRequestEndsTheRunsWithItsExitCode) {
  Screen outer, inner;
  int innerResult = 0;
  outer.m_onUpdate = [&](int n) {
    if (n == 1) innerResult = inner.DoModal();
  };
  inner.m_onUpdate = [&](int n) {
    if (n == 3) PostQuitMessage(-1);
  };
  EXPECT_EQ(outer.DoModal(), -1);
  EXPECT_EQ(innerResult, -1);
  EXPECT_EQ(inner.m_nUpdates, 3) << "the pass that took the request ran no frame";
  EXPECT_TRUE(g_bAppQuit);
  EXPECT_EQ(driver.Window().GetExitCode(), -1);
  EXPECT_EQ(plat::MainThreadQueue().Size(), 0u) << "taken off the queue";

  // Messages before the request come off first, one a pass.
  g_bAppQuit = 0;
  plat::MainThreadQueue().Post(nullptr, WM_USER, 0, 0);
  PostQuitMessage(3);
  driver.RunFrame();
  EXPECT_FALSE(g_bAppQuit);
  driver.RunFrame();
  EXPECT_TRUE(g_bAppQuit);
  EXPECT_EQ(driver.Window().GetExitCode(), 3);
}

// Without the focus a frame only paces; with it back the clock restarts and the
// whole screen is repainted for 50 frames.
TEST_F(PlayWnd, WithoutTheFocusFramesOnlyPace) {
  Screen screen;
  g_DialogList.Push(&screen, FALSE);
  driver.RunFrame();
  driver.LoseFocus();
  g_MessageBuffer.Push(&screen, nullptr, WM_COMMAND, 4, 0);
  EXPECT_EQ(driver.RunFrame(30), 30);
  AddDirtyRect(nullptr);
  driver.RunFrame(30);
  EXPECT_EQ(screen.m_nUpdates, 1);
  EXPECT_TRUE(screen.m_aCommands.empty());
  EXPECT_EQ(g_MessageBuffer.GetCount(), 1);
  driver.Presenter().ClearShownRects();

  driver.GainFocus();
  EXPECT_EQ(driver.RunFrame(500), 10) << "the frame clock restarts";
  EXPECT_EQ(screen.m_nUpdates, 2);
  EXPECT_EQ(screen.m_aCommands, std::vector<int>{4});
  EXPECT_EQ(g_nRepaintFrames, 49);
  driver.RunFrame();
  const std::vector<RECT> shown = driver.Presenter().ShownRects();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(EqualRect(&shown[1], &g_rcScreen));
}

// Characters typed while an editor has the focus reach it at the next pass.
TEST_F(PlayWnd, TypedCharactersReachTheFocusedEditor) {
  class Editor : public C_BaseWnd {
   public:
    Editor() { m_nType = WNDTYPE_TEXTEDITER; }
    void OnChar(UINT* ch, UINT*, UINT*) override { m_strTyped += static_cast<char>(*ch); }
    std::string m_strTyped;
  } editor, other;
  other.m_nType = WNDTYPE_BASE;
  other.SetFocus(TRUE);
  support::TypeText("x");
  driver.RunFrame();
  EXPECT_EQ(other.m_strTyped, "") << "only a text editor takes characters";
  editor.SetFocus(TRUE);
  support::TypeText("ab");
  driver.RunFrame();
  EXPECT_EQ(editor.m_strTyped, "ab");
}

// The deferred switch replaces the only screen (deleting it), clears the focus and
// the hot button, repaints everything and ends the loading screen.
TEST_F(PlayWnd, TheSwitchReplacesTheBaseScreen) {
  int deaths = 0;
  auto* title = new Screen(&deaths);
  auto* next = new Screen(&deaths);
  next->Show(FALSE);
  g_DialogList.Push(title, FALSE);
  C_BaseWnd focus, hotButton;
  C_BaseWnd* hot = &hotButton;
  g_ppHotButton = &hot;
  focus.SetFocus(TRUE);
  driver.Window().m_bLoading = 1;
  g_DialogList.Push(next, TRUE);
  driver.RunFrame();
  EXPECT_EQ(deaths, 1);
  ASSERT_EQ(g_DialogList.GetCount(), 1);
  EXPECT_EQ(g_DialogList.GetTop(), next);
  EXPECT_TRUE(next->IsVisible());
  EXPECT_EQ(g_pFocusWnd, nullptr);
  EXPECT_EQ(hot, nullptr);
  EXPECT_FALSE(driver.Window().m_bLoading);
  EXPECT_EQ(next->m_nUpdates, 1) << "the frame goes on past the message step";
  const std::vector<RECT> shown = driver.Presenter().ShownRects();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(EqualRect(&shown.back(), &g_rcScreen));
  g_ppHotButton = nullptr;
  g_DialogList.m_List.clear();
  delete next;
}

// The main board is never deleted by a switch.
TEST_F(PlayWnd, TheSwitchKeepsTheMainBoard) {
  class Board : public CMainProc {};
  Board board;
  g_pMainProc = &board;
  g_DialogList.Push(&board, FALSE);
  Screen next;
  g_DialogList.Push(&next, TRUE);
  driver.RunFrame();
  EXPECT_EQ(g_DialogList.GetTop(), &next);
  EXPECT_EQ(g_DialogList.GetCount(), 1);
  g_pMainProc = nullptr;
}

}  // namespace
