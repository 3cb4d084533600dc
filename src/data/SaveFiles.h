// The save folder's file helpers that the collection file and the slots' games
// (data/SaveSlots.cpp) share; defined in data/SaveGame.cpp.
#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/Archive.h"

class CSaveHeader;

namespace savefiles {

// Makes a file writable where it stands: a read-only file loses the attribute, a
// missing save folder is created. False when neither helps.
bool PrepareTarget(const std::string& path);
// Builds the file in memory with the body and writes it through a temporary file
// renamed into place; false when it could not be written.
bool WriteArchived(const std::string& path, const std::function<void(CArchive&)>& body);
// Every file a save writes says in the run log when it could not be written: ok,
// passed through.
bool Written(const std::string& path, bool ok);
// A count read from a save: an archive exception (bad index) when it is negative
// or more elements than the bytes left could hold at minBytes each.
int ReadSaveCount(CArchive& ar, std::size_t minBytes);

// A save file whose bytes hold a value the game never writes there: an archive
// exception (bad index) naming the file, with what was wrong for the run log.
class CSaveDamage : public CArchiveException {
 public:
  CSaveDamage(const std::string& file, std::string what);
  // "<file> is damaged: <what>"
  std::string GetErrorMessage() const override;
  std::string m_strWhat;
};
// Throws CSaveDamage when value lies outside [low, high]; what names the field.
void CheckRange(const CArchive& ar, const char* what, long long value, long long low, long long high);
// The most a counter that the game steps up by one (turns, weeks, visits, loops, wins
// and losses) may hold in a save: half the int's range. No game played gets near it,
// and from it a billion further steps still fit in an int.
constexpr int kCounterLimit = INT_MAX / 2;
// The week counter, in the header and in the player record alike: counted up from
// 0 by the game, never negative, a counter like the others.
void CheckWeek(const CArchive& ar, int week);

// What a slot may hold beyond what its bytes can carry, as far as the game tables
// decide it: the one rule that the lists' check of a slot and the loader both apply,
// and within which a save is written.
struct CSlotRule {
  int m_nWorks = 0;      // the works table's size: the player's list of works is as long
  int m_nOpponents = 0;  // twice the opponent table's size
};
CSlotRule SlotRule();

// Reads a whole slot file (header, player record, the board's spirits and the pass
// still to enter) as the game writes it, changing nothing but the header it is
// given (when given): throws CSaveDamage for a value outside what the game writes
// or the slot rule allows, and an archive exception for sizes and counts beyond the
// bytes present. A slot it passes loads.
void CheckSlot(CArchive& ar, CSaveHeader* header = nullptr);
// What an exception of a damaged save says in the run log: the damage, or the
// archive's cause ("CArchiveException::endOfFile" and the like).
std::string DamageText(const CException& e);

}  // namespace savefiles
