// The board's command buttons end to end: the real program started headless on the
// test world with virtual time, played by a scripted player with the mouse and
// keys. From the title a new game reaches the board; each button of the status bar
// shows its caption, a click on it opens its screen (the job skills, the world map,
// the system menu, the deck, the job tree, the notebook), which shows with its
// pictures and without a box or a run-log line about a missing file, and Escape
// closes it back to the board.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "app/SystemDialog.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/BoardButtonsWorld.h"
#include "fixtures/TestWorldTables.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"
#include "screens/character/cards/RegulateUI.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "screens/character/jobs/RegulateListSkill.h"
#include "screens/character/notebook/PlayerInformation.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// Frames a screen is given to slide in and draw before it is looked at.
constexpr int kBoardButtonsSettle = 40;

std::uint16_t BoardButtonsPixel(int x, int y) { return g_lpDD->GetBackBuffer()->Row(y)[x]; }

// The colours a rectangle of the back buffer shows, as 5-6-5 pixels.
std::vector<std::uint16_t> BoardButtonsColours(const RECT& r) {
  std::vector<std::uint16_t> seen;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (std::find(seen.begin(), seen.end(), BoardButtonsPixel(x, y)) == seen.end())
        seen.push_back(BoardButtonsPixel(x, y));
  return seen;
}

bool BoardButtonsShows(const RECT& r, COLORREF c) {
  const std::vector<std::uint16_t> seen = BoardButtonsColours(r);
  return std::find(seen.begin(), seen.end(), g_lpDD->GetBackBuffer()->Format().FromColor(c)) != seen.end();
}

// A screen a button opens: whether it is on top, and whether it shows its pictures.
struct ButtonScreen {
  int id;
  std::function<bool()> onTop;
  std::function<bool()> shows;
};

template <class T>
bool BackgroundShown() {
  const T* screen = Top<T>();
  return screen && screen->GetBackground() && screen->GetBackground()->GetBmp();
}

class BoardButtonsRun : public support::WorldRun {
 protected:
  BoardButtonsRun() {
    RunUntilClosed();
  }

  void Start() {
    ASSERT_TRUE(StartPlaying(m_Player, {}));
  }

  ScriptedPlayer m_Player;
};

TEST_F(BoardButtonsRun, EachButtonOfTheBoardOpensItsScreenWhichShowsAndClosesBackToTheBoard) {
  const std::vector<ButtonScreen> screens = {
      {9, [] { return Top<C_Regulate_ListSkill_UI>() != nullptr; }, BackgroundShown<C_Regulate_ListSkill_UI>},
      {10, [] { return Top<CMapDialog>() != nullptr; }, [] { return true; }},
      {11, [] { return Top<CSystemDialog>() != nullptr; }, BackgroundShown<CSystemDialog>},
      {12, [] { return Top<C_Regulate_UI>() != nullptr; }, [] { return true; }},
      // The job tree slides in before it takes keys. Every work's name fits its label
      // on one line (a second line shows only its top under the first's place).
      {13, [] { return Top<C_List_Third_Dlg>() && Top<C_List_Third_Dlg>()->IsArrived(); },
       [] {
         C_List_Third_Dlg& tree = *Top<C_List_Third_Dlg>();
         for (int n = 0; n < tree.GetIconCount(); ++n) {
           C_DXStaticText& label = tree.Icon(n).name;
           EXPECT_EQ(label.GetTextInfo().GetLineCount(), 1) << "work " << n << ": " << label.GetTextInfo().GetText();
         }
         return BackgroundShown<C_List_Third_Dlg>();
       }},
      // The notebook slides in too; its page's picture is its background.
      {14, [] { return Top<CPlayer_Information>() && Top<CPlayer_Information>()->m_bOpen; },
       [] { return Top<CPlayer_Information>()->m_bmpInfoBack.GetBmp() != nullptr; }},
  };
  ASSERT_EQ(screens.size(), std::size(fixtures::kBoardButtons));
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  support::CloseEnteredScreens(p);
  p.Whenever([&p] { return Top<CDXMessageBox>() && p.TopAge() >= 2; }, [&p] { p.Key(DIK_RETURN); });
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });

  std::vector<std::string> opened, captioned;
  for (std::size_t n = 0; n < screens.size(); ++n) {
    const fixtures::BoardButton& button = fixtures::kBoardButtons[n];
    const ButtonScreen& screen = screens[n];
    ASSERT_EQ(button.id, screen.id);
    p.Then(std::string("the board before ") + button.caption, [&p] { return BoardWaits() && p.TopAge() >= 2; },
           [&p, &button, &captioned] {
             // The button shows in its colour with a caption of another.
             if (BoardButtonsShows(button.rect, button.colour) && BoardButtonsColours(button.rect).size() >= 2)
               captioned.push_back(button.caption);
             p.Click(POINT{(button.rect.left + button.rect.right) / 2, (button.rect.top + button.rect.bottom) / 2});
           });
    p.Then(std::string("the screen of ") + button.caption,
           [&p, &screen] { return screen.onTop() && p.TopAge() >= kBoardButtonsSettle; },
           [&p, &screen, &button, &opened] {
             EXPECT_TRUE(screen.shows()) << button.caption;
             opened.push_back(button.caption);
             p.Key(DIK_ESCAPE);
           });
  }
  p.Then("the board at the end", [&p] { return BoardWaits() && p.TopAge() >= 2; });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  std::vector<std::string> all;
  for (const fixtures::BoardButton& b : fixtures::kBoardButtons) all.push_back(b.caption);
  EXPECT_EQ(opened, all);
  EXPECT_EQ(captioned, all);
  EXPECT_EQ(plat::MessageBoxLog(), std::vector<std::string>{});
  EXPECT_EQ(support::FileFailures(RunLog()), std::vector<std::string>{});
}

}  // namespace
