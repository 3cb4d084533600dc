// Every job the job tree offers, taken in one new game as a player takes it: the
// real program started headless on the test world, seeded throws walk the piece
// from one job square of the ring to the next, and at each the player opens the
// page of a job the tree offers that he has not held yet (scrolling the tree to its
// icon) and takes it; back on the board the piece shows on its square in the new
// job's looks (its own band, not the last job's), and no file of the job (its
// looks, its animation) was missing. Every work-skill pop-up on the way shows its
// picture and the portrait from its first frames. The walk ends when the tree
// offers no job he has not held.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "data/ZR5Data.h"
#include "fixtures/TestWorld.h"
#include "data/MainNpcData.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "screens/character/jobs/WorkDetail.h"
#include "services/WorkSkillEffect.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// The job squares lie 8 squares from the start either way round the ring; the
// squares 2 and 3 from it are plain. The throws from one job square to the next
// job square ahead, by the squares counted from the start the way the piece goes:
// from the first to the second a throw of eight, from the second round past the
// start by plain squares.
struct JobRoute {
  int from, count;
};
constexpr JobRoute kJobRoute[] = {{0, 8}, {8, 8}, {16, 6}, {22, 4}, {2, 6}};
// The job tree's scroll buttons (up, down): their middles.
constexpr POINT kTreeScrollUp{533 + 7, 90 + 7};
constexpr POINT kTreeScrollDown{533 + 7, 524 + 7};
// A click on nothing.
constexpr POINT kNowhere{5, 5};
// Frames a step may wait: the whole walk runs inside one.
constexpr int kJobRunPatience = 20000;
// Once the board is made, each frame moves the clock this much further: the
// pop-ups of a job change and a walk play for seconds.
constexpr DWORD kBoardFrameMs = 100;

bool OnTheJobScreens(C_BaseWnd* top) {
  return dynamic_cast<C_List_Second_Dlg*>(top) || dynamic_cast<C_NewListInfo_Second*>(top);
}

bool Offered(const C_OtherListDlg::_IconND& icon) {
  return icon.state == C_OtherListDlg::ICON_OPEN || icon.state == C_OtherListDlg::ICON_MASTERED;
}

class JobTreeRun : public support::WorldRun {
 protected:
  JobTreeRun() { RunUntilClosed(); }

  // The throw along the route from where the piece stands; a spirit caught on the
  // way may have left the choice of the count to the player.
  void ThrowOn() {
    const int from = m_nWay == 0 ? 0 : support::SquaresAhead(m_nWay);
    for (const JobRoute& step : kJobRoute) {
      if (step.from != from) continue;
      if (!MainProc()->m_bDieControl) return Throw(step.count);
      SeedThrow(step.count);
      constexpr POINT kCountButtons{381 + 10, 526 + 10};
      constexpr int kCountButtonStep = 30;
      return m_Player.Click(POINT{kCountButtons.x + kCountButtonStep * (step.count - 1), kCountButtons.y});
    }
    ADD_FAILURE() << "no throw on from " << from << " squares past the start";
    m_bDone = true;
  }

  // On the tree: the job to take chosen (the first it offers that the player has
  // not held), scrolled into view and clicked; none left, the tree is left.
  void ChooseOnTheTree(C_List_Second_Dlg& tree) {
    if (m_nWay == 0) m_nWay = support::PieceSquare() == kJobRoute[1].from ? 1 : -1;
    if (m_nChosen < 0) {
      for (int work = 3; work < tree.GetIconCount() && m_nChosen < 0; ++work)
        if (Offered(tree.Icon(work)) && work != g_MainNpc.GetIndex() && !m_Taken.count(work)) m_nChosen = work;
      if (m_nChosen < 0) {
        m_bDone = true;
        return m_Player.RightClick(kNowhere);
      }
    }
    const RECT& icon = tree.Icon(m_nChosen).rect;
    const RECT& list = tree.GetListArea();
    if (icon.top < list.top) return m_Player.Click(kTreeScrollUp);
    if (icon.bottom > list.bottom) return m_Player.Click(kTreeScrollDown);
    m_Player.Click(support::RectMiddle(icon));
  }

  // Back on the board in the job taken: the piece in its looks on its square,
  // wearing the band of the job's work type (and no longer that of the job before).
  void LookAtThePiece() {
    const int job = g_MainNpc.GetIndex();
    EXPECT_EQ(job, m_nChosen);
    EXPECT_TRUE(support::PieceFigureOnItsSquare()) << "in the looks of job " << job;
    const int type = g_ZR5Data.m_apWork.at(static_cast<std::size_t>(job))->m_nValue1;
    EXPECT_TRUE(support::PieceBandShows(fixtures::PieceBandArgb(type))) << "the band of job " << job;
    if (m_nLastType >= 0 && m_nLastType != type)
      EXPECT_FALSE(support::PieceBandShows(fixtures::PieceBandArgb(m_nLastType))) << "the job before " << job;
    m_nLastType = type;
    EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{}) << "after taking job " << job;
    m_Taken.insert(job);
    m_nChosen = -1;
  }

  // A work-skill pop-up shows its skill's picture and the player's portrait from
  // its first frames on, while it still slides up: a player never waits on an
  // empty board for a pop-up he cannot see. Called before each frame.
  void LookAtASkillPopup() {
    auto* popup = Top<C_Common_WorkSkill_UI_1>();
    if (popup != m_pPopup) {
      m_pPopup = popup;
      m_nPopupFrames = 0;
      return;
    }
    if (!popup || ++m_nPopupFrames != kPopupFramesToShow) return;
    ++m_nPopupsSeen;
    const int skill = WorkSkillEffectCalls().back().skill;
    EXPECT_TRUE(support::SkillPopupShown(*popup, skill)) << "pop-up " << m_nPopupsSeen << ", of skill " << skill;
  }

  static constexpr int kPopupFramesToShow = 2;
  ScriptedPlayer m_Player;
  const C_Common_WorkSkill_UI_1* m_pPopup = nullptr;
  int m_nPopupFrames = 0, m_nPopupsSeen = 0;
  int m_nLastType = -1;
  int m_nWay = 0;  // 1 the way of the ring's order, -1 the other, 0 not known yet
  int m_nChosen = -1;
  std::set<int> m_Taken;
  bool m_bDone = false;
  int m_nFrame = 0, m_nLastClick = 0;
};

TEST_F(JobTreeRun, EveryJobTheTreeOffersShowsThePieceOnTheBoard) {
  ASSERT_TRUE(m_app.InitInstance());
  PlayOptions o = BoardWalkOptions(kBoardFrameMs);
  o.eachFrame = [this] {
    ++m_nFrame;
    LookAtASkillPopup();
  };
  ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kJobRunPatience, true);
  support::ClosePopups(p, OnTheJobScreens, true);
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });

  // A click on the tree waits for the frames that take it.
  const auto clickedAWhileAgo = [this] { return m_nFrame - m_nLastClick >= 4; };
  p.Whenever([this, &p, clickedAWhileAgo] {
               C_List_Second_Dlg* tree = Top<C_List_Second_Dlg>();
               return tree && tree->m_bCreated && p.TopAge() >= 4 && !m_bDone && clickedAWhileAgo();
             },
             [this] {
               m_nLastClick = m_nFrame;
               ChooseOnTheTree(*Top<C_List_Second_Dlg>());
             });
  p.Whenever([&p] {
               C_NewListInfo_Second* page = Top<C_NewListInfo_Second>();
               return page && page->IsArrived() && p.TopAge() >= 2;
             },
             [this, &p] {
               C_NewListInfo_Second& page = *Top<C_NewListInfo_Second>();
               EXPECT_EQ(page.GetWork(), m_nChosen) << "the page of the icon clicked";
               p.Click(support::WindowMiddle(page.ChangeButton()));
             });
  // The walk a job's skill offers on arriving is declined (the pop-up's second
  // button): the route goes on from where the throw ended.
  p.Whenever([] {
               C_Common_WorkSkill_UI_1* popup = Top<C_Common_WorkSkill_UI_1>();
               return popup && popup->GetButtonMode() && popup->GetSlideTime() <= 0;
             },
             [&p] {
               for (const C_BaseWnd* child : Top<C_Common_WorkSkill_UI_1>()->Children())
                 if (child->GetType() == WNDTYPE_BUTTON && child->GetID() == 1) p.Click(support::WindowMiddle(*child));
             });
  p.Whenever(
      [this, &p] { return BoardWaits() && p.TopAge() >= 2 && m_nChosen >= 0 && g_MainNpc.GetIndex() == m_nChosen; },
      [this] { LookAtThePiece(); });
  p.Whenever([this, &p] { return BoardWaits() && p.TopAge() >= 4 && !ThrowAwaited() && !m_bDone && m_nChosen < 0; },
             [this] { ThrowOn(); });
  p.Then("every job the tree offers taken", [this] { return m_bDone && BoardWaits(); });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  // The tree offers a new player the first jobs, and the jobs after them once he
  // has held theirs: more than it offers at first.
  EXPECT_GE(m_Taken.size(), 10u);
  // The jobs' skills pop up on the way (the walk one offers, the bonuses).
  EXPECT_GE(m_nPopupsSeen, 1);
  for (int job : m_Taken) EXPECT_GE(job, 3) << "a school stage is no job to take";
}

}  // namespace
