// The player's fighting state as it travels inside the online fight messages: a
// fixed 316-byte little-endian record, written and read field by field.
#pragma once

#include <array>
#include <cstddef>

#include "platform/WinTypes.h"

struct NetFightData {
  static constexpr std::size_t SIZE = 316;
  static constexpr int NAME_BYTES = 11;  // at most 10 bytes of name, the rest zero
  static constexpr int SKILLS = 6;
  static constexpr int SLOTS = 5;
  static constexpr int CARDS = 30;

  struct Skill {
    BYTE m_byIndex = 0;
    BYTE m_byPresent = 0;
    BYTE m_byKept = 0;
    BYTE m_byLevel = 0;
  };
  struct Card {
    SHORT m_nIndex = 0;
    BYTE m_abyUnused[2] = {};  // never written by the game; carried as they are
    DWORD m_dwExp = 0;         // extra value in the high half, experience in the low half
  };

  SHORT m_nWork = 0;
  SHORT m_nWorkLevel = 0;
  int m_nExp = 0;
  int m_nCurHP = 0;
  int m_nMaxHP = 0;
  int m_nReputation = 0;
  int m_nIntelligence = 0;
  int m_nStamina = 0;
  int m_nCharm = 0;
  int m_nMoney = 0;
  char m_szName[NAME_BYTES] = {};
  Skill m_aSkill[SKILLS];
  BYTE m_abySlot[SLOTS] = {};
  Card m_aCard[CARDS];

  std::array<BYTE, SIZE> Write() const;
  // False (and the record unchanged) when fewer than SIZE bytes are given.
  bool Read(const BYTE* bytes, std::size_t size);
};
