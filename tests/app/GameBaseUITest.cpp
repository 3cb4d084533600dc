// The mini-game host's talk box with its tool-buying panel: its pieces, the panel
// that the background loader makes and the box then feeds, the talk lines of its
// commands, its three ways out (each ending with 0 and taking the panel's request
// back), and buying a tool with badges.
#include <gtest/gtest.h>

#include <new>

#include "support/ScreenWorld.h"
#include "services/BackgroundLoader.h"
#include "app/GameBaseUI.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "fixtures/ActivityArt.h"
#include "fixtures/HeroineScreens.h"
#include "platform/Files.h"
#include "support/ResourceTexts.h"

namespace {

using screentest::ClickAt;
using screentest::Wait;

constexpr POINT kBuy{520 + fixtures::kButtonWidth / 2, 263 + fixtures::kButtonStrip / 2};

// The eight tools of the list: the panel offers the first seven; tool 2's price
// is set below 0 before the panel is made.
const std::vector<int> kPrices = {5, 10, 7, 20, 1, 2, 3, 4};

void FreshPlayer() {
  g_MainNpc.~CMainNpcData();
  new (&g_MainNpc) CMainNpcData();
}

class HostBox : public screentest::ScreenWorld {
 protected:
  HostBox() : ScreenWorld(false) {
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    fixtures::WriteHeroineScreenArt(folder.Path().string());
    fixtures::WriteToolList(folder.Path().string(), kPrices);
    support::AddResStrings(fixtures::HeroineTexts());
    g_docGame.m_apTool.clear();
    g_docGame.LoadTools();
    g_docGame.m_apTool[2]->m_nPrice = -3;
    FreshPlayer();
    TradeToolsSoundsPlayed().clear();
    g_BackgroundLoader.Start();
  }
  ~HostBox() override {
    g_BackgroundLoader.Stop();
    g_docGame.m_apTool.clear();
    FreshPlayer();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  static POINT ToolCentre(const CTradeTools& tools, int i) {
    const RECT& r = tools.GetHitRect(i);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::string m_strSavedProgramDir;
};

TEST_F(HostBox, ItsPiecesAndTheToolPanelTheLoaderMakes) {
  g_docGame.m_apTool[3]->m_strFileName = "..\\..\\tool3.tgl";  // would leave the tools folder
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
  CTradeTools& tools = box.m_Tools;
  ASSERT_TRUE(tools.m_bCreated);
  EXPECT_EQ(tools.GetID(), 1);
  EXPECT_TRUE(tools.IsVisible());
  EXPECT_EQ(tools.MoveTo(50, 50, TRUE), 1);
  EXPECT_EQ(tools.GetX(), 0) << "the panel stays";
  EXPECT_EQ(tools.GetBackground()->GetX(), 174);
  // The first seven tools, in three columns of slots; a negative price costs 0.
  ASSERT_EQ(tools.GetToolCount(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(tools.GetName(i).GetText(), fixtures::ToolName(i)) << i;
    EXPECT_EQ(tools.GetPrice(i), i == 2 ? 0 : kPrices[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(tools.GetPriceText(i).GetText(), std::to_string(tools.GetPrice(i))) << i;
    EXPECT_EQ(tools.GetPicture(i).GetX(), 292 + 197 * (i % 3)) << i;
    EXPECT_EQ(tools.GetPicture(i).GetY(), 84 + 83 * (i / 3)) << i;
    EXPECT_EQ(tools.GetPicture(i).GetFrameCount(), i == 3 ? 0 : 2) << i;
  }
  EXPECT_NE(RunLog().find("Refused the file name ..\\..\\tool3.tgl under uidata\\pvd\\tools"), std::string::npos);
  // Tool 0 is selected: its picture plays, the others wait; the frame sits a pixel
  // above and left of it.
  EXPECT_EQ(tools.GetSelected(), 0);
  EXPECT_EQ(tools.GetPicture(0).GetPlayState(), 4);
  EXPECT_EQ(tools.GetPicture(1).GetPlayState(), 2);
  EXPECT_EQ(tools.GetFrame().GetX(), 291);
  EXPECT_EQ(tools.GetFrame().GetY(), 83);
  EXPECT_EQ(tools.GetDescription().GetText(), fixtures::ToolName(0) + ": you own 0\n" + fixtures::ToolInfo(0));
}

// The panel gets the box's commands while it shows; 200, 201 and 203 hide or show
// it with their lines of talk.
TEST_F(HostBox, CommandsGoToThePanelFirstAndChangeTheTalk) {
  C_Game_Base_UI box;
  box.Create(0, &screen, 0, 0);
  struct Case {
    int id;
    const char* talk;
    bool shown;
  };
  const Case cases[] = {
      {200, "Come again", false},
      {203, "Have a look at the tools", true},
      {201, "It costs 1000", false},
  };
  for (const Case& c : cases) {
    WPARAM w = static_cast<WPARAM>(c.id);
    LPARAM l = 0;
    box.OnCommand(&w, &l);
    EXPECT_EQ(box.m_TalkText.GetText(), c.talk) << c.id;
    EXPECT_EQ(box.m_Tools.IsVisible() != 0, c.shown) << c.id;
  }
}

TEST_F(HostBox, EscapeTheRightButtonOrReturnEndWithZero) {
  const screentest::Action ways[] = {screentest::KeyPress(1), screentest::RightClick(),
                                     screentest::ClickAt(POINT{727 + 10, 24 + 5})};
  for (std::size_t i = 0; i < std::size(ways); ++i) {
    C_Game_Base_UI box;
    box.Create(0, &screen, 0, 0);
    EXPECT_EQ(RunModal(box, {ways[i]}), 0) << i;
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
  }
  EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 0);
}

// Buying in the box: too few badges plays the refusal and shows 711; "yes" pays
// the price in badges and the count and description follow; a press on a tool in
// the third column selects it with its sound and frame; "no" changes nothing.
TEST_F(HostBox, ToolsAreBoughtWithBadges) {
  g_MainNpc.m_nExtraParam = 3;
  g_MainNpc.SetMoney(4321);
  C_Game_Base_UI box;
  box.Create(0, &screen, 0, 0);
  CTradeTools& tools = box.m_Tools;
  EXPECT_EQ(tools.GetCounter().GetNumber(), 3);
  EXPECT_EQ(tools.GetMoney().GetNumber(), 4321);
  std::vector<int> counters;
  std::vector<std::string> descriptions;
  const auto note = [&](std::size_t done) {
    counters.push_back(tools.GetCounter().GetNumber());
    descriptions.push_back(tools.GetDescription().GetText());
    if (done == 1) g_MainNpc.m_nExtraParam = 12;  // enough for tool 0 now
  };
  RunModal(box,
           {ClickAt(kBuy), ClickAt(kBuy), Wait(), ClickAt(ToolCentre(tools, 5)), Wait(), ClickAt(kBuy)},
           {CDXMessageBox::ID_OK, CDXMessageBox::ID_CANCEL}, note);  // the two questions
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Not enough badges", "Buy " + fixtures::ToolName(0) + "?",
                                               "Buy " + fixtures::ToolName(5) + "?"}));
  EXPECT_EQ(TradeToolsSoundsPlayed(), (std::vector<std::string>{"sound\\Yzhzbg.wav", "sound\\Yzdjdj.wav"}));
  ASSERT_GE(counters.size(), 6u);
  EXPECT_EQ(counters[0], 3) << "refused";
  EXPECT_EQ(counters[1], 7) << "12 less the price of 5";
  EXPECT_EQ(descriptions[1], fixtures::ToolName(0) + ": you own 1\n" + fixtures::ToolInfo(0));
  EXPECT_EQ(descriptions[3], fixtures::ToolName(5) + ": you own 0\n" + fixtures::ToolInfo(5));
  EXPECT_EQ(counters[5], 7) << "answered no";
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 7);
  const CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL];
  ASSERT_EQ(bag.m_nCount, 1);
  EXPECT_EQ(bag.m_aEntry[0].m_nId, 0);
  EXPECT_EQ(bag.m_aEntry[0].m_nCount, 1);
  EXPECT_EQ(tools.GetSelected(), 5);
  EXPECT_EQ(tools.GetPicture(0).GetPlayState(), 2) << "the old selection paused";
  EXPECT_EQ(tools.GetFrame().GetX(), 292 + 2 * 197 + 3) << "the third column's frame sits to the right";
  EXPECT_EQ(tools.GetFrame().GetY(), 84 + 83 - 1);
}

// A tool already held gains one; a kind not held gets its entry at the end.
TEST_F(HostBox, BuyingAToolAlreadyHeldRaisesItsCount) {
  g_MainNpc.m_nExtraParam = 100;
  CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL];
  bag.m_nCount = 2;
  bag.m_aEntry[0] = CUnitEntry{3, 1, 0};
  bag.m_aEntry[1] = CUnitEntry{0, 4, 0};
  C_Game_Base_UI box;
  box.Create(0, &screen, 0, 0);
  RunModal(box, {ClickAt(kBuy), Wait(), ClickAt(ToolCentre(box.m_Tools, 1)), Wait(), ClickAt(kBuy)});
  EXPECT_EQ(bag.m_nCount, 3);
  EXPECT_EQ(bag.m_aEntry[1].m_nCount, 5);
  EXPECT_EQ(bag.m_aEntry[2].m_nId, 1);
  EXPECT_EQ(bag.m_aEntry[2].m_nCount, 1);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 100 - 5 - 10);
  EXPECT_EQ(box.m_Tools.GetDescription().GetText(), fixtures::ToolName(1) + ": you own 1\n" + fixtures::ToolInfo(1));
}

}  // namespace
