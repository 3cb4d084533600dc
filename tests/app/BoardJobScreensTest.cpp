// The board's occupation screens played as a player plays them: a turn that stops
// on a job-change square opens the change screen, a click on a takeable work opens
// its change page, the page's change button takes the work (the job-change pop-up,
// the piece's look and the new work follow), and the job-list button's overview
// slides in and out again on a right click.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "services/BackgroundLoader.h"
#include "engine/FileName.h"
#include "fixtures/GameTables.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "screens/character/jobs/WorkDetail.h"

namespace {

using boardtest::BoardWorld;

// A first work that a new player can take: known, its first requirement row met
// and its prerequisite (work 0) reached.
constexpr int kJobBoardWork = 4;

class BoardJobScreens : public BoardWorld {
 protected:
  // A click in three frames of a before-frame script: move, press, release.
  bool ClickStep(POINT p, int& phase) {
    switch (phase++) {
      case 0: m_pDevices->Move(p.x, p.y); return false;
      case 1: m_pDevices->Press(); return false;
      case 2: m_pDevices->Release(); return false;
      default: return true;
    }
  }
  static POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  static POINT Middle(C_BaseWnd& w) {
    return POINT{w.GetX() + w.m_nWidth / 2, w.GetY() + w.m_nHeight / 2};
  }
};

TEST_F(BoardJobScreens, TheChangeSquareTakesAClickedWorkAndTheOverviewSlides) {
  CMainProc& board = NewGame();
  for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
  g_BackgroundLoader.WaitForWindow(board.m_pdlgFight);
  m_bAnswerJobScreens = false;
  ASSERT_NE(g_MainNpc.GetIndex(), kJobBoardWork);
  // The die is seeded to throw eight, which reaches the job-change square either way.
  unsigned seed = 1;
  for (; seed < 1000; ++seed) {
    plat::srand(seed);
    if (plat::rand() % 8 + 1 == 8) break;
  }
  plat::srand(seed);

  int treeState = -1, pagesSeen = 0, treePhase = 0, pagePhase = 0;
  bool treeClicked = false, pageClicked = false, iconShown = false;
  int frames = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    SeeTop();
    C_BaseWnd* top = GetTopDialog();
    // A script that misses its mark fails instead of leaving a screen open for ever.
    if (++frames > 1500)
      if (auto* stuck = dynamic_cast<C_DXDialog*>(top)) ADD_FAILURE() << "still open", stuck->EndDialog(-1);
    if (auto* tree = dynamic_cast<C_List_Second_Dlg*>(top); tree && tree->m_bCreated && !treeClicked) {
      treeState = tree->Icon(kJobBoardWork).state;
      iconShown = tree->Icon(kJobBoardWork).icon.GetSurface() != nullptr;
      treeClicked = ClickStep(Middle(tree->Icon(kJobBoardWork).rect), treePhase);
    } else if (auto* page = dynamic_cast<C_NewListInfo_Second*>(top); page && page->IsArrived() && !pageClicked) {
      if (pagePhase == 0) ++pagesSeen;
      pageClicked = ClickStep(Middle(page->ChangeButton()), pagePhase);
    }
  });
  EXPECT_EQ(PlayTurn(), 8);
  m_pDriver->SetBeforeFrame(nullptr);
  ASSERT_EQ(g_MainNpc.m_nCurGridType, 10);
  EXPECT_EQ(treeState, C_OtherListDlg::ICON_OPEN);
  EXPECT_TRUE(iconShown) << "the world's work icons";
  EXPECT_EQ(pagesSeen, 1);
  EXPECT_EQ(g_MainNpc.GetIndex(), kJobBoardWork);
  EXPECT_EQ(Popups("CLVUPDialog 2 " + std::to_string(kJobBoardWork)), 1) << "the job-change pop-up";
  CFloatSprite* piece = g_FSGroup.GetAt(0);
  ASSERT_NE(piece, nullptr);
  const std::string look = fixtures::MakeWorkType(kJobBoardWork)->m_astrDT[0];
  C_DXPlayer& standing = piece->LookAnim(0, 0);
  const std::string shown = standing.GetTga() && HasExtension(look, ".tgl") ? standing.GetTga()->GetFileName()
                                                                             : standing.GetFlic()->GetFileName();
  EXPECT_EQ(shown, look) << "the new work's look";

  // The overview: slides in, then a right click slides it out.
  int arrivedX = 1, slideFrames = 0, rightPhase = 0;
  bool closing = false;
  m_pDriver->SetBeforeFrame([&](int) {
    auto* view = dynamic_cast<C_List_Third_Dlg*>(GetTopDialog());
    if (!view) return;
    ++slideFrames;
    if (slideFrames > 600) ADD_FAILURE() << "the overview stays", view->EndDialog(-1);
    if (view->IsArrived() && !closing) {
      arrivedX = view->GetSlideX();
      if (rightPhase == 0) m_pDevices->Move(300, 300), ++rightPhase;
      else if (rightPhase == 1) m_pDevices->Press(1), ++rightPhase;
      else m_pDevices->Release(1), closing = true;
    }
  });
  WPARAM wp = CMainProc::IDC_JOBTREE;
  LPARAM lp = 0;
  board.OnCommand(&wp, &lp);
  m_pDriver->SetBeforeFrame(nullptr);
  EXPECT_EQ(arrivedX, 0) << "the overview slid in";
  EXPECT_TRUE(closing) << "and closed on the right click";
  EXPECT_GT(slideFrames, 29 + 19);
  EXPECT_EQ(g_MainNpc.GetIndex(), kJobBoardWork) << "the overview never changes the work";
}

}  // namespace
