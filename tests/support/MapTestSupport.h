// The map tests' world: a scratch folder that is the current folder and the
// program folder, with the run log inside it, the square-type names of the scene
// data, and the map folder "mapData". The board map global is cleared around each
// test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "support/DataTestSupport.h"
#include "engine/IniFile.h"
#include "data/SceneData.h"
#include "fixtures/MapFiles.h"
#include "map/ZRMap.h"
#include "platform/Files.h"

namespace maptest {

// The square-type names the tests give the scene data: "type0" to "type21".
inline std::vector<std::string> GridNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 22; ++i) names.push_back("type" + std::to_string(i));
  return names;
}

class MapWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetProgramDir(m_Dir.Path());
    GetModulePath();
    g_aGridName = GridNames();
    std::strcpy(g_szMapDir, "mapData");
    g_nChipVersion = 0x10000;
    g_pMap = nullptr;
  }
  void TearDown() override {
    g_pMap = nullptr;
    g_aGridName.clear();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  // The path the game builds for a file of the map folder.
  static std::string MapPath(const std::string& name) { return MakeMapPath(name); }
  void WriteBoard(const fixtures::BoardFiles& board) const { fixtures::WriteBoardFiles(m_Dir.Path(), board); }
  void WriteMapFile(const std::string& name, const fixtures::Bytes& bytes) const {
    fixtures::WriteMapFolderFile(m_Dir.Path(), name, bytes);
  }
  std::vector<std::string> Log() const { return m_Dir.LogLines(); }

  std::string m_strSavedProgramDir = plat::ProgramDir();
  datatest::ScratchDir m_Dir;
};

// The run-log lines of a chip file and a map file read whole: each line ends in a
// line break of its own, which leaves an empty line after it.
inline std::vector<std::string> ChipOkLines(const std::string& path) { return {"ChipInfo: \"" + path + "\" Ok!!", ""}; }
inline std::vector<std::string> MapOkLines(const std::string& path) { return {"MapInfo: \"" + path + "\" Ok!!", ""}; }

// The line each record of an old layout writes (stored in the Big5 code page).
inline const std::string kOldVersionLine =
    "Error: \xA7\x43\xAA\xA9\xA5\xBB\xAA\xBA\xA6\x61\xB9\xCF\xA4\xE5\xA5\xF3!!";

// A point as a pair, so tests can compare and print it.
inline std::pair<int, int> P(POINT p) { return {p.x, p.y}; }

}  // namespace maptest
