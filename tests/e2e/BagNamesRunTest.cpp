// The bag's item names read whole: the real program started headless on the test
// world, a new game's bag opened with the board's Bag button, each used cell's name
// read off the screen in its label.
#include <gtest/gtest.h>

#include <optional>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "screens/activity/IncreaseBlood.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

class BagNamesRun : public support::WorldRun {
 protected:
  BagNamesRun() { RunUntilClosed(); }
  ScriptedPlayer m_Player;
};

// Every item's name shows whole inside its label (the label is one line high: a
// name that breaks into two lines is cut), in the label's own face and colour.
TEST_F(BagNamesRun, EveryItemNameShowsWholeInItsLabel) {
  ASSERT_TRUE(m_app.InitInstance());
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  support::CloseHelpAndBoxes(p);
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  std::optional<RECT> bagButton;
  p.Then("the board",
         [&p, &bagButton] { return BoardWaits() && p.TopAge() >= 4 && (bagButton = support::FindCaption("Bag")); },
         [&p, &bagButton] { p.Click(support::RectMiddle(*bagButton)); });
  p.Then("the bag", [&p] { return Top<CIncreaseBlood>() && Top<CIncreaseBlood>()->IsArrived() && p.TopAge() >= 10; },
         [&p] {
           CIncreaseBlood& bag = *Top<CIncreaseBlood>();
           ASSERT_GT(bag.ItemCount(), 0) << "a new game's bag holds items";
           for (int c = 0; c < bag.ItemCount() && c < CIncreaseBlood::kCells; ++c) {
             CIncreaseBlood::Cell& cell = const_cast<CIncreaseBlood::Cell&>(bag.GetCell(c));
             EXPECT_TRUE(support::FindLabelText(cell.name)) << cell.name.GetText();
           }
           p.Key(DIK_ESCAPE);
         });
  p.Then("the board again", [&p] { return BoardWaits() && p.TopAge() >= 2; });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

}  // namespace
