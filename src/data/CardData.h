// Cards: what is stored of a card (CCardBaseData), everything derived for it from
// the card table (CCardCalcData), the card item of the online trade (CCardItem), the
// two card level rules and the card value formulas.
#pragma once

#include <string>

#include "platform/WinTypes.h"

class CCardInfor;

// Level rule constants (the series rule's steps are 5, 6, 7 ... restarted per stage).
extern const int g_nCardExpBase;       // 5
extern const int g_nCardExpStep;       // 1
extern const int g_nCardStage1Level;   // 99
extern const int g_nCardStage2Level;   // 198
extern const int g_nPointBase;         // 30
extern const int g_nPointStep;         // 10
extern const int g_nCardStage1Exp;     // 5346
extern const int g_nCardStage2Exp;     // 10692
// Trade value per level of cards 0..33.
extern const int g_anCardValue[34];
// The kind of the collection cards.
constexpr int kCardDataCollectionKind = 3;
// The picture of a collection card that is not yet complete.
extern const char* const g_szCardPlaceholderPicture;

class CCardBaseData {
 public:
  int GetCardIndex() const { return m_nCardIndex; }
  WORD GetExp() const { return static_cast<WORD>(m_dwExp & 0xFFFF); }
  int GetExtra() const { return static_cast<SHORT>(m_dwExp >> 16); }
  DWORD SetExp(int n) {
    m_dwExp = (m_dwExp & 0xFFFF0000u) | (static_cast<DWORD>(n) & 0xFFFFu);
    return m_dwExp;
  }
  DWORD SetExtra(int n) {
    m_dwExp = (m_dwExp & 0xFFFFu) | (static_cast<DWORD>(n) << 16);
    return m_dwExp;
  }

  SHORT m_nCardIndex = 0;  // into g_ZR5Data.m_apCardInfor; outside it: no card
  DWORD m_dwExp = 0;       // low half experience, high half the signed extra value
};

class CCardCalcData : public CCardBaseData {
 public:
  CCardCalcData() = default;
  CCardCalcData(const CCardCalcData&) = default;
  CCardCalcData& operator=(const CCardCalcData&) = default;
  virtual ~CCardCalcData() = default;

  // Derives kind, stage, level, progress, attack and defence from the card record.
  virtual int Recalc();
  // 0 when index is outside the card table; otherwise sets index and experience
  // (the extra value stays), derives and returns 1.
  virtual int SetCard(int index, int exp);
  // Adds experience; returns the number of levels gained.
  virtual int AddExp(int n);
  // Sets the experience of a level and stage; 1, or 0 when refused.
  virtual int SetLevel(int level, int stage);
  virtual DWORD SetExtra(int n) { return CCardBaseData::SetExtra(n); }

  int GetAttack() const { return m_nAttack; }
  int GetDefence() const { return m_nDefence; }
  int GetLevel() const { return m_nLevel; }
  int GetStage() const { return m_nStage; }
  int GetKind() const { return m_byKind; }
  int GetEffectIndex() const { return m_nEffectIndex; }
  int GetPercent() const { return m_nPercent; }
  int GetExpToNext() const { return m_nExpToNext; }
  int GetRequiredCount() const { return m_nRequiredCount; }
  unsigned GetValue() const;
  std::string GetPicture() const;
  std::string GetName() const;

  BYTE m_byKind = 0;
  SHORT m_nAttack = 0;
  SHORT m_nDefence = 0;
  SHORT m_nLevel = 0;
  SHORT m_nStage = 0;
  SHORT m_nPercent = 0;
  SHORT m_nExpToNext = 0;
  SHORT m_nEffectIndex = -1;
  SHORT m_nRequiredCount = 0;

 private:
  const CCardInfor* Record() const;
  void DeriveTableRule();
  void DeriveSeriesRule();
  void DeriveStrength(const CCardInfor& rec);
  // The experience plus n as the 32-bit sum the low half is then taken from.
  int AddedExp(int n) const { return static_cast<int>(static_cast<DWORD>(GetExp()) + static_cast<DWORD>(n)); }
};

// One card of the online trade lists: a 7-byte value record.
struct CCardItem {
  CCardItem() { Clear(); }
  void Clear() { Set(-1, 0, 0, 0); }
  void Set(int index, int exp, int count, int flag) {
    m_nCardIndex = static_cast<SHORT>(index);
    m_nExp = static_cast<SHORT>(exp);
    m_nCount = static_cast<SHORT>(count);
    m_bFlag = static_cast<BYTE>(flag);
  }
  bool operator==(const CCardItem&) const = default;

  SHORT m_nCardIndex;
  SHORT m_nExp;
  SHORT m_nCount;  // the trade creates items with 0
  BYTE m_bFlag;    // the trade creates items with 1 and will not sell a flagged item
};

// The series rule and the point series.
int GetCardExpForLevel(int level);
SHORT GetCardLevelForExp(int exp);
int GetPointsForLevel(int level);
int GetLevelForPoints(int points);
// What the online trade charges for a card (or credits with sale set).
int GetCardTradeValue(const CCardItem& item, bool sale);
