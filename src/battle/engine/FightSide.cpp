// A side's card effects: their values, how a played card starts one, how they run
// down turn by turn or by the millisecond, and the turn meter they act on.
#include "battle/engine/FightSide.h"

#include <algorithm>

#include "battle/engine/FightManager.h"
#include "battle/engine/FightMath.h"
#include "data/CardData.h"
#include "data/ZR5Data.h"
#include "platform/Rand.h"

namespace {

// Effects whose turns do not run down: 6, 7 and 23 end by their own clocks, 24
// and 27 last the whole battle.
bool KeepsTurns(int effect) { return effect == 6 || effect == 7 || effect == 23 || effect == 24 || effect == 27; }

}  // namespace

const CCardEffectInfor* FightEffectRecord(int effect) {
  if (effect < 0 || static_cast<std::size_t>(effect) >= g_ZR5Data.m_apCardEffect.size()) return nullptr;
  return g_ZR5Data.m_apCardEffect[static_cast<std::size_t>(effect)].get();
}

int FightEffectCount() { return static_cast<int>(g_ZR5Data.m_apCardEffect.size()); }

// The assignment wipes every member, so the side number and the manager have to be stored after
// it. The state list gets at least 50 rows whatever the table's size, so State never answers null
// for 6, 7 and 23, which AdvanceMeter relies on.
void CFightSide::Reset(int side, CFightManager* manager) {
  *this = CFightSide();
  m_nSide = side;
  m_pManager = manager;
  m_aEffectState.assign(static_cast<std::size_t>(std::max(FightEffectCount(), MIN_EFFECT_STATES)), {});
}

const CCardEffectInfor* CFightSide::Record(int effect) const { return FightEffectRecord(effect); }

CFightEffectState* CFightSide::State(int effect) {
  if (effect < 0 || static_cast<std::size_t>(effect) >= m_aEffectState.size()) return nullptr;
  return &m_aEffectState[static_cast<std::size_t>(effect)];
}

bool CFightSide::IsUnder(int effect) {
  const CFightEffectState* st = State(effect);
  return st && st->m_bInForce;
}

bool CFightSide::HasEffectEntry(int effect) const {
  if (!Record(effect)) return false;
  return std::any_of(m_pManager->m_apEffect.begin(), m_pManager->m_apEffect.end(), [&](const auto& e) {
    return e->m_nCarrier == m_nSide && e->m_nEffect == effect && e->m_bStarted && e->m_nTurns != 0;
  });
}

float CFightSide::LevelFactor(int level) {
  switch (level) {
    case 0: return 1.2f;
    case 1: return 1.5f;
    case 2: return 2.0f;
    default: return 1.0f;
  }
}

int CFightSide::SelectedCount() const {
  return static_cast<int>(std::count(std::begin(m_abSelected), std::end(m_abSelected), true));
}

void CFightSide::ClearSelection() {
  std::fill(std::begin(m_abSelected), std::end(m_abSelected), false);
  m_nSelCount = m_nSelKind = m_nSelAttack = m_nSelDefence = 0;
  m_bySelFlags = 0;
}

void CFightSide::AddHP(long long delta) {
  // The sum is taken in 64 bits, and a negative maximum counts as 0 so that the bounds stay in
  // order. With 30 of 100 points, -50 leaves 0 and +90 leaves 100.
  m_nHP = static_cast<int>(std::clamp<long long>(m_nHP + delta, 0, std::max(m_nMaxHP, 0)));
}

void CFightSide::SetShield(long long shield) { m_nShield = fightmath::ToShort(shield); }

// ---------------------------------------------------------------------------
bool CFightSide::GetEffectValue(int effect, float* value) {
  if (value) *value = 0;
  const CCardEffectInfor* rec = Record(effect);
  for (auto& entry : m_pManager->m_apEffect) {
    if (entry->m_nCarrier != m_nSide || entry->m_nEffect != effect) continue;
    if (!rec) {
      entry->m_nTurns = 0;  // a number outside the table: ended at the next expiry
      continue;
    }
    if (!entry->m_bStarted || entry->m_nTurns == 0) continue;
    // The first entry that passes the tests decides. Example: base 10 with factor 5.5 draws 10 to
    // 14, and level 0 then gives 12 to 16.8. Asking for a factor of at least 1 also keeps the
    // remainder's divisor above 0.
    float v = static_cast<float>(rec->m_nGroup1Value1);
    if (rec->m_fGroup1Factor >= 1.0f)
      v += static_cast<float>(plat::rand() % fightmath::ToInt(fightmath::Trunc(rec->m_fGroup1Factor)));
    v *= LevelFactor(entry->m_nLevel);
    switch (rec->m_nNumber) {
      case 23: v = static_cast<float>(plat::rand() % 7000 + 8000); break;
      case 24:
      case 26:
      case 27: v = 100; break;
      case 28:
      case 29: v = 45; break;
      case 31: v = 50; break;
      case 32: v = 0; break;
      default: break;
    }
    int w = 0;
    // Comes after the fixed values and so scales them too: a skill value of 20 turns 100 into 120.
    if (effect <= 9 && m_pManager->Skill(m_nSide, 40, &w)) v *= 1.0f + static_cast<float>(w) / 100.0f;
    if (value) *value = v;
    return true;
  }
  return false;
}

CFightEffect* CFightSide::AddEffect(const CCardCalcData& card) {
  const CFightSide& other = m_pManager->m_aSide[1 - m_nSide];
  const int kind = card.GetKind();
  const int effect = card.GetEffectIndex();
  // A refused card returns null before anything reaches the list. Standing effects 58 and 64 of
  // the other side stop each kind-2 card, 55 only those of effects 7 and 8.
  if (kind == 3 && card.GetLevel() == 0) return nullptr;
  if (kind == 2 && (other.HasStandingEffect(58) || other.HasStandingEffect(64))) return nullptr;
  const CCardEffectInfor* rec = Record(effect);
  if (!rec) return nullptr;
  if (kind == 2 && (effect == 7 || effect == 8) && other.HasStandingEffect(55)) return nullptr;

  CFightEffect e;
  e.m_nEffect = effect;
  e.m_nLevel = kind == 3 ? card.GetLevel() : card.GetStage();
  e.m_nCarrier = m_nSide;
  e.m_bStarted = rec->m_bFlag;
  e.m_nTurns = rec->m_nValue;
  // Against a player side the turns are halved and rounded up: 5 become 3, and 1 stays 1.
  if (m_pManager->IsPlayerSide(1 - m_nSide) && e.m_nTurns > 1) e.m_nTurns = (e.m_nTurns + 1) / 2;
  // Past the cap of the level curve the turns follow the level instead.
  const double a = rec->m_nGroup1Value1, c = rec->m_nGroup1Value2, s = rec->m_fGroup1Factor;
  const double curve = a < c ? a + e.m_nLevel * s : a - e.m_nLevel * s;
  // Example of a rising curve: a 10, c 30 and s 5 at level 6 give 40, past the cap of 30. The cap
  // takes (30 - 10) / 5 = 4 levels, so the 2 left over are multiplied by the group-2 factor and
  // added to its base. A result above 0 replaces the turns set above, halving included.
  if (rec->m_bGroup2 && (a < c ? curve >= c : curve <= c)) {
    const double turns =
        static_cast<double>(e.m_nLevel - fightmath::Trunc((c - a) / fightmath::Divisor(s))) * rec->m_fGroup2Factor +
        rec->m_nGroup2Value1;
    if (turns > 0) e.m_nTurns = fightmath::ToInt(fightmath::Trunc(turns));
  }
  const int otherSide = 1 - m_nSide;
  // The record's number settles who carries the entry and whether it starts at once. An entry left
  // unstarted loses no turn at its first ExpireEffects pass, which merely starts it.
  switch (rec->m_nNumber) {
    case 1:
    case 4:
    case 5: e.m_bStarted = true; break;
    case 2:
      e.m_nTurns = 1;
      e.m_bStarted = true;
      e.m_nCarrier = otherSide;
      break;
    case 3:
      e.m_bStarted = true;
      e.m_nCarrier = otherSide;
      break;
    case 0:
    case 6:
    case 7:
    case 8:
    case 23:
    case 33:
    case 34:
    case 35:
    case 36: e.m_nCarrier = otherSide; break;
    default: break;
  }
  return m_pManager->AddEntry(e.m_nCarrier, e.m_nEffect, e.m_nLevel, e.m_nTurns, e.m_bStarted);
}

void CFightSide::ExpireEffects() {
  auto& list = m_pManager->m_apEffect;
  // Copies, because erasing destroys the entry; the reports wait until the walk is over and no
  // iterator into the shared list is held.
  std::vector<CFightEffect> ended;
  for (auto it = list.begin(); it != list.end();) {
    CFightEffect& e = **it;
    if (e.m_nCarrier != m_nSide) {
      ++it;
      continue;
    }
    // Example: an unstarted entry with 2 turns is started by the first pass, drops to 1 in the
    // second and ends in the third; a started one ends in the second.
    if (!e.m_bStarted)
      e.m_bStarted = true;
    else if (!KeepsTurns(e.m_nEffect))
      --e.m_nTurns;
    if (Record(e.m_nEffect) && e.m_nTurns > 0) {
      ++it;
      continue;
    }
    ended.push_back(e);
    it = list.erase(it);
  }
  for (const CFightEffect& e : ended) {
    const bool another28 = e.m_nEffect == 28 && std::any_of(list.begin(), list.end(), [](const auto& x) {
                             return x->m_nEffect == 28 && x->m_nTurns > 0;
                           });
    if (!another28) ReportEnd(e);
  }
}

// An ending effect of kind 33 costs its carrier the turn.
void CFightSide::ReportEnd(const CFightEffect& entry) {
  const CCardEffectInfor* rec = Record(entry.m_nEffect);
  if (!rec || rec->m_nNumber != 33 || !m_pManager->m_bRunning) return;
  CFightManager& m = *m_pManager;
  const int s = entry.m_nCarrier;
  // The records form one passed action and are queued in this order before Flush, which sends the
  // batch and checks the end record in it. Emptying the meter afterwards is what costs the turn.
  m.Queue(FightBeginAttack{static_cast<SHORT>(s)}.Write());
  CFightCommand_AttackAction action;
  action.m_nFighter = static_cast<SHORT>(s);
  action.m_byCode = FIGHT_ACTION_PASS;
  m.Queue(action.Write());
  m.QueueEnd(m.MakeAttackEnd(s, FIGHT_RESULT_GOING_ON));
  m.Flush(s);
  m.m_aSide[s].m_nCurMV = 0;
}

void CFightSide::RemoveEffect(int effect) {
  auto& list = m_pManager->m_apEffect;
  std::erase_if(list, [&](const auto& e) { return e->m_nCarrier == m_nSide && e->m_nEffect == effect; });
  int source = m_nSide;
  if (CFightEffectState* st = State(effect)) {
    // Read before the state is cleared, since the report below names the side whose card started
    // the effect; without a state the side itself is named.
    source = st->m_nSource;
    *st = {};
  }
  m_pManager->EmitAttach(source, m_nSide, effect, false, 0, 0);
}

bool CFightSide::AdvanceMeter(int t) {
  // The effect clocks run at double speed on a player side: a freeze of 3000 ms ends after 1500 ms
  // of frames.
  const int t2 = m_pManager->IsPlayerSide(m_nSide) ? 2 * t : t;
  // Taken before any clock runs, so the frame in which a freeze ends still returns false.
  const bool frozen = IsUnder(6) || IsUnder(23);
  if (CFightEffectState* st = State(7); st && st->m_bInForce) {
    st->m_nValue = fightmath::ToInt(static_cast<long long>(st->m_nValue) - t2);
    if (st->m_nValue <= 0) RemoveEffect(7);
  }
  // Effect 6 goes first; while it holds, the clock of 23 stands still.
  const int freeze = IsUnder(6) ? 6 : IsUnder(23) ? 23 : -1;
  if (freeze < 0) {
    m_nCurMV = static_cast<SHORT>(std::min<int>(m_nCurMV + t, m_nMaxMV));
    return !frozen;
  }
  CFightEffectState& st = *State(freeze);
  st.m_nValue = fightmath::ToInt(static_cast<long long>(st.m_nValue) - t2);
  if (st.m_nValue <= 0) {
    // The meter gets half of the time that lay beyond the freeze.
    const long long beyond = -static_cast<long long>(st.m_nValue);
    // Example for a player side: 100 ms of freeze and a frame of 150 ms take 300 off, leaving
    // -200, so the meter gains 100. A computer side ends at -50 and gains 25.
    m_nCurMV = fightmath::ToShort(std::min<long long>(m_nCurMV + beyond / 2, m_nMaxMV));
    RemoveEffect(freeze);
    m_pManager->EmitValue(FIGHTCOMMAND_TYPE_SetCurMV, m_nSide, m_nCurMV);
  }
  return !frozen;
}

// ---------------------------------------------------------------------------
void CFightSide::SetStandingEffect(const CCardCalcData& card) {
  if (Record(card.GetEffectIndex())) m_nStandingEffect = card.GetEffectIndex();
}

void CFightSide::ClearStandingEffect(int effect) {
  if (m_nStandingEffect == effect) m_nStandingEffect = NO_EFFECT;
}

void CFightSide::AdoptEffects() {
  auto& list = m_pManager->m_apEffect;
  // Takes over every entry of the shared list, the other side's included; on side 1 each also
  // loses a turn.
  for (auto& e : list) {
    e->m_nCarrier = m_nSide;
    if (m_nSide != 0) --e->m_nTurns;
  }
  // Entries dropped here leave without a ReportEnd or an attach record, unlike in ExpireEffects
  // and RemoveEffect.
  std::erase_if(list, [](const auto& e) { return e->m_nTurns <= 0; });
}
