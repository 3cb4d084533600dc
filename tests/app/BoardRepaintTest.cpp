// What the screen shows before a screen opens over the board is what it shows
// after that screen closed, and a frame drawn step by step is the frame drawn
// afresh: nothing a closed or moving window drew stays behind, also where no
// screen draws at all (the place of a hidden screen shows black).
#include <functional>
#include <memory>

#include "BoardTestSupport.h"
#include "services/BackgroundLoader.h"
#include "battle/screen/BeginFight.h"
#include "engine/DirectDraw.h"
#include "event/TalkDialog.h"
#include "fixtures/BattleArt.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "screens/character/jobs/WorkDetail.h"

namespace {

// A work whose icon the change screen shows as takeable.
constexpr int kRepaintWork = 4;
// Where the mouse rests while a frame is taken.
constexpr POINT kRepaintRest{400, 300};

class BoardRepaint : public boardtest::BoardWorld {
 protected:
  void WriteWorld() override {
    BoardWorld::WriteWorld();
    fixtures::WriteBattleScreenArt(m_Dir.Path());
  }
  CMainProc& SettledBoard() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    g_BackgroundLoader.WaitForWindow(board.m_pdlgFight);
    return board;
  }
  // The frame once the mouse rests and the die button blinks in its first look.
  std::unique_ptr<plat::Surface> Settled() {
    m_pDevices->Move(kRepaintRest.x, kRepaintRest.y);
    Frames(4);
    for (int i = 0; i < 100 && m_pBoard && (m_pBoard->m_nDieButtonIndex & 1); ++i) Frames(1);
    return m_pDriver->CapturePrimary();
  }
  // Where two frames differ outside `left` (empty: nowhere), as "x,y-x,y n".
  static std::string Differences(const plat::Surface& a, const plat::Surface& b, RECT left = {}) {
    int n = 0;
    RECT where{};
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const POINT p{x, y};
        if (a.Row(y)[x] == b.Row(y)[x] || PtInRect(&left, p)) continue;
        ++n;
        const RECT one{x, y, x + 1, y + 1};
        UnionRect(&where, &where, &one);
      }
    if (n == 0) return "";
    return std::to_string(where.left) + "," + std::to_string(where.top) + "-" + std::to_string(where.right) + "," +
           std::to_string(where.bottom) + " " + std::to_string(n);
  }
  // Called before two frames in turn: the first call takes the frame on the
  // screen and has the next one drawn afresh over a black back buffer, the second
  // compares the two (true, with `result` set, once done).
  bool ComparedWithAFreshFrame(std::string& result) {
    if (!m_pShown) {
      m_pShown = m_pDriver->CapturePrimary();
      g_lpDD->FillBackBuf(nullptr, 0);
      AddDirtyRect(nullptr);
      return false;
    }
    result = Differences(*m_pShown, *m_pDriver->CapturePrimary());
    m_pShown.reset();
    return true;
  }
  std::unique_ptr<plat::Surface> m_pShown;
};

// Each screen runs modally over the board and closes as a player closes it.
struct RepaintCase {
  const char* name;
  std::function<void(CMainProc&, support::HeadlessDriver&, support::InputDriver&)> run;
};

const RepaintCase kRepaintCases[] = {
    {"help",
     [](CMainProc& board, support::HeadlessDriver& driver, support::InputDriver& in) {
       CDXHelpShow viewer;
       viewer.Create(0, &board, 0, 0);
       int frame = 0;
       driver.SetBeforeFrame([&](int) {
         ++frame;
         if (frame == 10) in.Press(1);
         if (frame == 11) in.Release(1);
       });
       viewer.DoModal();
     }},
    {"battle intro",
     [](CMainProc& board, support::HeadlessDriver& driver, support::InputDriver&) {
       // It closes by itself once its time is up.
       CDXBeginFight intro;
       intro.Create(0, &board, 0, 0);
       FightSetData data;
       data.m_astrName[0] = "Own";
       data.m_astrName[1] = "Other";
       intro.SetData(data);
       driver.SetBeforeFrame(nullptr);
       intro.DoModal();
     }},
    {"talk",
     [](CMainProc&, support::HeadlessDriver& driver, support::InputDriver& in) {
       CPeople_Talk talk;
       talk.m_strSpeaker = "Ann";
       talk.m_strText = "Hello.";
       int frame = 0;
       driver.SetBeforeFrame([&](int) {
         ++frame;
         if (frame == 8) in.Press();
         if (frame == 9) in.Release();
       });
       g_TalkDialog.AddTalk(&talk);
     }},
};

TEST_F(BoardRepaint, EveryScreenThatClosesLeavesTheBoardAsItWas) {
  CMainProc& board = SettledBoard();
  const auto before = Settled();
  for (const RepaintCase& c : kRepaintCases) {
    c.run(board, *m_pDriver, *m_pDevices);
    m_pDriver->SetBeforeFrame(nullptr);
    EXPECT_EQ(Differences(*before, *Settled()), "") << c.name;
  }
}

// The change screen hides the board; its work page slides in over it and out
// again, and leaves nothing of its texts behind.
TEST_F(BoardRepaint, TheWorkPageOfTheChangeScreenLeavesNoTrails) {
  CMainProc& board = SettledBoard();
  C_List_Second_Dlg jobs;
  jobs.Create(0, &board, 0, 0);
  board.Show(FALSE);
  std::unique_ptr<plat::Surface> before;
  std::string left = "not reached", fresh = "not reached";
  RECT icon{};
  int phase = 0, frames = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    C_BaseWnd* top = GetTopDialog();
    ++frames;
    auto* page = dynamic_cast<C_NewListInfo_Second*>(top);
    if (phase == 0 && top == &jobs && jobs.m_bCreated && frames > 5) {
      before = m_pDriver->CapturePrimary();
      icon = jobs.Icon(kRepaintWork).rect;
      m_pDevices->Move((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
      ++phase;
    } else if (phase == 1) {
      m_pDevices->Press(), ++phase;
    } else if (phase == 2) {
      m_pDevices->Release(), ++phase;
    } else if (phase == 3 && page && page->IsArrived()) {
      m_pDevices->Move(kRepaintRest.x, kRepaintRest.y);
      m_pDevices->PressKey(boardtest::kKeyEscape), ++phase;
    } else if (phase == 4) {
      m_pDevices->ReleaseKey(boardtest::kKeyEscape), ++phase, frames = 0;
    } else if (phase == 5 && top == &jobs && frames > 20) {
      // The clicked icon shows the selection frame now.
      left = Differences(*before, *m_pDriver->CapturePrimary(), icon);
      ++phase;
    } else if (phase == 6) {
      if (ComparedWithAFreshFrame(fresh)) jobs.Close(-1), ++phase;
    } else if (frames > 1000) {
      ADD_FAILURE() << "stuck in phase " << phase;
      if (auto* stuck = dynamic_cast<C_DXDialog*>(top)) stuck->EndDialog(-1);
    }
  });
  jobs.DoModal();
  m_pDriver->SetBeforeFrame(nullptr);
  board.Show(TRUE);
  EXPECT_EQ(left, "");
  EXPECT_EQ(fresh, "");
}

// The battle's intro runs over the hidden battle screen, on black: its labels
// slide in, spring back and come in again. While they spring back, everything
// but the labels where they stand now is black: they leave no trail.
TEST_F(BoardRepaint, TheBattleIntroLeavesNoTrailsOnBlack) {
  CMainProc& board = SettledBoard();
  board.Show(FALSE);
  CDXBeginFight intro;
  intro.Create(0, &board, 0, 0);
  int checked = 0, trail = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    // The frame on the screen shows the labels where they stand now.
    if (!intro.IsBouncing() || intro.GetOffset() < 5) return;
    ++checked;
    const auto shown = m_pDriver->CapturePrimary();
    for (int y = 0; y < shown->Height(); ++y)
      for (int x = 0; x < shown->Width(); ++x) {
        const POINT p{x, y};
        bool label = false;
        for (int i = 0; i < CDXBeginFight::LABELS; ++i)
          label = label || PtInRect(intro.LeftLabel(i).GetRect(), p) || PtInRect(intro.RightLabel(i).GetRect(), p);
        if (!label && shown->Row(y)[x] != 0) ++trail;
      }
  });
  intro.DoModal();
  m_pDriver->SetBeforeFrame(nullptr);
  board.Show(TRUE);
  EXPECT_GT(checked, 0) << "the intro sprang back";
  EXPECT_EQ(trail, 0);
}

}  // namespace
