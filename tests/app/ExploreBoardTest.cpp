// The exploration tasks under way settled by the main board of the board world
// (written once for the suite) after the moves of seeded die throws: a task due at
// the next move shows its win panel, closed by a click, and pays its rewards; one
// due a move later shows the loss panel and takes its penalties.
#include "BoardTestSupport.h"

#include <filesystem>

#include "data/EventTables.h"
#include "fixtures/SettlementArt.h"
#include "screens/activity/ExploreSettlement.h"
#include "screens/common/GameHeadBase.h"

namespace {


// The ring's squares 2 and 16 (shops) and 9 (the job square) have screens of their
// own; counts of 2 to 6 from the start, twice, stop on plain squares.
constexpr int kExploreFirstCount = 3, kExploreSecondCount = 4;
// Tasks of the world's table whose first suited card is their own index.
constexpr int kExploreWinTask = 1, kExploreLossTask = 2;

// What a settlement panel showed before the click, and the player's values then.
struct ExplorePanelSeen {
  std::uint16_t back = 0, banner = 0;
  std::vector<std::string> texts;
  bool openBeforeClick = false;
  int reputation = 0, intelligence = 0, charm = 0, money = 0, badges = 0;
};

class ExploreBoard : public boardtest::SuiteBoardWorld {
 protected:
  void WriteWorld() override {
    SuiteBoardWorld::WriteWorld();
    support::AddResStrings({{333, "won %s"}, {334, "lost %s"}, {37, "rep %d"}, {42, "rep loss %d"}});
  }
  // A board after a new game, the piece standing.
  CMainProc& Board() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    EXPECT_FALSE(g_bPieceBusy);
    boardtest::ClearLogs();
    return board;
  }
  // Before each frame the board's scripts; a settlement panel on top is seen in its
  // third frame and clicked in its fourth (the button released two frames later).
  void SeePanels() {
    m_pDriver->SetBeforeFrame([this](int) {
      SeeTop();
      m_pCardClicks->Step();
      m_pActivities->Step();
      m_pBattles->Step();
      // The button goes up two frames after it went down, the panel gone or not.
      if (m_nReleaseIn > 0 && --m_nReleaseIn == 0) m_pDevices->Release();
      auto* panel = dynamic_cast<CS_Game_Head_Base*>(GetTopDialog());
      if (!panel) {
        m_pPanel = nullptr;
        return;
      }
      if (panel != m_pPanel) m_pPanel = panel, m_nPanelAge = 0;
      const int age = m_nPanelAge++;
      if (age == 2) {
        ExplorePanelSeen seen{Pixel(185, 165), Pixel(300, 250), {}, false,
                              g_MainNpc.m_nReputation, g_MainNpc.m_nIntelligence, g_MainNpc.m_nCharm,
                              g_MainNpc.m_nMoney, g_MainNpc.m_nExtraParam};
        for (C_BaseWnd* item : panel->Items())
          if (auto* text = dynamic_cast<C_DXStaticText*>(item)) seen.texts.push_back(text->GetText());
        m_aSeen.push_back(seen);
      }
      if (age == 3) {
        if (!m_aSeen.empty()) m_aSeen.back().openBeforeClick = !panel->m_bEndModal;
        m_pDevices->Move(400, 590), m_pDevices->Press();
        m_nReleaseIn = 2;
      }
    });
  }
  // The first seed whose die shows the count.
  static unsigned SeedForCount(int count) {
    for (unsigned s = 1;; ++s) {
      plat::srand(s);
      if (plat::rand() % 8 + 1 == count) return s;
    }
  }
  // One turn of a seeded throw of the die that shows the count.
  void ThrowSeeded(int count) {
    const int before = g_MainNpc.m_nBout;
    plat::srand(SeedForCount(count));
    ClickDie();
    ASSERT_TRUE(FinishTurn(before));
    EXPECT_EQ(g_MainNpc.m_nThrowSteps, count);
  }
  static void Send(int task, int card, int bouts) {
    auto r = std::make_unique<CEventContent>();
    r->m_nStartBout = g_MainNpc.m_nBout;
    r->m_nCardIndex = card;
    r->m_nBouts = bouts;
    r->m_nExplore = task;
    g_apEventContent.push_back(std::move(r));
  }

  std::vector<ExplorePanelSeen> m_aSeen;
  CS_Game_Head_Base* m_pPanel = nullptr;
  int m_nPanelAge = 0;
  int m_nReleaseIn = 0;
};


// Two cards out on tasks of the world's table: the one due at the next move is
// suited and sure to win, the one due a move later suited and sure to lose, without
// penalty rows. Each panel stays until the player's click; the records go, the
// rewards are paid after the win panel and the penalties taken after the loss panel.
TEST_F(ExploreBoard, TasksDueAfterAMoveShowTheirPanelsAndPay) {
  Board();
  SeePanels();
  ASSERT_GT(g_apMonsterExplore.size(), static_cast<std::size_t>(kExploreLossTask));
  CMonsterExplore& win = *g_apMonsterExplore[kExploreWinTask];
  CMonsterExplore& loss = *g_apMonsterExplore[kExploreLossTask];
  ASSERT_EQ(win.m_anCard[0], kExploreWinTask);
  ASSERT_EQ(loss.m_anCard[0], kExploreLossTask);
  win.m_nChance = 100;
  loss.m_nChance = 0;
  loss.m_nCardExpLoss = loss.m_nExpLoss = loss.m_nWorkLevelLoss = 0;
  // Values high enough that no penalty is clamped at 0.
  g_MainNpc.m_nReputation = g_MainNpc.m_nIntelligence = g_MainNpc.m_nCharm = 50;
  g_MainNpc.m_nMoney = 1000;
  const int badges = g_MainNpc.m_nExtraParam;
  Send(kExploreWinTask, kExploreWinTask, 1);
  Send(kExploreLossTask, kExploreLossTask, 2);

  ThrowSeeded(kExploreFirstCount);
  ASSERT_EQ(m_aSeen.size(), 1u) << "only the task due settled";
  const ExplorePanelSeen& won = m_aSeen[0];
  EXPECT_EQ(won.back, Colour(fixtures::kSettleBackColour));
  EXPECT_EQ(won.banner, Colour(fixtures::kSettleWinColour));
  ASSERT_FALSE(won.texts.empty());
  EXPECT_EQ(won.texts[0], "won " + win.m_strName);
  EXPECT_TRUE(won.openBeforeClick);
  EXPECT_EQ(GetTopDialog(), m_pBoard) << "the click closed the panel";
  ASSERT_EQ(g_apEventContent.size(), 1u);
  EXPECT_EQ(g_apEventContent[0]->m_nExplore, kExploreLossTask);
  EXPECT_EQ(ExploreWins(g_MainNpc), 1);
  EXPECT_EQ(ExploreLosses(g_MainNpc), 0);
  // The badges were given with the panel, the values after it.
  EXPECT_EQ(won.badges, badges + win.m_nBadge);
  EXPECT_EQ(g_MainNpc.m_nReputation, won.reputation + win.m_anReward[EV_REPUTATION]);
  EXPECT_EQ(g_MainNpc.m_nIntelligence, won.intelligence + win.m_anReward[EV_INTELLIGENCE]);
  EXPECT_EQ(g_MainNpc.m_nCharm, won.charm + win.m_anReward[EV_CHARM]);
  EXPECT_EQ(g_MainNpc.m_nMoney, won.money + win.m_anReward[EV_MONEY]);

  ThrowSeeded(kExploreSecondCount);
  ASSERT_EQ(m_aSeen.size(), 2u);
  const ExplorePanelSeen& lost = m_aSeen[1];
  EXPECT_EQ(lost.back, Colour(fixtures::kSettleBack2Colour)) << "no penalty rows";
  EXPECT_EQ(lost.banner, Colour(fixtures::kSettleLossColour));
  ASSERT_FALSE(lost.texts.empty());
  EXPECT_EQ(lost.texts[0], "lost " + loss.m_strName);
  EXPECT_TRUE(lost.openBeforeClick);
  EXPECT_EQ(GetTopDialog(), m_pBoard);
  EXPECT_TRUE(g_apEventContent.empty());
  EXPECT_EQ(ExploreLosses(g_MainNpc), 1);
  EXPECT_EQ(g_MainNpc.m_nIntelligence, lost.intelligence - loss.m_anPenalty[EV_INTELLIGENCE]);
  EXPECT_EQ(g_MainNpc.m_nCharm, lost.charm - loss.m_anPenalty[EV_CHARM]);
  EXPECT_EQ(g_MainNpc.m_nMoney, lost.money - loss.m_anPenalty[EV_MONEY]);
}

}  // namespace
