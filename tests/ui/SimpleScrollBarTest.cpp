// The simple scroll bar (stops, areas, the track, drag, wheel and buttons) and the
// progress bar's drawn length, through the headless frames.
#include <gtest/gtest.h>

#include <vector>

#include "support/WidgetWorld.h"
#include "ui/ProcessCtrl.h"
#include "ui/SimpleScrollBar.h"

namespace {

using widgettest::Note;
using Notes = std::vector<Note>;

constexpr COLORREF kThumb = RGB(255, 255, 255);

Note Jump(int pos) { return Note{MSG_SIMPLESCROLL, static_cast<WPARAM>(pos) << 16 | 7, 0}; }
Note Back() { return Note{MSG_SIMPLESCROLL, 5, 0}; }
Note Forward() { return Note{MSG_SIMPLESCROLL, 6, 0}; }
// A held thumb reports its stop on every frame's move: repeats collapsed.
Notes Distinct(const Notes& in) {
  Notes out;
  for (const Note& n : in)
    if (out.empty() || !(out.back() == n)) out.push_back(n);
  return out;
}

class SimpleScrollBarTest : public widgettest::WidgetWorld {
 protected:
  // Stops at y 50, 100, 150, 200 and 250 on x 100; a 16 x 20 thumb; the buttons
  // above the first stop and below the last.
  void Make(CSimpleScrollBar& bar, int pos = 1) {
    StripPicture("up.bmp", 16, 16, {0x303030, 0x404040, 0x505050, 0x606060});
    StripPicture("down.bmp", 16, 16, {0x303030, 0x404040, 0x505050, 0x606060});
    Plain("thumb.bmp", 16, 20, kThumb);
    bar.SetNotifyWnd(&owner);
    bar.SetThumbImage("thumb.bmp", FALSE, 0, 0, FALSE);
    bar.SetButtonImages("up.bmp", 100, 30, "down.bmp", 100, 280, FALSE, 0, 0, 0, 0);
    bar.SetRange(100, 50, 100, 266, 4, pos);
  }
  int Pos(CSimpleScrollBar& bar) {
    int p = -1;
    bar.GetPos(&p);
    return p;
  }
  void Wheel(CSimpleScrollBar& bar, int delta) {
    UINT msg = WM_MOUSEWHEEL;
    WPARAM w = static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16;
    LPARAM l = 0;
    EXPECT_TRUE(bar.WindowProc(&msg, &w, &l));
  }
};

}  // namespace

TEST_F(SimpleScrollBarTest, StopsAndAreasDivideTheTrack) {
  CSimpleScrollBar bar;
  Make(bar);
  std::vector<LONG> ys;
  for (const POINT& p : bar.GetStops()) ys.push_back(p.y);
  EXPECT_EQ(ys, (std::vector<LONG>{50, 100, 150, 200, 250})) << "the bottom point loses 16 pixels";
  const std::vector<RECT> areas = {
      {100, 50, 116, 90}, {100, 90, 116, 130}, {100, 130, 116, 170}, {100, 170, 116, 210}, {100, 210, 116, 250}};
  EXPECT_EQ(bar.GetAreas(), areas);
  EXPECT_EQ(bar.GetTrack(), (RECT{100, 50, 116, 270}));
  EXPECT_EQ(bar.GetThumbRect(), (RECT{100, 100, 116, 120})) << "on stop 1";
  EXPECT_EQ(bar.GetUpButton().GetY(), 30);

  bar.SetPos(9);
  EXPECT_EQ(Pos(bar), 4);
  bar.SetPos(4);
  EXPECT_EQ(owner.notes, (Notes{Jump(4), Jump(4)})) << "reported also when it stays";

  // Uneven stops: 7 steps over 101 pixels truncate each offset on its own.
  CSimpleScrollBar odd;
  Make(odd, 0);
  odd.SetRange(10, 0, 30, 117, 7, 0);
  ys.clear();
  for (const POINT& p : odd.GetStops()) ys.push_back(p.y);
  EXPECT_EQ(ys, (std::vector<LONG>{0, 14, 28, 43, 57, 72, 86, 101}));
  EXPECT_EQ(odd.GetStops().back().x, 30);

  CSimpleScrollBar none;
  Make(none);
  EXPECT_FALSE(none.SetRange(100, 50, 100, 266, 0, 3));
  EXPECT_TRUE(none.GetStops().empty());
  owner.notes.clear();
  none.SetPos(2);
  Wheel(none, -120);
  EXPECT_TRUE(owner.notes.empty()) << "no stops, nothing to move";
}

// The track steps one stop toward the pointer; the thumb drags to the stop under
// the pointer and snaps to an end past it; the wheel and the buttons step.
TEST_F(SimpleScrollBarTest, TrackDragWheelAndButtonsMoveTheThumb) {
  CSimpleScrollBar bar;
  Make(bar);
  screen.AddChild(&bar, FALSE);
  Frame();
  Click(105, 240);  // far below the thumb on stop 1
  EXPECT_EQ(owner.Take(MSG_SIMPLESCROLL), (Notes{Forward()}));
  EXPECT_EQ(Pos(bar), 2);

  Press(108, 160);  // on the thumb at stop 2
  EXPECT_TRUE(bar.IsDragging());
  MoveTo(108, 20);
  EXPECT_EQ(Pos(bar), 0) << "above the first stop";
  MoveTo(108, 185);
  Release(108, 185);
  EXPECT_EQ(Distinct(owner.Take(MSG_SIMPLESCROLL)), (Notes{Jump(2), Jump(0), Jump(3)}))
      << "the stop under the pointer is reported even when it stays";
  EXPECT_FALSE(bar.IsDragging());
  EXPECT_EQ(Pixel(108, 205), 0xFFFF) << "the thumb drawn on stop 3";
  EXPECT_EQ(Pixel(108, 155), widgettest::Screen::kBack) << "no longer on stop 2";

  Wheel(bar, -120);
  Wheel(bar, -120);
  Wheel(bar, 0);
  EXPECT_EQ(owner.Take(MSG_SIMPLESCROLL), (Notes{Forward()})) << "stops at the last stop";
  Wheel(bar, 240);
  EXPECT_EQ(owner.Take(MSG_SIMPLESCROLL), (Notes{Back()}));
  Click(108, 38);  // the up button
  EXPECT_EQ(owner.Take(MSG_SIMPLESCROLL), (Notes{Back()}));
  EXPECT_EQ(Pos(bar), 2);

  // A release that reaches the bar as a move of a released button ends the drag.
  Press(108, 160);
  devices.Move(108, 110);
  devices.Release();
  Frame();
  UINT flags = 0;
  POINT p{108, 110};
  bar.OnMouseMove(&flags, &p);
  EXPECT_FALSE(bar.IsDragging());
  EXPECT_EQ(Pos(bar), 1);
  g_DialogList.m_List.clear();
}

// A track press that is let go without a step (over the thumb's own stop, or off the
// track) is over: a later press away from the bar that is let go on the track is
// not taken for it.
TEST_F(SimpleScrollBarTest, AReleaseWithoutAStepEndsTheTrackPress) {
  const struct {
    const char* what;
    POINT letGo;
  } cases[] = {{"over the thumb's own stop", {108, 110}}, {"off the track", {300, 300}}};
  CSimpleScrollBar bar;
  Make(bar);
  screen.AddChild(&bar, FALSE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bar.SetPos(1);
    Frame();
    owner.Take(MSG_SIMPLESCROLL);
    Press(108, 240);  // on the track, far below the thumb
    MoveTo(c.letGo.x, c.letGo.y);
    Release(c.letGo.x, c.letGo.y);
    Press(300, 300);
    MoveTo(108, 240);
    Release(108, 240);
    Frame();
    EXPECT_TRUE(owner.Take(MSG_SIMPLESCROLL).empty());
    EXPECT_EQ(Pos(bar), 1);
  }
  g_DialogList.m_List.clear();
}

// The bar shows the fraction of its picture from the chosen edge, in place.
TEST_F(SimpleScrollBarTest, TheProgressBarDrawsItsFraction) {
  Plain("bar.bmp", 101, 101, RGB(255, 255, 255));
  CProcessCtrl bar;
  ASSERT_TRUE(bar.Create("bar.bmp", 100, 100, FALSE));
  screen.AddChild(&bar, FALSE);
  // The drawn columns of row 150 and rows of column 150.
  auto drawn = [&](bool rows) {
    std::pair<int, int> span{-1, -1};
    for (int i = 90; i < 210; ++i) {
      if ((rows ? Pixel(150, i) : Pixel(i, 150)) != 0xFFFF) continue;
      if (span.first < 0) span.first = i;
      span.second = i;
    }
    return span;
  };
  bar.Invalidate();
  Frame();
  EXPECT_EQ(bar.GetPos(), 1.0f);
  EXPECT_EQ(drawn(false), (std::pair{100, 200})) << "a new bar shows the whole picture";
  struct Case {
    int direction;
    float f;
    bool rows;
    std::pair<int, int> span;
  };
  const Case cases[] = {
      {CProcessCtrl::FROM_LEFT, 0.5f, false, {100, 149}},    // 50 pixels
      {CProcessCtrl::FROM_RIGHT, 0.5f, false, {150, 200}},   // pixels 50 .. 100 of the picture
      {CProcessCtrl::FROM_TOP, 0.25f, true, {100, 124}},
      {CProcessCtrl::FROM_BOTTOM, 0.25f, true, {175, 200}},  // from row 75 (75.75 truncated)
      {CProcessCtrl::FROM_LEFT, 1.5f, false, {100, 200}},    // no further than the picture
      {CProcessCtrl::FROM_RIGHT, -1.0f, false, {-1, -1}},
  };
  for (const Case& c : cases) {
    bar.SetDirection(c.direction);
    EXPECT_TRUE(bar.SetPos(c.f));
    Frame();
    EXPECT_EQ(drawn(c.rows), c.span) << "direction " << c.direction << " at " << c.f;
    EXPECT_EQ(bar.GetPos(), c.f);
  }
  bar.SetDirection(7);
  EXPECT_FALSE(bar.SetPos(0.5f));
  EXPECT_EQ(bar.GetPos(), -1.0f) << "an unknown direction changes nothing";
}
