/*
 * Turns a monster's record index and level into fighting values and looks. Recalc picks a level
 * bracket and fills hit points, attack, defence and name from the record in g_ZR5Data; UpdateLooks
 * runs it and then copies the pictures. CNpcData's level setters, Reset and SetMonster all end in
 * UpdateLooks, so a change of index or level refreshes everything derived from them. Serialize
 * therefore stores just the index, level, current hit points and saved values, and rebuilds the
 * rest on loading.
 */
#include "data/NpcData.h"

#include <algorithm>
#include <cstdint>

#include "data/ZR5Data.h"
#include "platform/Archive.h"

std::vector<std::unique_ptr<CNpcData>> g_apNpcData;

namespace {

// "妖怪" in the ANSI code page of the game's texts.
constexpr const char* kDefaultNpcName = "\xD1\xFD\xB9\xD6";

// Levels 0 to 29 give 0, 30 to 59 give 1 and 60 upwards give 2; the cap matters from 90, where 90
// / 30 would be 3.
int Bracket(int level) { return std::min(level / 30, 2); }

}  // namespace

int CNPCBaseData::Create(SHORT index, SHORT value, BYTE levelFromExp) {
  m_nIndex = index;
  m_bLevelFromExp = levelFromExp;
  if (levelFromExp)
    m_nExp = value;
  else
    m_nLevel = value;
  m_bValid = 1;
  return Recalc();
}

void CNPCBaseData::SetHP(int cur, int max) {
  m_nMaxHP = std::min(max, 9999);
  m_nCurHP = std::min(cur, m_nMaxHP);
}

int CNPCBaseData::SetMV(int cur, int max) {
  m_nMaxMV = static_cast<SHORT>(max);
  m_nCurMV = static_cast<SHORT>(std::max(std::min(cur, static_cast<int>(m_nMaxMV)), 0));
  return m_nMaxMV;
}

// The inner max keeps the upper bound from falling below 0, which std::clamp requires; a negative
// maximum gives 0.
void CNPCBaseData::SetCurHP(int n) { m_nCurHP = std::clamp(n, 0, std::max(m_nMaxHP, 0)); }
void CNPCBaseData::SetCurMV(int n) {
  m_nCurMV = static_cast<SHORT>(std::clamp(n, 0, std::max(static_cast<int>(m_nMaxMV), 0)));
}
void CNPCBaseData::AddCurHP(int n) {
  // The sum is made in 64 bits, so a huge amount cannot overflow before SetCurHP limits it to
  // 0..maximum.
  SetCurHP(static_cast<int>(std::clamp<long long>(0LL + m_nCurHP + n, INT32_MIN, INT32_MAX)));
}

// ---------------------------------------------------------------------------
const CNpcInfor* CMonsterCalcData::Record() const {
  // Null for an index outside the table, so callers test the result before using it.
  if (m_nIndex < 0 || static_cast<std::size_t>(m_nIndex) >= g_ZR5Data.m_apNpcInfor.size()) return nullptr;
  return g_ZR5Data.m_apNpcInfor[static_cast<std::size_t>(m_nIndex)].get();
}

int CMonsterCalcData::IsLevelFixed() const {
  const CNpcInfor* rec = Record();
  return (rec ? rec->m_nType : m_nType) == 0 ? 1 : 0;
}

int CMonsterCalcData::Recalc() {
  // Cleared first, so an early return leaves the monster invalid with its other values untouched.
  m_bValid = 0;
  const CNpcInfor* rec = Record();
  if (m_bLevelFromExp || !rec) return 0;
  m_nLevel = static_cast<SHORT>(std::clamp<int>(m_nLevel, 0, 99));
  const int b = Bracket(m_nLevel);
  m_nCardIndex = rec->m_nCardIndex;
  m_anBracketValue[0] = rec->m_anBracketValue[b][0];
  m_anBracketValue[1] = rec->m_anBracketValue[b][1];
  m_nMaxMV = static_cast<SHORT>(rec->m_anMaxMV[b]);
  m_nType = rec->m_nType;
  // The bonus of bracket 1 counts from bracket 1 on, that of bracket 2 only there.
  const auto withBonus = [b](long long base, long long bonus1, long long bonus2) {
    // The bonuses add up: level 65 is bracket 2 and gets base + bonus1 + bonus2, while level 40
    // gets base + bonus1.
    return base + (b >= 1 ? bonus1 : 0) + (b == 2 ? bonus2 : 0);
  };
  const long long level = m_nLevel;
  m_nMaxHP = static_cast<int>(
      withBonus(level * rec->m_nHPPerLevel + rec->m_nHPBase, rec->m_nHPBonus1, rec->m_nHPBonus2));
  // Every successful recalculation heals fully, so a caller that wants another value must set it
  // afterwards.
  m_nCurHP = m_nMaxHP;
  // Attack and defence are 16-bit values: the sums wrap as they would there.
  m_nAttack = static_cast<SHORT>(withBonus(level * rec->m_nAttackPerLevel + rec->m_nAttackBase,
                                           rec->m_nAttackBonus1, rec->m_nAttackBonus2));
  m_nDefence = static_cast<SHORT>(withBonus(level * rec->m_nDefencePerLevel + rec->m_nDefenceBase,
                                            rec->m_nDefenceBonus1, rec->m_nDefenceBonus2));
  m_strName = rec->m_astrName[b];
  m_bValid = 1;
  return 1;
}

int CMonsterCalcData::GetCardIndex() const {
  if (m_nCardIndex < 0 || static_cast<std::size_t>(m_nCardIndex) >= g_ZR5Data.m_apCardInfor.size()) return -1;
  return m_nCardIndex;
}

int CMonsterCalcData::RaiseLevel() {
  ++m_nLevel;
  Recalc();
  m_nCurHP = m_nMaxHP;
  return 1;
}

int CMonsterCalcData::GetMonsterValue() const {
  struct Rate {
    int perLevel, base;
  };
  // Rates of the first twelve monster records; every other record earns the default.
  static constexpr Rate kRates[12] = {{10, 6}, {10, 7},  {11, 20}, {11, 22}, {10, 8},  {11, 18},
                                      {10, 8}, {10, 9},  {10, 7},  {10, 10}, {13, 50}, {11, 24}};
  static constexpr Rate kDefault = {10, 300};
  // At level 20, record 10 gives 20 * 13 + 50 = 310, and record 12 falls to the default, 20 * 10 +
  // 300 = 500.
  const Rate r = m_nIndex >= 0 && m_nIndex < 12 ? kRates[m_nIndex] : kDefault;
  return m_nLevel * r.perLevel + r.base;
}

// ---------------------------------------------------------------------------
CNpcData::CNpcData() {
  m_nIndex = 0;
  m_nLevel = 0;
  m_bLevelFromExp = 0;
  m_nCurHP = 50;
  m_nMaxHP = 100;
  m_strName = kDefaultNpcName;
  m_nMaxMV = 100;
  m_nAttack = 10;
  m_nDefence = 10;
}

int CNpcData::IsSpecial() const {
  const CNpcInfor* rec = Record();
  return m_bValid && rec && rec->m_nType == 1 ? 1 : 0;
}

void CNpcData::UpdateLooks() {
  Recalc();
  const CNpcInfor* rec = Record();
  if (!rec) {
    m_bValid = 0;
    return;
  }
  m_bValid = 1;
  m_strPicture = rec->m_astrPicture[Bracket(m_nLevel)];
  m_astrWalk[0] = rec->m_astrWalk[0];
  m_astrWalk[1] = rec->m_astrWalk[1];
  m_astrWalk[2] = rec->m_astrWalk[4];
  m_astrWalk[3] = rec->m_astrWalk[5];
}

int CNpcData::SetLevel(int level) {
  if (level < 0 || level > 98) return 0;
  m_nLevel = static_cast<SHORT>(level);
  UpdateLooks();
  return 1;
}

int CNpcData::AddLevel(int n) {
  n = std::clamp(n, 0, 99);  // an event's amount; more than 99 reaches the cap anyway
  // Level 95 plus 10 stops at 99; a negative amount has already become 0, so the level is not
  // lowered.
  m_nLevel = static_cast<SHORT>(std::min(m_nLevel + n, 99));
  UpdateLooks();
  return 1;
}

void CNpcData::Reset() {
  // The index is kept, so the same monster returns to level 0.
  m_anSaved[0] = m_anSaved[1] = m_anSaved[2] = 0;
  SetLevel(0);
}

void CNpcData::SetMonster(int index) {
  m_nIndex = static_cast<SHORT>(index);
  SetLevel(0);
}

void CNpcData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nIndex << m_nLevel << m_nCurHP;
    for (int v : m_anSaved) ar << v;
    return;
  }
  ar >> m_nIndex >> m_nLevel;
  UpdateLooks();
  // Read after UpdateLooks, whose recalculation would otherwise overwrite the stored hit points
  // with the maximum.
  ar >> m_nCurHP;
  for (int& v : m_anSaved) ar >> v;
}
