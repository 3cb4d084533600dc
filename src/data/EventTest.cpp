/*
 * Answers the conditions of story events through functions that share one signature, so a compiled
 * entry can hold any of them with a single parameter. The parameter is either the number itself,
 * taken by Number, or the address of a record, taken by Record. The player's state is read from
 * g_MainNpc and the story variables from g_fVariable, and numeric bounds go through the compare
 * function stored in the record. Callers should look only for zero or non-zero.
 */
#include "data/EventTest.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "data/MainNpcData.h"
#include "data/SceneData.h"
#include "data/Switch.h"
#include "platform/Rand.h"
#include "platform/System.h"

namespace {

template <class T>
const T* Record(LPARAM param) {
  // The cast checks nothing, so an entry's function and the record type behind its parameter must
  // be paired correctly when the entry is built.
  return reinterpret_cast<const T*>(param);
}

int Number(LPARAM param) { return static_cast<int>(param); }

// A float cut toward zero, held inside the int range (a variable may hold any float).
int Truncate(float value) {
  if (std::isnan(value)) return 0;
  // The float constant rounds to 2147483648, so >= already catches the first value that no longer
  // fits; casting such a value to int would be undefined.
  if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The parameter code of an attribute kind. The kinds of the four affections are
// A, D, C, B in this order, not the order of the parameter codes (A, B, C, D).
constexpr int kAttributeParam[9] = {PARAM_REPUTATION,  PARAM_INTELLIGENCE, PARAM_STAMINA,     PARAM_CHARM,      PARAM_MONEY,
                                    PARAM_AFFECTION_A, PARAM_AFFECTION_D,  PARAM_AFFECTION_C, PARAM_AFFECTION_B};

// The pass numbers that the pass tests 4, 6, 7 and 8 stand for.
int PassTypeOfTest(int b) {
  switch (b) {
    case 4: return 22;
    case 6: return 24;
    case 7: return 23;
    case 8: return 25;
    default: return b;
  }
}

}  // namespace

int IsGreaterEqual(int a, int b) { return a >= b ? 1 : 0; }

int TestAttribute(LPARAM param) {
  const CTestAttribute& t = *Record<CTestAttribute>(param);
  // The kind indexes the nine entries of kAttributeParam, so it must be checked before the lookup.
  if (t.m_nType < 0 || t.m_nType > 8) return 1;
  const int value = *g_MainNpc.GetParam(kAttributeParam[t.m_nType]);
  // A bound of 0 is still compared for these kinds: money of -5 against 0 fails with
  // IsGreaterEqual.
  if (t.m_nType <= 4) return t.m_pfnCompare(value, t.m_nValue1);
  if (t.m_nValue1 == 0 && t.m_nValue2 == 0) return 1;
  const int r = t.m_nValue1 != 0 ? t.m_pfnCompare(value, t.m_nValue1) : 1;
  return t.m_nValue2 != 0 ? (r || t.m_pfnCompare(t.m_nValue2, value)) : r;
}

int SatifiedVariable(LPARAM param) {
  const CTestVariable& t = *Record<CTestVariable>(param);
  // Both sides are cut to whole numbers before the compare: a variable of 2.9 fails a bound of 3,
  // and a bound of 0.5 becomes 0. A bad index or a bound not above 0 is reported in a message box
  // and fails.
  if (t.m_nIndex >= 0 && t.m_nIndex < VARIABLE_COUNT && t.m_fValue > 0.0f)
    return t.m_pfnCompare(Truncate(g_fVariable[t.m_nIndex]), Truncate(t.m_fValue));
  char text[192];
  std::snprintf(text, sizeof text, "SatifiedVariable() is wrong;Index = %d;value = %f", t.m_nIndex,
                static_cast<double>(t.m_fValue));
  MessageBoxA(nullptr, text, AfxGetAppName(), MB_OK);
  return 0;
}

int TestStopGrid(LPARAM type) { return !g_bPassingGrid && g_MainNpc.m_nCurGridType == Number(type); }

int TestGrid(LPARAM type) { return g_MainNpc.m_nCurGridType == Number(type); }

int TestBout(LPARAM n) {
  // As unsigned, a parameter of -1 becomes 4294967295, a turn count that is not reached in play.
  return static_cast<unsigned>(g_MainNpc.m_nBout) >= static_cast<unsigned>(Number(n)) ? 1 : 0;
}

int TestNpc(LPARAM person) { return g_MainNpc.m_nCurNpc == Number(person); }

int TestSwitches(LPARAM list) { return TestSwitchList(*Record<CTestSwitch>(list)); }

int ProfessionIs(LPARAM set) {
  const int work = g_MainNpc.GetIndex();
  // Shifting a 64-bit set by a negative count or by 64 and more is undefined. A set of 5 holds
  // works 0 and 2.
  if (work < 0 || work >= 64) return 0;
  return (*Record<ProfessionSet>(set) >> work) & 1u ? 1 : 0;
}

int FightBossWin(LPARAM boss) {
  return g_MainNpc.m_nLastBoss == Number(boss) && g_MainNpc.m_nLastBossResult == 2;
}

int FightBossLose(LPARAM boss) {
  const int result = g_MainNpc.m_nLastBossResult;
  return g_MainNpc.m_nLastBoss == Number(boss) && (result == 3 || result == 1);
}

int TestOwnItem(LPARAM param) {
  const BelongTools* t = Record<BelongTools>(param);
  if (!t) return 0;
  if (t->m_nKind == 0) {
    for (int bag : {CRoleCalcData::BAG_KIND0, CRoleCalcData::BAG_KIND1, CRoleCalcData::BAG_KIND3}) {
      const CUnitBag& b = g_MainNpc.m_aBag[bag];
      // One entry must hold the whole count: entries of 3 and 2 do not add up to 5.
      for (int i = 0; i < b.m_nCount && i < CUnitBag::MAX_ENTRIES; ++i)
        if (b.m_aEntry[i].m_nId == t->m_nId && b.m_aEntry[i].m_nCount >= t->m_nCount) return 1;
    }
    return 0;
  }
  if (t->m_nKind != 1) return 0;
  // Counts down per matching card: with 2 wanted, the second match brings it to 0 and passes.
  int wanted = t->m_nCount;
  for (const CCardCalcData& card : g_MainNpc.m_aCard) {
    if (card.m_nCardIndex == t->m_nId && card.GetStage() >= t->m_nStage && card.GetLevel() >= t->m_nLevel) --wanted;
    if (wanted <= 0) return 1;
  }
  return 0;
}

int TestChance(LPARAM param) {
  const unsigned p = static_cast<unsigned>(Record<EventRates>(param)->m_nValue);
  // A rate of 0 passes without a draw, so it leaves the generator's sequence untouched.
  if (p == 0) return 1;
  const unsigned r = static_cast<unsigned>(plat::rand() % 100);
  return p >= r ? 1 : 0;
}

int TestNotInPass(LPARAM param) {
  const int value = Record<EventRates>(param)->m_nValue;
  const int b = value & 0xFF;
  const int flag = (value >> 16) & 0xFF;
  if (static_cast<std::size_t>(b) >= g_aPass.size() + g_aHidePass.size()) return 1;
  const bool inPass = b >= 9 || g_MainNpc.m_nPassType == PassTypeOfTest(b);
  return !inPass || flag == 0 ? 1 : 0;
}

int TestNever(LPARAM) { return 0; }
