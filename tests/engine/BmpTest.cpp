/*
 * Checks that bitmap bytes decode to the same 16-bit pixels whether they arrive as a file image, a
 * file on disk, a packed DIB, a header with separate rows, or an entry of a zip package. Most
 * tests build their input in memory from one small picture of palette indices, attach it to a
 * C_DibBmp and compare the surface with the palette converted to the screen format. That format
 * lives in the global g_EnvironmentData and has to be set before a picture is attached, because
 * the conversion happens then. Malformed input must fail, and for file images and files on disk
 * the tests also check the run log, which the fixture keeps in a temporary folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/GameFolder.h"
#include "engine/DibBmp.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "engine/ZipPackage.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/ZipWriter.h"
#include "support/TempDir.h"

using fixtures::Bytes;

namespace {

// Six colours whose channels are 0 or 255, exact in every depth.
const std::vector<COLORREF> kPalette = {RGB(0, 0, 0),   RGB(255, 255, 255), RGB(255, 0, 0),
                                        RGB(0, 255, 0), RGB(0, 0, 255),     RGB(255, 255, 0)};

// A 5 by 3 picture of palette indices (odd width: rows need padding).
const std::vector<std::uint8_t> kIndices = {0, 1, 2, 3, 4,  //
                                            5, 5, 5, 1, 1,  //
                                            4, 3, 2, 1, 0};

// Keeps the low bits of an index so that it fits the depth. At 1 bit the first row 0, 1, 2, 3, 4
// becomes 0, 1, 0, 1, 0; from 3 bits up nothing changes, since the highest index is 5.
std::vector<std::uint8_t> Masked(int bits) {
  std::vector<std::uint8_t> idx = kIndices;
  for (auto& i : idx) i &= (1 << bits) - 1;
  return idx;
}

// The lookup is unchecked, so indices must stay below the palette's six entries.
std::vector<COLORREF> Colours(const std::vector<std::uint8_t>& idx) {
  std::vector<COLORREF> c;
  for (auto i : idx) c.push_back(kPalette[i]);
  return c;
}

class Bmp : public ::testing::Test {
 protected:
  // The expected values below assume 5-6-5 unless a test sets other masks. The old format is saved
  // because it is global to the whole test program.
  void SetUp() override {
    m_saved = g_EnvironmentData;
    g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
    // Opening with TRUE starts an empty log, which lets tests compare its whole text.
    ASSERT_TRUE(g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE));
  }
  void TearDown() override {
    g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE);
    g_EnvironmentData = m_saved;
  }
  std::string Log() const { return m_dir.Read("RunLog.txt"); }

  // Takes indices top-down, row by row: pixel (2, 1) is idx[1 * 5 + 2] = idx[7]. The ASSERT lines
  // guard the loop against a null or smaller surface, but they leave just this helper, and the
  // calling test goes on.
  void ExpectPixels(C_DibBmp& pic, const std::vector<std::uint8_t>& idx, const std::string& what) {
    ASSERT_NE(pic.GetSurface(), nullptr) << what;
    ASSERT_EQ(pic.GetWidth(), 5) << what;
    ASSERT_EQ(pic.GetHeight(), 3) << what;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pic.GetSurface()->Row(y)[x], ColorTo16(kPalette[idx[y * 5 + x]])) << what << " at " << x << "," << y;
  }

  testutil::TempDir m_dir;
  CEnvironmentData m_saved;
};

TEST_F(Bmp, EveryDepthDecodesToKnownPixels) {
  using namespace fixtures;
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::uint8_t> idx;
  };
  // A 1-bit file has room for two colours, so its table is black and white and its indices are
  // masked to match.
  const std::vector<COLORREF> two = {kPalette[0], kPalette[1]};
  const std::vector<Case> cases = {
      {"1 bit", BmpIndexed(5, 3, 1, two, Masked(1)), Masked(1)},
      {"4 bits", BmpIndexed(5, 3, 4, kPalette, kIndices), kIndices},
      {"8 bits", BmpIndexed(5, 3, 8, kPalette, kIndices), kIndices},
      {"8 bits top-down", BmpIndexed(5, 3, 8, kPalette, kIndices, true), kIndices},
      {"8 bits, 12-byte header", BmpIndexed(5, 3, 8, kPalette, kIndices, false, kBmpRgb, true), kIndices},
      {"RLE8", BmpIndexed(5, 3, 8, kPalette, kIndices, false, kBmpRle8), kIndices},
      {"RLE4", BmpIndexed(5, 3, 4, kPalette, kIndices, false, kBmpRle4), kIndices},
      {"16 bits 5-5-5", BmpDirect(5, 3, 16, Colours(kIndices)), kIndices},
      {"16 bits bit fields", BmpDirect(5, 3, 16, Colours(kIndices), false, true), kIndices},
      {"24 bits", BmpDirect(5, 3, 24, Colours(kIndices)), kIndices},
      {"24 bits top-down", BmpDirect(5, 3, 24, Colours(kIndices), true), kIndices},
      {"32 bits", BmpDirect(5, 3, 32, Colours(kIndices)), kIndices},
      {"32 bits bit fields", BmpDirect(5, 3, 32, Colours(kIndices), false, true), kIndices},
  };
  for (const Case& c : cases) {
    C_DibBmp pic;
    EXPECT_TRUE(pic.AttachFileImage(c.file.data(), c.file.size(), "x.bmp")) << c.what;
    ExpectPixels(pic, c.idx, c.what);

    // The same bitmap as a packed DIB and as header plus rows.
    const Bytes packed = PackedDib(c.file);
    C_DibBmp fromPacked;
    // A packed DIB has no file header and so no pixel offset: the start of the rows has to be
    // worked out from the information header, the masks and the colour table.
    EXPECT_TRUE(fromPacked.AttachPackedDIB(packed.data(), packed.size())) << c.what;
    ExpectPixels(fromPacked, c.idx, std::string(c.what) + " packed");
  }
  // Decoding good pictures must not log anything, whichever way they came in.
  EXPECT_EQ(Log(), "");
}

TEST_F(Bmp, In555TheGreenChannelLosesItsLowBit) {
  g_EnvironmentData.SetFromMasks(0x7C00, 0x03E0, 0x001F);
  const Bytes file = fixtures::BmpDirect(5, 3, 16, Colours(kIndices), false, true);
  C_DibBmp pic;
  ASSERT_TRUE(pic.AttachFileImage(file.data(), file.size(), "x.bmp"));
  // Indices 1 and 3 are white and green. Full channels give 0x7FFF for white and 31 << 5 = 0x03E0
  // for green, so green fills five bits and doesn't spill into red.
  EXPECT_EQ(pic.GetSurface()->Row(0)[1], 0x7FFF);
  EXPECT_EQ(pic.GetSurface()->Row(0)[3], 0x03E0);
}

// Each channel of a 24-bit picture keeps its top bits in either screen format: 6 of
// green in 5-6-5, 5 in 5-5-5.
TEST_F(Bmp, TwentyFourBitsKeepTheTopBitsOfEachChannelInEitherFormat) {
  // Unlike the palette, these channels have mixed low bits, so a decoder that rounds instead of
  // cutting is caught: for k = 0 blue is 6, and 6 >> 3 = 0, while rounding to 31 levels would give
  // 1.
  std::vector<COLORREF> graded;
  for (int k = 0; k < 15; ++k) graded.push_back(RGB(17 * k + 3, 255 - 13 * k, (29 * k + 6) % 256));
  const Bytes file = fixtures::BmpDirect(5, 3, 24, graded);
  for (const plat::PixelFormat& format : {plat::PixelFormat::Rgb565(), plat::PixelFormat::Rgb555()}) {
    g_EnvironmentData.SetFromMasks(format.red, format.green, format.blue);
    C_DibBmp pic;
    ASSERT_TRUE(pic.AttachFileImage(file.data(), file.size(), "x.bmp"));
    for (int i = 0; i < 15; ++i) {
      const COLORREF c = graded[i];
      const unsigned r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      // For k = 1 the colour is (20, 242, 35). In 5-6-5 that is 2, 60, 4, or 0x1784; in 5-5-5 it
      // is 2, 30, 4, or 0x0BC4.
      const unsigned want = format.b565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                        : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
      EXPECT_EQ(pic.GetSurface()->Row(i / 5)[i % 5], want) << (format.b565 ? "5-6-5 " : "5-5-5 ") << i;
    }
  }
}

TEST_F(Bmp, AttachReadsAFileAndLogsWhatGoesWrong) {
  const Bytes good = fixtures::BmpIndexed(5, 3, 8, kPalette, kIndices);
  m_dir.Write("pic/Good.bmp", std::string(good.begin(), good.end()));
  m_dir.Write("pic/text.bmp", "Hello, this is not a picture");
  C_DibBmp pic;
  // Game paths are found without regard to case.
  EXPECT_TRUE(pic.Attach((m_dir.Path() + "/PIC/good.BMP").c_str()));
  ExpectPixels(pic, kIndices, "file");
  EXPECT_TRUE(pic.Restore());

  const std::string missing = m_dir.Path() + "/pic/none.bmp";
  // The picture still holds the good bitmap here, so the null surface below shows that a failed
  // attach drops the earlier one.
  EXPECT_FALSE(pic.Attach(missing.c_str()));
  EXPECT_EQ(pic.GetSurface(), nullptr);
  const std::string text = m_dir.Path() + "/pic/text.bmp";
  EXPECT_FALSE(pic.Attach(text.c_str()));
  // The log is compared whole, so the successful attach and the restore above must have added no
  // line.
  EXPECT_EQ(Log(), "Can not open file  at C_DibBmp::Attach(" + missing + ").\r\n" +
                       "Error File  Format in Attach Files at C_DibBmp::Attach(" + text + ").\r\n");
}

TEST_F(Bmp, LyingHeadersFailWithTheFormatLine) {
  using namespace fixtures;
  const Bytes good = BmpIndexed(5, 3, 8, kPalette, kIndices);
  const Bytes rle = BmpIndexed(5, 3, 8, kPalette, kIndices, false, kBmpRle8);
  // What remains after the 14-byte file header, the 40-byte information header and the colour
  // table of 6 x 4 = 24 bytes is the run data. The cases below count back from the end by this
  // length to find its first byte.
  const std::size_t rleRows = rle.size() - 14 - 40 - 4 * kPalette.size();
  struct Case {
    const char* what;
    Bytes file;
  };
  // Takes the bytes by value, so a case changes its own copy and the good files stay intact for
  // the next one.
  auto with = [](Bytes b, auto change) {
    change(b);
    return b;
  };
  // A case breaks one aspect of a valid file, at offsets counted from the start of the file
  // header. Width 50 at 8 bits needs 52 bytes a row, 156 in all, where the file has 3 x 8 = 24.
  // Cutting 8 bytes off removes exactly one row, and 200 colours would take 800 bytes where the
  // table has 24.
  const std::vector<Case> cases = {
      {"pixel offset past the end", with(good, [](Bytes& b) { PutU32(b, 10, 100000); })},
      {"pixel offset inside the file header", with(good, [](Bytes& b) { PutU32(b, 10, 14); })},
      {"header larger than the space before the rows", with(good, [](Bytes& b) { PutU32(b, 14, 124); })},
      {"unknown header size", with(good, [](Bytes& b) { PutU32(b, 14, 200); })},
      {"zero width", with(good, [](Bytes& b) { PutU32(b, 18, 0); })},
      {"negative width", with(good, [](Bytes& b) { PutU32(b, 18, (std::uint32_t)-5); })},
      {"zero height", with(good, [](Bytes& b) { PutU32(b, 22, 0); })},
      {"huge height", with(good, [](Bytes& b) { PutU32(b, 22, 0x7FFFFFFF); })},
      {"lowest height", with(good, [](Bytes& b) { PutU32(b, 22, 0x80000000); })},
      {"width past the rows", with(good, [](Bytes& b) { PutU32(b, 18, 50); })},
      {"bit depth 7", with(good, [](Bytes& b) { PutU16(b, 28, 7); })},
      {"unknown compression", with(good, [](Bytes& b) { PutU32(b, 30, 4); })},
      {"RLE8 with 4 bits", with(good, [](Bytes& b) { PutU32(b, 30, 1); PutU16(b, 28, 4); })},
      {"bit fields with 8 bits", with(good, [](Bytes& b) { PutU32(b, 30, 3); })},
      {"300 colours", with(good, [](Bytes& b) { PutU32(b, 46, 300); })},
      {"colour table past the header area", with(good, [](Bytes& b) { PutU32(b, 46, 200); })},
      {"rows cut short", Bytes(good.begin(), good.end() - 8)},
      {"run below the image", with(rle, [&](Bytes& b) { b[b.size() - 2] = 1, b[b.size() - 1] = 0; })},
      {"delta past the image", with(rle, [&](Bytes& b) {
         const std::size_t at = b.size() - rleRows;
         // The pair 0, 2 is a delta, here 1 to the right and 9 rows on in a picture of 3 rows.
         b[at] = 0, b[at + 1] = 2, b[at + 2] = 1, b[at + 3] = 9;
       })},
      {"literal run past the data", with(rle, [&](Bytes& b) {
         b.resize(b.size() - rleRows + 4);
         // The pair 0, 5 announces five literal pixels, but two bytes follow before the data ends.
         b[b.size() - 4] = 0, b[b.size() - 3] = 5, b[b.size() - 2] = 1, b[b.size() - 1] = 2;
         // The size field is brought in line with the shorter file, so the run itself is the thing
         // that is wrong.
         PutU32(b, 2, (std::uint32_t)b.size());
       })},
      {"RLE bottom-up only", with(rle, [](Bytes& b) { PutU32(b, 22, (std::uint32_t)-3); })},
      // A few bytes of runs would fill 512 MB of surface.
      {"RLE of 16384 by 16384", with(rle, [](Bytes& b) { PutU32(b, 18, 16384); PutU32(b, 22, 16384); })},
      {"more pixels than a picture may have", with(good, [](Bytes& b) { PutU32(b, 18, 8193); PutU32(b, 22, 8192); })},
  };
  for (const Case& c : cases) {
    // Reopening empties the log, so the comparison below demands exactly one line from this case
    // alone.
    g_RunLogFile.Open((m_dir / "RunLog.txt").c_str(), TRUE);
    C_DibBmp pic;
    EXPECT_FALSE(pic.AttachFileImage(c.file.data(), c.file.size(), "bad.bmp")) << c.what;
    EXPECT_EQ(pic.GetSurface(), nullptr) << c.what;
    EXPECT_EQ(Log(), "Error File  Format in Attach Files at C_DibBmp::Attach(bad.bmp).\r\n") << c.what;
  }
}

// Encoders write runs that reach past the row's end; they are cut at the row's end,
// and the rows after them decode as written.
TEST_F(Bmp, RunLengthRunsPastTheRowEndAreCutThere) {
  using namespace fixtures;
  struct Case {
    const char* what;
    std::uint32_t compression;
    Bytes rows;  // bottom row first
    std::vector<std::uint8_t> idx;  // top-down
  };
  // The rows are listed bottom first and the expected indices top first, so the first run ends up
  // in the last five indices. In RLE8 the run 7, 4 leaves five 4s and drops two; the literals keep
  // 5, 4, 3, 2, 1; and 3 + 4 pixels leave 1, 1, 1, 2, 2. In RLE4 a byte holds two pixels, so 0x23
  // repeated for 7 is cut to 2, 3, 2, 3, 2.
  const std::vector<Case> cases = {
      {"RLE8",
       kBmpRle8,
       {7, 4, 0, 0,                                  // a run of 7 in a row of 5
        0, 7, 5, 4, 3, 2, 1, 0, 1, 0, 0, 0,          // 7 literal pixels (padded)
        3, 1, 4, 2, 0, 0, 0, 1},                     // 3 + 4 pixels
       {1, 1, 1, 2, 2, 5, 4, 3, 2, 1, 4, 4, 4, 4, 4}},
      {"RLE4",
       kBmpRle4,
       {7, 0x23, 0, 0,                               // alternating 2 and 3, 7 long
        0, 7, 0x12, 0x34, 0x51, 0x20, 0, 0,          // 7 literal pixels
        3, 0x11, 4, 0x00, 0, 0, 0, 1},
       {1, 1, 1, 0, 0, 1, 2, 3, 4, 5, 2, 3, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    const int bits = c.compression == kBmpRle8 ? 8 : 4;
    Bytes file = BmpIndexed(5, 3, bits, kPalette, kIndices, false, c.compression);
    // Two bytes of the offset are enough, as the headers and the table stay far below 65536 bytes.
    const std::uint32_t offBits = file[10] | (file[11] << 8);
    // Keeps the generated headers and colour table and replaces the run data after them.
    file.resize(offBits);
    file.insert(file.end(), c.rows.begin(), c.rows.end());
    // The file size and the image size must both match the new rows, or the picture could be
    // refused for a reason this test isn't about.
    PutU32(file, 2, (std::uint32_t)file.size());
    PutU32(file, 34, (std::uint32_t)c.rows.size());
    C_DibBmp pic;
    ASSERT_TRUE(pic.AttachFileImage(file.data(), file.size(), "cut.bmp")) << c.what;
    ExpectPixels(pic, c.idx, c.what);
  }
}

TEST_F(Bmp, PackedDibWithBitFieldsStartsItsRowsAfterTheMasks) {
  const Bytes packed = fixtures::PackedDib(fixtures::BmpDirect(5, 3, 16, Colours(kIndices), false, true));
  C_DibBmp pic;
  // Three 4-byte masks follow the 40-byte header, so the rows start at byte 52. A row is 5 x 2 =
  // 10 bytes padded to 12, the size of the masks: starting at byte 40 would show them as the
  // bottom row and shift the picture by one row.
  ASSERT_TRUE(pic.AttachPackedDIB(packed.data(), packed.size()));
  ExpectPixels(pic, kIndices, "bit fields");
  EXPECT_FALSE(pic.AttachPackedDIB(packed.data(), 30)) << "cut inside the header";
  EXPECT_FALSE(pic.AttachPackedDIB(nullptr, 0));
}

// Pictures above 8 bits read from a package: the package reader puts a colour
// table of the used-colour count (for 16 bits, 65536 entries when the count is 0)
// between the header and the rows. Pictures with the 108- and 124-byte information
// headers that image tools write keep them whole. The packed picture must show the
// same pixels as the loose file.
TEST_F(Bmp, PackagedPicturesAbove8BitsMatchTheLooseFile) {
  using namespace fixtures;
  // A 24-bit file that carries a two-entry colour table before its rows.
  Bytes withTable = BmpDirect(5, 3, 24, Colours(kIndices));
  // The rows of a 24-bit file normally start at 14 + 40 = 54. Two 4-byte entries push them to 62,
  // so the colour count, pixel offset and file size are all updated below. Pixels at this depth
  // don't use the table; it must be skipped, and its values occur nowhere in the picture.
  withTable.insert(withTable.begin() + 54, {1, 2, 3, 0, 4, 5, 6, 0});
  PutU32(withTable, 46, 2);
  PutU32(withTable, 10, 54 + 8);
  PutU32(withTable, 2, (std::uint32_t)withTable.size());
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"ui/p555.bmp", BmpDirect(5, 3, 16, Colours(kIndices))},
      {"ui/p565.bmp", BmpDirect(5, 3, 16, Colours(kIndices), false, true)},
      {"ui/p24t.bmp", withTable},
      {"ui/i8v5.bmp", WithInfoHeader(BmpIndexed(5, 3, 8, kPalette, kIndices), 124)},
      {"ui/rle8v5.bmp", WithInfoHeader(BmpIndexed(5, 3, 8, kPalette, kIndices, false, kBmpRle8), 124)},
      {"ui/rle4v4.bmp", WithInfoHeader(BmpIndexed(5, 3, 4, kPalette, kIndices, false, kBmpRle4), 108)},
      {"ui/i4v4.bmp", WithInfoHeader(BmpIndexed(5, 3, 4, kPalette, kIndices), 108)},
      {"ui/p565v5.bmp", WithInfoHeader(BmpDirect(5, 3, 16, Colours(kIndices), false, true), 124)},
      {"ui/p24v5.bmp", WithInfoHeader(BmpDirect(5, 3, 24, Colours(kIndices)), 124)},
  };
  pkgtest::GameFolder folder;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& c : cases) entries.emplace_back(c.name, std::string(c.file.begin(), c.file.end()));
  folder.Write("data/ui.zip", WritePackage(entries).bytes);
  CZipPackage package;
  ASSERT_TRUE(package.Open("data\\ui.zip"));
  for (const auto& c : cases) {
    C_DibBmp loose;
    // The loose file is checked first, so a later mismatch points to the package path and not to
    // the generated bitmap.
    ASSERT_TRUE(loose.AttachFileImage(c.file.data(), c.file.size(), c.name)) << c.name;
    ExpectPixels(loose, kIndices, c.name);

    std::string inner = c.name;
    // Entries are stored with forward slashes but requested with backslashes, and the reader has
    // to match the two.
    std::replace(inner.begin(), inner.end(), '/', '\\');
    std::vector<BYTE> dib;
    ASSERT_TRUE(package.LoadBitmap(inner.c_str(), dib)) << c.name;
    C_DibBmp packed;
    // The block LoadBitmap filled goes to the packed form of attach, so the table the reader
    // inserts has to agree with the row start that attach works out.
    ASSERT_TRUE(packed.AttachPackedDIB(dib.data(), dib.size())) << c.name;
    ExpectPixels(packed, kIndices, std::string(c.name) + " from the package");
    // A block that ends inside the header or table is refused.
    EXPECT_FALSE(packed.AttachPackedDIB(dib.data(), 60)) << c.name;
  }
  // An entry that ends inside its larger header is refused.
  Bytes cut = WithInfoHeader(BmpIndexed(5, 3, 8, kPalette, kIndices), 124);
  // The file header is whole, but 24 bytes of the 124-byte information header are missing.
  // LoadBitmap itself must refuse this, before any picture sees the data.
  cut.resize(14 + 100);
  folder.Write("data/cut.zip", WritePackage({{"cut/a.bmp", std::string(cut.begin(), cut.end())}}).bytes);
  CZipPackage cutPackage;
  ASSERT_TRUE(cutPackage.Open("data\\cut.zip"));
  std::vector<BYTE> dib;
  EXPECT_FALSE(cutPackage.LoadBitmap("cut\\a.bmp", dib));
}

TEST_F(Bmp, SeparateHeaderAndRows) {
  const Bytes file = fixtures::BmpIndexed(5, 3, 4, kPalette, kIndices);
  const std::size_t offBits = file[10] | (file[11] << 8);
  C_DibBmp pic;
  // The first part skips the 14-byte file header and runs up to the pixel offset, so it holds the
  // information header and the colour table; the rest of the file is the rows.
  ASSERT_TRUE(pic.AttachDIB(file.data() + 14, offBits - 14, file.data() + offBits, file.size() - offBits));
  ExpectPixels(pic, kIndices, "DIB");
  // Five 4-bit pixels take 3 bytes, padded to 4, so three rows need 12 bytes and 5 can't fill
  // them.
  EXPECT_FALSE(pic.AttachDIB(file.data() + 14, offBits - 14, file.data() + offBits, 5)) << "too few rows";
}

}  // namespace
