/*
 * Checks how dialogs hold their children, how the stack of screens and the notification queue
 * behave, how modal runs nest, and what happens to the engine's globals when a window is
 * destroyed. The early tests work on a dialog alone. The ones on the Stack fixture run whole
 * frames through the headless driver: queued records are handled first, then the screens are
 * updated, and they are drawn when something is dirty. Test windows write what reaches them to a
 * shared log or order vector, which is compared with the expected sequence.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/MessageBuffer.h"
#include "support/WindowTestUtil.h"
#include "platform/System.h"
#include "support/HeadlessDriver.h"

using namespace wndtest;

namespace {

// Counts its destructions, so ownership can be checked.
class Counted : public C_BaseWnd {
 public:
  // The counter is held by reference, so it must outlive each window that counts into it; the
  // tests declare it first.
  explicit Counted(int& deaths, int id = 0) : m_deaths(deaths) { m_nID = id; }
  ~Counted() override { ++m_deaths; }
  int& m_deaths;
};

std::vector<int> ChildIds(const C_DXDialog& d) {
  std::vector<int> ids;
  for (int i = 0; i < d.GetChildCount(); ++i) ids.push_back(d.GetChild(i)->m_nID);
  return ids;
}

// AddChild returns the number of children after the call. The survivor is still alive when the
// count is checked, so 2 means that only the children added with TRUE were deleted.
TEST(Dialog, OwnedChildrenDieWithTheDialogOthersSurvive) {
  int deaths = 0;
  Counted survivor(deaths);
  {
    C_DXDialog dlg;
    EXPECT_EQ(dlg.GetType(), WNDTYPE_DIALOG);
    EXPECT_EQ(dlg.AddChild(new Counted(deaths), TRUE), 1);
    EXPECT_EQ(dlg.AddChild(&survivor, FALSE), 2);
    EXPECT_EQ(dlg.AddChild(new Counted(deaths), TRUE), 3);
  }
  EXPECT_EQ(deaths, 2);
}

TEST(Dialog, RemoveChildKeepsTheOthersInOrder) {
  int deaths = 0;
  C_DXDialog dlg;
  Counted* kids[4];
  // The children get the ids 1 to 4, and i != 1 leaves only the one with id 2 unowned.
  for (int i = 0; i < 4; ++i) dlg.AddChild(kids[i] = new Counted(deaths, i + 1), i != 1);
  dlg.RemoveChild(kids[2]);  // middle, owned: deleted
  EXPECT_EQ(ChildIds(dlg), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(deaths, 1);
  dlg.RemoveChild(kids[3]);  // last
  dlg.RemoveChild(kids[0]);  // first
  EXPECT_EQ(ChildIds(dlg), (std::vector<int>{2}));
  Counted* unowned = kids[1];
  // By now the owned children 3, 4 and 1 are gone, which makes 3 deaths. Removing the unowned
  // child must not raise that, and the test then has to delete it itself.
  dlg.RemoveChild(unowned);
  EXPECT_EQ(dlg.GetChildCount(), 0);
  EXPECT_EQ(deaths, 3) << "the unowned child is only forgotten";
  delete unowned;
}

// Children keep screen positions, so the dialog adds its own step to each. Child a goes from (15,
// 25) by (10, 20) to (25, 45), then by (20, -10) to (45, 35).
TEST(Dialog, MoveToCarriesChildrenAlong) {
  C_DXDialog dlg;
  C_BaseWnd a, b;
  a.MoveTo(15, 25, FALSE);
  b.MoveTo(100, 0, FALSE);
  dlg.AddChild(&a, FALSE);
  dlg.AddChild(&b, FALSE);
  dlg.MoveTo(10, 20, FALSE);
  dlg.MoveTo(30, 10, FALSE);
  EXPECT_EQ(a.GetX(), 45);
  EXPECT_EQ(a.GetY(), 35);
  EXPECT_EQ(b.GetX(), 130);
  EXPECT_EQ(b.GetY(), 10);
}

class Drawn : public C_BaseWnd {
 public:
  // The result is what Draw returns, so a test can tell which child's value the dialog passes on.
  Drawn(std::vector<int>& order, int id, int result) : m_order(order), m_result(result) { m_nID = id; }
  int Draw() override {
    m_order.push_back(m_nID);
    return m_result;
  }
  void Update(int* ms) override { m_updated += *ms; }
  std::vector<int>& m_order;
  int m_result;
  int m_updated = 0;
};

TEST(Dialog, DrawInOrderUpdateHiddenToo) {
  std::vector<int> order;
  C_DXDialog dlg;
  Drawn a(order, 1, 5), b(order, 2, 7);
  dlg.AddChild(&a, FALSE);
  dlg.AddChild(&b, FALSE);
  EXPECT_EQ(dlg.Draw(), 7) << "the last child's result";
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  b.Show(FALSE);
  // Hiding the dialog as well makes Draw return 0, yet the 16 ms still reach b, which is hidden
  // itself and inside a hidden parent.
  dlg.Show(FALSE);
  EXPECT_EQ(dlg.Draw(), 0);
  int ms = 16;
  dlg.Update(&ms);
  EXPECT_EQ(b.m_updated, 16) << "hidden children are updated";
}

// A null bitmap and one whose m_bCreated is not set are both refused; having a size is not enough.
TEST(Dialog, FitToBitmapNeedsALoadedPicture) {
  C_DXDialog dlg;
  C_BaseWnd bmp;
  bmp.SetSize(64, 32);
  EXPECT_FALSE(dlg.FitToBitmap(nullptr));
  EXPECT_FALSE(dlg.FitToBitmap(&bmp));
  bmp.m_bCreated = 1;
  EXPECT_TRUE(dlg.FitToBitmap(&bmp));
  EXPECT_EQ(dlg.GetSize().cx, 64);
  EXPECT_EQ(dlg.GetSize().cy, 32);
}

// ---------------------------------------------------------------------------
// The screen stack and the queue, driven by the headless frame loop.

class Stack : public ::testing::Test {
 protected:
  // The driver resets the engine's globals when it is built and again when it goes, so each test
  // starts with an empty stack and queue.
  support::HeadlessDriver driver;
  std::vector<std::string> log;
};

// Replacing the only screen just queues MSG_SWITCH_SCREEN, and the stack changes when the next
// frame handles that record. The switch deletes the old screen, so base has to come from new and
// must not be touched after RunFrame.
TEST_F(Stack, ReplacingTheOnlyScreenWaitsForTheNextMessageStep) {
  auto* base = new RecDialog(log, "base");
  g_DialogList.Push(base, FALSE);
  ASSERT_EQ(g_DialogList.m_nModal, 0);
  auto* next = new RecDialog(log, "next");
  EXPECT_EQ(g_DialogList.Push(next, TRUE), 0);
  EXPECT_EQ(g_DialogList.GetTop(), base) << "nothing pushed yet";
  EXPECT_EQ(g_MessageBuffer.GetCount(), 1);
  EXPECT_EQ(g_MessageBuffer.GetHead()->message, (UINT)MSG_SWITCH_SCREEN);
  driver.RunFrame();
  EXPECT_EQ(g_DialogList.GetCount(), 1);
  EXPECT_EQ(g_DialogList.GetTop(), next);
  delete next;  // the driver's switch deleted base
}

// With two screens up, m_nModal is no longer 0, so the same call pushes at once, queues nothing
// and deletes nothing, and the screens can be locals. The push also shows the hidden screen and
// asks for the frame time to be reset.
TEST_F(Stack, ReplacingDuringAModalRunPushesAtOnce) {
  RecDialog base(log, "base"), modal(log, "modal"), pushed(log, "pushed");
  g_DialogList.Push(&base, FALSE);
  g_DialogList.Push(&modal, FALSE);
  pushed.Show(FALSE);
  g_DialogList.m_bResetFrameTime = 0;
  EXPECT_EQ(g_DialogList.Push(&pushed, TRUE), 2);
  EXPECT_EQ(g_DialogList.GetTop(), &pushed);
  EXPECT_TRUE(pushed.IsVisible());
  EXPECT_TRUE(g_DialogList.m_bResetFrameTime) << "activated";
  EXPECT_EQ(g_MessageBuffer.GetCount(), 0);
}

// An empty stack is marked by m_nModal at -1, and further pops must leave it there instead of
// counting down.
TEST_F(Stack, PopOnAnEmptyStack) {
  EXPECT_EQ(g_DialogList.Pop(), nullptr);
  EXPECT_EQ(g_DialogList.m_nModal, -1);
  EXPECT_EQ(g_DialogList.Pop(), nullptr);
  EXPECT_EQ(g_DialogList.m_nModal, -1);
}

// Only the bottom screen belongs to the list. The one above is a local here, so deleting it in
// Clear would destroy it twice.
TEST_F(Stack, ClearDeletesOnlyTheBaseScreen) {
  int deaths = 0;
  Counted above(deaths);
  g_DialogList.Push(new Counted(deaths), FALSE);
  g_DialogList.Push(&above, FALSE);
  g_DialogList.Clear();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(g_DialogList.GetCount(), 0);
}

// Posts a second record from the handler of the first.
class Chain : public RecDialog {
 public:
  using RecDialog::RecDialog;
  void OnCommand(WPARAM* w, LPARAM* l) override {
    RecDialog::OnCommand(w, l);
    // Only the first command posts another. Records queued during the step are handled in the same
    // step, so posting on every command would keep it from ending.
    if (*w == 1) {
      UINT m = WM_COMMAND;
      WPARAM w2 = 2;
      LPARAM l2 = 0;
      PostNotifyTo(this, this, &m, &w2, &l2);
    }
  }
};

TEST_F(Stack, RecordsQueuedDuringTheStepAreHandledInTheSameFrame) {
  Chain screen(log, "s");
  g_DialogList.Push(&screen, FALSE);
  UINT m = WM_COMMAND;
  WPARAM w = 1;
  LPARAM l = 0;
  PostNotifyTo(&screen, nullptr, &m, &w, &l);
  driver.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"s:Command 1 0", "s:Command 2 0"}));
  EXPECT_EQ(g_MessageBuffer.GetCount(), 0);
}

TEST_F(Stack, AFullQueueDropsTheNewRecordAndATargetlessRecordNeedsAScreen) {
  for (int i = 0; i < C_MessageBuffer::kCapacity; ++i)
    EXPECT_TRUE(g_MessageBuffer.Push(nullptr, nullptr, WM_COMMAND, (WPARAM)i, 0));
  // Push reports a full queue by returning FALSE and leaves the queued records alone, so a caller
  // that must not lose a record has to look at the result.
  EXPECT_FALSE(g_MessageBuffer.Push(nullptr, nullptr, WM_COMMAND, 99, 0)) << "the 100th is lost";
  EXPECT_FALSE(g_MessageBuffer.Add(nullptr));
  driver.RunFrame();  // no screen: every record is dropped
  EXPECT_EQ(g_MessageBuffer.GetCount(), 0);
  EXPECT_EQ(g_MessageBuffer.GetHead(), nullptr);

  RecDialog screen(log, "s");
  g_DialogList.Push(&screen, FALSE);
  // Records 0, 1 and 2 go in and RemoveHead takes out the oldest, so the screen sees 1 and then 2.
  for (int i = 0; i < 3; ++i) g_MessageBuffer.Push(nullptr, nullptr, WM_COMMAND, (WPARAM)i, 0);
  g_MessageBuffer.RemoveHead();
  driver.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"s:Command 1 0", "s:Command 2 0"})) << "first in, first out";
}

TEST_F(Stack, AnotherThreadPostsWhileTheMainThreadDrains) {
  std::atomic<int> received{0};
  class Sink : public C_DXDialog {
   public:
    // The count is atomic because the test reads it on the main thread while the posting thread is
    // still running, and it is shared by reference with the test.
    explicit Sink(std::atomic<int>& n) : m_n(n) {}
    BOOL WindowProc(UINT* m, WPARAM* w, LPARAM* l) override {
      if (*m == MSG_SOUND_END) ++m_n;
      return 1;
    }
    std::atomic<int>& m_n;
  } sink(received);
  g_DialogList.Push(&sink, FALSE);
  constexpr int kPosts = 2000;
  std::thread music([&] {
    // The index moves on only after a successful Push, so a full queue makes the thread try again
    // and exactly 2000 records get in. The main loop can therefore wait for that number, and join
    // comes after the last push has been received.
    for (int i = 0; i < kPosts;)
      if (g_MessageBuffer.Push(nullptr, nullptr, MSG_SOUND_END, 7, 0)) ++i;
  });
  while (received < kPosts) driver.RunFrame(1);
  music.join();
  EXPECT_EQ(received, kPosts);
}

// The music player is updated before the message step and again before the
// screens; while the loading screen is up the frame ends after the messages.
TEST_F(Stack, TheMusicStepRunsAroundTheMessageStep) {
  class Updating : public RecDialog {
   public:
    using RecDialog::RecDialog;
    void Update(int* ms) override { Say("Update " + std::to_string(*ms)); }
  };
  Updating music(log, "music"), screen(log, "screen");
  g_pMusicPlayer = &music;
  g_DialogList.Push(&screen, FALSE);
  driver.RunFrame();  // the first frame sets the clock going
  log.clear();
  UINT m = WM_COMMAND;
  WPARAM w = 1;
  LPARAM l = 0;
  PostNotifyTo(&screen, nullptr, &m, &w, &l);
  driver.RunFrame(25);
  // The music player gets the full 25 ms on both sides of the message step, so it sees the frame's
  // time twice while the screen sees it once.
  EXPECT_EQ(log, (std::vector<std::string>{"music:Update 25", "screen:Command 1 0", "music:Update 25",
                                           "screen:Update 25"}));
  log.clear();
  driver.Window().m_bLoading = 1;
  PostNotifyTo(&screen, nullptr, &m, &w, &l);
  driver.RunFrame(30);
  EXPECT_EQ(log, (std::vector<std::string>{"music:Update 30", "screen:Command 1 0"}));
  log.clear();
  // The list's own frame takes the elapsed time as its argument and updates the music player once,
  // not twice.
  g_DialogList.RunFrame(12);
  EXPECT_EQ(log, (std::vector<std::string>{"music:Update 12", "screen:Update 12"}));
  g_pMusicPlayer = nullptr;
}

// The list's own text is hidden at start; only the list's frame draws it, the
// application's frame leaves it out.
TEST_F(Stack, TheListsTextIsDrawnOnlyByItsOwnFrame) {
  EXPECT_FALSE(g_DialogList.m_Text.IsVisible());
  C_DXStaticText& text = g_DialogList.m_Text;
  ASSERT_TRUE(text.Create("WWWW", 80, 24, 10, 10, 0, nullptr));
  text.SetFont("Arial", 400, 16, 0);
  text.SetTextColor(RGB(250, 250, 250));
  text.Show(TRUE);
  // Counts the pixels that are not black in the text's 80 by 24 rectangle at (10, 10), so x runs
  // to 89 and y to 33.
  auto lit = [&] {
    auto frame = driver.CapturePrimary();
    int n = 0;
    for (int y = 10; y < 34; ++y)
      for (int x = 10; x < 90; ++x) n += frame->Row(y)[x] != 0;
    return n;
  };
  // Screens are drawn only when something is dirty. Without this the zero below would come from a
  // frame that drew nothing at all.
  AddDirtyRect(nullptr);
  driver.RunFrame();
  EXPECT_EQ(lit(), 0);
  AddDirtyRect(nullptr);
  g_DialogList.RunFrame(10);
  EXPECT_GT(lit(), 0);
  text.Show(FALSE);
  SetRectEmpty(&g_rcDirty);
}

// ---------------------------------------------------------------------------
// Modal runs.

class Scripted : public RecDialog {
 public:
  Scripted(std::vector<std::string>& log, std::string name) : RecDialog(log, name) {}
  // The hook gets a frame number that starts at 1. It runs inside the update step, which lets a
  // test act in the middle of a DoModal that has not returned yet.
  void Update(int* ms) override {
    ++m_frames;
    if (m_onFrame) m_onFrame(m_frames);
  }
  void OnEndModal() override { Say("OnEndModal"); }
  std::function<void(int)> m_onFrame;
  int m_frames = 0;
};

TEST_F(Stack, EndDialogInTheFirstHandlerEndsAfterThatFrame) {
  Scripted dlg(log, "d");
  // EndDialog does not cut the frame short: DoModal finishes the frame it is in, takes the dialog
  // off the stack, hides it and returns the 5.
  dlg.m_onFrame = [&](int) { dlg.EndDialog(5); };
  const int before = driver.FramesRun();
  EXPECT_EQ(dlg.DoModal(), 5);
  EXPECT_EQ(driver.FramesRun() - before, 1);
  EXPECT_FALSE(dlg.IsVisible());
  EXPECT_EQ(g_DialogList.GetCount(), 0);
}

TEST_F(Stack, NestedModalRunsEndInnerFirstAndRestoreFocus) {
  RecDialog base(log, "base");
  g_DialogList.Push(&base, FALSE);
  C_BaseWnd focusBefore;
  g_pFocusWnd = &focusBefore;
  Scripted outer(log, "outer"), inner(log, "inner");
  int innerResult = 0, stackDuringInner = 0;
  // DoModal runs its frames inside outer's Update. Outer stays on the stack and is still updated
  // there, so its frame 3 comes during inner's run and asks outer to end early. Outer's DoModal
  // can still return only after inner's has.
  outer.m_onFrame = [&](int frame) {
    if (frame == 2) {
      innerResult = inner.DoModal();
      EXPECT_EQ(g_pFocusWnd, &outer) << "the inner run gives the focus back to the outer dialog";
    }
    if (frame == 3) outer.EndDialog(1);
  };
  inner.m_onFrame = [&](int frame) {
    stackDuringInner = g_DialogList.GetCount();
    if (frame == 2) inner.EndDialog(2);
  };
  EXPECT_EQ(outer.DoModal(), 1);
  EXPECT_EQ(innerResult, 2);
  // Base, outer and inner are all on the stack during the inner run; afterwards only base is left.
  EXPECT_EQ(stackDuringInner, 3);
  EXPECT_EQ(g_DialogList.GetCount(), 1);
  EXPECT_EQ(g_pFocusWnd, &focusBefore);
  EXPECT_EQ(std::count(log.begin(), log.end(), "inner:OnEndModal"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "outer:OnEndModal"), 1);
}

TEST_F(Stack, DestroyingTheMainWindowEndsTheRunWithoutItsEnding) {
  C_BaseWnd focusBefore;
  g_pFocusWnd = &focusBefore;
  Scripted dlg(log, "d");
  dlg.m_onFrame = [&](int frame) {
    // The quit flag alone ends the run. DoModal returns -1 instead of a dialog result, and
    // OnEndModal is not called.
    if (frame == 2) g_bAppQuit = 1;
  };
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_TRUE(std::find(log.begin(), log.end(), "d:OnEndModal") == log.end());
  EXPECT_EQ(g_pFocusWnd, &dlg) << "the focus is not restored";
}

TEST_F(Stack, TopScreenAloneGetsInputAllScreensDraw) {
  FakeInput in;
  std::vector<int> order;
  class Screen : public Drawn {
   public:
    // All the screens share one mouse variable, so its value names the last screen that got a
    // mouse move.
    Screen(std::vector<int>& order, int id, int& mouse) : Drawn(order, id, 0), m_mouse(mouse) {}
    void OnMouseMove(UINT*, POINT*) override { m_mouse = m_nID; }
    int& m_mouse;
  };
  int mouse = 0;
  Screen bottom(order, 1, mouse), top(order, 2, mouse);
  g_DialogList.Push(&bottom, FALSE);
  g_DialogList.Push(&top, FALSE);
  driver.RunFrame();
  EXPECT_EQ(mouse, 2);
  EXPECT_TRUE(order.empty()) << "nothing dirty, nothing drawn";
  AddDirtyRect(nullptr);
  driver.RunFrame();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(top.m_updated, bottom.m_updated);
  EXPECT_TRUE(IsRectEmpty(&g_rcDirty)) << "emptied after the present";
  EXPECT_GE(in.polls, 2) << "the input step runs every frame";

  // A screen in front of the stack is updated and drawn after it but takes no
  // input: the top screen of the stack keeps the mouse. Taken off, it is neither.
  Screen front(order, 3, mouse);
  g_DialogList.PushOverlay(&front);
  mouse = 0;
  order.clear();
  // The top screen has already gathered time from earlier frames while the front one starts at 0,
  // so only the difference can be compared.
  const int topBefore = top.m_updated;
  AddDirtyRect(nullptr);
  driver.RunFrame(20);
  EXPECT_EQ(mouse, 2);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_GT(front.m_updated, 0);
  EXPECT_EQ(front.m_updated, top.m_updated - topBefore) << "updated as the screens are";
  EXPECT_EQ(g_DialogList.GetTop(), &top);
  g_DialogList.Remove(&front);
  order.clear();
  AddDirtyRect(nullptr);
  driver.RunFrame();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Window lifetime.

// A window that is the focus, the hot button, the cursor's shape, the music player
// and the target and sender of queued notifications leaves none of them behind.
TEST_F(Stack, ADestroyedWindowLeavesNoGlobalReferenceBehind) {
  RecDialog screen(log, "screen");
  g_DialogList.Push(&screen, FALSE);
  C_BaseWnd* hot = nullptr;
  // The engine reaches the hot button through a pointer to the variable that holds it, so
  // destroying the window has to clear hot itself.
  g_ppHotButton = &hot;
  C_BaseInput input;
  plat::SetDebugOutputSink([](const std::string&) {});  // no input devices here
  auto* doomed = new RecWnd(log, "doomed");
  input.SetMouseShape(doomed, nullptr);
  plat::SetDebugOutputSink(nullptr);
  input.ShowMouse(TRUE);
  doomed->SetFocus(TRUE);
  hot = doomed;
  g_pMusicPlayer = doomed;
  UINT m = WM_COMMAND;
  LPARAM l = 0;
  WPARAM w = 1;
  PostNotifyTo(doomed, &screen, &m, &w, &l);
  w = 2;
  PostNotifyTo(&screen, doomed, &m, &w, &l);
  w = 3;
  PostNotifyTo(nullptr, doomed, &m, &w, &l);
  // This record has no target or sender; the window is only in its WPARAM. It must be dropped too,
  // or the switch would push a deleted screen.
  g_MessageBuffer.Push(nullptr, nullptr, MSG_SWITCH_SCREEN, reinterpret_cast<WPARAM>(doomed), 0);
  w = 4;
  PostNotifyTo(&screen, nullptr, &m, &w, &l);

  log.clear();
  delete doomed;
  EXPECT_EQ(g_pFocusWnd, nullptr);
  EXPECT_EQ(hot, nullptr);
  EXPECT_EQ(g_pMusicPlayer, nullptr);
  int ms = 10;
  EXPECT_TRUE(input.DrawMouseShape(&ms)) << "no cursor shape is drawn any more";
  // Five records were queued. Command 1, addressed to the window, and the screen switch are
  // dropped; commands 2, 3 and 4 stay.
  ASSERT_EQ(g_MessageBuffer.GetCount(), 3) << "the records addressed to it are dropped";
  EXPECT_EQ(g_MessageBuffer.GetHead()->pSender, nullptr) << "its own records lose their sender";
  driver.RunFrame();
  // Mouse moves can reach the screen in the same frame, so they are taken out before the commands
  // are compared.
  std::erase_if(log, [](const std::string& s) { return s.find("Move") != std::string::npos; });
  EXPECT_EQ(log, (std::vector<std::string>{"screen:Command 2 0", "screen:Command 3 0", "screen:Command 4 0"}));
  // The variable hot is a local that dies before screen does, and both a window's destruction and
  // the driver's reset write through this pointer.
  g_ppHotButton = nullptr;
}

// A window that had the focus before a modal run and is destroyed during it does
// not get the focus back when the run ends.
TEST_F(Stack, AModalRunDoesNotGiveTheFocusBackToADestroyedWindow) {
  // Outer's run remembers this window as the one to give the focus back to. Deleting it inside the
  // inner run must clear that memory as well as g_pFocusWnd, so the focus ends up null.
  auto* before = new RecWnd(log, "before");
  before->SetFocus(TRUE);
  Scripted outer(log, "outer"), inner(log, "inner");
  outer.m_onFrame = [&](int frame) {
    if (frame == 1) inner.DoModal();
    if (frame == 2) outer.EndDialog(1);
  };
  inner.m_onFrame = [&](int) {
    delete before;
    before = nullptr;
    inner.EndDialog(2);
  };
  EXPECT_EQ(outer.DoModal(), 1);
  EXPECT_EQ(g_pFocusWnd, nullptr);
}

// A screen switch queued before a modal run is done inside it: the new screen goes
// on top of the dialog, and the dialog's end takes the dialog off the stack, not
// the screen above it.
TEST_F(Stack, AModalRunEndsByRemovingItsDialogWhateverIsOnTop) {
  int deaths = 0;
  Counted base(deaths, 1);
  g_DialogList.Push(&base, FALSE);
  auto* next = new Counted(deaths, 2);
  // With one screen up this only queues the switch. DoModal then adds the dialog, so the first
  // frame finds two screens and puts next on top: base, dlg, next. Removing dlg from the middle
  // leaves base and next, with m_nModal at 1.
  g_DialogList.Push(next, TRUE);
  Scripted dlg(log, "d");
  dlg.m_onFrame = [&](int frame) {
    if (frame == 2) dlg.EndDialog(7);
  };
  EXPECT_EQ(dlg.DoModal(), 7);
  ASSERT_EQ(g_DialogList.GetCount(), 2);
  EXPECT_EQ(g_DialogList.GetBottom(), &base) << "the old base screen stays";
  EXPECT_EQ(g_DialogList.GetTop(), next);
  EXPECT_EQ(g_DialogList.m_nModal, 1);
  EXPECT_EQ(deaths, 0);
  // Emptying m_List forgets the screens without deleting them. The list's Clear would delete the
  // bottom one, which is a local here.
  g_DialogList.m_List.clear();
  delete next;
}

// A notification without a target goes to the top screen only.
TEST_F(Stack, ARecordWithoutATargetGoesToTheTopOfSeveralScreens) {
  RecDialog bottom(log, "bottom"), middle(log, "middle"), top(log, "top");
  g_DialogList.Push(&bottom, FALSE);
  g_DialogList.Push(&middle, FALSE);
  g_DialogList.Push(&top, FALSE);
  // The sender plays no part in the choice: bottom sends the record, and top receives it.
  g_MessageBuffer.Push(nullptr, &bottom, WM_COMMAND, 5, 6);
  driver.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"top:Command 5 6"}));
}

}  // namespace
