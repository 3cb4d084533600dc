// One side of a card battle: its turn meter and attack charges, hit points and
// shield, the card effects it carries, the hand selection, the counts the rewards
// are computed from, and its standing effect.
#pragma once

#include <vector>

#include "platform/WinTypes.h"

class CFightManager;
class CCardCalcData;
class CCardEffectInfor;

// One card effect in play, owned by the manager's list of active effects.
struct CFightEffect {
  int m_nEffect = 0;  // row of the card-effect table
  int m_nLevel = 0;   // a kind-3 card's level, else the card's stage
  int m_nTurns = 0;
  bool m_bStarted = false;  // counts only once started
  int m_nCarrier = 0;       // the side that carries it
};

// A side's state of one effect number.
struct CFightEffectState {
  bool m_bInForce = false;
  int m_nValue = 0;   // for effects 6, 7 and 23 the milliseconds left
  int m_nSource = 0;  // the side whose card started it
};

class CFightSide {
 public:
  static constexpr int HAND = 5;
  static constexpr int DECK = 30;
  static constexpr int MIN_EFFECT_STATES = 50;
  static constexpr int NO_EFFECT = -1;
  static constexpr int SLUMBER = 33;

  // Clears everything; per-effect state for every card-effect record, at least 50.
  void Reset(int side, CFightManager* manager);

  // Whether the effect is in force on the side, with its value (drawn anew: a
  // spread, and some effects' own rules, take random numbers).
  bool GetEffectValue(int effect, float* value);
  // The per-effect state, or null for a number outside the table.
  CFightEffectState* State(int effect);
  bool IsUnder(int effect);  // the state says it is in force
  // Whether the side carries a started entry of the effect with turns left: what
  // GetEffectValue answers, without drawing a value.
  bool HasEffectEntry(int effect) const;
  // The slumber holds the side while its entry lasts, as its defence halving does.
  bool IsAsleep() const { return HasEffectEntry(SLUMBER); }

  bool HasStandingEffect(int effect) const { return effect >= 0 && m_nStandingEffect == effect; }
  // Kept for the game's interface; nothing in the game calls them.
  void SetStandingEffect(const CCardCalcData& card);
  void ClearStandingEffect(int effect);
  bool HasAssist() const { return m_nAssistPos != -1; }
  void AdoptEffects();

  // The effect a played card starts, added to the manager's list or updating the
  // entry of the same carrier and number; null when the card starts none.
  CFightEffect* AddEffect(const CCardCalcData& card);
  // Each entry carried by the side runs down one turn; ended ones are deleted.
  void ExpireEffects();
  // Deletes the side's entries of the effect, clears its state and reports the end.
  void RemoveEffect(int effect);
  // The meter for a frame of t ms; false when a freeze held it this frame.
  bool AdvanceMeter(int elapsedMs);
  void AddHP(long long delta);
  void SetShield(long long shield);

  bool IsFull() const { return m_nCurMV >= m_nMaxMV; }
  void ClearSelection();
  int SelectedCount() const;

  int m_nSide = 0;
  CFightManager* m_pManager = nullptr;
  SHORT m_nCurMV = 0;
  SHORT m_nMaxMV = 0;
  BYTE m_byFireBalls = 0;
  WORD m_wOverflow = 0;
  SHORT m_nShield = 0;
  int m_nHP = 0;
  int m_nMaxHP = 0;
  SHORT m_nTurns = 0;
  int m_nAttack = 0;  // the role's, copied at set-up
  int m_nDefence = 0;
  std::vector<CFightEffectState> m_aEffectState;
  bool m_abSelected[HAND] = {};
  int m_nSelCount = 0;
  int m_nSelKind = 0;
  int m_nSelAttack = 0;
  int m_nSelDefence = 0;
  BYTE m_bySelFlags = 0;
  int m_nAttackPower = 0;
  int m_nDefencePower = 0;
  WORD m_awUseCount[DECK] = {};
  WORD m_wExp = 0;
  int m_nMoney = 0;
  bool m_bWaiting = false;
  int m_nStandingEffect = NO_EFFECT;
  int m_nAssistPos = -1;

 private:
  const CCardEffectInfor* Record(int effect) const;
  void ReportEnd(const CFightEffect& entry);
  // The side's multiplier of effect values at a card level (x1.2, x1.5, x2).
  static float LevelFactor(int level);
};

// The card-effect record of a number, null outside the table.
const CCardEffectInfor* FightEffectRecord(int effect);
int FightEffectCount();
