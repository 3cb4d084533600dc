// The save folder's file helpers that the collection file and the slots' games
// (data/SaveSlots.cpp) share; defined in data/SaveGame.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class CArchive;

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

}  // namespace savefiles
