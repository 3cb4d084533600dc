// Stand-in of the attack playback until it is built. An attack's end (its AttackEnd
// record) is finished one frame later, as the playback would finish it after its
// animations: the queued actions and effect changes are dropped unshown, the own
// fighter takes the hand the engine drew (and chooses again when the setting asks),
// the acting fighter's meter empties, both fighters show the hit points, maxima and
// shields of the attack's end, and then either the battle's end starts or the
// screen returns to state 0 and tells the engine with FIGHTCOMMAND_TYPE_ActionDone.
// The picture reports the playback would follow do nothing. The playback replaces
// this file.
#include <mutex>

#include "app/LanguageText.h"
#include "battle/screen/FightDialog2.h"
#include "data/TextFormat.h"
#include "engine/CallLog.h"

namespace {

std::mutex g_PlaybackLogLock;
std::vector<std::string> g_PlaybackLog;

void RecordPlayback(const std::string& entry) {
  std::lock_guard<std::mutex> hold(g_PlaybackLogLock);
  RecordCall(g_PlaybackLog, entry);
}

constexpr UINT kPlayerNameText = 17;
struct AttachLine {
  int effect;
  UINT inForce, ended;
};
constexpr AttachLine kAttachLines[] = {{6, 770, 771}, {23, 768, 769}};

}  // namespace

// The stand-in's record, in order: "StartActionPlayback <actions> <changes>" for each
// attack's end, then "ActionDone" or "BattleEnd <result>" when it is finished.
std::vector<std::string> FightPlaybackLog() {
  std::lock_guard<std::mutex> hold(g_PlaybackLogLock);
  return g_PlaybackLog;
}

void ClearFightPlaybackLog() {
  std::lock_guard<std::mutex> hold(g_PlaybackLogLock);
  g_PlaybackLog.clear();
}

void CDXFightDialog2::StartActionPlayback() {
  RecordPlayback("StartActionPlayback " + std::to_string(m_apCurAttackActionList.size()) + " " +
                 std::to_string(m_aAttachAttrib.size()));
  // A card attack of the own fighter gave it a new hand.
  const bool ownCards = m_BeginAttack.m_nFighter == m_nSelfId && !m_apCurAttackActionList.empty() &&
                        m_apCurAttackActionList.front()->m_byCode == FIGHT_ACTION_CARD;
  m_nPendingPlayback = ownCards ? 2 : 1;
  m_btnPlay.Enable(FALSE);
  m_btnEscape.Enable(FALSE);
  SetState(STATE_CARDS_PLAYED, 0, 0);
}

void CDXFightDialog2::UpdateEffects(int) {
  if (m_nPendingPlayback == 0) return;
  const bool newHand = m_nPendingPlayback == 2;
  m_nPendingPlayback = 0;
  m_apCurAttackActionList.clear();
  m_pCurAttackAction = nullptr;
  m_aAttachAttrib.clear();
  m_byActingSide = m_BeginAttack.m_nFighter == m_nSelfId ? 0 : 1;
  CFightNpc& actor = m_anpcTwo[m_byActingSide];

  CFightNpc& self = m_anpcTwo[NPC_INDEX_SELF];
  if (newHand && self.m_bHasCards) {
    std::copy(std::begin(m_BeginAttack.m_abySlot), std::end(m_BeginAttack.m_abySlot), self.m_abNextHand);
    self.TakeNextHand();
    for (int i = 0; i < CFightNpc::kHandSlots; ++i) {
      CCardData* card = self.GetHandCard(i);
      self.SetHandCard(i, card ? card : &self.m_aPool[0]);
    }
    self.SetSelection(0);
    self.LayoutHand();
  }

  m_btnPlay.Enable(self.IsReady());
  m_btnEscape.Enable(self.CanAct());
  actor.SetMV(0);
  actor.UpdateMVBar();
  for (int i = 0; i < 2; ++i) {
    const int side = i == NPC_INDEX_SELF ? m_nSelfId : 1 - m_nSelfId;
    const bool own = m_AttackEnd.m_nFighter == side;
    const int hp = own ? m_AttackEnd.m_nHP : m_AttackEnd.m_nOtherHP;
    const int max = own ? m_AttackEnd.m_nMaxHP : m_AttackEnd.m_nOtherMaxHP;
    const int shield = own ? m_AttackEnd.m_nShield : m_AttackEnd.m_nOtherShield;
    m_anpcTwo[i].SetHP(hp, max);
    m_anpcTwo[i].SetSP(shield, max / 2);
  }
  if (m_AttackEnd.m_byResult != 0) {
    RecordPlayback("BattleEnd " + std::to_string(m_AttackEnd.m_byResult));
    BeginBattleEnd();
    return;
  }
  SetState(STATE_BATTLE, 0, 0);
  RecordPlayback("ActionDone");
  SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_ActionDone, 0, 0}.Write());
  if (newHand) self.AutoSelectCard();
}

void CDXFightDialog2::OnAnimFrame(int, int, int) {}
void CDXFightDialog2::OnAnimEnd(int) {}
void CDXFightDialog2::ShowActionEffects() {}
void CDXFightDialog2::OnHpListDone() {}

void CDXFightDialog2::LogAttachAttrib(const CFightCommand_AttachAttrib& change) {
  const std::string name = change.m_wCarrier == m_nSelfId ? LoadResString(kPlayerNameText)
                                                          : FighterById(change.m_wCarrier).m_txtName.GetText();
  for (const AttachLine& l : kAttachLines) {
    if (l.effect != change.m_byEffect) continue;
    AddLogLine(FormatResText(LoadResString(change.m_dwInForce ? l.inForce : l.ended), {name}));
  }
}
