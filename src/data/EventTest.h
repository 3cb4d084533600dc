// The conditions of story events. Every test takes the one parameter its compiled
// entry carries (a number, or the address of one of the small records below, which
// the compiling event pool owns) and answers non-zero when it passes. Tests only
// read the game's state; the chance test draws from the game's generator.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

// The function of a test entry (and of an action entry, the command runner).
using EVENTFUNC = int (*)(LPARAM param);

// a >= b, signed: the compare function of the attribute and variable records.
int IsGreaterEqual(int a, int b);

// An attribute bound: kinds 0 to 4 reputation, intelligence, stamina, charm, money
// (value >= m_nValue1); kinds 5 to 8 the affections A, D, C and B (see
// TestAttribute); any other kind passes.
struct CTestAttribute {
  int m_nType = -1;
  int m_nValue1 = 0;
  int m_nValue2 = 0;  // 0: not set
  int (*m_pfnCompare)(int, int) = IsGreaterEqual;
};

// A story variable bound: variable m_nIndex, as a whole number, at least m_fValue.
struct CTestVariable {
  int m_nIndex = 0;
  float m_fValue = 0.0f;
  int (*m_pfnCompare)(int, int) = IsGreaterEqual;
};

// Owned items (kind 0) or cards (kind 1): at least m_nCount of id m_nId; cards at
// least of the stage and level.
struct BelongTools {
  int m_nKind = 0;
  int m_nId = 0;
  int m_nCount = 0;
  int m_nStage = 0;
  int m_nLevel = 0;
};

// A percentage, or a pass and a flag packed in one value (see TestNotInPass).
struct EventRates {
  int m_nValue = 0;
};

// Bit k set: work k.
using ProfessionSet = std::uint64_t;

int TestAttribute(LPARAM record);     // CTestAttribute
int SatifiedVariable(LPARAM record);  // CTestVariable
int TestStopGrid(LPARAM type);        // stopped (not passing) on a square of that type
int TestGrid(LPARAM type);            // on a square of that type
int TestBout(LPARAM n);               // at least n turns on this pass (unsigned)
int TestNpc(LPARAM person);           // visiting that person
int TestSwitches(LPARAM list);        // CTestSwitch
int ProfessionIs(LPARAM set);         // ProfessionSet: the current work is in it
int FightBossWin(LPARAM boss);        // the last boss fight was against n and won
int FightBossLose(LPARAM boss);       // ... and lost
int TestOwnItem(LPARAM record);       // BelongTools
int TestChance(LPARAM record);        // EventRates: a percentage, 0 always
int TestNotInPass(LPARAM record);     // EventRates: pass in bits 0-7, flag in bits 16-23
int TestNever(LPARAM);                // always 0
