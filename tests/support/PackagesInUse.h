// Packages written into a test's game folder, listed in its "package.ini" in the
// order given and opened by the one manager for as long as the object lives.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/ZipPackage.h"
#include "fixtures/ZipWriter.h"
#include "support/GameFolder.h"

namespace pkgtest {

class PackagesInUse {
 public:
  using Files = std::vector<std::pair<std::string, std::string>>;
  // Each package as the list names it ("MapData.zip"), with its files as the game
  // names them ("MapData\ZR5\a.bmp"), stored below the package's base name.
  PackagesInUse(const GameFolder& folder, const std::vector<std::pair<std::string, Files>>& packages) {
    std::string list;
    for (const auto& [listed, files] : packages) {
      const std::string base = listed.substr(0, listed.size() - 4);  // without ".zip"
      const std::size_t slash = base.rfind('\\');
      const std::size_t innerStart = slash == std::string::npos ? 0 : slash + 1;
      Files entries;
      for (const auto& [name, bytes] : files) {
        std::string entry = name.substr(innerStart);
        std::replace(entry.begin(), entry.end(), '\\', '/');
        entries.emplace_back(entry, bytes);
      }
      std::string host = listed;
      std::replace(host.begin(), host.end(), '\\', '/');
      folder.Write(host, fixtures::WritePackage(entries).bytes);
      list += listed + "\r\n";
    }
    folder.Write("package.ini", list);
    g_pPackage = new CZipPackageMgr;
    m_bOpened = g_pPackage->Init("package.ini") == TRUE;
  }
  ~PackagesInUse() {
    delete g_pPackage;
    g_pPackage = nullptr;
  }
  PackagesInUse(const PackagesInUse&) = delete;
  PackagesInUse& operator=(const PackagesInUse&) = delete;
  bool Opened() const { return m_bOpened; }

 private:
  bool m_bOpened = false;
};

}  // namespace pkgtest
