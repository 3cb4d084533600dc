/*
 * Exercises three text helpers of the engine: the ini reader, the functions that build paths under
 * the program directory, and the Csv line splitter. The ini tests write a real file into a
 * temporary directory and load it, because the reader takes a path and not a string. Most then
 * query it through caller-owned buffers and a position that starts at 0 and returns to 0 when an
 * iteration is over. The path tests depend on process-wide globals, so their fixture swaps the
 * program directory and puts it back. The Csv test feeds one object line after line to show that
 * no fields survive from the line before.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/IniFile.h"
#include "fixtures/IniText.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

class IniFile : public ::testing::Test {
 protected:
  // The message box log outlives a test, and the load failure test counts its entries exactly.
  void SetUp() override { plat::ClearMessageBoxLog(); }
  // Writes the text and loads it.
  void Load(const std::string& text) {
    // A failed ASSERT leaves only this helper, so the calling test still runs on and may report
    // follow-up failures.
    ASSERT_TRUE(fixtures::WriteTextFile((m_dir / "test.ini").string(), text));
    ASSERT_TRUE(m_ini.Load((m_dir / "test.ini").string().c_str()));
  }
  // Must stay declared before m_dir, whose initialiser reads its path.
  testutil::TempDir m_tmp;
  std::filesystem::path m_dir{m_tmp.Path()};
  CIniFile m_ini;
};

// The gaps matter: Tool1 has no name, so a search there can run on into Tool2, and the blanks
// before 120 and the word "many" test number parsing.
const std::vector<fixtures::IniSection> kTools = {
    {"Tool0", {{"filename", "tool0.bmp"}, {"name", "Lamp"}, {"price", "  120"}}},
    {"Tool1", {{"price", "-35"}}},
    {"Tool2", {{"name", "Rope"}, {"count", "many"}}},
};

TEST_F(IniFile, LookUpsAreSubstringSearches) {
  Load(fixtures::MakeIniText(kTools) + "[Broken]\r\nnokey\r\n");
  struct Case {
    const char* section;
    const char* key;
    int length;
    std::string value;
  };
  const Case strings[] = {
      {"[Tool0]", "name", 9, "tool0.bmp"},  // "name" is found inside "filename" first
      {"[Tool1]", "name", 4, "Rope"},       // Tool1 lacks it: Tool2's value
      {"Tool2", "count", 4, "many"},        // brackets are not needed
      {"[tool0]", "name", -1, ""},          // case-sensitive
      {"[Tool9]", "name", -1, ""},
      {"[Tool2]", "colour", -1, ""},
      {"[Broken]", "nokey", -1, ""},        // no "=" after the key
  };
  for (const Case& c : strings) {
    SCOPED_TRACE(std::string(c.section) + " " + c.key);
    char buffer[32];
    // The fill shows whether a failed lookup wrote anything. The size passed below is 31 of 32
    // bytes, as the terminator is not counted in it.
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(m_ini.GetString(c.section, c.key, buffer, 31), c.length);
    if (c.length >= 0) EXPECT_EQ(std::string(buffer), c.value);
    else EXPECT_EQ(buffer[0], '#');  // untouched
  }
  EXPECT_EQ(m_ini.GetInt("[Tool0]", "price"), 120);
  EXPECT_EQ(m_ini.GetInt("[Tool1]", "price"), -35);
  // A value that is there but not numeric reads as 0, while a missing key reads as -1.
  EXPECT_EQ(m_ini.GetInt("[Tool2]", "count"), 0);
  EXPECT_EQ(m_ini.GetInt("[Tool2]", "weight"), -1);
}

TEST_F(IniFile, ANumberThatDoesNotFitReadsAsMissing) {
  // Each bad value lies outside int: low is one below INT_MIN, and 4294967296 is 2^32, which would
  // wrap to 0 in 32 bits. A leading plus sign is accepted.
  Load("[N]\r\nbig=99999999999\r\nitem=4294967296\r\nitem=7\r\nlow=-2147483649\r\nmin=-2147483648\r\n"
       "max=+2147483647\r\n");
  EXPECT_EQ(m_ini.GetInt("[N]", "big"), -1);
  EXPECT_EQ(m_ini.GetInt("[N]", "low"), -1);
  EXPECT_EQ(m_ini.GetInt("[N]", "min"), INT_MIN);
  EXPECT_EQ(m_ini.GetInt("[N]", "max"), INT_MAX);
  int position = 0;
  // The value that does not fit gives -1 but still moves the position on, or the next call would
  // read it again and not the 7.
  EXPECT_EQ(m_ini.GetNextInt(position, "[N]", "item"), -1);
  EXPECT_EQ(m_ini.GetNextInt(position, "[N]", "item"), 7);
  EXPECT_EQ(position, 0);
}

TEST_F(IniFile, ALongValueIsCutAndTerminated) {
  Load("[A]\r\nkey=abcdef\r\nlast=xyz");
  char buffer[5];
  std::memset(buffer, '#', sizeof(buffer));
  EXPECT_EQ(m_ini.GetString("[A]", "key", buffer, 4), 4);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(m_ini.GetString("[A]", "last", buffer, 4), 3);  // the text's end ends the value
  EXPECT_STREQ(buffer, "xyz");
}

TEST_F(IniFile, RepeatedKeysAreIteratedWithinTheirSection) {
  Load(fixtures::MakeIniText({{"List", {{"item", "10"}, {"item", "20"}, {"other", "x"}, {"item", "30"}}},
                              {"Next", {{"item", "99"}}}}));
  std::vector<int> values;
  int position = 0;
  do {
    // The call that returns the last value already sets the position to 0, so the loop collects
    // 10, 20, 30 and no closing -1. Unlike the plain lookups, it does not run on to the 99 in the
    // next section.
    values.push_back(m_ini.GetNextInt(position, "[List]", "item"));
    // Stops the test if the position never returns to 0.
    ASSERT_LE(values.size(), 5u);
  } while (position != 0);
  EXPECT_EQ(values, (std::vector<int>{10, 20, 30}));

  std::vector<std::string> names;
  position = 0;
  char buffer[8];
  do {
    ASSERT_GE(m_ini.GetNextString(position, "[Next]", "item", buffer, 7), 0);
    names.emplace_back(buffer);
  } while (position != 0);
  EXPECT_EQ(names, (std::vector<std::string>{"99"}));

  position = 0;
  EXPECT_EQ(m_ini.GetNextInt(position, "[None]", "item"), -1);
  EXPECT_EQ(position, 0);
}

TEST_F(IniFile, IterationEndsWhereALaterKeyHasNoValue) {
  Load("[List]\r\nitem=1\r\nitem");
  int position = 0;
  EXPECT_EQ(m_ini.GetNextInt(position, "[List]", "item"), 1);
  // The bare second "item" is enough to keep the iteration going; only the next call finds that it
  // has no value.
  ASSERT_NE(position, 0);
  EXPECT_EQ(m_ini.GetNextInt(position, "[List]", "item"), -1);
  EXPECT_EQ(position, 0);  // so that a loop on the position ends
}

TEST_F(IniFile, SectionNamesAreListedInOrder) {
  // Covers a comment line before the first section, blanks inside the brackets, which are trimmed,
  // and a name longer than the 8 characters asked for.
  Load("; list\r\n[ First ]\r\na=1\r\n[Second]\r\n[VeryLongSectionName]\r\n");
  std::vector<std::string> names;
  std::vector<int> lengths;
  int position = 0;
  char buffer[9];
  do {
    const int n = m_ini.GetNextSection(position, buffer, 8);
    ASSERT_GE(n, 0);
    lengths.push_back(n);
    names.emplace_back(buffer);
    ASSERT_LE(names.size(), 4u);
  } while (position != 0);
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "VeryLong"}));
  EXPECT_EQ(lengths, (std::vector<int>{5, 6, 8}));
  position = 0;
  EXPECT_EQ(m_ini.GetNextSection(position, buffer, 8), 5);
}

TEST_F(IniFile, LoadFailureShowsTheFileErrorAndDropsTheText) {
  Load("[A]\r\nkey=1\r\n");
  const std::string missing = (m_dir / "tools.inf").string();
  EXPECT_FALSE(m_ini.Load(missing.c_str()));
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_EQ(plat::MessageBoxLog()[0], missing + " was not found.");
  // The key loaded above must be gone: a failed load does not leave the earlier text in place.
  EXPECT_EQ(m_ini.GetInt("[A]", "key"), -1);
  int position = 0;
  char buffer[4];
  EXPECT_EQ(m_ini.GetNextSection(position, buffer, 3), -1);

  CIniFile never;
  EXPECT_EQ(never.GetString("[A]", "key", buffer, 3), -1);
}

TEST_F(IniFile, TheTextEndsAtItsFirstNul) {
  // The explicit length carries the bytes after the NUL into the file; built from the bare
  // literal, the string would end there and section B would never be written.
  Load(std::string("[A]\r\nkey=1\r\n\0[B]\r\nkey=2\r\n", 24));
  EXPECT_EQ(m_ini.GetInt("[A]", "key"), 1);
  EXPECT_EQ(m_ini.GetInt("[B]", "key"), -1);
}

// Paths ----------------------------------------------------------------------

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = plat::ProgramDir();
    plat::SetProgramDir("/opt/zr5");
    // Refreshes g_szExeDir and g_nExeDirLen from the directory just set, so it has to come second,
    // here and in TearDown.
    GetModulePath();
  }
  void TearDown() override {
    plat::SetProgramDir(m_saved);
    GetModulePath();
  }
  std::string m_saved;
};

TEST_F(Paths, JoinWithSingleBackslashes) {
  EXPECT_STREQ(g_szExeDir, "/opt/zr5");
  EXPECT_EQ(g_nExeDirLen, 8);
  struct Case {
    // A std::string, so each result is copied before the next call, which matters if the functions
    // reuse a buffer.
    std::string got;
    const char* want;
  };
  // The joint gets one backslash whether neither, one or both parts bring their own, and an empty
  // directory adds none. GetRelativePath accepts either slash after the program directory and
  // hands back paths outside it unchanged.
  const Case cases[] = {
      {MakePath("data\\x.dat"), "/opt/zr5\\data\\x.dat"},
      {MakePath("\\data\\x.dat"), "/opt/zr5\\data\\x.dat"},
      {MakePath(".\\save\\sav%d.sav", 3), "/opt/zr5\\.\\save\\sav3.sav"},
      {MakePathInDir("data\\", "x.dat"), "/opt/zr5\\data\\x.dat"},
      {MakePathInDir("mapData", "%s.map", "m1"), "/opt/zr5\\mapData\\m1.map"},
      {MakePathInDir("\\Data\\event\\script\\", "\\ALL\\a.trg"), "/opt/zr5\\Data\\event\\script\\ALL\\a.trg"},
      {MakePathInDir("", "x"), "/opt/zr5\\x"},
      {GetRelativePath(MakePath("data\\x.dat")), "data\\x.dat"},
      {GetRelativePath("/opt/zr5/Data/y.bmp"), "Data/y.bmp"},
      {GetRelativePath("/elsewhere/y.bmp"), "/elsewhere/y.bmp"},
      {GetRelativePath("/opt"), "/opt"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST_F(Paths, ResultsAreCutToTheBuffer) {
  const std::string longName(400, 'n');
  EXPECT_EQ(std::strlen(MakePath("%s", longName.c_str())), 259u);
  EXPECT_EQ(std::strlen(MakePathInDir(longName.c_str(), "x.dat")), 259u);
  // The cut comes after the prefix is removed: cutting the 409 characters to 259 first would leave
  // only 250 of the name.
  EXPECT_EQ(std::string(GetRelativePath(("/opt/zr5\\" + longName).c_str())), longName.substr(0, 259));
}

// Csv ------------------------------------------------------------------------

TEST(Csv, SplitsFieldsWithQuotes) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"\"x,\"\"y\"\"\",2", {"x,\"y\"", "2"}},  // a separator and a doubled quote inside quotes
      {"a,", {"a", ""}},                        // a trailing separator: a last, empty field
      {"", {}},
      {",,", {"", "", ""}},
      {"\"ab\"cd,e", {"abcd", "e"}},           // text after the closing quote is kept
      {"\"open,end", {"open,end"}},            // an unclosed quote runs to the end
  };
  // Shared by all cases on purpose: after "a,b,c", the two-field line must answer "" for index 2,
  // not the old "c".
  Csv csv;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(csv.SetLine(c.line), static_cast<int>(c.fields.size()));
    ASSERT_EQ(csv.GetFieldCount(), static_cast<int>(c.fields.size()));
    for (std::size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(csv.GetField(static_cast<int>(i)), c.fields[i]);
    EXPECT_EQ(csv.GetField(static_cast<int>(c.fields.size())), "");  // fields of a longer earlier line are gone
    EXPECT_EQ(csv.GetField(-1), "");
  }
}

}  // namespace
