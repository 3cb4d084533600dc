/*
 * Converts between experience and levels, and works out a card's stage, level, strength, price,
 * picture and name from its index and experience. SetCard, AddExp and SetLevel change the
 * experience and then call Recalc, which looks up the card's record in g_ZR5Data and applies one
 * of two level rules, chosen by m_bNewCardRule. The getters read what the last Recalc left, so the
 * card tables must be loaded before a card is set. Levels are kept within a stage of 99; the
 * overall level is stage * 99 + level.
 */
#include "data/CardData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "data/ZR5Data.h"

// Under the series rule the first level of a stage costs 5 points and each further one
// g_nCardExpStep more: 5, 6, 7 and so on.
const int g_nCardExpBase = 5;
const int g_nCardExpStep = 1;
const int g_nCardStage1Level = 99;
const int g_nCardStage2Level = 198;
const int g_nPointBase = 30;
const int g_nPointStep = 10;
// Sum of the 99 steps of one stage: 99 * (98 + 10) / 2 = 5346. Stage 2 starts at twice that,
// 10692.
const int g_nCardStage1Exp = g_nCardStage1Level * ((g_nCardStage1Level - 1) * g_nCardExpStep + 2 * g_nCardExpBase) / 2;
const int g_nCardStage2Exp = 2 * g_nCardStage1Exp;

// Price per overall level, indexed by card index 0 to 33; GetValue checks that range itself.
const int g_anCardValue[34] = {0,    150,  800,  2000, 5000, 10000, 160,  900,  1800, 4500, 8500, 0,
                               1250, 1500, 1400, 500,  300,  2200,  2000, 3150, 4500, 200,  1400, 800,
                               1200, 1300, 3200, 1000, 1420, 1350,  1550, 2850, 1880, 600};

const char* const g_szCardPlaceholderPicture = "data\\KaPian\\qeb\\wq\\kptsdy.bmp";

namespace {

constexpr int kOneStageKind = 0;
constexpr int kLevelsPerStage = 99;

// Experience of n level steps within one stage of the series rule.
long long WithinStageExp(int n) {
  // The sum of a rising series: n = 3 gives 3 * (2 + 10) / 2 = 18, which is 5 + 6 + 7.
  if (n <= 0) return 0;
  const long long k = n;
  return k * ((k - 1) * g_nCardExpStep + 2 * g_nCardExpBase) / 2;
}

// Bracket of a level within its stage: below 30, 30..59, 60 and up.
int LevelBracket(int level) { return level >= 60 ? 2 : level >= 30 ? 1 : 0; }

// Truncates toward zero; values no table holds are held to a range that cannot
// overflow the 16-bit sums made of them.
long long Trunc(double v) { return std::isnan(v) ? 0 : static_cast<long long>(std::clamp(v, -1e12, 1e12)); }

}  // namespace

// Each stage starts the series afresh, so level 100 needs 5346 + 5 = 5351 points. Stage 2 has no
// upper end here.
int GetCardExpForLevel(int level) {
  long long exp;
  if (level >= g_nCardStage2Level)
    exp = g_nCardStage2Exp + WithinStageExp(level - g_nCardStage2Level);
  else if (level >= g_nCardStage1Level)
    exp = g_nCardStage1Exp + WithinStageExp(level - g_nCardStage1Level);
  else
    exp = WithinStageExp(level);
  return static_cast<int>(exp);
}

// The inverse of GetCardExpForLevel: takes off up to two full stages, then solves the series for
// what is left. Negative experience counts as 0.
SHORT GetCardLevelForExp(int exp) {
  int rest = std::max(exp, 0);
  int level = 0;
  if (rest >= g_nCardStage1Exp) {
    level = g_nCardStage1Level;
    rest -= g_nCardStage1Exp;
    if (rest >= g_nCardStage1Exp) {
      level = g_nCardStage2Level;
      rest -= g_nCardStage1Exp;
    }
  }
  if (rest < g_nCardExpBase) return static_cast<SHORT>(level);
  // Solves n * (n + 9) / 2 = rest, rounding down: 18 gives (15 - 9) / 2 = 3, and 17 gives 2. The
  // 81 and the net 9 hold only for base 5 and step 1, so they must change together with those
  // constants.
  const int steps = static_cast<int>(std::sqrt(81.0 + 8.0 * rest) + 1 - 10) / 2;
  return static_cast<SHORT>(level + steps);
}

// Same kind of series with 30 and 10: level 3 needs 30 + 40 + 50 = 120 points.
int GetPointsForLevel(int level) {
  if (level <= 0) return 0;
  return static_cast<int>(static_cast<long long>(level) * ((level - 1) * g_nPointStep + 2 * g_nPointBase) / 2);
}

int GetLevelForPoints(int points) {
  points = std::max(points, 0);
  if (points < g_nPointBase) return 0;
  // Solves 5n² + 25n = points, rounding down: 120 gives (110 - 50) / 20 = 3. The numbers are
  // worked out from g_nPointBase 30 and g_nPointStep 10.
  return static_cast<int>(std::sqrt(50.0 * 50.0 + 80.0 * points) + 10 - 60) / 20;
}

// ---------------------------------------------------------------------------
const CCardInfor* CCardCalcData::Record() const {
  // Null for an index outside the table and also for an entry that holds no record, so callers
  // must check.
  if (m_nCardIndex < 0 || static_cast<std::size_t>(m_nCardIndex) >= g_ZR5Data.m_apCardInfor.size()) return nullptr;
  return g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(m_nCardIndex)].get();
}

// Returns 0 and leaves all derived values as they were when there is no record.
int CCardCalcData::Recalc() {
  const CCardInfor* rec = Record();
  if (!rec) return 0;
  m_byKind = static_cast<BYTE>(rec->m_nKind);
  m_nEffectIndex = static_cast<SHORT>(rec->m_nEffectIndex);
  // For this kind the experience is a count, and the record's first attack base is the number
  // needed. With 5 needed, a count of 7 is cut to 5 and gives level 1; a count of 4 stays at level
  // 0 and clears the extra value. Strength is not derived.
  if (m_byKind == kCardDataCollectionKind) {
    m_nStage = 0;
    m_nRequiredCount = static_cast<SHORT>(rec->m_anAttackBase[0]);
    if (GetExp() >= m_nRequiredCount) {
      m_nLevel = 1;
      SetExp(m_nRequiredCount);
    } else {
      m_nLevel = 0;
      SetExtra(0);
    }
    return 1;
  }
  if (g_ZR5Data.m_bNewCardRule)
    DeriveSeriesRule();
  else
    DeriveTableRule();
  DeriveStrength(*rec);
  return 1;
}

// Every level costs 100 points: 12345 is overall level 123, so stage 1, level 24, 45 percent, 55
// points to go. Kind 0 has one stage and stops at 98; the others stop at 296, which is stage 2,
// level 98. Experience beyond the cap is thrown away.
void CCardCalcData::DeriveTableRule() {
  int exp = GetExp();
  int overall = exp / 100;
  if (m_byKind == kOneStageKind) {
    if (overall > 98) {
      overall = 98;
      exp = 9800;
    }
    m_nStage = 0;
    m_nLevel = static_cast<SHORT>(overall);
  } else {
    if (overall > 296) {
      overall = 296;
      exp = 29600;
    }
    m_nStage = static_cast<SHORT>(std::min(overall / kLevelsPerStage, 2));
    m_nLevel = static_cast<SHORT>(overall % kLevelsPerStage);
  }
  SetExp(exp);
  m_nPercent = static_cast<SHORT>(exp % 100);
  m_nExpToNext = static_cast<SHORT>(100 - exp % 100);
}

// 20 points lie between level 3 (18) and level 4 (26), so 6 are missing and the percentage is 2 *
// 100 / 8 = 25. Unlike the table rule, this one writes no experience back.
void CCardCalcData::DeriveSeriesRule() {
  const int exp = GetExp();
  const int overall = GetCardLevelForExp(exp);
  const int here = GetCardExpForLevel(overall);
  const int next = GetCardExpForLevel(overall + 1);
  m_nExpToNext = static_cast<SHORT>(next - exp);
  m_nPercent = static_cast<SHORT>(next > here ? (exp - here) * 100 / (next - here) : 0);
  if (overall >= g_nCardStage2Level) {
    m_nStage = 2;
    m_nLevel = static_cast<SHORT>(overall - g_nCardStage2Level);
  } else if (overall >= g_nCardStage1Level) {
    m_nStage = 1;
    m_nLevel = static_cast<SHORT>(overall - g_nCardStage1Level);
  } else {
    m_nStage = 0;
    m_nLevel = static_cast<SHORT>(overall);
  }
}

// Attack and defence from the stage-0 values of the record, which serve every stage.
void CCardCalcData::DeriveStrength(const CCardInfor& rec) {
  const double t = m_nStage * kLevelsPerStage + m_nLevel;
  const int b = m_nStage + 1;
  const auto& bonus = rec.m_anBonus[0];
  long long attack = Trunc(t * rec.m_afAttackGrowth[0]) + rec.m_anAttackBase[0];
  long long defence = Trunc(t * rec.m_afDefenceGrowth[0]) + rec.m_anDefenceBase[0];
  // Bonuses go by the level within the stage, so they end when a new stage begins and return at
  // its level 30. From level 60 on, both sets apply.
  if (m_nLevel >= 30) {
    attack += b * static_cast<SHORT>(bonus[CCardInfor::BONUS_ATTACK30]);
    defence += b * static_cast<SHORT>(bonus[CCardInfor::BONUS_DEFENCE30]);
  }
  if (m_nLevel >= 60) {
    attack += static_cast<SHORT>(bonus[CCardInfor::BONUS_ATTACK60]);
    defence += b * static_cast<SHORT>(bonus[CCardInfor::BONUS_DEFENCE60]);
  }
  m_nAttack = static_cast<SHORT>(attack);
  m_nDefence = static_cast<SHORT>(defence);
}

// An index outside the table returns 0 and leaves the card unchanged.
int CCardCalcData::SetCard(int index, int exp) {
  if (index < 0 || g_ZR5Data.m_apCardInfor.empty() || static_cast<std::size_t>(index) >= g_ZR5Data.m_apCardInfor.size())
    return 0;
  m_nCardIndex = static_cast<SHORT>(index);
  SetExp(exp);
  Recalc();
  return 1;
}

// Returns the number of levels gained.
int CCardCalcData::AddExp(int n) {
  if (!g_ZR5Data.m_bNewCardRule) {
    // A card at the top of the last stage takes no more experience.
    if (m_nLevel >= 98 && m_nStage == 2) return 0;
    const int before = m_nStage * kLevelsPerStage + m_nLevel;
    SetExp(AddedExp(n));
    Recalc();
    const int gained = m_nStage * kLevelsPerStage + m_nLevel - before;
    if (gained > 0 && m_byKind == kCardDataCollectionKind) SetExtra(0);
    return gained;
  }
  const CCardInfor* rec = Record();
  if (rec && rec->m_nKind == kCardDataCollectionKind) {
    SetExp(AddedExp(n));
    Recalc();
    // Cards of this kind report no gain under this rule, even when the count has just become full.
    return 0;
  }
  // Experience never carries a card over a stage boundary: it stops one point short.
  const int l0 = GetCardLevelForExp(GetExp());
  SetExp(AddedExp(n));
  const int l1 = GetCardLevelForExp(GetExp());
  // The lower boundary is tested first, so a huge gain in stage 0 still stops at level 98. From
  // level 97 to a would-be 105, the experience becomes 5345 and the result is 98 - 97 = 1.
  for (int boundary : {g_nCardStage1Level, g_nCardStage2Level}) {
    if (l0 < boundary && l1 >= boundary) {
      SetExp(GetCardExpForLevel(boundary) - 1);
      Recalc();
      return boundary - 1 - l0;
    }
  }
  Recalc();
  return l1 - l0;
}

// The level counts within the given stage: under the series rule, level 10 of stage 1 is overall
// level 109, or 5346 + 95 = 5441 points.
int CCardCalcData::SetLevel(int level, int stage) {
  if (m_byKind == kCardDataCollectionKind) {
    level = std::min(level, 1);
    stage = 0;
  }
  if (g_ZR5Data.m_bNewCardRule) {
    const int first = stage == 2 ? g_nCardStage2Level : stage == 1 ? g_nCardStage1Level : 0;
    // No range check: a level past any stage wraps as a 32-bit sum would.
    SetExp(GetCardExpForLevel(static_cast<int>(static_cast<DWORD>(level) + static_cast<DWORD>(first))));
  } else {
    if (level < 0 || level > 98 || stage < 0 || stage > 2) return 0;
    m_nLevel = static_cast<SHORT>(level);
    m_nStage = static_cast<SHORT>(stage);
    // 9900 is one stage of 99 levels at 100 points: level 24 of stage 1 gives 12300.
    SetExp(level * 100 + stage * 9900);
  }
  Recalc();
  return 1;
}

unsigned CCardCalcData::GetValue() const {
  if (m_byKind == kCardDataCollectionKind) return static_cast<unsigned>(m_nRequiredCount * 1600);
  if (m_nCardIndex < 0 || m_nCardIndex > 33) return 0;
  // Card 1 at overall level 10 is worth 11 * 150 = 1650; the added 1 gives a level 0 card its base
  // price.
  return static_cast<unsigned>((m_nStage * kLevelsPerStage + m_nLevel + 1) * g_anCardValue[m_nCardIndex]);
}

std::string CCardCalcData::GetPicture() const {
  if (m_byKind == kCardDataCollectionKind && m_nLevel == 0) return g_szCardPlaceholderPicture;
  const CCardInfor* rec = Record();
  if (!rec) return std::string();
  const int stage = std::clamp<int>(m_nStage, 0, 2);
  const std::string& pic = rec->m_astrPicture[stage][LevelBracket(m_nLevel)];
  // An empty picture falls back to the first one of the stage, then to the first one of stage 0.
  if (!pic.empty()) return pic;
  if (!rec->m_astrPicture[stage][0].empty()) return rec->m_astrPicture[stage][0];
  return rec->m_astrPicture[0][0];
}

std::string CCardCalcData::GetName() const {
  const CCardInfor* rec = Record();
  if (!rec) return std::string();
  const std::string& name = rec->m_astrName[std::clamp<int>(m_nStage, 0, 2)];
  return name.empty() ? rec->m_astrName[0] : name;
}

int GetCardTradeValue(const CCardItem& item, bool sale) {
  CCardCalcData card;
  card.SetCard(item.m_nCardIndex, item.m_nExp);
  const long long a = static_cast<WORD>(card.GetAttack());
  const long long d = static_cast<WORD>(card.GetDefence());
  // Weights the stronger value more: attack 300 and defence 100 give 100000 / 400 = 250. With
  // level 10 in stage 1 that makes 260 * 100 * 2 = 52000, or 46800 for a sale. Zero strength takes
  // the fixed 10000, since the division would fail.
  long long v = a + d == 0 ? 10000 : ((a * a + d * d) / (a + d) + card.GetLevel()) * 100;
  v *= card.GetStage() + 1;
  if (sale) v = v * 9 / 10;
  return static_cast<int>(v);
}
