// The main window's pass as the program and every modal run drive it: its window
// events (closing, focus), typed characters, the frame, and the deferred screen
// switch, all through the same code the game runs.
#include <gtest/gtest.h>

#include <functional>

#include "app/InputTextDlg.h"
#include "data/LanguageText.h"
#include "app/PlayWnd.h"
#include "app/MainProc.h"
#include "engine/DXDialog.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/MessageBuffer.h"
#include "data/GameDoc.h"
#include "engine/DXStaticText.h"
#include "engine/DXTextEditer.h"
#include "fixtures/LanguageDll.h"
#include "platform/CodePage.h"
#include "platform/Imm.h"
#include "platform/Sync.h"
#include "support/HeadlessDriver.h"
#include "support/TempDir.h"
#include "support/TextTyping.h"

namespace {

// A dialog that counts its updates and commands, runs a script each update, and
// counts its deaths.
class PlayTestScreen : public C_DXDialog {
 public:
  explicit PlayTestScreen(int* deaths = nullptr) : m_pDeaths(deaths) {}
  ~PlayTestScreen() override {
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
  PlayTestScreen outer, inner;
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
  PlayTestScreen outer, inner;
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
  PlayTestScreen screen;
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
  auto* title = new PlayTestScreen(&deaths);
  auto* next = new PlayTestScreen(&deaths);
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
  PlayTestScreen next;
  g_DialogList.Push(&next, TRUE);
  driver.RunFrame();
  EXPECT_EQ(g_DialogList.GetTop(), &next);
  EXPECT_EQ(g_DialogList.GetCount(), 1);
  g_pMainProc = nullptr;
}

}  // namespace

namespace {

// A screen that records the messages its window procedure receives and the keys
// its handlers get.
class Recorder : public C_DXDialog {
 public:
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    m_aMessages.push_back({*pMsg, *pW});
    return C_DXDialog::WindowProc(pMsg, pW, pL);
  }
  void OnKeyDown(UINT* pKey, UINT*, UINT*) override { m_aKeys.push_back(static_cast<int>(*pKey)); }
  void OnKeyUp(UINT* pKey, UINT*, UINT*) override { m_aKeys.push_back(-static_cast<int>(*pKey)); }
  std::vector<std::pair<UINT, WPARAM>> m_aMessages;
  std::vector<int> m_aKeys;
};

class Board : public CMainProc {
 public:
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    if (*pMsg == MSG_NET) m_aNet.push_back(*pW);
    return CMainProc::WindowProc(pMsg, pW, pL);
  }
  std::vector<WPARAM> m_aNet;
};

void Post(UINT message, WPARAM w, LPARAM l = 0) { plat::MainThreadQueue().Post(nullptr, message, w, l); }

}  // namespace

// Messages posted to the main thread reach the window at its next pass: keys the
// keyboard message object (VK codes become scan codes; without the keyboard device
// the top screen takes them), the wheel the top screen, online messages the main
// board; a quit request ends every modal run with its exit code.
TEST_F(PlayWnd, PostedMessagesReachTheirHandlers) {
  Recorder top;
  Board board;
  g_DialogList.Push(&top, FALSE);
  Post(WM_KEYDOWN, 0x1B, 1);  // Escape
  Post(WM_KEYUP, 0x0D, 1);    // Enter
  Post(WM_MOUSEWHEEL, 120 << 16);
  Post(MSG_NET, 1025, 0);  // no board yet: dropped
  driver.RunFrames(4);     // one a pass
  EXPECT_EQ(top.m_aKeys, (std::vector<int>{1, -28}));
  ASSERT_FALSE(top.m_aMessages.empty());
  EXPECT_EQ(top.m_aMessages[0], (std::pair<UINT, WPARAM>{WM_MOUSEWHEEL, 120 << 16}));

  g_pMainProc = &board;
  Post(MSG_NET, 1027, 0);
  driver.RunFrame();
  EXPECT_EQ(board.m_aNet, std::vector<WPARAM>{1027});

  PlayTestScreen modal;
  modal.m_onUpdate = [](int n) {
    if (n == 2) PostQuitMessage(3);
  };
  EXPECT_EQ(modal.DoModal(), -1);
  EXPECT_TRUE(g_bAppQuit);
  EXPECT_EQ(driver.Window().GetExitCode(), 3);
  g_pMainProc = nullptr;
  g_DialogList.m_List.clear();
}

// The cheat prompt at the end of a frame (dialog 146 of the library, over the
// screens): the access code typed exactly turns the cheat mode on; the next prompt
// shows the text typed last; Cancel and another text change nothing.
TEST_F(PlayWnd, TheCheatPromptTakesTheAccessCode) {
  testutil::TempDir dir;
  ASSERT_TRUE(fixtures::StartUpLanguageDll().Write(dir / "Language.dll"));
  std::string message;
  ASSERT_TRUE(LoadLanguageLibrary(message, dir / "Language.dll"));
  plat::SetACP(936);
  g_docGame.m_bCheat = 0;
  g_szCheatCode[0] = 0;

  // What each prompt does at its first frames: the text shown and End (the caret
  // starts at the front), then typing, and half a second later a key.
  struct Prompt {
    std::string typed;
    UINT key;  // VK: Enter (OK) or Escape (Cancel)
    std::string shown;
    std::string label;
  };
  std::vector<Prompt> prompts;
  int frame = 0;
  driver.SetBeforeFrame([&](int) {
    auto* dlg = dynamic_cast<CInputTextDlg*>(GetTopDialog());
    if (dlg == nullptr || prompts.empty()) return;
    Prompt& p = prompts.front();
    if (++frame == 1) {
      p.shown = dlg->GetEdit(CInputTextDlg::kEditId)->GetText();
      Post(WM_KEYDOWN, 0x23, 1);
    } else if (frame == 2) {
      support::TypeText(p.typed);
    } else if (frame == 60) {  // half a second of frames later
      p.label = dlg->GetLabel(CInputTextDlg::kLabelId)->GetText();
      Post(WM_KEYDOWN, p.key, 1);
    }
  });
  const auto run = [&](std::string typed, UINT key) {
    prompts.assign(1, Prompt{std::move(typed), key, {}, {}});
    frame = 0;
    g_bCheatPrompt = 1;
    driver.RunFrame();
    EXPECT_EQ(g_bCheatPrompt, 0);
    EXPECT_EQ(GetTopDialog(), nullptr) << "the prompt has closed";
    return prompts.front();
  };

  Prompt p = run("GodModeSwitch", 0x0D);
  EXPECT_EQ(p.shown, "");
  EXPECT_EQ(p.label, plat::Utf16ToAnsi(u"(按Ctrl+Shift切换输入法)")) << "no input method: the hint";
  EXPECT_EQ(std::string(g_szCheatCode), "GodModeSwitch");
  EXPECT_EQ(g_docGame.m_bCheat, 0) << "not the whole code";

  plat::ImeSetAvailable(true, "Pinyin");
  p = run(" = on", 0x1B);
  EXPECT_EQ(p.shown, "GodModeSwitch") << "the text typed last";
  EXPECT_EQ(p.label, "(Pinyin)");
  EXPECT_EQ(std::string(g_szCheatCode), "GodModeSwitch") << "Cancel keeps the text";
  EXPECT_EQ(g_docGame.m_bCheat, 0);
  plat::ImeSetAvailable(false, "");

  run(" = on", 0x0D);
  EXPECT_EQ(std::string(g_szCheatCode), "GodModeSwitch = on");
  EXPECT_EQ(g_docGame.m_bCheat, 1);

  g_docGame.m_bCheat = 0;
  g_szCheatCode[0] = 0;
  FreeLanguageLibrary();
}
