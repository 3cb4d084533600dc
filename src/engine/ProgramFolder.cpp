/*
 * Settles which folder the game runs in and derives paths and names from it. A folder is chosen,
 * tested for the game's files and then entered, which fills the two global paths.
 * EnterProgramFolder has to succeed before RegistrationCommand is used, because that reads
 * g_strExeDir and would otherwise pass an empty folder after --game.
 */
#include "engine/ProgramFolder.h"

#include <cstdint>
#include <cstdlib>

#include "engine/IniFile.h"
#include "platform/Files.h"

std::string g_strExeDir;
std::string g_strServerDat;

std::string ChooseGameDir(const std::string& option) {
  if (!option.empty()) return option;
  const char* env = std::getenv("ZR5_GAME_DIR");
  // A variable that is set but empty counts as not set.
  if (env && env[0]) return env;
  return plat::CurrentDir();
}

bool IsGameFolder(const std::string& dir) {
  if (dir.empty() || !plat::DirectoryExists(dir)) return false;
  return plat::FileExists(dir + "/" + kGameFolderMark) || plat::FileExists(dir + "/jiemian.uis");
}

std::string NoGameFolderText(const std::string& dir) {
  return "\"" + dir + "\" is not a game folder: it holds no \"" + kGameFolderMark +
         "\".\n\nName the game folder with --game DIR (or ZR5_GAME_DIR), or start the game with "
         "scripts/zr5, which starts it on the test world when no game folder is given.";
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

std::vector<std::string> RegistrationCommand() {
  std::string folder = g_strExeDir;
  // The separator is dropped again: "/games/a\" is passed as "/games/a".
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return {plat::ExecutableDir() + "/joinwell", "--game", folder};
}

std::string InstanceName(const std::string& programDir) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : programDir) hash = (hash ^ c) * 0x100000001b3ull;
  static const char kHex[] = "0123456789abcdef";
  std::string name = "zr5-";
  // The highest four bits come first and leading zeros stay, so every name has 20 characters.
  for (int i = 15; i >= 0; --i) name += kHex[(hash >> (4 * i)) & 15];
  return name;
}
