// Private-profile INI functions with their defaults and case-insensitive sections
// and keys (separate from the game's own CIniFile). Relative file names are taken
// from the current folder; writes go through the atomic file write.
#pragma once

#include "platform/WinTypes.h"

DWORD GetPrivateProfileString(const char* section, const char* key, const char* def,
                              char* out, DWORD size, const char* file);
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
