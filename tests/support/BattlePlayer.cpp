/*
 * Plays the battle screens by turning what is on top of the dialog list into queued input, one
 * record a frame. Step first moves the virtual clock and counts battles, then either ends the
 * screen directly, plays a queued record, waits out the pause or decides anew. A decision is made
 * only with the queue empty and the pause over, so it looks at the screen as it is after the last
 * action.
 */
#include "support/BattlePlayer.h"

#include "battle/screen/BeginFight.h"
#include "battle/screen/CardUpgradeDialog.h"
#include "battle/screen/FightDialog2.h"
#include "data/GameDoc.h"
#include "engine/DialogList.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "support/InputDriver.h"

namespace support {

namespace {

constexpr POINT kMiddle{400, 300};
constexpr int kPauseFrames = 3;
// The game's default battle hot keys, HotKey4 to HotKey16: "1" to "5", A, S, H, M,
// R, C, E, Z.
constexpr BYTE kDefaultBattleKeys[13] = {2, 3, 4, 5, 6, 30, 31, 35, 50, 19, 46, 18, 44};
// Entry 11 of the table above, which UseDefaultHotKeys gives to HotKey15; the kEscape plan presses
// this code whatever the hot keys hold.
constexpr int kEscapeKey = 18;

}  // namespace

void BattlePlayer::UseDefaultHotKeys() {
  for (int n = 4; n <= 16; ++n) g_docGame.SetHotKey(n, kDefaultBattleKeys[n - 4]);
}

void BattlePlayer::Click(POINT p) {
  // The point is captured by value because the record runs on a later frame, after Click has
  // returned.
  m_aInput.push_back([p](InputDriver& d) { d.Move(p.x, p.y); });
  m_aInput.push_back([](InputDriver& d) { d.Press(); });
  m_aInput.push_back([](InputDriver& d) { d.Release(); });
}

void BattlePlayer::Key(int scanCode) {
  m_aInput.push_back([scanCode](InputDriver& d) { d.PressKey(scanCode); });
  m_aInput.push_back([scanCode](InputDriver& d) { d.ReleaseKey(scanCode); });
}

void BattlePlayer::Step() {
  C_BaseWnd* top = g_DialogList.GetTop();
  auto* intro = dynamic_cast<CDXDialog*>(top);
  const bool isIntro = dynamic_cast<CDXBeginFight*>(top) || dynamic_cast<CDXBeginFight2*>(top);
  auto* battle = dynamic_cast<CDXFightDialog2*>(top);
  if (isIntro || battle || dynamic_cast<CCardUpgradeDialog*>(top)) {
    if (m_nFrameMs > 0) plat::AdvanceVirtualClock(static_cast<DWORD>(m_nFrameMs));
  }
  // A battle begins in its opening talk box.
  if (battle && battle->IsVisible()) {
    const bool opening = battle->GetState() == CDXFightDialog2::STATE_OPENING;
    // Counts only the step into the opening state, so a talk box that stays for many frames is one
    // battle.
    if (opening && !m_bInOpening) {
      ++m_nBattles;
      m_bPicked = false;
    }
    m_bInOpening = opening;
  }

  if (m_Plan == Plan::kEndAtOnce) {
    if (isIntro) {
      intro->EndDialog(-1);
    } else if (battle && battle->IsVisible()) {
      battle->EndDialog(m_nEndCode);
      // The battle may end while still in its opening; without this reset the next one would not
      // be counted.
      m_bInOpening = false;
    }
    return;
  }
  if (!m_aInput.empty()) {
    m_aInput.front()(m_Devices);
    m_aInput.pop_front();
    return;
  }
  if (m_nWait > 0) {
    --m_nWait;
    return;
  }
  // The pause runs down only after the queue is empty: a key decided on frame 0 is pressed on 1,
  // released on 2, and the next decision falls on frame 6.
  m_nWait = kPauseFrames;
  if (isIntro) {
    Key(DIK_RETURN);
  } else if (dynamic_cast<CCardUpgradeDialog*>(top)) {
    ++m_nUpgradePages;
    Click(kMiddle);
  } else if (battle) {
    Act(*battle);
  } else {
    // Nothing was done, so the next frame looks again without a pause.
    m_nWait = 0;
  }
}

void BattlePlayer::Act(CDXFightDialog2& battle) {
  switch (battle.GetState()) {
    case CDXFightDialog2::STATE_OPENING:
      Click(kMiddle);
      break;
    case CDXFightDialog2::STATE_BATTLE: {
      CFightNpc& self = battle.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF];
      const auto centre = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
      if (m_Plan == Plan::kEscape) {
        if (self.CanAct()) Key(kEscapeKey);
      } else if (m_bPickFirstCard && !m_bPicked && self.m_nSelectedCount == 0) {
        // Set as the click is queued, so the pick is tried once a battle.
        m_bPicked = true;
        Click(centre(self.m_Hand.GetSlotRect(0)));
      }
      break;
    }
    case CDXFightDialog2::STATE_CLOSING_TALK:
      Click(kMiddle);
      break;
    case CDXFightDialog2::STATE_RESULT:
      if (m_bCloseWithEnter)
        Key(DIK_RETURN);
      else
        Click(kMiddle);
      break;
    default:
      m_nWait = 0;
      break;
  }
}

}  // namespace support
