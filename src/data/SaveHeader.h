// The records of the save files: the header of a save slot (shown in the save and
// load lists without loading the game), an entry of the collection file's card list
// and a spirit of the board that a loaded game places again.
#pragma once

#include <string>

class CArchive;

class CSaveHeader {
 public:
  // Writes or reads the eleven fields in order; archive errors pass through.
  void Serialize(CArchive& ar);
  // Throws a save damage (data/SaveFiles.h) when a field read lies outside what the
  // game writes: the version, the week or the date and time of the save.
  void CheckValues(const CArchive& ar) const;

  int m_nVersion = 0;  // always 1 in a save; 0 when no header could be read
  int m_nPassType = 0;
  std::string m_strName;
  std::string m_strTitle;
  std::string m_strPassName;  // without trailing "4" characters
  int m_nWeek = 0;
  int m_nYear = 0;
  int m_nMonth = 0;
  int m_nDay = 0;
  int m_nHour = 0;
  int m_nMinute = 0;
  // Not stored: set when the slot's file is there but does not read as the game
  // writes it. The version is 0 and the texts are empty then, so the lists show an
  // empty slot; a load of it is refused with one box.
  bool m_bDamaged = false;
};

// A card ever owned and the highest experience seen for it.
struct CCardSaveInfor {
  int m_nCard = 0;
  int m_nExp = 0;
  bool operator==(const CCardSaveInfor&) const = default;
};

// A spirit on the board: its number in the spirit table and its owner (0 the player,
// otherwise the square it stands on).
struct CSpiritLoadInfo {
  int m_nSpirit = 0;
  int m_nOwner = 0;
  bool operator==(const CSpiritLoadInfo&) const = default;
};
