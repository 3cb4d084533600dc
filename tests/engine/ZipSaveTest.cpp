// Editing and saving ZIP archives: the output is read back in both modes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/GameFolder.h"
#include "engine/ZipFile.h"
#include "engine/ZipPackage.h"
#include "fixtures/ZipWriter.h"

using fixtures::ZipEntryLayout;
using fixtures::ZipLayout;
using pkgtest::GameFolder;
using pkgtest::ShownBox;
using pkgtest::ShownBoxContaining;
using pkgtest::Str;

namespace {

ZipEntryLayout Entry(std::string name, std::string data, bool dir = false) {
  ZipEntryLayout e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.directory = dir;
  return e;
}

// One archive attached in plain mode from a file of the game folder.
struct Attached {
  explicit Attached(const char* path) {
    // EXPECT_TRUE is used because the ASSERT_ macros return from the function, which does not work
    // in a constructor. After a failure the test therefore goes on, with a closed zip.
    EXPECT_TRUE(file.Open(path, CFile::modeRead | CFile::typeBinary));
    EXPECT_TRUE(zip.AttachedFile(&file));
  }
  CFile file;
  CZipFile zip;
};

// What a saved archive holds, read back in plain mode: name -> content, with every
// CRC checked against the content.
std::map<std::string, std::string> Contents(const char* path) {
  std::map<std::string, std::string> out;
  Attached a(path);
  for (int i = 0; i < a.zip.GetEntryCount(); ++i) {
    // For stored entries the compressed size is the content's size; a folder reads zero bytes. Two
    // entries of one name would share one map slot, so the size of the map counts names, not
    // entries.
    std::string data(a.zip.GetCompressedSize(i), '\0');
    EXPECT_TRUE(a.zip.ReadAt(a.zip.GetDataOffset(i), data.data(), data.size()));
    out[a.zip.GetEntryName(i)] = data;
  }
  return out;
}

// The CRC fields of the central directory, walked from the end record.
std::vector<std::uint32_t> CentralCrcs(const char* path) {
  std::vector<std::uint8_t> raw;
  EXPECT_TRUE(plat::ReadWholeFile(path, raw));
  auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(raw.at(at) | raw.at(at + 1) << 8); };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
  const std::string text(raw.begin(), raw.end());
  // The search starts from the back because the same four bytes could occur in entry data; the
  // archive comment these tests use does not contain them.
  const std::size_t eocd = text.rfind(std::string("PK\x05\x06", 4));
  std::vector<std::uint32_t> crcs;
  std::size_t at = u32(eocd + 16);
  for (std::size_t i = 0; i < u16(eocd + 10); ++i) {
    crcs.push_back(u32(at + 16));
    // A central header has 46 fixed bytes, then the name, extra field and comment, whose lengths
    // lie at +28, +30 and +32. An entry named res_index.idx without the other two takes 46 + 13 =
    // 59 bytes.
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  return crcs;
}

class ZipSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZipLayout layout;
    layout.archiveComment = "kept comment";
    // The tests address entries by these positions: 0 is the folder and 1 to 3 are the files;
    // WriteZip adds the index as 4.
    layout.entries = {Entry("ui/", "", true), Entry("ui/a.bmp", "AAAA"), Entry("ui/b.txt", "bee"),
                    Entry("ui/c.txt", "sea")};
    folder.Write("data/ui.zip", fixtures::WriteZip(layout).bytes);
  }
  // The write fault is global state, so it is switched off here even if a test stops before its
  // own reset.
  void TearDown() override { plat::SetAtomicWriteFault(-1); }
  GameFolder folder;
};

}  // namespace

TEST_F(ZipSaveTest, EditsAndAddedFilesSurviveARoundTrip) {
  folder.Write("src/x.bmp", "new file");
  const auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(folder.Path() / "src/x.bmp",
                                   std::chrono::file_clock::from_sys(when));
  {
    Attached a("data\\ui.zip");
    ASSERT_TRUE(a.zip.HasIndex());
    EXPECT_TRUE(a.zip.SetEntryName(2, "ui/renamed.txt"));
    EXPECT_TRUE(a.zip.SetEntryComment(1, "a comment"));
    EXPECT_TRUE(a.zip.SetEntryDateTime(1, 2010, 12, 31, 23, 59, 59));
    EXPECT_TRUE(a.zip.MarkDeleted(3));
    a.zip.SetAddFolder("ui\\new");
    a.zip.SetAddList({"src\\x.bmp"});
    EXPECT_TRUE(a.zip.IsModified());
    ASSERT_TRUE(a.zip.Save("out.zip"));
  }
  EXPECT_TRUE(pkgtest::Boxes().empty());  // the old index is replaced without asking

  const auto contents = Contents("out.zip");
  // The index content is taken from the archive itself, because its offsets depend on the layout.
  // If the index were missing, its key here would still make the two maps differ.
  const std::map<std::string, std::string> want = {
      {"ui/", ""}, {"ui/a.bmp", "AAAA"}, {"ui/renamed.txt", "bee"}, {"ui/new/x.bmp", "new file"},
      {"res_index.idx", contents.count("res_index.idx") ? contents.at("res_index.idx") : ""}};
  EXPECT_EQ(contents, want);

  Attached back("out.zip");
  ASSERT_EQ(back.zip.GetEntryCount(), 5);
  EXPECT_TRUE(back.zip.HasIndex());
  EXPECT_STREQ(back.zip.GetEntryName(4), "res_index.idx");
  EXPECT_EQ(back.zip.GetExternalAttributes(4), 0x81B60023u);
  EXPECT_EQ(back.zip.GetExternalAttributes(3) & 0xFFFF0000u, 0x81B60000u);
  EXPECT_STREQ(back.zip.GetEntryComment(1), "a comment");
  int y, mo, d, h, mi, s;
  back.zip.GetEntryDateTime(1, &y, &mo, &d, &h, &mi, &s);
  // DOS times keep half the seconds: 59 is stored as 29 and reads back as 58. The check of the
  // added file below compares no seconds.
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2010, 12, 31, 23, 59, 58}));
  const CTime t(std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count());
  back.zip.GetEntryDateTime(3, &y, &mo, &d, &h, &mi, &s);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi}),
            std::vector<int>({t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute()}));
  const std::vector<std::uint32_t> crcs = CentralCrcs("out.zip");
  ASSERT_EQ(crcs.size(), 5u);
  // The expected CRC comes from the fixture's function and not from the engine's ZipCrc32.
  // CentralCrcs walks the directory in entry order, so i means the same entry on both sides.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(crcs[i], fixtures::Crc32(contents.at(back.zip.GetEntryName(i)))) << i;

  // The fresh index serves the game's reader.
  CZipPackage package;
  ASSERT_TRUE(package.Open("out.zip"));
  std::vector<BYTE> bytes;
  DWORD size = 0;
  ASSERT_TRUE(package.ReadEntry("ui\\new\\x.bmp", bytes, &size));
  EXPECT_EQ(Str(bytes), "new file");
  ASSERT_TRUE(package.ReadEntry("ui\\renamed.txt", bytes, &size));
  EXPECT_EQ(Str(bytes), "bee");
  EXPECT_EQ(package.FindEntry("ui\\c.txt"), nullptr);
}

TEST_F(ZipSaveTest, SavingOverTheAttachedFileReplacesIt) {
  Attached a("data\\ui.zip");
  a.zip.MarkDeleted(2);
  // Save has to recognise the attached file whatever the case of its name, and close it before
  // replacing it. The object cannot extract afterwards, so the result is read through a fresh
  // attach.
  ASSERT_TRUE(a.zip.Save("DATA\\UI.ZIP"));  // the same file, named in another case
  EXPECT_FALSE(a.zip.ExtractFile(1, "a.bmp"));  // the attached file was closed for the save
  const auto contents = Contents("data\\ui.zip");
  EXPECT_EQ(contents.count("ui/b.txt"), 0u);
  EXPECT_EQ(contents.at("ui/c.txt"), "sea");
  CZipPackage package;
  EXPECT_TRUE(package.Open("data\\ui.zip"));
}

TEST_F(ZipSaveTest, AnArchiveWithoutIndexAsksForOne) {
  ZipLayout layout;
  layout.withIndex = false;
  layout.entries = {Entry("tool/a.bmp", "a")};
  folder.Write("tool.zip", fixtures::WriteZip(layout).bytes);
  const char* question =
      "The index file of this package don't exist.\nWould you want to create a index file for this package?";
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    plat::ClearMessageBoxLog();
    Attached a("tool.zip");
    // The answer is queued after the attach, which shows a box of its own for a missing index, so
    // that it goes to the question Save asks.
    plat::PushMessageBoxAnswer(answer);
    ASSERT_TRUE(a.zip.Save("saved.zip"));
    EXPECT_TRUE(ShownBox(question));
    CZipPackage package;
    // CZipPackage needs the index and refuses the archive saved without one, while the save itself
    // succeeds with either answer.
    EXPECT_EQ(package.Open("saved.zip"), answer == IDYES ? TRUE : FALSE);
    EXPECT_EQ(Contents("saved.zip").size(), answer == IDYES ? 2u : 1u);
  }
}

TEST_F(ZipSaveTest, AddListOfAFolderAndNames) {
  folder.Write("src/one.bmp", "one");
  folder.Write("src/C.TXT", "replaces c");
  folder.Write("src/zero.bin", "");
  std::filesystem::create_directories(folder.Path() / "src/sub");
  Attached a("data\\ui.zip");
  a.zip.SetAddFolder("ui");
  EXPECT_EQ(a.zip.GetAddFolder(), "ui/");
  // The first item is the folder and the others are names inside it. Names that cannot be added do
  // not fail the save: the empty file and the missing one are reported, and the subfolder adds
  // nothing.
  a.zip.SetAddList({"src", "one.bmp", "C.TXT", "zero.bin", "missing.bmp", "sub"});
  ASSERT_TRUE(a.zip.Save("out.zip"));
  const auto contents = Contents("out.zip");
  EXPECT_EQ(contents.at("ui/one.bmp"), "one");
  EXPECT_EQ(contents.at("ui/C.TXT"), "replaces c");
  EXPECT_EQ(contents.count("ui/c.txt"), 0u);  // replaced, compared without regard to case
  EXPECT_EQ(contents.count("ui/zero.bin"), 0u);
  EXPECT_EQ(contents.size(), 6u);  // ui/, a, b, one, C, the index
  EXPECT_TRUE(ShownBox("The size of src\\zero.bin is 0 Byte..\nThis file will be skiped."));
  EXPECT_TRUE(ShownBoxContaining("\nsrc\\missing.bmp"));
  a.zip.SetAddFolder(nullptr);
  EXPECT_EQ(a.zip.GetAddFolder(), "");
}

TEST_F(ZipSaveTest, EveryEntryDeletedLeavesAnEmptyFile) {
  Attached a("data\\ui.zip");
  // The count includes the index and does not shrink while entries are marked, so the loop reaches
  // the last one. With nothing left, Save succeeds and writes zero bytes, not an archive made of
  // an end record alone.
  for (int i = 0; i < a.zip.GetEntryCount(); ++i) a.zip.MarkDeleted(i);
  ASSERT_TRUE(a.zip.Save("out.zip"));
  EXPECT_TRUE(folder.Exists("out.zip"));
  EXPECT_EQ(folder.Read("out.zip"), "");
}

TEST_F(ZipSaveTest, AFailedSaveLeavesTheTargetAsItWas) {
  folder.Write("out.zip", "previous");
  {
    Attached a("data\\ui.zip");
    // The fault makes the write fail, and -1 turns it off. The old content has to survive, so a
    // new archive must not be written straight into its target.
    plat::SetAtomicWriteFault(10);
    EXPECT_FALSE(a.zip.Save("out.zip"));
    plat::SetAtomicWriteFault(-1);
    EXPECT_EQ(folder.Read("out.zip"), "previous");
    EXPECT_FALSE(pkgtest::Boxes().empty());
  }
  {
    plat::ClearMessageBoxLog();
    Attached a("data\\ui.zip");
    // The empty name is refused during Save, when the local header is built, and this too has to
    // happen before the target is replaced.
    a.zip.SetEntryName(1, "");
    EXPECT_FALSE(a.zip.Save("out.zip"));
    EXPECT_TRUE(ShownBox("CZipFile::GetLHSWriteBuffer:\nFile name is NULL !"));
    EXPECT_EQ(folder.Read("out.zip"), "previous");
  }
}

// Other tools may give the local header a longer extra field than the central one:
// the data still comes from after the local header, and a save copies it whole.
TEST_F(ZipSaveTest, LocalExtraFieldsOfOtherToolsAreSkipped) {
  ZipLayout layout;
  layout.withIndex = false;
  ZipEntryLayout e = Entry("pic/a.bmp", "picture bytes");
  // Copying from a position based on the central field's 9 bytes instead of these 13 would start
  // inside the extra field and lose the last 4 bytes of the picture.
  e.localExtra = std::string("UT\x09\x00\x03\x01\x02\x03\x04\x05\x06\x07\x08", 13);
  e.centralExtra = std::string("UT\x05\x00\x03\x01\x02\x03\x04", 9);
  layout.entries = {e};
  folder.Write("tool.zip", fixtures::WriteZip(layout).bytes);
  Attached a("tool.zip");
  std::filesystem::create_directories(folder.Path() / "out");
  ASSERT_TRUE(a.zip.ExtractFile(0, "out\\a.bmp"));
  EXPECT_EQ(folder.Read("out/a.bmp"), "picture bytes");
  // No answer is queued here, yet package.Open below needs an index, so the unanswered question
  // has to count as yes.
  ASSERT_TRUE(a.zip.Save("saved.zip"));
  EXPECT_EQ(Contents("saved.zip").at("pic/a.bmp"), "picture bytes");
  CZipPackage package;
  ASSERT_TRUE(package.Open("saved.zip"));
  std::vector<BYTE> bytes;
  DWORD size = 0;
  ASSERT_TRUE(package.ReadEntry("pic\\a.bmp", bytes, &size));
  EXPECT_EQ(Str(bytes), "picture bytes");
}

TEST_F(ZipSaveTest, ExtractNeedsThePlainMode) {
  CFile file;
  ASSERT_TRUE(file.Open("data\\ui.zip", CFile::modeRead));
  CZipFile indexed;
  ASSERT_TRUE(indexed.OpenIndexed(&file));
  // Indexed mode has read no local headers and so knows no data offsets; extracting and saving
  // depend on them and are refused.
  EXPECT_FALSE(indexed.ExtractFile(1, "a.bmp"));
  EXPECT_FALSE(indexed.Save("out.zip"));
  Attached plain("data\\ui.zip");
  EXPECT_TRUE(plain.zip.ExtractFile(1, "a.bmp"));
  EXPECT_EQ(folder.Read("a.bmp"), "AAAA");
  EXPECT_FALSE(plain.zip.ExtractFile(9, "b.bmp"));
}

// A compressed entry's bytes are not its content: extracting it is refused with a
// box naming it, and no file is written; a stored entry beside it still extracts.
TEST_F(ZipSaveTest, ACompressedEntryIsNotExtracted) {
  ZipLayout layout;
  ZipEntryLayout deflated = Entry("ui/b.bmp", "\x4b\xcc\x03\x00");
  // Method 8 is deflate. The attach accepts it, and the refusal comes when this entry is
  // extracted.
  deflated.method = 8;
  layout.entries = {Entry("ui/a.bmp", "stored"), deflated};
  folder.Write("tool.zip", fixtures::WriteZip(layout).bytes);
  Attached a("tool.zip");
  plat::ClearMessageBoxLog();
  EXPECT_FALSE(a.zip.ExtractFile(1, "b.bmp"));
  EXPECT_FALSE(folder.Exists("b.bmp"));
  EXPECT_TRUE(ShownBox("ExtractFile ERROR:\nui/b.bmp is compressed (method 8), not extracted."));
  EXPECT_TRUE(a.zip.ExtractFile(0, "a.bmp"));
  EXPECT_EQ(folder.Read("a.bmp"), "stored");
}

// An entry that claims more bytes than the file holds is neither extracted nor
// copied, and the save that meets it fails without touching its target.
TEST_F(ZipSaveTest, EntriesPastTheEndStopExtractAndSave) {
  ZipLayout layout;
  layout.entries = {Entry("a.bmp", "aaaa"), Entry("b.bmp", "bbbb")};
  fixtures::ZipImage img = fixtures::WriteZip(layout);
  // Central +20 is the compressed size. The attach does not compare it with the file length and
  // succeeds, so the check falls to ExtractFile and Save. Entry 0 is unharmed and still extracts.
  img.Put32(img.centralAt[1] + 20, 0xFFFFFF00u);
  folder.Write("lying.zip", img.bytes);
  Attached a("lying.zip");
  EXPECT_TRUE(a.zip.ExtractFile(0, "a.bmp"));
  EXPECT_FALSE(a.zip.ExtractFile(1, "b.bmp"));
  EXPECT_FALSE(folder.Exists("b.bmp"));
  EXPECT_FALSE(a.zip.Save("out.zip"));
  EXPECT_FALSE(folder.Exists("out.zip"));
}
