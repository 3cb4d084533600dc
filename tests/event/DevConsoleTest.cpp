// The developer console's lines and the event-test dialog's tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "support/EventTestSupport.h"
#include "data/LanguageText.h"
#include "engine/MessageBuffer.h"
#include "event/DevConsole.h"
#include "event/TestEventDlg.h"
#include "fixtures/LanguageDll.h"
#include "support/HeadlessDriver.h"

namespace {

using Texts = std::vector<std::string>;

class DevConsole : public eventtest::EventWorld {
 protected:
  void SetUp() override {
    EventWorld::SetUp();
    g_aSwitchName = {"door", "7", "07x", "0"};
    g_aPass = {CPass{.m_strPass = "first"}, CPass{.m_strPass = "second"}};
    CPass hidden{.m_strPass = "heroine"};
    hidden.m_nPassType = 22;
    g_aHidePass = {hidden};
    g_strPendingPass.clear();
    g_MessageBuffer.Clear();
  }
  void TearDown() override {
    g_strPendingPass.clear();
    g_MessageBuffer.Clear();
    EventWorld::TearDown();
  }
  static Texts Boxes() { return plat::MessageBoxLog(); }
  // The event-test dialog built from its template in a written resource library.
  void OpenTestDialog(CTestEventDlg& dialog) {
    ASSERT_TRUE(fixtures::LanguageDll().Dialog(1006, fixtures::TestEventDialog()).Write(m_Dir.Host("Language.dll")));
    std::string message;
    ASSERT_TRUE(LoadLanguageLibrary(message, m_Dir.Host("Language.dll")));
    plat::DialogTemplate t;
    ASSERT_TRUE(LoadResDialog(CTestEventDlg::kDialogId, t));
    ASSERT_TRUE(dialog.CreateFromTemplate(t));
  }
  // The rows the dialog's list shows under its heads, by their first column.
  static Texts ShownRows(const CTestEventDlg& dialog) {
    Texts rows;
    std::istringstream lines(dialog.m_List.GetText());
    std::string line;
    std::getline(lines, line);  // the heads
    while (std::getline(lines, line)) rows.push_back(line.substr(0, line.find(' ')));
    return rows;
  }
};

TEST_F(DevConsole, SetsTheTurnCounterAndTheSwitches) {
  struct Case {
    const char* line;
    Texts boxes;
    int bout, door, seven, zero;
  };
  // With switch names that are words, 0 reaches the first of them ("door").
  const Case cases[] = {
      {"bout = 12", {"bout is changed to 12"}, 12, 0, 0, 0},
      {"open 7", {"7 is opened"}, 12, 0, 1, 0},
      {"open 0", {"0 is opened"}, 12, 1, 1, 0},
      {"close door", {"door is closed"}, 12, 0, 1, 0},
      {"close 7", {"7 is closed"}, 12, 0, 0, 0},
      {"close", {}, 12, 0, 0, 0},        // no value: nothing
      {"open nobody", {}, 12, 0, 0, 0},  // no such switch: silence
      {"= 3", {"unexpected token"}, 12, 0, 0, 0},
      {"bout 5", {"unexpected token ->", "bout is changed to 5"}, 5, 0, 0, 0},  // the parse goes on
      {"turns = 3", {}, 5, 0, 0, 0},
      {"", {}, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    plat::ClearMessageBoxLog();
    RunConsoleCommand(c.line);
    EXPECT_EQ(Boxes(), c.boxes) << c.line;
    EXPECT_EQ(g_MainNpc.m_nBout, c.bout) << c.line;
    EXPECT_EQ(g_Switch[0], c.door) << c.line;
    EXPECT_EQ(g_Switch[1], c.seven) << c.line;
    EXPECT_EQ(g_Switch[3], c.zero) << c.line;
  }
  EXPECT_EQ(g_Switch[2], 0) << "07x reads as 7 too, but the first such name wins";
}

// A pass by number (below 5 from the pass table, else the hidden pass of that
// number); with the board present the pass is entered on a later frame, after a
// failed look-up the one held before.
TEST_F(DevConsole, GoesToAPass) {
  RunConsoleCommand("goto 1");
  EXPECT_EQ(g_CurPass.m_strPass, "second");
  EXPECT_TRUE(g_strPendingPass.empty()) << "no board";
  EXPECT_TRUE(Boxes().empty());

  CMainProc board;
  g_pMainProc = &board;
  g_MainNpc.m_nBout = 9;
  g_MainNpc.m_nPieceSquare = 4;
  RunConsoleCommand("goto 22");
  EXPECT_EQ(g_strPendingPass, "heroine");
  EXPECT_EQ(g_MainNpc.m_nBout, 0);
  EXPECT_EQ(g_MainNpc.m_nPieceSquare, -1);
  DXMSG msg{};
  ASSERT_TRUE(g_MessageBuffer.TakeHead(msg));
  EXPECT_EQ(msg.message, MSG_BOARD_CHANGEPASS);

  RunConsoleCommand("goto 9");
  EXPECT_EQ(Boxes(), (Texts{"try to get pass not existing"}));
  EXPECT_EQ(g_strPendingPass, "heroine") << "the pass held is entered again";
  EXPECT_EQ(g_MessageBuffer.GetCount(), 1);
  RunConsoleCommand("goto 3");
  EXPECT_EQ(Boxes().size(), 2u);
  g_pMainProc = nullptr;
}

// A word of 150 letters keeps its first 101: no switch has such a name.
TEST_F(DevConsole, KeepsOnly101CharactersOfAToken) {
  g_aSwitchName = {std::string(101, 'a')};
  RunConsoleCommand("open " + std::string(150, 'a'));
  EXPECT_EQ(g_Switch[0], 1);
  EXPECT_EQ(Boxes(), (Texts{std::string(101, 'a') + " is opened"}));
}

// The developer lines of the cheat prompt.
TEST_F(DevConsole, TheCheatPromptsDeveloperLines) {
  EXPECT_TRUE(RunDeveloperLine("console bout = 3"));
  EXPECT_EQ(g_MainNpc.m_nBout, 3);
  EXPECT_FALSE(RunDeveloperLine("bout = 4"));
  EXPECT_EQ(g_MainNpc.m_nBout, 3);
}

CTrigEvent RepeatedEvent(const std::string& name, int kind) {
  CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, name, kind);
  part.m_strGroup = name;
  part.m_bRepeat = 1;
  part.m_strIntroduce = "about " + name;
  part.AddTest(fixtures::KeywordFunction(281, {}, "", {}, "0"));
  return fixtures::MakeTrgEvent({part});
}

// Template 1006 drawn with the engine's widgets; each second's tick fires the
// square events and a turn's events for 21 square types and plays one turn;
// paused, the tick does nothing.
TEST_F(DevConsole, TheTestDialogsTickPlaysTwentyOneSquaresAndATurn) {
  support::HeadlessDriver driver;
  g_AllEventPool.AddEvent({RepeatedEvent("square", 4)});  // compiled with the test's texts
  g_PassEventPool.AddEvent({RepeatedEvent("turn", 1)});
  g_MainNpc.m_nBout = 5;

  CTestEventDlg dialog;
  OpenTestDialog(dialog);
  if (HasFatalFailure()) return;
  EXPECT_EQ(dialog.m_aRow.size(), 1u);
  EXPECT_EQ(dialog.m_aRow[0].first, "BeginTestEvent");
  EXPECT_NE(dialog.m_List.GetText().find("Number"), std::string::npos);
  int ms = 999;
  dialog.Update(&ms);
  EXPECT_EQ(g_MainNpc.m_nBout, 5) << "not yet a second";
  ms = 1;
  dialog.Update(&ms);
  EXPECT_EQ(g_MainNpc.m_nBout, 6);
  EXPECT_EQ(g_MainNpc.m_nCurGridType, 20);
  ASSERT_EQ(dialog.m_aRow.size(), 1u + 2 * 21);
  EXPECT_EQ(dialog.m_aRow[1], (std::pair<std::string, std::string>{"square", "about square"}));
  EXPECT_EQ(dialog.m_aRow[2].first, "turn");
  EXPECT_EQ(ShownRows(dialog).back(), "turn") << "the newest row in view";

  WPARAM pause = CTestEventDlg::kPauseId;
  LPARAM none = 0;
  dialog.OnCommand(&pause, &none);
  ms = 1000;
  dialog.Update(&ms);
  EXPECT_EQ(g_MainNpc.m_nBout, 6) << "paused";
  WPARAM resume = CTestEventDlg::kResumeId;
  dialog.OnCommand(&resume, &none);
  dialog.Update(&ms);
  EXPECT_EQ(g_MainNpc.m_nBout, 7);
  FreeLanguageLibrary();
}

// Each added row scrolls the list a row, but no further than its last row at the
// bottom: while the rows fit, all of them stay in view from the first; once they
// overflow, the list stays full and ends with the newest.
TEST_F(DevConsole, TheTestDialogsListScrollsOnlyWhenItsRowsOverflow) {
  support::HeadlessDriver driver;
  CTestEventDlg dialog;
  OpenTestDialog(dialog);
  if (HasFatalFailure()) return;
  // Rows of 20 pixels under a head row of the same height.
  const std::size_t fit = static_cast<std::size_t>(dialog.m_List.GetSize().cy / 20 - 1);
  ASSERT_GE(fit, 3u);
  Texts all{"BeginTestEvent"};
  for (std::size_t n = 1; n <= fit + 3; ++n) {
    CGameEvent event;
    event.m_strName = "row" + std::to_string(n);
    dialog.AddRow(event);
    all.push_back(event.m_strName);
    const std::size_t shown = std::min(all.size(), fit);
    EXPECT_EQ(ShownRows(dialog), Texts(all.end() - static_cast<std::ptrdiff_t>(shown), all.end()))
        << n << " rows added";
  }
  FreeLanguageLibrary();
}

}  // namespace
