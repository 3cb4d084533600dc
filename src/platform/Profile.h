// Private-profile INI functions with their defaults and case-insensitive sections
// and keys (separate from the game's own CIniFile). Relative file names are taken
// from the current folder and any path resolves without regard to case; writes go
// through the atomic file write.
//
// Reading: "[section]" lines open a section (text after ']' is ignored); "key=value"
// lines are its entries, key and value trimmed of blanks, and a value in matching
// single or double quotes loses them; lines starting with ';' and lines without '='
// are skipped. The first matching section and entry count. A NULL section or key
// reads as missing (the lists of names those give on the original platform are not
// used by the game). Each file is read once and kept in memory while it stays
// unchanged; any thread may call these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

// Copies the value (or the default as given; "" for NULL) into out,
// cut to size - 1 bytes and terminated; returns the number of bytes copied without
// the terminator (0 when out is NULL or size is 0).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def,
                              char* out, DWORD size, const char* file);
// The value's leading decimal number (blanks and a sign allowed before it; text with
// no digits reads as 0, and a negative number wraps to unsigned); the default when
// the entry is missing or empty, or when the number does not fit 32 bits.
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// Sets key=value in the section, adding the section or the entry when missing; a
// NULL value removes the entry and a NULL key the whole section. The file is written
// with CRLF line ends. FALSE when it cannot be written (read-only, no folder), and,
// with the file unchanged, for a write that would not read back as written: a CR or
// LF anywhere, "]" in the section, "=" in the key or a key that starts with "[" or ";".
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

namespace plat {
// How many times a profile file was read from disk since the process started: the
// reads above keep each file in memory until its stamp (plat::FileStamp) changes.
unsigned long ProfileDiskReads();
// The two halves of the functions above on the file's text, for tests and fuzzing.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key);
std::string SetProfileValue(std::string_view text, std::string_view section, const char* key, const char* value);
}  // namespace plat
