// One action of a side: the player's card attack with its work skills and one-shot
// cards, the computer's attack with its standing effects, the boss's special
// attack, and the attack, defence, damage and maximum-MV rules they share.
#include <algorithm>
#include <cmath>

#include "battle/engine/FightManager.h"
#include "battle/engine/FightMath.h"
#include "data/NpcData.h"
#include "data/RoleCalcData.h"
#include "platform/Rand.h"

using fightmath::ToInt;
using fightmath::ToShort;
using fightmath::Trunc;

namespace {

// The first value is compared with a role's index, the other two with a card's effect index.
constexpr int kBossType = 13;
constexpr int kSwapEffect = 22;
constexpr int kDuelEffect = 25;

// Counts the lowest four bits only: binary 1011 gives 3.
int BitCount(int bits) {
  int n = 0;
  for (int b = 0; b < 4; ++b) n += (bits >> b) & 1;
  return n;
}

}  // namespace

void CFightManager::DoAttack(int s) {
  CFightSide& side = m_aSide[s];
  if (!side.IsFull() || AnyWaiting()) return;
  // A player's attack with no card selected is no action: it would make no record
  // for a screen to acknowledge, and would hold both sides waiting for one.
  if (IsPlayerSide(s) && side.SelectedCount() == 0) return;
  // The turn is counted before the attack, because ComputeAttackPower uses m_nTurns as the
  // exponent for work skill 24.
  side.m_nTurns = ToShort(side.m_nTurns + 1);
  if (IsPlayerSide(s))
    PlayerAttack(s);
  else
    ComputerAttack(s);
  Flush(s);
  // When the fight is no longer running after the flush, effects are left as they are. Otherwise
  // EndOfEffect8 goes first, because it looks for an entry with exactly one turn left before
  // ExpireEffects deals with the entries.
  if (!m_bRunning) return;
  EndOfEffect8(s);
  side.ExpireEffects();
}

// When the side carries effect 8 on its last turn, its state is reset and its removal is
// announced. With no such entry nothing happens.
void CFightManager::EndOfEffect8(int s) {
  CFightSide& side = m_aSide[s];
  const bool ending = std::any_of(m_apEffect.begin(), m_apEffect.end(), [s](const auto& e) {
    return e->m_nCarrier == s && e->m_nEffect == 8 && e->m_nTurns == 1;
  });
  if (!ending) return;
  if (CFightEffectState* st = side.State(8)) *st = {};
  EmitAttach(s, s, 8, false, 0, 0);
}

// ---------------------------------------------------------------------------
int CFightManager::ComputeAttackPower(int s) {
  // The steps build on each other, so their order matters: attack 200 with effect 2 at 30 falls to
  // 140, and effect 9 at 50 then adds 70 for 210. Own standing effect 58 shuts out effect 2. Rolls
  // are made inside, so another call can give another result; an action calls this once and passes
  // the value on.
  CFightSide& side = m_aSide[s];
  long long attack = side.m_nAttack;
  float v = 0;
  if (!HasOwnStandingEffect(s, 58) && side.GetEffectValue(2, &v))
    attack = std::max<long long>(attack + Trunc(static_cast<double>(attack) * v * -0.01), 1);
  if (side.GetEffectValue(9, &v)) attack += Trunc(static_cast<double>(attack) * v * 0.01);
  if (side.HasStandingEffect(61) && Roll(20)) attack += attack / 5;
  if (side.HasStandingEffect(62) && Roll(30)) attack += 3 * attack / 10;
  // Effect 7 wipes out everything gained so far, and the floor at the end turns the 0 into 1.
  if (side.GetEffectValue(7, &v)) attack = 0;
  // The bonus compounds with the side's turns: attack 100 with w at 10 gives 121 on turn 2.
  if (int w = 0; Skill(s, 24, &w))
    attack = Trunc(static_cast<double>(attack) * std::pow(1.0 + w / 100.0, side.m_nTurns));
  side.m_nAttackPower = ToInt(std::max<long long>(attack, 1));
  return side.m_nAttackPower;
}

int CFightManager::ComputeDefencePower(int s) {
  // Halving comes before doubling and drops the remainder, so 101 with effects 33 and 6 ends at
  // 100. Unlike the attack power, the result has no floor of 1.
  CFightSide& side = m_aSide[s];
  long long defence = side.m_nDefence;
  float v = 0;
  if (side.GetEffectValue(33, &v)) defence /= 2;
  if (side.GetEffectValue(6, &v)) defence *= 2;
  if (m_aSide[1 - s].GetEffectValue(68, &v)) defence -= defence / 5;
  if (side.HasStandingEffect(61) && Roll(20)) defence -= defence / 20;
  if (side.HasStandingEffect(65)) defence *= 2;
  side.m_nDefencePower = ToInt(defence);
  return side.m_nDefencePower;
}

// Damage is returned as a negative number, ready to be added to hit points. Attack 100 against
// defence 100 with base 50 gives 50, and the spread of -5 to +4 percent makes that 48 to 52. A
// positive base costs at least 1; a base of 0 or less does no damage.
int CFightManager::Damage(int attack, int defence, int base) {
  if (base <= 0) return 0;
  long long v = 2LL * attack * base / fightmath::Divisor(static_cast<long long>(attack) + defence);
  v += v * (plat::rand() % 10 - 5) / 100;
  return -ToInt(std::max<long long>(v, 1));
}

// The amount is negative. A piercing hit leaves the shield alone; otherwise the shield takes it
// first and hit points take the rest: shield 30 and amount -50 leave shield 0 and cost 20 hit
// points.
void CFightManager::DealDamage(int s, int amount, bool pierce, bool halfThrough) {
  CFightSide& side = m_aSide[s];
  if (pierce) {
    side.AddHP(amount);
    return;
  }
  const long long before = side.m_nShield;
  long long shield = before + amount;
  if (shield < 0) {
    side.AddHP(shield);
    shield = 0;
  }
  side.SetShield(shield);
  // Half of what the shield absorbed hurts as well: in a hit that used up a shield of 30, another
  // 15 hit points go.
  if (halfThrough && before > 0) side.AddHP(-((before - shield) / 2));
}

// Starts again from the role's own value each time, so ended effects leave no trace. The result
// never drops below 1000: 1200 less 500 gives 1000. The return value lets EmitMaxMV send a command
// only on a change.
bool CFightManager::RecomputeMaxMV(int s) {
  CFightSide& side = m_aSide[s];
  long long mv = m_apRole[s]->GetMaxMV();
  float v = 0;
  if (!HasOwnStandingEffect(s, 58) && !HasOwnStandingEffect(s, 50) && side.GetEffectValue(0, &v)) mv += Trunc(v);
  if (side.GetEffectValue(5, &v)) mv -= Trunc(v);
  const SHORT max = ToShort(std::max<long long>(mv, 1000));
  const bool changed = max != side.m_nMaxMV;
  side.m_nMaxMV = max;
  return changed;
}

void CFightManager::EmitMaxMV(int s) {
  if (RecomputeMaxMV(s)) EmitValue(FIGHTCOMMAND_TYPE_SetMaxMV, s, m_aSide[s].m_nMaxMV);
}

// The acting side's poison: a share of its hit points, never the last one.
int CFightManager::OwnPoison(int s, bool immune) {
  const CFightSide& side = m_aSide[s];
  float v = 0;
  if (immune || !m_aSide[s].GetEffectValue(8, &v)) return 0;
  // The value is a percentage of the current hit points. With 40 left and a value of 150 the share
  // would be -60, and it is held at -39; with 1 left it is 0.
  const long long poison = Trunc(-static_cast<double>(side.m_nHP) * v / 100);
  return ToInt(std::max<long long>(poison, -std::max(side.m_nHP - 1, 0)));
}

// A computer carrier of standing effect 58 or 55 is not hurt by its poison.
int CFightManager::ComputerPoison(int s) {
  return OwnPoison(s, HasOwnStandingEffect(s, 58) || HasOwnStandingEffect(s, 55));
}

// The effects do not add up: values of 10 and 25 give 25, and none gives 0.
int CFightManager::CriticalChance(int s) {
  long long chance = 0;
  for (int e = 37; e <= 47; ++e)
    if (float v = 0; m_aSide[s].GetEffectValue(e, &v)) chance = std::max(chance, Trunc(v));
  return ToInt(chance);
}

// A player defender's work skill 13 takes a share off the damage.
int CFightManager::ReduceBySkill13(int defender, int damage, CFightCommand_AttackAction* action) {
  int w = 0;
  if (!IsPlayerSide(defender) || !Skill(defender, 13, &w) || !Roll(30)) return damage;
  // Damage is negative here: -50 with w at 30 becomes -35.
  w = std::clamp(w, 0, 100);
  damage = ToInt(static_cast<long long>(100 - w) * damage / 100);
  // With an action the reduction is marked in the record and at least 1 damage remains. Without
  // one, a w of 100 can bring the damage to 0.
  if (action) {
    action->m_byReduced = 1;
    if (damage >= 0) damage = -1;
  }
  return damage;
}

// ---------------------------------------------------------------------------
void CFightManager::PlayerAttack(int s) {
  const int d = 1 - s;
  CFightSide& own = m_aSide[s];
  CFightSide& def = m_aSide[d];
  int oneShotPos = -1;  // the deck position of a kind-3 selection's card
  // Takes the first selected card in hand order, before PlayCards runs; PlayOneShot needs the
  // position later.
  for (int i = 0; i < CFightSide::HAND && oneShotPos < 0; ++i)
    if (own.m_abSelected[i]) oneShotPos = Player(s)->m_anFightSlot[i];
  FightBeginAttack begin;
  PlayCards(s, begin);
  // Nothing selected: no records (DoAttack starts no such action).
  if (begin.m_byMask == 0) return;
  begin.m_nFighter = static_cast<SHORT>(s);
  begin.m_byKind = static_cast<BYTE>(own.m_nSelKind);
  Queue(begin.Write());

  CFightCommand_AttackAction action;
  action.m_nFighter = static_cast<SHORT>(s);
  action.m_byCode = FIGHT_ACTION_CARD;
  const bool plainKind = own.m_nSelKind == 0 || own.m_nSelKind == 4;
  if (m_apRole[d]->IsLevelFixed() && plainKind) {
    // One number serves all three skills, tried in order, so at most one succeeds. With skill 7 at
    // 10 and skill 17 at 20, a roll of 5 captures and a roll of 15 kills.
    const int r = plat::rand() % 100;
    int p = 0;
    if (Skill(s, 7, &p) && r < p)
      action.m_byCapture = 1;
    else if (Skill(s, 17, &p) && r < p)
      action.m_byKill = 1;
    else if (Skill(s, 20, &p) && r < p)
      action.m_byDrivenOff = 1;
  }
  // This must come before the powers and the shield gain, because a swap changes the hit points,
  // maximum and shield they are worked out from.
  if (own.m_nSelKind == 3) PlayOneShot(s, oneShotPos, action);

  const int defence = ComputeDefencePower(d);
  long long shieldGain = own.m_nSelDefence;
  // The value counts in half percents: 20 with a maximum of 1000 adds 100.
  if (int v = 0; Skill(s, 44, &v)) shieldGain += static_cast<long long>(own.m_nMaxHP) * v / 200;
  action.m_nShieldGain = ToShort(shieldGain);
  const int attack = ComputeAttackPower(s);
  action.m_nPoison = ToShort(OwnPoison(s, false));
  own.m_nSelCount = 0;
  // The shield stops at half the maximum hit points, while the record keeps the whole gain: 450
  // plus 100 with a maximum of 1000 ends at 500.
  own.SetShield(std::min<long long>(own.m_nShield + shieldGain, own.m_nMaxHP / 2));

  const int heal = PlayerDamage(s, attack, defence, action);
  // For m at 10 the reward is 5 to 14, and kind 4 raises that to 6 to 16. The test for m above 0
  // also keeps the remainder from dividing by zero.
  if (int m = 0; !IsPlayerSide(d) && plainKind && Skill(s, 5, &m) && m > 0) {
    long long money = plat::rand() % m + m / 2;
    if (own.m_nSelKind == 4) money = Trunc(static_cast<double>(money) * 1.2);
    Player(s)->AddMoney(ToInt(money));
    action.m_nMoneyGain = ToShort(money);
  }
  action.m_nOwnHP = ToShort(heal);
  Queue(action.Write());
  // Healing and poison are applied as one sum after the record is queued, and an attacker left at
  // 0 by it is put back to 1.
  const long long change = static_cast<long long>(heal) + action.m_nPoison;
  own.AddHP(change);
  if (change != 0 && own.m_nHP == 0) own.m_nHP = 1;

  // The helper strikes only a defender that is still standing and neither captured nor driven off;
  // -1 means no helper was chosen.
  if (def.m_nHP > 0 && !action.m_byCapture && !action.m_byDrivenOff && own.m_nAssistPos != -1)
    AssistHit(s, attack, defence);
  RescueHeal(d);
  if (action.m_byCapture)
    if (const CMonsterCalcData* monster = Monster(d); monster && monster->GetCardIndex() >= 0)
      Player(s)->AddCard(monster->GetCardIndex(), monster->GetLevel() * 100);
  // A kill has no test of its own here: it counts as won through the defender's hit points.
  const bool won = def.m_nHP <= 0 || action.m_byCapture || action.m_byDrivenOff;
  QueueEnd(MakeAttackEnd(s, won ? FIGHT_RESULT_WON : FIGHT_RESULT_GOING_ON));
  own.m_nCurMV = 0;
  EmitMaxMV(s);
  own.m_wOverflow = 0;
  own.m_byFireBalls = 0;
}

// The damage of the card hit and what it heals the player; returns the healing.
int CFightManager::PlayerDamage(int s, int attack, int defence, CFightCommand_AttackAction& action) {
  const int d = 1 - s;
  CFightSide& own = m_aSide[s];
  CFightSide& def = m_aSide[d];
  int damage;
  if (action.m_byKill) {
    // Shield and hit points are added so that the blow gets through both: 80 hit points and a
    // shield of 20 need -100.
    damage = ToInt(-(static_cast<long long>(def.m_nHP) + def.m_nShield));
  } else {
    damage = Damage(attack, defence, own.m_nSelAttack);
    if (const int c = CriticalChance(s); c > 0 && Roll(c)) {
      damage = ToInt(2LL * damage);
      action.m_byCritical = 1;
    }
    if (IsPlayerSide(d))
      damage = ReduceBySkill13(d, damage, nullptr);
    else if (HasOwnStandingEffect(s, 48) && plat::rand() % 5 == 0)
      damage = 0;
  }
  action.m_nOtherHP = ToShort(damage);
  // The record already holds the 0, and a hit without damage brings no healing and no second hit.
  if (damage == 0) return 0;
  if (IsPlayerSide(d)) {
    // Between two players only two thirds of the damage count: -50 becomes -33, and -1, which
    // would round to 0, stays -1.
    damage = 2 * damage / 3;
    if (damage == 0) damage = -1;
    damage = ReduceBySkill13(d, damage, &action);
    action.m_nOtherHP = ToShort(damage);
  }
  const bool pierce = Skill(s, 46);
  const bool halfThrough = Skill(s, 45);
  DealDamage(d, damage, pierce, halfThrough);
  // Both sources add up and are taken from one hit's full damage, even where the defender had less
  // left: -200 with v at 10 heals 20. A second hit adds nothing.
  long long heal = 0;
  if (int v = 0; Skill(s, 42, &v)) heal += -static_cast<long long>(damage) * v / 100;
  if (float f = 0; own.GetEffectValue(1, &f)) heal += Trunc(static_cast<double>(damage) * f * -0.01);
  int p = 0;
  const bool plainKind = own.m_nSelKind == 0 || own.m_nSelKind == 4;
  if (!action.m_byCapture && def.m_nHP > 0 && Skill(s, 15, &p) && plainKind) {
    // Kind 4 raises the chance by a fifth, from 20 to 24. The second hit repeats the same damage,
    // and the record marks it with a flag instead of a larger number.
    const int chance = own.m_nSelKind == 4 ? ToInt(Trunc(p * 1.2)) : p;
    if (Roll(chance)) {
      DealDamage(d, damage, pierce, halfThrough);
      action.m_bySecondHit = 1;
      action.m_byDetail = 0;
    }
  }
  if (pierce) action.m_byPierce = 1;
  return ToInt(heal);
}

// The one-shot collection cards: effect 22 swaps the two sides' hit points and
// shields, effect 25 draws the gamble duel. Either is used up.
void CFightManager::PlayOneShot(int s, int pos, CFightCommand_AttackAction& action) {
  CRoleCalcData& player = *Player(s);
  CCardCalcData& card = *player.GetDeckCard(pos);
  // The empty card and a card at any level other than 1 have no effect.
  if (&card == &player.m_EmptyCard || card.GetLevel() != 1) return;
  if (card.GetEffectIndex() == kSwapEffect) {
    CFightSide& a = m_aSide[s];
    CFightSide& b = m_aSide[1 - s];
    std::swap(a.m_nShield, b.m_nShield);
    std::swap(a.m_nHP, b.m_nHP);
    std::swap(a.m_nMaxHP, b.m_nMaxHP);
    // The card to use up is found by its effect among the owned cards, and the loop stops at the
    // first one so that further copies are kept.
    for (CCardCalcData& owned : player.m_aCard)
      if (owned.GetEffectIndex() == kSwapEffect) {
        owned.SetLevel(0, 0);
        owned.SetExtra(0);
        break;
      }
  } else if (card.GetEffectIndex() == kDuelEffect) {
    // The low four bits of the extra value remember which outcomes this card has drawn. Starting
    // from 0, outcome 2 stores binary 100 and cannot come again on the next draw.
    const int extra = card.GetExtra();
    const int drawnBefore = BitCount(extra & 0xF);
    // With three or more bits already set, the mask 6 takes over and leaves outcomes 0 and 3 open.
    const int taken = drawnBefore >= 3 ? 0x6 : extra & 0xF;
    int outcome = -1;
    // Random tries are limited to 1000; after that the loop below takes the lowest free outcome,
    // so one is always found.
    for (int i = 0; i < 1000 && outcome < 0; ++i)
      if (const int o = plat::rand() % 4; !(taken & (1 << o))) outcome = o;
    for (int o = 0; o < 4 && outcome < 0; ++o)
      if (!(taken & (1 << o))) outcome = o;
    action.m_byCode = FIGHT_ACTION_DUEL_DRAWN;
    action.m_byDetail = static_cast<BYTE>(outcome);
    m_nDuelSide = s;
    m_nDuelOutcome = outcome;
    // With two outcomes already remembered this is the third draw, and the card is used up.
    if (drawnBefore >= 2) {
      card.SetLevel(0, 0);
      card.SetExtra(0);
    } else {
      card.SetExtra(extra | (1 << outcome));
    }
  }
}

void CFightManager::AssistHit(int s, int attack, int defence) {
  const int d = 1 - s;
  const CCardCalcData& ally = *Player(s)->GetDeckCard(m_aSide[s].m_nAssistPos);
  // The helper hits with its attack and defence added together, but with the player's attack
  // power. Against standing effect 69 the base is 0, so the damage is 0, yet the record is still
  // queued.
  const int base = m_aSide[d].HasStandingEffect(69) ? 0 : ally.GetAttack() + ally.GetDefence();
  const int damage = Damage(attack, defence, base);
  DealDamage(d, damage, false, false);
  CFightCommand_AttackAction action;
  action.m_nFighter = static_cast<SHORT>(s);
  action.m_byCode = FIGHT_ACTION_ASSIST;
  action.m_nOtherHP = ToShort(damage);
  Queue(action.Write());
}

// A player defender low on hit points may heal by its work skill 31.
void CFightManager::RescueHeal(int defender) {
  CFightSide& def = m_aSide[defender];
  int p = 0;
  // A defender at 0 is past rescue. With a maximum of 400 the skill can work at 100 hit points but
  // not at 101.
  if (!IsPlayerSide(defender) || def.m_nHP <= 0 || def.m_nHP > def.m_nMaxHP / 4) return;
  if (!Skill(defender, 31, &p) || !Roll(30)) return;
  // The healing is cut to what is missing: with a maximum of 400 and p at 20 it is 80, but never
  // more than the gap to 400.
  const long long heal =
      std::min<long long>(static_cast<long long>(def.m_nMaxHP) * p / 100, def.m_nMaxHP - def.m_nHP);
  def.AddHP(heal);
  CFightCommand_AttackAction action;
  action.m_nFighter = static_cast<SHORT>(defender);
  action.m_byCode = FIGHT_ACTION_HEAL;
  action.m_byDetail = 31;
  action.m_nOwnHP = ToShort(heal);
  Queue(action.Write());
}

// ---------------------------------------------------------------------------
void CFightManager::ComputerAttack(int s) {
  m_aPending.clear();
  if (IsSpecial(s) && m_apRole[s]->GetIndex() == kBossType) {
    SpecialAttack(s);
    return;
  }
  const int d = 1 - s;
  CFightSide& own = m_aSide[s];
  int attack = 0, defence = 0;
  CFightCommand_AttackAction action = BeginComputerAction(s, attack, defence);
  int shieldGain = 0;
  bool twice = false;
  const int damage = ComputerRule(s, attack, defence, action, shieldGain, twice);
  // Hit points and shields change only after the record is queued. For a double hit the record
  // holds the damage of one, and it is dealt twice.
  Queue(action.Write());
  own.AddHP(action.m_nOwnHP);
  DealDamage(d, damage, false, false);
  if (twice) DealDamage(d, damage, false, false);
  own.SetShield(std::min<long long>(static_cast<long long>(own.m_nShield) + shieldGain, own.m_nMaxHP / 2));
  EndComputerAction(s, action.m_nPoison);
}

// A computer's action opens with its BeginAttack and the two powers.
CFightCommand_AttackAction CFightManager::BeginComputerAction(int s, int& attack, int& defence) {
  Queue(FightBeginAttack{static_cast<SHORT>(s)}.Write());
  attack = ComputerAttackPower(s);
  defence = ComputeDefencePower(1 - s);
  CFightCommand_AttackAction action;
  action.m_nFighter = static_cast<SHORT>(s);
  action.m_byCode = FIGHT_ACTION_COMPUTER;
  return action;
}

// And closes with its own poison, the defender's rescue, the AttackEnd with both
// sides' end step, and its new maximum MV.
void CFightManager::EndComputerAction(int s, int poison) {
  const int d = 1 - s;
  ApplyOwnPoison(s, poison);
  RescueHeal(d);
  // The result is read after RescueHeal, which does nothing for a side at 0, so a beaten defender
  // stays beaten.
  QueueEnd(MakeAttackEnd(s, m_aSide[d].m_nHP <= 0 ? FIGHT_RESULT_WON : FIGHT_RESULT_GOING_ON));
  EmitMaxMV(s);
  m_aSide[s].m_nCurMV = 0;
}

// The computer's attack power, lowered by a player defender's work skill 14.
int CFightManager::ComputerAttackPower(int s) {
  int attack = ComputeAttackPower(s);
  // A w of 30 turns 200 into 140; even a w of 100 leaves an attack of 1.
  if (int w = 0; IsPlayerSide(1 - s) && Skill(1 - s, 14, &w))
    attack = std::max(ToInt(static_cast<long long>(100 - std::clamp(w, 0, 100)) * attack / 100), 1);
  return attack;
}

void CFightManager::ApplyOwnPoison(int s, int poison) {
  CFightSide& own = m_aSide[s];
  own.AddHP(poison);
  if (poison != 0 && own.m_nHP == 0) own.m_nHP = 1;
}

// The first rule that applies decides the computer's action; returns its damage.
int CFightManager::ComputerRule(int s, int attack, int defence, CFightCommand_AttackAction& action, int& shieldGain,
                                bool& twice) {
  CFightSide& own = m_aSide[s];
  float p = 0;
  // Below a quarter of the maximum, effect 49 heals half of it one time in two. The tests run in
  // this order and stop at the first that holds, so a side that heals or loses its turn deals no
  // damage and works out no poison.
  if (own.m_nHP < own.m_nMaxHP / 4 && HasOwnStandingEffect(s, 49) && plat::rand() % 2 == 0) {
    action.m_byCode = FIGHT_ACTION_HEAL;
    action.m_byDetail = 49;
    action.m_nOwnHP = ToShort(own.m_nMaxHP / 2);
  } else if (own.m_nHP < own.m_nMaxHP && HasOwnStandingEffect(s, 63) && plat::rand() % 10 == 0) {
    action.m_byCode = FIGHT_ACTION_HEAL;
    action.m_byDetail = 63;
    action.m_nOwnHP = ToShort(own.m_nMaxHP / 5);  // the hit points stop at the maximum
  } else if (!HasOwnStandingEffect(s, 50) && !HasOwnStandingEffect(s, 58) && own.GetEffectValue(3, &p) &&
             plat::rand() % 100 < p) {
    action.m_byDetail = 3;
  } else if (!HasOwnStandingEffect(s, 58) && !HasOwnStandingEffect(s, 55) && own.GetEffectValue(7, &p)) {
    action.m_byDetail = 7;
  } else {
    return ComputerHit(s, attack, defence, action, shieldGain, twice);
  }
  return 0;
}

int CFightManager::ComputerHit(int s, int attack, int defence, CFightCommand_AttackAction& action, int& shieldGain,
                               bool& twice) {
  const int d = 1 - s;
  CFightSide& own = m_aSide[s];
  CFightSide& def = m_aSide[d];
  // The attack power is also the base: 100 against a defence of 300 gives 50 before the spread.
  int damage = Damage(attack, defence, attack);
  // One time in five the side strikes twice. Such an action skips everything in the other branch:
  // poison, shield gain, critical hit and both of the defender's skills.
  twice = HasOwnStandingEffect(s, 51) && plat::rand() % 5 == 0;
  if (twice) {
    action.m_bySecondHit = 1;
  } else {
    action.m_nPoison = ToShort(ComputerPoison(s));
    if (HasOwnStandingEffect(s, 52) && Roll(30)) shieldGain += own.m_nMaxHP / 10;
    if (HasOwnStandingEffect(s, 56) && Roll(30)) {
      damage = ToInt(2LL * damage);
      action.m_byCritical = 1;
    }
    damage = ReduceBySkill13(d, damage, &action);
    int m = 0;
    // The defender pays m to escape a blow that would take hit points and shield together to 0 or
    // below. This comes after the critical hit and the reduction because it needs the final
    // damage. The money must exceed m: for 500 it takes at least 501.
    if (IsPlayerSide(d) && Skill(d, 28, &m) && static_cast<long long>(def.m_nHP) + def.m_nShield + damage <= 0 &&
        Player(d)->GetMoney() > m && Roll(50)) {
      Player(d)->AddMoney(-m);
      damage = 0;
      action.m_nOtherMoney = ToShort(-static_cast<long long>(m));
    }
  }
  action.m_nShieldGain = ToShort(shieldGain);
  action.m_nOtherHP = ToShort(damage);
  return damage;
}

// The boss's own attack: a normal hit, a hit that leaves the defender carrying
// effect 68, or a hit through the shield.
void CFightManager::SpecialAttack(int s) {
  const int d = 1 - s;
  int attack = 0, defence = 0;
  CFightCommand_AttackAction action = BeginComputerAction(s, attack, defence);
  action.m_nPoison = ToShort(ComputerPoison(s));
  // Values 0 to 2 are the normal hit, 3 adds effect 68 for three turns and 4 goes through the
  // shield.
  const int r = plat::rand() % 5;
  action.m_byCode = r <= 2 ? FIGHT_ACTION_COMPUTER : FIGHT_ACTION_SPECIAL;
  action.m_byDetail = r == 4 ? 1 : 0;
  // The defence was worked out before this, so the new effect does not change the present hit.
  if (r == 3) AddEntry(d, 68, 0, 3, false);
  const int damage = std::min(Damage(attack, defence, attack), -1);
  DealDamage(d, damage, r == 4, false);
  action.m_nOtherHP = ToShort(damage);
  Queue(action.Write());
  EndComputerAction(s, action.m_nPoison);
  EmitMaxMV(d);
}

// An entry of the active effects, or the values of the one already carried.
CFightEffect* CFightManager::AddEntry(int carrier, int effect, int level, int turns, bool started) {
  // A carrier has one entry for an effect: adding it again overwrites the old values, so the turns
  // start over instead of adding up. The list owns the entry. The returned pointer stays good when
  // the list grows, because each entry is allocated on its own.
  const CFightEffect e{effect, level, turns, started, carrier};
  for (auto& entry : m_apEffect)
    if (entry->m_nCarrier == carrier && entry->m_nEffect == effect) {
      *entry = e;
      return entry.get();
    }
  m_apEffect.push_back(std::make_unique<CFightEffect>(e));
  return m_apEffect.back().get();
}
