// The game's fixed content in one global table set, g_ZR5Data: nine tables of owned
// records, each indexed by the record's number (its position), filled from the five
// editor data files in "data\EditerData" and read by every screen and rule.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/TableRecords.h"
#include "platform/WinTypes.h"

template <class T>
using CRecordTable = std::vector<std::unique_ptr<T>>;

class CZR5Data {
 public:
  // The five editor data files, in the order the game loads them.
  enum DataFile { FILE_WORK, FILE_CARD, FILE_UINT, FILE_SPIRIT, FILE_NPC };

  CZR5Data() = default;
  CZR5Data(const CZR5Data&) = delete;
  CZR5Data& operator=(const CZR5Data&) = delete;
  virtual ~CZR5Data() { FreeAll(); }

  // Each loader is false when the file cannot be read, its version text differs or
  // its data is damaged; its tables are then left as they were. True once a whole
  // file was read, also when its counts were 0 (those tables are kept).
  BOOL LoadWorkData(const std::string& path) { return LoadFile(FILE_WORK, path); }
  BOOL LoadCardData(const std::string& path) { return LoadFile(FILE_CARD, path); }
  BOOL LoadUintData(const std::string& path) { return LoadFile(FILE_UINT, path); }
  BOOL LoadSpiritData(const std::string& path) { return LoadFile(FILE_SPIRIT, path); }
  BOOL LoadNpcData(const std::string& path) { return LoadFile(FILE_NPC, path); }

  // The editor side: write exactly what the loaders read (false when the file cannot
  // be written; the old file then stays whole).
  BOOL SaveWorkData(const std::string& path) { return SaveFile(FILE_WORK, path); }
  BOOL SaveCardData(const std::string& path) { return SaveFile(FILE_CARD, path); }
  BOOL SaveUintData(const std::string& path) { return SaveFile(FILE_UINT, path); }
  BOOL SaveSpiritData(const std::string& path) { return SaveFile(FILE_SPIRIT, path); }
  BOOL SaveNpcData(const std::string& path) { return SaveFile(FILE_NPC, path); }

  // The same on bytes in memory; name is the file named in run-log lines.
  BOOL ReadDataFile(DataFile file, std::span<const BYTE> bytes, const std::string& name);
  std::vector<BYTE> WriteDataFile(DataFile file);

  void FreeAll();

  // Position of the first monster whose card number is card, -1 when none.
  int GetNpcIndexByCard(int card) const;
  // The card of monster npc when it lies in the card table and is of kind 1, else -1.
  int GetNpcCardIndex(int npc) const;

  CRecordTable<CCardEffectInfor> m_apCardEffect;
  CRecordTable<CCardInfor> m_apCardInfor;
  CRecordTable<CNpcInfor> m_apNpcInfor;
  CRecordTable<CSpiritInfor> m_apSpirit;
  CRecordTable<CUnitInfor> m_apUint;
  CRecordTable<CWorkTextInfor> m_apWorkText;
  CRecordTable<CWorkInfor> m_apWork;
  CRecordTable<CWorkTypeInfor> m_apWorkType;
  CRecordTable<CWorkSkillInfor> m_apWorkSkill;
  std::string m_strVersion = "ZR5DataVer1";
  BYTE m_bNewCardRule = 0;  // selects the series rule of the card levels

 private:
  BOOL LoadFile(DataFile file, const std::string& path);
  BOOL SaveFile(DataFile file, const std::string& path);
  void FixCards();
  void FixNpcs();
};

extern CZR5Data g_ZR5Data;

// Whether index names a card of the card table.
inline bool InCardTable(int index) {
  return index >= 0 && static_cast<std::size_t>(index) < g_ZR5Data.m_apCardInfor.size();
}

// The fixed first-step pictures that the last sixteen cards of "Card.dat" get.
extern const char* const g_aszCardEffectPicture[16];
