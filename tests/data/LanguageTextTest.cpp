// The resource library as start-up and the game use it: loading it from the
// program folder (or the start-up's message when it cannot be used), texts by
// number (a missing one with its run-log line), the screen mask with its run-log lines, the dialog templates and the
// window's icon.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "data/LanguageText.h"
#include "engine/RunLog.h"
#include "fixtures/LanguageDll.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

namespace {

class LanguageText : public ::testing::Test {
 protected:
  LanguageText() : m_cwd(m_dir.Path()) { g_RunLogFile.Open("RunLog.txt", TRUE); }
  ~LanguageText() override {
    FreeLanguageLibrary();
    g_RunLogFile.Open("", FALSE);  // closed again
    plat::SetACP(936);
  }

  std::string RunLog() const { return m_dir.Read("RunLog.txt"); }

  static fixtures::LanguageDll Library() {
    fixtures::LanguageDll dll = fixtures::StartUpLanguageDll("Zarvelle");
    dll.String(36, "Level %d to %d").String(320, "You got %s");
    return dll;
  }

  testutil::TempDir m_dir;
  testutil::ScopedCwd m_cwd;
};

TEST_F(LanguageText, TheProgramFoldersLibraryAnswersEveryLookUp) {
  ASSERT_TRUE(Library().Write(m_dir / "LANGUAGE.dll"));  // found without regard to case
  std::string message = "old";
  plat::ResourceLoadStatus status = plat::ResourceLoadStatus::Missing;
  ASSERT_TRUE(LoadLanguageLibrary(message, "Language.dll", &status));
  EXPECT_EQ(message, "");
  EXPECT_EQ(status, plat::ResourceLoadStatus::Ok);
  EXPECT_TRUE(IsLanguageLibraryLoaded());

  EXPECT_EQ(LoadResString(1), "Zarvelle");
  EXPECT_EQ(LoadResString(36), "Level %d to %d");
  EXPECT_EQ(LoadResString(37), "") << "a number the library lacks gives an empty text";

  plat::DialogTemplate prompt;
  ASSERT_TRUE(LoadResDialog(146, prompt));
  EXPECT_EQ(prompt.x, 190);
  ASSERT_TRUE(prompt.Item(1000));
  EXPECT_EQ(prompt.Item(1000)->cx, 72);
  EXPECT_FALSE(LoadResDialog(1006, prompt));
  EXPECT_TRUE(prompt.items.empty());

  plat::IconImage icon;
  ASSERT_TRUE(LoadResIcon(128, 32, icon));
  EXPECT_EQ(icon.width, 32);
  ASSERT_TRUE(LoadResIcon(128, 16, icon));
  EXPECT_EQ(icon.width, 16);
  EXPECT_FALSE(LoadResIcon(129, 32, icon));

  const BYTE* mask = LoadMaskFace();
  ASSERT_NE(mask, nullptr);
  const auto covered = [mask](int x, int y) { return (mask[y * 100 + x / 8] >> (x % 8) & 1) != 0; };
  EXPECT_TRUE(covered(0, 0));
  EXPECT_TRUE(covered(799, 115));
  EXPECT_FALSE(covered(400, 116));
  EXPECT_FALSE(covered(3, 553));
  EXPECT_TRUE(covered(3, 554));
  EXPECT_EQ(RunLog(), "Can't find string <37>!\r\n") << "the missing text's line only: a mask that loads writes none";

  FreeLanguageLibrary();
  EXPECT_FALSE(IsLanguageLibraryLoaded());
  EXPECT_EQ(LoadResString(1), "");
}

// A text the library lacks writes one line, however often and from however many
// threads it is asked for, until a library is loaded again; the quiet look-up and
// a look-up with no library write none.
TEST_F(LanguageText, AMissingTextIsLoggedOnce) {
  std::string message, text = "old";
  EXPECT_EQ(LoadResString(37), "");
  EXPECT_FALSE(TryLoadResString(1, text));
  EXPECT_EQ(RunLog(), "") << "no library: nothing is missing from it";

  ASSERT_TRUE(Library().Write(m_dir / "Language.dll"));
  ASSERT_TRUE(LoadLanguageLibrary(message));
  EXPECT_FALSE(TryLoadResString(37, text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(TryLoadResString(36, text));
  EXPECT_EQ(text, "Level %d to %d");
  EXPECT_EQ(RunLog(), "") << "the quiet look-up";

  std::vector<std::thread> askers;
  for (int t = 0; t < 4; ++t)
    askers.emplace_back([] {
      for (int i = 0; i < 50; ++i) EXPECT_EQ(LoadResString(37 + i % 2), "");
    });
  for (std::thread& asker : askers) asker.join();
  EXPECT_EQ(LoadResString(320), "You got %s");
  std::string log = RunLog();
  EXPECT_TRUE(log == "Can't find string <37>!\r\nCan't find string <38>!\r\n" ||
              log == "Can't find string <38>!\r\nCan't find string <37>!\r\n")
      << log;

  ASSERT_TRUE(LoadLanguageLibrary(message));
  EXPECT_EQ(LoadResString(38), "");
  EXPECT_EQ(RunLog(), log + "Can't find string <38>!\r\n") << "the library loaded again";
}

// A library that is missing, cut short, not a PE file, or whose resource
// directory points outside the file gives the start-up's message, and no
// library stays in use.
TEST_F(LanguageText, AnUnusableLibraryGivesTheStartUpMessage) {
  const fixtures::LanguageImage good = Library().Build();
  const struct {
    const char* what;
    std::function<void(fixtures::LanguageImage&)> damage;
  } cases[] = {
      {"missing", nullptr},
      {"truncated", [](auto& i) { i.bytes.resize(i.bytes.size() / 2); }},
      {"not a PE file", [](auto& i) { i.bytes.assign(4096, 'x'); }},
      {"directory outside the file", [](auto& i) { i.Put32(i.resourceDirectoryAt, 0x7FFF0000); }},
  };
  for (const auto& c : cases) {
    std::string message;
    ASSERT_TRUE(Library().Write(m_dir / "Language.dll"));
    ASSERT_TRUE(LoadLanguageLibrary(message)) << "a good library was in use before";
    std::filesystem::remove(m_dir / "Language.dll");
    if (c.damage) {
      fixtures::LanguageImage image = good;
      c.damage(image);
      std::ofstream(m_dir / "Language.dll", std::ios::binary)
          .write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    }
    EXPECT_FALSE(LoadLanguageLibrary(message)) << c.what;
    EXPECT_EQ(message, "Can't load Language.dll!") << c.what;
    EXPECT_FALSE(IsLanguageLibraryLoaded()) << c.what;
    EXPECT_EQ(LoadResString(1), "") << c.what;
  }
}

// The screen mask: a missing one, one whose data lies outside the file and one
// shorter than the screen each write their line and give no mask.
TEST_F(LanguageText, TheScreenMaskSaysWhyItIsMissing) {
  std::string message;
  EXPECT_EQ(LoadMaskFace(), nullptr) << "no library";

  fixtures::LanguageDll noMask;
  noMask.String(1, "caption");
  ASSERT_TRUE(noMask.Write(m_dir / "Language.dll"));
  ASSERT_TRUE(LoadLanguageLibrary(message));
  EXPECT_EQ(LoadMaskFace(), nullptr);

  fixtures::LanguageDll shortMask;
  shortMask.RawData(1002, std::vector<std::uint8_t>(kMaskFaceSize - 1, 0xFF));
  ASSERT_TRUE(shortMask.Write(m_dir / "Language.dll"));
  ASSERT_TRUE(LoadLanguageLibrary(message));
  EXPECT_EQ(LoadMaskFace(), nullptr);

  fixtures::LanguageImage outside = Library().Build();
  outside.Put32(outside.Find(10, 1002)->dataEntryAt, 0x40000);
  std::ofstream(m_dir / "Language.dll", std::ios::binary)
      .write(reinterpret_cast<const char*>(outside.bytes.data()), static_cast<std::streamsize>(outside.bytes.size()));
  ASSERT_TRUE(LoadLanguageLibrary(message));
  EXPECT_EQ(LoadMaskFace(), nullptr);
  EXPECT_EQ(LoadResString(1), "Zarvelle") << "the rest of the library serves";

  EXPECT_EQ(RunLog(),
            "Can't find resource <MaskFace>!\r\n"
            "Can't find resource <MaskFace>!\r\n"
            "Can't load resource <MaskFace>!\r\n"
            "Can't load resource <MaskFace>!\r\n");
}

}  // namespace
