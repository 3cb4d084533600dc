// The mini-game host's talk box: its pieces, the tool panel that the background
// loader makes and the box then feeds, the talk lines of its commands, and its
// three ways out, each ending with 0 and taking the panel's request back.
#include <gtest/gtest.h>

#include "app/BackgroundLoader.h"
#include "app/GameBaseUI.h"
#include "ScreenTestSupport.h"

namespace {

class HostBox : public screentest::ScreenWorld {
 protected:
  HostBox() {
    TradeToolsLog().clear();
    g_BackgroundLoader.Start();
  }
  ~HostBox() override { g_BackgroundLoader.Stop(); }

};

TEST_F(HostBox, ItsPiecesAndTheToolPanelTheLoaderMakes) {
  C_Game_Base_UI box;
  EXPECT_EQ(box.Create(0, &screen, 0, 0), 1);
  EXPECT_TRUE(box.m_bCreated);
  EXPECT_EQ(box.m_TalkText.GetText(), "Welcome to the games");
  EXPECT_EQ(box.m_HostName.GetText(), "Host");
  EXPECT_EQ(box.m_HostName.GetX(), 40);
  EXPECT_EQ(box.m_HostFace.GetX(), 42);
  EXPECT_EQ(box.m_HostFace.GetY(), 487);
  EXPECT_TRUE(box.m_aButton[2].m_bCreated);
  EXPECT_EQ(box.m_aButton[2].GetID(), C_Game_Base_UI::ID_RETURN);
  EXPECT_EQ(box.m_aButton[2].GetX(), 727);
  for (int i : {0, 1, 3}) EXPECT_FALSE(box.m_aButton[i].m_bCreated) << i;
  EXPECT_EQ(box.MoveTo(100, 100, TRUE), 1);
  EXPECT_EQ(box.GetX(), 0) << "the box stays";
  // The loader made the panel with id 1 and the box showed it.
  EXPECT_EQ(TradeToolsLog(), (std::vector<std::string>{"create 1", "show 1"}));
  EXPECT_EQ(box.m_Tools.GetID(), 1);
  EXPECT_TRUE(box.m_Tools.IsVisible());
}

// The panel gets the box's frames and commands while it shows; 200, 201 and 203
// hide or show it with their lines of talk.
TEST_F(HostBox, CommandsGoToThePanelFirstAndChangeTheTalk) {
  C_Game_Base_UI box;
  box.Create(0, &screen, 0, 0);
  TradeToolsLog().clear();
  struct Case {
    int id;
    const char* talk;
    bool shown;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {10, "Welcome to the games", true, {"command 10"}},  // the panel's own buy button
      {200, "Come again", false, {"command 200", "show 0"}},
      {203, "Have a look at the tools", true, {"show 1"}},  // hidden: the command is not its
      {201, "It costs 1000", false, {"command 201", "show 0"}},
  };
  for (const Case& c : cases) {
    TradeToolsLog().clear();
    WPARAM w = static_cast<WPARAM>(c.id);
    LPARAM l = 0;
    box.OnCommand(&w, &l);
    EXPECT_EQ(box.m_TalkText.GetText(), c.talk) << c.id;
    EXPECT_EQ(box.m_Tools.IsVisible() != 0, c.shown) << c.id;
    EXPECT_EQ(TradeToolsLog(), c.log) << c.id;
  }
  // A frame of the box with the panel hidden gives the panel nothing.
  const int draws = box.m_Tools.m_nDraws;
  box.Draw();
  EXPECT_EQ(box.m_Tools.m_nDraws, draws);
}

TEST_F(HostBox, EscapeTheRightButtonOrReturnEndWithZero) {
  const screentest::Action ways[] = {screentest::KeyPress(1), screentest::RightClick(),
                                     screentest::ClickAt(POINT{727 + 10, 24 + 5})};
  for (std::size_t i = 0; i < std::size(ways); ++i) {
    C_Game_Base_UI box;
    box.Create(0, &screen, 0, 0);
    const int updates = box.m_Tools.m_nUpdates;
    EXPECT_EQ(RunModal(box, {ways[i]}), 0) << i;
    EXPECT_GT(box.m_Tools.m_nUpdates, updates) << "the panel ran with the box";
    EXPECT_GT(box.m_Tools.m_nDraws, 0);
    EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 0);
  }
}

// A box that goes away before the loader came to its panel takes the request
// back, so the loader never makes a panel that is gone.
TEST_F(HostBox, ABoxGoneBeforeItsPanelLeavesNoRequestBehind) {
  g_BackgroundLoader.Stop();  // no worker: the request stays queued
  {
    C_Game_Base_UI box;
    box.Create(0, &screen, 0, 0);
    EXPECT_FALSE(box.m_Tools.m_bCreated);
    EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 1);
    box.Draw();  // nothing of the panel is touched
    EXPECT_EQ(box.m_Tools.m_nDraws, 0);
  }
  EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 0);
  EXPECT_TRUE(TradeToolsLog().empty());
}

}  // namespace
