/*
 * Reads one integer setting through the Windows profile API; while no path is set, the default
 * comes back.
 */
#include "battle/screen/ServerDat.h"

#include "engine/ProgramFolder.h"
#include "platform/Profile.h"

int GetServerDatInt(const char* section, const char* key, int def) {
  if (g_strServerDat.empty()) return def;
  return static_cast<int>(GetPrivateProfileInt(section, key, def, g_strServerDat.c_str()));
}
