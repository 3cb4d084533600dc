/*
 * Checks a registry kept in one text file behind the Win32 registry calls: keys, values and
 * handles, the text format, and how damaged or unwritable stores are treated. Each fixture test
 * points the library at its own file in a temporary folder and makes changes through the calls; it
 * may then read the file text, or call Reload so that the next call must parse the file. The store
 * path and the log writer are shared by the whole process, so the fixture moves the path away
 * after each test, and tests that replace the writer restore it. The last test drives
 * RegistryStore directly, without a file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

using testutil::TempDir;

constexpr const char* kGameKey = "Software\\Korvant\\Zarvelle3\\1.00.000";

class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() { plat::SetRegistryFile(file); }
  // Runs while dir still exists, as members are destroyed after this body, and points the store
  // away from this test's file.
  ~RegistryTest() override { plat::SetRegistryFile(dir / "unused"); }

  // Drops the cached store so that the next call reads the file again.
  void Reload() { plat::SetRegistryFile(file); }

  // Passes the length without a terminator. A failed ASSERT_EQ leaves only this helper, so the
  // test goes on.
  static void SetString(HKEY key, const char* name, const std::string& text) {
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<DWORD>(text.size())),
              ERROR_SUCCESS);
  }
  static void SetDword(HKEY key, const char* name, DWORD v) {
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
  }
  // The DWORD as the game reads it (4-byte buffer), or nothing.
  static std::optional<DWORD> GetDword(HKEY key, const char* name) {
    DWORD v = 0, size = 4, type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS)
      return std::nullopt;
    return v;
  }
  // The buffer starts full of 'x', so the text ends in the right place only if the query adds the
  // terminator.
  static std::optional<std::string> GetString(HKEY key, const char* name) {
    char buf[255];
    std::memset(buf, 'x', sizeof buf);
    DWORD size = sizeof buf, type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS)
      return std::nullopt;
    return std::string(buf);
  }
  TempDir dir;
  std::string file = dir / "config/zr5/registry";  // its folders do not exist yet
};

TEST_F(RegistryTest, SettingsSurviveARestartWhateverTheCase) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, kGameKey, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kGameKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  SetString(key, "SrcDisk", "D:\\Game");  // stored without a terminator, as the game does
  SetDword(key, "Volume1", 250);
  SetDword(key, "HotKey3", 0x11C);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  Reload();
  // The same path in other letters finds the saved key, so it is opened, not created.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "software\\KORVANT\\zarvelle3\\1.00.000", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(GetDword(key, "VOLUME1"), 250u);
  EXPECT_EQ(GetDword(key, "hotkey3"), 0x11Cu);
  EXPECT_EQ(GetString(key, "srcdisk"), "D:\\Game");  // terminated in the caller's buffer
  EXPECT_EQ(GetDword(key, "Volume2"), std::nullopt);
  RegCloseKey(key);

  // The other root is a separate tree.
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, kGameKey, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, QueryFollowsTheBufferSizeRules) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, kGameKey, &key), ERROR_SUCCESS);
  SetString(key, "Name", "abcdef");
  SetDword(key, "Num", 7);

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);  // size only
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);

  BYTE buf[8];
  std::memset(buf, '#', sizeof buf);
  // Too small a buffer: the call fails and puts the needed 6 in size.
  size = 4;
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  size = 6;  // exactly the data: no room for a terminator, none written
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), "abcdef##");

  // A string where a number is expected does not fit the game's 4-byte buffer.
  EXPECT_EQ(GetDword(key, "Name"), std::nullopt);
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // NULL and "" name the same unnamed value.
  SetDword(key, nullptr, 9);
  EXPECT_EQ(GetDword(key, ""), 9u);
  EXPECT_EQ(RegDeleteValue(key, "NUM"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "Num"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetDword(key, "Num"), std::nullopt);
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAreCheckedAndSubKeysNest) {
  HKEY parent = nullptr, child = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "A\\\\B\\", &parent), ERROR_SUCCESS);  // empty parts ignored
  ASSERT_EQ(RegCreateKey(parent, "C", &child), ERROR_SUCCESS);
  SetDword(child, "v", 1);
  HKEY same = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "a\\b\\c", 0, KEY_READ, &same), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(same, "V"), 1u);
  HKEY a = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "A", &a), ERROR_SUCCESS);  // parents exist too
  // child and same lead to one key but are separate handles, so each is closed once.
  for (HKEY k : {parent, child, same, a}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);

  EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);  // closed twice
  EXPECT_EQ(GetDword(child, "v"), std::nullopt);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueEx(child, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKey(nullptr, "A", &a), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // roots are never freed
  HKEY root = nullptr;  // the roots exist even in an empty store
  // A null sub key opens the root itself: what is set through this handle is read back through
  // HKEY_LOCAL_MACHINE.
  ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, nullptr, &root), ERROR_SUCCESS);
  SetDword(root, "top", 3);
  EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, "TOP"), 3u);
  EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "x", 0, REG_DWORD, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, FileFormatIsThePlainTextDescribed) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\G", &key), ERROR_SUCCESS);
  SetDword(key, "Volume1", 100);
  SetString(key, "Src Disk", "C:\\a \"b\"\n\xB5\xC4%");
  const BYTE bin[] = {0x01, 0xFF};
  ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_BINARY, bin, 2), ERROR_SUCCESS);
  RegCloseKey(key);
  // Parent keys get lines of their own, and values come in name order, the unnamed one first as @,
  // though Volume1 was set first. 100 is written as 00000064 in hex. Inside strings the quote, the
  // newline, the percent sign and the two high bytes become % and two hex digits; the backslash
  // stays as it is.
  EXPECT_EQ(dir.Read("config/zr5/registry"),
            "ZR5 registry 1\n"
            "[HKEY_CURRENT_USER]\n"
            "[HKEY_LOCAL_MACHINE]\n"
            "[HKEY_LOCAL_MACHINE\\Software]\n"
            "[HKEY_LOCAL_MACHINE\\Software\\G]\n"
            "@=hex(3):01,ff\n"
            "\"Src Disk\"=sz:\"C:\\a %22b%22%0a%b5%c4%25\"\n"
            "\"Volume1\"=dword:00000064\n");
}

TEST_F(RegistryTest, DamagedStoreKeepsEveryWholeLine) {
  const std::string good =
      "ZR5 registry 1\n"
      "[HKEY_LOCAL_MACHINE\\S]\n"
      "\"A\"=dword:00000001\n"
      "\"B\"=sz:\"text\"\n"
      "\"C\"=hex(3):01,02\n";
  // A line counts only once its newline is there: cutting the last character loses C although its
  // text is complete. The dword cut ends at 0000000, one digit short, so S holds nothing. After an
  // unknown key line the values belong to no key until the next good one: B is dropped, and C
  // joins A in S.
  struct Case {
    const char* what;
    std::string content;
    std::vector<const char*> present;
  } cases[] = {
      {"whole", good, {"A", "B", "C"}},
      {"cut in the last line", good.substr(0, good.size() - 3), {"A", "B"}},
      {"cut before a newline", good.substr(0, good.size() - 1), {"A", "B"}},
      {"cut in a dword", good.substr(0, good.find("01\n") + 1), {}},
      {"bad line in the middle",
       "ZR5 registry 1\n[HKEY_LOCAL_MACHINE\\S]\n\"A\"=dword:00000001\n\"B\"=dword:zz\n\"C\"=hex(3):01\n", {"A", "C"}},
      {"junk line in the middle",
       "ZR5 registry 1\n[HKEY_LOCAL_MACHINE\\S]\n\"A\"=dword:00000001\n\x01\xFF\n\"C\"=hex(3):01\n", {"A", "C"}},
      {"unknown root", "ZR5 registry 1\n[HKEY_NOWHERE\\S]\n\"A\"=dword:00000001\n", {}},
      {"a bad key line takes its values along",
       "ZR5 registry 1\n[HKEY_LOCAL_MACHINE\\S]\n\"A\"=dword:00000001\n[HKEY_NOWHERE\\S]\n\"B\"=dword:00000001\n"
       "[HKEY_LOCAL_MACHINE\\S]\n\"C\"=dword:00000001\n",
       {"A", "C"}},
      {"value before any key", "ZR5 registry 1\n\"A\"=dword:00000001\n", {}},
      {"bad escape", "ZR5 registry 1\n[HKEY_LOCAL_MACHINE\\S]\n\"A\"=sz:\"%4\"\n", {}},
      {"no header", good.substr(good.find('\n') + 1), {}},
      {"binary junk", std::string("\x00\xFF\x7F\x80junk\n\n[\n\"", 13), {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    dir.Write("config/zr5/registry", c.content);
    Reload();
    HKEY key = nullptr;
    const LSTATUS st = RegOpenKey(HKEY_LOCAL_MACHINE, "S", &key);
    for (const char* name : {"A", "B", "C"}) {
      const bool want = std::find_if(c.present.begin(), c.present.end(),
                                     [&](const char* p) { return std::strcmp(p, name) == 0; }) != c.present.end();
      DWORD size = 0;
      // Where nothing valid is present S may not exist at all; a failed open counts as all three
      // values absent.
      const bool have = st == ERROR_SUCCESS &&
                        RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
      EXPECT_EQ(have, want) << c.what << ": " << name;
    }
    if (st == ERROR_SUCCESS) RegCloseKey(key);
  }
  // A store far larger than any real one is read only from its start.
  dir.Write("config/zr5/registry", good + std::string(20 << 20, 'x'));
  Reload();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "S", &key), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(key, "A"), 1u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedStoreIsKeptAsideBeforeTheFirstChange) {
  std::vector<std::string> log;
  // Collects the log lines for comparison. The writer holds a reference to log, so the old one
  // must be back before log goes out of scope.
  const plat::RunLogWriter saved = plat::SetRunLogWriter([&](const std::string& line) { log.push_back(line); });
  const std::string damaged[] = {
      "ZR5 registry 1\n[HKEY_LOCAL_MACHINE\\S]\n\"A\"=dword:00000001\n\"B\"=dword:zz\n",
      "not a store at all\n\"A\"=dword:00000001\n",
  };
  for (const std::string& content : damaged) {
    dir.Write("config/zr5/registry", content);
    // The copy of the first case would otherwise still be there when the second is checked.
    std::remove((file + ".damaged").c_str());
    Reload();
    log.clear();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "New", &key), ERROR_SUCCESS);  // the first change
    SetDword(key, "N", 7);
    RegCloseKey(key);
    EXPECT_EQ(dir.Read("config/zr5/registry.damaged"), content);
    EXPECT_EQ(log, (std::vector<std::string>{"The registry store " + file + " is damaged: only its whole lines are kept",
                                             "The damaged registry store is kept as " + file + ".damaged"}));
    // The new store holds what could be read and the change, and is not set aside again.
    Reload();
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "New", &key), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(key, "N"), 7u);
    RegCloseKey(key);
    // The first text has a good header, so S and its A survive; the second has none, so nothing of
    // it is read.
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "S", &key) == ERROR_SUCCESS, content.find("ZR5") == 0);
    // key held the closed handle before the open, so this test of it works because a failed open
    // sets it to null.
    if (key) {
      EXPECT_EQ(GetDword(key, "A"), 1u);
      RegCloseKey(key);
    }
    EXPECT_EQ(dir.Read("config/zr5/registry.damaged"), content);
  }
  plat::SetRunLogWriter(saved);
}

TEST_F(RegistryTest, ChangeThatCannotBeWrittenIsNotMade) {
  std::vector<std::string> log;
  const plat::RunLogWriter saved = plat::SetRunLogWriter([&](const std::string& line) { log.push_back(line); });
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, kGameKey, &key), ERROR_SUCCESS);
  SetDword(key, "Volume1", 50);
  ASSERT_TRUE(plat::SetReadOnly(file, true));
  DWORD v = 80;
  EXPECT_EQ(RegSetValueEx(key, "Volume1", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  // The refused 80 must not linger in memory, or a caller would see a value that is gone after a
  // restart.
  EXPECT_EQ(GetDword(key, "Volume1"), 50u);
  HKEY other = nullptr;
  EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Software\\Other", &other), ERROR_ACCESS_DENIED);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "Software\\Other", &other), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // Reported once, not at every refused change.
  EXPECT_EQ(log, (std::vector<std::string>{"The registry store " + file + " cannot be written"}));
  plat::SetRunLogWriter(saved);
}

TEST_F(RegistryTest, WritersOnManyThreadsLoseNothing) {
  // Four threads of 25 values, each with its own handle to one shared key; a change saved from a
  // stale copy would lose another thread's value.
  constexpr int kThreads = 4, kValues = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Threads", &key), ERROR_SUCCESS);
      for (int i = 0; i < kValues; ++i) {
        const std::string name = "T" + std::to_string(t) + "_" + std::to_string(i);
        // t * 1000 + i gives each name its own number, so T2_3 holds 2003 and a mixed-up write
        // shows.
        SetDword(key, name.c_str(), static_cast<DWORD>(t * 1000 + i));
      }
      RegCloseKey(key);
    });
  }
  for (auto& th : threads) th.join();
  // Without this the checks would read the cached store and say nothing about the file.
  Reload();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "threads", &key), ERROR_SUCCESS);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kValues; ++i) {
      const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
      EXPECT_EQ(GetDword(key, name.c_str()), static_cast<DWORD>(t * 1000 + i)) << name;
    }
  RegCloseKey(key);
}

TEST(RegistryLocation, FollowsTheEnvironment) {
  TempDir dir;
  setenv("ZR5_REGISTRY", (dir / "reg").c_str(), 1);
  // An empty path drops the explicit setting, so the environment decides from here: ZR5_REGISTRY
  // first, then zr5/registry under XDG_CONFIG_HOME. A change of the variables is seen by the next
  // RegistryFile call without another reset.
  plat::SetRegistryFile("");
  EXPECT_EQ(plat::RegistryFile(), dir / "reg");
  unsetenv("ZR5_REGISTRY");
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied, because setenv may overwrite the text that getenv returned; oldXdg itself serves
  // afterwards only to tell unset from empty.
  const std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
  EXPECT_EQ(plat::RegistryFile(), dir / "zr5/registry");
  if (oldXdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  plat::SetRegistryFile(dir / "unused");
}

TEST(RegistryStoreFormat, WriteThenReadGivesTheSameStore) {
  plat::RegistryStore store;
  // The root is given in small letters, and the key name holds brackets, a percent sign, a control
  // byte and high bytes, which the key lines must carry through.
  ASSERT_TRUE(store.CreateKey("hkey_current_user\\Odd[Key]%\\\x01\xA4\xA4"));
  EXPECT_FALSE(store.CreateKey("Software\\NoRoot"));
  const std::uint8_t all[] = {0, 1, 0x7F, 0x80, 0xFF, '"', '%', '[', ']', '\\', '\n', '\r', 'a'};
  // The name too holds a quote, a percent sign and a control byte; 6 is its length.
  store.SetValue("HKEY_CURRENT_USER\\odd[key]%\\\x01\xA4\xA4", std::string("n\"a%m\x02", 6), REG_SZ, all);
  // A type beyond the known ones must come back as the same number.
  store.SetValue("HKEY_CURRENT_USER", "", 0xFFFFFFFFu, all);
  // Three bytes do not fill a DWORD, so type and length must both survive.
  store.SetValue("HKEY_CURRENT_USER", "short dword", REG_DWORD, std::span(all, 3));
  store.SetValue("HKEY_CURRENT_USER", "empty", REG_BINARY, {});
  const std::vector<std::uint8_t> bytes = store.Serialize();
  EXPECT_TRUE(plat::RegistryStore::Parse(bytes) == store);
}

}  // namespace
