// The resource-library reader on files the fixture writes: what an intact file
// answers in both PE forms, the language chosen for the code page, and the
// damaged files and entries that must fail cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/LanguageDll.h"
#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "support/TempDir.h"

using plat::ResId;
using plat::ResourceLibrary;
using plat::ResourceLoadStatus;

namespace {

class ResourceLibraryTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::SetACP(936); }

  static std::unique_ptr<ResourceLibrary> Load(const fixtures::LanguageImage& image,
                                               ResourceLoadStatus* status = nullptr) {
    return ResourceLibrary::FromBytes(image.bytes, status);
  }
};

std::uint32_t SectionSize(const fixtures::LanguageImage& i) {
  const std::size_t at = i.sectionHeaderAt + 8;
  return static_cast<std::uint32_t>(i.bytes[at] | i.bytes[at + 1] << 8 | i.bytes[at + 2] << 16 | i.bytes[at + 3] << 24);
}

fixtures::LanguageDll SampleLibrary() {
  fixtures::LanguageDll dll;
  dll.String(1, "ZR5 caption")
      .String(15, "last of block 1")
      .String(16, "first of block 2")
      .String(222, "See %s about %s.")
      .String(300, "宋体")
      .RawData(1002, {1, 2, 3, 4, 5})
      .Resource("LAYOUT", "Main", {7, 7, 7});
  return dll;
}

TEST_F(ResourceLibraryTest, BothFormsAnswerStringsRawDataAndNamedResources) {
  for (bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    ResourceLoadStatus status = ResourceLoadStatus::Missing;
    const auto lib = Load(SampleLibrary().Build(pe32Plus), &status);
    ASSERT_TRUE(lib) << plat::ResourceLoadStatusText(status);
    EXPECT_EQ(status, ResourceLoadStatus::Ok);
    EXPECT_EQ(lib->IsPe32Plus(), pe32Plus);

    EXPECT_EQ(lib->LoadStringA(1), "ZR5 caption");
    EXPECT_EQ(lib->LoadStringA(15), "last of block 1");
    EXPECT_EQ(lib->LoadStringA(16), "first of block 2");
    EXPECT_EQ(lib->LoadStringA(222), "See %s about %s.");
    // Slots the blocks hold empty, blocks that do not exist, numbers beyond 16 bits.
    for (UINT none : {0u, 2u, 14u, 17u, 223u, 5000u, 65536u + 1u}) EXPECT_EQ(lib->LoadStringA(none), "") << none;

    std::span<const std::uint8_t> data;
    ASSERT_TRUE(lib->LoadData(plat::RT_RCDATA, ResId::Parse("#1002"), data));
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.end()), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    // Names compare without regard to case.
    ASSERT_TRUE(lib->LoadData(ResId::Parse("layout"), ResId::Parse("MAIN"), data));
    EXPECT_EQ(data.size(), 3u);
    EXPECT_FALSE(lib->LoadData(plat::RT_RCDATA, 1003, data));
  }
}

TEST_F(ResourceLibraryTest, StringsComeInTheCodePageInUse) {
  const auto lib = Load(SampleLibrary().Build());
  ASSERT_TRUE(lib);
  ASSERT_TRUE(plat::SetACP(936));
  EXPECT_EQ(lib->LoadStringA(300), "\xCB\xCE\xCC\xE5");
  ASSERT_TRUE(plat::SetACP(950));
  EXPECT_EQ(lib->LoadStringA(300), "\xA7\xBA\xCA\x5E");
  ASSERT_TRUE(plat::SetACP(1252));
  EXPECT_EQ(lib->LoadStringA(300), "??");
  std::u16string raw;
  EXPECT_TRUE(lib->LoadString(300, raw));
  EXPECT_EQ(raw, u"宋体");
}

// A string comes from one block of sixteen in one language: the neutral block
// first, then that of the code page's language, then US English, then any.
TEST_F(ResourceLibraryTest, TheLanguageFollowsTheCodePage) {
  fixtures::LanguageDll dll;
  dll.Language(0x0409).String(5, "English").Language(0x0804).String(5, "Simplified");
  dll.Language(0x0404).String(5, "Traditional").String(6, "Traditional 6");
  dll.Language(0x0411).String(40, "Japanese only");
  dll.Language(0).String(70, "Neutral").Language(0x0804).String(70, "Simplified 70");
  const auto lib = Load(dll.Build());
  ASSERT_TRUE(lib);
  const struct {
    UINT codePage;
    const char* five;
    const char* six;
  } cases[] = {{936, "Simplified", ""}, {950, "Traditional", "Traditional 6"}, {1252, "English", ""}};
  for (const auto& c : cases) {
    ASSERT_TRUE(plat::SetACP(c.codePage));
    EXPECT_EQ(lib->LoadStringA(5), c.five) << c.codePage;
    EXPECT_EQ(lib->LoadStringA(6), c.six) << "the chosen block lacks it: " << c.codePage;
    EXPECT_EQ(lib->LoadStringA(40), "Japanese only");
    EXPECT_EQ(lib->LoadStringA(70), "Neutral");
  }
  EXPECT_NE(lib->Find(plat::RT_STRING, 3, 0x0411), nullptr);
  EXPECT_EQ(lib->Find(plat::RT_STRING, 3, 0x0407), nullptr);
}

TEST_F(ResourceLibraryTest, ResourceIdsFromText) {
  EXPECT_EQ(ResId::Parse("#1002"), ResId(1002));
  EXPECT_EQ(ResId::Parse("#65535"), ResId(65535));
  EXPECT_EQ(ResId::Parse("Mask"), ResId::Named(u"MASK"));
  for (const char* named : {"#", "#65536", "#12a", "1002"}) EXPECT_FALSE(ResId::Parse(named).IsNumber()) << named;
}

// Files that are not whole libraries: nothing is loaded, and the reason is told.
TEST_F(ResourceLibraryTest, DamagedFilesAreRefused) {
  const fixtures::LanguageImage good = SampleLibrary().Build();
  const std::size_t opt = good.optionalAt;
  const struct {
    const char* what;
    std::function<void(fixtures::LanguageImage&)> damage;
    ResourceLoadStatus status;
  } cases[] = {
      {"empty", [](auto& i) { i.bytes.clear(); }, ResourceLoadStatus::NotPe},
      {"no MZ", [](auto& i) { i.bytes[0] = 'Z'; }, ResourceLoadStatus::NotPe},
      {"cut in the DOS header", [](auto& i) { i.bytes.resize(0x30); }, ResourceLoadStatus::Truncated},
      {"PE header past the end", [](auto& i) { i.Put32(0x3C, 0x7FFFFFF0); }, ResourceLoadStatus::Truncated},
      {"no PE signature", [](auto& i) { i.bytes[i.peAt + 1] = 'X'; }, ResourceLoadStatus::NotPe},
      {"cut in the optional header", [&](auto& i) { i.bytes.resize(opt + 50); }, ResourceLoadStatus::Truncated},
      {"unknown optional header", [&](auto& i) { i.Put16(opt, 0x107); }, ResourceLoadStatus::BadHeader},
      {"section table past the end", [](auto& i) { i.Put16(i.peAt + 6, 0xFFFF); }, ResourceLoadStatus::Truncated},
      {"section data past the end", [](auto& i) { i.bytes.resize(i.bytes.size() - 16); },
       ResourceLoadStatus::Truncated},
      {"section data offset past the end", [](auto& i) { i.Put32(i.sectionHeaderAt + 20, 0xFFFFFF00u); },
       ResourceLoadStatus::Truncated},
      {"too few data directories", [&](auto& i) { i.Put32(opt + 92, 2); }, ResourceLoadStatus::NoResources},
      {"no resource directory", [](auto& i) { i.Put32(i.resourceDirectoryAt, 0); }, ResourceLoadStatus::NoResources},
      {"resource directory outside every section", [](auto& i) { i.Put32(i.resourceDirectoryAt, 0x50000); },
       ResourceLoadStatus::BadDirectory},
      {"resource directory too near the section's end",
       [](auto& i) { i.Put32(i.resourceDirectoryAt, i.sectionRva + SectionSize(i) - 8); },
       ResourceLoadStatus::BadDirectory},
  };
  for (const auto& c : cases) {
    fixtures::LanguageImage image = good;
    c.damage(image);
    ResourceLoadStatus status = ResourceLoadStatus::Ok;
    EXPECT_EQ(Load(image, &status), nullptr) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
  // Every cut of the file either loads or is refused; none reads past the bytes.
  for (std::size_t n = 0; n < good.bytes.size(); n += 7) {
    fixtures::LanguageImage cut = good;
    cut.bytes.resize(n);
    Load(cut);
  }
}

TEST_F(ResourceLibraryTest, MissingFileAndCaseInsensitiveName) {
  testutil::TempDir dir;
  ResourceLoadStatus status = ResourceLoadStatus::Ok;
  EXPECT_EQ(ResourceLibrary::Open(dir / "Language.dll", &status), nullptr);
  EXPECT_EQ(status, ResourceLoadStatus::Missing);
  ASSERT_TRUE(SampleLibrary().Write(dir / "language.DLL"));
  const auto lib = ResourceLibrary::Open(dir / "Language.dll", &status);
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->LoadStringA(1), "ZR5 caption");
}

// Damage inside the directory spoils only what it touches.
TEST_F(ResourceLibraryTest, DamagedEntriesFailAlone) {
  const fixtures::LanguageImage good = SampleLibrary().Build();
  const auto* mask = good.Find(10, 1002);
  const auto* block = good.Find(6, 1);  // strings 1 and 15
  ASSERT_TRUE(mask && block);

  fixtures::LanguageImage image = good;
  image.Put32(mask->dataEntryAt, 0x90000);  // data outside the file
  image.Put16(block->dataAt + 2, 0xFFFF);  // string 1's length runs on past the block
  auto lib = Load(image);
  ASSERT_TRUE(lib);
  const ResourceLibrary::Entry* entry = lib->Find(plat::RT_RCDATA, 1002);
  ASSERT_NE(entry, nullptr) << "the entry is found";
  std::span<const std::uint8_t> data;
  EXPECT_FALSE(lib->Load(entry, data)) << "but its data cannot be loaded";
  EXPECT_EQ(lib->LoadStringA(1), "");
  EXPECT_EQ(lib->LoadStringA(15), "");
  EXPECT_EQ(lib->LoadStringA(16), "first of block 2");
  EXPECT_EQ(lib->LoadStringA(222), "See %s about %s.");

  image = good;
  image.Put32(mask->dataEntryAt + 4, 0x7FFFFFFF);  // a size larger than the section
  lib = Load(image);
  ASSERT_TRUE(lib);
  EXPECT_FALSE(lib->LoadData(plat::RT_RCDATA, 1002, data));
}

// Counts that claim more entries than the bytes hold, and a directory that leads
// back to itself, end the walk.
TEST_F(ResourceLibraryTest, DirectoriesCannotRunAwayOrLoop) {
  fixtures::LanguageImage image = SampleLibrary().Build();
  const std::size_t root = image.sectionAt;
  fixtures::LanguageImage counts = image;
  counts.Put16(root + 14, 0xFFFF);
  counts.Put16(root + 12, 0xFFFF);
  ASSERT_TRUE(Load(counts)) << "the entries that are there still count";

  // Every type's entry points back at the root: type, name and language levels
  // all read the root again, and the data entries they find are nonsense.
  fixtures::LanguageImage loop = image;
  std::uint16_t types = 0;
  types = static_cast<std::uint16_t>(loop.bytes[root + 12] | loop.bytes[root + 13] << 8);
  types += static_cast<std::uint16_t>(loop.bytes[root + 14] | loop.bytes[root + 15] << 8);
  for (std::size_t i = 0; i < types; ++i) loop.Put32(root + 16 + 8 * i + 4, 0x80000000u);
  const auto lib = Load(loop);
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->LoadStringA(1), "");

  // Every entry of a full directory shares one subdirectory of full entries: the
  // walk stops after a bounded number of steps.
  fixtures::LanguageImage wide = image;
  const std::size_t n = 2000;
  std::vector<std::uint8_t> dir(16 + 8 * n, 0);
  dir[14] = static_cast<std::uint8_t>(n), dir[15] = static_cast<std::uint8_t>(n >> 8);
  const std::uint32_t at = static_cast<std::uint32_t>(wide.bytes.size() - wide.sectionAt);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t id = static_cast<std::uint32_t>(i), sub = 0x80000000u | at;
    for (int k = 0; k < 4; ++k) {
      dir[16 + 8 * i + k] = static_cast<std::uint8_t>(id >> (8 * k));
      dir[16 + 8 * i + 4 + k] = static_cast<std::uint8_t>(sub >> (8 * k));
    }
  }
  wide.bytes.insert(wide.bytes.end(), dir.begin(), dir.end());
  wide.Put32(wide.sectionHeaderAt + 8, static_cast<std::uint32_t>(wide.bytes.size() - wide.sectionAt));
  wide.Put32(wide.sectionHeaderAt + 16, static_cast<std::uint32_t>(wide.bytes.size() - wide.sectionAt));
  wide.Put32(wide.resourceDirectoryAt, wide.sectionRva + at);
  const auto big = Load(wide);
  ASSERT_TRUE(big);
  EXPECT_LE(big->Count(), 1u << 18);
}

}  // namespace
