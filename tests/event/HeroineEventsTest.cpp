// The two heroine screens the event runner opens by name, through the real runner
// with scripted mouse and keys: the love start ("onlyone") with its pages, its
// confirmation and what a route hands out, and the heroine chooser ("C-girls")
// with the switch of the chosen heroine.
#include <algorithm>

#include "StoryTestSupport.h"
#include "data/ZR5Data.h"
#include "data/PlayerCommand.h"
#include "fixtures/ActivityArt.h"
#include "fixtures/GameTables.h"
#include "fixtures/HeroineScreens.h"
#include "screens/activity/ChooseGirl.h"
#include "screens/activity/SelectGirlUI.h"
#include "screens/common/PlayPropertyAnimation.h"
#include "support/ResourceTexts.h"

namespace {

using storytest::As;
using storytest::ItemCount;

int Exec(const std::string& name) {
  CPop_Interface command;
  command.m_strName = name;
  return RunPlayerCommand(reinterpret_cast<LPARAM>(static_cast<GAMEMSG_PLAYERCOMMAND*>(&command)));
}

bool HasCard(int index) {
  return std::any_of(g_MainNpc.m_aCard.begin(), g_MainNpc.m_aCard.end(),
                     [&](const CCardCalcData& c) { return c.GetCardIndex() == index; });
}

// The love start's tab i, and a heroine chooser's button k (order 22, 24, 23, 25).
POINT Tab(int i) { return POINT{560, 153 + 40 * i}; }
POINT ChooserButton(int k) {
  static constexpr int kX[4] = {514, 415, 316, 217};
  return POINT{kX[k] + fixtures::kChooserButton / 2, 341 + fixtures::kChooserStrip / 2};
}

class HeroineEvents : public storytest::StoryWorld {
 protected:
  void SetUp() override {
    StoryWorld::SetUp();
    WriteMessageBoxPictures();
    WriteTgl("uidata/pvd/modulate_card/dialog_ui/icon-queding.tgl", 90, 60, 1);
    fixtures::WriteHeroineScreenArt(m_Dir.Path());
    support::AddResStrings(fixtures::HeroineTexts());
    fixtures::GameTableSizes sizes;
    sizes.units = 45;
    fixtures::FillTables(g_ZR5Data, sizes);
    for (int id : {18, 20}) g_ZR5Data.m_apUint[id]->m_nKind = 0;
    g_ZR5Data.m_apUint[39]->m_nKind = 3;
    fixtures::PlaceHeroines();
    g_aSwitchName = {"A103w-go", "lovestart01", "lovestart02", "lovestart03", "lovestart04",
                     "suiji01",  "suiji02",     "suiji03",     "suiji04"};
    PropertyAnimationRuns().clear();
    // Boxes are answered (OK and Cancel boxes from m_Answers, then OK; the others
    // with a click), other pop-ups clicked away; the screen under test gets m_Screen.
    m_Script = [this](C_BaseWnd* top, int age) {
      // A run that nothing ends fails instead of hanging.
      if (++m_nFrames > kFrameLimit) {
        if (auto* d = As<C_DXDialog>(top); d && top != &m_Board) d->EndDialog(-99);
        if (m_nFrames == kFrameLimit + 1) ADD_FAILURE() << "a screen was still open after " << kFrameLimit << " frames";
        return;
      }
      if (auto* box = As<CDXMessageBox>(top)) {
        if (box->GetBoxType() == CDXMessageBox::TYPE_OKCANCEL) {
          if (age == 0) {  // a new question: its answer
            m_nBoxPhase = 0;
            m_nCurrentAnswer = m_nAnswer < m_Answers.size() ? m_Answers[m_nAnswer] : CDXMessageBox::ID_OK;
            ++m_nAnswer;
          }
          AnswerBox(*box, m_nCurrentAnswer == CDXMessageBox::ID_OK ? 0 : 1);
        } else {
          ClickAway();
        }
      } else if (As<C_SelectGirl_UI>(top) || As<CChooseGirlEvent>(top)) {
        if (m_Screen) m_Screen(top, age);
      } else if (top != &m_Board) {
        ClickAway();
      }
    };
  }
  void ClickAway() {
    const int phase = m_nBoxPhase++ % kBoxPhases;
    if (phase == 0) m_pDevices->Move(400, 300);
    if (phase == 1) m_pDevices->Press();
    if (phase == 2) m_pDevices->Release();
  }
  void Move(POINT p) { m_pDevices->Move(p.x, p.y); }

  std::function<void(C_BaseWnd* top, int age)> m_Screen;
  std::vector<int> m_Answers;
  static constexpr int kFrameLimit = 3000;
  int m_nFrames = 0;
  std::size_t m_nAnswer = 0;
  int m_nCurrentAnswer = CDXMessageBox::ID_OK;
};

// Hovering A, C and A shows the pages C and then A; "no" keeps the page; "yes"
// starts route A: its switch on and the other love starts off, reputation +300
// (capped at 9999 while the animation still shows 300), then items 20 x 10, 39 x 5
// and 18 x 20 with one box each, cards 13 and 22, three tools of kind 0.
TEST_F(HeroineEvents, TheLoveStartShowsPagesByHoverAndStartsTheConfirmedRoute) {
  g_MainNpc.m_nReputation = 9800;
  for (const char* name : {"lovestart02", "lovestart03", "lovestart04"}) SetSwitchByName(name, 1);
  m_Answers = {CDXMessageBox::ID_CANCEL, CDXMessageBox::ID_OK};
  std::vector<int> pages;
  std::vector<int> visiblePages;
  int stage = 0;
  m_Screen = [&](C_BaseWnd* top, int age) {
    auto* love = As<C_SelectGirl_UI>(top);
    if (!love) return;
    const auto note = [&] {
      pages.push_back(love->GetCurrentPage());
      int shown = 0;
      for (int i = 0; i < C_SelectGirl_UI::kPages; ++i) shown += love->IsPageVisible(i) ? 1 : 0;
      visiblePages.push_back(shown);
    };
    if (stage == 0) {
      if (age == 1) Move(Tab(0));
      if (age == 5) note(), Move(Tab(2));
      if (age == 9) note(), Move(Tab(0));
      if (age == 13) note(), m_pDevices->Press();
      if (age == 15) m_pDevices->Release(), stage = 1;
    } else if (stage == 1) {  // back after "no" (given on the box's button)
      if (age == 1) Move(Tab(0));
      if (age == 5) note(), m_pDevices->Press();
      if (age == 7) m_pDevices->Release(), stage = 2;
    }
  };
  Exec("onlyone");

  EXPECT_EQ(pages, (std::vector<int>{0, 2, 0, 0}));
  EXPECT_EQ(visiblePages, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(m_nAnswer, 2u) << "asked twice";
  EXPECT_EQ(GetSwitchByName("A103w-go"), 1);
  for (const char* name : {"lovestart02", "lovestart03", "lovestart04"}) EXPECT_EQ(GetSwitchByName(name), 0) << name;
  EXPECT_EQ(g_MainNpc.GetReputation(), 9999);
  ASSERT_FALSE(PropertyAnimationRuns().empty());
  EXPECT_EQ(PropertyAnimationRuns().back(),
            (std::vector<C_PlayPropertyAnimation::Item>{{PROPERTY_ANI_REPUTATION, 1, 300}}));
  EXPECT_EQ(ItemCount(20), 10);
  EXPECT_EQ(ItemCount(39), 5);
  EXPECT_EQ(ItemCount(18), 20);
  EXPECT_EQ(ShownToolEffects(), (std::vector<ShownToolEffect>{{20, 0, 1, 1}, {39, 0, 1, 1}, {18, 0, 1, 1}}));
  EXPECT_TRUE(HasCard(13));
  EXPECT_TRUE(HasCard(22));
  const CUnitBag& tools = g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL];
  ASSERT_EQ(tools.m_nCount, 1);
  EXPECT_EQ(tools.m_aEntry[0].m_nId, 0);
  EXPECT_EQ(tools.m_aEntry[0].m_nCount, 3);
  // The messages in their order: the two questions, the two cards, the three tools.
  std::vector<std::string> kinds;
  for (const ShownMessage& m : ShownMessages())
    kinds.push_back(m.text == "Court her?"                                    ? "ask"
                    : m.text.rfind("You get the card ", 0) == 0             ? "card"
                    : m.text == "You get the tool " + fixtures::ToolName(0) ? "tool"
                                                                             : m.text);
  EXPECT_EQ(kinds, (std::vector<std::string>{"ask", "ask", "card", "card", "tool", "tool", "tool"}));
  EXPECT_GE(m_Board.m_nStatusUpdates, 1);
  EXPECT_TRUE(m_Board.IsVisible());
}

// A full bag refuses its items with the bag's message; the gifts after them are
// still handed out.
TEST_F(HeroineEvents, AFullBagDuringTheLoveStartRefusesItsItemsAndTheRestIsStillGiven) {
  CUnitBag& trade = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND3];
  trade.m_nCount = CUnitBag::MAX_ENTRIES;
  for (int i = 0; i < CUnitBag::MAX_ENTRIES; ++i) trade.m_aEntry[i] = CUnitEntry{100 + i, 1, 0};
  m_Screen = [&](C_BaseWnd*, int age) {
    if (age == 1) Move(Tab(0));
    if (age == 3) m_pDevices->Press();
    if (age == 5) m_pDevices->Release();
  };
  Exec("onlyone");
  EXPECT_EQ(ItemCount(39), 0);
  EXPECT_EQ(std::count_if(ShownMessages().begin(), ShownMessages().end(),
                          [](const ShownMessage& m) { return m.text == "The bag is full"; }),
            5);
  EXPECT_EQ(ItemCount(20), 10);
  EXPECT_EQ(ItemCount(18), 20) << "after the refused ones";
  EXPECT_TRUE(HasCard(13));
  EXPECT_EQ(g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL].m_aEntry[0].m_nCount, 3);
  const auto log = m_Dir.LogLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "There is an error in CMainNpcData::AddUnit(39)"), log.end());
}

// Escape during the fade-in ends the chooser with 0: no switch is set. A chosen
// heroine's switch is set ("suiji02" for person 24); an unmet one's button does
// nothing.
TEST_F(HeroineEvents, TheHeroineChooserSetsTheChosenHeroinesSwitch) {
  g_MainNpc.m_aPeople = {22, 23, 24};
  m_Screen = [&](C_BaseWnd*, int age) {
    if (age == 3) m_pDevices->PressKey(1);
    if (age == 5) m_pDevices->ReleaseKey(1);
  };
  Exec("C-girls");
  for (const char* name : {"suiji01", "suiji02", "suiji03", "suiji04"}) EXPECT_EQ(GetSwitchByName(name), 0) << name;

  int stepAtUnmet = -1;
  int shownFor = 0;
  m_Screen = [&](C_BaseWnd* top, int) {
    auto* chooser = As<CChooseGirlEvent>(top);
    if (!chooser->GetButton(0).IsVisible()) {
      shownFor = 0;
      return;
    }
    ++shownFor;
    const POINT unmet = ChooserButton(3), chosen = ChooserButton(1);
    if (shownFor == 1) Move(unmet);
    if (shownFor == 3) m_pDevices->Press();
    if (shownFor == 5) m_pDevices->Release(), stepAtUnmet = chooser->GetStep();
    if (shownFor == 9) Move(chosen);
    if (shownFor == 11) m_pDevices->Press();
    if (shownFor == 13) m_pDevices->Release();
  };
  Exec("C-girls");
  EXPECT_EQ(stepAtUnmet, CChooseGirlEvent::kSteps) << "the unmet heroine's click left the chooser open";
  EXPECT_EQ(GetSwitchByName("suiji02"), 1);
  for (const char* name : {"suiji01", "suiji03", "suiji04"}) EXPECT_EQ(GetSwitchByName(name), 0) << name;
  EXPECT_TRUE(m_Board.IsVisible());
}

}  // namespace
