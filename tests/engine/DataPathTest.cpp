// File names from data or a peer stay under their fixed folder.
#include <gtest/gtest.h>

#include "support/DataTestSupport.h"
#include "engine/DataPath.h"
#include "engine/IniFile.h"
#include "platform/Files.h"

namespace {

class DataPath : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetProgramDir("/opt/zr5");
    GetModulePath();
  }
  void TearDown() override {
    plat::SetProgramDir(m_saved);
    GetModulePath();
  }
  std::string m_saved = plat::ProgramDir();
  datatest::ScratchDir m_dir;
};

TEST_F(DataPath, NamesAreJoinedUnderTheirFolder) {
  const struct {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"Data\\event\\data\\bodybmp", "cook0.bmp", "/opt/zr5\\Data\\event\\data\\bodybmp\\cook0.bmp"},
      {"\\Data\\event\\script\\", "001\\a.trg", "/opt/zr5\\Data\\event\\script\\001\\a.trg"},
      {"", "save.bmp", "/opt/zr5\\save.bmp"},
      {"pic", "sub\\.\\x.bmp", "/opt/zr5\\pic\\sub\\.\\x.bmp"},
      {"pic", "a..b\\..c\\d..", "/opt/zr5\\pic\\a..b\\..c\\d.."},  // dots inside a name are names
      {"pic", "\xB3\\x.bmp", "/opt/zr5\\pic\\\xB3\\x.bmp"},        // a double-byte name passes whole
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(IsSafeDataName(c.name)) << c.name;
    EXPECT_EQ(MakeDataPath(c.folder, c.name), c.path) << c.name;
    // The name as the packages and the current folder know it: the same, without the program folder.
    EXPECT_EQ(MakeDataName(c.folder, c.name), std::string(c.path).substr(std::size("/opt/zr5\\") - 1)) << c.name;
  }
  EXPECT_TRUE(m_dir.LogLines().empty());
}

TEST_F(DataPath, NamesThatWouldLeaveTheFolderAreRefused) {
  const char* const names[] = {
      "",             // nothing to open
      "..",           //
      "..\\save\\sav0.sav",
      "a\\..\\..\\b",
      "a/../b",       // the file layer splits at slashes too
      "a\\..",
      "\\Windows\\x",  // absolute
      "/etc/passwd",
      "\\\\server\\share\\x",
      "C:\\x.bmp",     // drive letters
      "c:x.bmp",
      "\x81\\..\\x",   // a double-byte lead byte before the backslash does not hide the ".."
  };
  for (const char* name : names) {
    EXPECT_FALSE(IsSafeDataName(name)) << name;
    EXPECT_EQ(MakeDataPath("pic", name), "") << name;
    EXPECT_EQ(MakeDataName("pic", name), "") << name;
  }
  const auto lines = m_dir.LogLines();
  ASSERT_EQ(lines.size(), 2 * std::size(names)) << "each refusal is written";
  EXPECT_EQ(lines[4], "Refused the file name ..\\save\\sav0.sav under pic");
}

}  // namespace
