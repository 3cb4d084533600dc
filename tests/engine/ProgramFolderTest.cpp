// The program folder: which folder a start names, entering it, and the name of
// its single-instance lock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ProgramFolder.h"
#include "engine/IniFile.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace {

// The environment variable and the program folder belong to the whole process, so the destructor
// resets them for the tests that follow.
class ProgramFolder : public ::testing::Test {
 protected:
  ProgramFolder() : m_cwd(m_dir.Path()) {}
  ~ProgramFolder() override {
    unsetenv("ZR5_GAME_DIR");
    plat::SetProgramDir("");
    GetModulePath();
  }
  // Must stay declared before m_cwd: members are built in declaration order, and m_cwd takes its
  // path from here.
  testutil::TempDir m_dir;
  testutil::ScopedCwd m_cwd;
};

TEST_F(ProgramFolder, TheOptionThenTheEnvironmentThenTheCurrentFolder) {
  unsetenv("ZR5_GAME_DIR");
  EXPECT_EQ(ChooseGameDir(""), plat::CurrentDir());
  setenv("ZR5_GAME_DIR", "/from/env", 1);
  EXPECT_EQ(ChooseGameDir(""), "/from/env");
  // The variable still holds /from/env, so this shows the option winning over it.
  EXPECT_EQ(ChooseGameDir("given"), "given");
}

TEST_F(ProgramFolder, EnteringMakesItTheProgramAndCurrentFolder) {
  std::filesystem::create_directories(m_dir / "Game/Data");
  ASSERT_TRUE(EnterProgramFolder("game"));  // relative, and in another case
  // Resolves any links on the way to the scratch folder, so the path can be compared as text.
  const std::string game = std::filesystem::canonical(m_dir / "Game").string();
  EXPECT_EQ(plat::CurrentDir(), game);
  EXPECT_EQ(plat::ProgramDir(), game);
  EXPECT_EQ(std::string(g_szExeDir), game);
  EXPECT_EQ(g_strExeDir, game + "\\");
  EXPECT_EQ(g_strServerDat, game + "\\Server.dat");
  EXPECT_TRUE(plat::DirectoryExists(g_strExeDir + "Data"));

  // A missing folder, a plain file and an empty name are each refused.
  EXPECT_FALSE(EnterProgramFolder(m_dir / "missing"));
  m_dir.Write("Game/file", "x");
  EXPECT_FALSE(EnterProgramFolder(m_dir / "Game/file"));
  EXPECT_FALSE(EnterProgramFolder(""));
  EXPECT_EQ(plat::CurrentDir(), game) << "a folder that cannot be entered changes nothing";
  EXPECT_EQ(g_strExeDir, game + "\\");
}

TEST(InstanceName, OneLockPerGameFolder) {
  EXPECT_EQ(InstanceName("/games/zr5"), InstanceName("/games/zr5"));
  EXPECT_NE(InstanceName("/games/zr5"), InstanceName("/games/zr5b"));
  EXPECT_EQ(InstanceName("/games/zr5").rfind("zr5-", 0), 0u);
  // The prefix zr5- takes 4 characters, which leaves 16 to tell folders apart.
  EXPECT_EQ(InstanceName("/games/zr5").size(), 20u);
}

}  // namespace
