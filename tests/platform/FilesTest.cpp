#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace {

using testutil::ScopedCwd;
using testutil::TempDir;

std::vector<std::uint8_t> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() {
    dir.Write("Data/Mouse/Arrow.FLK", "arrow");
    dir.Write("Data/event/script/ALL/b.trg", "b");
    dir.Write("Data/event/script/ALL/A.TRG", "a");
    dir.Write("Data/event/script/ALL/c.txt", "c");
    dir.Write("save/sav1.sav", "old");
  }
  TempDir dir;
};

TEST_F(FilesTest, ResolvesGamePathsWithoutRegardToCase) {
  ScopedCwd cwd(dir.Path());
  struct Case {
    const char* game;
    const char* host;
  } cases[] = {
      {"Data\\Mouse\\Arrow.FLK", "Data/Mouse/Arrow.FLK"},
      {"DATA\\mouse\\arrow.flk", "Data/Mouse/Arrow.FLK"},
      {".\\data\\MOUSE\\ARROW.flk", "./Data/Mouse/Arrow.FLK"},
      {"data\\\\mouse\\arrow.flk", "Data/Mouse/Arrow.FLK"},          // doubled separator
      {"data\\mouse\\..\\Mouse\\arrow.flk", "Data/Mouse/../Mouse/Arrow.FLK"},
      {"SAVE\\", "save/"},                                             // trailing separator kept
      {"save\\NewFile.sav", "save/NewFile.sav"},                       // missing name kept as given
      {"Nowhere\\Data\\x", "Nowhere/Data/x"},                          // nothing matched below a gap
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::ResolvePath(c.game), c.host) << c.game;

  // Absolute paths: the program folder in front of a game path.
  EXPECT_EQ(plat::ResolvePath(dir.Path() + "\\data\\event\\SCRIPT\\all\\b.TRG"),
            dir / "Data/event/script/ALL/b.trg");
}

TEST_F(FilesTest, ExactNameWinsOverOtherCaseVariants) {
  dir.Write("mix/File.txt", "1");
  dir.Write("mix/FILE.txt", "2");
  ScopedCwd cwd(dir.Path());
  EXPECT_EQ(plat::ResolvePath("mix\\FILE.txt"), "mix/FILE.txt");
  EXPECT_EQ(plat::ResolvePath("mix\\File.txt"), "mix/File.txt");
  // Without an exact match the choice is fixed, not left to the directory order.
  EXPECT_EQ(plat::ResolvePath("mix\\file.txt"), "mix/FILE.txt");
}

// A folder's names are kept between searches once it has not changed for a while:
// a name added, removed or renamed afterwards is still seen at once.
TEST_F(FilesTest, FolderChangesShowInTheNextSearchWithoutRegardToCase) {
  dir.Write("kept/Alpha.DAT", "1");
  ScopedCwd cwd(dir.Path());
  // Old enough to be kept (as a game folder is).
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10);
  std::filesystem::last_write_time("kept", old);
  EXPECT_EQ(plat::ResolvePath("KEPT\\alpha.dat"), "kept/Alpha.DAT");
  EXPECT_EQ(plat::ResolvePath("kept\\ALPHA.dat"), "kept/Alpha.DAT");  // from the kept names
  std::filesystem::rename("kept/Alpha.DAT", "kept/ALPHA.dat");
  EXPECT_EQ(plat::ResolvePath("kept\\alpha.dat"), "kept/ALPHA.dat");
  std::filesystem::remove("kept/ALPHA.dat");
  EXPECT_EQ(plat::ResolvePath("kept\\alpha.dat"), "kept/alpha.dat");  // none: kept as given
  dir.Write("kept/alpha.DAT", "2");
  std::filesystem::last_write_time("kept", old);  // the times as they were: still not taken for unchanged
  EXPECT_EQ(plat::ResolvePath("kept\\ALPHA.dat"), "kept/alpha.DAT");
}

TEST_F(FilesTest, ExistsSizeAndListing) {
  ScopedCwd cwd(dir.Path());
  EXPECT_TRUE(plat::FileExists("data\\mouse\\arrow.flk"));
  EXPECT_FALSE(plat::FileExists("data\\mouse"));
  EXPECT_TRUE(plat::DirectoryExists("DATA\\MOUSE"));
  EXPECT_FALSE(plat::DirectoryExists("data\\mouse\\arrow.flk"));
  EXPECT_EQ(plat::FileSize("data\\mouse\\arrow.flk"), 5);
  EXPECT_EQ(plat::FileSize("data\\mouse\\none.flk"), -1);
  EXPECT_EQ(plat::FileSize("data\\mouse"), -1);

  EXPECT_EQ(plat::ListDirectory("data\\EVENT\\script\\all\\*.trg"), (std::vector<std::string>{"A.TRG", "b.trg"}));
  EXPECT_EQ(plat::ListDirectory("data\\event\\script\\all\\?.*"),
            (std::vector<std::string>{"A.TRG", "b.trg", "c.txt"}));
  EXPECT_EQ(plat::ListDirectory("data\\*"), (std::vector<std::string>{"event", "Mouse"}));
  EXPECT_TRUE(plat::ListDirectory("missing\\*.trg").empty());
  EXPECT_EQ(plat::ListDirectory(dir.Path() + "\\Data\\Event\\Script\\ALL\\*.TRG").size(), 2u);
}

// The buffer holds the file and nothing more (no spare room past its end, where an
// overread of a byte would go unseen by the address sanitizer), also when the file
// holds more than its size said when it was opened (a /proc file says 0).
TEST_F(FilesTest, ReadWholeFile) {
  ScopedCwd cwd(dir.Path());
  std::vector<std::uint8_t> out(64, 1);
  ASSERT_TRUE(plat::ReadWholeFile("SAVE\\SAV1.SAV", out));
  EXPECT_EQ(out, BytesOf("old"));
  EXPECT_EQ(out.capacity(), out.size());
  ASSERT_TRUE(plat::ReadWholeFile("/proc/self/maps", out));
  EXPECT_GT(out.size(), 512u);
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(out.capacity(), out.size());
  EXPECT_FALSE(plat::ReadWholeFile("save\\none.sav", out));
  EXPECT_TRUE(out.empty());
  out = {1};
  EXPECT_FALSE(plat::ReadWholeFile("save", out));  // a folder
  EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, AtomicWriteReplacesTheExistingFileWhateverTheCase) {
  ScopedCwd cwd(dir.Path());
  ASSERT_TRUE(plat::WriteFileAtomic("SAVE\\Sav1.SAV", BytesOf("new data")));
  EXPECT_EQ(dir.Read("save/sav1.sav"), "new data");
  EXPECT_EQ(plat::ListDirectory("save\\*"), std::vector<std::string>{"sav1.sav"});  // no second file, no temp

  ASSERT_TRUE(plat::WriteFileAtomic("save\\Fresh.sav", BytesOf("")));
  EXPECT_EQ(plat::FileSize("save\\fresh.sav"), 0);
  EXPECT_FALSE(plat::WriteFileAtomic("nosuchfolder\\x.sav", BytesOf("x")));
  EXPECT_FALSE(plat::WriteFileAtomic("save", BytesOf("x")));  // a folder is not replaced
}

TEST_F(FilesTest, ReadOnlyTargetIsNotReplaced) {
  ScopedCwd cwd(dir.Path());
  EXPECT_FALSE(plat::IsReadOnly("save\\sav1.sav"));
  ASSERT_TRUE(plat::SetReadOnly("save\\SAV1.sav", true));
  EXPECT_TRUE(plat::IsReadOnly("save\\sav1.sav"));
  EXPECT_FALSE(plat::WriteFileAtomic("save\\sav1.sav", BytesOf("new")));
  EXPECT_EQ(dir.Read("save/sav1.sav"), "old");

  ASSERT_TRUE(plat::SetReadOnly("save\\sav1.sav", false));
  EXPECT_FALSE(plat::IsReadOnly("save\\sav1.sav"));
  EXPECT_TRUE(plat::WriteFileAtomic("save\\sav1.sav", BytesOf("new")));
  EXPECT_EQ(dir.Read("save/sav1.sav"), "new");
  EXPECT_FALSE(plat::SetReadOnly("save\\none.sav", true));

  // A link is not followed: the file it points to keeps its mode.
  ASSERT_TRUE(plat::SetReadOnly("save\\sav1.sav", true));
  ASSERT_EQ(symlink("sav1.sav", (dir / "save/link.sav").c_str()), 0);
  EXPECT_FALSE(plat::SetReadOnly("save\\link.sav", false));
  EXPECT_TRUE(plat::IsReadOnly("save\\sav1.sav"));
}

TEST_F(FilesTest, FailedWriteLeavesThePreviousFileWhole) {
  ScopedCwd cwd(dir.Path());
  for (std::int64_t at : {0, 2, 100}) {
    plat::SetAtomicWriteFault(at);
    EXPECT_FALSE(plat::WriteFileAtomic("save\\sav1.sav", BytesOf("replacement"))) << at;
    EXPECT_FALSE(plat::WriteFileAtomic("save\\sav2.sav", BytesOf("replacement"))) << at;
    plat::SetAtomicWriteFault(-1);
    EXPECT_EQ(dir.Read("save/sav1.sav"), "old") << at;
    EXPECT_EQ(plat::ListDirectory("save\\*"), std::vector<std::string>{"sav1.sav"}) << at;
  }
  EXPECT_TRUE(plat::WriteFileAtomic("save\\sav1.sav", BytesOf("replacement")));
}

TEST_F(FilesTest, FoldersAndRenames) {
  ScopedCwd cwd(dir.Path());
  EXPECT_TRUE(plat::CreateFolder("Save"));  // exists already under another case
  EXPECT_FALSE(std::filesystem::exists(dir / "Save"));
  EXPECT_TRUE(plat::CreateFolder("user"));
  EXPECT_TRUE(plat::DirectoryExists("USER"));
  EXPECT_FALSE(plat::CreateFolder("a\\b"));  // one level only
  EXPECT_FALSE(plat::CreateFolder("save\\sav1.sav"));

  EXPECT_TRUE(plat::RenameFile("SAVE\\SAV1.SAV", "User\\moved.sav"));
  EXPECT_EQ(dir.Read("user/moved.sav"), "old");
  EXPECT_TRUE(plat::RemoveFile("user\\MOVED.sav"));
  EXPECT_FALSE(plat::RemoveFile("user\\moved.sav"));
}

TEST_F(FilesTest, ProgramAndCurrentFolder) {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(plat::ProgramDir(), std::filesystem::path(std::string(exe, n)).parent_path().string());
  plat::SetProgramDir(dir.Path() + "/");
  EXPECT_EQ(plat::ProgramDir(), dir.Path());
  plat::SetProgramDir("");
  EXPECT_NE(plat::ProgramDir(), dir.Path());

  ScopedCwd cwd(dir.Path());
  EXPECT_TRUE(plat::SetCurrentDir("DATA\\mouse"));
  EXPECT_EQ(plat::CurrentDir(), std::filesystem::canonical(dir / "Data/Mouse").string());
  EXPECT_FALSE(plat::SetCurrentDir("nowhere"));
}

}  // namespace
