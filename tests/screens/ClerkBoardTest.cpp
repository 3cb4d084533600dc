// The shop clerk's boards: the offers drawn by the pass's levels, their stars, the
// clerk's refusals, the card choice's pages and cancelling, and the acceptance of a
// work with the values it records.
#include <gtest/gtest.h>

#include <new>
#include <set>

#include "support/ScreenWorld.h"
#include "app/MainProc.h"
#include "data/EventTables.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "data/StoryServices.h"
#include "event/TalkDialog.h"
#include "fixtures/ClerkBoardArt.h"
#include "fixtures/GameTables.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "platform/System.h"
#include "screens/activity/ExploreOne.h"
#include "screens/activity/ExploreSettlement.h"
#include "screens/activity/ListEventDlg.h"
#include "support/ResourceTexts.h"

namespace {

class ClerkBoard : public screentest::ScreenWorld {
 protected:
  // The title's pictures bring the message box's.
  ClerkBoard() : ScreenWorld(true) {
    fixtures::WriteClerkBoardArt(folder.Path().string());
    support::AddResStrings({{393, "busy"}, {531, "nothing"}, {80, "no card"}, {375, "accept?"},
                            {728, "send %s?"}, {264, "welcome"}, {404, "clerk"}});
    m_strSavedProgramDir = plat::ProgramDir();
    plat::SetProgramDir(folder.Path().string());
    GetModulePath();
    fixtures::GameTableSizes sizes;
    sizes.cards = 60;
    fixtures::FillTables(g_ZR5Data, sizes);
    FreshPlayer();
    // Boxes answered OK, talks and anything else on top closed with a click.
    m_Script = [this](C_BaseWnd* top, int age) {
      if (screentest::As<CDXMessageBox>(top)) {
        if (age == 1) m_aShown.push_back(static_cast<CDXMessageBox*>(top)->GetText().GetText());
        AnswerBox(top, age % 8, m_nAnswer);
        return;
      }
      if (top == &g_TalkDialog) {
        if (age == 0) m_aShown.push_back(g_TalkDialog.GetRichText().GetText());
        ClickStep(age % 8, 400, 300);
      }
    };
  }
  ~ClerkBoard() override {
    m_Script = nullptr;
    g_apEventContent.clear();
    g_apWorkContent.clear();
    g_apMonsterExplore.clear();
    g_apWorkEvent.clear();
    FreshPlayer();
    g_ZR5Data.FreeAll();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  static void FreshPlayer() {
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
  }
  // Tasks of the given levels ("task <i>"); the player's list holds them all.
  static void Tasks(const std::vector<int>& levels) {
    g_apMonsterExplore.clear();
    g_MainNpc.m_aExplorePool.clear();
    for (std::size_t i = 0; i < levels.size(); ++i) {
      auto t = std::make_unique<CMonsterExplore>();
      t->m_strName = "task " + std::to_string(i);
      t->m_strDescription = "about task " + std::to_string(i);
      t->m_nLevel = levels[i];
      t->m_nDuration = 3;
      g_apMonsterExplore.push_back(std::move(t));
      g_MainNpc.m_aExplorePool.push_back(static_cast<int>(i));
    }
  }
  static void Works(const std::vector<int>& levels) {
    g_apWorkEvent.clear();
    g_MainNpc.m_aWorkEventPool.clear();
    for (std::size_t i = 0; i < levels.size(); ++i) {
      auto w = std::make_unique<CWorkEvent>();
      w->m_strName = "work " + std::to_string(i);
      w->m_nValue1 = levels[i];
      w->m_nDuration = 4;
      g_apWorkEvent.push_back(std::move(w));
      g_MainNpc.m_aWorkEventPool.push_back(static_cast<int>(i));
    }
  }
  // The levels of what a board offers, each offer once.
  template <class Board>
  static std::vector<int> Offered(Board& board, const std::vector<int>& levels) {
    std::vector<int> shown;
    std::set<int> seen;
    for (int r = 0; r < CClerkBoard::kRows; ++r) {
      stOfferRow& row = board.GetRow(r);
      if (!row.bUsed) continue;
      EXPECT_TRUE(seen.insert(row.nIndex).second) << "offered twice: " << row.nIndex;
      shown.push_back(levels[static_cast<std::size_t>(row.nIndex)]);
    }
    return shown;
  }
  static void Click(C_BaseWnd& w, const RECT& r) {
    POINT p{r.left + 1, r.top + 1};
    UINT flags = 0;
    w.OnLButtonDown(&flags, &p);
  }
  static void Command(C_BaseWnd& w, int id) {
    WPARAM wp = static_cast<WPARAM>(id);
    LPARAM lp = 0;
    w.OnCommand(&wp, &lp);
  }

  std::vector<std::string> m_aShown;
  int m_nAnswer = CDXMessageBox::ID_OK;
  std::string m_strSavedProgramDir;
};

// The levels offered on each pass; one to five distinct offers, never one without
// a name; stars up to five.
TEST_F(ClerkBoard, TheExplorationBoardOffersByThePassesLevels) {
  const std::vector<int> levels = {1, 2, 3, 4, 5, 7, 2, 1, 3, 0, 6, 4};
  struct Case {
    int pass, most;
  };
  for (const Case& c : {Case{0, 2}, Case{1, 4}, Case{2, 7}}) {
    std::set<int> counts;
    for (unsigned seed = 1; seed <= 40; ++seed) {
      Tasks(levels);
      g_apMonsterExplore[6]->m_strName.clear();
      g_MainNpc.m_nPassType = c.pass;
      plat::srand(seed);
      CExploreOne board;
      board.BuildOffers();
      const std::vector<int> shown = Offered(board, levels);
      ASSERT_GE(shown.size(), 1u);
      ASSERT_LE(shown.size(), 5u);
      counts.insert(static_cast<int>(shown.size()));
      for (int r = 0; r < CClerkBoard::kRows; ++r)
        if (board.GetRow(r).bUsed) EXPECT_NE(board.GetRow(r).nIndex, 6) << "a task without a name";
      for (int level : shown) EXPECT_LE(level, c.most) << c.pass;
    }
    EXPECT_GE(counts.size(), 3u) << "the number of offers is drawn";
  }
}

TEST_F(ClerkBoard, StarsFollowTheLevelUpToFive) {
  for (int level : {7, 3, 0}) {
    Tasks({level});
    g_MainNpc.m_nPassType = 2;
    CExploreOne board;
    board.BuildOffers();
    ASSERT_TRUE(board.GetRow(0).bUsed);
    EXPECT_EQ(board.GetRow(0).nStars, level > 5 ? 5 : level);
  }
}

// Only nameless tasks: the draws stop after their bound and no row is filled.
TEST_F(ClerkBoard, NamelessCandidatesLeaveTheRowsUnused) {
  Tasks({1, 1});
  for (auto& t : g_apMonsterExplore) t->m_strName.clear();
  CExploreOne board;
  board.BuildOffers();
  EXPECT_EQ(board.OfferCount(), 0);
}

// While a task is under way the clerk says string 393 and no board opens; with no
// card of kind 1 outside the deck accepting shows string 80 and the board stays.
TEST_F(ClerkBoard, TheClerkRefuses) {
  Tasks({1, 2});
  g_apEventContent.push_back(std::make_unique<CEventContent>());
  {
    CExploreOne board;
    EXPECT_EQ(board.Create(0, &screen, 0, 0), 0);
  }
  ASSERT_EQ(m_aShown.size(), 1u);
  EXPECT_NE(m_aShown[0].find("busy"), std::string::npos) << m_aShown[0];
  g_apEventContent.clear();
  m_aShown.clear();

  CExploreOne board;
  ASSERT_NE(board.Create(0, &screen, 0, 0), 0);
  ASSERT_TRUE(board.GetRow(0).bUsed);
  Click(board, board.GetRow(0).rect);
  EXPECT_EQ(board.GetSelected(), 0);
  EXPECT_EQ(board.GetDescription().GetText().rfind("about task", 0), 0u);
  ShownMessages().clear();
  Command(board, CClerkBoard::ID_ACCEPT);
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "no card");
  EXPECT_EQ(board.GetSelected(), 0);
  EXPECT_TRUE(g_apEventContent.empty());
}

// The greeting reads and clears the settlement's counters of wins and losses.
TEST_F(ClerkBoard, TheGreetingReadsTheSettlementsCounters) {
  support::AddResStrings({{389, "first"}, {390, "again"}, {391, "won"}, {392, "lost"}, {394, "no card"},
                          {395, "first"}, {396, "again"}, {397, "won"}, {399, "lost"}, {401, "no card"}});
  Tasks({1});
  g_MainNpc.AddCard(1, 0);
  g_MainNpc.m_anExploreCount[0] = g_MainNpc.m_anExploreCount[1] = 2;
  ExploreWins(g_MainNpc) = 1;
  ExploreLosses(g_MainNpc) = 1;
  for (const char* expected : {"won", "lost", "again"}) {
    CExploreOne board;
    ASSERT_NE(board.Create(0, &screen, 0, 0), 0);
    EXPECT_EQ(board.GetGreeting(), expected);
  }
  EXPECT_EQ(ExploreWins(g_MainNpc), 0);
  EXPECT_EQ(ExploreLosses(g_MainNpc), 0);
  EXPECT_EQ(g_MainNpc.m_anExploreCount[0] + g_MainNpc.m_anExploreCount[1], 7);
}

// 10 cards make one page, 11 two; the next page stops at the last.
TEST_F(ClerkBoard, TheCardChoiceHasTenCardsAPage) {
  for (int cards : {10, 11}) {
    FreshPlayer();
    // Cards of kind 1 of the table (kind i % 3 unless i % 5 is 4).
    for (int i = 1, added = 0; added < cards; i += 3)
      if (i % 5 != 4) {
        g_MainNpc.AddCard(i, 0);
        ++added;
      }
    g_MainNpc.AddCard(2, 0);  // kind 2: never offered
    CExploreTwo choice;
    choice.Create(0, &screen, 0, 0);
    EXPECT_EQ(choice.GetCardCount(), cards);
    EXPECT_EQ(choice.GetLastPage(), cards / 11);
    Command(choice, CExploreTwo::ID_NEXT);
    Command(choice, CExploreTwo::ID_NEXT);
    EXPECT_EQ(choice.GetPage(), cards / 11);
    int used = 0;
    for (int i = 0; i < CExploreTwo::kCells; ++i) used += choice.GetCell(i).bUsed;
    EXPECT_EQ(used, cards == 10 ? 10 : 1);
  }
}

// Cancelling the card choice brings the board back with the same offers and
// selection; sending a card records the task and ends both.
TEST_F(ClerkBoard, CancellingTheCardChoiceKeepsTheOffers) {
  Tasks({1, 2, 1});
  g_MainNpc.m_nBout = 9;
  g_MainNpc.AddCard(1, 0);
  CExploreOne board;
  ASSERT_NE(board.Create(0, &screen, 0, 0), 0);
  std::vector<int> before;
  for (int r = 0; r < CClerkBoard::kRows; ++r) before.push_back(board.GetRow(r).bUsed ? board.GetRow(r).nIndex : -1);
  Click(board, board.GetRow(0).rect);
  const int task = board.GetRow(0).nIndex;
  // The card choice: first cancelled, then a card chosen and sent. The second
  // choice may lie at the first one's address: each run acts once on its first frame.
  int runs = 0;
  bool pending = true;
  auto boxes = m_Script;
  m_Script = [&](C_BaseWnd* top, int age) {
    auto* choice = screentest::As<CExploreTwo>(top);
    if (!choice) return boxes(top, age);
    if (pending) {
      pending = false;
      if (runs++ == 0) {
        Command(*choice, CExploreTwo::ID_CANCEL);
      } else {
        Click(*choice, choice->GetCell(0).rect);
        Command(*choice, CExploreTwo::ID_OK);
      }
    }
  };
  Command(board, CClerkBoard::ID_ACCEPT);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(g_apEventContent.empty());
  EXPECT_TRUE(board.m_bVisible);
  EXPECT_EQ(board.GetSelected(), 0);
  for (int r = 0; r < CClerkBoard::kRows; ++r)
    EXPECT_EQ(board.GetRow(r).bUsed ? board.GetRow(r).nIndex : -1, before[static_cast<std::size_t>(r)]);

  pending = true;
  Command(board, CClerkBoard::ID_ACCEPT);
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(m_aShown.size(), 1u);
  EXPECT_EQ(m_aShown[0], "send " + g_MainNpc.m_aCard[0].GetName() + "?");
  ASSERT_EQ(g_apEventContent.size(), 1u);
  EXPECT_EQ(g_apEventContent[0]->m_nStartBout, 9);
  EXPECT_EQ(g_apEventContent[0]->m_nCardIndex, 1);
  EXPECT_EQ(g_apEventContent[0]->m_nBouts, 3);
  EXPECT_EQ(g_apEventContent[0]->m_nExplore, task);
  EXPECT_FALSE(board.GetRow(0).bUsed);
  EXPECT_EQ(board.GetSelected(), -1);
}

// The work board: the lowest level threshold that offers anything on the first
// passes; every work on later ones.
TEST_F(ClerkBoard, TheWorkBoardOffersTheLowestLevelsThatExist) {
  struct Case {
    std::vector<int> levels;
    int pass, most;
  };
  for (const Case& c : {Case{{1, 2, 5, 7, 2, 3}, 0, 2}, Case{{4, 5, 7, 4}, 1, 4}, Case{{7, 8}, 0, -1},
                        Case{{7, 3}, 3, 7}}) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
      Works(c.levels);
      g_MainNpc.m_nPassType = c.pass;
      plat::srand(seed);
      CListEventDlg board;
      board.BuildOffers();
      const std::vector<int> shown = Offered(board, c.levels);
      if (c.most < 0) {
        EXPECT_TRUE(shown.empty());
        continue;
      }
      ASSERT_FALSE(shown.empty());
      for (int level : shown) EXPECT_LE(level, c.most);
    }
  }
}

// Accepting: an OK box first; the record holds the turn, the work, the player's
// values and, for work 12 only, the four affections; a cancelled box records nothing.
TEST_F(ClerkBoard, AcceptingAWorkRecordsTheStartValues) {
  for (int work : {12, 3}) {
    std::vector<int> levels(14, 1);
    Works(levels);
    g_MainNpc.m_aWorkEventPool = {work};
    g_MainNpc.m_nBout = 21;
    g_MainNpc.m_nCharm = 31;
    g_MainNpc.m_nReputation = 32;
    g_MainNpc.m_nMoney = 500;
    for (int h = 0; h < 4; ++h) g_MainNpc.m_anAffection[h] = 10 + h;
    g_byLastFightResult = 2;
    CListEventDlg board;
    ASSERT_NE(board.Create(0, &screen, 0, 0), 0);
    ASSERT_TRUE(board.GetRow(0).bUsed);
    Click(board, board.GetRow(0).rect);
    m_nAnswer = CDXMessageBox::ID_CANCEL;
    Command(board, CClerkBoard::ID_ACCEPT);
    EXPECT_TRUE(g_apWorkContent.empty());
    m_nAnswer = CDXMessageBox::ID_OK;
    Command(board, CClerkBoard::ID_ACCEPT);
    ASSERT_EQ(g_apWorkContent.size(), 1u);
    const CWorkContent& c = *g_apWorkContent[0];
    EXPECT_EQ(c.m_nStartBout, 21);
    EXPECT_EQ(c.m_nEvent, work);
    EXPECT_EQ(c.m_nBouts, 4);
    EXPECT_EQ(c.m_nStartCharm, 31);
    EXPECT_EQ(c.m_nStartReputation, 32);
    EXPECT_EQ(c.m_nStartMoney, 500);
    for (int h = 0; h < 4; ++h) EXPECT_EQ(c.m_anStartAffection[h], work == 12 ? 10 + h : 0) << work;
    EXPECT_EQ(g_byLastFightResult, 0);
    EXPECT_EQ(board.GetSelected(), -1);
    EXPECT_FALSE(board.GetRow(0).bUsed);
    g_apWorkContent.clear();
  }
}

// A work accepted: the board refuses with string 393; no offer: string 531 and no run.
TEST_F(ClerkBoard, TheWorkBoardRefusesOrHasNothing) {
  Works({1});
  g_apWorkContent.push_back(std::make_unique<CWorkContent>());
  {
    CListEventDlg board;
    EXPECT_EQ(board.Create(0, &screen, 0, 0), 0);
  }
  g_apWorkContent.clear();
  g_MainNpc.m_aWorkEventPool.clear();
  CListEventDlg board;
  ASSERT_NE(board.Create(0, &screen, 0, 0), 0);
  EXPECT_EQ(board.DoModal(), 0);
  ASSERT_GE(m_aShown.size(), 1u);
  EXPECT_NE(m_aShown[0].find("busy"), std::string::npos) << m_aShown[0];
  ASSERT_EQ(ShownMessages().size(), 1u);
  EXPECT_EQ(ShownMessages()[0].text, "nothing");
}

// Without its panel or a button the board cannot be used or left: for either board
// and each of the three pictures taken away, the run does not start, the
// missing-file box names the picture and the result is -1. With all of them the
// board runs and Escape ends it.
TEST_F(ClerkBoard, WithoutAPictureItNeedsTheBoardDoesNotOpen) {
  const char* const pictures[] = {"uidata\\pvd\\risk_ui\\dikuang1.bmp", "uidata\\pvd\\risk_ui\\ICON-jieshourenwu.BMP",
                                  "uidata\\pvd\\risk_ui\\icon-quxiao2.bmp"};
  const auto run = [this](CClerkBoard& board) {
    Tasks({1, 2});
    Works({1, 2});
    g_MainNpc.m_nPassType = 2;
    if (!board.Create(0, &screen, 0, 0)) return -100;
    return RunModal(board, {screentest::KeyPress(1)});
  };
  for (const char* missing : pictures) {
    SCOPED_TRACE(missing);
    fixtures::WriteClerkBoardArt(folder.Path().string());
    ASSERT_TRUE(plat::RemoveFile(folder.Path().string() + "\\" + missing));
    for (int kind = 0; kind < 2; ++kind) {
      plat::ClearMessageBoxLog();
      std::unique_ptr<CClerkBoard> board;
      if (kind == 0) board = std::make_unique<CExploreOne>();
      else board = std::make_unique<CListEventDlg>();
      EXPECT_EQ(run(*board), -1) << kind;
      EXPECT_EQ(plat::MessageBoxLog(),
                std::vector<std::string>{std::string("The picture \"") + missing +
                                         "\" cannot be loaded: the screen that needs it does not open."});
    }
  }
  fixtures::WriteClerkBoardArt(folder.Path().string());
  plat::ClearMessageBoxLog();
  CExploreOne explore;
  EXPECT_EQ(run(explore), 0);
  CListEventDlg works;
  EXPECT_EQ(run(works), 0);
  EXPECT_EQ(plat::MessageBoxLog(), std::vector<std::string>{});
}

}  // namespace
