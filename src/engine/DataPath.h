// The one way to turn a file name that comes from outside the program (a table, an
// event script, a save, a peer) into a path: the name is put under the fixed folder
// the program keeps such files in, and a name that could reach outside that folder
// is refused. Paths are written as the game writes them, with backslashes; the file
// layer turns them into host paths.
//
// Two forms: the name as the game names a file beside the program, relative to the
// program folder (the current folder), and the same name with the program folder in
// front. Pictures and animations that may sit in a package are loaded by the
// relative name, since the package list names its packages relative to the program
// folder and a request is matched against those names as it stands.
#pragma once

#include <string>

// True when name can be put under a folder without leaving it: not empty, not
// absolute (no leading backslash or slash), no drive letter ("C:..."), and no ".."
// part. Parts are split at every backslash and every slash, as the file layer splits
// them, so a double-byte character whose second byte is a backslash splits too.
bool IsSafeDataName(const std::string& name);

// "<folder>\<name>", with a single backslash between the two (a leading or trailing
// backslash of the folder is dropped; an empty folder gives the name alone). The
// folder is the program's own constant, such as "uidata\pvd\tools". A name that
// IsSafeDataName refuses writes the run-log line "Refused the file name <name> under
// <folder>" and gives an empty text, which opens nothing.
std::string MakeDataName(const std::string& folder, const std::string& name);

// "<program folder>\<folder>\<name>": MakeDataName's name under the program folder,
// refused (and logged) as MakeDataName refuses it.
std::string MakeDataPath(const std::string& folder, const std::string& name);
