// Quick clicks end to end: the real program started headless on the test world,
// played by a scripted player whose every click is quicker than a frame (its press
// and release reach the same poll). The title's "New game" opens its panel (whose
// frame names each of its fields above it), the panel's start begins the new game,
// and the die on the board throws.
#include <gtest/gtest.h>

#include "app/FirstUI.h"
#include "data/MainNpcData.h"
#include "fixtures/TestWorld.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// Frames the new-game panel is given to fade in before its start is clicked.
constexpr int kPanelSettle = 60;

class QuickClickRun : public support::WorldRun {
 protected:
  QuickClickRun() { RunUntilClosed(); }
  ScriptedPlayer m_Player;
};

TEST_F(QuickClickRun, TheTitleAndTheBoardTakeClicksQuickerThanAFrame) {
  ASSERT_TRUE(m_app.InitInstance());
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  support::ClosePopups(p, [](C_BaseWnd*) { return false; });

  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] {
    // The title's buttons say what they do, each on its face.
    for (const C_DXButton& button : Top<C_First_UI>()->m_aMenuButton)
      EXPECT_TRUE(support::ShownCaption(support::ShownRect(button), {"New game", "Load", "Collection", "Exit"}))
          << "a title button at " << button.GetX() << "," << button.GetY();
    p.QuickClick(support::WindowMiddle(Top<C_First_UI>()->m_aMenuButton[0]));
  });
  int settle = 0;
  p.Then("the new-game panel",
         [&settle] {
           const C_First_UI* title = Top<C_First_UI>();
           return title && title->m_nPanel == C_First_UI::PANEL_NEWGAME && title->m_StartButton.IsVisible() &&
                  ++settle > kPanelSettle;
         },
         [&p] {
           C_First_UI& title = *Top<C_First_UI>();
           const C_BaseWnd* fields[3] = {&title.m_editName, &title.m_SecondChoiceLabel, &title.m_BloodTypeLabel};
           for (int i = 0; i < 3; ++i) {
             const RECT f = support::ShownRect(*fields[i]);
             EXPECT_TRUE(support::FindCaption(RECT{f.left - 10, f.top - 24, f.left + 110, f.top + 2},
                                              fixtures::kNewGameFieldNames[i]))
                 << fixtures::kNewGameFieldNames[i];
           }
           EXPECT_TRUE(support::ReadsAs(support::ShownRect(title.m_StartButton), "Start"));
           p.QuickClick(support::WindowMiddle(title.m_StartButton));
         });
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 2; },
         [&p] { p.QuickClick(support::DieButtonMiddle()); });
  // The throw counted (whatever the square it ends on then opens).
  p.Then("turn 1", [] { return g_MainNpc.m_nBout == 1; });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

}  // namespace
