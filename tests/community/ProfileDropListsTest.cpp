// The two profile dialogs on the test world's pictures: where their face list's
// arrows and their star-sign list's bar and arrows stand, and, on the own
// profile, the star-sign list as a player uses it: opened by its drop button,
// paged down and up again by its arrows without closing, a row chosen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "community/ChatInterface.h"
#include "community/SelfInfoDlg.h"
#include "community/UserInfoDlg.h"
#include "engine/DXListBox.h"
#include "fixtures/CommunityFiles.h"
#include "fixtures/OnlineDialogsArt.h"
#include "support/ResourceTexts.h"
#include "support/WidgetWorld.h"

namespace {

using ProfileSpot = std::pair<int, int>;

ProfileSpot ProfileAt(C_BaseWnd &w) { return {w.GetX(), w.GetY()}; }
// Works out the middle in screen coordinates from the widget's current position and size. Halves
// round down, so a widget 13 wide at x 100 gives 106, still inside it.
ProfileSpot ProfileMiddle(C_BaseWnd &w) {
  const SIZE size = w.GetSize();
  return {w.GetX() + size.cx / 2, w.GetY() + size.cy / 2};
}

class ProfileDropLists : public widgettest::WidgetWorld {
protected:
  // Runs before the test body, so the pictures and texts are in place by the time a dialog's Init
  // is called.
  ProfileDropLists() {
    fixtures::WriteCommunityArt(folder.Path().string());
    fixtures::WriteOnlineDialogsArt(folder.Path().string());
    std::vector<std::pair<UINT, std::string>> texts = {{156, "Male"},
                                                       {157, "Female"}};
    // Twelve consecutive ids become "sign 1" to "sign 12": 173 - 172 = 1 and 184 - 172 = 12. The
    // selection check at the end of the test relies on this numbering.
    for (UINT s = 173; s <= 184; ++s)
      texts.emplace_back(s, "sign " + std::to_string(s - 172));
    support::SetResStrings(texts);
  }
  // The texts are set through free functions, not held by the fixture, so they are cleared here to
  // keep them from reaching later tests.
  ~ProfileDropLists() override { support::ClearResStrings(); }

  // The dialogs' corner: their 280 x 330 background centred on the 800 x 600
  // screen.
  static constexpr ProfileSpot kCorner{(800 - 280) / 2, (600 - 330) / 2};
  // The middle is read afresh on each call, so a widget that has moved since the last click is
  // still hit.
  void ClickOn(C_BaseWnd &w) {
    const ProfileSpot m = ProfileMiddle(w);
    Click(m.first, m.second);
  }
};

struct ProfilePlace {
  const char *what;
  // Called only when the place is checked. The lambdas must spell out their C_BaseWnd & return
  // type; a deduced one would drop the reference and return a copy.
  std::function<C_BaseWnd &()> part;
  int x, y;             // from the dialog's corner
  // Only cx is tested to decide whether the size is checked, so give both or neither.
  int cx = -1, cy = -1; // the size, where the layout gives one
};

// Offsets are added to the corner: with (260, 135), a part at 103, 34 is expected at (363, 169).
// The checks don't stop at a mismatch, so one run reports each misplaced part by its label.
void ExpectProfilePlaces(const std::vector<ProfilePlace> &places,
                         ProfileSpot corner) {
  for (const ProfilePlace &p : places) {
    C_BaseWnd &w = p.part();
    EXPECT_EQ(ProfileAt(w),
              ProfileSpot(corner.first + p.x, corner.second + p.y))
        << p.what;
    if (p.cx >= 0)
      EXPECT_EQ(ProfileSpot(w.GetSize().cx, w.GetSize().cy),
                ProfileSpot(p.cx, p.cy))
          << p.what << ": size";
  }
}

TEST_F(ProfileDropLists,
       BothProfilesPlaceTheirBarsAndTheOwnStarSignListScrollsByItsArrows) {
  CChatInterface panel;
  CSelfInfoDlg own;
  ASSERT_EQ(own.Init(&panel, 200, 200), 1);
  CUserInfoDlg other;
  // The two Init calls get different numbers, yet both dialogs are measured from the same corner
  // below.
  ASSERT_EQ(other.Init(&screen, 0, 0, nullptr), 1);
  const ProfileSpot corner = kCorner;
  C_DXListBox &signs = *own.StarSignBox().GetList();
  C_DXListBox &otherSigns = *other.StarSignBox().GetList();
  ASSERT_NE(signs.GetScrollBar(), nullptr);
  ASSERT_NE(otherSigns.GetScrollBar(), nullptr);
  C_DXScrollBar &bar = *signs.GetScrollBar();
  C_DXScrollBar &otherBar = *otherSigns.GetScrollBar();
  C_DXScrollBar &faces = *own.FaceList().GetScrollBar();
  C_DXScrollBar &otherFaces = *other.FaceList().GetScrollBar();
  {
    // Both blocks reuse labels such as "star-sign up arrow"; the trace, which ends with its block,
    // tells which dialog failed.
    SCOPED_TRACE("own profile");
    ExpectProfilePlaces(
        {{"face list's up arrow",
          [&]() -> C_BaseWnd & { return *faces.GetPrevButton(); }, 103, 34},
         {"face list's down arrow",
          [&]() -> C_BaseWnd & { return *faces.GetNextButton(); }, 103, 52},
         {"star-sign list, opening below its box",
          [&]() -> C_BaseWnd & { return signs; }, 188, 98, 60, 44},
         {"star-sign up arrow",
          [&]() -> C_BaseWnd & { return *bar.GetPrevButton(); }, 247, 98},
         {"star-sign down arrow",
          [&]() -> C_BaseWnd & { return *bar.GetNextButton(); }, 247, 127}},
        corner);
  }
  {
    SCOPED_TRACE("other player's profile");
    ExpectProfilePlaces(
        {{"face list's up arrow",
          [&]() -> C_BaseWnd & { return *otherFaces.GetPrevButton(); }, 103,
          34},
         {"face list's down arrow",
          [&]() -> C_BaseWnd & { return *otherFaces.GetNextButton(); }, 103,
          52},
         {"star-sign up arrow",
          [&]() -> C_BaseWnd & { return *otherBar.GetPrevButton(); }, 231, 79},
         {"star-sign down arrow",
          [&]() -> C_BaseWnd & { return *otherBar.GetNextButton(); }, 231, 94}},
        corner);
  }
  // Both bars 12 x 26 (the list's own rule puts them at its right edge), and
  // the rows leave the bar its width.
  EXPECT_EQ(ProfileSpot(bar.GetSize().cx, bar.GetSize().cy),
            ProfileSpot(12, 26));
  EXPECT_EQ(ProfileSpot(otherBar.GetSize().cx, otherBar.GetSize().cy),
            ProfileSpot(12, 26));
  EXPECT_EQ(signs.GetRow(0)->GetSize().cx, 60 - 12);

  // The list is given the address of a local, so the Remove at the end has to come before own goes
  // out of scope.
  g_DialogList.Push(&own, FALSE);
  ClickOn(*own.StarSignBox().GetButton());
  // Stops the test here on failure, since the arrow and row clicks below need an open list.
  ASSERT_TRUE(own.StarSignBox().IsDropped())
      << "the drop button opens the list";
  ClickOn(*bar.GetNextButton());
  EXPECT_TRUE(own.StarSignBox().IsDropped())
      << "the down arrow keeps the list open";
  EXPECT_EQ(signs.GetFirstVisible(), 1) << "the down arrow scrolls a row";
  // Down then up moves the first visible row from 1 to 2 and back to 1; an up arrow that did
  // nothing would leave it at 2.
  ClickOn(*bar.GetNextButton());
  ClickOn(*bar.GetPrevButton());
  EXPECT_TRUE(own.StarSignBox().IsDropped())
      << "the up arrow keeps the list open";
  EXPECT_EQ(signs.GetFirstVisible(), 1) << "the up arrow scrolls back a row";
  // GetRow counts from the top of the visible part, not from the start of the entries. With the
  // list scrolled by one, row 1 shows entry 1 + 1 = 2, counted from zero, whose text is "sign 3".
  // Unscrolled, the same click would choose entry 1, "sign 2".
  ClickOn(*signs.GetRow(1));
  EXPECT_FALSE(own.StarSignBox().IsDropped()) << "a chosen row closes the list";
  EXPECT_EQ(own.StarSignBox().GetCurSel(), 2);
  EXPECT_EQ(own.StarSignBox().GetEdit().GetText(), "sign 3");
  g_DialogList.Remove(&own);
}

} // namespace
