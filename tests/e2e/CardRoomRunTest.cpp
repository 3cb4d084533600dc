// The title's collection room end to end: the real program started headless on the
// test world, with a collection file of two of the world's weapon cards and one
// card outside the table; a scripted player opens the title's collection panel and
// its card library, flips the room's pages with its arrows and leaves with Escape.
#include <gtest/gtest.h>

#include <string>

#include "app/FirstUI.h"
#include "data/GameDoc.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/CardRoomArt.h"
#include "platform/KeyCodes.h"
#include "screens/character/collection/GatherRoom.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::ScriptedPlayer;
using support::Top;

// The room's page arrows (30 by 30 on the screen).
constexpr POINT kRoomPrevArrow{336 + 15, 527 + 15}, kRoomNextArrow{374 + 15, 527 + 15};

POINT RoomRunMiddle(C_BaseWnd& w) {
  const SIZE size = w.GetSize();
  return POINT{w.GetX() + size.cx / 2, w.GetY() + size.cy / 2};
}

class CardRoomRun : public support::WorldRun {
 protected:
  static void SetUpTestSuite() {
    WorldRun::SetUpTestSuite();
    // Two weapons of the card table and a card outside it.
    fixtures::WriteCollectionFile(s_pWorld->Path(), {{3, 0}, {6, 0}, {999, 0}});
  }
  CardRoomRun() {
    RunUntilClosed();
  }
  ~CardRoomRun() override { g_docGame.m_aCardSaveInfor.clear(); }

  ScriptedPlayer m_Player;
};

TEST_F(CardRoomRun, TheTitlesCollectionOpensTheRoomWhoseArrowsFlipPagesAndEscapeClosesIt) {
  ASSERT_TRUE(m_app.InitInstance());
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));

  int panelFrames = 0;
  p.Then("the title", [&p] { return Top<C_First_UI>() != nullptr && p.TopAge() >= 2; },
         [&p] { p.Click(RoomRunMiddle(Top<C_First_UI>()->m_aMenuButton[2])); });
  p.Then("the collection panel, faded in",
         [&panelFrames] {
           const C_First_UI* title = Top<C_First_UI>();
           return title && title->m_CardLibraryButton.IsVisible() && ++panelFrames > 20;
         },
         [&p] { p.Click(RoomRunMiddle(Top<C_First_UI>()->m_CardLibraryButton)); });
  std::size_t weapons = 0;
  p.Then("the room", [&p] { return Top<CGatherRoom>() != nullptr && p.TopAge() >= 2; }, [&] {
    const CGatherRoom& room = *Top<CGatherRoom>();
    weapons = room.m_apCards[0].size();
    ASSERT_GE(weapons, 9u) << "the world's weapon file fills two pages";
    ASSERT_LE(weapons, 16u);
    EXPECT_EQ(room.m_nPage, CGatherRoom::PAGE_CARDS);
    EXPECT_EQ(room.m_txtPage.GetText(), "1/2");
    EXPECT_EQ(room.m_txtCount.GetText(), "2") << "the card outside the table is skipped";
    EXPECT_EQ(room.m_txtTotal.GetText(), std::to_string(weapons));
    EXPECT_EQ(room.m_txtRatio.GetText(), std::to_string(200 / weapons) + "%");
    EXPECT_EQ(g_docGame.m_aCardSaveInfor.size(), 3u) << "the collection file was read";
    p.Click(kRoomNextArrow);
  });
  p.Then("the second page", [] { return Top<CGatherRoom>() && Top<CGatherRoom>()->m_nScreenPage == 1; }, [&p] {
    EXPECT_EQ(Top<CGatherRoom>()->m_txtPage.GetText(), "2/2");
    p.Click(kRoomNextArrow);
    p.Click(kRoomPrevArrow);
  });
  p.Then("the first page again", [] { return Top<CGatherRoom>() && Top<CGatherRoom>()->m_nScreenPage == 0; }, [&p] {
    EXPECT_EQ(Top<CGatherRoom>()->m_txtPage.GetText(), "1/2");
    p.Key(DIK_ESCAPE);
  });
  p.Then("the title after the room", [&p] { return Top<C_First_UI>() != nullptr && p.TopAge() >= 2; }, [] {
    EXPECT_TRUE(Top<C_First_UI>()->IsVisible());
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

}  // namespace
