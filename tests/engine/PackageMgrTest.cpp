// The package manager: "package.ini", which package answers a path, reads from
// packages and loose files, bitmaps from packages, and reads from two threads.
#include <gtest/gtest.h>

#include <thread>

#include "support/GameFolder.h"
#include "engine/RunLog.h"
#include "engine/ZipPackage.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/ZipWriter.h"

using fixtures::WritePackage;
using pkgtest::GameFolder;
using pkgtest::ShownBox;
using pkgtest::Str;

namespace {

// Gives each test its own game folder and an empty manager. The tests write packages, loose files
// and the list through the folder, and the manager then reads them back by the same relative
// names.
class PackageMgrTest : public ::testing::Test {
 protected:
  void WriteStandardPackages() {
    folder.Write("data/ui.zip", WritePackage({{"ui/pic/a.bmp", "in ui"}, {"ui/b.txt", "bee"}}).bytes);
    folder.Write("data/ui2.zip", WritePackage({{"ui2/a.bmp", "in ui2"}, {"ui2/pic/a.bmp", "deep"}}).bytes);
    folder.Write("package.ini", "package count = 2\r\ndata\\ui.zip\r\ndata\\ui2.zip\r\n");
  }
  std::string ReadVia(const char* path) {
    std::vector<BYTE> buffer;
    DWORD size = 0;
    if (!mgr.ReadFile(path, buffer, size)) return "<none>";
    return std::string(buffer.begin(), buffer.begin() + size);
  }
  // The folder is declared before the manager, so it is destroyed after it: the manager is gone
  // before the folder that holds its package files.
  GameFolder folder;
  CZipPackageMgr mgr;
};

// A package of a stored entry "ui/a.bmp" and a compressed one "ui/b.bmp".
std::vector<std::uint8_t> StoredAndDeflated() {
  fixtures::ZipLayout layout;
  fixtures::ZipEntryLayout stored, deflated;
  stored.name = "ui/a.bmp";
  stored.data = "stored";
  deflated.name = "ui/b.bmp";
  deflated.data = "\x4b\xcc\x03\x00";  // compressed bytes
  // Method 8 is deflate in the ZIP format and 0 is stored. The number comes back in the run-log
  // line that the tests below compare.
  deflated.method = 8;
  layout.entries = {stored, deflated};
  return fixtures::WriteZip(layout).bytes;
}

}  // namespace

TEST_F(PackageMgrTest, PathsFindTheFirstPackageWhosePrefixAndTreeHoldThem) {
  WriteStandardPackages();
  ASSERT_TRUE(mgr.Init("package.ini"));
  ASSERT_EQ(mgr.GetPackageCount(), 2);
  EXPECT_EQ(mgr.GetPackagePath(1), "data\\ui2.zip");

  struct Case {
    const char* path;
    int package;  // -1: none
    const char* content;
  };
  // The rows vary letter case, overlapping prefixes, slash direction and missing names. The last
  // three name a folder or nothing at all, which counts as a miss like an absent file.
  const Case cases[] = {
      {"data\\ui\\pic\\a.bmp", 0, "in ui"},
      {"DATA\\UI\\PIC\\A.BMP", 0, "in ui"},
      {"data\\ui2\\a.bmp", 1, "in ui2"},  // matches the prefix data\ui first, found in the second
      {"data\\ui2\\pic\\a.bmp", 1, "deep"},
      {"data/ui/pic/a.bmp", -1, nullptr},  // the prefix is compared as written
      {"data\\ui\\pic\\missing.bmp", -1, nullptr},
      {"data\\ui", -1, nullptr},
      {"data", -1, nullptr},
      {"", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The node starts as a dummy non-null value, so the check for null below proves that Find
    // clears it on a miss instead of leaving it untouched.
    TREE_NODEtag* node = reinterpret_cast<TREE_NODEtag*>(1);
    CZipPackage* package = mgr.Find(c.path, &node);
    if (c.package < 0) {
      EXPECT_EQ(package, nullptr);
      EXPECT_EQ(node, nullptr);
      EXPECT_EQ(mgr.FindNode(c.path), nullptr);
      continue;
    }
    EXPECT_EQ(package, mgr.GetPackage(c.package));
    EXPECT_EQ(mgr.FindNode(c.path), node);
    EXPECT_EQ(ReadVia(c.path), c.content);
  }
  // A path that no package holds is an ordinary result, so the misses above must not have raised a
  // message box.
  EXPECT_TRUE(pkgtest::Boxes().empty());
}

TEST_F(PackageMgrTest, TheListIsReadAsTheGameReadsIt) {
  folder.Write("data/ui.zip", WritePackage({{"ui/a.bmp", "1"}}).bytes);
  folder.Write("data/ui2.zip", WritePackage({{"ui2/a.bmp", "2"}}).bytes);
  folder.Write("data/UP.ZIP", WritePackage({{"UP/a.bmp", "3"}}).bytes);
  // The length is 5 + 70 + 4 characters. It fills one piece of the split list exactly, so the line
  // end behind it becomes a piece of its own.
  const std::string long79 = "data\\" + std::string(70, 'x') + ".zip";  // 79 characters
  ASSERT_EQ(long79.size(), 79u);
  struct Case {
    const char* what;
    std::string list;
    // FALSE means that the list stopped early. The packages opened before the stop stay loaded, so
    // the paths are compared for either result.
    BOOL result;
    std::vector<std::string> paths;
  };
  // The first row claims nine packages and lists two, yet expects TRUE: the number on the count
  // line is not checked against the list.
  const Case cases[] = {
      {"count line anywhere, tabs removed, no final line end",
       "x package count = 9\n\tdata\\ui.zip\t\ndata\\ui2.zip", TRUE, {"data\\ui.zip", "data\\ui2.zip"}},
      {"an empty line ends the list", "data\\ui.zip\n\ndata\\ui2.zip\n", FALSE, {"data\\ui.zip"}},
      {"a missing package ends the list", "data\\ui.zip\ndata\\none.zip\ndata\\ui2.zip\n", FALSE, {"data\\ui.zip"}},
      {"blanks stay", "data\\ui.zip \n", FALSE, {}},
      {"a 79-character line leaves an empty piece", "data\\ui.zip\n" + long79 + "\n", FALSE, {"data\\ui.zip"}},
      {"capital extension", "data\\UP.ZIP\n", TRUE, {"data\\UP.ZIP"}},
      {"empty list", "", TRUE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("package.ini", c.list);
    // One manager serves all the rows, so each Init must drop the packages of the row before. The
    // empty list at the end would otherwise still show data\UP.ZIP.
    EXPECT_EQ(mgr.Init("package.ini"), c.result);
    std::vector<std::string> paths;
    for (int i = 0; i < mgr.GetPackageCount(); ++i) paths.push_back(mgr.GetPackagePath(i));
    EXPECT_EQ(paths, c.paths);
  }
  // The capital extension stays in the prefix, so no request matches it.
  folder.Write("package.ini", "data\\UP.ZIP\n");
  ASSERT_TRUE(mgr.Init("package.ini"));
  EXPECT_EQ(mgr.FindNode("data\\UP\\a.bmp"), nullptr);
  EXPECT_EQ(mgr.FindNode("data\\UP.ZIP\\a.bmp"), nullptr);
  // FindEntry takes a path inside the package and bypasses the prefix. It finds the entry in spite
  // of the lower-case request, so the package itself was loaded properly.
  EXPECT_NE(mgr.GetPackage(0)->FindEntry("up\\a.bmp"), nullptr);

  // A list that cannot be opened still empties the manager: the package loaded just above is gone
  // afterwards.
  EXPECT_FALSE(mgr.Init("missing.ini"));
  EXPECT_EQ(mgr.GetPackageCount(), 0);
  EXPECT_EQ(mgr.FindNode("data\\ui\\a.bmp"), nullptr);
}

TEST(PackageList, PiecesOfAtMost79Characters) {
  using V = std::vector<std::string>;
  // The pieces are those that fgets with an 80-byte buffer would give for a Windows text file: CR
  // LF becomes LF, the LF stays at the end of its piece, and one piece holds at most 79
  // characters.
  EXPECT_EQ(SplitPackageList("a\r\nb\r\n"), (V{"a\n", "b\n"}));
  EXPECT_EQ(SplitPackageList("a\rb"), (V{"a\rb"}));  // a lone CR stays
  // The literal is split after \x1A because a hex escape takes every hex digit that follows, and
  // the letter c is one.
  EXPECT_EQ(SplitPackageList("a\nb\x1A" "c\n"), (V{"a\n", "b"}));  // Ctrl-Z ends a text file
  // The LF counts towards the 79 characters. After 79 letters it no longer fits and forms the next
  // piece, while after 78 letters it still does. Without line ends, 160 letters split into 79 + 79
  // + 2.
  EXPECT_EQ(SplitPackageList(std::string(79, 'x') + "\n"), (V{std::string(79, 'x'), "\n"}));
  EXPECT_EQ(SplitPackageList(std::string(78, 'x') + "\n"), (V{std::string(78, 'x') + "\n"}));
  EXPECT_EQ(SplitPackageList(std::string(160, 'y')), (V{std::string(79, 'y'), std::string(79, 'y'), "yy"}));
  EXPECT_EQ(SplitPackageList(""), V{});
}

TEST_F(PackageMgrTest, APackageWithoutIndexEndsTheListWithItsMessage) {
  fixtures::ZipLayout layout;
  // Leaves out the index entry that a package needs when it is opened through the list.
  layout.withIndex = false;
  layout.entries.push_back({"noidx/a.bmp", "x"});
  folder.Write("data/ui.zip", WritePackage({{"ui/a.bmp", "1"}}).bytes);
  folder.Write("data/noidx.zip", fixtures::WriteZip(layout).bytes);
  folder.Write("package.ini", "data\\ui.zip\ndata\\noidx.zip\n");
  EXPECT_FALSE(mgr.Init("package.ini"));
  // The package that failed is not kept, while the one listed before it stays open and readable,
  // as the last check shows.
  EXPECT_EQ(mgr.GetPackageCount(), 1);
  EXPECT_TRUE(ShownBox("Can't find the INDEX file of the package!"));
  EXPECT_EQ(ReadVia("data\\ui\\a.bmp"), "1");
}

TEST_F(PackageMgrTest, LooseFilesServeWhenNoPackageHoldsThePath) {
  WriteStandardPackages();
  folder.Write("data/ui/pic/loose.bmp", "loose bytes");
  ASSERT_TRUE(mgr.Init("package.ini"));
  // This path matches the prefix of ui.zip but is not in its tree, so the read goes on to the
  // disk. A prefix match alone must not end the search.
  EXPECT_EQ(ReadVia("data\\ui\\pic\\loose.bmp"), "loose bytes");
  EXPECT_EQ(ReadVia("data\\ui\\pic\\nowhere.bmp"), "<none>");

  // The loose read keeps a larger buffer and reports its size, not the file's.
  std::vector<BYTE> buffer(100, 0xEE);
  DWORD size = 0;
  // The request is in capitals and the file on disk in small letters, so the loose read has to
  // ignore case as the package look-up does.
  ASSERT_TRUE(mgr.ReadFile("data\\UI\\PIC\\LOOSE.BMP", buffer, size));
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 11), "loose bytes");

  std::vector<BYTE> reuse;
  EXPECT_EQ(mgr.ReadFileToBuffer("data\\ui\\b.txt", reuse), 3u);
  EXPECT_EQ(reuse.size(), PACKAGE_READ_BUFFER);  // grown to 512 KB at once
  EXPECT_EQ(std::string(reuse.begin(), reuse.begin() + 3), "bee");
  // The buffer has already grown to PACKAGE_READ_BUFFER, and a loose read reports the buffer's
  // size. The result is therefore the whole 512 KB and not the 11 bytes of the file, whereas the
  // package entry above gave its true 3 bytes.
  EXPECT_EQ(mgr.ReadFileToBuffer("data\\ui\\pic\\loose.bmp", reuse), PACKAGE_READ_BUFFER);
  EXPECT_EQ(mgr.ReadFileToBuffer("data\\ui\\pic\\nowhere.bmp", reuse), 0u);
}

TEST_F(PackageMgrTest, SeekToEntryPositionsThePackageFile) {
  folder.Write("data/ui.zip", WritePackage({{"ui/a.bmp", "0123456789"}, {"ui/empty.bmp", ""}}).bytes);
  folder.Write("package.ini", "data\\ui.zip\n");
  ASSERT_TRUE(mgr.Init("package.ini"));
  // The returned file belongs to the package, and its position is shared by whoever reads that
  // package. The lock must be held from the seek to the last read, or another thread could move
  // the position in between.
  auto lock = mgr.Lock();
  CFile* file = mgr.SeekToEntry("data\\ui\\a.bmp");
  ASSERT_NE(file, nullptr);
  char got[10];
  ASSERT_EQ(file->Read(got, 10), 10u);
  EXPECT_EQ(std::string(got, 10), "0123456789");
  // An entry without bytes gives null just like a missing one, so a caller cannot tell the two
  // apart here.
  EXPECT_EQ(mgr.SeekToEntry("data\\ui\\empty.bmp"), nullptr);
  EXPECT_EQ(mgr.SeekToEntry("data\\ui\\none.bmp"), nullptr);
  std::vector<BYTE> reuse;
  // This call runs while the same thread holds the lock, so it must not block on it. A result of 0
  // stands for an empty entry as well as for a failed read.
  EXPECT_EQ(mgr.ReadFileToBuffer("data\\ui\\empty.bmp", reuse), 0u);
}

TEST_F(PackageMgrTest, EntriesOutsideThePackageFileAreNotRead) {
  fixtures::ZipImage img = WritePackage({{"ui/a.bmp", "abcdef"}, {"ui/b.bmp", "xyz"}});
  // The index is the last entry of the image, and its data begins with the data offset of the
  // first file, which the next statement overwrites.
  const std::size_t indexData = img.dataAt.back();
  img.Put32(indexData + 0, 0x7FFFFF00);  // a.bmp's data offset past the end
  // Offset 20 of a central directory record is the compressed size. The value is close enough to 4
  // GB that start plus size wraps in 32 bits: 100 + 0xFFFFFFF0 gives 84, which would seem to lie
  // inside the file.
  img.Put32(img.centralAt[1] + 20, 0xFFFFFFF0);  // b.bmp claims 4 GB
  folder.Write("data/ui.zip", img.bytes);
  folder.Write("package.ini", "data\\ui.zip\n");
  ASSERT_TRUE(mgr.Init("package.ini"));
  for (const char* path : {"data\\ui\\a.bmp", "data\\ui\\b.bmp"}) {
    SCOPED_TRACE(path);
    // The damage does not keep the entries out of the tree. It has to be caught when the bytes are
    // requested, in each of the three ways of reading.
    ASSERT_NE(mgr.FindNode(path), nullptr);
    EXPECT_EQ(ReadVia(path), "<none>");
    std::vector<BYTE> reuse;
    EXPECT_EQ(mgr.ReadFileToBuffer(path, reuse), 0u);
    EXPECT_EQ(mgr.SeekToEntry(path), nullptr);
  }
}

TEST_F(PackageMgrTest, IndexReachingPastTheFileIsRefused) {
  fixtures::ZipImage img = WritePackage({{"ui/a.bmp", "abc"}});
  // Offset 42 of a central directory record is the position of the local header. Set to the file's
  // size, it leaves no byte for that header, so the index cannot be read and the open must fail.
  img.Put32(img.centralAt.back() + 42, static_cast<std::uint32_t>(img.bytes.size()));  // index header moved to the end
  folder.Write("data/ui.zip", img.bytes);
  CZipPackage package;
  EXPECT_FALSE(package.Open("data\\ui.zip"));
  EXPECT_FALSE(package.IsOpened());
  EXPECT_TRUE(ShownBox("Can't find the INDEX file of the package!"));
}

// Common archivers write a local extra field that differs from the central one (an
// extended timestamp: 13 bytes in the local header, 9 in the directory), the index
// entry included. Every entry must still read its own bytes.
TEST_F(PackageMgrTest, LocalExtraFieldsThatDifferFromTheDirectoryAreFollowed) {
  // The lengths are passed explicitly because both fields contain a zero byte, at which a plain C
  // string would end.
  const std::string local("UT\x09\x00\x03\x01\x02\x03\x04\x05\x06\x07\x08", 13);
  const std::string central("UT\x05\x00\x03\x01\x02\x03\x04", 9);
  fixtures::ZipLayout layout;
  for (const auto& [name, data] : {std::pair{"ui/a.bmp", "first"}, {"ui/pic/b.bmp", "second"}, {"ui/c.bmp", "3"}}) {
    fixtures::ZipEntryLayout e;
    e.name = name;
    e.data = data;
    e.localExtra = local;
    e.centralExtra = central;
    layout.entries.push_back(e);
  }
  // The index entry differs in the same way, so opening must use its local header too. An entry's
  // data starts after 30 bytes, the name and the local extra field: for ui/a.bmp that is 30 + 8 +
  // 13 = 51 bytes into its record, while the directory's 9 bytes would give 47.
  layout.indexLocalExtra = local;
  layout.indexCentralExtra = central;
  folder.Write("data/ui.zip", fixtures::WriteZip(layout).bytes);
  folder.Write("package.ini", "data\\ui.zip\n");
  ASSERT_TRUE(mgr.Init("package.ini"));
  EXPECT_EQ(ReadVia("data\\ui\\a.bmp"), "first");
  EXPECT_EQ(ReadVia("data\\ui\\pic\\b.bmp"), "second");
  EXPECT_EQ(ReadVia("data\\ui\\c.bmp"), "3");
  EXPECT_TRUE(pkgtest::Boxes().empty());
}

// An archiver may compress entries; their bytes are not the content. Such an entry is
// refused with a run-log line naming it, and the loose file answers for its path.
TEST_F(PackageMgrTest, CompressedEntriesAreRefusedAndLogged) {
  folder.Write("data/ui.zip", StoredAndDeflated());
  folder.Write("data/ui/b.bmp", "loose b");
  folder.Write("package.ini", "data\\ui.zip\n");
  // The log must be open before Init, since the refusal is written while the package is being
  // opened and not when the entry is requested.
  ASSERT_TRUE(g_RunLogFile.Open((folder.Path() / "RunLog.txt").c_str(), TRUE));
  ASSERT_TRUE(mgr.Init("package.ini"));
  g_RunLogFile.Open("", FALSE);
  EXPECT_EQ(ReadVia("data\\ui\\a.bmp"), "stored");
  EXPECT_EQ(mgr.FindNode("data\\ui\\b.bmp"), nullptr);
  EXPECT_EQ(ReadVia("data\\ui\\b.bmp"), "loose b");
  EXPECT_EQ(folder.Read("RunLog.txt"),
            "CZipPackage::Open(data\\ui.zip)::ui/b.bmp is compressed (method 8), not read.\r\n");
}

// Opened without its index (the editing mode) a package refuses a compressed entry
// the same way: it is left out of the tree, so nothing hands out its bytes.
TEST_F(PackageMgrTest, CompressedEntriesAreRefusedWithoutTheIndexToo) {
  folder.Write("data/ui.zip", StoredAndDeflated());
  ASSERT_TRUE(g_RunLogFile.Open((folder.Path() / "RunLog.txt").c_str(), TRUE));
  CZipPackage package(FALSE);
  // The result is asserted only after the log has been switched away from this file. A failing
  // ASSERT returns from the test at once and would skip the switch.
  const BOOL opened = package.Open("data\\ui.zip");
  g_RunLogFile.Open("", FALSE);
  ASSERT_TRUE(opened);
  CTreeList* tree = package.GetTree();
  // The look-up goes through the tree with the slashes of the entry names, because FindEntry
  // serves only packages opened with their index.
  EXPECT_EQ(tree->Lookup("ui/b.bmp", CTreeList::FIND_FILE), nullptr);
  std::vector<BYTE> bytes;
  DWORD size = 0;
  ASSERT_TRUE(package.ReadEntry(tree->Lookup("ui/a.bmp", CTreeList::FIND_FILE), bytes, &size));
  EXPECT_EQ(pkgtest::Str(bytes), "stored");
  EXPECT_EQ(folder.Read("RunLog.txt"),
            "CZipPackage::Open(data\\ui.zip)::ui/b.bmp is compressed (method 8), not read.\r\n");
}

// Entry names are only names in the tree: a name climbing out of its folder is a
// folder called "..", and nothing is read or written outside the package.
TEST_F(PackageMgrTest, EntryNamesStayInsideThePackage) {
  folder.Write("data/ui.zip", WritePackage({{"ui/../../secret.bmp", "inside"}, {"/abs.bmp", "x"}}).bytes);
  folder.Write("package.ini", "data\\ui.zip\n");
  ASSERT_TRUE(mgr.Init("package.ini"));
  EXPECT_EQ(ReadVia("data\\ui\\..\\..\\secret.bmp"), "inside");
  EXPECT_EQ(mgr.FindNode("secret.bmp"), nullptr);
  EXPECT_FALSE(folder.Exists("secret.bmp"));
  TREE_NODEtag* dots = mgr.GetPackage(0)->GetTree()->Lookup("ui/..", CTreeList::FIND_FOLDER);
  ASSERT_NE(dots, nullptr);
  EXPECT_STREQ(CTreeList::GetName(dots), "..");
}

TEST_F(PackageMgrTest, BitmapEntriesBecomePackedBitmaps) {
  const std::string bmp24 = fixtures::MakeBmp(3, 2, 24);
  const std::string bmp8 = fixtures::MakeBmp(5, 3, 8);
  std::string core = fixtures::MakeBmp(2, 2, 24);
  // Byte 14 is the first after the file header and holds the low byte of the info header's size,
  // 40 in the normal form.
  core[14] = 12;  // the old core header
  std::string notBm = bmp24;
  notBm[0] = 'X';
  std::string hugePalette = bmp8;
  // Offset 32 of the info header is the number of colours used. At 4 bytes each, 65535 colours
  // need 262140 bytes, far more than this entry has.
  hugePalette[14 + 32] = '\xFF', hugePalette[14 + 33] = '\xFF';  // 65535 colours in a small entry
  // No image size, so it is computed from a width and height that claim the largest sizes.
  std::string huge = bmp24;
  for (int at : {14 + 4, 14 + 8}) huge.replace(at, 4, "\xFF\xFF\xFF\x7F");
  huge.replace(14 + 20, 4, std::string(4, '\0'));
  // A few bytes of runs that claim 16384 by 16384 pixels.
  fixtures::Bytes runs = fixtures::BmpIndexed(2, 2, 8, {0, 0xFFFFFF}, {0, 1, 1, 0}, false, fixtures::kBmpRle8);
  // Only the width and height are made false, and the image size below matches the real runs.
  // Unpacked at one byte a pixel, the picture would take 16384 x 16384 = 268435456 bytes.
  fixtures::PutU32(runs, 18, 16384);
  fixtures::PutU32(runs, 22, 16384);
  fixtures::PutU32(runs, 34, static_cast<std::uint32_t>(runs.size() - 14 - 40 - 2 * 4));  // the runs' size
  folder.Write("data/ui.zip", WritePackage({{"ui/a24.bmp", bmp24},
                                            {"ui/a8.bmp", bmp8},
                                            {"ui/bmp.txt", bmp24},
                                            {"ui/empty.bmp", ""},
                                            {"ui/core.bmp", core},
                                            {"ui/notbm.bmp", notBm},
                                            {"ui/short.bmp", bmp24.substr(0, 30)},
                                            {"ui/palette.bmp", hugePalette},
                                            {"ui/huge.bmp", huge},
                                            {"ui/runs.bmp", std::string(runs.begin(), runs.end())}})
                                  .bytes);
  folder.Write("package.ini", "data\\ui.zip\n");
  ASSERT_TRUE(mgr.Init("package.ini"));
  auto lock = mgr.Lock();  // from the look-up to the last read
  // Looks up the path and loads the bitmap from the package that Find returned, because the node
  // belongs to that package's tree.
  auto load = [&](const char* path, std::vector<BYTE>& dib) {
    TREE_NODEtag* node = nullptr;
    CZipPackage* package = mgr.Find(path, &node);
    return package && package->LoadBitmapEntry(node, dib);
  };
  auto u32 = [](const std::vector<BYTE>& d, int at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<DWORD>(d[at + 3]) << 24);
  };

  std::vector<BYTE> dib;
  ASSERT_TRUE(load("data\\ui\\a24.bmp", dib));
  EXPECT_EQ(u32(dib, 32), 0u);   // no palette
  // A row is padded to a multiple of 4 bytes: 3 pixels of 3 bytes make 9, stored as 12.
  EXPECT_EQ(u32(dib, 20), 24u);  // image size written back: 12 bytes a row, 2 rows
  ASSERT_EQ(dib.size(), 40u + 24u);
  EXPECT_EQ(std::string(dib.begin() + 40, dib.end()), bmp24.substr(54));

  ASSERT_TRUE(load("data\\ui\\a8.bmp", dib));
  // The palette's 256 colours of 4 bytes each account for the 1024 bytes between header and
  // pixels.
  EXPECT_EQ(u32(dib, 32), 256u);
  EXPECT_EQ(u32(dib, 20), 24u);  // 8 bytes a row, 3 rows
  ASSERT_EQ(dib.size(), 40u + 1024u + 24u);
  EXPECT_EQ(std::string(dib.begin() + 40, dib.end()), bmp8.substr(54));

  // Each of these has one defect, and bmp.txt fails by its extension alone, since its bytes are
  // those of a24.bmp. The vector still holds the previous bitmap on the first round, so the check
  // for empty shows that a refusal clears it.
  for (const char* refused : {"data\\ui\\bmp.txt", "data\\ui\\empty.bmp", "data\\ui\\core.bmp",
                              "data\\ui\\notbm.bmp", "data\\ui\\short.bmp", "data\\ui\\palette.bmp",
                              "data\\ui\\huge.bmp", "data\\ui\\runs.bmp"}) {
    EXPECT_FALSE(load(refused, dib)) << refused;
    EXPECT_TRUE(dib.empty());
  }
  CZipPackage* package = mgr.GetPackage(0);
  EXPECT_TRUE(package->LoadBitmap("ui\\a24.bmp", dib));
  EXPECT_FALSE(package->LoadBitmapEntry(nullptr, dib));
}

TEST_F(PackageMgrTest, PlainPackagesKeepTheirArchiveForEditing) {
  fixtures::ZipLayout layout;
  layout.entries.push_back({"ui/", "", true});
  layout.entries.push_back({"ui/a.bmp", fixtures::MakeBmp(7, 4, 24)});
  layout.entries.back().comment = "first";
  folder.Write("data/ui.zip", fixtures::WriteZip(layout).bytes);
  CZipPackage plain(FALSE);
  ASSERT_TRUE(plain.Open("data\\ui.zip"));
  ASSERT_NE(plain.GetZipFile(), nullptr);
  EXPECT_EQ(plain.FindEntry("ui\\a.bmp"), nullptr);  // look-ups are for indexed packages
  CTreeList* tree = plain.GetTree();
  TREE_NODEtag* node = tree->Lookup("ui/a.bmp", CTreeList::FIND_FILE);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(tree->GetDateText(node), "2003-7-14 9:05:30");
  EXPECT_STREQ(tree->GetComment(node), "first");
  EXPECT_STREQ(tree->GetAttrText(node), "A");
  // The description is filled in by this call and is read from the tree afterwards.
  EXPECT_TRUE(plain.DescribeBitmap(node));
  EXPECT_STREQ(tree->GetDescription(node), "7x4x24b bmp");
  std::vector<BYTE> bytes;
  DWORD size = 0;
  EXPECT_TRUE(plain.ReadEntry(node, bytes, &size));
  EXPECT_EQ(size, layout.entries[1].data.size());

  CZipPackage indexed;
  ASSERT_TRUE(indexed.Open("data\\ui.zip"));
  EXPECT_EQ(indexed.GetZipFile(), nullptr);  // dropped after the open
  // An indexed package has dropped its archive after the open, and describing a bitmap then fails.
  EXPECT_FALSE(indexed.DescribeBitmap(indexed.FindEntry("ui\\a.bmp")));
}

// The main thread and the background loader read packages at the same time.
TEST_F(PackageMgrTest, TwoThreadsReadThroughTheLock) {
  std::vector<std::pair<std::string, std::string>> files;
  // Each width is different, so no two files have the same bytes, and a read that lands in the
  // wrong entry shows up in the comparison.
  for (int i = 0; i < 40; ++i) files.push_back({"ui/f" + std::to_string(i) + ".bmp", fixtures::MakeBmp(4 + i, 3, 24)});
  folder.Write("data/ui.zip", WritePackage(files).bytes);
  folder.Write("package.ini", "data\\ui.zip\n");
  ASSERT_TRUE(mgr.Init("package.ini"));
  // Both threads count their failures here, and the main thread checks the sum once after the
  // join.
  std::atomic<int> bad{0};
  auto reader = [&](int seed) {
    for (int round = 0; round < 200; ++round) {
      // 7 and 40 share no factor, so 40 rounds visit every file once and 200 rounds visit each
      // five times. With seed 3 the order starts 3, 10, 17.
      const int i = (round * 7 + seed) % 40;
      const std::string path = "data\\ui\\f" + std::to_string(i) + ".bmp";
      // Odd rounds hold the lock across the look-up and the load, as callers of Find must. Even
      // rounds call ReadFile without taking it, so ReadFile has to guard its own access.
      if (round % 2) {
        auto lock = mgr.Lock();
        TREE_NODEtag* node = nullptr;
        std::vector<BYTE> dib;
        CZipPackage* package = mgr.Find(path.c_str(), &node);
        // A loaded bitmap is the file without its 14-byte file header. For f0, rows of 12 bytes
        // times 3 make 36, so the file has 90 bytes and the bitmap 76.
        if (!package || !package->LoadBitmapEntry(node, dib) || dib.size() != 40 + files[i].second.size() - 54) ++bad;
      } else if (ReadVia(path.c_str()) != files[i].second) {
        ++bad;
      }
    }
  };
  std::thread other(reader, 3);
  reader(11);
  // The thread uses the manager, the file list and the counter by reference, so it must have ended
  // before the result is read and they are destroyed.
  other.join();
  EXPECT_EQ(bad.load(), 0);
}
