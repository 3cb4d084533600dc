// The battle's settings file "Server.dat" for tests: its three keys written in the
// form the game reads them, and a scope that points the game at such a file.
#pragma once

#include <string>

namespace support {

// A key of -1 is left out of the file (the game takes its default then).
struct BattleSettings {
  int autoAttack = -1;      // [FIGHT] AutoAttack
  int showResultInfo = -1;  // [FIGHT] ShowResultInfo
  int autoSelectCard = -1;  // [Fight] AutoSelectCard
};

// Writes the keys into one section: sections are found without regard to case, so
// "[FIGHT]" is also the "Fight" the card choice reads. A file that was there is
// replaced.
void WriteServerDat(const std::string& hostPath, const BattleSettings& settings);

// For its lifetime g_strServerDat names the file (written with the settings); at
// the end the file goes and the old name comes back.
class ServerDatScope {
 public:
  ServerDatScope(const std::string& hostPath, const BattleSettings& settings);
  ~ServerDatScope();
  ServerDatScope(const ServerDatScope&) = delete;
  ServerDatScope& operator=(const ServerDatScope&) = delete;

  void Rewrite(const BattleSettings& settings);

 private:
  std::string m_strPath;
  std::string m_strSaved;
};

}  // namespace support
