// The pre-battle item phase of the battle screen: the first click in the opening talk
// box shows the work skills and items each side brings into the battle (the opening
// record's start entries), lets the player choose a battle mode, summons a helper,
// and then lets the bars slide in.
#include <algorithm>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "battle/screen/FightDialog2.h"
#include "battle/screen/FightDumo.h"
#include "engine/DataPath.h"
#include "data/TableRecords.h"
#include "data/ZR5Data.h"
#include "engine/DirtyRect.h"
#include "services/WorkSkillEffect.h"

namespace {

// The start entries' codes that do more than their popup, and the battle modes.
enum : int { ITEM_MODE11 = 11, ITEM_DUEL = 22, ITEM_ALLY = 25, ITEM_PURCHASE = 32 };
constexpr UINT kMode11Chosen = 760, kMode11Missed = 761, kAllyMissing = 762, kPurchaseChosen = 763,
               kPurchaseMissed = 764, kDuelWon = 765, kDuelLost = 779;
// A computer side's skill animations that leave an effect on the player's fighter.
struct PendingEffect {
  int code, effect;
};
constexpr PendingEffect kPendingEffects[] = {{6, 59}, {8, 57}};

bool IsItemSkill(int code) { return code >= 0 && static_cast<std::size_t>(code) < g_ZR5Data.m_apWorkSkill.size(); }

}  // namespace

// ---------------------------------------------------------------------------
// The pre-battle items

void CDXFightDialog2::RunItemPhase() {
  ShowTalkWidgets(FALSE);
  const FightSetData& data = *m_pSetData;
  const std::size_t counts[2] = {data.m_abyEntryCount[0], data.m_abyEntryCount[1]};
  bool going = true;
  int side = m_nSelfId & 1;
  for (int pass = 0; pass < 2 && going; ++pass, side = 1 - side) {
    if (counts[side] == 0) continue;
    const std::size_t first = side == 0 ? 0 : counts[0];
    going = RunSideItems(pass, side, first, counts[side]);
  }
  if (going) SetState(STATE_BARS_IN, 0, 0);
  ShowTalkWidgets(TRUE);
}

bool CDXFightDialog2::RunSideItems(int index, int side, std::size_t first, std::size_t count) {
  CFightNpc& npc = m_anpcTwo[index];
  std::vector<FightStartEntry>& entries = m_pSetData->m_aEntry;
  // The record's reader keeps only the entries its counts name.
  count = std::min(count, entries.size() > first ? entries.size() - first : 0);
  if (!npc.m_bHasCards) {
    if (count == 0) return true;
    const FightStartEntry& entry = entries[first];
    PlayFightSkillAnimation(entry.m_byCode, entry.m_nValue);
    for (const PendingEffect& p : kPendingEffects)
      if (entry.m_byCode == p.code) m_anpcTwo[NPC_INDEX_SELF].m_aiListA.push_back(p.effect);
    return true;
  }
  for (std::size_t k = first; k < first + count; ++k) {
    FightStartEntry& entry = entries[k];
    const int code = entry.m_byCode;
    if (!IsItemSkill(code)) continue;
    const int r = side == m_nSelfId ? ShowWorkSkillEffect(code, &entry.m_nValue, npc.m_nID, true, false) : -1;
    const auto chooseMode = [&](int mode, UINT chosen) {
      SetState(STATE_WAITING, 0, 0);
      SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_BattleMode, 0, mode}.Write());
      AddLogString(chosen);
    };
    switch (code) {
      case ITEM_MODE11:
        if (r != 0) break;
        if (!entry.m_byFlag) {
          AddLogString(kMode11Missed);
          break;
        }
        chooseMode(ITEM_MODE11, kMode11Chosen);
        return false;
      case ITEM_DUEL: {
        if (r != 0) break;
        CFight_Dumo duel;
        duel.Create(entry.m_nValue, this, 0, 0);
        const int won = duel.DoModal();
        if (static_cast<unsigned>(won) < static_cast<unsigned>(entry.m_nValue)) {
          AddLogString(kDuelLost);
          break;
        }
        chooseMode(ITEM_DUEL, kDuelWon);
        return false;
      }
      case ITEM_ALLY: {
        // The low word names the character that comes to help.
        const int character = entry.m_nValue & 0xFFFF;
        npc.m_nCryType = character;
        const auto& npcs = g_ZR5Data.m_apNpcInfor;
        const CNpcInfor* rec = static_cast<std::size_t>(character) < npcs.size()
                                   ? npcs[static_cast<std::size_t>(character)].get()
                                   : nullptr;
        if (!rec || rec->m_bFlag) {
          ShowMessage(LoadResString(kAllyMissing), 0);
          break;
        }
        // Loaded here, not by the background loader: the fighter draws its effect
        // players without waiting for one.
        const std::string* names[CFightNpc::kEffectPlayers] = {&rec->m_astrAnim[0][CNpcInfor::ANIM_STAND],
                                                               &rec->m_astrAnim[0][CNpcInfor::ANIM_DEFENCE],
                                                               &rec->m_astrAnim[0][CNpcInfor::ANIM_ATTACK1]};
        for (int i = 0; i < CFightNpc::kEffectPlayers; ++i) {
          const std::string path = names[i]->empty() ? std::string() : MakeDataName("", *names[i]);
          if (!path.empty()) npc.m_aEffectPlayer[i].Load(path.c_str(), FALSE);
          npc.m_aEffectPlayer[i].Play();
        }
        npc.m_nEffectPlayer = 0;
        break;
      }
      case ITEM_PURCHASE:
        if (r != 0) break;
        npc.AddMoney(-entry.m_nValue);
        AddDirtyRect(nullptr);
        if (!entry.m_byFlag) {
          AddLogString(kPurchaseMissed);
          break;
        }
        chooseMode(ITEM_PURCHASE, kPurchaseChosen);
        return false;
      default:
        break;
    }
  }
  return true;
}
