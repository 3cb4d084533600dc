// The real program started in this test process on the test world: the world
// written once for the test suite into a temporary folder, the program's options
// for a headless run of a few frames there on the virtual clock, and everything the
// run changed put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/BasicApp.h"
#include "support/TempDir.h"

namespace support {

// Run-log lines that tell of a file the game could not find or read (in the
// spellings of the game's own lines).
std::vector<std::string> FileFailures(const std::string& log);

class WorldRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  WorldRun();
  ~WorldRun() override;

  std::string RunLog() const;

  inline static testutil::TempDir* s_pWorld = nullptr;
  std::filesystem::path m_oldCwd = std::filesystem::current_path();
  std::string m_oldProgramDir;
  CBasicApp m_app;
};

}  // namespace support
