// The one way to turn a file name that comes from outside the program (a table, an
// event script, a save, a peer) into a path: the name is put under the fixed folder
// the program keeps such files in, and a name that could reach outside that folder
// is refused. Paths are written as the game writes them, with backslashes; the file
// layer turns them into host paths.
#pragma once

#include <string>

// True when name can be put under a folder without leaving it: not empty, not
// absolute (no leading backslash or slash), no drive letter ("C:..."), and no ".."
// part. Parts are split at every backslash and every slash, as the file layer splits
// them, so a double-byte character whose second byte is a backslash splits too.
bool IsSafeDataName(const std::string& name);

// "<program folder>\<folder>\<name>", with single backslashes between the three (a
// leading or trailing backslash of the folder is not doubled; an empty folder puts
// the name straight under the program folder). The folder is the program's own
// constant, such as "Data\event\data\bodybmp". A name that IsSafeDataName refuses
// writes the run-log line "Refused the file name <name> under <folder>" and gives an
// empty text, which opens nothing.
std::string MakeDataPath(const std::string& folder, const std::string& name);
