// The settlements after a move: exploration tasks whose turns are up won or lost by
// seeded draws, with their panels, rewards and penalties; accepted works finished,
// kept pending or failed by their conditions, the coin game and their time; records
// of a save that name no task or work dropped.
#include <gtest/gtest.h>

#include <new>

#include "support/ScreenWorld.h"
#include "data/CardData.h"
#include "data/EventTables.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DXStaticText.h"
#include "fixtures/GameTables.h"
#include "fixtures/SettlementArt.h"
#include "games/timed/SGame1.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "screens/activity/ExploreSettlement.h"
#include "screens/activity/WorkEventSettlement.h"
#include "screens/common/GameHeadBase.h"
#include "services/WorkSkillEffect.h"
#include "support/ResourceTexts.h"

namespace {

// What a settlement panel showed: its background and banner colours and its texts.
struct SeenPanel {
  std::uint16_t back = 0, banner = 0;
  std::vector<std::string> texts;
};

class Settlement : public screentest::ScreenWorld {
 protected:
  Settlement() : ScreenWorld(false) {
    fixtures::WriteSettlementArt(folder.Path().string());
    support::AddResStrings({{333, "won %s"}, {334, "lost %s"}, {335, "done %s"}, {336, "card %s"},
                            {337, "item %s"}, {338, "badges %d"}, {339, "card exp %s %d"}, {340, "card loss %s %d"},
                            {341, "exp %d"}, {342, "exp loss %d"}, {343, "level %d"}, {344, "level loss %d"},
                            {37, "rep %d"}, {42, "rep loss %d"}, {1027, "collection"}});
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    fixtures::GameTableSizes sizes;
    sizes.workSkills = 31;
    fixtures::FillTables(g_ZR5Data, sizes);
    FreshPlayer();
    for (int i = 0; i < 3; ++i) g_MainNpc.m_apWorkData.push_back(std::make_unique<CMainNpcData::CWorkData>());
    g_MainNpc.SetIndex(1);
    g_MainNpc.m_apWorkData[1]->m_byLevel = 2;
    g_MainNpc.m_nBout = 10;
    WorkSkillEffectCalls().clear();
    // Every panel that comes up is seen and closed with a click.
    // Cycles of 8 frames: a panel may follow another at the same address, so its
    // own age cannot tell.
    m_Script = [this](C_BaseWnd* top, int topAge) {
      const int age = topAge % 8;
      auto* panel = dynamic_cast<CS_Game_Head_Base*>(top);
      if (!panel) {
        if (top != &screen) ClickStep(age, 400, 300);  // a work-skill popup
        return;
      }
      if (age == 2) {
        SeenPanel seen{Pixel(185, 165), Pixel(300, 250), {}};
        for (C_BaseWnd* item : panel->Items())
          if (auto* text = dynamic_cast<C_DXStaticText*>(item)) seen.texts.push_back(text->GetText());
        m_aPanel.push_back(seen);
      }
      ClickStep(age, 400, 590);
    };
  }
  ~Settlement() override {
    m_Script = nullptr;
    g_apEventContent.clear();
    g_apWorkContent.clear();
    g_apMonsterExplore.clear();
    g_apWorkEvent.clear();
    g_bMoneyGameWon = 0;
    WorkSkillEffectCalls().clear();
    FreshPlayer();
    g_ZR5Data.FreeAll();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  static void FreshPlayer() {
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
  }
  static void OwnSkill(int skill) {
    auto& owned = g_MainNpc.m_aWorkSkillData;
    while (owned.size() < g_ZR5Data.m_apWorkSkill.size()) owned.push_back(std::make_unique<CWorkSkillData>());
    owned[static_cast<std::size_t>(skill)]->m_bOwned = 1;
    owned[static_cast<std::size_t>(skill)]->m_byLevel = 1;
  }
  // A task of the table under way since `start` with the card sent.
  static void Send(int task, int card, int start, int bouts = 3) {
    auto r = std::make_unique<CEventContent>();
    r->m_nStartBout = start;
    r->m_nCardIndex = card;
    r->m_nBouts = bouts;
    r->m_nExplore = task;
    g_apEventContent.push_back(std::move(r));
  }
  static void Accept(int work, int start, int bouts = 3) {
    auto c = std::make_unique<CWorkContent>();
    c->m_nStartBout = start;
    c->m_nBouts = bouts;
    c->m_nEvent = work;
    c->m_nStartReputation = g_MainNpc.m_nReputation;
    c->m_nStartMoney = g_MainNpc.m_nMoney;
    g_apWorkContent.push_back(std::move(c));
  }
  bool Near(std::uint16_t px, COLORREF c) { return px == driver.BackBuffer().Format().FromColor(c); }
  // The first seed whose first draw of rand() % 100 lies in [low, high).
  static unsigned SeedWithFirstDraw(int low, int high) {
    for (unsigned seed = 1;; ++seed) {
      plat::srand(seed);
      const int r = plat::rand() % 100;
      if (r >= low && r < high) return seed;
    }
  }

  std::vector<SeenPanel> m_aPanel;
  std::string m_strSavedProgramDir;
};

TEST_F(Settlement, ATaskSettlesOnceItsTurnsAreUpAndTasksDueTogetherBothSettle) {
  g_apMonsterExplore.push_back(fixtures::NeutralExplore("first"));
  g_apMonsterExplore.push_back(fixtures::NeutralExplore("second"));
  Send(0, 3, 10);
  for (int turn : {10, 11, 12}) {
    g_MainNpc.m_nBout = turn;
    SettleExploreTasks();
    EXPECT_TRUE(m_aPanel.empty()) << turn;
    ASSERT_EQ(g_apEventContent.size(), 1u) << turn;
  }
  Send(1, 3, 11, 2);
  g_MainNpc.m_nBout = 13;
  SettleExploreTasks();
  ASSERT_EQ(m_aPanel.size(), 2u);
  EXPECT_EQ(m_aPanel[0].texts.at(0), "lost first");
  EXPECT_EQ(m_aPanel[1].texts.at(0), "lost second");
  EXPECT_TRUE(g_apEventContent.empty());
  EXPECT_EQ(ExploreLosses(g_MainNpc), 2);
  EXPECT_EQ(ExploreWins(g_MainNpc), 0);
}

// The card sent is not among the suited ones: lost after four draws, whatever the chance.
TEST_F(Settlement, AnUnsuitedCardLosesAfterFourDraws) {
  auto task = fixtures::NeutralExplore();
  task->m_nChance = 100;
  for (int j = 0; j < 4; ++j) task->m_anCard[j] = 5 + j;
  g_apMonsterExplore.push_back(std::move(task));
  plat::srand(7);
  int fifth = 0;
  for (int i = 0; i < 5; ++i) fifth = plat::rand();
  plat::srand(7);
  Send(0, 9, 10, 0);
  SettleExploreTasks();
  ASSERT_EQ(m_aPanel.size(), 1u);
  EXPECT_EQ(m_aPanel[0].texts.at(0), "lost quest");
  EXPECT_EQ(plat::rand(), fifth) << "four draws, no more";
}

// A task that names no suited card: card 0 always loses; another card wins on a
// draw below half the chance, rounded down (61 gives 30), or below the whole chance
// with work skill 26.
TEST_F(Settlement, WithoutSuitedCardsHalfTheChanceWins) {
  OwnSkill(26);
  auto task = fixtures::NeutralExplore();
  task->m_nChance = 61;
  task->m_anReward[EV_MONEY] = 10;
  g_apMonsterExplore.push_back(std::move(task));
  const struct {
    int card;
    bool skill;
    int draw;
    bool won;
  } cases[] = {{0, false, 0, false}, {0, true, 0, false}, {4, false, 29, true},
               {4, false, 30, false}, {4, true, 60, true},  {4, true, 61, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.card << " skill " << c.skill << " draw " << c.draw);
    g_MainNpc.m_aWorkSkillData[26]->m_bOwned = c.skill;
    m_aPanel.clear();
    const int money = g_MainNpc.m_nMoney;
    plat::srand(SeedWithFirstDraw(c.draw, c.draw + 1));
    Send(0, c.card, 10, 0);
    SettleExploreTasks();
    ASSERT_EQ(m_aPanel.size(), 1u);
    EXPECT_EQ(m_aPanel[0].texts.at(0), c.won ? "won quest" : "lost quest");
    EXPECT_TRUE(g_apEventContent.empty());
    EXPECT_EQ(g_MainNpc.m_nMoney, money + (c.won ? 10 : 0));
  }
}

// Work skill 26 doubles the chance of every comparison, and shows its popup first;
// the task's own chance stays as it was.
TEST_F(Settlement, WorkSkill26DoublesTheChance) {
  OwnSkill(26);
  auto task = fixtures::NeutralExplore();
  task->m_nChance = 30;
  task->m_anCard[0] = 4;
  g_apMonsterExplore.push_back(std::move(task));
  const unsigned seed = SeedWithFirstDraw(30, 60);
  for (bool skill : {true, false, true}) {
    g_MainNpc.m_aWorkSkillData[26]->m_bOwned = skill;
    m_aPanel.clear();
    WorkSkillEffectCalls().clear();
    plat::srand(seed);
    Send(0, 4, 10, 0);
    SettleExploreTasks();
    ASSERT_EQ(m_aPanel.size(), 1u);
    EXPECT_EQ(m_aPanel[0].texts.at(0), skill ? "won quest" : "lost quest") << skill;
    EXPECT_EQ(WorkSkillEffectCalls().size(), skill ? 1u : 0u);
    if (skill) EXPECT_EQ(WorkSkillEffectCalls()[0].skill, 26);
    EXPECT_EQ(g_apMonsterExplore[0]->m_nChance, 30);
  }
}

TEST_F(Settlement, ARewardCardHasTheExperienceOfItsLevel) {
  struct Case {
    int card, level, exp;
  };
  for (const Case& c : {Case{20, 1, 0}, Case{21, 3, 200}, Case{22, 0, 0}}) {
    auto task = fixtures::NeutralExplore();
    task->m_nChance = 100;
    task->m_anCard[0] = 4;
    task->m_nRewardCard = c.card;
    task->m_nRewardCardLevel = c.level;
    g_apMonsterExplore.clear();
    g_apMonsterExplore.push_back(std::move(task));
    ASSERT_EQ(g_MainNpc.FindCard(c.card), nullptr);
    Send(0, 4, 10, 0);
    SettleExploreTasks();
    const CCardCalcData* card = g_MainNpc.FindCard(c.card);
    ASSERT_NE(card, nullptr) << c.level;
    EXPECT_EQ(card->GetExp(), c.exp) << c.level;
    EXPECT_EQ(m_aPanel.back().texts.at(6), "card " + CardFirstName(c.card));
  }
}

// The attribute rewards and penalties; the loss panel's background tells whether it
// has penalty rows; a work-level penalty beyond the level leaves level 1.
TEST_F(Settlement, PanelsAndWhatTheyChange) {
  auto win = fixtures::NeutralExplore("win");
  win->m_nChance = 100;
  win->m_anCard[0] = 4;
  win->m_anReward[EV_REPUTATION] = 25;
  win->m_nWorkLevel = 1;
  win->m_nBadge = 7;
  g_apMonsterExplore.push_back(std::move(win));
  auto plain = fixtures::NeutralExplore("plain");
  plain->m_anPenalty[EV_REPUTATION] = 5;
  g_apMonsterExplore.push_back(std::move(plain));
  auto rows = fixtures::NeutralExplore("rows");
  rows->m_nWorkLevelLoss = 9;
  g_apMonsterExplore.push_back(std::move(rows));

  const int reputation = g_MainNpc.m_nReputation;
  const int exp = g_MainNpc.GetExp();
  Send(0, 4, 10, 0);
  SettleExploreTasks();
  ASSERT_EQ(m_aPanel.size(), 1u);
  EXPECT_TRUE(Near(m_aPanel[0].back, fixtures::kSettleBackColour));
  EXPECT_TRUE(Near(m_aPanel[0].banner, fixtures::kSettleWinColour));
  EXPECT_EQ(m_aPanel[0].texts.at(1), "rep 25");
  EXPECT_EQ(g_MainNpc.m_nReputation, reputation + 25);
  EXPECT_EQ(g_MainNpc.GetWorkLevel(1), 3);
  EXPECT_EQ(g_MainNpc.m_nExtraParam, 7);
  EXPECT_EQ(ExploreWins(g_MainNpc), 1);

  Send(1, 4, 10, 0);
  Send(2, 4, 10, 0);
  SettleExploreTasks();
  ASSERT_EQ(m_aPanel.size(), 3u);
  EXPECT_TRUE(Near(m_aPanel[1].back, fixtures::kSettleBack2Colour)) << "no penalty rows";
  EXPECT_TRUE(Near(m_aPanel[1].banner, fixtures::kSettleLossColour));
  EXPECT_EQ(m_aPanel[1].texts.at(1), "rep loss 5");
  EXPECT_EQ(g_MainNpc.m_nReputation, reputation + 20);
  EXPECT_TRUE(Near(m_aPanel[2].back, fixtures::kSettleBackColour));
  EXPECT_EQ(m_aPanel[2].texts.back(), "level loss 9");
  EXPECT_EQ(g_MainNpc.GetWorkLevel(1), 1);
  EXPECT_EQ(ExploreLosses(g_MainNpc), 2);

  auto experience = fixtures::NeutralExplore("experience");
  experience->m_nChance = 100;
  experience->m_anCard[0] = 4;
  experience->m_nExp = 2;
  g_apMonsterExplore.push_back(std::move(experience));
  Send(3, 4, 10, 0);
  SettleExploreTasks();
  EXPECT_EQ(g_MainNpc.GetExp(), exp + 200);
}

// Records read from a save may name a task or work outside the tables: dropped with
// a run-log line, the records around them settled as usual.
TEST_F(Settlement, RecordsOutsideTheTablesAreDropped) {
  g_apMonsterExplore.push_back(fixtures::NeutralExplore());
  g_apWorkEvent.push_back(fixtures::NeutralWork());
  Send(7, 4, 10, 0);
  Send(0, 4, 10, 0);
  Send(-1, 4, 10, 0);
  Accept(3, 10);
  Accept(0, 10);
  SettleExploreTasks();
  SettleWorkEvents();
  EXPECT_TRUE(g_apEventContent.empty());
  EXPECT_TRUE(g_apWorkContent.empty());
  EXPECT_EQ(m_aPanel.size(), 2u);
  const std::string log = RunLog();
  EXPECT_NE(log.find("task 7 is not in the table"), std::string::npos) << log;
  EXPECT_NE(log.find("task -1 is not in the table"), std::string::npos) << log;
  EXPECT_NE(log.find("work 3 is not in the table"), std::string::npos) << log;
}

// Without conditions a work succeeds at once, in the turn of acceptance too, and is
// not offered again; its card comes at the experience of its level.
TEST_F(Settlement, AWorkWithoutConditionsSucceedsAtOnce) {
  auto work = fixtures::NeutralWork();
  work->m_anReward[EV_MONEY] = 300;
  work->m_nRewardCard = 23;
  work->m_nRewardCardLevel = 3;
  work->m_nWorkUnlocked = 2;
  g_apWorkEvent.push_back(fixtures::NeutralWork("other"));
  g_apWorkEvent.push_back(std::move(work));
  g_MainNpc.m_aWorkEventPool = {0, 1};
  const int money = g_MainNpc.m_nMoney;
  Accept(1, 10);
  SettleWorkEvents();
  ASSERT_EQ(m_aPanel.size(), 1u);
  EXPECT_EQ(m_aPanel[0].texts.at(0), "won job");
  EXPECT_EQ(m_aPanel[0].texts.at(6), "done job");
  EXPECT_EQ(m_aPanel[0].texts.at(7), "card " + CardFirstName(23));
  EXPECT_TRUE(Near(m_aPanel[0].banner, fixtures::kSettleWinColour));
  EXPECT_TRUE(g_apWorkContent.empty());
  EXPECT_EQ(g_MainNpc.m_aWorkEventPool, std::vector<int>{0});
  EXPECT_EQ(g_MainNpc.m_nMoney, money + 300);
  EXPECT_EQ(g_MainNpc.m_apWorkData[2]->m_bEnabled, 1);
  ASSERT_NE(g_MainNpc.FindCard(23), nullptr);
  EXPECT_EQ(g_MainNpc.FindCard(23)->GetExp(), 200);
}

// A coin game won in the turn of acceptance does not count; one won later does.
TEST_F(Settlement, TheCoinGameWorkCountsOnlyALaterWin) {
  auto work = fixtures::NeutralWork();
  work->m_nSpecial = 3;
  g_apWorkEvent.push_back(std::move(work));
  Accept(0, 10);
  g_bMoneyGameWon = 1;
  SettleWorkEvents();
  EXPECT_TRUE(m_aPanel.empty());
  EXPECT_EQ(g_bMoneyGameWon, 0);
  ASSERT_EQ(g_apWorkContent.size(), 1u);
  g_MainNpc.m_nBout = 11;
  SettleWorkEvents();
  EXPECT_TRUE(m_aPanel.empty()) << "no win yet";
  g_MainNpc.m_nBout = 12;
  g_bMoneyGameWon = 1;
  SettleWorkEvents();
  ASSERT_EQ(m_aPanel.size(), 1u);
  EXPECT_EQ(m_aPanel[0].texts.at(0), "won job");
  EXPECT_EQ(g_bMoneyGameWon, 0);
  EXPECT_TRUE(g_apWorkContent.empty());
}

// Three turns from turn 10: the conditions are tested up to turn 14; in turn 15 the
// work fails without a test.
TEST_F(Settlement, AWorkHasItsTurnsAndOneMore) {
  auto work = fixtures::NeutralWork();
  work->m_anRequire[CWorkEvent::REQ_REPUTATION] = 50;
  work->m_anPenalty[EV_MONEY] = 40;
  g_apWorkEvent.push_back(std::move(work));
  struct Case {
    int turn, growth;
    const char* panel;  // null: still pending
  };
  for (const Case& c : {Case{13, 0, nullptr}, Case{14, 50, "won job"}, Case{14, 49, "lost job"},
                        Case{15, 60, "lost job"}}) {
    m_aPanel.clear();
    g_apWorkContent.clear();
    g_MainNpc.m_nReputation = 100;
    g_MainNpc.m_nMoney = 1000;
    Accept(0, 10);
    g_MainNpc.m_nReputation += c.growth;
    g_MainNpc.m_nBout = c.turn;
    SettleWorkEvents();
    if (!c.panel) {
      EXPECT_TRUE(m_aPanel.empty()) << c.turn;
      EXPECT_EQ(g_apWorkContent.size(), 1u) << c.turn;
      continue;
    }
    ASSERT_EQ(m_aPanel.size(), 1u) << c.turn << " " << c.growth;
    EXPECT_EQ(m_aPanel[0].texts.at(0), c.panel) << c.turn << " " << c.growth;
    EXPECT_TRUE(g_apWorkContent.empty());
    EXPECT_EQ(g_MainNpc.m_nMoney, std::string(c.panel) == "lost job" ? 960 : 1000);
  }
}

TEST_F(Settlement, HasWorkOffersWhenAnotherWorkIsAvailable) {
  struct Case {
    std::vector<int> available;
    bool accepted, offers;
  };
  for (const Case& c : {Case{{}, false, false}, Case{{4}, false, true}, Case{{4}, true, false},
                        Case{{4, 5}, true, true}}) {
    g_MainNpc.m_aWorkEventPool = c.available;
    g_apWorkContent.clear();
    if (c.accepted) Accept(4, 10);
    EXPECT_EQ(HasWorkOffers(), c.offers) << c.available.size() << c.accepted;
  }
  g_apWorkContent.clear();
}

}  // namespace
