// Icon groups and their images: the image chosen for a size, every depth decoded
// with its mask, and images that are cut, stored as PNG or missing.
#include <gtest/gtest.h>

#include "fixtures/LanguageDll.h"
#include "platform/ResourceIcon.h"

namespace {

constexpr COLORREF kColour = RGB(200, 40, 10);
constexpr std::uint32_t kOpaque = 0xFFC8280Au;  // the colour as ARGB

TEST(ResourceIcon, EveryDepthDecodesWithItsMask) {
  for (int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    plat::IconImage image;
    ASSERT_TRUE(plat::DecodeIconImage(fixtures::IconImageBytes({.size = 9, .bitCount = bits, .colour = kColour}),
                                      image));
    ASSERT_EQ(image.width, 9);
    ASSERT_EQ(image.height, 9) << "the header's height counts the mask rows too";
    EXPECT_EQ(image.argb[0] >> 24, 0u) << "the top-left pixel is clear";
    EXPECT_EQ(image.argb[1], kOpaque);
    EXPECT_EQ(image.argb[9 * 9 - 1], kOpaque);
  }
}

TEST(ResourceIcon, DamagedImagesAreRefused) {
  const std::vector<std::uint8_t> good = fixtures::IconImageBytes({.size = 8, .bitCount = 8});
  plat::IconImage image;
  // Cut anywhere up to the end of the colour rows (the mask may be missing).
  const std::size_t colourEnd = 40 + 256 * 4 + 8 * 8;
  for (std::size_t n = 0; n < colourEnd; ++n) EXPECT_FALSE(plat::DecodeIconImage(std::span(good.data(), n), image)) << n;
  EXPECT_TRUE(plat::DecodeIconImage(std::span(good.data(), colourEnd), image));
  EXPECT_EQ(image.argb[0], 0xFFC82828u) << "without its mask the image is opaque";

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.resize(200, 0);
  EXPECT_FALSE(plat::DecodeIconImage(png, image));
  std::vector<std::uint8_t> flat = good;
  flat[8] = 1;  // a height of one row cannot hold colour and mask
  flat[9] = flat[10] = flat[11] = 0;
  EXPECT_FALSE(plat::DecodeIconImage(flat, image));
}

TEST(ResourceIcon, TheGroupGivesTheImageNearestTheSize) {
  fixtures::LanguageDll dll;
  dll.IconGroup(128, {{.size = 16, .bitCount = 4}, {.size = 48, .bitCount = 32}, {.size = 32, .bitCount = 8},
                      {.size = 32, .bitCount = 32}});
  const auto lib = plat::ResourceLibrary::FromBytes(dll.Build().bytes);
  ASSERT_TRUE(lib);
  std::span<const std::uint8_t> data;
  std::vector<plat::IconGroupEntry> entries;
  ASSERT_TRUE(lib->LoadData(plat::RT_GROUP_ICON, 128, data));
  ASSERT_TRUE(plat::ParseIconGroup(data, entries));
  ASSERT_EQ(entries.size(), 4u);
  const struct {
    int size, width, bits;
  } cases[] = {{32, 32, 32}, {16, 16, 4}, {40, 48, 32}, {24, 32, 32}, {1, 16, 4}, {256, 48, 32}};
  for (const auto& c : cases) {
    const plat::IconGroupEntry* e = plat::ChooseIcon(entries, c.size);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->width, c.width) << c.size;
    EXPECT_EQ(e->bitCount, c.bits) << c.size;
    plat::IconImage image;
    ASSERT_TRUE(plat::LoadIconImage(*lib, 128, c.size, image));
    EXPECT_EQ(image.width, c.width);
  }
  plat::IconImage image;
  EXPECT_FALSE(plat::LoadIconImage(*lib, 129, 32, image));
  EXPECT_FALSE(plat::ParseIconGroup(std::span(data.data(), 6 + 14 * 3), entries)) << "fewer entries than counted";
  EXPECT_EQ(plat::ChooseIcon({}, 32), nullptr);
}

}  // namespace
