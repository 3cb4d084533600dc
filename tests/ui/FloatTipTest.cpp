// The floating tip and the mouse-over of map items and areas: the tip's text, its
// box and its place inside its bounds; the name shown after the mouse has stayed
// on an item or area, and the hand cursor while it does.
#include <gtest/gtest.h>

#include "support/MapTestSupport.h"
#include "engine/DirtyRect.h"
#include "support/WindowTestUtil.h"
#include "fixtures/FrameFileWriter.h"
#include "fixtures/GameTables.h"
#include "ui/FloatTip.h"
#include "map/MapCursor.h"
#include "platform/Clock.h"

namespace {

class CountingTip : public CFloatTip {
 public:
  void RenderText() override {
    ++m_nRenders;
    CFloatTip::RenderText();
  }
  int m_nRenders = 0;
};

class FloatTip : public maptest::MapWorld {
 protected:
  void SetUp() override {
    MapWorld::SetUp();
    m_Tip.Create("0", 200, 22, 0, 0, 0, nullptr);
  }
  CountingTip m_Tip;
};

TEST_F(FloatTip, ANewTextIsRenderedOnceAndAnEmptyOneHidesTheTip) {
  m_Tip.SetVisible(FALSE);
  const int before = m_Tip.m_nRenders;
  m_Tip.SetTipText("Forest gate");
  EXPECT_EQ(m_Tip.m_nRenders, before + 1);
  EXPECT_TRUE(m_Tip.IsVisible());
  EXPECT_TRUE(m_Tip.IsSameText("Forest gate"));
  // The shown part is the text's box with a margin of 2 on every side.
  const SIZE text = m_Tip.GetTextInfo().CalcTextSize("Forest gate", 200, 22);
  EXPECT_EQ(m_Tip.GetTextSize().cx, text.cx + 4);
  EXPECT_EQ(m_Tip.GetTextSize().cy, std::min<LONG>(text.cy, 22) + 4);
  const RECT src = m_Tip.GetSrcRect();
  EXPECT_EQ(src.right - src.left, m_Tip.GetTextSize().cx);

  m_Tip.SetTipText("Forest gate");
  EXPECT_EQ(m_Tip.m_nRenders, before + 1) << "the same text is not rendered again";
  m_Tip.SetTipText("Shop");
  EXPECT_EQ(m_Tip.m_nRenders, before + 2);
  m_Tip.SetTipText("");
  EXPECT_FALSE(m_Tip.IsVisible());
  EXPECT_TRUE(m_Tip.IsSameText(""));
}

TEST_F(FloatTip, TheTipStaysInsideItsBounds) {
  m_Tip.SetTipText("Harbour");
  const int width = m_Tip.GetTextSize().cx, height = m_Tip.GetTextSize().cy;
  struct Case {
    int x, y, drawnX, drawnY;
  };
  const Case cases[] = {
      {300, 200, 300, 200},                  // inside
      {790, 200, 800 - width, 200},          // near the right edge: ends at it
      {-10, -5, 0, 0},                       // past the left and top
      {100, 595, 100, 600 - height},         // near the bottom
  };
  for (const Case& c : cases) {
    m_Tip.SetPosition(c.x, c.y);
    EXPECT_EQ(m_Tip.GetDrawnOrigin().x, c.drawnX) << c.x;
    EXPECT_EQ(m_Tip.GetDrawnOrigin().y, c.drawnY) << c.y;
    EXPECT_EQ(m_Tip.GetX(), c.drawnX);
  }
  // A longer text placed again at the same point ends at the right edge too.
  m_Tip.SetPosition(790, 200);
  m_Tip.SetTipText("The harbour of the north");
  EXPECT_EQ(m_Tip.GetDrawnOrigin().x, 800 - m_Tip.GetTextSize().cx);
}

// Showing and hiding mark the tip's place for redrawing; hiding a hidden tip marks
// nothing (the board hides its job tip on every mouse move outside the job area).
TEST_F(FloatTip, ShowingOrHidingMarksTheTipButHidingItAgainDoesNot) {
  m_Tip.SetTipText("Harbour");
  m_Tip.SetPosition(300, 200);
  const RECT place = *m_Tip.GetRect();
  struct Step {
    BOOL visible;
    bool marks;
  };
  const Step steps[] = {{FALSE, true}, {FALSE, false}, {FALSE, false}, {TRUE, true}, {TRUE, true}, {FALSE, true}};
  for (const Step& step : steps) {
    SetRectEmpty(&g_rcDirty);
    m_Tip.SetVisible(step.visible);
    EXPECT_EQ(m_Tip.IsVisible() != 0, step.visible != 0);
    if (step.marks)
      EXPECT_TRUE(EqualRect(&g_rcDirty, &place)) << "visible " << step.visible;
    else
      EXPECT_TRUE(IsRectEmpty(&g_rcDirty)) << "hidden again";
  }
}

// ---------------------------------------------------------------------------
// Mouse-over

class Hover : public maptest::MapWorld {
 protected:
  void SetUp() override {
    MapWorld::SetUp();
    plat::UseVirtualClock(1000);
    g_FloatTip.Create("0", 200, 22, 0, 0, 0, nullptr);
    g_FloatTip.SetVisible(FALSE);
    g_nTipSquareId = -1;
    g_bHandCursor = 0;
    m_Input.cursor = POINT{250, 300};
  }
  void TearDown() override {
    g_nTipSquareId = -1;
    g_bHandCursor = 0;
    plat::UseRealClock();
    MapWorld::TearDown();
  }
  wndtest::FakeInput m_Input;
};

TEST_F(Hover, AnItemIsNamedAfterHalfASecondUnderTheMouse) {
  CSprite tree;
  std::snprintf(tree.m_szName, sizeof tree.m_szName, "Old oak");
  tree.m_nMainWidth = 40;
  tree.m_nMainHeight = 30;
  ZRSprite item;
  item.m_nId = 77;
  item.m_pOwner = &tree;
  item.m_ptPic = POINT{100, 50};
  CZRMap map;

  const POINT on{110, 60}, off{10, 10};
  item.HoverTest(off, &map);  // tested every frame, as the maps do
  plat::AdvanceVirtualClock(100);
  item.HoverTest(on, &map);
  EXPECT_EQ(item.m_bHover, 1);
  EXPECT_EQ(item.m_nHoverTime, 100) << "the first frame over it counts";
  EXPECT_EQ(g_bHandCursor, 1) << "the hand at once";
  plat::AdvanceVirtualClock(300);
  item.HoverTest(on, &map);
  EXPECT_EQ(g_nTipSquareId, -1);
  plat::AdvanceVirtualClock(100);
  item.HoverTest(on, &map);
  EXPECT_EQ(g_nTipSquareId, 77);
  EXPECT_EQ(g_FloatTip.GetText(), "Old oak");
  EXPECT_TRUE(g_FloatTip.IsVisible());
  EXPECT_EQ(g_FloatTip.GetDrawnOrigin().y, 300 - 22 - 5);

  plat::AdvanceVirtualClock(40);
  item.HoverTest(off, &map);
  EXPECT_EQ(g_nTipSquareId, -1);
  EXPECT_FALSE(g_FloatTip.IsVisible());
  EXPECT_EQ(item.m_bHover, 0);
  EXPECT_EQ(item.m_nHoverTime, 0);
  EXPECT_EQ(g_bHandCursor, 0);
  // Back on it, the half second starts again.
  plat::AdvanceVirtualClock(100);
  item.HoverTest(on, &map);
  plat::AdvanceVirtualClock(100);
  item.HoverTest(on, &map);
  EXPECT_EQ(g_nTipSquareId, -1);
}

// The first frame over a thing counts all the time since it was last tested: a
// thing never tested (last tick 0) or left untested for a while is named at once.
TEST_F(Hover, TheFirstFrameOverAThingCountsTheTimeSinceItsLastTest) {
  struct Case {
    const char* what;
    int testedMsAgo;  // -1: never tested
    bool namedAtOnce;
  };
  const Case cases[] = {{"never tested", -1, true}, {"tested 600 ms ago", 600, true}, {"tested 40 ms ago", 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_nTipSquareId = -1;
    ZRMapHitPosition area;
    std::snprintf(area.m_szName, sizeof area.m_szName, "Stairs");
    area.m_nNumber = 9;
    area.m_rc = RECT{0, 0, 50, 50};
    if (c.testedMsAgo >= 0) {
      area.HoverTest(POINT{100, 100});
      plat::AdvanceVirtualClock(static_cast<DWORD>(c.testedMsAgo));
    }
    area.HoverTest(POINT{10, 10});
    EXPECT_EQ(g_nTipSquareId, c.namedAtOnce ? 9 : -1);
    if (c.namedAtOnce) continue;
    plat::AdvanceVirtualClock(460);  // 40 + 460: half a second over it
    area.HoverTest(POINT{10, 10});
    EXPECT_EQ(g_nTipSquareId, 9);
    area.HoverTest(POINT{100, 100});
  }
}

TEST_F(Hover, AnAreaIsNamedLikeAnItemAndTheHandCursorIsLoadedOnce) {
  fixtures::FlkFile hand = fixtures::FlkFromPictures(12, 20, {std::vector<std::uint16_t>(240, 0x1234)}, 0xF81F);
  fixtures::WriteHostFile(m_Dir.Host("Data/mouse/mouse002_48.flk"), fixtures::Flk(hand));
  ZRMapHitPosition area;
  std::snprintf(area.m_szName, sizeof area.m_szName, "Back door");
  area.m_nNumber = 4;
  area.m_rc = RECT{200, 200, 260, 240};
  // Near the top of the screen the tip goes below the hand.
  m_Input.cursor = POINT{230, 20};
  area.HoverTest(POINT{0, 0});  // tested every frame, as the maps do
  area.HoverTest(POINT{210, 210});
  EXPECT_EQ(g_bmpMapCursor.GetFrameHeight(), 20);
  plat::AdvanceVirtualClock(500);
  area.HoverTest(POINT{210, 210});
  EXPECT_EQ(g_nTipSquareId, 4);
  EXPECT_EQ(g_FloatTip.GetText(), "Back door");
  EXPECT_EQ(g_FloatTip.GetDrawnOrigin().y, 20 + 20 + 2);
  area.HoverTest(POINT{260, 210});  // the right edge is outside
  EXPECT_EQ(g_nTipSquareId, -1);
  EXPECT_EQ(g_bHandCursor, 0);
}

}  // namespace
