// The frame-sequence base: play states, frame advance over the frame time, loops,
// reverse play, frame reports, frame ranges and the clipping of the shown part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DirtyRect.h"
#include "engine/ImageList.h"
#include "support/RectEquality.h"


namespace {

// A sequence of n frames of 40 by 30 pixels whose opaque part is (5, 5, 35, 25).
class Frames : public C_ImageList {
 public:
  explicit Frames(int n) : m_n(n) {
    m_bCreated = 1;
    Stop();
    m_rcArea = g_rcScreen;
    SetUpFrames(0, n, 40, 30);
  }
  int GetFrameCount() override { return m_n; }
  int GetFrameWidth() override { return 40; }
  int GetFrameHeight() override { return 30; }
  BOOL GetFrameRect(RECT* rc) override {
    *rc = RECT{5, 5, 35, 25};
    return 1;
  }
  using C_ImageList::SetUpFrames;

 private:
  int m_n;
};

// Keeps every 1168 report as "offset/count".
class Owner : public C_BaseWnd {
 public:
  BOOL WindowProc(UINT* msg, WPARAM* w, LPARAM* l) override {
    if (*msg == MSG_IMAGELIST_EVENT) {
      EXPECT_EQ(LOWORD(*w), 77);
      reports.push_back(std::to_string((short)LOWORD((std::uintptr_t)*l)) + "/" +
                        std::to_string(HIWORD((std::uintptr_t)*l)));
    }
    return 1;
  }
  std::vector<std::string> reports;
};

// Steps the sequence by ms and returns the frame shown after each step.
std::vector<int> Steps(Frames& f, int ms, int steps) {
  std::vector<int> seen;
  for (int i = 0; i < steps; ++i) {
    f.Update(&ms);
    seen.push_back(f.GetCurrentFrame());
  }
  return seen;
}

}  // namespace

TEST(ImageList, PlayStartsOnlyAfterAStopAndMovesBetweenStates) {
  struct Fresh : C_ImageList {
    int GetFrameCount() override { return 4; }
  } fresh;
  fresh.m_bCreated = 1;
  EXPECT_EQ(fresh.Play(), -2);  // never stopped
  EXPECT_EQ(fresh.GetPlayState(), IMAGELIST_NEW);
  int ms = 500;
  fresh.Update(&ms);
  EXPECT_EQ(fresh.GetCurrentFrame(), 0);

  Frames f(4);
  f.SetLoopCount(3);
  EXPECT_EQ(f.Play(), 3);  // from stopped: the loop count
  EXPECT_EQ(f.Play(), 2);  // already playing
  ms = 250;
  f.Update(&ms);
  EXPECT_EQ(f.GetCurrentFrame(), 2);
  f.Pause();
  f.Update(&ms);
  EXPECT_EQ(f.GetCurrentFrame(), 2);
  EXPECT_EQ(f.Play(), 0);  // resumes where it was
  EXPECT_EQ(f.GetCurrentFrame(), 2);
  f.Stop();
  EXPECT_EQ(f.GetCurrentFrame(), 2);  // the frame stays
  f.Play();
  EXPECT_EQ(f.GetCurrentFrame(), 0);  // from the start of the range
}

TEST(ImageList, FramesAdvanceByTheDelayAndStopOnTheLastFrame) {
  struct Case {
    const char* what;
    int flags, loopCount, first, last, stepMs, steps;
    std::vector<int> frames;
    int state;
  };
  const Case cases[] = {
      // A delay of 0 plays at 100 ms a frame.
      {"forward once", 0, -1, 0, 3, 100, 5, {1, 2, 3, 3, 3}, IMAGELIST_STOPPED},
      {"reverse 2..5 stops on 5", IMAGELIST_REVERSE, -1, 2, 5, 100, 5, {4, 3, 2, 5, 5}, IMAGELIST_STOPPED},
      {"endless loop", IMAGELIST_LOOP, -1, 0, 2, 100, 5, {1, 2, 0, 1, 2}, IMAGELIST_PLAYING},
      {"two passes", IMAGELIST_LOOP, 2, 0, 2, 100, 7, {1, 2, 0, 1, 2, 2, 2}, IMAGELIST_STOPPED},
      {"loop count 1 is one pass", IMAGELIST_LOOP, 1, 0, 2, 100, 4, {1, 2, 2, 2}, IMAGELIST_STOPPED},
      {"loop count 0 is one pass", IMAGELIST_LOOP, 0, 0, 2, 100, 4, {1, 2, 2, 2}, IMAGELIST_STOPPED},
      {"reverse loop", IMAGELIST_LOOP | IMAGELIST_REVERSE, -1, 1, 3, 100, 4, {2, 1, 3, 2}, IMAGELIST_PLAYING},
      {"several frames in one step", IMAGELIST_LOOP, -1, 0, 9, 350, 2, {3, 7}, IMAGELIST_PLAYING},
      {"less than a delay", 0, -1, 0, 9, 60, 3, {0, 1, 1}, IMAGELIST_PLAYING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f(10);
    f.SetPlayFlags(c.flags);
    f.SetLoopCount(c.loopCount);
    f.SetFrameRange(c.first, c.last);
    f.Play();
    EXPECT_EQ(Steps(f, c.stepMs, c.steps), c.frames);
    EXPECT_EQ(f.GetPlayState(), c.state);
    EXPECT_EQ(f.GetFrameDelay(), 100u);
  }
}

// A hidden sequence waits; one without loaded frames ends at once (with its end
// report), as nothing would ever end it.
TEST(ImageList, HiddenSequencesDoNotAdvanceAndUnloadedOnesEnd) {
  Frames f(5);
  f.Play();
  f.Show(FALSE);
  EXPECT_EQ(Steps(f, 300, 1), std::vector<int>{0});
  EXPECT_EQ(f.GetPlayState(), IMAGELIST_PLAYING);
  f.Show(TRUE);
  EXPECT_EQ(Steps(f, 300, 1), std::vector<int>{3});
  f.m_bCreated = 0;
  EXPECT_EQ(Steps(f, 300, 1), std::vector<int>{3});
  EXPECT_EQ(f.GetPlayState(), IMAGELIST_STOPPED);
  f.m_bCreated = 1;
  EXPECT_EQ(Steps(f, 300, 1), std::vector<int>{3}) << "stopped";
}

TEST(ImageList, FrameReportsGoToTheOwnerOrTheCallback) {
  Owner owner;
  Frames f(10);
  f.Create(77, &owner, 0, 0);
  f.SetPlayFlags(IMAGELIST_REPORT);
  f.SetFrameRange(2, 5);
  f.Play();
  Steps(f, 100, 4);
  // Each step reports its offset in the range; the end reports offset = count.
  EXPECT_EQ(owner.reports, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"}));

  owner.reports.clear();
  f.SetPlayFlags(IMAGELIST_REPORT | IMAGELIST_REVERSE | IMAGELIST_LOOP);
  f.Play();  // stopped: from frame 5 backwards
  Steps(f, 400, 1);  // four steps in one update, each reported
  EXPECT_EQ(owner.reports, (std::vector<std::string>{"1/4", "2/4", "3/4", "0/4"}));

  // Without the report flag nothing is sent.
  owner.reports.clear();
  f.SetPlayFlags(IMAGELIST_LOOP);
  Steps(f, 100, 3);
  EXPECT_TRUE(owner.reports.empty());

  struct Catcher {
    std::vector<std::string> seen;
    void OnFrame(C_ImageList* who, int offset, int count) {
      seen.push_back(std::to_string(who->GetID()) + ":" + std::to_string(offset) + "/" + std::to_string(count));
    }
  } catcher;
  f.SetFrameCallback(make_function_3param_noreturn<C_ImageList::FrameCallback>(&catcher, &Catcher::OnFrame));
  f.SetPlayFlags(IMAGELIST_REPORT);
  f.Stop();
  f.Play();
  Steps(f, 100, 4);
  EXPECT_EQ(catcher.seen, (std::vector<std::string>{"77:1/4", "77:2/4", "77:3/4", "77:4/4"}));
  EXPECT_TRUE(owner.reports.empty());  // the callback replaces the notification
}

TEST(ImageList, RangesFramesAndFlags) {
  Frames f(10);
  f.SetFrameRange(-3, 100);
  int first = -1, last = -1;
  ASSERT_TRUE(f.GetFrameRange(&first, &last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(f.GetCurrentFrame(), 0);
  f.SetFrameRange(6, 2);  // last below first becomes first
  f.GetFrameRange(&first, &last);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(last, 6);
  EXPECT_EQ(f.GetCurrentFrame(), 6);
  f.SetFrame(12);
  EXPECT_EQ(f.GetCurrentFrame(), 0);
  f.SetFrame(4);
  EXPECT_EQ(f.GetCurrentFrame(), 4);
  EXPECT_EQ(f.GetMiddleFrame(), 5);

  f.m_bCreated = 0;
  EXPECT_FALSE(f.GetFrameRange(&first, &last));
  f.m_bCreated = 1;

  // Changing flags repaints; a mask that clears nothing does not.
  f.MoveTo(100, 100, FALSE);
  f.SetPlayFlags(0x11);
  SetRectEmpty(&g_rcDirty);
  EXPECT_EQ(f.AndFlags(~0x100), 0x11);
  EXPECT_TRUE(IsRectEmpty(&g_rcDirty));
  EXPECT_EQ(f.OrFlags(0x100), 0x111);
  EXPECT_EQ(g_rcDirty, (RECT{105, 105, 135, 125}));
  SetRectEmpty(&g_rcDirty);
  EXPECT_EQ(f.AndFlags(-257), 0x11);
  EXPECT_FALSE(IsRectEmpty(&g_rcDirty));
  SetRectEmpty(&g_rcDirty);
}

TEST(ImageList, TheShownPartIsClippedToTheArea) {
  struct Case {
    const char* what;
    RECT src;
    BOOL absolute;
    RECT area;
    POINT draw;
    RECT visible;
    RECT wnd;
  };
  const RECT screen{0, 0, 800, 600};
  const Case cases[] = {
      {"whole frame", {0, 0, 40, 30}, FALSE, screen, {100, 50}, {0, 0, 40, 30}, {105, 55, 135, 75}},
      {"cut on the left and top", {0, 0, 40, 30}, FALSE, {110, 60, 800, 600}, {110, 60}, {10, 10, 40, 30},
       {110, 60, 135, 75}},
      {"cut on the right and bottom", {0, 0, 40, 30}, FALSE, {0, 0, 120, 70}, {100, 50}, {0, 0, 20, 20},
       {105, 55, 120, 70}},
      {"part of the frame", {10, 5, 30, 25}, FALSE, screen, {110, 55}, {10, 5, 30, 25}, {110, 55, 130, 75}},
      {"absolute part at the window", {10, 5, 30, 25}, TRUE, screen, {100, 50}, {10, 5, 30, 25},
       {110, 55, 130, 75}},
      {"absolute part cut on the right", {10, 5, 30, 25}, TRUE, {0, 0, 112, 600}, {100, 50}, {10, 5, 22, 25},
       {110, 55, 122, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f(3);
    f.MoveTo(100, 50, FALSE);
    f.SetArea(&c.area);
    ASSERT_TRUE(f.SetSrcRect(&c.src, FALSE, c.absolute));
    EXPECT_EQ(f.GetDrawPos().x, c.draw.x);
    EXPECT_EQ(f.GetDrawPos().y, c.draw.y);
    EXPECT_EQ(f.GetVisibleRect(), c.visible);
    EXPECT_EQ(*f.GetRect(), c.wnd);
  }
  Frames f(3);
  const RECT wide{0, 0, 41, 10};
  EXPECT_FALSE(f.SetSrcRect(&wide, FALSE, FALSE));  // wider than the frame
  f.m_bCreated = 0;
  const RECT ok{0, 0, 10, 10};
  EXPECT_FALSE(f.SetSrcRect(&ok, FALSE, FALSE));  // nothing loaded
  SetRectEmpty(&g_rcDirty);
}

// A new frame marks the picture's place for redrawing; a picture with no part in its
// area (scrolled out of a map's view) marks nothing, where its empty rectangle would
// have marked the whole screen.
TEST(ImageList, ANewFrameMarksThePictureOnlyWhereItIsShown) {
  struct Case {
    const char* what;
    RECT area;
    RECT dirty;  // after one step
  };
  const Case cases[] = {
      {"inside its area", {0, 0, 800, 600}, {105, 55, 135, 75}},
      {"out of its area", {400, 300, 800, 600}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames f(3);
    f.SetPlayFlags(IMAGELIST_LOOP);
    f.MoveTo(100, 50, FALSE);
    f.SetArea(&c.area);
    f.Play();
    SetRectEmpty(&g_rcDirty);
    int ms = 100;
    f.Update(&ms);
    EXPECT_EQ(f.GetCurrentFrame(), 1);
    EXPECT_EQ(g_rcDirty, c.dirty);
  }
  SetRectEmpty(&g_rcDirty);
}
