// Runs that fight a battle off the board, end to end: the real program started
// headless on the test world at one time of day (so that every run draws the same
// numbers) and played by a scripted player. What such runs share: the new game's
// seeded throw onto the ring's monster square, the standing rules for the screens
// around a battle, and the rule by which the player goes on through the battle's
// talk and result and plays whenever his fighter may.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "battle/screen/BeginFight.h"
#include "battle/screen/CardUpgradeDialog.h"
#include "battle/screen/FightDialog2.h"
#include "data/MainNpcData.h"
#include "platform/KeyCodes.h"
#include "platform/System.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace support {

// The middle of the battle screen: a click there goes on past its talk, its result
// and the card upgrades after it.
constexpr POINT kBattleMiddle{400, 300};
// The throw of a new game's first turn that walks the piece onto a monster square.
constexpr int kMonsterThrow = 6;

class BoardFightRun : public WorldRun {
 protected:
  // The time of day every run starts at: the program seeds its draws with it.
  inline static const std::int64_t kStartTime = CTime(2026, 5, 9, 14, 7, 0).GetTime();

  BoardFightRun() {
    RunUntilClosed();
    plat::SetFixedTime(kStartTime);
  }
  ~BoardFightRun() override { plat::SetFixedTime(0); }

  // Standing rules: the help viewer a new game shows ends with Escape, the stage
  // information and the board's boxes with Enter.
  void CloseHelpAndBoxes() { support::CloseHelpAndBoxes(m_Player); }
  // A standing rule: a battle's intro ends with Enter.
  void EndBattleIntros() {
    ScriptedPlayer& p = m_Player;
    p.Whenever([&p] { return (Top<CDXBeginFight>() || Top<CDXBeginFight2>()) && p.TopAge() >= 2; },
               [&p] { p.Key(DIK_RETURN); });
  }
  // A standing rule: the card upgrades page after a battle ends with a click.
  void CloseCardUpgrades() {
    ScriptedPlayer& p = m_Player;
    // Each card's name and level change read on the dialog before it goes.
    p.Whenever([&p] { return Top<CCardUpgradeDialog>() && p.TopAge() >= 2; }, [&p] {
      CCardUpgradeDialog& upgrades = *Top<CCardUpgradeDialog>();
      for (int row = 0; row < CCardUpgradeDialog::kRows; ++row)
        for (const C_DXStaticText* text : {&upgrades.m_atxtName[row], &upgrades.m_atxtLevel[row]})
          if (text->IsVisible() && !text->GetText().empty())
            EXPECT_GE(support::TextContrast(*text), 4.5) << "card upgrade row " << row << ": " << text->GetText();
      p.Click(kBattleMiddle);
    });
  }

  // The title's new game and the seeded throw onto the monster square.
  void ThrowOntoTheMonsterSquare() {
    ScriptedPlayer& p = m_Player;
    p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(kScanF2); });
    p.Then("the board", [] { return BoardWaits() && g_MainNpc.m_nBout == 0; }, [this] { Throw(kMonsterThrow); });
  }

  // A standing rule for the battle screen on top once shown for two frames: its
  // opening talk, closing talk and result go on with a click in its middle
  // (`atResult` looks at the result screen first); under way, once the own fighter
  // is ready and a play `playFrames` ago has left the hand, the frame is noted in
  // `playedAt` and `play` plays.
  void WheneverTheBattleWaits(int& playedAt, int playFrames, std::function<void(CDXFightDialog2&)> play,
                              std::function<void(CDXFightDialog2&)> atResult = {}) {
    ScriptedPlayer& p = m_Player;
    p.Whenever(
        [this, &p, &playedAt, playFrames] {
          CDXFightDialog2* b = Top<CDXFightDialog2>();
          if (!b || !b->IsVisible() || p.TopAge() < 2) return false;
          const int state = b->GetState();
          if (state == CDXFightDialog2::STATE_OPENING || state == CDXFightDialog2::STATE_CLOSING_TALK ||
              state == CDXFightDialog2::STATE_RESULT)
            return true;
          return state == CDXFightDialog2::STATE_BATTLE && m_nFrame - playedAt > playFrames &&
                 b->m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF].IsReady();
        },
        [this, &p, &playedAt, play = std::move(play), atResult = std::move(atResult)] {
          CDXFightDialog2& b = *Top<CDXFightDialog2>();
          if (b.GetState() != CDXFightDialog2::STATE_BATTLE) {
            if (b.GetState() == CDXFightDialog2::STATE_RESULT && atResult) atResult(b);
            p.Click(kBattleMiddle);
            return;
          }
          playedAt = m_nFrame;
          play(b);
        });
  }

  ScriptedPlayer m_Player;
  int m_nFrame = 0;  // the frames of the run so far
};

}  // namespace support
