// The end of a battle: each player side's experience, money, item and card
// experience, written into its role and reported in an Upgrade record; the hit
// points and MV that go back into the roles after every action; the end callback.
#include <cstdio>

#include "battle/engine/FightManager.h"
#include "battle/engine/FightMath.h"
#include "data/NpcData.h"
#include "data/RoleCalcData.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "platform/Rand.h"

using fightmath::ToInt;

namespace {

// The most a lost battle can take from a player's money, whatever share the 30 percent in EndSide
// comes to.
constexpr int kMaxLossMoney = 9999;

// The experience a card used c times gains in a won (or timed-out) battle.
long long CardGain(const CCardCalcData& card, int c, bool won) {
  if (g_ZR5Data.m_bNewCardRule) return c;
  switch (card.GetKind()) {
    case 3: return (won ? 3LL : 2LL) * c;
    case 0: {
      const int level = card.GetLevel();
      // Higher levels learn more slowly, and the bounds belong to the faster band: level 30 still
      // earns 120 a use, level 31 earns 80, level 60 still 80 and level 61 only 40.
      return (level > 60 ? 40LL : level > 30 ? 80LL : 120LL) * c;
    }
    // The gain falls with the stage: two uses give 480 at stage 0, 320 at stage 1 and 160 at stage
    // 2.
    default: return 4LL * c * (60 - 20 * card.GetStage());
  }
}

int Overall(const CCardCalcData& card) { return card.GetStage() * 99 + card.GetLevel(); }

}  // namespace

// Settles one side and queues its Upgrade record. A battle that goes on and a side without a
// player role get nothing, so QueueEnd can call this for both sides after any action.
void CFightManager::EndSide(int side, const FightAttackEnd& end) {
  CRoleCalcData* player = Player(side);
  if (end.m_byResult == FIGHT_RESULT_GOING_ON || !player) return;
  CFightSide& sd = m_aSide[side];
  // The record tells the result from the view of m_nFighter; the other side has to read it
  // mirrored.
  const int r = end.m_nFighter == side ? end.m_byResult : MirrorFightResult(end.m_byResult);
  const bool computer = !IsPlayerSide(1 - side);
  const CMonsterCalcData* monster = Monster(1 - side);
  const int monsterValue = monster ? monster->GetMonsterValue() : 0;
  // m_wExp has been collected by PlayCards: 2 for a kind-3 play, otherwise the number of cards
  // when more than one was played.
  long long exp = sd.m_wExp + 10LL;
  long long money = 0;
  FightUpgrade up;
  up.m_nFighter = static_cast<SHORT>(side);
  switch (r) {
    case FIGHT_RESULT_MODE11:
    case FIGHT_RESULT_MODE22:
    case FIGHT_RESULT_MODE32:
      if (computer) {
        exp += monsterValue;
        money = (plat::rand() % 5 + 10) * exp;
      } else {
        exp = 50;
        money = 200;
      }
      break;
    case FIGHT_RESULT_LOST:
    case FIGHT_RESULT_ESCAPED:
      exp = 0;
      // A loss costs three tenths of the money: 1000 loses 300, while 50000 would lose 15000 and
      // is held to 9999. An escape costs nothing, and skill 18 even pays its value.
      if (r == FIGHT_RESULT_LOST)
        money = std::max(-(3LL * player->GetMoney() / 10), static_cast<long long>(-kMaxLossMoney));
      else if (int v = 0; Skill(side, 18, &v))
        money = v;
      GainCollectionExp(side);
      break;
    case FIGHT_RESULT_TIME_UP:
    case FIGHT_RESULT_WON: {
      GainCardExp(side, r, up);
      if (computer) exp += monsterValue;
      // The order matters: the halving comes before the money is worked out, effect 24 after it.
      // With 100 experience a time-up leaves 50 and pays 500 to 750; effect 24 then doubles the
      // experience alone.
      if (r == FIGHT_RESULT_TIME_UP) exp /= 2;
      money = (plat::rand() % 6 + 10) * exp;
      float v = 0;
      if (sd.GetEffectValue(24, &v)) exp *= 2;
      if (sd.GetEffectValue(27, &v)) money *= 2;
      break;
    }
    default: break;
  }
  // This stands outside the switch, so a lost or escaped battle brings the item too, one of units
  // 20 to 24.
  if (Skill(side, 8)) {
    up.m_nItem = static_cast<SHORT>(plat::rand() % 5 + 20);
    player->AddUnit(up.m_nItem);
  }
  player->AddMoney(ToInt(money));
  up.m_nMoney = fightmath::ToShort(money);
  // Experience is 0 after a loss or an escape, and the level and attribute fields of the record
  // then keep their initial values.
  if (exp > 0) ApplyExp(side, ToInt(exp), up);
  Queue(up.Write());
}

// Each card used in the battle gains experience by its kind and level.
void CFightManager::GainCardExp(int side, int result, FightUpgrade& up) {
  CRoleCalcData& player = *Player(side);
  const int deckSize = static_cast<int>(player.m_aDeck.size());
  for (int pos = 0; pos < CFightSide::DECK && pos < deckSize; ++pos) {
    const int c = m_aSide[side].m_awUseCount[pos];
    if (c == 0) continue;
    CCardCalcData& card = *player.GetDeckCard(pos);
    const int before = Overall(card);
    const long long gain = CardGain(card, c, result == FIGHT_RESULT_WON);
    // The experience is added in any case; a result of 0 or less only keeps the card out of the
    // log and the record.
    if (card.AddExp(ToInt(gain)) <= 0) continue;
    char line[160];
    std::snprintf(line, sizeof line, "Card lvup::%s:%d-->%d", card.GetName().c_str(), before, Overall(card));
    WriteRunLogLine(line);
    up.m_aCard.push_back({static_cast<WORD>(card.GetCardIndex()), static_cast<WORD>(before),
                          static_cast<WORD>(Overall(card)), static_cast<WORD>(card.GetPercent())});
  }
}

// After a loss or an escape only the collection cards gain, one point per use.
void CFightManager::GainCollectionExp(int side) {
  CRoleCalcData& player = *Player(side);
  const int deckSize = static_cast<int>(player.m_aDeck.size());
  for (int pos = 0; pos < CFightSide::DECK && pos < deckSize; ++pos) {
    const int c = m_aSide[side].m_awUseCount[pos];
    CCardCalcData& card = *player.GetDeckCard(pos);
    if (c > 0 && card.GetKind() == 3) card.AddExp(c);
  }
}

void CFightManager::ApplyExp(int side, int exp, FightUpgrade& up) {
  CRoleCalcData& player = *Player(side);
  if (int v = 0; Skill(side, 33, &v)) {
    // The product is taken in 64 bits, as exp times v may not fit an int. With exp 200 and v 50
    // the side gets 300.
    exp = ToInt(exp + static_cast<long long>(exp) * v / 100);
    up.m_bySkill33 = 1;
  }
  up.m_wExp = fightmath::ToWord(exp);
  // The values are taken before AddExp, because the gains reported below are the differences it
  // makes.
  const int maxHP = player.GetMaxHP(), reputation = player.GetReputation(), stamina = player.GetStamina();
  const int intelligence = player.GetIntelligence(), charm = player.GetCharm(), level = player.GetLevel();
  // The role gets the amount already narrowed to a WORD, so that it matches what the record
  // reports.
  player.AddExp(up.m_wExp);
  up.m_byLevelBefore = static_cast<BYTE>(level);
  up.m_byLevelAfter = static_cast<BYTE>(player.GetLevel());
  up.m_byMaxHPGain = static_cast<BYTE>(player.GetMaxHP() - maxHP);
  up.m_byReputationGain = static_cast<BYTE>(player.GetReputation() - reputation);
  up.m_byStaminaGain = static_cast<BYTE>(player.GetStamina() - stamina);
  up.m_byIntelligenceGain = static_cast<BYTE>(player.GetIntelligence() - intelligence);
  up.m_byCharmGain = static_cast<BYTE>(player.GetCharm() - charm);
}

// Flush calls this once the batch is out. HP and MV return to the roles even while the battle goes
// on, and before the callback, which can therefore read the final values from them.
void CFightManager::OnBattleEnd(const FightAttackEnd& end) {
  // Once over, a battle stays over whatever records follow.
  m_bRunning = m_bRunning && end.m_byResult == FIGHT_RESULT_GOING_ON;
  for (int s = 0; s < 2; ++s) {
    m_apRole[s]->SetCurMV(m_aSide[s].m_nCurMV);
    m_apRole[s]->SetCurHP(m_aSide[s].m_nHP);
  }
  if (!m_pfnEnd || end.m_byResult == FIGHT_RESULT_GOING_ON) return;
  // The callback takes side 0's result first, so the two are swapped when the record speaks for
  // side 1.
  const int r = end.m_byResult;
  const int mirror = MirrorFightResult(r);
  if (end.m_nFighter == 0)
    m_pfnEnd(m_pContext, r, mirror);
  else
    m_pfnEnd(m_pContext, mirror, r);
}
