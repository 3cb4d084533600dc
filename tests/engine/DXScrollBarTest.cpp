// The scroll bar: range, page and position rules, the thumb's place, dragging,
// paging beside the thumb with auto-repeat, the arrows and the keys.
#include <gtest/gtest.h>

#include "support/WidgetWorld.h"
#include "engine/DXScrollBar.h"
#include "platform/KeyCodes.h"

namespace {

using widgettest::Note;

constexpr COLORREF kArrow = 0x00C000, kThumb = 0xC0C0C0;

class ScrollBar : public widgettest::WidgetWorld {
 protected:
  ScrollBar() {
    StripPicture("pic/prev.bmp", 16, 16, {kArrow, kArrow, kArrow, kArrow});
    StripPicture("pic/next.bmp", 16, 16, {kArrow, kArrow, kArrow, kArrow});
    Plain("pic/thumb.bmp", 16, 16, kThumb);
  }
  // A horizontal single-piece bar of length 202 at (100, 300), range 0..100, page 10.
  void MakeHorizontal(C_DXScrollBar& bar) {
    ScrollBarInfo info;
    info.nID = 3;
    info.pNotifyWnd = &owner;
    info.x = 100;
    info.y = 300;
    info.bHorizontal = TRUE;
    info.bSinglePiece = TRUE;
    info.nLength = 202;
    info.pszPrevImage = "pic\\prev.bmp";
    info.pszNextImage = "pic\\next.bmp";
    info.pszThumbImage = "pic\\thumb.bmp";
    info.nPage = 10;
    ASSERT_TRUE(bar.CreateEx(info));
    bar.SetRange(0, 100);
    screen.AddChild(&bar, FALSE);
    owner.notes.clear();
  }
  // Positions and codes of the scroll notes since the last call.
  std::vector<std::pair<int, int>> Scrolls() {
    std::vector<std::pair<int, int>> out;
    for (const Note& n : owner.Take(WM_HSCROLL)) out.emplace_back((int)HIWORD(n.w), (int)LOWORD(n.w));
    return out;
  }
  using Moves = std::vector<std::pair<int, int>>;
};

TEST_F(ScrollBar, RangePageAndPositionRules) {
  C_DXScrollBar bar;
  bar.Create(1, &owner, 0, 0, FALSE);
  bar.SetPage(2);
  bar.SetRange(0, 10);
  bar.SetPos(7);
  bar.PageDown();
  EXPECT_EQ(bar.GetPos(), 8) << "the last position is the maximum less the page";
  EXPECT_EQ(bar.LineDown(), 0);
  EXPECT_EQ(Scrolls(), (Moves{{8, C_DXScrollBar::SB_PAGEDOWN}})) << "nothing at the limit";

  EXPECT_EQ(bar.SetPos(15), 0);
  EXPECT_EQ(bar.GetPos(), 8);
  EXPECT_EQ(bar.SetPos(10), 8) << "the maximum itself is accepted";
  bar.SetPos(3);
  bar.SetRange(5, 20);
  EXPECT_EQ(bar.GetPos(), 8) << "the position keeps its distance from the minimum";
  EXPECT_FALSE(bar.SetRange(4, 4));

  C_DXScrollBar a, b;
  a.SetPage(10);
  a.SetRange(0, 10);
  EXPECT_TRUE(a.IsShown()) << "a range as long as the page, set last";
  b.SetRange(0, 10);
  b.SetPage(10);
  EXPECT_FALSE(b.IsShown()) << "the same page, set last";

  C_DXScrollBar refused;
  ScrollBarInfo info;
  EXPECT_FALSE(refused.CreateEx(info)) << "only single-piece bars are made from a record";
}

// Dragging the thumb of a bar of length 202 over 0..100 with page 10:
// k = 90 x 200 / 100 = 180, so 18 pixels move the position by 10.
TEST_F(ScrollBar, DraggingTheThumbMovesThePositionByTheTrack) {
  C_DXScrollBar bar;
  MakeHorizontal(bar);
  EXPECT_EQ(*bar.GetRect(), (RECT{100, 300, 100 + 200 + 32, 317}));
  EXPECT_EQ(bar.GetNextButton()->GetX(), 100 + 234 - 16);
  EXPECT_EQ(bar.GetThumb(0).GetX(), 116);
  Press(120, 305);
  ASSERT_TRUE(bar.IsDragging());
  MoveTo(138, 305);
  EXPECT_EQ(bar.GetPos(), 10);
  EXPECT_EQ(bar.GetThumb(0).GetX(), 100 + 16 + 10 * 184 / 100);
  MoveTo(400, 305);
  EXPECT_EQ(bar.GetPos(), 90) << "clamped to the last position";
  Release(400, 305);
  EXPECT_FALSE(bar.IsDragging());
  // Every frame of the drag away from its start reports the position.
  EXPECT_EQ(Scrolls(), (Moves{{10, 5}, {10, 5}, {90, 5}, {90, 5}}));

  AddDirtyRect(nullptr);
  Frame();
  const int thumbX = 100 + 16 + 90 * 184 / 100;
  EXPECT_EQ(Pixel(thumbX + 8, 308), ColorTo16(kThumb));
  EXPECT_EQ(Pixel(thumbX - 2, 308), widgettest::Screen::kBack);
  EXPECT_EQ(bar.GetNextButton()->GetState(), C_DXButton::STATE_DISABLED) << "the end is reached";
  EXPECT_EQ(bar.GetPrevButton()->GetState(), C_DXButton::STATE_NORMAL);
}

// Held beside the thumb, the bar pages after the first delay and then at the
// interval, until the thumb reaches the mouse.
TEST_F(ScrollBar, PagingRepeatsUntilTheThumbReachesTheMouse) {
  C_DXScrollBar bar;
  MakeHorizontal(bar);
  bar.SetAutoRepeat(300, 100);
  devices.Move(200, 305);
  devices.Press();
  Settle(50);
  EXPECT_EQ(Scrolls(), (Moves{{10, C_DXScrollBar::SB_PAGEDOWN}}));
  Frames(4, 50);  // armed, then 150 ms of the first delay
  EXPECT_TRUE(Scrolls().empty());
  Frames(20, 50);
  EXPECT_EQ(Scrolls(), (Moves{{20, 3}, {30, 3}, {40, 3}}));
  EXPECT_TRUE(PtInRect(&bar.GetThumbArea(), POINT{100, 5})) << "the thumb is under the mouse";
  Release(200, 305);
  Frames(10, 50);
  EXPECT_TRUE(Scrolls().empty());
}

TEST_F(ScrollBar, ArrowsAndKeysMoveByLinesPagesAndToTheEnds) {
  C_DXScrollBar bar;
  MakeHorizontal(bar);
  Click(105, 305);  // the previous arrow is disabled at the start
  EXPECT_TRUE(Scrolls().empty());
  Click(330, 305);
  Click(330, 305);
  Click(105, 305);
  EXPECT_EQ(Scrolls(), (Moves{{1, 1}, {2, 1}, {1, 0}}));

  Key(DIK_END);
  EXPECT_TRUE(Scrolls().empty()) << "keys only reach the bar with the focus";
  bar.SetFocus(TRUE);
  const std::pair<int, std::pair<int, int>> keys[] = {
      {DIK_END, {90, 7}},  {DIK_UP, {89, 0}},   {DIK_LEFT, {88, 0}}, {DIK_DOWN, {89, 1}},
      {DIK_RIGHT, {90, 1}}, {DIK_PRIOR, {80, 2}}, {DIK_NEXT, {90, 3}}, {DIK_HOME, {0, 6}},
  };
  for (auto [key, note] : keys) {
    Key(key);
    EXPECT_EQ(Scrolls(), (Moves{note})) << key;
  }
}

// A vertical three-piece thumb spans the page's share of the track; its middle
// piece is cut to length.
TEST_F(ScrollBar, ThreePieceThumbLayout) {
  StripPicture("pic/up.bmp", 10, 10, {kArrow, kArrow, kArrow, kArrow});
  Plain("pic/t1.bmp", 10, 4, kThumb);
  Plain("pic/t2.bmp", 10, 20, kThumb);
  Plain("pic/t3.bmp", 10, 4, kThumb);
  C_DXScrollBar bar;
  ASSERT_TRUE(bar.SetButtonImages("pic\\up.bmp", "pic\\up.bmp"));
  ASSERT_TRUE(bar.SetThumbImages("pic\\t1.bmp", "pic\\t2.bmp", "pic\\t3.bmp"));
  ASSERT_TRUE(bar.Create(4, &owner, 50, 100, FALSE));
  bar.SetRange(0, 10);
  bar.SetPage(5);
  struct Case {
    int pos;
    RECT thumb;
    int firstY, middleY, middleHeight, lastY;
  };
  // Track 28: start 10 + pos x 14 / 5, extent 5 x 28 / 10 = 14.
  const Case cases[] = {
      {0, {0, 10, 10, 24}, 110, 114, 6, 120},
      {2, {0, 15, 10, 29}, 115, 119, 6, 125},
      {5, {0, 24, 10, 38}, 124, 128, 6, 134},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    bar.SetPos(c.pos);
    EXPECT_EQ(bar.GetThumbArea(), c.thumb);
    EXPECT_EQ(bar.GetThumb(0).GetY(), c.firstY);
    EXPECT_EQ(bar.GetThumb(1).GetY(), c.middleY);
    RECT middle;
    bar.GetThumb(1).GetSrcRect(&middle);
    EXPECT_EQ(RectHeight(middle), c.middleHeight);
    EXPECT_EQ(bar.GetThumb(2).GetY(), c.lastY);
  }
  EXPECT_EQ(*bar.GetRect(), (RECT{50, 100, 60, 148}));
  bar.SetPage(10);
  RECT middle;
  bar.GetThumb(1).GetSrcRect(&middle);
  EXPECT_TRUE(IsRectEmpty(&middle)) << "a page as long as the range shows no middle";
}

}  // namespace
