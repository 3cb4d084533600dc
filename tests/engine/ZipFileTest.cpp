// Reading ZIP archives in the two modes: the game's packages, archives as other tools
// write them, and damaged ones.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "support/GameFolder.h"
#include "engine/ZipFile.h"
#include "fixtures/ZipWriter.h"

using fixtures::ZipEntryLayout;
using fixtures::ZipImage;
using fixtures::ZipLayout;
using pkgtest::ShownBox;
using pkgtest::ShownBoxContaining;

namespace {

// Plain mode shows this box when the attached archive has no index. Indexed mode words its own box
// differently, see ArchivesOfOtherTools, so one text cannot stand in for the other, and the
// spelling has to match the program's message.
const char* const kMissingIndexPlain =
    "Can't find the INDEX file in this package!\n\nMaybe the package has not include it, or the package\n"
    "has been modified by other application.\n\nYou could use SAVE command to creat it.";

// An archive in memory, named as a file would be.
struct MemArchive {
  // The name matters: refusal messages quote it, as in "The test.zip file format is Unkowned!",
  // and DamagedArchivesAreRefused compares that text.
  explicit MemArchive(const std::vector<std::uint8_t>& bytes) : file(bytes) { file.SetFileName("test.zip"); }
  CMemFile file;
  // Declared after file so that it is destroyed first, while the CMemFile whose address the tests
  // attach to it still exists.
  CZipFile zip;
};

ZipEntryLayout File(std::string name, std::string data) {
  ZipEntryLayout e;
  e.name = std::move(name);
  e.data = std::move(data);
  return e;
}

ZipEntryLayout Dir(std::string name) {
  ZipEntryLayout e;
  e.name = std::move(name);
  e.directory = true;
  return e;
}

// Six entries come out of these five, because WriteZip appends the index. Tests rely on the
// numbering: 0 and 1 are folders, 2 is a.bmp, 3 is b.txt with 5 bytes, 4 is empty and 5 is the
// index of 6 * 4 = 24 bytes.
ZipImage GamePackage() {
  ZipLayout layout;
  layout.entries = {Dir("ui/"), Dir("ui/pic/"), File("ui/pic/a.bmp", "AAAA"), File("ui/b.txt", "hello"),
                  File("ui/empty.bin", "")};
  return fixtures::WriteZip(layout);
}

class ZipFileTest : public ::testing::Test {
 protected:
  // The message box log is shared by the tests, so it is emptied on both sides: a check such as
  // Boxes().empty() must not see a box left by another test.
  void SetUp() override { plat::ClearMessageBoxLog(); }
  void TearDown() override { plat::ClearMessageBoxLog(); }
};

}  // namespace

TEST(ZipCrc, KnownValuesAndRunningForm) {
  EXPECT_EQ(ZipCrc32(nullptr, 0), 0u);
  EXPECT_EQ(ZipCrc32("", 0), 0u);
  EXPECT_EQ(ZipCrc32("a", 1), 0xE8B7BE43u);
  EXPECT_EQ(ZipCrc32("123456789", 9), 0xCBF43926u);
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(ZipCrc32(fox.data(), fox.size()), 0x414FA339u);
  // The running form continues from a finished CRC, with no separate start or end step: the first
  // 10 bytes, "The quick ", then the other 33 must give the value of the whole 43-byte text.
  EXPECT_EQ(ZipCrc32Update(ZipCrc32(fox.data(), 10), fox.data() + 10, fox.size() - 10), 0x414FA339u);
}

TEST_F(ZipFileTest, GamePackageOpensInBothModes) {
  const ZipImage img = GamePackage();
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "plain" : "indexed");
    MemArchive a(img.bytes);
    ASSERT_TRUE(plain ? a.zip.AttachedFile(&a.file) : a.zip.OpenIndexed(&a.file));
    EXPECT_TRUE(a.zip.IsOpened());
    ASSERT_EQ(a.zip.GetEntryCount(), 6);
    EXPECT_STREQ(a.zip.GetEntryName(2), "ui/pic/a.bmp");
    EXPECT_TRUE(a.zip.IsDirectory(1));
    EXPECT_FALSE(a.zip.IsDirectory(3));
    EXPECT_EQ(a.zip.GetCompressedSize(3), 5u);
    EXPECT_EQ(a.zip.GetUncompressedSize(3), 5u);
    EXPECT_EQ(a.zip.GetEntryName(6), nullptr);
    EXPECT_EQ(a.zip.GetEntryName(-1), nullptr);

    DWORD offset = 0, size = 0;
    ASSERT_TRUE(a.zip.FindIndexEntry(&offset, &size));
    EXPECT_EQ(offset, img.dataAt[5]);
    EXPECT_EQ(size, 24u);
    // One value per entry, directories included, each the entry's data offset.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(img.Get32(offset + 4 * i), img.dataAt[i]) << i;

    EXPECT_EQ(a.zip.HasIndex(), plain ? TRUE : FALSE);  // plain mode checks it on attach
    // Data offsets come from the local headers, which indexed mode does not read, so there the
    // answer is 0 and must not be taken for a position.
    EXPECT_EQ(a.zip.GetDataOffset(3), plain ? img.dataAt[3] : 0u);

    int y, mo, d, h, mi, s;
    ASSERT_TRUE(a.zip.GetEntryDateTime(2, &y, &mo, &d, &h, &mi, &s));
    // The entry sets no stamp of its own, so this is the fixture's default. DOS times count
    // seconds in steps of two, so an odd second could not come back.
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2003, 7, 14, 9, 5, 30}));
    EXPECT_TRUE(pkgtest::Boxes().empty());
  }
}

// The indexed open keeps names and comments in the directory it read: with central
// extra fields and comments of every size from none up, and names of one byte to
// hundreds, both modes give the same texts and fields for every entry.
TEST_F(ZipFileTest, BothModesReadEveryNameCommentAndField) {
  ZipLayout layout;
  for (int i = 0; i < 40; ++i) {
    // ZIP texts have no terminating zero, so what follows a name in the directory matters, and the
    // lengths vary independently: names run from 1 byte (i = 0) to 297 (i = 8), extra fields from
    // 0 to 22, comments from 0 to 69. At i = 0 the extra field and the comment are both empty, and
    // the next header follows the name at once.
    ZipEntryLayout f = File(std::string(1 + (i * 37) % 300, static_cast<char>('a' + i % 26)), std::string(i, 'd'));
    f.centralExtra = std::string((i * 5) % 23, static_cast<char>(i));
    f.comment = std::string((i * 11) % 70, static_cast<char>('A' + i % 26));
    // Entries 4, 13, 22 and 31 claim method 8 although their data is left as it is; opening reads
    // the number and does not unpack.
    f.method = static_cast<std::uint16_t>(i % 9 == 4 ? 8 : 0);
    f.time = static_cast<std::uint16_t>(i * 97);
    layout.entries.push_back(f);
  }
  layout.entries.push_back(Dir("z/"));
  const std::vector<std::uint8_t> bytes = fixtures::WriteZip(layout).bytes;
  MemArchive plain(bytes), indexed(bytes);
  ASSERT_TRUE(plain.zip.AttachedFile(&plain.file));
  ASSERT_TRUE(indexed.zip.OpenIndexed(&indexed.file));
  ASSERT_EQ(indexed.zip.GetEntryCount(), 42);
  for (int i = 0; i < 42; ++i) {
    SCOPED_TRACE(i);
    const CZipFile::Fields p = plain.zip.GetEntryFields(i), x = indexed.zip.GetEntryFields(i);
    ASSERT_NE(x.name, nullptr);
    EXPECT_STREQ(x.name, p.name);
    EXPECT_STREQ(x.comment, p.comment);
    EXPECT_EQ(std::make_tuple(x.dwCompressedSize, x.dwUncompressedSize, x.dwExternalAttr, x.dwLocalHeaderOffset,
                              x.wTime, x.wDate, x.wMethod),
              std::make_tuple(p.dwCompressedSize, p.dwUncompressedSize, p.dwExternalAttr, p.dwLocalHeaderOffset,
                              p.wTime, p.wDate, p.wMethod));
    // The 42 entries are 40 files, the folder z/ and the index. WriteZip adds the index, so
    // layout.entries has no element 41; the last two entries are compared between the modes and
    // not with the layout.
    if (i < 40) {
      EXPECT_EQ(std::string(x.name), layout.entries[i].name);
      EXPECT_EQ(std::string(x.comment), layout.entries[i].comment);
      EXPECT_STREQ(indexed.zip.GetEntryComment(i), x.comment);
      EXPECT_EQ(indexed.zip.GetEntryMethod(i), layout.entries[i].method);
    }
  }
  EXPECT_EQ(indexed.zip.GetEntryFields(42).name, nullptr);
}

TEST_F(ZipFileTest, AttributesAreTheDosBits) {
  ZipLayout layout;
  ZipEntryLayout f = File("f.txt", "x");
  // The low bits are read-only 0x01, hidden 0x02, system 0x04 and archive 0x20; the directory bit
  // 0x10 is absent. The upper half must not affect the answers.
  f.externalAttr = 0x81B60000 | 0x01 | 0x02 | 0x04 | 0x20;
  layout.entries = {f, Dir("d/")};
  MemArchive a(fixtures::WriteZip(layout).bytes);
  ASSERT_TRUE(a.zip.AttachedFile(&a.file));
  BOOL dir, sys, ro, hid, arc;
  ASSERT_TRUE(a.zip.GetEntryAttributes(0, &dir, &sys, &ro, &hid, &arc));
  // Comparing with 1 also requires normalised flags: a masked bit returned as it is, such as 4 for
  // system, would fail.
  EXPECT_EQ(std::vector<BOOL>({dir, sys, ro, hid, arc}), std::vector<BOOL>({0, 1, 1, 1, 1}));
  ASSERT_TRUE(a.zip.GetEntryAttributes(1, &dir, &sys, &ro, &hid, &arc));
  EXPECT_EQ(std::vector<BOOL>({dir, sys, ro, hid, arc}), std::vector<BOOL>({1, 0, 0, 0, 0}));
}

// Archives as other tools write them: stored entries with an archive comment,
// folder entries, extra fields that differ between local and central headers, and
// usually no index.
TEST_F(ZipFileTest, ArchivesOfOtherTools) {
  struct Case {
    const char* what;
    bool withIndex;
    std::string comment;
    bool extras;
    bool signatureInComment = false;
  };
  // The largest comment is 65535 bytes because the end record keeps its length in 16 bits. In the
  // signature case the 30 zeros after the four signature bytes more than fill the other 18 bytes
  // of a 22-byte end record, so the scan finds a complete record whose counts are zero.
  const Case cases[] = {
      {"comment and index", true, "made by some tool", false},
      {"largest comment", true, std::string(65535, 'c'), false},
      {"comment holding an end-record signature", true, std::string("PK\x05\x06", 4) + std::string(30, '\0'),
       false, true},
      {"no index", false, "", false},
      {"no index, extras", false, "zip comment", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    layout.withIndex = c.withIndex;
    layout.archiveComment = c.comment;
    ZipEntryLayout file = File("pics/a.bmp", "BMDATA");
    if (c.extras) {
      // The lengths are passed because the bytes include zeros. The local field has 13 bytes and
      // the central one 9, so a data offset worked out from the central length would land 4 bytes
      // early.
      file.localExtra = std::string("UT\x09\x00\x03\x01\x02\x03\x04\x05\x06\x07\x08", 13);
      file.centralExtra = std::string("UT\x05\x00\x03\x01\x02\x03\x04", 9);
    }
    ZipEntryLayout stored = File("pics/b.txt", "bbb");
    stored.method = 8;  // the method is not examined
    layout.entries = {Dir("pics/"), file, stored};
    const ZipImage img = fixtures::WriteZip(layout);

    plat::ClearMessageBoxLog();
    MemArchive indexed(img.bytes);
    DWORD offset = 0, size = 0;
    if (c.signatureInComment) {
      // The backward scan meets the signature inside the comment first and reads a
      // record of zeros there: refused for its entry counts.
      EXPECT_FALSE(indexed.zip.OpenIndexed(&indexed.file));
      EXPECT_TRUE(ShownBoxContaining("(ENUM)\nis error!"));
      continue;
    }
    ASSERT_TRUE(indexed.zip.OpenIndexed(&indexed.file));
    EXPECT_EQ(indexed.zip.FindIndexEntry(&offset, &size), c.withIndex ? TRUE : FALSE);
    EXPECT_EQ(ShownBox("Can't find the INDEX file of the package!"), !c.withIndex);

    plat::ClearMessageBoxLog();
    MemArchive plain(img.bytes);
    ASSERT_TRUE(plain.zip.AttachedFile(&plain.file));
    EXPECT_EQ(plain.zip.HasIndex(), c.withIndex ? TRUE : FALSE);
    EXPECT_EQ(ShownBox(kMissingIndexPlain), !c.withIndex);
    EXPECT_TRUE(plain.zip.IsDirectory(0));
    // The data starts after the local header's own extra field.
    EXPECT_EQ(plain.zip.GetDataOffset(1), img.dataAt[1]);
    EXPECT_EQ(plain.zip.GetDataOffset(2), img.dataAt[2]);
  }
}

TEST_F(ZipFileTest, EndRecordIsSearchedOverTheLargestComment) {
  ZipImage img = GamePackage();
  // Bytes after the end record count as a comment that is longer than recorded.
  std::vector<std::uint8_t> reach = img.bytes, beyond = img.bytes;
  // A tail of 65535 bytes leaves the end record just within the backward search; the one extra
  // byte in beyond puts it out of reach, and the file is then reported as damaged. The filler is
  // zero, so it holds no second signature.
  reach.insert(reach.end(), 65535, 0);
  beyond.insert(beyond.end(), 65536, 0);
  MemArchive a(reach), b(beyond);
  EXPECT_TRUE(a.zip.OpenIndexed(&a.file));
  EXPECT_FALSE(b.zip.OpenIndexed(&b.file));
  EXPECT_TRUE(ShownBox("This file maybe has been damaged!\n\tCan't open this file;("));
}

// Damaged archives are refused with their messages in both modes.
TEST_F(ZipFileTest, DamagedArchivesAreRefused) {
  // Seven cases share this text, which is cut at the bracket. It answers a directory that does not
  // fit the file, or one whose headers do not end exactly at the recorded size.
  const std::string sizeBox = "ptr_buffer != &m_pZipCDSBuffer[";
  struct Case {
    const char* what;
    std::function<void(ZipImage&)> damage;
    std::string box;  // part of the expected message
  };
  // In the end record, +4 and +6 are disk numbers, +8 and +10 the entry counts, +12 the directory
  // size and +16 its offset; in a central header, +28 is the name length and +32 the comment
  // length. The size must match exactly, so one byte less and one more are both refused. The
  // offset 0xFFFFFF00 tests wrap-around: six headers take at least 6 * 46 = 276 bytes, and adding
  // that in 32 bits gives a small number that seems to lie inside the file.
  const Case cases[] = {
      {"not a zip", [](ZipImage& z) { z.Put32(0, 0x12345678); },
       "\tcheck_format:\n\nThe test.zip file format is Unkowned!"},
      {"truncated to nothing", [](ZipImage& z) { z.bytes.resize(3); }, "file format is Unkowned"},
      {"end record cut off", [](ZipImage& z) { z.bytes.resize(z.eocdAt + 10); }, "has been damaged"},
      {"multiple disks", [](ZipImage& z) { z.Put16(z.eocdAt + 4, 1); }, "The test.zip's format is multiple disk format!"},
      {"directory on another disk", [](ZipImage& z) { z.Put16(z.eocdAt + 6, 2); }, "multiple disk format"},
      {"counts differ", [](ZipImage& z) { z.Put16(z.eocdAt + 8, 5); }, "(ECEN)\nor total number"},
      {"no entries", [](ZipImage& z) { z.Put16(z.eocdAt + 8, 0), z.Put16(z.eocdAt + 10, 0); }, "(ENUM)\nis error!"},
      {"directory size one short", [](ZipImage& z) { z.Put32(z.eocdAt + 12, z.cdSize - 1); }, sizeBox},
      {"directory size one long", [](ZipImage& z) { z.Put32(z.eocdAt + 12, z.cdSize + 1); }, sizeBox},
      {"directory past the end", [](ZipImage& z) { z.Put32(z.eocdAt + 16, 0xFFFFFF00u); }, sizeBox},
      {"huge directory", [](ZipImage& z) { z.Put32(z.eocdAt + 12, 0xFFFFFFF0u); }, sizeBox},
      {"more entries than the directory holds",
       [](ZipImage& z) { z.Put16(z.eocdAt + 8, 7), z.Put16(z.eocdAt + 10, 7); }, sizeBox},
      {"bad central signature", [](ZipImage& z) { z.Put32(z.centralAt[2], 0x02014B51); },
       "CZipFile::init_cds:\nCentral file header signature != 0x02014B50"},
      {"empty central name", [](ZipImage& z) { z.Put16(z.centralAt[0] + 28, 0); },
       "CZipFile::init_cds:\nFile name is NULL !"},
      {"name longer than the directory", [](ZipImage& z) { z.Put16(z.centralAt[5] + 28, 0xFFFF); }, sizeBox},
      {"comment length past the directory", [](ZipImage& z) { z.Put16(z.centralAt[5] + 32, 1); }, sizeBox},
  };
  for (const Case& c : cases) {
    for (bool plain : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (plain ? " (plain)" : " (indexed)"));
      // Built anew for each mode, because damage edits the bytes in place.
      ZipImage img = GamePackage();
      c.damage(img);
      plat::ClearMessageBoxLog();
      MemArchive a(img.bytes);
      EXPECT_FALSE(plain ? a.zip.AttachedFile(&a.file) : a.zip.OpenIndexed(&a.file));
      // A refused archive must leave the object closed and without entries, even when the damage
      // sits in the last header (centralAt[5]), after five good ones.
      EXPECT_FALSE(a.zip.IsOpened());
      EXPECT_EQ(a.zip.GetEntryCount(), 0);
      EXPECT_TRUE(ShownBoxContaining(c.box)) << (pkgtest::Boxes().empty() ? "" : pkgtest::Boxes()[0]);
    }
  }
}

// Local headers are read only in plain mode.
TEST_F(ZipFileTest, DamagedLocalHeadersFailOnlyThePlainMode) {
  struct Case {
    const char* what;
    std::function<void(ZipImage&)> damage;
    std::string box;
  };
  const std::string sigBox = "CZipFile::init_lfh:\nLocal File Header Signature != 0x04034B50h !";
  // Central +42 is the local header offset; local +26 is the name length and +28 the extra field
  // length. The last case stretches the extra field of entry 5, so that its data would begin past
  // the end of the file. A header that cannot be read gives the same message as a wrong signature.
  const Case cases[] = {
      {"offset past the end", [](ZipImage& z) { z.Put32(z.centralAt[3] + 42, 0x7FFFFFF0); }, sigBox},
      {"bad local signature", [](ZipImage& z) { z.Put32(z.localAt[3], 0x04034B51); }, sigBox},
      {"empty local name", [](ZipImage& z) { z.Put16(z.localAt[3] + 26, 0); }, "CZipFile::init_lfh:\nFile name is NULL !"},
      {"local name past the end", [](ZipImage& z) { z.Put16(z.localAt[5] + 28, 0xFFFF); }, sigBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipImage img = GamePackage();
    c.damage(img);
    plat::ClearMessageBoxLog();
    MemArchive indexed(img.bytes), plain(img.bytes);
    EXPECT_TRUE(indexed.zip.OpenIndexed(&indexed.file));
    EXPECT_FALSE(plain.zip.AttachedFile(&plain.file));
    EXPECT_TRUE(ShownBox(c.box));
  }
}

TEST_F(ZipFileTest, NullFilesAreRefusedWithTheirMessages) {
  CZipFile zip;
  EXPECT_FALSE(zip.AttachedFile(nullptr));
  EXPECT_TRUE(ShownBox("AttachedFile:\nCan't attach with a null *CFile! ;("));
  EXPECT_FALSE(zip.OpenIndexed(nullptr));
  EXPECT_TRUE(ShownBox("check_zip_format:\nThe CFile pointer is NULL!"));
}

// The index is the last entry, named res_index.idx in any case, of 4 bytes per entry.
TEST_F(ZipFileTest, IndexEntryRules) {
  struct Case {
    const char* what;
    std::function<void(ZipLayout&)> change;
    bool isIndex;
  };
  // With two files, an index is the third entry and needs 3 * 4 = 12 bytes, since it counts
  // itself; 2 * 4 = 8 is one value short. The hand-made indexes switch withIndex off, so WriteZip
  // adds none of its own. Their content is zeros, and the one in capitals is still accepted: name,
  // place and size decide, not the offsets inside.
  const Case cases[] = {
      {"written by the game", [](ZipLayout&) {}, true},
      {"name in capitals",
       [](ZipLayout& s) {
         s.withIndex = false;
         s.entries.push_back(File("RES_INDEX.IDX", std::string(4 * 3, '\0')));
       },
       true},
      {"not the last entry",
       [](ZipLayout& s) {
         s.withIndex = false;
         s.entries.insert(s.entries.begin(), File("res_index.idx", std::string(4 * 3, '\0')));
       },
       false},
      {"one entry short",
       [](ZipLayout& s) {
         s.withIndex = false;
         s.entries.push_back(File("res_index.idx", std::string(4 * 2, '\0')));
       },
       false},
      {"in a folder",
       [](ZipLayout& s) {
         s.withIndex = false;
         s.entries.push_back(File("x/res_index.idx", std::string(4 * 3, '\0')));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    layout.entries = {File("a.bmp", "a"), File("b.bmp", "b")};
    c.change(layout);
    const ZipImage img = fixtures::WriteZip(layout);
    MemArchive a(img.bytes);
    ASSERT_TRUE(a.zip.OpenIndexed(&a.file));
    // Both output pointers may be null when the caller needs just the answer.
    EXPECT_EQ(a.zip.FindIndexEntry(nullptr, nullptr), c.isIndex ? TRUE : FALSE);
    MemArchive b(img.bytes);
    ASSERT_TRUE(b.zip.AttachedFile(&b.file));
    EXPECT_EQ(b.zip.HasIndex(), c.isIndex ? TRUE : FALSE);
  }
}

TEST_F(ZipFileTest, AccessorsAnswerNothingWhileClosed) {
  CZipFile zip;
  EXPECT_EQ(zip.GetEntryCount(), 0);
  EXPECT_EQ(zip.GetEntryName(0), nullptr);
  EXPECT_EQ(zip.GetCompressedSize(0), 0u);
  // The null outputs are not touched, since the call fails before it has anything to store.
  EXPECT_FALSE(zip.GetEntryDateTime(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(zip.FindIndexEntry(nullptr, nullptr));
  EXPECT_STREQ(zip.GetArchiveName(), "");
}
