/*
 * Checks the Win32 profile calls on small sectioned text files: what a lookup returns, how writes
 * edit the text, and when the file is read from disk again. Each test works in its own temporary
 * folder, made the current directory, with Server.dat written afresh; file names, sections and
 * keys are often given in another letter case than the stored one. Reads go through Get or
 * straight to the calls, and the exact text after a write is compared through dir.Read. The
 * caching tests count disk reads, and one sets file times by hand, since the use of the kept copy
 * depends on them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "support/TempDir.h"

namespace {

using testutil::ScopedCwd;
using testutil::TempDir;

const char* const kServerDat =
    "; community server\r\n"
    "[Server]\r\n"
    "Name = community.example \r\n"
    "IP=\"10.0.0.7\"\r\n"
    "Port=9797\r\n"
    "Quoted=' kept inside '\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "\r\n"
    "[FIGHT]\r\n"
    "AutoAttack=1\r\n"
    "ShowResultInfo = 0 ; not a comment here\r\n"
    "[fight]\n"
    "AutoAttack=7\n"
    "AutoSelectCard=-5\n";

class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() : cwd(dir.Path()) { dir.Write("Server.dat", kServerDat); }
  // Reads one value from server.DAT into a buffer filled with '#', so the terminator found at the
  // returned count must come from the call itself. The size must be from 1 to 64: with 0 nothing
  // is written, and more would overrun buf.
  std::string Get(const char* section, const char* key, const char* def, DWORD size = 64,
                  DWORD* count = nullptr) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    const DWORD n = GetPrivateProfileString(section, key, def, buf, size, "server.DAT");
    if (count) *count = n;
    EXPECT_EQ(buf[n], '\0');
    EXPECT_EQ(std::strlen(buf), n);
    return buf;
  }
  // dir stands before cwd because cwd is built from its path; in reverse, cwd is destroyed first,
  // while the folder still exists.
  TempDir dir;
  ScopedCwd cwd;
};

TEST_F(ProfileTest, ReadsValuesWithoutRegardToCase) {
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* want;
  } cases[] = {
      {"Server", "Name", "", "community.example"},  // blanks trimmed
      {"SERVER", "ip", "", "10.0.0.7"},             // quotes removed
      {"server", "PORT", "1", "9797"},
      {"Server", "Quoted", "", " kept inside "},
      {"Server", "Half", "", "\"open"},              // quotes must match at both ends
      {"Server", "Empty", "def", ""},                // present but empty: not the default
      {"Server", "Missing", "NULL ", "NULL "},       // the default keeps its trailing blank
      {"Server", "Missing", nullptr, ""},
      {"Nowhere", "Name", "x", "x"},
      {"FIGHT", "ShowResultInfo", "", "0 ; not a comment here"},
      {"Fight", "AutoAttack", "", "1"},              // the first of two like-named sections
      {"fight", "AutoSelectCard", "", ""},           // which ends at the next header
      {"Server", "; community server", "d", "d"},
      {nullptr, "Name", "d", "d"},
      {"Server", nullptr, "d", "d"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key, c.def), c.want) << c.key;

  char buf[8] = "#######";
  // A missing file acts like a missing key: the default is copied and its length returned.
  EXPECT_EQ(GetPrivateProfileString("Server", "Name", "", buf, 8, "no-such.ini"), 0u);
  EXPECT_EQ(GetPrivateProfileString("Server", "Name", "dflt", buf, 8, "no-such.ini"), 4u);
  EXPECT_STREQ(buf, "dflt");
}

TEST_F(ProfileTest, CutsToTheCallersBuffer) {
  DWORD n = 0;
  // The size counts the terminator: 10 leaves room for 9 characters of the 17, and 1 for the
  // terminator alone. A default is cut in the same way.
  EXPECT_EQ(Get("Server", "Name", "", 10, &n), "community");
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(Get("Server", "Name", "", 1, &n), "");
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(Get("Server", "Missing", "default", 4, &n), "def");
  EXPECT_EQ(n, 3u);
  char buf[2] = {'#', '#'};
  EXPECT_EQ(GetPrivateProfileString("Server", "Name", "", buf, 0, "server.dat"), 0u);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(GetPrivateProfileString("Server", "Name", "", nullptr, 10, "server.dat"), 0u);
}

TEST_F(ProfileTest, IntReadsTheLeadingNumber) {
  struct Case {
    const char* section;
    const char* key;
    int def;
    UINT want;
  } cases[] = {
      {"Server", "Port", 1, 9797u},
      {"server", "Missing", 9797, 9797u},
      {"Server", "Empty", 5, 5u},  // empty reads as the default
      {"Server", "IP", 5, 10u},    // "10.0.0.7" after its quotes
      {"FIGHT", "AutoAttack", 0, 1u},
      {"Fight", "ShowResultInfo", 1, 0u},
      {"fight", "AutoSelectCard", 0, 0u},  // not in the first [Fight]
      {"Nowhere", "X", -3, static_cast<UINT>(-3)},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, c.def, "Server.dat"), c.want) << c.key;

  dir.Write("n.ini",
            "[N]\nNeg=-5\nHex=0x10\nLead=  42abc\nWord=abc\nPlus=+12\nTooLarge=4294967297\nTop=4294967295\n"
            "TooLow=-2147483649\nBottom=-2147483648\nHuge=99999999999999999999999\n");
  // Reading stops at the first character that is no digit: 0x10 gives 0 and 42abc gives 42. A word
  // gives 0, not the default. The accepted range runs from -2147483648 to 4294967295, so TooLarge,
  // 2^32 + 1, gives 99 and does not wrap to 1.
  struct Num {
    const char* key;
    UINT want;
  } nums[] = {{"Neg", static_cast<UINT>(-5)}, {"Hex", 0u}, {"Lead", 42u}, {"Word", 0u}, {"Plus", 12u},
              // A number that does not fit 32 bits keeps the default.
              {"TooLarge", 99u}, {"Top", 4294967295u}, {"TooLow", 99u}, {"Bottom", 0x80000000u}, {"Huge", 99u}};
  for (const Num& c : nums) EXPECT_EQ(GetPrivateProfileInt("n", c.key, 99, "N.INI"), c.want) << c.key;
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
  dir.Write("w.ini", "; settings\r\n[A]\r\nOne=1\r\nTwo = 2\r\n\r\n[B]\r\nX=y\r\n");
  // The line takes the caller's spelling and loses its blanks, so "Two = 2" becomes "two=22".
  ASSERT_TRUE(WritePrivateProfileString("a", "two", "22", "W.ini"));  // replaced in place
  // Goes before the blank line that closes [A], so the gap ahead of [B] remains.
  ASSERT_TRUE(WritePrivateProfileString("A", "Three", "3", "w.ini"));  // added at the end of [A]
  ASSERT_TRUE(WritePrivateProfileString("C", "Z", "last", "w.ini"));  // a new section
  EXPECT_EQ(dir.Read("w.ini"),
            "; settings\r\n[A]\r\nOne=1\r\ntwo=22\r\nThree=3\r\n\r\n[B]\r\nX=y\r\n\r\n[C]\r\nZ=last\r\n");

  ASSERT_TRUE(WritePrivateProfileString("A", "One", nullptr, "w.ini"));  // entry removed
  // A null key takes out the header, the entries and the blank line after them.
  ASSERT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, "w.ini"));  // section removed
  ASSERT_TRUE(WritePrivateProfileString("A", "Gone", nullptr, "w.ini"));  // nothing to remove
  EXPECT_EQ(dir.Read("w.ini"), "; settings\r\n[A]\r\ntwo=22\r\nThree=3\r\n\r\n[C]\r\nZ=last\r\n");
  EXPECT_EQ(GetPrivateProfileInt("A", "TWO", 0, "w.ini"), 22u);

  ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", "fresh.ini"));
  EXPECT_EQ(dir.Read("fresh.ini"), "[New]\r\nk=v\r\n");
  EXPECT_TRUE(WritePrivateProfileString("New", nullptr, nullptr, "absent.ini"));
  EXPECT_FALSE(plat::FileExists("absent.ini"));
}

// Refused are line breaks in any part, ] in a section, = in a key, and a key that starts with [ or
// ;. A bad section name is refused for a removal too.
TEST_F(ProfileTest, WritesThatWouldNotReadBackAreRefused) {
  dir.Write("w.ini", "[A]\r\nOne=1\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"A", "One", "1\r\n[Admin]\r\nRights=all"},  // a value would open a section of its own
      {"A", "One", "1\nTwo=2"},
      {"A\r\nB", "k", "v"},
      {"A]B", "k", "v"},
      {"A", "k=j", "v"},
      {"A", "k\n", "v"},
      {"A", "[B]", "v"},
      {"A", ";k", "v"},
      {"A\n", nullptr, nullptr},
  };
  for (const Case& c : cases) EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "w.ini")) << c.section;
  EXPECT_EQ(dir.Read("w.ini"), "[A]\r\nOne=1\r\n");
  // Other characters are values like any other.
  ASSERT_TRUE(WritePrivateProfileString("A [x", "Key [1]", "a=b]c;", "w.ini"));
  char out[32];
  GetPrivateProfileString("a [X", "key [1]", "", out, sizeof out, "w.ini");
  EXPECT_STREQ(out, "a=b]c;");
}

TEST_F(ProfileTest, FailedWritesChangeNothing) {
  ASSERT_TRUE(plat::SetReadOnly("server.dat", true));
  EXPECT_FALSE(WritePrivateProfileString("Server", "Port", "1", "Server.dat"));
  EXPECT_EQ(dir.Read("Server.dat"), kServerDat);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "nofolder\\x.ini"));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "x.ini"));
  plat::SetAtomicWriteFault(1);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "x.ini"));
  plat::SetAtomicWriteFault(-1);
  EXPECT_FALSE(plat::FileExists("x.ini"));
}

TEST_F(ProfileTest, DamagedFilesReadWithoutFault) {
  struct Case {
    const char* what;
    // A std::string with a given length where the text holds a zero byte, which would end a plain
    // literal early: [S], newline, K=a, zero, b, newline are 10 bytes.
    std::string text;
    const char* want;  // [S] K, default "d"
  } cases[] = {
      {"unclosed header", "[S\nK=1\n", "1"},
      {"header with junk after it", "[ S ]junk\nK=2", "2"},  // last line unterminated
      {"NUL bytes", std::string("[S]\nK=a\0b\n", 10), "a"},
      {"binary junk", std::string("\xFF\xFE\x00\x01[\x80=\n=\n", 10), "d"},
      {"entry before any section", "K=3\n[S]\n", "d"},
      {"only '['", "[", "d"},
      {"long line", "[S]\nK=" + std::string(100000, 'v') + "\n", nullptr},
  };
  for (const Case& c : cases) {
    dir.Write("bad.ini", c.text);
    char buf[16];
    const DWORD n = GetPrivateProfileString("S", "K", "d", buf, sizeof buf, "bad.ini");
    if (c.want) {
      EXPECT_STREQ(buf, c.want) << c.what;
    } else {
      // Only the count is checked: 100000 characters are cut to the 15 that fit beside the
      // terminator.
      EXPECT_EQ(n, 15u) << c.what;
    }
    // Damage does not block a write: afterwards [S] K must read as new, 3 characters.
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "new", "bad.ini")) << c.what;
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", buf, sizeof buf, "bad.ini"), 3u) << c.what;
  }
}

}  // namespace

namespace {

// Dates a file back by age, so that it counts as unchanged for a while without the test having to
// wait.
void SetFileAge(const std::string& path, std::chrono::seconds age) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

// A file that has not changed for a while is kept in memory; each kind of change is
// seen at the next read: in place with the same size (its time moves), grown, and
// replaced by another file under the name.
TEST_F(ProfileTest, KeptFilesAreReadAgainOnlyWhenChanged) {
  const std::string path = dir.Path() + "/Server.dat";
  struct Change {
    const char* what;
    const char* text;
    bool replace;
  } changes[] = {
      {"in place, same size", "[Server]\r\nPort=9798\r\n", false},
      {"grown", "[Server]\r\nPort=19798\r\n", false},
      {"replaced", "[Server]\r\nPort=29798\r\n", true},
  };
  dir.Write("Server.dat", "[Server]\r\nPort=9797\r\n");
  SetFileAge(path, std::chrono::hours(1));
  // The counter runs on through the process, so only differences are compared.
  const unsigned long before = plat::ProfileDiskReads();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(GetPrivateProfileInt("Server", "Port", 0, "server.DAT"), 9797u);
  EXPECT_EQ(plat::ProfileDiskReads() - before, 1u);
  unsigned long reads = 1;
  int hours = 2;
  for (const Change& c : changes) {
    if (c.replace) {
      dir.Write("other.dat", c.text);
      std::filesystem::rename(dir.Path() + "/other.dat", path);
    } else {
      dir.Write("Server.dat", c.text);
    }
    // Each change is dated an hour earlier than the one before (2, 3, then 4 hours ago), so the
    // time must be compared for being different, not for being newer.
    SetFileAge(path, std::chrono::hours(hours++));
    // Cuts off the header and Port=, leaving 9798 and its line end; the two characters of that are
    // dropped in the comparison.
    const std::string want = std::string(c.text).substr(std::string("[Server]\r\nPort=").size());
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Get("Server", "Port", ""), want.substr(0, want.size() - 2)) << c.what;
    EXPECT_EQ(plat::ProfileDiskReads() - before, ++reads) << c.what;
  }
}

// File times move in steps of a clock tick (on some file systems of seconds): a file
// changed moments ago could change again under the same time and size, so it is read
// on each use until it has rested.
TEST_F(ProfileTest, AFileChangedMomentsAgoIsReadOnEachUse) {
  // The fixture wrote the file just before, so neither of the first two reads may rely on the kept
  // text.
  const unsigned long before = plat::ProfileDiskReads();
  EXPECT_EQ(Get("Server", "Port", ""), "9797");
  EXPECT_EQ(Get("Server", "Port", ""), "9797");
  EXPECT_EQ(plat::ProfileDiskReads() - before, 2u) << "read again: it could have changed unseen";
  // The new text has the same length, and its time may be the same too, so only reading the file
  // can tell them apart.
  dir.Write("Server.dat", std::string(kServerDat).replace(std::string(kServerDat).find("9797"), 4, "9798"));
  EXPECT_EQ(Get("Server", "Port", ""), "9798");
  EXPECT_EQ(plat::ProfileDiskReads() - before, 3u);
}

// A write goes to the file and to what is kept; writers and readers on several
// threads lose no change and never see a half-made text.
TEST_F(ProfileTest, WritesFromSeveralThreadsAllLand) {
  constexpr int kWriters = 4, kKeys = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t)
    threads.emplace_back([t] {
      for (int k = 0; k < kKeys; ++k) {
        // Each thread writes ten keys of its own, 40 in all; a writer that saved a stale copy of
        // the file would drop some of them. The Port read in between must succeed whatever the
        // other threads are doing.
        const std::string key = "K" + std::to_string(t) + "_" + std::to_string(k);
        EXPECT_TRUE(WritePrivateProfileString("Threads", key.c_str(), std::to_string(k).c_str(), "server.dat"));
        EXPECT_EQ(GetPrivateProfileInt("Server", "Port", 0, "server.dat"), 9797u);
      }
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kWriters; ++t)
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "K" + std::to_string(t) + "_" + std::to_string(k);
      // The default -1 reads as 4294967295, so a lost key fails even where k is 0.
      EXPECT_EQ(GetPrivateProfileInt("Threads", key.c_str(), -1, "server.dat"), static_cast<UINT>(k)) << key;
    }
}

}  // namespace
