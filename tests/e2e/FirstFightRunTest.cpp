// A newcomer's first board fight and the numbers he reads, end to end: the real
// program started headless on the test world at a window's pace, played by a
// scripted player who goes only by what the screen shows. A new game's seeded
// first throw lands on the ring's monster square; in the battle he reads each
// card of his hand off its picture, plays the plain card of the most attack and
// wins. On the board and in the battle he reads the numbers at the screen's own
// size: the status bar's values under their names, the fighters' hit points and
// shields as "current/maximum", his money and the attack and defence of the cards
// he chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/BeginFight.h"
#include "battle/screen/CardUpgradeDialog.h"
#include "battle/screen/FightDialog2.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/DialogList.h"
#include "fixtures/BattleArt.h"
#include "fixtures/CardArt.h"
#include "fixtures/MainBoardWorld.h"
#include "fixtures/PictureCaption.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"
#include "support/BoardFightRun.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace first_fight {

using support::BoardWaits;
using support::kBattleMiddle;
using support::kMonsterThrow;
using support::ScriptedPlayer;
using support::Top;

constexpr int kPatience = 6000;
// Frames a play is given to leave the hand; the battle numbers' digits' height.
constexpr int kPlayFrames = 30;
constexpr int kGaugeDigitsHigh = fixtures::kGaugeNumberHeight;
// The starting deck's plain cards say an attack below this; its one magic card
// (fixtures/TestWorldTables.h) is not in every hand, and the fight is to be won
// without it.
constexpr int kPlainAttack = 1000;

// Every caption a hand card's picture can show.
std::vector<std::string> CardCaptions() {
  std::vector<std::string> captions;
  for (const auto& card : g_ZR5Data.m_apCardInfor)
    for (int stage = 0; stage < 3; ++stage) {
      std::string caption = fixtures::CardCaption(*card, stage);
      std::replace(caption.begin(), caption.end(), '\n', ' ');
      captions.push_back(caption);
    }
  return captions;
}

// The attack a card caption states ("...\nA7 D6").
int CaptionAttack(const std::string& caption) {
  const std::size_t at = caption.rfind(" A");
  return at == std::string::npos ? -1 : std::atoi(caption.c_str() + at + 2);
}

class FirstFight : public support::BoardFightRun {
 protected:
  // Starts the run at a window's pace (a frame every 10 ms), counting the frames.
  void Start() {
    PlayOptions o;
    o.eachFrame = [this] { ++m_nFrame; };
    ASSERT_TRUE(StartPlaying(m_Player, std::move(o)));
  }

  // The pop-ups on the way: the help viewer, the stage information and the boxes of
  // the board, the battle's intro and the card upgrades after it.
  void CloseBoardPopups() {
    CloseHelpAndBoxes();
    EndBattleIntros();
    CloseCardUpgrades();
  }

  // The player's plays, whenever his fighter may act: he reads the five cards of his
  // hand off their pictures, clicks the one of his plain cards that says the most
  // attack (the hand chooses those of its kind with it) and then the button that
  // reads "Play card". Counts the plays; notes the lowest of the opponent's hit
  // points read on its gauge.
  void PlayByReadingTheCards(int& plays, std::optional<long long>& lowestShownHP) {
    ScriptedPlayer& p = m_Player;
    WheneverTheBattleWaits(m_nPlayedAt, kPlayFrames, [&p, &plays, &lowestShownHP, this](CDXFightDialog2& b) {
      const CFightNpc& self = b.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
      if (const std::optional<long long> hp =
              support::ShownNumber(GaugeRect(b.m_anpcTwo[CDXFightDialog2::NPC_INDEX_OTHER].m_numHP));
          hp && (!lowestShownHP || *hp < *lowestShownHP))
        lowestShownHP = hp;
      if (self.m_nSelectedCount > 0) {
        const std::optional<RECT> button = support::FindCaption(support::ShownRect(b.m_btnPlay), "Play card");
        ASSERT_TRUE(button) << "the play button reads \"Play card\"";
        ++plays;
        p.Click(support::RectMiddle(*button));
        return;
      }
      if (m_astrCaptions.empty()) m_astrCaptions = CardCaptions();
      int best = -1, bestAttack = -1;
      for (int slot = 0; slot < 5; ++slot) {
        const std::optional<std::string> card = support::ShownCaption(CardRect(self, slot), m_astrCaptions);
        const int attack = card ? CaptionAttack(*card) : -1;
        if (attack < kPlainAttack && attack > bestAttack) {
          best = slot;
          bestAttack = attack;
        }
      }
      if (best >= 0) p.Click(support::RectMiddle(self.m_Hand.GetSlotRect(best)));
    });
  }

  // A hand card's picture: from its slot's top to the screen's bottom edge (the
  // picture reaches below the slot).
  static RECT CardRect(const CFightNpc& fighter, int slot) {
    const RECT r = fighter.m_Hand.GetSlotRect(slot);
    return RECT{r.left, r.top, r.right, 600};
  }
  // Where a battle number shows: its box, as high as its digits (which stand in the
  // box's middle when it centres them vertically).
  static RECT GaugeRect(const CBitmapNumber& number) {
    RECT r = support::ShownRect(number);
    if (number.GetAlign() & 4) r.top += (r.bottom - r.top - kGaugeDigitsHigh) / 2;
    r.bottom = std::max<LONG>(r.bottom, r.top + kGaugeDigitsHigh);
    return r;
  }
  // The rows of a rectangle of the back buffer that hold ink (black or white).
  static int InkRows(const RECT& r, COLORREF* ink) {
    int top = -1, bottom = -1;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = support::ShownColour(POINT{x, y});
        const bool black = GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) < 16;
        const bool white = GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240;
        if (black || white) {
          if (top < 0) top = y;
          bottom = y + 1;
          if (ink) *ink = c;
        }
      }
    return top < 0 ? 0 : bottom - top;
  }
  // A number's digits show as figures of 5 by 7 blocks (not the small ones) at least
  // two pixels high, and at that size each digit shown differs from every other
  // digit's figure in strokes of two pixels and more.
  static void ExpectTallDigits(const RECT& r, const char* what) {
    COLORREF ink = 0;
    const int high = InkRows(r, &ink);
    EXPECT_GE(high, 14) << what << " at " << r.left << ", " << r.top;
    const bool dark = GetRValue(ink) < 128;
    const auto inked = [&r, dark](int x, int y) {
      const COLORREF c = support::ShownColour(POINT{r.left + x, r.top + y});
      return dark ? GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) < 16
                  : GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240;
    };
    const int width = r.right - r.left, height = r.bottom - r.top;
    const auto column = [&](int x) {
      for (int y = 0; y < height; ++y)
        if (inked(x, y)) return true;
      return false;
    };
    int shown = 0;
    for (int x = 0; x < width;) {
      if (!column(x)) {
        ++x;
        continue;
      }
      // One digit: a run of columns with ink, as high as its ink.
      const int left = x;
      while (x < width && column(x)) ++x;
      int top = height, bottom = 0;
      for (int y = 0; y < height; ++y)
        for (int col = left; col < x; ++col)
          if (inked(col, y)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
          }
      const int w = x - left, h = bottom - top;
      const auto showsFigure = [&](const fixtures::CaptionGlyphs& f) {
        if (f.width != w || f.height != h) return false;
        for (int y = 0; y < h; ++y)
          for (int col = 0; col < w; ++col)
            if (f.At(col, y) != inked(left + col, top + y)) return false;
        return true;
      };
      int digit = -1, sx = 0, sy = 0;
      for (int d = 0; d < 10 && digit < 0; ++d) {
        const fixtures::CaptionGlyphs unit = fixtures::DigitFigure(d, false, 1, 1);
        if (w % unit.width != 0 || h % unit.height != 0) continue;
        if (showsFigure(fixtures::DigitFigure(d, false, w / unit.width, h / unit.height)))
          std::tie(digit, sx, sy) = std::make_tuple(d, w / unit.width, h / unit.height);
      }
      ++shown;
      if (digit < 0) {
        ADD_FAILURE() << what << ": the ink at " << r.left + left << " is no digit of 5 by 7 blocks";
        continue;
      }
      EXPECT_GE(sy, 2) << what << ": " << digit << "'s blocks are " << sy << " pixel high";
      // The digit as shown and each other figure at its size, both in the middle of a
      // cell of 5 by 7 blocks (the narrow "1" stands there so).
      for (int b = 0; b < 10; ++b) {
        if (b == digit) continue;
        const fixtures::CaptionGlyphs other = fixtures::DigitFigure(b, false, sx, sy);
        const int cellWidth = 5 * sx, shownLeft = (cellWidth - w) / 2, otherLeft = (cellWidth - other.width) / 2;
        int differ = 0;
        for (int y = 0; y < 7 * sy; ++y)
          for (int col = 0; col < cellWidth; ++col) {
            const bool a = col >= shownLeft && col - shownLeft < w && y < h && inked(left + col - shownLeft, top + y);
            const bool o = col >= otherLeft && col - otherLeft < other.width && y < other.height &&
                           other.At(col - otherLeft, y);
            differ += a != o;
          }
        EXPECT_GE(differ, 12) << what << ": the " << digit << " shown and " << b << " differ in " << differ
                              << " pixels";
      }
    }
    EXPECT_GT(shown, 0) << what << ": no digit shows";
  }
  // A slash: ink along a stroke from the bottom left to the top right, not a block.
  static void ExpectSlash(const RECT& r, const char* what) {
    int filled = 0, area = 0, topX = -1, bottomX = -1;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        ++area;
        const COLORREF c = support::ShownColour(POINT{x, y});
        if (GetRValue(c) < 200 || GetGValue(c) < 200 || GetBValue(c) < 200) continue;
        ++filled;
        if (topX < 0) topX = x;
        bottomX = x;
      }
    EXPECT_GT(filled, 0) << what;
    EXPECT_LT(2 * filled, area) << what << " is a stroke, not a block";
    EXPECT_GT(topX, bottomX) << what << " rises to the right";
  }

  int m_nPlayedAt = -100;                   // the frame of the last play
  std::vector<std::string> m_astrCaptions;  // every caption a hand card can show
};

// The first board fight, won by reading the cards (PlayByReadingTheCards). His
// plays wear the opponent's hit points down as the gauge's number shows them, and
// he wins.
TEST_F(FirstFight, TheNewcomerWinsHisFirstBoardFightByReadingHisCards) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kPatience, true);
  CloseBoardPopups();
  int plays = 0;
  std::optional<long long> lowestShownHP;
  PlayByReadingTheCards(plays, lowestShownHP);
  int shownMaxHP = -1;
  ThrowOntoTheMonsterSquare();
  p.Then("the battle", [] { return Top<CDXFightDialog2>() != nullptr; });
  p.Then("the battle under way",
         [] {
           const CDXFightDialog2* b = Top<CDXFightDialog2>();
           return b && b->GetState() == CDXFightDialog2::STATE_BATTLE;
         },
         [&] {
           const std::optional<long long> max = support::ShownNumber(
               GaugeRect(Top<CDXFightDialog2>()->m_anpcTwo[CDXFightDialog2::NPC_INDEX_OTHER].m_numHPMax));
           shownMaxHP = max ? static_cast<int>(*max) : -1;
         });
  p.Then("the board after the battle", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; });
  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
  EXPECT_GE(plays, 2) << "the hand was played until the battle ended";
  ASSERT_NE(g_pMainProc, nullptr);
  EXPECT_EQ(g_pMainProc->m_pdlgFight->m_nResult, 2) << "the first board fight is won";
  EXPECT_EQ(g_byLastFightResult, 2);
  EXPECT_GT(shownMaxHP, 0) << "the opponent's maximum hit points read";
  ASSERT_TRUE(lowestShownHP) << "the opponent's hit points read";
  EXPECT_LT(*lowestShownHP, shownMaxHP) << "his cards lowered the opponent's hit points";
}

// The box that tells of the level the first fight won: each of its lines shows
// whole in its box; the first names the level and says the new one, the four
// attributes' lines name each as the status bar does.
TEST_F(FirstFight, TheLevelUpBoxReadsWhole) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kPatience, true);
  p.Whenever([&p] { return Top<CDXHelpShow>() && p.TopAge() >= 2; }, [&p] { p.Key(DIK_ESCAPE); });
  p.Whenever(
      [&p] {
        return (Top<CDialogActInfor>() || (Top<CDXMessageBox>() && !Top<CZR5MessageBox>())) && p.TopAge() >= 2;
      },
      [&p] { p.Key(DIK_RETURN); });
  EndBattleIntros();
  CloseCardUpgrades();
  int plays = 0;
  std::optional<long long> lowestShownHP;
  PlayByReadingTheCards(plays, lowestShownHP);
  ThrowOntoTheMonsterSquare();
  p.Then("the level-up box", [&p] { return Top<CZR5MessageBox>() && p.TopAge() >= 4; }, [&p] {
    CZR5MessageBox& box = *Top<CZR5MessageBox>();
    for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(support::FindLabelText(box.GetValueText(i))) << box.GetValueText(i).GetText() << " shows whole";
    const std::string levels = box.GetValueText(0).GetText();
    EXPECT_NE(levels.find("Level"), std::string::npos) << levels;
    EXPECT_NE(levels.find(std::to_string(g_MainNpc.GetLevel() + 1)), std::string::npos) << levels << ": the new level";
    for (int i = 2; i < 6; ++i) {
      const std::string line = box.GetValueText(i).GetText();
      EXPECT_TRUE(std::any_of(std::begin(fixtures::kBoardStatusLabels), std::end(fixtures::kBoardStatusLabels),
                              [&line](const fixtures::BoardStatusLabel& label) { return line.starts_with(label.text); }))
          << line << ": named as the status bar names it";
    }
    p.Key(DIK_RETURN);
  });
  p.Then("the board after the battle", [] { return BoardWaits() && g_MainNpc.m_nBout == 1; });
  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

// The numbers a player needs, read at the screen's own size. On the board the
// status bar names its values (the four attributes, the money and the hit points)
// and shows each in digits of blocks two pixels high; the hit points read as
// "current/maximum" with a slash between. In the battle both fighters' hit points
// and shields read as numbers in digits two pixels a block high, each with the
// slash before its maximum. Digits that tall part every two of them (3, 8 and 9, 0
// and 8) by strokes of two pixels and more.
TEST_F(FirstFight, TheStatusBarAndTheGaugesReadAtTheirSize) {
  ASSERT_TRUE(m_app.InitInstance());
  Start();
  ScriptedPlayer& p = m_Player;
  p.SetPatience(kPatience, true);
  CloseBoardPopups();
  p.Whenever(
      [&p] {
        const CDXFightDialog2* b = Top<CDXFightDialog2>();
        return b && b->IsVisible() && p.TopAge() >= 2 && b->GetState() == CDXFightDialog2::STATE_OPENING;
      },
      [&p] { p.Click(kBattleMiddle); });
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });
  p.Then("the board", [&p] { return BoardWaits() && g_MainNpc.m_nBout == 0 && p.TopAge() >= 2; }, [this] {
    CMainProc& board = *MainProc();
    const struct {
      const char* label;
      const CBitmapNumber& number;
      long long value;
    } values[] = {
        {"Fame", board.m_numReputation, g_MainNpc.GetReputation()},
        {"Vigor", board.m_numStamina, g_MainNpc.GetStamina()},
        {"Wits", board.m_numIntelligence, g_MainNpc.GetIntelligence()},
        {"Grace", board.m_numCharm, g_MainNpc.GetCharm()},
        {"Money", board.m_numMoney, g_MainNpc.GetMoney()},
        {"HP", board.m_numHp, g_MainNpc.GetCurHP()},
        {nullptr, board.m_numMaxHp, g_MainNpc.GetMaxHP()},
    };
    for (const auto& v : values) {
      const RECT at = support::ShownRect(v.number);
      EXPECT_EQ(support::ShownNumber(at), v.value) << (v.label ? v.label : "maximum hit points");
      ExpectTallDigits(at, "status number");
      if (!v.label) continue;
      // The name stands over the number, or before the hit points' bar.
      const RECT near = std::string(v.label) == "HP" ? RECT{520, 50, 600, 80} : RECT{at.left - 10, 0, at.left + 75, at.top};
      EXPECT_TRUE(support::FindCaption(near, v.label)) << v.label << " names its value";
    }
    const RECT hp = support::ShownRect(board.m_numHp), max = support::ShownRect(board.m_numMaxHp);
    ExpectSlash(RECT{hp.right, hp.top, max.left, hp.bottom}, "the hit points' slash on the board");
    Throw(kMonsterThrow);
  });
  p.Then("the battle under way",
         [&p] {
           const CDXFightDialog2* b = Top<CDXFightDialog2>();
           return b && b->GetState() == CDXFightDialog2::STATE_BATTLE && p.TopAge() >= 2;
         },
         [] {
           const CDXFightDialog2& b = *Top<CDXFightDialog2>();
           for (const CFightNpc& fighter : b.m_anpcTwo) {
             const struct {
               const CBitmapNumber& number;
               int value;
             } gauges[] = {{fighter.m_numHP, fighter.m_nHP},
                           {fighter.m_numHPMax, fighter.m_nHPMax},
                           {fighter.m_numSP, fighter.m_nSP},
                           {fighter.m_numSPMax, fighter.m_nSPMax}};
             for (const auto& g : gauges) {
               EXPECT_EQ(support::ShownNumber(GaugeRect(g.number)), g.value) << "a gauge's number";
               ExpectTallDigits(GaugeRect(g.number), "gauge number");
             }
             ExpectSlash(support::ShownRect(fighter.m_bmpHPSlash), "the hit points' slash");
             ExpectSlash(support::ShownRect(fighter.m_bmpSPSlash), "the shield's slash");
           }
           const CFightNpc& self = b.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
           EXPECT_EQ(support::ShownNumber(GaugeRect(self.m_numMoney)), g_MainNpc.GetMoney()) << "the money";
           ExpectTallDigits(GaugeRect(self.m_numMoney), "the money");
         });
  // A card chosen: the attack and defence it brings read beside the hand.
  p.Then("a card to choose",
         [&p] {
           const CDXFightDialog2* b = Top<CDXFightDialog2>();
           return b && b->GetState() == CDXFightDialog2::STATE_BATTLE &&
                  b->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].IsReady() && p.TopAge() >= 2;
         },
         [&p] {
           const CFightNpc& self = Top<CDXFightDialog2>()->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
           p.Click(support::RectMiddle(self.m_Hand.GetSlotRect(0)));
         });
  p.Then("the card's numbers",
         [&p] {
           const CDXFightDialog2* b = Top<CDXFightDialog2>();
           return b && b->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].m_nSelectedCount > 0 && p.TopAge() >= 2;
         },
         [] {
           const CFightNpc& self = Top<CDXFightDialog2>()->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
           for (const CBitmapNumber* n : {&self.m_numAttack, &self.m_numDefence}) {
             EXPECT_GT(n->GetNumber(), 0);
             EXPECT_EQ(support::ShownNumber(GaugeRect(*n)), n->GetNumber()) << "the selection's attack and defence";
             ExpectTallDigits(GaugeRect(*n), "the selection's number");
           }
         });
  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

}  // namespace first_fight
