// The battle screen's handlers of an attack's records, of the meter, the fire balls
// and the card selection, and the player's commands, which go back the way the mode
// asks.
#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/FightDialog2.h"
#include "engine/RunLog.h"
#include "services/WorkSkillEffect.h"

namespace {

constexpr int kExtraTurnSkill = 38;
constexpr UINT kNotNowText = 446;
constexpr UINT kNoCardText = 447;
constexpr const char* kPlainNumbers = "Data\\trw\\fight\\221-gongjihudun.bmp";
constexpr const char* kLowNumbers = "Data\\trw\\fight\\221-gongji-.bmp";
constexpr const char* kHighNumbers = "Data\\trw\\fight\\221-gongji+.bmp";

// The digit strip of an attack or defence number for the selection's flags: the
// plain one, the lowered (low bit) or the raised one (high bit, which wins).
const char* SelectionNumberStrip(int flags, int low, int high) {
  const char* strip = kPlainNumbers;
  if (flags & low) strip = kLowNumbers;
  if (flags & high) strip = kHighNumbers;
  return strip;
}

void RestartFireBall(C_ImageList& anim) {
  anim.Stop();
  anim.Play();
}

}  // namespace

// ---------------------------------------------------------------------------
// An attack's records

CFightNpc& CDXFightDialog2::FighterById(int id) {
  // Every id other than the player's own means the opponent.
  return m_anpcTwo[id == m_nSelfId ? NPC_INDEX_SELF : NPC_INDEX_OTHER];
}

// Opens a new attack: OnAttackAction then collects its actions and OnAttackEnd plays them. Actions
// left from an earlier attack are logged and dropped, so they cannot be played with this one.
void CDXFightDialog2::OnBeginAttack(const FightBeginAttack& record) {
  if (!m_apCurAttackActionList.empty()) {
    char line[120];
    std::snprintf(line, sizeof line, "\nOnNetMessage_BeginAttack()::m_apCurAttackActionList.GetSize()=%d\n",
                  static_cast<int>(m_apCurAttackActionList.size()));
    WriteRunLogLine(line);
    m_apCurAttackActionList.clear();
    // Clearing the list frees its records, so the current-action pointer must go with them.
    m_pCurAttackAction = nullptr;
  }
  CFightNpc& actor = FighterById(record.m_nFighter);
  actor.SetMV(actor.m_nMVMax);
  actor.UpdateMVBar();
  m_BeginAttack = record;
  // Kind 4 is handled as kind 0 from here on; only the stored copy is changed.
  if (m_BeginAttack.m_byKind == 4) m_BeginAttack.m_byKind = 0;
}

void CDXFightDialog2::OnAttackAction(const CFightCommand_AttackAction& record) {
  m_apCurAttackActionList.push_back(std::make_unique<CFightCommand_AttackAction>(record));
}

void CDXFightDialog2::OnAttackEnd(const FightAttackEnd& record) {
  // The end record is stored before playback starts; SelectCard also reads its result to refuse
  // choices in an online battle that is over.
  m_AttackEnd = record;
  StartActionPlayback();
}

void CDXFightDialog2::OnAttachAttrib(const CFightCommand_AttachAttrib& record) {
  const int effect = record.m_byEffect;
  // An effect of these two kinds that is no longer in force is lifted from its carrier and logged
  // at once; all other records wait in m_aAttachAttrib.
  if ((effect == CFightNpc::EFFECT_STOP || effect == CFightNpc::EFFECT_NO_MV) && record.m_dwInForce == 0) {
    CFightNpc& carrier = FighterById(record.m_wCarrier);
    carrier.SetAttachFlag(effect, 0, static_cast<int>(record.m_dwCardExp));
    if (effect == CFightNpc::EFFECT_NO_MV) carrier.RemoveAttach(effect);
    LogAttachAttrib(record);
    return;
  }
  m_aAttachAttrib.push_back(record);
}

// ---------------------------------------------------------------------------
// The meter, the fire balls and the selection

void CDXFightDialog2::EnableButtons() {
  m_btnPlay.Enable(TRUE);
  // Playing is always enabled here, while escaping depends on whether the player's fighter can
  // act.
  m_btnEscape.Enable(m_anpcTwo[NPC_INDEX_SELF].CanAct());
}

void CDXFightDialog2::PlayFireSound() {
  if (!m_sndFire.IsReady()) return;
  m_sndFire.Stop(FALSE);
  m_sndFire.Play(FALSE, FALSE);
}

// Gives a fighter its turn: a full meter, one fire ball and no stop effect. Buttons, battle state
// and sound follow only for the player's own side.
void CDXFightDialog2::OnCanAttack(int side, int extraTurn) {
  CFightNpc& npc = FighterById(side);
  if (extraTurn) {
    // The screen waits while the extra turn's effect is shown, which also keeps ProcessMouse from
    // passing on clicks; the earlier state is then put back.
    const int saved = m_nState;
    SetState(STATE_WAITING, 0, 0);
    if (npc.m_bHasCards)
      ShowWorkSkillEffect(kExtraTurnSkill, nullptr, npc.m_nID, true, false);
    else
      PlayFightSkillAnimation(npc.m_nID, 0);
    SetState(saved, 0, 0);
  }
  npc.SetMV(npc.m_nMVMax);
  npc.UpdateMVBar();
  npc.SetFireBalls(1);
  RestartFireBall(npc.m_aFireBall[0][0]);
  npc.SetAttachFlag(CFightNpc::EFFECT_STOP, 0, 0);
  if (side != m_nSelfId) return;
  EnableButtons();
  if (m_nState != STATE_BATTLE) SetState(STATE_BATTLE, 0, 0);
  PlayFireSound();
}

// Shows the given number of fire balls, at most kFireBalls. With a count of 3, balls 0 and 1 play
// their second animation, ball 2 restarts its first, and both animations of any later ball stop. A
// count of 0 stops them all.
void CDXFightDialog2::OnFireBall(int side, int value) {
  const int count = std::min(value, CFightNpc::kFireBalls);
  CFightNpc& npc = FighterById(side);
  npc.SetMV(npc.m_nMVMax);
  if (side == m_nSelfId) EnableButtons();
  for (int i = 0; i < CFightNpc::kFireBalls; ++i) {
    if (i <= count - 2) {
      npc.m_aFireBall[i][1].Play();
    } else if (i > count - 1) {
      npc.m_aFireBall[i][0].Stop();
      npc.m_aFireBall[i][1].Stop();
    }
  }
  npc.SetFireBalls(count);
  if (count > 0) RestartFireBall(npc.m_aFireBall[count - 1][0]);
  if (m_nState != STATE_BATTLE) SetState(STATE_BATTLE, 0, 0);
  PlayFireSound();
}

void CDXFightDialog2::OnSetCurMV(int side, int value) {
  CFightNpc& npc = FighterById(side);
  npc.SetMV(value);
  npc.UpdateMVBar();
  // A meter set to a given value shows no fire balls; they come back through OnCanAttack or
  // OnFireBall.
  npc.SetFireBalls(0);
}

void CDXFightDialog2::OnSetMaxMV(int side, int value) { FighterById(side).SetMVMax(value); }

void CDXFightDialog2::OnSetBothMV(const FightBothMV& record) {
  // The record lists the values by side, not by viewpoint: a player with id 1 takes entry 1 and
  // the opponent entry 0.
  m_anpcTwo[NPC_INDEX_SELF].SetMV(record.m_anCurMV[m_nSelfId & 1]);
  m_anpcTwo[NPC_INDEX_OTHER].SetMV(record.m_anCurMV[1 - (m_nSelfId & 1)]);
  SetState(STATE_BATTLE, 0, 0);
}

void CDXFightDialog2::OnCardSelect(const FightCardSelect& record) {
  CFightNpc& npc = FighterById(record.m_nFighter);
  npc.SetSelection(record.m_byMask);
  // The opponent's selection is marked as well, but the attack and defence numbers are kept for
  // the player's own cards.
  if (record.m_nFighter != m_nSelfId) return;
  // Bits 1 and 2 lower and raise the attack, 4 and 8 the defence: flags of 6 give a raised attack
  // and a lowered defence.
  npc.m_numAttack.LoadDigits(SelectionNumberStrip(record.m_byFlags, 1, 2));
  npc.m_numDefence.LoadDigits(SelectionNumberStrip(record.m_byFlags, 4, 8));
  npc.m_numAttack.SetNumber(record.m_nAttack);
  npc.m_numDefence.SetNumber(record.m_nDefence);
}

void CDXFightDialog2::OnUpgrade(const FightUpgrade& record) {
  if (record.m_nFighter != m_nSelfId) return;
  WriteRunLogLine(("OnNetMessage_Upgrade::Name = " + m_anpcTwo[NPC_INDEX_SELF].m_txtName.GetText()).c_str());
  // The upgrade is only kept here, replacing any earlier one; an upgrade of the opponent is
  // ignored.
  m_pUpgrade = std::make_unique<FightUpgrade>(record);
}

// ---------------------------------------------------------------------------
// The player's commands

void CDXFightDialog2::SendCommand(FightBytes record) {
  // A record shorter than its header is dropped before bytes 8 and 9 are written.
  if (record.size() < FIGHTCOMMAND::HEADER_SIZE) return;
  // The sender's id goes in low byte first, over whatever the caller put there: id 0x0102 becomes
  // 02, 01.
  record[8] = static_cast<BYTE>(m_nSelfId & 0xFF);
  record[9] = static_cast<BYTE>((m_nSelfId >> 8) & 0xFF);
  // A remote battle hands the bytes to the registered callback, any other to the fight manager
  // directly. Without a receiver the command is dropped.
  if (m_bRemote) {
    if (m_pfnCommand) m_pfnCommand(record.data(), static_cast<int>(record.size()), m_pCommandContext);
  } else if (m_pFightMgr) {
    m_pFightMgr->OnCommand(m_nSelfId, record.data(), record.size());
  }
}

// Being outside the battle state or having no card selected is explained in the log; a fighter
// that is merely not ready gets no message.
void CDXFightDialog2::OnPlayCard() {
  CFightNpc& self = m_anpcTwo[NPC_INDEX_SELF];
  if (m_nState != STATE_BATTLE) {
    AddLogString(kNotNowText);
  } else if (self.m_nSelectedCount == 0) {
    AddLogString(kNoCardText);
  } else if (self.IsReady()) {
    SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_ATTACK}.Write());
  }
}

// Unlike playing a card, escaping needs no selected card.
void CDXFightDialog2::OnEscape() {
  if (m_nState != STATE_BATTLE) {
    AddLogString(kNotNowText);
  } else if (m_anpcTwo[NPC_INDEX_SELF].IsReady()) {
    SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_ESCAPE}.Write());
  }
}

void CDXFightDialog2::OnCharge() {
  // Attack, escape and charge share one record type; only the value tells them apart.
  SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_PlayCard, 0, FIGHT_PLAY_CHARGE}.Write());
}
