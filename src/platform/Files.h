// Files and paths. Game paths use backslashes and the original's mixed case;
// they are resolved against the real files without regard to case, component by
// component, so an unchanged game folder works on a case-sensitive file system.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

namespace plat {

// Turns a game path ("Data\\Mouse\\X.flk", "..\\a", "C:\\x" is not expected) into a host
// path. Relative paths stay relative to the current folder. Each existing component is
// matched without regard to ASCII case (the exact name first, then the first match by
// name); components that do not exist are kept as given. Every backslash separates
// components: host folders may be UTF-8, so no double-byte code page is applied.
std::string ResolvePath(std::string_view gamePath);

bool FileExists(std::string_view gamePath);       // a regular file
bool DirectoryExists(std::string_view gamePath);  // a folder

// The program's folder (where the executable lies, or what tests set), without a
// trailing separator, as a host path.
std::string ProgramDir();
void SetProgramDir(std::string_view hostDir);
// The folder of the running program file itself, whatever ProgramDir is set to.
std::string ExecutableDir();
std::string CurrentDir();
bool SetCurrentDir(std::string_view gamePath);

bool IsReadOnly(std::string_view gamePath);
// False for a symbolic link: the mode of what it points to is not changed.
bool SetReadOnly(std::string_view gamePath, bool readOnly);
bool CreateFolder(std::string_view gamePath);  // one level, true when it exists afterwards
bool RemoveFile(std::string_view gamePath);
bool RenameFile(std::string_view from, std::string_view to);  // replaces an existing target
std::int64_t FileSize(std::string_view gamePath);  // -1 when missing

// Names (not paths) of the entries (files and folders) matching a pattern such as
// "save\\*.sav" or "data\\event\\script\\ALL\\*.trg"; '*' and '?' wildcards,
// case-insensitive; sorted by name without regard to case.
std::vector<std::string> ListDirectory(std::string_view gamePattern);

// The whole content of a regular file; false (and `out` empty) when it cannot be read.
bool ReadWholeFile(std::string_view gamePath, std::vector<std::uint8_t>& out);

// What tells one version of a file from another without reading it: which file it is
// (device and inode: a file replaced by a rename is another) and its size and times
// to the nanosecond (a write in place moves both times; the change time cannot be set
// back from outside).
struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, modifiedNs = 0, changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of a regular file; false when there is none.
bool StampFile(std::string_view gamePath, FileStamp& out);
// ReadWholeFile, with the stamp of the file as it was opened (read after it).
bool ReadWholeFile(std::string_view gamePath, std::vector<std::uint8_t>& out, FileStamp* stamp);
// The wall-clock time in nanoseconds since the epoch, as file times count.
std::int64_t WallClockNs();
// Whether a stamp taken at `takenAt` (WallClockNs) will differ after any later change
// of the file (or folder). A change moves the modification time to its moment, but
// file times advance in steps (a clock tick of 10 ms or less where they have
// nanoseconds, two seconds where they are whole): a change made within a step of
// the last one may leave the stamp as it was, so only a stamp whose modification
// lies well before its taking can be trusted.
bool StampSettled(const FileStamp& stamp, std::int64_t takenAt);

// Writes the bytes to a temporary file in the same folder and renames it over the
// target, so a crash or a full disk mid-write leaves the previous file whole.
// A read-only target is not replaced (false).
bool WriteFileAtomic(std::string_view gamePath, std::span<const std::uint8_t> bytes);

// The temporary file of an atomic write that never ended (the process was cut off
// mid-write): named "." + the target's name + "." + six letters or digits, in the
// target's folder. Removes from a folder the regular files of that pattern whose
// target name `isTarget` accepts and that were last changed before `before` (seconds
// since the epoch); nothing else is touched. The number removed.
int RemoveStaleAtomicTemps(std::string_view gameFolder, std::int64_t before,
                           const std::function<bool(std::string_view)>& isTarget);

// Tests use this to make every following atomic write fail after `bytesBeforeFailure`
// bytes (or all of them, if fewer) have gone to the temporary file: the write returns
// false, the temporary file is removed and the target is left as it was. -1 switches
// the fault off.
void SetAtomicWriteFault(std::int64_t bytesBeforeFailure);

}  // namespace plat
