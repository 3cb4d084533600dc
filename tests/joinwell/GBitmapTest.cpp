// The registration program's bitmap class: BMP and set-file reading with damaged
// input, saving and archiving, conversions, the compositing rules with their key
// colour and placement errors, the key mask, drawing into a device context and
// text written into the image.
#include <gtest/gtest.h>

#include <cstdio>

#include "fixtures/BmpWriter.h"
#include "joinwell/GBitmap.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "support/TempDir.h"

namespace {

using fixtures::Bytes;

// Channels are either 0 or 255, so these colours pass through 5- and 6-bit channels unchanged and
// the same constants can be compared after a conversion to 16 bits.
constexpr COLORREF kBmRed = RGB(255, 0, 0), kBmBlue = RGB(0, 0, 255), kBmGreen = RGB(0, 255, 0);

// Built from the iterator range rather than a C string, so zero bytes inside the image stay in the
// result.
std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A 24-bit image of one colour, or of the given colours (top-down).
void Make24(CGBitmap& bm, int w, int h, const std::vector<COLORREF>& colours) {
  // ASSERT_TRUE needs a void function and returns from this helper only: if Attach fails the test
  // is marked failed, but the calling test still runs on with whatever the bitmap holds.
  ASSERT_TRUE(bm.Attach(fixtures::PackedDib(fixtures::BmpDirect(w, h, 24, colours))));
}
void Solid24(CGBitmap& bm, int w, int h, COLORREF c) { Make24(bm, w, h, std::vector<COLORREF>(w * h, c)); }

TEST(GBitmap, LoadsBmpFilesAndRefusesDamagedOnesWithTheirError) {
  testutil::TempDir dir;
  // A 24-bit file whose image-size field is 0: the size comes from its rows.
  const Bytes good = fixtures::BmpDirect(3, 2, 24, {kBmRed, kBmGreen, kBmBlue, kBmBlue, kBmGreen, kBmRed});
  Bytes zeroSize = good;
  // The offset is 14 bytes of file header plus 20 to the image-size field of the information
  // header.
  fixtures::PutU32(zeroSize, 14 + 20, 0);
  Bytes notBm = good;
  notBm[0] = 'X';
  Bytes hugeTable = fixtures::BmpIndexed(2, 2, 8, {kBmRed, kBmBlue}, {0, 1, 1, 0});
  // Offset 32 in the information header is the number of colours used. At 4 bytes an entry,
  // 0x40000000 entries make exactly 2^32 bytes, which would wrap to 0 in a 32-bit product and look
  // like a table that fits.
  fixtures::PutU32(hugeTable, 14 + 32, 0x40000000u);
  Bytes sizeTooSmall = good;
  // A row of 3 pixels takes 9 bytes, padded to 12, so the two rows need 24 and a stated size of 4
  // cannot hold them.
  fixtures::PutU32(sizeTooSmall, 14 + 20, 4);
  const Bytes core = fixtures::BmpIndexed(2, 2, 8, {kBmRed, kBmBlue}, {0, 1, 1, 0}, false, fixtures::kBmpRgb, true);
  // The cut cases stop at different depths: 4 bytes do not fill the 14-byte file header, 30 bytes
  // leave 16 of the 40 information header bytes, and dropping 3 bytes from the end removes no more
  // than the padding of the last stored row, which is still refused.
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    int error;
  } cases[] = {
      {"zero image size", Str(zeroSize), true, 0},
      {"core header", Str(core), false, CGBitmap::kUnsupported},
      {"not BM", Str(notBm), false, CGBitmap::kUnsupported},
      {"short file header", "BM\1\2", false, CGBitmap::kOpenFailed},
      {"short information header", Str(good).substr(0, 30), false, CGBitmap::kShortHeader},
      {"pixels cut short", Str(good).substr(0, good.size() - 3), false, CGBitmap::kShortHeader},
      {"colour table past the file", Str(hugeTable), false, CGBitmap::kShortHeader},
      {"image size under its rows", Str(sizeTooSmall), false, CGBitmap::kUnsupported},
  };
  for (const Case& c : cases) {
    dir.Write("p.bmp", c.bytes);
    // A new bitmap for every case, so that IsValid tells about this load and not about an image
    // left from the case before.
    CGBitmap bm;
    EXPECT_EQ(bm.LoadFile((dir / "p.bmp").c_str()), c.loads ? TRUE : FALSE) << c.name;
    // The error belongs to the class and not to one bitmap, so it has to be read before another
    // bitmap call can replace it.
    EXPECT_EQ(CGBitmap::GetLastError(), c.error) << c.name;
    EXPECT_EQ(bm.IsValid(), c.loads) << c.name;
  }
  CGBitmap bm;
  dir.Write("z.bmp", Str(zeroSize));
  ASSERT_TRUE(bm.LoadFile((dir / "z.bmp").c_str()));
  EXPECT_EQ(bm.Width(), 3);
  EXPECT_EQ(bm.Height(), 2);
  // The colours were given top-down as red, green, blue over blue, green, red. Rows read in the
  // wrong order would give blue here.
  EXPECT_EQ(bm.PixelColour(0, 0), kBmRed);
  EXPECT_EQ(bm.PixelColour(2, 1), kBmRed);
  EXPECT_EQ(bm.PixelColour(1, 1), kBmGreen);
  EXPECT_FALSE(bm.LoadFile((dir / "missing.bmp").c_str()));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kOpenFailed);
  EXPECT_FALSE(bm.LoadBitmapResource(101));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kNoResource);
}

TEST(GBitmap, SavesArchivesAndConverts) {
  testutil::TempDir dir;
  CGBitmap bm;
  ASSERT_TRUE(bm.Attach(fixtures::PackedDib(fixtures::BmpIndexed(3, 2, 8, {kBmRed, kBmBlue, kBmGreen}, {0, 1, 2, 2, 1, 0}))));
  ASSERT_TRUE(bm.SaveFile((dir / "s.bmp").c_str()));
  CGBitmap back;
  ASSERT_TRUE(back.LoadFile((dir / "s.bmp").c_str()));
  // Index 2 ends the top row and index 0 the bottom row, so these two pixels check the colour
  // table and the row order of the saved file together.
  EXPECT_EQ(back.PixelColour(2, 0), kBmGreen);
  EXPECT_EQ(back.PixelColour(2, 1), kBmRed);
  CGBitmap empty;
  EXPECT_FALSE(empty.SaveFile((dir / "e.bmp").c_str()));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kNothingToSave);

  // The archive: a byte count and the packed image; a count past the data is refused.
  CMemFile out;
  {
    CArchive ar(&out, CArchive::store);
    bm.Serialize(ar);
    // An empty bitmap is written too, and it must be read back in its place: the loads below
    // follow the order of the stores, since nothing in this plain form names the objects.
    empty.Serialize(ar);
    ar.Close();
  }
  CMemFile in(out.Bytes());
  CArchive ar(&in, CArchive::load);
  CGBitmap loaded, none;
  loaded.Serialize(ar);
  none.Serialize(ar);
  EXPECT_EQ(loaded.Block(), bm.Block());
  EXPECT_FALSE(none.IsValid());
  Bytes cut = out.Bytes();
  // Twenty bytes end inside the 40-byte information header, so the stored count promises more than
  // the archive can deliver.
  cut.resize(20);
  CMemFile shortIn(cut);
  CArchive shortAr(&shortIn, CArchive::load);
  EXPECT_THROW(loaded.Serialize(shortAr), CArchiveException);
  // The bitmap held a good image before this load. A failed load drops it, unlike a failed Create,
  // which keeps the old image.
  EXPECT_FALSE(loaded.IsValid());

  // Created by its class name from an archive that carries the class tag.
  const CRuntimeClass* cls = CRuntimeClass::Find("CGBitmap");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->m_wSchema, 1u);
  CMemFile tagged;
  {
    CArchive tagAr(&tagged, CArchive::store);
    // WriteObject puts the class tag ahead of the data, where the direct Serialize calls above
    // write the data alone. ReadObject needs that tag to create the object, so the two forms
    // cannot be mixed.
    tagAr.WriteObject(&bm);
    tagAr.Close();
  }
  CMemFile taggedIn(tagged.Bytes());
  CArchive tagIn(&taggedIn, CArchive::load);
  // ReadObject hands over a newly created object, which the caller has to delete.
  std::unique_ptr<CObject> made(tagIn.ReadObject(cls));
  ASSERT_NE(dynamic_cast<CGBitmap*>(made.get()), nullptr);
  EXPECT_EQ(static_cast<CGBitmap*>(made.get())->Block(), bm.Block());

  // Palette images expand through their table.
  ASSERT_TRUE(bm.To24Bit());
  EXPECT_EQ(bm.BitsPerPixel(), 24);
  EXPECT_EQ(bm.PixelColour(1, 0), kBmBlue);
  ASSERT_TRUE(bm.To16Bit());
  EXPECT_EQ(bm.BitsPerPixel(), 16);
  EXPECT_EQ(bm.PixelColour(0, 0), kBmRed);
  // Three 16-bit pixels take 6 bytes, padded to 8, for two rows. With the 40-byte header that
  // makes 56, so the colour table of the former 8-bit image is gone from the block.
  EXPECT_EQ(bm.ImageSize(), 40u + 2 * 8);
}

TEST(GBitmap, LoadsOneImageOfASetFileAndRefusesBadIndexesAndMarker) {
  const Bytes a = fixtures::PackedDib(fixtures::BmpDirect(2, 2, 24, std::vector<COLORREF>(4, kBmRed)));
  const Bytes b = fixtures::PackedDib(fixtures::BmpIndexed(3, 1, 4, {kBmBlue, kBmGreen}, {0, 1, 0}));
  const Bytes c = fixtures::PackedDib(fixtures::BmpDirect(1, 1, 24, {kBmGreen}));
  // Set 0 holds one image and set 1 holds three, all of different sizes or depths, so a wrong
  // index shows in the width or the colour.
  const Bytes file = fixtures::BitmapSetFile({{a}, {a, b, c}});
  CGBitmap bm;
  CMemFile f(file);
  ASSERT_TRUE(bm.LoadFromSet(f, 1, 2));
  EXPECT_EQ(bm.PixelColour(0, 0), kBmGreen);
  // The same file object is read again, now for an earlier image, so loading must not depend on
  // where the previous read stopped.
  ASSERT_TRUE(bm.LoadFromSet(f, 1, 1));
  EXPECT_EQ(bm.Width(), 3);
  EXPECT_EQ(bm.PixelColour(1, 0), kBmGreen);
  // These are one past the last set, a negative set, one past the last image of either set, and a
  // negative image.
  const std::pair<int, int> bad[] = {{2, 0}, {-1, 0}, {0, 1}, {1, 3}, {1, -1}};
  for (const auto& [set, image] : bad) EXPECT_FALSE(bm.LoadFromSet(f, set, image)) << set << "," << image;
  CMemFile marked(fixtures::BitmapSetFile({{a}}, 1));
  EXPECT_FALSE(bm.LoadFromSet(marked, 0, 0));
  // A set offset or an image that runs past the end of the file.
  Bytes farOffset = file;
  // This value lies 15 below the largest signed 32-bit number, so adding even a small header size
  // to it would overflow; a bounds check has to hold without that sum.
  fixtures::PutU32(farOffset, 8, 0x7FFFFFF0u);
  CMemFile far(farOffset);
  EXPECT_FALSE(bm.LoadFromSet(far, 1, 0));
  Bytes cut = file;
  cut.resize(cut.size() - 2);
  CMemFile shortFile(cut);
  EXPECT_FALSE(bm.LoadFromSet(shortFile, 1, 2));
  // The missing 2 bytes belong to the last image. The one before it still loads, so the length is
  // checked for the image asked for and not for the whole file.
  EXPECT_TRUE(bm.LoadFromSet(shortFile, 1, 1));
}

TEST(GBitmap, BlendRectCopiesAtFullAlphaKeepsAtZeroAndNeverCopiesTheKey) {
  CGBitmap src;
  Make24(src, 2, 2, {kBmGreen, kBmRed, kBmRed, kBmRed});
  // The key is given as a position in the source, and the colour found there is the one left out;
  // {-1, -1} means no key. With {0, 0} the key is green, so the red pixels are still copied.
  const POINT noKey{-1, -1}, keyAt{0, 0};
  struct Case {
    int alpha;
    POINT key;
    COLORREF atKey, atOther;
  } cases[] = {{255, noKey, kBmGreen, kBmRed}, {0, noKey, kBmBlue, kBmBlue}, {255, keyAt, kBmBlue, kBmRed}};
  for (const Case& c : cases) {
    CGBitmap dst;
    Solid24(dst, 4, 4, kBmBlue);
    // The 2 x 2 source lands on (1, 1) to (2, 2): the first check below sees source pixel (0, 0),
    // the second (1, 1), and the third a pixel outside the area.
    ASSERT_TRUE(dst.BlendRect(src, 1, 1, nullptr, c.key, c.alpha));
    EXPECT_EQ(dst.PixelColour(1, 1), c.atKey) << c.alpha;
    EXPECT_EQ(dst.PixelColour(2, 2), c.atOther) << c.alpha;
    EXPECT_EQ(dst.PixelColour(0, 0), kBmBlue);
  }
  CGBitmap dst;
  Solid24(dst, 4, 4, kBmBlue);
  EXPECT_FALSE(dst.BlendRect(src, -1, 0, nullptr, noKey, 255));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kRectNotInside) << "left of the destination";
  // Column 4 is the first one past a width of 4, so nothing would overlap. A negative start is
  // reported with a different error even though part of the source would overlap.
  EXPECT_FALSE(dst.BlendRect(src, 4, 0, nullptr, noKey, 255));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kOutside);
  const RECT past{1, 1, 3, 3};
  EXPECT_FALSE(dst.BlendRect(src, 0, 0, &past, noKey, 255));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kRectNotInside) << "a source rectangle past the source";
  // Cut at the destination's edge: only what lies inside is written.
  ASSERT_TRUE(dst.BlendRect(src, 3, 3, nullptr, noKey, 255));
  EXPECT_EQ(dst.PixelColour(3, 3), kBmGreen);
  CGBitmap none;
  EXPECT_FALSE(dst.BlendRect(none, 0, 0, nullptr, noKey, 255));
}

TEST(GBitmap, MixingIntoTheOutputByLevelMaskAndKey) {
  CGBitmap back, fore;
  Solid24(back, 4, 4, kBmBlue);
  Make24(fore, 2, 1, {kBmRed, kBmGreen});
  const POINT noKey{-1, -1};
  // Level 31 gives the foreground, 0 the background; a key pixel the background.
  struct Case {
    int level;
    POINT key;
    COLORREF first, second;
  } cases[] = {{31, noKey, kBmRed, kBmGreen}, {0, noKey, kBmBlue, kBmBlue}, {31, POINT{1, 0}, kBmRed, kBmBlue}};
  for (const Case& c : cases) {
    CGBitmap out;
    // The output starts empty, and Mix16 gives it 16 bits and the foreground's size of 2 x 1, not
    // the size of the background.
    ASSERT_TRUE(out.Mix16(back, fore, 1, 2, c.key, c.level)) << c.level;
    EXPECT_EQ(out.BitsPerPixel(), 16);
    EXPECT_EQ(out.Width(), 2);
    EXPECT_EQ(out.PixelColour(0, 0), c.first) << c.level;
    EXPECT_EQ(out.PixelColour(1, 0), c.second) << c.level;
  }
  CGBitmap half;
  ASSERT_TRUE(half.Mix16(back, fore, 0, 0, noKey, 16));
  // A 5-bit channel v widens to 8 bits as (v << 3) | (v >> 2): 16 gives 128 + 4 = 132 and 15 gives
  // 120 + 3 = 123.
  EXPECT_EQ(half.PixelColour(0, 0), RGB(132, 0, 123)) << "the blend table's channels (16 of 31 red, 15 of 31 blue)";
  // Levels run from 0 to 31, so 32 is the first one refused.
  EXPECT_FALSE(half.Mix16(back, fore, 0, 0, noKey, 32));

  // Mix16 left its inputs in 16 bits, which the 24-bit operations do not take.
  CGBitmap mixed;
  EXPECT_EQ(back.BitsPerPixel(), 16);
  EXPECT_FALSE(mixed.MixConstant(back, fore, 0, 0, noKey, 255));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kUnsupported);
  // Both inputs are rebuilt because they must be 24-bit again for the calls that follow.
  Solid24(back, 4, 4, kBmBlue);
  Make24(fore, 2, 1, {kBmRed, kBmGreen});
  ASSERT_TRUE(mixed.MixConstant(back, fore, 0, 0, noKey, 255));
  EXPECT_EQ(mixed.BitsPerPixel(), 24);
  EXPECT_EQ(mixed.PixelColour(1, 0), kBmGreen);
  // A mask of 255 takes the foreground without a key; with one, the background.
  CGBitmap mask;
  Solid24(mask, 2, 1, RGB(255, 255, 255));
  CGBitmap masked, keyed;
  ASSERT_TRUE(masked.MixMasked(back, fore, 0, 0, noKey, mask));
  EXPECT_EQ(masked.PixelColour(0, 0), kBmRed);
  ASSERT_TRUE(keyed.MixMasked(back, fore, 0, 0, POINT{1, 0}, mask));
  EXPECT_EQ(keyed.PixelColour(0, 0), kBmBlue);
  EXPECT_EQ(keyed.PixelColour(1, 0), kBmBlue);
  // The output must hold the area.
  CGBitmap tiny;
  Solid24(tiny, 1, 1, kBmBlue);
  // An output that already holds an image is not enlarged: 1 x 1 cannot take the 2 x 1 area, while
  // the empty outputs above were created to fit.
  EXPECT_FALSE(tiny.MixConstant(back, fore, 0, 0, noKey, 255));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kRectNotInside);

  // Blending through a mask into this bitmap at a place.
  CGBitmap dst;
  Solid24(dst, 4, 4, kBmBlue);
  ASSERT_TRUE(dst.BlendMasked(fore, mask, 2, 3, noKey, nullptr));
  EXPECT_EQ(dst.PixelColour(2, 3), kBmRed);
  EXPECT_EQ(dst.PixelColour(3, 3), kBmGreen);
}

TEST(GBitmap, KeyMaskFollowsTheStoredRowsAndRefusesFourBits) {
  CGBitmap bm;
  Make24(bm, 2, 2, {kBmRed, kBmGreen, kBmGreen, kBmGreen});
  // The mask has one byte per pixel without row padding, 0 for the key colour and 1 for the rest.
  // The one red pixel, at the top left, gets index (2 - 1) * 2 + 0 = 2.
  std::unique_ptr<BYTE[]> mask = bm.MakeKeyMask(POINT{1, 0});
  ASSERT_TRUE(mask);
  const BYTE expected[] = {0, 0, 1, 0};  // bottom row first
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mask[i], expected[i]) << i;
  EXPECT_FALSE(bm.MakeKeyMask(POINT{2, 0}));
  CGBitmap four;
  ASSERT_TRUE(four.Attach(fixtures::PackedDib(fixtures::BmpIndexed(2, 2, 4, {kBmRed, kBmBlue}, {0, 1, 1, 0}))));
  EXPECT_FALSE(four.MakeKeyMask(POINT{0, 0}));
  EXPECT_FALSE(four.Create(0, 5, 24));
  EXPECT_TRUE(four.IsValid()) << "a failed create keeps the image";
}

TEST(GBitmap, DrawsIntoADeviceContextPlainStretchedAndKeyed) {
  std::vector<std::uint16_t> pixels(8 * 4, 0);
  // A row of 8 pixels at 2 bytes each gives the 16. The context draws straight into the vector,
  // which therefore must not be resized or destroyed while the context is in use.
  plat::PixelView view{pixels.data(), 16, 8, 4, RECT{0, 0, 8, 4}, false};
  HDC dc = plat::CreatePixelDC(view);
  const auto at = [&](int x, int y) { return pixels[y * 8 + x]; };
  CGBitmap bm;
  Make24(bm, 2, 2, {kBmRed, kBmGreen, kBmBlue, kBmGreen});
  ASSERT_TRUE(bm.Draw(dc, nullptr, nullptr));
  EXPECT_EQ(at(0, 0), plat::ColorTo565(kBmRed));
  EXPECT_EQ(at(0, 1), plat::ColorTo565(kBmBlue));
  // The source point counts from the bottom: (0, 1) is the top row.
  const RECT one{5, 0, 6, 1};
  const POINT top{0, 1};
  ASSERT_TRUE(bm.Draw(dc, &one, &top));
  EXPECT_EQ(at(5, 0), plat::ColorTo565(kBmRed));
  const POINT bottomRow{0, 1};
  // The same point (0, 1) that chose the top row for Draw is counted from the top here, so it
  // chooses the second row and gives blue instead of red.
  ASSERT_TRUE(bm.DrawTopDown(dc, RECT{6, 0, 7, 1}, bottomRow));
  EXPECT_EQ(at(6, 0), plat::ColorTo565(kBmBlue));
  // The plain Draw left green at (1, 0); without clearing, a skipped key pixel could not be told
  // from one that was drawn.
  std::fill(pixels.begin(), pixels.end(), 0);
  ASSERT_TRUE(bm.DrawTransparent(dc, POINT{1, 0}, nullptr, nullptr));
  EXPECT_EQ(at(1, 0), 0) << "the key colour is not drawn";
  EXPECT_EQ(at(0, 1), plat::ColorTo565(kBmBlue));
  EXPECT_FALSE(bm.DrawTransparent(dc, POINT{2, 0}, nullptr, nullptr));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kOutside);
  // Stretched to four times its size, and cut at the context's edge.
  const RECT big{4, 0, 12, 8};
  ASSERT_TRUE(bm.StretchDraw(dc, &big, nullptr));
  // The 8 x 8 target turns each source pixel into a 4 x 4 block. The context shows columns 4 to 7
  // and rows 0 to 3 of it, which is exactly the red block.
  EXPECT_EQ(at(4, 0), plat::ColorTo565(kBmRed));
  EXPECT_EQ(at(7, 1), plat::ColorTo565(kBmRed));
  EXPECT_EQ(at(5, 3), plat::ColorTo565(kBmRed));
  const RECT outside{5, 5, 6, 6};
  EXPECT_FALSE(bm.StretchDraw(dc, &big, &outside));
  EXPECT_EQ(CGBitmap::GetLastError(), CGBitmap::kOutside);
  // A stretch needs a target rectangle, whereas Draw accepts null and places the image at the
  // origin.
  EXPECT_FALSE(bm.StretchDraw(dc, nullptr, nullptr));
  // Capture reads the context back.
  CGBitmap shot;
  ASSERT_TRUE(shot.Capture(dc, RECT{0, 1, 2, 2}));
  EXPECT_EQ(shot.Width(), 2);
  // This is context pixel (0, 1), blue since the keyed draw; the stretched image began at column 4
  // and left it alone.
  EXPECT_EQ(shot.PixelColour(0, 0), RGB(0, 0, 255));
  // Stretched far past the context.
  const RECT huge{-2000000000, -2000000000, 2000000000, 2000000000};
  // The sides are 4,000,000,000 long, more than a signed 32-bit number holds, so the scaling needs
  // wider arithmetic. Context pixel (0, 0) lies 2,000,000,000 in, which maps to source column and
  // row 2,000,000,000 * 2 / 4,000,000,000 = 1.
  ASSERT_TRUE(bm.StretchDraw(dc, &huge, nullptr)) << "walks only what the context shows";
  EXPECT_EQ(at(0, 0), plat::ColorTo565(kBmGreen)) << "the context lies at the middle: the image's lower right quarter";
  DeleteDC(dc);
}

TEST(GBitmap, PutTextWritesInkInTheTextColourOnlyInsideTheImage) {
  LOGFONTA font{};
  font.lfHeight = 12;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Arial");
  for (int bits : {8, 16, 24}) {
    CGBitmap bm;
    ASSERT_TRUE(bm.Create(20, 14, bits));
    const RECT clipPast{-50, -50, 500, 500};
    // Both the clip rectangle and the bottom of the text rectangle, 40 against a height of 14,
    // reach past the image, so the writing has to be limited to the bitmap as well.
    ASSERT_TRUE(bm.PutText("WW WW WW", RECT{2, 1, 18, 40}, font, kBmRed, &clipPast, TRUE, kBmBlue, 3, 4)) << bits;
    int ink = 0, back = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 20; ++x) {
        const COLORREF c = bm.PixelColour(x, y);
        if (c != 0) ++ink;
        if (c == kBmBlue) ++back;
      }
    if (bits == 8) {
      // The pixels start after the 40-byte header and 256 table entries of 4 bytes. Stored row 13
      // is the top row of the image, so this is pixel (0, 0), left of the text that starts at
      // column 2.
      EXPECT_EQ(bm.Block()[40 + 4 * 256 + 13 * 20 + 0], 0) << "transparent: background left";
      continue;  // the table is all black: indices are checked below
    }
    EXPECT_GT(ink, 0) << bits;
    EXPECT_EQ(back, 0) << bits;
    EXPECT_EQ(bm.PixelColour(0, 0), 0u) << "left of the text";
  }
  CGBitmap bm;
  ASSERT_TRUE(bm.Create(20, 14, 8));
  // In an 8-bit image the text is written as index 3 and, since FALSE asks for a filled
  // background, the area behind it as index 4; the two colours do not show in the indices.
  ASSERT_TRUE(bm.PutText("W", RECT{0, 0, 20, 14}, font, kBmRed, nullptr, FALSE, kBmBlue, 3, 4));
  int threes = 0, fours = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 20; ++x) {
      // Rows are stored bottom up, hence 13 - y, and 20 one-byte pixels are already a multiple of
      // 4, so no padding enters the row length.
      const BYTE v = bm.Block()[40 + 4 * 256 + std::size_t(13 - y) * 20 + x];
      threes += v == 3;
      fours += v == 4;
    }
  EXPECT_GT(threes, 0);
  EXPECT_GT(fours, 0);
}

}  // namespace
