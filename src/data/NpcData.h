// Fighters: the base every fighter shares (CNPCBaseData), the monster rules that
// take an opponent's values from the monster table (CMonsterCalcData), and the
// opponents themselves (CNpcData), one per monster record, in g_apNpcData.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CArchive;
class CNpcInfor;

class CNPCBaseData {
 public:
  CNPCBaseData() = default;
  CNPCBaseData(const CNPCBaseData&) = default;
  CNPCBaseData& operator=(const CNPCBaseData&) = default;
  virtual ~CNPCBaseData() = default;

  // Stores index and flag; with the flag the value is the experience, else the level.
  // Marks the fighter valid and returns Recalc's result.
  virtual int Create(SHORT index, SHORT value, BYTE levelFromExp);
  virtual int IsLevelFixed() const { return m_bLevelFromExp ? 0 : 1; }
  virtual int GetAttack() { return m_nAttack; }
  virtual int GetDefence() { return m_nDefence; }
  virtual int Recalc() { return 0; }

  int IsExpLevel() const { return m_bLevelFromExp; }
  int IsValid() const { return m_bValid; }
  int GetLevel() const { return m_nLevel; }
  int GetExp() const { return m_nExp; }
  int GetMaxHP() const { return m_nMaxHP; }
  int GetCurHP() const { return m_nCurHP; }
  int GetMaxMV() const { return m_nMaxMV; }
  int GetCurMV() const { return m_nCurMV; }
  int GetIndex() const { return m_nIndex; }
  const std::string& GetName() const { return m_strName; }
  SHORT GetExtraValue() const { return m_nExtraValue; }
  void SetIndex(int index) { m_nIndex = static_cast<SHORT>(index); }
  void SetName(const std::string& name) { m_strName = name; }

  // Maximum cut to 9999, current to the maximum (a negative current stays).
  void SetHP(int cur, int max);
  // Current cut to 0..maximum; returns the maximum.
  int SetMV(int cur, int max);
  void SetCurHP(int n);
  void SetCurMV(int n);
  void AddCurHP(int n);

  BYTE m_bLevelFromExp = 0;
  SHORT m_nIndex = 0;  // the player's work, or a monster's record
  SHORT m_nLevel = 0;
  int m_nExp = 0;
  int m_nCurHP = 0;
  int m_nMaxHP = 0;
  std::string m_strName;
  SHORT m_nMaxMV = 0;
  SHORT m_nCurMV = 0;
  BYTE m_bValid = 0;
  SHORT m_nAttack = 0;
  SHORT m_nDefence = 0;
  SHORT m_nExtraValue = -1;
};

class CMonsterCalcData : public CNPCBaseData {
 public:
  int IsLevelFixed() const override;
  // Values from the monster record of the index at the level; 0 and invalid when the
  // index is outside the table or the level follows the experience.
  int Recalc() override;

  int GetCardIndex() const;  // -1 unless it lies in the card table
  int RaiseLevel();
  // The reward a won fight against this monster adds, by record number and level.
  int GetMonsterValue() const;

  // The card effect the monster carries through a battle (-1 none).
  int GetCardEffect() const { return m_anBracketValue[0]; }

  int m_nType = 0;
  int m_anBracketValue[2] = {0, 0};  // the record's card effect and size class of the bracket
  int m_nCardIndex = -1;

 protected:
  const CNpcInfor* Record() const;
};

class CNpcData : public CMonsterCalcData {
 public:
  CNpcData();

  int IsSpecial() const;
  // Recalc, then the picture and walking animations of the level bracket.
  void UpdateLooks();
  int SetLevel(int level);  // 0..98, else refused
  int AddLevel(int n);      // up to 99
  void Reset();
  void SetMonster(int index);
  // Index and level (16 bits each), current HP, the four saved values.
  void Serialize(CArchive& ar);

  int m_anSaved[4] = {0, 0, 0, 0};
  std::string m_astrWalk[4];  // the record's walk files 0, 1, 4 and 5
  std::string m_strPicture;
  std::string m_strBackground;  // shown by the girl-call dialog
};

extern std::vector<std::unique_ptr<CNpcData>> g_apNpcData;
