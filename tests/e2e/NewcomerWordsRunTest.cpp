// What a newcomer reads in words on the first run: the real program started
// headless on the test world, played by a scripted player from the title into a
// new game. The help that a new game shows first teaches the board page by page in
// words, not page numbers.
#include <gtest/gtest.h>

#include <string>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "fixtures/BoardButtonsWorld.h"
#include "fixtures/EndingArt.h"
#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

// Where the help's pages show: from the screen's corner.
constexpr RECT kHelpPageArea{0, 0, fixtures::kPageWidth, fixtures::kPageHeight};

class NewcomerWordsRun : public support::WorldRun {
 protected:
  NewcomerWordsRun() { RunUntilClosed(); }

  // From the title's F2 into a new game; its welcome and stage information are
  // closed with Enter whenever they show.
  void StartANewGame() {
    ScriptedPlayer& p = m_Player;
    p.Whenever([&p] { return (Top<CDialogActInfor>() || Top<CDXMessageBox>()) && p.TopAge() >= 2; },
               [&p] { p.Key(DIK_RETURN); });
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  }

  ScriptedPlayer m_Player;
};

// The board's help: its first two pages each say in words what they teach (and how
// to go on), a click turns to the second, and Escape closes it.
TEST_F(NewcomerWordsRun, TheBoardsHelpTeachesInWords) {
  ASSERT_TRUE(m_app.InitInstance());
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  StartANewGame();
  const auto pageShown = [&p](int page) {
    return [&p, page] {
      CDXHelpShow* help = Top<CDXHelpShow>();
      return help && help->m_nPage == page && help->Page().GetPlayState() != IMAGELIST_PLAYING && p.TopAge() >= 4;
    };
  };
  p.Then("the help's first page", pageShown(1), [&p] {
    EXPECT_TRUE(support::FindCaption(kHelpPageArea, fixtures::HelpPageText(0, 1))) << fixtures::HelpPageText(0, 1);
    p.Click(POINT{600, 500});
  });
  p.Then("the help's second page", pageShown(2), [&p] {
    EXPECT_TRUE(support::FindCaption(kHelpPageArea, fixtures::HelpPageText(0, 2))) << fixtures::HelpPageText(0, 2);
    p.Key(DIK_ESCAPE);
  });
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 2; });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

// The job skills' help, shown on the first visit to the skills: each page's words
// read whole, the guide that stands beside them (and moves on some pages) over none
// of them. The skills' button is the board's first.
TEST_F(NewcomerWordsRun, TheSkillsHelpReadsWholeBesideItsGuide) {
  constexpr int kSkillsHelp = fixtures::kSkillHelpKind, kPagesRead = 8;
  ASSERT_TRUE(m_app.InitInstance());
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  p.Whenever([&p] { return Top<CDXHelpShow>() && Top<CDXHelpShow>()->GetID() != kSkillsHelp && p.TopAge() >= 2; },
             [&p] { p.Key(DIK_ESCAPE); });
  StartANewGame();
  static constexpr const fixtures::BoardButton& skills = fixtures::kBoardButtons[0];
  ASSERT_EQ(skills.id, 9);
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [&p] {
    p.Click(POINT{(skills.rect.left + skills.rect.right) / 2, (skills.rect.top + skills.rect.bottom) / 2});
  });
  for (int page = 1; page <= kPagesRead; ++page)
    p.Then("the skills' help page " + std::to_string(page),
           [&p, page] {
             CDXHelpShow* help = Top<CDXHelpShow>();
             return help && help->GetID() == kSkillsHelp && help->m_nPage == page &&
                    help->Page().GetPlayState() != IMAGELIST_PLAYING && p.TopAge() >= 4;
           },
           [&p, page] {
             const std::string text = fixtures::HelpPageText(kSkillsHelp, page);
             EXPECT_TRUE(support::FindCaption(kHelpPageArea, text)) << "page " << page << ": " << text;
             p.Click(POINT{600, 500});
           });
  p.Then("the rest of the help", [&p] { return Top<CDXHelpShow>() && p.TopAge() >= 2; }, [&p] { p.Key(DIK_ESCAPE); });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

// The die under the Throw button is a picture of a die, not a button: it shows
// black pips on white and no word that a click would be expected to do.
TEST_F(NewcomerWordsRun, TheDieUnderTheThrowButtonIsAPictureOfADie) {
  ASSERT_TRUE(m_app.InitInstance());
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  p.Whenever([&p] { return Top<CDXHelpShow>() && p.TopAge() >= 2; }, [&p] { p.Key(DIK_ESCAPE); });
  StartANewGame();
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 4; }, [] {
    C_DXTGA& die = MainProc()->m_tgaDice[0];
    RECT drawn{};
    die.GetFrameRect(&drawn);
    OffsetRect(&drawn, die.GetX(), die.GetY());
    for (const char* word : {"Die", "Throw", "Dice"}) EXPECT_FALSE(support::FindCaption(drawn, word)) << word;
    int pips = 0, face = 0;
    for (int y = drawn.top; y < drawn.bottom; ++y)
      for (int x = drawn.left; x < drawn.right; ++x) {
        const COLORREF c = support::ShownColour(POINT{x, y});
        pips += c == RGB(0, 0, 0);
        face += GetRValue(c) >= 240 && GetGValue(c) >= 240 && GetBValue(c) >= 240;
      }
    EXPECT_GT(pips, 0) << "pips";
    EXPECT_GT(face, 4 * pips) << "a white face round them";
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

}  // namespace
