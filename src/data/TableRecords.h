// The records of the game tables, one class per table, each read from and written to
// its editor data file field by field in file order. Fields whose use lies elsewhere
// in the game are carried unchanged; their names say only where they stand.
#pragma once

#include <string>
#include <vector>

#include "data/DatStream.h"
#include "data/EffectPath.h"
#include "platform/WinTypes.h"

// One card of the card table. Per-stage values are indexed [stage 0..2].
class CCardInfor {
 public:
  CCardInfor() = default;
  CCardInfor(const CCardInfor&) = default;  // every field; effect paths deeply
  CCardInfor& operator=(const CCardInfor&) = default;
  virtual ~CCardInfor() = default;
  bool Read(CDatInStream& in);  // with the stage-name and bonus fallbacks
  bool Write(CDatOutStream& out) const;
  // True for the cards the shops may offer: numbers 1..3, 6..8 and 12..33.
  bool IsShopCard() const;

  enum { BONUS_ATTACK30, BONUS_DEFENCE30, BONUS_ATTACK60, BONUS_DEFENCE60 };

  bool m_bFlag1 = false;  // cleared by the table reader
  bool m_bFlag2 = true;
  std::string m_strExtra1;
  std::string m_strExtra2;
  CEffectPath m_EffectPath;
  int m_nNumber = 0;
  std::string m_astrName[3];
  std::string m_astrPicture[3][3];  // [stage][below 30, 30..59, 60 and up]
  int m_nKind = 0;                  // 0 one stage, 3 collection card, else three stages
  int m_nEffectIndex = -1;          // into m_apCardEffect
  int m_anDefenceBase[3] = {5, 5, 5};
  int m_anAttackBase[3] = {5, 5, 5};  // kind 3: copies that complete the card
  float m_afDefenceGrowth[3] = {1.0f, 1.0f, 1.0f};
  float m_afAttackGrowth[3] = {1.0f, 1.0f, 1.0f};
  int m_anBonus[3][4] = {{30, 30, 30, 30}, {30, 30, 30, 30}, {30, 30, 30, 30}};
  std::string m_astrText[3][2];
  std::string m_strExtra3;
  std::string m_strExtra4;
};

// One battle effect of a card.
class CCardEffectInfor {
 public:
  CCardEffectInfor() = default;
  CCardEffectInfor(const CCardEffectInfor&) = default;  // every field; effect paths deeply
  CCardEffectInfor& operator=(const CCardEffectInfor&) = default;
  virtual ~CCardEffectInfor() = default;
  bool Read(CDatInStream& in);
  bool Write(CDatOutStream& out) const;

  int m_nNumber = 0;
  std::string m_strName = "AA Name";
  std::string m_strText = "AA Infor";
  CEffectPath m_EffectPath;
  // What a battle reads (the number is also the effect's kind there):
  bool m_bFlag = true;             // started at once
  int m_nValue = 0;                // turns
  bool m_bGroup1 = false;
  int m_nGroup1Value1 = 0;         // value
  float m_fGroup1Factor = 0.0f;    // spread, and the step per card level
  int m_nGroup1Value2 = 0;         // cap of the level curve
  bool m_bGroup2 = false;          // turns follow the level past the cap
  int m_nGroup2Value1 = 0;         // turns base
  float m_fGroup2Factor = 0.0f;    // turns step
  int m_nGroup2Value2 = 0;
  std::string m_strExtra;          // the effect picture
};

// One monster or other character. Level brackets are level / 30, at most 2.
class CNpcInfor {
 public:
  virtual ~CNpcInfor() = default;
  bool Read(CDatInStream& in);         // then the line split and the three resets
  bool Write(CDatOutStream& out);      // does the split and the resets again
  // Sets the five battle animations of a form (0..2, else 0) inside a folder.
  void SetAnimFolder(const std::string& folder, int form);
  // Splits each multi-line text k into the lines 5k..5k+4.
  void SplitLines();
  // The card effect of a bracket (0..2, else 0).
  int GetCardEffect(int bracket) const { return m_anBracketValue[bracket >= 0 && bracket <= 2 ? bracket : 0][0]; }

  enum { ANIM_STAND, ANIM_ATTACK1, ANIM_DEFENCE, ANIM_ATTACK2, ANIM_MOVE };

  int m_nNumber = 0;
  int m_nType = 0;  // 0 level fixed, 1 special (not raised in a new loop)
  bool m_bFlag = false;
  int m_nCardIndex = -1;
  std::string m_astrName[3];     // per bracket
  std::string m_astrPicture[3];  // per bracket
  std::string m_astrExtra1[3];
  std::string m_astrAnim[3][5];  // [form][ANIM_*]; the file holds the first three of each form
  // Per bracket: the card effect a fighter of this record carries through a battle
  // (-1 none) and its size class (1 large).
  int m_anBracketValue[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  int m_anMaxMV[3] = {5, 5, 5};
  int m_nHPBase = 100;
  int m_nAttackBase = 50;
  int m_nDefenceBase = 50;
  int m_anValue1[3] = {0, 0, 0};
  int m_anValue2[3] = {0, 0, 0};
  int m_nCleared1 = 0;  // the three cleared values are set to 0 after reading
  int m_nAttackPerLevel = 0;
  int m_nCleared2 = 0;
  int m_nDefencePerLevel = 0;
  int m_nCleared3 = 0;
  int m_nHPPerLevel = 0;
  int m_nAttackBonus1 = 0;
  int m_nAttackBonus2 = 0;
  int m_nDefenceBonus1 = 0;
  int m_nDefenceBonus2 = 0;
  int m_nHPBonus1 = 0;
  int m_nHPBonus2 = 0;
  std::string m_astrMultiText[4];
  std::string m_astrExtra2[2];
  int m_nValue = 0;
  std::string m_astrExtra3[3];
  std::string m_astrWalk[8];  // slots 0, 1, 4 and 5 are an opponent's walking animations
  std::string m_astrExtra4[2];
  int m_anValue3[3] = {0, 0, 0};
  std::string m_astrLine[20];  // the multi-line texts split, five lines each
};

// One spirit. The number is not stored in the file.
class CSpiritInfor {
 public:
  CSpiritInfor() = default;
  CSpiritInfor(const CSpiritInfor&) = default;  // every field; effect paths deeply
  CSpiritInfor& operator=(const CSpiritInfor&) = default;
  virtual ~CSpiritInfor() = default;
  bool Read(CDatInStream& in);
  bool Write(CDatOutStream& out) const;

  int m_nNumber = 0;
  std::string m_strName;
  std::string m_astrExtra[3];
  std::string m_strText;
  std::string m_astrAnim[7];
};

// One item. The number is not stored in the file.
class CUnitInfor {
 public:
  CUnitInfor() = default;
  CUnitInfor(const CUnitInfor&) = default;  // every field; effect paths deeply
  CUnitInfor& operator=(const CUnitInfor&) = default;
  virtual ~CUnitInfor() = default;
  bool Read(CDatInStream& in);
  bool Write(CDatOutStream& out) const;

  int m_nNumber = 0;
  std::string m_strName = "DaojuName";
  int m_nKind = 0;  // selects the player's bag: 0, 1 or 3
  int m_nPrice = 0;
  std::string m_astrExtra[3];
  std::string m_strText1;
  std::string m_strText2;
  int m_nValue3 = 0;
  bool m_bFlag = true;
  int m_anValue[8] = {};
  float m_fFactor = 0.0f;
  int m_nValue4 = 0;
  int m_nValue5 = 0;
};

// One work (job). The number is not stored in the file.
class CWorkInfor {
 public:
  virtual ~CWorkInfor() = default;
  bool Read(CDatInStream& in);
  bool Write(CDatOutStream& out) const;

  int m_nNumber = 0;
  std::string m_strName;
  std::string m_strText1;
  std::string m_strText2;
  int m_nValue1 = 0;
  int m_nValue2 = -1;
  int m_nValue3 = -1;
  bool m_bLocked = false;  // a locked work is not enabled at a new game
  std::string m_strExtra1;
  int m_anRequire[3][6] = {};  // rows 1 and 2: requirements to rise from work level 1 and 2
  int m_anWorkSkill[3] = {-1, -1, -1};
  std::vector<BYTE> m_abyList;
  int m_anWorkValue[3] = {1, 1, 1};       // at work level 1, 2, 3
  int m_anMaxMV[3] = {1000, 1000, 1000};  // at work level 1, 2, 3
  std::string m_strExtra2;
  int m_nValue4 = 8;
  int m_nValue5 = 20;
  CEffectPath m_EffectPath;
  std::string m_strText3;
  std::string m_strText4;
};

// One work type: a name and the folder its pictures are built from.
class CWorkTypeInfor {
 public:
  virtual ~CWorkTypeInfor() = default;
  bool Read(CDatInStream& in);  // then BuildFileNames
  bool Write(CDatOutStream& out) const;
  void BuildFileNames();

  int m_nNumber = 0;
  std::string m_strName;
  std::string m_strFolder;
  std::string m_astrDT[4];   // DTWXB DTWXN DTRXB DTRXN
  std::string m_astrTY[6];   // TY1XB TY1XN TY2XB TY2XN TY3XB TY3XN
  std::string m_astrYD[10];  // YDWXB YDWXN YDWX YDWB YDWN YDRXB YDRXN YDRX YDRB YDRN
  std::string m_astrZD[5];   // ZD4 ZD5 ZD6 ZD2 ZD3
  std::string m_astrNum[5];  // 1..5
  std::string m_strAnimation;
  std::string m_strHead;
  std::string m_strHeadCopy;
  std::string m_strHead2;
  std::string m_astrExtra[6];
};

// One work skill.
class CWorkSkillInfor {
 public:
  virtual ~CWorkSkillInfor() = default;
  bool Read(CDatInStream& in);
  bool Write(CDatOutStream& out) const;

  int m_nNumber = 0;
  std::string m_strName;
  std::string m_strText;
  int m_anValue[3] = {0, 0, 0};  // at skill level 1, 2, 3
  CEffectPath m_EffectPath;
  std::string m_strExtra;
};

// One pair of work texts.
class CWorkTextInfor {
 public:
  CWorkTextInfor() = default;
  CWorkTextInfor(const CWorkTextInfor&) = default;  // every field; effect paths deeply
  CWorkTextInfor& operator=(const CWorkTextInfor&) = default;
  virtual ~CWorkTextInfor() = default;
  bool Read(CDatInStream& in);
  bool Write(CDatOutStream& out) const;

  int m_nNumber = 0;
  std::string m_strText1;
  std::string m_strText2;
};
