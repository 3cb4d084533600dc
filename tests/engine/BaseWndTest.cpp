/*
 * Checks how a window turns messages and polled mouse and keyboard state into handler calls, and
 * how focus, repainting and notification follow from its methods. Recording windows append a line
 * of text to a shared log when a handler runs, so a test acts on a window and then compares the
 * log, where the order of lines matters as much as their content. Focus, dirty rectangle, message
 * queue and dialog list are globals, which the fixture resets so that tests don't see each other's
 * windows.
 */
#include <gtest/gtest.h>

#include "engine/BaseWnd.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/MessageBuffer.h"
#include "support/WindowTestUtil.h"

using namespace wndtest;

namespace {

class BaseWnd : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pFocusWnd = nullptr;
    g_rcScreen = RECT{0, 0, 800, 600};
    SetRectEmpty(&g_rcDirty);
    g_MessageBuffer.Clear();
  }
  // The focus pointer, the queued messages and the dialog list can hold addresses of windows that
  // lived on the test's stack and are gone by now.
  void TearDown() override {
    g_pFocusWnd = nullptr;
    g_MessageBuffer.Clear();
    g_DialogList.m_List.clear();
  }
  std::vector<std::string> log;
};

struct Translation {
  UINT msg;
  WPARAM w;
  LPARAM l;
  BOOL handled;
  const char* call;  // empty: no handler
};

TEST_F(BaseWnd, WindowProcTranslatesMessagesToHandlers) {
  // Expected numbers show how words are unpacked. The key-down high word 0x8000 is sign-extended
  // and printed as 32 unsigned bits, 4294967296 - 32768 = 4294934528. The command keeps its whole
  // word, 65536 + 7 = 65543, while the timer keeps the low word of 0x30005, which is 5. Mouse
  // coordinates are signed, so -5,-7 survives.
  const Translation cases[] = {
      {WM_KEYDOWN, 28, (LPARAM)MAKELPARAM(1, 0x8000), 1, "w:KeyDown 28 1 4294934528"},
      {WM_COMMAND, MAKEWPARAM(7, 1), 5, 1, "w:Command 65543 5"},
      {WM_TIMER, 0x30005, 0, 1, "w:Timer 5"},
      {WM_HSCROLL, MAKEWPARAM(3, 77), 9, 1, "w:HScroll 3 77 9"},
      {WM_MOUSEMOVE, 0, (LPARAM)MAKELPARAM(10, 20), 1, "w:Move 10,20"},
      {WM_LBUTTONDOWN, 4, (LPARAM)MAKELPARAM((WORD)-5, (WORD)-7), 1, "w:LDown 4 -5,-7"},
      {WM_LBUTTONUP, 0, (LPARAM)MAKELPARAM(1, 2), 1, "w:LUp 1,2"},
      {WM_RBUTTONDOWN, 0, (LPARAM)MAKELPARAM(3, 4), 1, "w:RDown 3,4"},
      {WM_RBUTTONUP, 0, (LPARAM)MAKELPARAM(5, 6), 1, "w:RUp 5,6"},
      {WM_LBUTTONDBLCLK, 0, 0, 0, ""},
      {WM_KEYUP, 28, 0, 0, ""},
      {WM_CHAR, 'a', 0, 0, ""},
      {WM_USER + 1, 0, 0, 0, ""},
  };
  RecWnd w(log, "w");
  for (const Translation& c : cases) {
    log.clear();
    // WindowProc takes pointers, so it gets copies and the const table stays as written.
    UINT msg = c.msg;
    WPARAM wp = c.w;
    LPARAM lp = c.l;
    EXPECT_EQ(w.WindowProc(&msg, &wp, &lp), c.handled) << c.msg;
    if (*c.call)
      EXPECT_EQ(log, std::vector<std::string>{c.call}) << c.msg;
    else
      EXPECT_TRUE(log.empty()) << c.msg;
  }
}

struct MouseCase {
  BOOL dbl, lDown, lUp, rDown, rUp;
  const char* call;
};

TEST_F(BaseWnd, ProcessMouseCallsExactlyOneHandlerInPriorityOrder) {
  const MouseCase cases[] = {
      {1, 1, 0, 0, 0, "w:LDbl 30,40"},      // a double click replaces the frame's event
      {0, 1, 0, 1, 0, "w:LDown 0 30,40"},   // left press before right press
      {0, 0, 1, 0, 0, "w:LUp 30,40"},
      {0, 0, 0, 1, 0, "w:RDown 30,40"},
      {0, 0, 0, 0, 1, "w:RUp 30,40"},
      {0, 0, 0, 0, 0, "w:Move 30,40"},      // no record: a move at the cursor
  };
  // The object is not handed to the window; its existence is enough for ProcessMouse to read it.
  FakeInput in;
  in.cursor = POINT{30, 40};
  RecWnd w(log, "w");
  for (const MouseCase& c : cases) {
    log.clear();
    in.dbl = c.dbl, in.lDown = c.lDown, in.lUp = c.lUp, in.rDown = c.rDown, in.rUp = c.rUp;
    w.ProcessMouse();
    EXPECT_EQ(log, std::vector<std::string>{c.call});
  }
  // The flags still hold the last row, which logged a move while the window was visible.
  log.clear();
  w.Show(FALSE);
  w.ProcessMouse();
  EXPECT_TRUE(log.empty()) << "a hidden window gets no input";
}

TEST_F(BaseWnd, NoInputObjectMeansNoDispatch) {
  RecWnd w(log, "w");
  w.ProcessMouse();
  EXPECT_TRUE(log.empty());
}

TEST_F(BaseWnd, ContainerPassesInputToEveryVisibleChildAfterItself) {
  FakeInput in;
  // The cursor isn't set here, so 320,240 is where FakeInput starts. One ProcessMouse call on the
  // container delivers the key as well as the mouse, key first.
  in.keyKind = 1;
  in.key = 57;
  RecDialog dlg(log, "dlg");
  RecWnd a(log, "a"), b(log, "b"), hidden(log, "h");
  dlg.AddChild(&a, FALSE);
  // Placed between the two visible children, so b is reached only if the loop skips a hidden child
  // instead of stopping there.
  dlg.AddChild(&hidden, FALSE);
  dlg.AddChild(&b, FALSE);
  hidden.Show(FALSE);
  dlg.ProcessMouse();
  const std::vector<std::string> want = {"dlg:KeyDown 57 0 0", "dlg:Move 320,240", "a:KeyDown 57 0 0",
                                         "a:Move 320,240", "b:KeyDown 57 0 0", "b:Move 320,240"};
  EXPECT_EQ(log, want);
}

// Differs from a plain recording window in its type value alone, so any change in keyboard
// behaviour comes from that.
class EditorWnd : public RecWnd {
 public:
  EditorWnd(std::vector<std::string>& log, std::string name) : RecWnd(log, std::move(name)) {
    m_nType = WNDTYPE_TEXTEDITER;
  }
};

TEST_F(BaseWnd, KeyboardRulesAroundAFocusedEditor) {
  FakeInput in;
  RecWnd other(log, "o");
  EditorWnd editor(log, "e");
  g_pFocusWnd = &editor;

  // Both windows are offered the same press, and just the one without focus logs it. Kind 1
  // arrives as KeyDown, kind 2 below as KeyUp.
  in.keyKind = 1, in.key = 30;
  other.ProcessKeyboard();
  editor.ProcessKeyboard();
  EXPECT_EQ(log, std::vector<std::string>{"o:KeyDown 30 0 0"}) << "the focused editor takes presses elsewhere";

  log.clear();
  in.keyKind = 2;
  editor.ProcessKeyboard();
  EXPECT_EQ(log, std::vector<std::string>{"e:KeyUp 30"}) << "releases still reach it";

  // Enter with a multi-line editor focused passes only with a modifier held.
  in.multiLine = 1;
  in.keyKind = 1, in.key = 28;
  const struct {
    int held;
    bool passes;
  } enter[] = {{-1, false}, {42, false}, {29, true}, {157, true}, {56, true}, {184, true},
               {219, true}, {220, true}, {221, true}};
  for (const auto& c : enter) {
    log.clear();
    in.held = c.held;
    // The window asked is not the editor: the Enter rule looks at which window has focus. Code 42
    // is held too but doesn't let Enter through, so not any held key will do.
    other.ProcessKeyboard();
    EXPECT_EQ(!log.empty(), c.passes) << c.held;
  }
  log.clear();
  in.multiLine = 0, in.held = -1;
  other.ProcessKeyboard();
  EXPECT_EQ(log.size(), 1u) << "a single-line editor lets Enter pass";

  log.clear();
  // With focus cleared, no editor rule can explain the empty log that follows.
  g_pFocusWnd = nullptr;
  in.composing = 1;
  other.ProcessKeyboard();
  EXPECT_TRUE(log.empty()) << "nothing while the input method composes";
}

TEST_F(BaseWnd, FocusMovesWithHandlersAndRepaints) {
  RecWnd a(log, "a"), b(log, "b");
  a.SetSize(10, 10);
  a.SetFocus(TRUE);
  EXPECT_EQ(g_pFocusWnd, &a);
  EXPECT_TRUE(a.IsFocus());
  a.SetFocus(TRUE);  // already focused: nothing
  b.SetFocus(FALSE);  // not focused: nothing
  // Taking focus makes the old holder lose it first, hence a:KillFocus before b:SetFocus.
  b.SetFocus(TRUE);
  // If this call cleared the focus anyway, b's own release below would log nothing.
  a.SetFocus(FALSE);  // no longer focused: nothing
  b.SetFocus(FALSE);
  const std::vector<std::string> want = {"a:SetFocus", "a:KillFocus", "b:SetFocus", "b:KillFocus"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(g_pFocusWnd, nullptr);
}

TEST_F(BaseWnd, ShowAndInvalidateMarkTheRightArea) {
  RecWnd w(log, "w");
  w.MoveTo(10, 20, FALSE);
  EXPECT_TRUE(IsRectEmpty(w.GetRect())) << "the base MoveTo leaves the rectangle alone";
  w.Invalidate();
  EXPECT_TRUE(EqualRect(&g_rcDirty, &g_rcScreen)) << "an empty rectangle repaints the screen";

  SetRectEmpty(&g_rcDirty);
  // SetSize builds the rectangle from the position MoveTo stored: 10 + 30 = 40 and 20 + 40 = 60.
  w.SetSize(30, 40);
  const RECT want{10, 20, 40, 60};
  EXPECT_TRUE(EqualRect(w.GetRect(), &want));
  w.Show(TRUE);
  EXPECT_TRUE(IsRectEmpty(&g_rcDirty)) << "showing a visible window repaints nothing";
  w.Show(FALSE);
  EXPECT_TRUE(EqualRect(&g_rcDirty, &want));
  EXPECT_FALSE(w.IsVisible());

  // GetBounds works from the current position and size, 100 + 30 and 100 + 40, so it follows a
  // move that the stored rectangle doesn't.
  w.MoveTo(100, 100, FALSE);
  RECT bounds;
  w.GetBounds(&bounds);
  const RECT moved{100, 100, 130, 140};
  EXPECT_TRUE(EqualRect(&bounds, &moved));
}

TEST_F(BaseWnd, CreateSetsIdPositionAndNotifyWindow) {
  RecWnd parent(log, "p"), w(log, "w");
  EXPECT_TRUE(w.Create(42, &parent, 5, 6));
  EXPECT_EQ(w.m_nID, 42);
  EXPECT_EQ(w.GetX(), 5);
  EXPECT_EQ(w.GetY(), 6);
  // SetNotifyWnd returns the previous window, which reveals what Create stored.
  EXPECT_EQ(w.SetNotifyWnd(nullptr), &parent);
}

TEST_F(BaseWnd, SendAndPostNotify) {
  RecWnd parent(log, "p"), child(log, "c");
  UINT msg = WM_COMMAND;
  WPARAM wp = 3;
  LPARAM lp = 4;
  EXPECT_EQ(child.SendNotify(&msg, &wp, &lp), 0) << "no notify window";
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(CallWndProc(nullptr, &child, &msg, &wp, &lp), 0);

  child.SetNotifyWnd(&parent);
  EXPECT_EQ(child.SendNotify(&msg, &wp, &lp), 1);
  EXPECT_EQ(log, std::vector<std::string>{"p:Command 3 4"});

  // A post without a notify window is queued and reaches the top screen.
  log.clear();
  child.SetNotifyWnd(nullptr);
  child.PostNotify(&msg, &wp, &lp);
  ASSERT_EQ(g_MessageBuffer.GetCount(), 1);
  const DXMSG* head = g_MessageBuffer.GetHead();
  EXPECT_EQ(head->pTarget, nullptr);
  EXPECT_EQ(head->pSender, &child);
  // The parent joins the list after the post, so the target of a message queued with null is
  // looked up at delivery.
  g_DialogList.m_List.push_back(&parent);
  DeliverQueuedMessages(nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"p:Command 3 4"});
}

}  // namespace
