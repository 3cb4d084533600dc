// The battle's command records. Everything that happens in a card battle travels
// as one of these: the rules engine writes them for the battle screen, the screen
// writes the player's choices back, and in an online fight they cross between the
// two programs unchanged. The byte layout is a wire format: packed, little-endian,
// every offset fixed. Records are written and read field by field; bytes no field
// covers are written as zero and ignored when read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

using FightBytes = std::vector<BYTE>;

enum {
  FIGHTCOMMAND_TYPE_SetData = 1,
  FIGHTCOMMAND_TYPE_BeginAttack = 2,
  FIGHTCOMMAND_TYPE_AttackAction = 3,
  FIGHTCOMMAND_TYPE_CanAttack = 4,
  FIGHTCOMMAND_TYPE_Upgrade = 5,
  FIGHTCOMMAND_TYPE_CardSelect = 7,
  FIGHTCOMMAND_TYPE_AttackEnd = 8,
  FIGHTCOMMAND_TYPE_SetBothMV = 9,
  FIGHTCOMMAND_TYPE_SetCurMV = 11,
  FIGHTCOMMAND_TYPE_SetMaxMV = 12,
  FIGHTCOMMAND_TYPE_AttachAttrib = 13,
  FIGHTCOMMAND_TYPE_FireBall = 15,
  FIGHTCOMMAND_TYPE_ActionDone = 20,
  FIGHTCOMMAND_TYPE_PlayCard = 21,
  FIGHTCOMMAND_TYPE_SelectCard = 22,
  FIGHTCOMMAND_TYPE_EndWait = 23,
  FIGHTCOMMAND_TYPE_BattleMode = 24,
  FIGHTCOMMAND_TYPE_Batch = 50,
};

// Battle results, from one side's point of view.
enum {
  FIGHT_RESULT_GOING_ON = 0,
  FIGHT_RESULT_TIME_UP = 1,
  FIGHT_RESULT_WON = 2,
  FIGHT_RESULT_LOST = 3,
  FIGHT_RESULT_ESCAPED = 4,
  FIGHT_RESULT_MODE11 = 11,
  FIGHT_RESULT_MODE22 = 12,
  FIGHT_RESULT_MODE32 = 13,
};

// The other side's result: 1 stays 1, 2 becomes 3, 3 and 4 become 2, else 1.
int MirrorFightResult(int result);

// Actions of FIGHTCOMMAND_TYPE_PlayCard.
enum {
  FIGHT_PLAY_ATTACK = 0,
  FIGHT_PLAY_ESCAPE = 1,
  FIGHT_PLAY_CHARGE = 2,
  FIGHT_PLAY_DUEL = 101,
  FIGHT_PLAY_NOTHING = 102,
};

// Action codes of FIGHTCOMMAND_TYPE_AttackAction.
enum {
  FIGHT_ACTION_COMPUTER = 1,
  FIGHT_ACTION_CARD = 2,
  FIGHT_ACTION_SPECIAL = 3,
  FIGHT_ACTION_ASSIST = 16,
  FIGHT_ACTION_ESCAPE = 22,
  FIGHT_ACTION_DUEL_DRAWN = 30,
  FIGHT_ACTION_DUEL_APPLIED = 31,
  FIGHT_ACTION_PASS = 50,
  FIGHT_ACTION_HEAL = 61,
};

// The header every record starts with.
struct FIGHTCOMMAND {
  static constexpr std::size_t HEADER_SIZE = 12;
  WORD m_wSize = 0;
  int m_nType = 0;
  SHORT m_nFighter = 0;
};

// The least size a record of the type has; 0 for a type no one writes.
std::size_t FightCommandMinSize(int type);
// Reads the header of the record at bytes. False when fewer than 12 bytes are given,
// the type is unknown, or the size field is below the type's least size or beyond
// the bytes given.
bool ReadFightHeader(const BYTE* bytes, std::size_t length, FIGHTCOMMAND& header);

// The 8-byte card entry of a deck: card index and experience word.
struct FightCardEntry {
  int m_nCardIndex = 0;
  DWORD m_dwExp = 0;
};

// A start entry of the opening record: a work-skill number (player sides) or the
// opponent's type index (computer sides), a flag and a value.
struct FightStartEntry {
  BYTE m_byCode = 0;
  BYTE m_byFlag = 0;
  int m_nValue = 0;
  bool operator==(const FightStartEntry&) const = default;
};

// FIGHTCOMMAND_TYPE_SetData: the opening picture of the battle, per side [0], [1].
struct FightSetData {
  static constexpr std::size_t BASE_SIZE = 620;
  static constexpr int NAME_BYTES = 20;  // at most 19 bytes and a zero
  static constexpr int DECK = 30;
  static constexpr int SLOTS = 5;

  SHORT m_nFighter = 0;  // the side that receives it
  BYTE m_abyPlayer[2] = {};
  std::string m_astrName[2];  // cut to 19 bytes when written
  int m_anLevel[2] = {};
  BYTE m_abyType[2] = {};
  int m_anHP[2] = {};
  int m_anShield[2] = {};
  int m_anMaxHP[2] = {};
  SHORT m_anCurMV[2] = {};
  SHORT m_anMaxMV[2] = {};
  int m_anMoney[2] = {};
  SHORT m_anAttack[2] = {};
  SHORT m_anDefence[2] = {};
  FightCardEntry m_aDeck[2][DECK];
  BYTE m_abySlot[2][SLOTS] = {};
  int m_nTimeLimit = -1;
  BYTE m_abyEntryCount[2] = {};
  BYTE m_abyEscape[2] = {};
  std::vector<FightStartEntry> m_aEntry;  // side 0's, then side 1's

  FightBytes Write() const;  // with no entries, one entry {0, 1, 0} still follows
  bool Read(const BYTE* bytes, std::size_t length);
};

// FIGHTCOMMAND_TYPE_BeginAttack: a side starts an action.
struct FightBeginAttack {
  static constexpr std::size_t SIZE = 24;
  SHORT m_nFighter = 0;
  BYTE m_byMask = 0;  // hand slots played
  BYTE m_byKind = 0;
  BYTE m_abySlot[5] = {};  // the hand after the draw
  BYTE m_byEffect = 0;     // a kind-3 card's effect index, level and experience low byte
  BYTE m_byLevel = 0;
  BYTE m_byExpLow = 0;

  FightBytes Write() const;
  bool Read(const BYTE* bytes, std::size_t length);
};

// FIGHTCOMMAND_TYPE_AttackAction: one effect of an action, from the acting side.
struct CFightCommand_AttackAction {
  static constexpr std::size_t SIZE = 36;
  SHORT m_nFighter = 0;
  BYTE m_byCode = 0;
  BYTE m_byDetail = 0;
  SHORT m_nOtherHP = 0;   // damage is negative
  SHORT m_nOwnHP = 0;
  SHORT m_nShieldGain = 0;
  SHORT m_nMoneyGain = 0;
  SHORT m_nOtherMoney = 0;
  SHORT m_nPoison = 0;
  BYTE m_byCritical = 0;
  BYTE m_byCapture = 0;
  BYTE m_byReduced = 0;
  BYTE m_bySecondHit = 0;
  BYTE m_byKill = 0;
  BYTE m_byDrivenOff = 0;
  BYTE m_byPierce = 0;

  FightBytes Write() const;
  bool Read(const BYTE* bytes, std::size_t length);
};

// FIGHTCOMMAND_TYPE_Upgrade: the rewards of one player side at the end.
struct FightUpgrade {
  static constexpr std::size_t BASE_SIZE = 28;
  struct Card {
    WORD m_wCardIndex = 0;
    WORD m_wOldLevel = 0;  // stage x 99 + level
    WORD m_wNewLevel = 0;
    WORD m_wPercent = 0;
    bool operator==(const Card&) const = default;
  };
  SHORT m_nFighter = 0;
  WORD m_wExp = 0;
  SHORT m_nMoney = 0;
  SHORT m_nItem = -1;
  BYTE m_bySkill33 = 0;
  BYTE m_byLevelBefore = 0;
  BYTE m_byLevelAfter = 0;
  BYTE m_byMaxHPGain = 0;
  BYTE m_byReputationGain = 0;
  BYTE m_byStaminaGain = 0;
  BYTE m_byIntelligenceGain = 0;
  BYTE m_byCharmGain = 0;
  std::vector<Card> m_aCard;  // at most 255; with none, one zero entry still follows

  FightBytes Write() const;
  bool Read(const BYTE* bytes, std::size_t length);
};

// FIGHTCOMMAND_TYPE_CardSelect: the player's current selection.
struct FightCardSelect {
  static constexpr std::size_t SIZE = 20;
  SHORT m_nFighter = 0;
  BYTE m_byMask = 0;
  SHORT m_nAttack = 0;
  SHORT m_nDefence = 0;
  BYTE m_byKind = 0;
  BYTE m_byFlags = 0;  // 1 attack below the plain sum, 2 above; 4 and 8 for defence

  FightBytes Write() const;
  bool Read(const BYTE* bytes, std::size_t length);
};

// FIGHTCOMMAND_TYPE_AttackEnd: closes an action; values from the fighter's side.
struct FightAttackEnd {
  static constexpr std::size_t SIZE = 28;
  SHORT m_nFighter = 0;
  SHORT m_nHP = 0;
  SHORT m_nOtherHP = 0;
  SHORT m_nMaxHP = 0;
  SHORT m_nOtherMaxHP = 0;
  SHORT m_nShield = 0;
  SHORT m_nOtherShield = 0;
  BYTE m_byResult = 0;

  FightBytes Write() const;
  bool Read(const BYTE* bytes, std::size_t length);
};

// FIGHTCOMMAND_TYPE_AttachAttrib: a card effect starts, changes or ends on a side.
struct CFightCommand_AttachAttrib {
  static constexpr std::size_t SIZE = 28;
  WORD m_wCause = 0;    // the side that caused it (the header's fighter field)
  WORD m_wCarrier = 0;  // the side that carries it
  BYTE m_byEffect = 0;
  DWORD m_dwInForce = 0;
  DWORD m_dwCardExp = 0;
  SHORT m_nTurns = 0;

  FightBytes Write() const;
  bool Read(const BYTE* bytes, std::size_t length);
};

// FIGHTCOMMAND_TYPE_SetBothMV: both sides' current MV.
struct FightBothMV {
  static constexpr std::size_t SIZE = 16;
  SHORT m_anCurMV[2] = {};

  FightBytes Write() const;
  bool Read(const BYTE* bytes, std::size_t length);
};

// The sixteen-byte records with one value at offset 12: a byte for CanAttack,
// FireBall, PlayCard, SelectCard and BattleMode; a 16-bit number for SetCurMV and
// SetMaxMV. Also the header-only records ActionDone and EndWait (12 bytes).
struct FightValueCommand {
  int m_nType = 0;
  SHORT m_nFighter = 0;
  int m_nValue = 0;

  FightBytes Write() const;
  bool Read(const BYTE* bytes, std::size_t length);
};

// FIGHTCOMMAND_TYPE_Batch: the records of one action, back to back.
FightBytes WriteFightBatch(const std::vector<FightBytes>& records);
// Splits a batch into its records; false (and nothing kept) when the batch or an
// enclosed record does not fit the bytes given or its own size field.
bool ReadFightBatch(const BYTE* bytes, std::size_t length, std::vector<FightBytes>& records);

// The first bytes of a name that fit max bytes, never splitting a double-byte
// character of the code page.
std::string CutFightName(const std::string& name, std::size_t max);
