/*
 * Picks the game's folder from an option, then the environment, then the current directory, and
 * makes it the process's working directory, from which the global paths are built. A name for the
 * instance is hashed from a folder string.
 */
#include "app/ProgramFolder.h"

#include <cstdint>
#include <cstdlib>

#include "data/IniFile.h"
#include "platform/Files.h"

std::string g_strExeDir;
std::string g_strServerDat;

std::string ChooseGameDir(const std::string& option) {
  if (!option.empty()) return option;
  const char* env = std::getenv("ZR5_GAME_DIR");
  if (env && env[0]) return env;
  return plat::CurrentDir();
}

bool EnterProgramFolder(const std::string& dir) {
  if (dir.empty() || !plat::DirectoryExists(dir) || !plat::SetCurrentDir(dir)) return false;
  // Taken back from the system, so a relative or differently cased name becomes the real one.
  const std::string folder = plat::CurrentDir();
  plat::SetProgramDir(folder);
  GetModulePath();
  g_strExeDir = folder + "\\";
  g_strServerDat = g_strExeDir + "Server.dat";
  return true;
}

std::string InstanceName(const std::string& programDir) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  // The unsigned char keeps bytes above 127 from being sign-extended into the upper bits of the
  // hash.
  for (unsigned char c : programDir) hash = (hash ^ c) * 0x100000001b3ull;
  static const char kHex[] = "0123456789abcdef";
  std::string name = "zr5-";
  for (int i = 15; i >= 0; --i) name += kHex[(hash >> (4 * i)) & 15];
  return name;
}
