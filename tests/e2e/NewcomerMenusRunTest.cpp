// What a newcomer reads off the screens he clicks and points at, end to end: the
// real program started headless on the test world, played by a scripted player who
// goes by what the screen shows. The job tree the board's button opens names the job
// under the pointer in its panel, and each number the job needs by its attribute. In
// his first board fight the numbers along the top are named, the play button tells
// him to wait while his fighter may not play, and a click on it then plays nothing;
// once his meter is full it reads "Play card" and a click plays the card he chose.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "battle/screen/FightDialog2.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/BattleArt.h"
#include "fixtures/BoardButtonsWorld.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/OccupationArt.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "screens/character/jobs/OtherListDlg.h"
#include "support/BoardFightRun.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"
#include "ui/DXMessageBox.h"

namespace newcomer_menus {

using support::BoardWaits;
using support::kBattleMiddle;
using support::ScriptedPlayer;
using support::Top;

// Virtual milliseconds a click on the waiting button is watched for a play.
constexpr DWORD kWatchAfterClickMs = 300;

// The battle under way with the player's fighter as asked (ready to play or not),
// shown for a few frames.
CDXFightDialog2* BattleWith(ScriptedPlayer& p, bool ready) {
  CDXFightDialog2* b = Top<CDXFightDialog2>();
  if (!b || b->GetState() != CDXFightDialog2::STATE_BATTLE || p.TopAge() < 2) return nullptr;
  return b->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].IsReady() == (ready ? TRUE : FALSE) ? b : nullptr;
}

// What the play button reads: the waiting word, the play words, both or neither.
struct PlayButtonReads {
  bool wait = false, play = false;
};
PlayButtonReads ReadThePlayButton(const CDXFightDialog2& b) {
  const RECT r = support::ShownRect(b.m_btnPlay);
  return {support::FindCaption(r, fixtures::kPlayButtonWaitCaption).has_value(),
          support::FindCaption(r, fixtures::kPlayButtonCaption).has_value()};
}

// The job tree's button on the board's row, and the up arrow of the tree's scroll bar
// once the tree has slid in.
constexpr int kJobTreeButton = 13;
constexpr POINT kJobTreeUpArrow{541 + 7, 209 + 7};
// How the job tree's panel writes a job's title.
const support::TextLook kJobPanelTitle{12, 400, RGB(215, 215, 215)};

const fixtures::BoardButton& BoardButtonOf(int id) {
  for (const fixtures::BoardButton& b : fixtures::kBoardButtons)
    if (b.id == id) return b;
  ADD_FAILURE() << "no board button " << id;
  return fixtures::kBoardButtons[0];
}

class NewcomerJobTree : public support::WorldRun {
 protected:
  NewcomerJobTree() { RunUntilClosed(); }

  // The program started, its boxes answered and the new game begun from the title
  // (F2); whether the program started.
  bool StartANewGame() {
    ScriptedPlayer& p = m_Player;
    if (!m_app.InitInstance() || !StartPlaying(p, {})) return false;
    support::CloseEnteredScreens(p);
    p.Whenever([&p] { return Top<CDXMessageBox>() && p.TopAge() >= 2; }, [&p] { p.Key(DIK_RETURN); });
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
    return true;
  }

  ScriptedPlayer m_Player;
};

// The job tree from the board's button, scrolled up by its arrow to the first jobs
// above the school's: pointing at each job of a table (the school's second stage and
// jobs a new player has not taken yet) moves the frame onto it, and the panel beside
// the tree then names that job, not the player's own.
TEST_F(NewcomerJobTree, ThePanelNamesTheJobUnderThePointer) {
  ASSERT_TRUE(StartANewGame());
  ScriptedPlayer& p = m_Player;
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [&p] {
    EXPECT_EQ(g_MainNpc.GetIndex(), 0) << "a new player is in the school's first stage";
    p.Click(support::RectMiddle(BoardButtonOf(kJobTreeButton).rect));
  });
  const auto tree = [] { return Top<C_List_Third_Dlg>(); };
  p.Then("the job tree in place", [&p, tree] { return tree() && tree()->IsArrived() && p.TopAge() >= 2; }, [&p] {
    for (int i = 0; i < 6; ++i) p.Click(kJobTreeUpArrow);
  });
  p.Then("the tree scrolled", [tree] { return tree() && tree()->GetScrollPos() == tree()->GetScrollMax() - 6; });
  for (const int work : {1, 3, 4, 6, 7, 8}) {
    const std::string what = "job " + std::to_string(work);
    auto movedAt = std::make_shared<DWORD>(0);
    p.Then(what + " in view", [tree] { return tree() != nullptr; }, [&p, tree, work, movedAt] {
      const RECT icon = tree()->Icon(work).rect, list = tree()->GetListArea();
      RECT on{};
      ASSERT_TRUE(IntersectRect(&on, &icon, &list) && EqualRect(&on, &icon)) << "the job's icon is in the tree's view";
      const CMainNpcData::CWorkData& entry = *g_MainNpc.m_apWorkData[static_cast<std::size_t>(work)];
      ASSERT_TRUE(entry.m_bEnabled && entry.m_byLevel == 0) << "a job known and not taken, titled by its name";
      *movedAt = plat::GetTickCount();
      p.Move(support::RectMiddle(icon));
    });
    p.Then(what + " pointed at",
           [tree, work, movedAt] {
             return tree() && tree()->GetSelection() == work && plat::GetTickCount() - *movedAt >= 100;
           },
           [tree, work] {
             const std::string& name = g_ZR5Data.m_apWork[static_cast<std::size_t>(work)]->m_strName;
             EXPECT_TRUE(support::FindText(support::ShownRect(tree()->InfoTitle()), name, kJobPanelTitle))
                 << "the panel names " << name << ", not \"" << tree()->InfoTitle().GetText() << "\"";
             // Under the name, the level he has in it reads whole in its place.
             const std::string level = tree()->InfoLevel().GetText();
             EXPECT_TRUE(!level.empty() && support::FindText(support::ShownRect(tree()->InfoLevel()), level, kJobPanelTitle))
                 << "the level \"" << level << "\" whole";
             // Each number the job needs stands under the name of its attribute, under
             // what the numbers are for.
             RECT needs{};
             for (int k = 0; k < 4; ++k) {
               const RECT need = support::ShownRect(tree()->InfoRequire(k));
               UnionRect(&needs, &needs, &need);
               const char* attribute = fixtures::kBoardStatusLabels[k].text;
               EXPECT_TRUE(support::FindCaption(RECT{need.left - 3, need.top - 17, need.left + 37, need.top}, attribute))
                   << attribute << " over " << tree()->InfoRequire(k).GetText();
             }
             EXPECT_TRUE(support::FindCaption(RECT{needs.left - 3, needs.top - 34, needs.right + 3, needs.top - 16},
                                              fixtures::kTakeJobNeeds));
           });
  }
  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

// The job title the board shows under the pointer over the player's job reads whole,
// wherever in that area the pointer stands.
TEST_F(NewcomerJobTree, TheJobTipReadsWhole) {
  ASSERT_TRUE(StartANewGame());
  ScriptedPlayer& p = m_Player;
  for (const POINT at : {POINT{166, 6}, POINT{220, 26}, POINT{281, 46}}) {
    auto frames = std::make_shared<int>(0);
    p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 2; }, [&p, at] { p.Move(at); });
    p.Then("the tip at " + std::to_string(at.x) + "," + std::to_string(at.y),
           [frames] { return BoardWaits() && ++*frames >= 3; }, [] {
             CMainProc& board = *Top<CMainProc>();
             EXPECT_TRUE(board.m_tipJob.IsVisible());
             EXPECT_TRUE(support::FindLabelText(board.m_tipJob)) << board.m_tipJob.GetText() << " shows whole";
           });
  }
  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

class NewcomerBattle : public support::BoardFightRun {};

// The numbers along the battle's top name what they count: between the two
// fighters' hit points "HP" on their row, between their shields "Shield" on theirs,
// under the countdown's digits "Time" and left of the player's money "Money"; by the
// cards, right of the player's attack and defence, "Attack" and "Defence".
void ExpectTheGaugesNamed(const CDXFightDialog2& b) {
  const CFightNpc& self = b.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
  const CFightNpc& other = b.m_anpcTwo[1 - CDXFightDialog2::NPC_INDEX_SELF];
  RECT countdown{};
  for (const C_DXBitmap& digit : b.m_abmpCountdown) {
    const RECT r = support::ShownRect(digit);
    UnionRect(&countdown, &countdown, &r);
  }
  const struct {
    RECT left, right;
    const char* word;
  } rows[] = {{support::ShownRect(other.m_numHPMax), support::ShownRect(self.m_numHP), "HP"},
              {support::ShownRect(other.m_numSPMax), support::ShownRect(self.m_numSP), "Shield"}};
  for (const auto& row : rows) {
    const std::optional<RECT> word = support::FindCaption(RECT{row.left.right, 0, row.right.left, countdown.top}, row.word);
    ASSERT_TRUE(word) << row.word << " between the fighters' numbers";
    EXPECT_TRUE(word->bottom > row.left.top && word->top < row.left.bottom) << row.word << " on its numbers' row";
  }
  EXPECT_TRUE(support::FindCaption(RECT{countdown.left - 10, countdown.bottom, countdown.right + 10, countdown.bottom + 20},
                                   "Time"))
      << "under the countdown";
  const RECT money = support::ShownRect(self.m_numMoney);
  EXPECT_TRUE(support::FindCaption(RECT{money.left - 70, money.top - 4, money.left + 8, money.bottom + 4}, "Money"))
      << "left of the money";
  for (const auto& [number, word] : {std::pair{&self.m_numAttack, "Attack"}, std::pair{&self.m_numDefence, "Defence"}}) {
    const RECT r = support::ShownRect(*number);
    EXPECT_TRUE(support::FindCaption(RECT{r.right, r.top - 4, r.right + 80, r.bottom + 4}, word)) << word << " by its number";
  }
}

// The first board fight: while his meter fills, the play button reads "Wait"; he
// chooses a card and clicks the button anyway, and for a while nothing plays (the
// card stays chosen, his meter keeps filling). Once his fighter may play the button
// reads "Play card", and a click on it plays the chosen card.
TEST_F(NewcomerBattle, ThePlayButtonSaysWhenThePlayerMayPlay) {
  ASSERT_TRUE(m_app.InitInstance());
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  p.SetPatience(6000, true);
  CloseHelpAndBoxes();
  EndBattleIntros();
  p.Whenever(
      [&p] {
        const CDXFightDialog2* b = Top<CDXFightDialog2>();
        return b && b->IsVisible() && p.TopAge() >= 2 && b->GetState() == CDXFightDialog2::STATE_OPENING;
      },
      [&p] { p.Click(kBattleMiddle); });
  ThrowOntoTheMonsterSquare();

  DWORD clickedAt = 0;
  int chosen = 0, mvAtClick = 0;
  const auto self = [] { return &Top<CDXFightDialog2>()->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF]; };
  p.Then("his meter filling", [&p] { return BattleWith(p, false) != nullptr; }, [&p] {
    const CDXFightDialog2& b = *Top<CDXFightDialog2>();
    const PlayButtonReads reads = ReadThePlayButton(b);
    EXPECT_TRUE(reads.wait) << "the play button says to wait while the player may not play";
    EXPECT_FALSE(reads.play) << "the play button does not offer a play the player may not make";
    p.Click(support::RectMiddle(b.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].m_Hand.GetSlotRect(0)));
  });
  p.Then("a card chosen while he waits",
         [&p, self] { return BattleWith(p, false) && self()->m_nSelectedCount > 0; },
         [&] {
           chosen = self()->m_nSelectedCount;
           mvAtClick = self()->m_nMV;
           clickedAt = plat::GetTickCount();
           p.Click(support::WindowMiddle(Top<CDXFightDialog2>()->m_btnPlay));
         });
  p.Then("the click on the waiting button watched",
         [&] {
           return Top<CDXFightDialog2>() &&
                  (plat::GetTickCount() - clickedAt >= kWatchAfterClickMs || self()->IsReady());
         },
         [&] {
           EXPECT_EQ(self()->m_anPlayedCard[0], -1) << "no card was played";
           EXPECT_EQ(self()->m_nSelectedCount, chosen) << "the chosen card stays chosen";
           EXPECT_GE(self()->m_nMV, mvAtClick) << "his meter went on filling";
         });
  p.Then("his fighter ready", [&p] { return BattleWith(p, true) && BattleWith(p, true)->m_btnPlay.GetState() !=
                                                                        C_DXButton::STATE_DISABLED; },
         [&] {
           const CDXFightDialog2& b = *Top<CDXFightDialog2>();
           const PlayButtonReads reads = ReadThePlayButton(b);
           EXPECT_TRUE(reads.play) << "the play button offers the play";
           EXPECT_FALSE(reads.wait);
           EXPECT_EQ(self()->m_nSelectedCount, chosen) << "his card is still chosen";
           ExpectTheGaugesNamed(b);
           p.Click(support::WindowMiddle(b.m_btnPlay));
         });
  p.Then("the card played", [&] { return Top<CDXFightDialog2>() && self()->m_anPlayedCard[0] >= 0; });
  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

}  // namespace newcomer_menus
