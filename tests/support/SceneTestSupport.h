// The event tests' world: a scratch folder that is both the current folder and the
// program folder, with the run log inside it and every scene table, hearsay kind,
// switch and language text emptied before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/DataTestSupport.h"
#include "engine/IniFile.h"
#include "data/Hearsay.h"
#include "data/People.h"
#include "data/SceneData.h"
#include "data/Switch.h"
#include "fixtures/GameTables.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "support/ResourceTexts.h"

namespace eventtest {

inline void ClearSceneState() {
  g_aPass.clear();
  g_aHidePass.clear();
  g_CurPass = CPass();
  g_aGridName.clear();
  g_aWalkInfo.clear();
  g_aSwitchName.clear();
  g_aBackground.clear();
  g_aPeople.clear();
  g_aPeopleBmp.clear();
  for (CHearsay& kind : g_aHearsayKind) {
    kind.RemoveAll();
    kind.m_strName.clear();
  }
  std::fill(std::begin(g_Switch), std::end(g_Switch), 0);
  std::fill(std::begin(g_fVariable), std::end(g_fVariable), 0.0f);
  support::ClearResStrings();
  plat::ClearMessageBoxLog();
}

class SceneWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetACP(936);
    plat::SetProgramDir(m_Dir.Path());
    GetModulePath();
    ClearSceneState();
  }
  void TearDown() override {
    ClearSceneState();
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
  }
  // The program folder as the game writes it in front of its paths.
  std::string Exe() const { return g_szExeDir; }
  // Writes a file (making its folders) under the scratch folder.
  void Write(const std::string& rel, const std::string& text) const {
    fixtures::WriteHostFile(m_Dir.Host(rel), fixtures::Bytes(text.begin(), text.end()));
  }

  std::string m_strSavedProgramDir = plat::ProgramDir();
  datatest::ScratchDir m_Dir;
};

}  // namespace eventtest
