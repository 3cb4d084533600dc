/*
 * Writes the settings as CRLF text and, for a scope's lifetime, swaps the global g_strServerDat;
 * nested scopes must end in reverse order, as each restores the name it found.
 */
#include "support/ServerDatWriter.h"

#include <filesystem>
#include <fstream>

#include "engine/ProgramFolder.h"
#include "support/TempDir.h"

namespace support {

void WriteServerDat(const std::string& hostPath, const BattleSettings& settings) {
  std::string text = "[FIGHT]\r\n";
  const struct {
    const char* key;
    int value;
  } keys[] = {{"AutoAttack", settings.autoAttack},
              {"ShowResultInfo", settings.showResultInfo},
              {"AutoSelectCard", settings.autoSelectCard}};
  for (const auto& k : keys)
    if (k.value != -1) text += std::string(k.key) + "=" + std::to_string(k.value) + "\r\n";
  // Truncating a hard-linked file would change its other names too, so such a link is removed
  // first.
  testutil::UnlinkShared(hostPath);
  std::ofstream(hostPath, std::ios::binary | std::ios::trunc) << text;
}

ServerDatScope::ServerDatScope(const std::string& hostPath, const BattleSettings& settings)
    : m_strPath(hostPath), m_strSaved(g_strServerDat) {
  g_strServerDat = hostPath;
  WriteServerDat(hostPath, settings);
}

ServerDatScope::~ServerDatScope() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove(m_strPath, ignored);
  g_strServerDat = m_strSaved;
}

void ServerDatScope::Rewrite(const BattleSettings& settings) { WriteServerDat(m_strPath, settings); }

}  // namespace support
