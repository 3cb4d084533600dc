// The folder of a suite of online-data tests: a temporary folder taken as the
// program's folder for each test (and given back after it), with the game's card and
// item tables filled once for the suite.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/IniFile.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace nettest {

template <int Cards, int Units>
class NetTablesWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new testutil::TempDir;
    s_strSavedProgramDir = plat::ProgramDir();
    fixtures::GameTableSizes sizes;
    sizes.cards = Cards;
    sizes.units = Units;
    fixtures::FillTables(g_ZR5Data, sizes);
  }
  static void TearDownTestSuite() {
    g_ZR5Data.FreeAll();
    delete s_dir;
    s_dir = nullptr;
  }
  void SetUp() override {
    plat::SetProgramDir(s_dir->Path());
    GetModulePath();
  }
  void TearDown() override {
    plat::SetProgramDir(s_strSavedProgramDir);
    GetModulePath();
  }

  inline static testutil::TempDir* s_dir = nullptr;
  inline static std::string s_strSavedProgramDir;
};

}  // namespace nettest
