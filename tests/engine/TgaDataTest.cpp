// The TGL frame store: the alpha-run blends bit for bit, reading and writing,
// building from TGA pictures, mirroring, flipping, colour layouts, bitmaps, and
// files whose sizes, counts and offsets lie.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "engine/AlphaRun.h"
#include "engine/DibHeader.h"
#include "engine/TgaData.h"
#include "fixtures/FrameFileWriter.h"
#include "platform/Archive.h"

using fixtures::ArgbPicture;
using fixtures::Bytes;
using fixtures::Rgb565;

namespace {

std::string TgaText(const Bytes& b) { return std::string(b.begin(), b.end()); }

BOOL LoadBytes(CTgaData& store, const Bytes& bytes, BOOL b565 = TRUE) {
  std::istringstream in(TgaText(bytes));
  return store.LoadFromStream(in, b565);
}

Bytes Saved(CTgaData& store) {
  std::ostringstream out;
  EXPECT_TRUE(store.SaveToStream(out));
  const std::string s = out.str();
  return Bytes(s.begin(), s.end());
}

// Two frames of 6 by 3: soft edges, a hole and a frame of one pixel.
std::vector<ArgbPicture> Pictures() {
  ArgbPicture a = ArgbPicture::Filled(6, 3, 0);
  a.At(1, 0) = 0x80FF0000;
  a.At(2, 0) = 0xFF00FF00;
  a.At(3, 0) = 0xFF0000FF;
  a.At(0, 1) = 0xFFFFFFFF;
  a.At(5, 1) = 0x40102030;
  a.At(0, 2) = 0xFF808080;
  for (int x = 2; x < 6; ++x) a.At(x, 2) = 0xC0204060 + x;
  ArgbPicture b = ArgbPicture::Filled(4, 2, 0);
  b.At(3, 0) = 0xFFABCDEF;
  return {a, b};
}

// A file of one frame: a run of 4 pixels on row 1 and a run of 2 on row 0.
fixtures::TglFile SmallFile() {
  fixtures::TglFile f;
  f.width = 8;
  f.height = 2;
  fixtures::TglRun low{1, 1, {0xF800, 0x07E0, 0x001F, 0xFFFF}, {255, 128, 64, 0}, {}};
  fixtures::TglRun high{5, 0, {0x0010, 0x8410}, {255, 255}, {}};
  f.frames.push_back({{low, high}});
  return f;
}

}  // namespace

TEST(AlphaRun, EachBlendGivesExactPixels) {
  struct Case {
    const char* what;
    BOOL b565;
    int mode;  // 0 plain, 1 level, 2 grey, 3 tint
    WORD dst, src;
    BYTE alpha;
    int level;
    COLORREF tint;
    WORD expected;
  };
  const Case cases[] = {
      {"half red over grey", TRUE, 0, 0x8410, 0xF800, 128, 0, 0, 0xB9E7},
      {"opaque white comes out one step darker", TRUE, 0, 0x0000, 0xFFFF, 255, 0, 0, 0xF7DE},
      {"opacity 0 still darkens one step", TRUE, 0, 0x8410, 0xFFFF, 0, 0, 0, 0x7BEF},
      {"5-5-5 half red", FALSE, 0, 0x4210, 0x7C00, 128, 0, 0, 23783},
      {"level halves the opacity", TRUE, 1, 0x0000, 0xFFFF, 255, 128, 0, 0x7BEF},
      {"level 255", TRUE, 1, 0x0000, 0xFFFF, 255, 255, 0, 0xF7DE},
      {"grey of red", TRUE, 2, 0x0000, 0xF800, 255, 0, 0, 16936},
      {"grey in 5-5-5", FALSE, 2, 0x0000, 0x7C00, 255, 0, 0, (8 << 10) | (8 << 5) | 8},
      {"blue tinted half toward red", TRUE, 3, 0x0000, 0x001F, 255, 128, RGB(255, 0, 0), 28686},
            // Level 0 still takes each channel to 255/256 of itself, and green through five bits.
      {"tint level 0", TRUE, 3, 0x0000, 0x07E0, 255, 0, RGB(255, 255, 255), (59 << 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards on both sides; the colours start at an odd address, as they may in a file.
    WORD dst[7] = {0x1234, c.dst, c.dst, c.dst, c.dst, c.dst, 0x4321};
    BYTE colours[11] = {0};
    BYTE alpha[5];
    for (int i = 0; i < 5; ++i) {
      colours[1 + 2 * i] = static_cast<BYTE>(c.src);
      colours[2 + 2 * i] = static_cast<BYTE>(c.src >> 8);
      alpha[i] = c.alpha;
    }
    switch (c.mode) {
      case 0: BlendAlphaRun(dst + 1, colours + 1, alpha, 5, c.b565); break;
      case 1: BlendAlphaRunLevel(dst + 1, colours + 1, alpha, 5, c.level, c.b565); break;
      case 2: BlendAlphaRunGrey(dst + 1, colours + 1, alpha, 5, c.b565); break;
      default: BlendAlphaRunTint(dst + 1, colours + 1, alpha, 5, c.tint, c.level, c.b565); break;
    }
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(dst[i], c.expected) << "pixel " << i;
    EXPECT_EQ(dst[0], 0x1234);
    EXPECT_EQ(dst[6], 0x4321);
  }

  BYTE d32[8] = {0, 0, 0, 99, 7, 7, 7, 7};
  const BYTE s32[4] = {200, 100, 50, 128};
  BlendAlphaRun32(d32, s32, 1);
  EXPECT_EQ(std::vector<BYTE>(d32, d32 + 8), (std::vector<BYTE>{100, 50, 25, 0, 7, 7, 7, 7}));
}

TEST(TgaData, FilesRoundTripThroughEveryReaderAndWriter) {
  const Bytes file = fixtures::Tgl(fixtures::TglFromPictures(Pictures()));
  CTgaData store;
  ASSERT_TRUE(LoadBytes(store, file));
  EXPECT_EQ(store.GetFrameCount(), 2);
  EXPECT_EQ(store.GetWidth(), 6);
  EXPECT_EQ(store.GetHeight(), 3);
  EXPECT_EQ(store.GetFrameDelay(), 100);
  EXPECT_TRUE(store.Is565());
  EXPECT_EQ(Saved(store), file);
  EXPECT_EQ(store.GetPackedSize(), file.size());

  pkgtest::GameFolder folder;
  folder.Write("anim/a.tgl", file);
  CTgaData fromDisk;
  ASSERT_TRUE(fromDisk.LoadFile("anim\\A.TGL", TRUE));
  EXPECT_EQ(Saved(fromDisk), file);
  ASSERT_TRUE(fromDisk.SaveFile("anim\\copy.tgl"));
  EXPECT_EQ(folder.Read("anim/copy.tgl"), TgaText(file));
  EXPECT_FALSE(fromDisk.LoadFile("a.tg", TRUE));  // four characters or fewer
  EXPECT_FALSE(fromDisk.LoadFile("anim\\missing.tgl", TRUE));

  // A package's file is positioned at the entry; only the entry's bytes are taken.
  Bytes package = {'x', 'y', 'z'};
  package.insert(package.end(), file.begin(), file.end());
  package.push_back('!');
  CMemFile positioned(package);
  positioned.Seek(3, CFile::begin);
  CTgaData fromPackage;
  ASSERT_TRUE(fromPackage.LoadFromPackage(&positioned, TRUE));
  EXPECT_EQ(positioned.GetPosition(), 3 + file.size());
  CMemFile out;
  ASSERT_TRUE(fromPackage.SaveToFileObject(out));
  EXPECT_EQ(out.Bytes(), file);

  // The handle reader keeps the stored layout; the others convert.
  CMemFile handle(file);
  CTgaData kept;
  ASSERT_TRUE(kept.LoadFromHandle(&handle));
  EXPECT_TRUE(kept.Is565());
  CTgaData converted;
  ASSERT_TRUE(LoadBytes(converted, file, FALSE));
  EXPECT_FALSE(converted.Is565());
  EXPECT_NE(Saved(converted), file);
}

TEST(TgaData, ColourLayoutsConvertOnceAndBack) {
  const Bytes file = fixtures::Tgl(SmallFile());
  CTgaData store;
  ASSERT_TRUE(LoadBytes(store, file, FALSE));
  const CRunFrames& f = store.Frames();
  const DWORD run = f.Runs(0)[0];
  auto colour = [&](DWORD r, int i) {
    const BYTE* c = store.RunColours(r) + 2 * i;
    return static_cast<WORD>(c[0] | (c[1] << 8));
  };
  EXPECT_EQ(colour(run, 0), 0x7C00);  // red
  EXPECT_EQ(colour(run, 1), 0x03E0);  // green
  EXPECT_EQ(colour(run, 3), 0x7FFF);
  EXPECT_EQ(colour(f.Runs(0)[1], 0), 0x0010);
  store.ConvertFormat(FALSE);  // already 5-5-5: nothing
  EXPECT_EQ(colour(run, 0), 0x7C00);
  store.ConvertFormat(TRUE);
  EXPECT_EQ(colour(run, 0), 0xF800);
  EXPECT_EQ(colour(run, 3), 0xFFFF);
  // Back in 5-6-5 the lowest green bit repeats the highest blue bit.
  EXPECT_EQ(colour(run, 1), 0x07C0);
  EXPECT_EQ(colour(f.Runs(0)[1], 0), 0x0030);
  EXPECT_EQ(colour(f.Runs(0)[1], 1), 0x8430);

  fixtures::TglFile layout555 = SmallFile();
  layout555.b565 = false;
  CTgaData other;
  ASSERT_TRUE(LoadBytes(other, fixtures::Tgl(layout555), FALSE));
  EXPECT_EQ(Saved(other), fixtures::Tgl(layout555));  // already the layout asked for
}

TEST(TgaData, TgaPicturesBecomeTheRunsTheGameCuts) {
  pkgtest::GameFolder folder;
  const auto pics = Pictures();
  folder.Write("a.tga", fixtures::Tga(pics[0]));
  folder.Write("b.tga", fixtures::Tga(pics[1], {.rle = true}));
  folder.Write("c.tga", fixtures::Tga(pics[0], {.rle = true, .rleAcrossRows = true, .id = "made in code"}));
  const Bytes expected = fixtures::Tgl(fixtures::TglFromPictures(pics));
  const Bytes expected200 = fixtures::Tgl(fixtures::TglFromPictures(pics, 200));

  CTgaData store;
  ASSERT_TRUE(store.CreateFromTgaFiles({"a.tga", "b.tga"}, TGL_KIND_565));
  EXPECT_EQ(Saved(store), expected);
  // Packets that run on into the next row give the same runs.
  ASSERT_TRUE(store.CreateFromTgaFiles({"c.tga", "b.tga"}, TGL_KIND_565));
  EXPECT_EQ(Saved(store), expected);
  ASSERT_TRUE(store.CreateFromTgaFiles({"a.tga", "b.tga"}, TGL_KIND_BGRA));
  EXPECT_EQ(Saved(store), expected200);
  const char list[] = "ignored\0a.tga\0b.tga\0";
  ASSERT_TRUE(store.CreateFromTgaList(list, TGL_KIND_565));
  EXPECT_EQ(Saved(store), expected);

  // A picture without a visible pixel: an empty run table, the bounds unchanged.
  folder.Write("clear.tga", fixtures::Tga(ArgbPicture::Filled(9, 9, 0x00FFFFFF)));
  ASSERT_TRUE(store.CreateFromTgaFiles({"b.tga", "clear.tga"}, TGL_KIND_565));
  EXPECT_EQ(store.GetWidth(), 9);
  EXPECT_TRUE(store.Frames().Runs(1).empty());
  EXPECT_EQ(store.GetBounds().left, 3);
  EXPECT_EQ(store.GetBounds().right, 4);

  // Refused pictures fail the whole build.
  folder.Write("top.tga", fixtures::Tga(pics[1], {.topOrigin = true}));
  folder.Write("rgb.tga", fixtures::Tga(pics[1], {.bits = 24}));
  Bytes cut = fixtures::Tga(pics[0]);
  cut.resize(cut.size() - 1);
  folder.Write("cut.tga", cut);
  for (const char* bad : {"top.tga", "rgb.tga", "cut.tga", "missing.tga"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(store.CreateFromTgaFiles({"a.tga", bad}, TGL_KIND_565));
    EXPECT_FALSE(store.IsLoaded());
    std::ostringstream out;
    EXPECT_FALSE(store.SaveToStream(out));
  }
}

TEST(TgaData, MirrorAndFlipMoveRunsAndTwiceRestore) {
  const Bytes file = fixtures::Tgl(SmallFile());
  CTgaData store;
  ASSERT_TRUE(LoadBytes(store, file));
  const CRunFrames& f = store.Frames();
  store.MirrorX();
  const DWORD low = f.Runs(0)[0];
  EXPECT_EQ(f.RunX(low), 8 - 4 - 1);
  EXPECT_EQ(store.RunColours(low)[0] | (store.RunColours(low)[1] << 8), 0xFFFF);  // reversed
  EXPECT_EQ(store.RunAlpha(low)[0], 0);
  EXPECT_EQ(store.RunAlpha(low)[3], 255);
  EXPECT_EQ(store.GetBounds().left, 8 - 7);
  EXPECT_EQ(store.GetBounds().right, 8 - 1);
  store.MirrorX();
  EXPECT_EQ(Saved(store), file);

  store.FlipY();
  EXPECT_EQ(f.RunY(low), 0);
  EXPECT_EQ(f.RunY(f.Runs(0)[1]), 1);
  store.FlipY();
  EXPECT_EQ(Saved(store), file);

  CTgaData empty;
  empty.MirrorX();  // nothing to do without a block
  empty.FlipY();
  EXPECT_EQ(empty.GetFrameCount(), 0);
}

TEST(TgaData, FramesBecomeBitmaps) {
  CTgaData store;
  ASSERT_TRUE(LoadBytes(store, fixtures::Tgl(SmallFile())));
  std::vector<BYTE> header, bits;
  ASSERT_TRUE(store.GetFrameDIB(0, header, bits, TRUE, 0));
  DibHeader h;
  ASSERT_TRUE(DibHeader::Read(header.data(), header.size(), h));
  EXPECT_EQ(h.width, 8);
  EXPECT_EQ(h.height, 2);
  EXPECT_EQ(h.bitCount, 16);
  ASSERT_EQ(bits.size(), 16u * 2);
  auto px = [&](int x, int y) {  // bottom-up rows
    const BYTE* p = bits.data() + 16 * (1 - y) + 2 * x;
    return static_cast<WORD>(p[0] | (p[1] << 8));
  };
  EXPECT_EQ(px(0, 0), 0);  // cleared background
  EXPECT_EQ(px(1, 1), 0xF000);  // opaque red blended over black: one step darker
  EXPECT_EQ(px(5, 0), (16 * 255) >> 8);

  // A background colour in the store's layout; asked for 5-5-5 every pixel converts.
  ASSERT_TRUE(store.GetFrameDIB(0, header, bits, FALSE, RGB(0, 0, 255)));
  EXPECT_EQ(px(0, 0), 0x001F);
  EXPECT_EQ(px(1, 1), Layout565To555(0xF000));
  EXPECT_FALSE(store.GetFrameDIB(1, header, bits, TRUE, 0));
  EXPECT_FALSE(store.GetFrameDIB(-1, header, bits, TRUE, 0));

  // Kind 200: 32-bit pixels on the background with red and blue exchanged.
  CTgaData wide;
  ASSERT_TRUE(LoadBytes(wide, fixtures::Tgl(fixtures::TglFromPictures({Pictures()[1]}, 200))));
  ASSERT_TRUE(wide.GetFrameDIB(0, header, bits, TRUE, RGB(1, 2, 3)));
  DibHeader::Read(header.data(), header.size(), h);
  EXPECT_EQ(h.bitCount, 32);
  EXPECT_EQ(std::vector<BYTE>(bits.begin(), bits.begin() + 4), (std::vector<BYTE>{3, 2, 1, 0}));
  // Pixel (3, 0) of the picture is the top row: the last stored row.
  EXPECT_EQ(std::vector<BYTE>(bits.begin() + 16 + 12, bits.begin() + 16 + 16),
            (std::vector<BYTE>{(0xEF * 255 + 3 * 0) >> 8, (0xCD * 255 + 2 * 0) >> 8, (0xAB * 255 + 1 * 0) >> 8, 0}));
}

TEST(TgaData, FramesAreDrawnOnBitmaps) {
  CTgaData store;
  ASSERT_TRUE(LoadBytes(store, fixtures::Tgl(SmallFile())));
  // An 8-bit bitmap of 10 by 4 with two grey palette entries becomes 16-bit.
  DibHeader h;
  h.width = 10;
  h.height = 4;
  h.bitCount = 8;
  h.clrUsed = 2;
  std::vector<BYTE> header = h.Bytes();
  const BYTE palette[8] = {0, 0, 0, 0, 0x40, 0x80, 0xC0, 0};
  header.insert(header.end(), palette, palette + 8);
  std::vector<BYTE> bits(DibStride(10, 8) * 4, 1);
  ASSERT_TRUE(store.DrawFrameOnDIB(0, header, bits, 2, 1));
  DibHeader::Read(header.data(), header.size(), h);
  EXPECT_EQ(h.bitCount, 16);
  ASSERT_EQ(bits.size(), DibStride(10, 16) * 4);
  auto px = [&](int x, int y) {
    const BYTE* p = bits.data() + DibStride(10, 16) * (3 - y) + 2 * x;
    return static_cast<WORD>(p[0] | (p[1] << 8));
  };
  // The palette colour (R 0xC0, G 0x80, B 0x40) as 5-6-5, then all turned to 5-5-5.
  const WORD back = Layout565To555((0xC0 >> 3) << 11 | (0x80 >> 2) << 5 | (0x40 >> 3));
  EXPECT_EQ(px(0, 0), back);
  // Frame row 1 lands on bitmap row 1 + 1; its first pixel, opaque red, at column 2 + 1.
  EXPECT_EQ(px(3, 2), Layout565To555(0xF000));

  std::vector<BYTE> small = DibHeader{9, 4, 16}.Bytes(), smallBits(DibStride(9, 16) * 4);
  EXPECT_FALSE(store.DrawFrameOnDIB(0, small, smallBits, 2, 0));  // too narrow for x + width
  std::vector<BYTE> deep = DibHeader{10, 4, 24}.Bytes(), deepBits(DibStride(10, 24) * 4);
  EXPECT_FALSE(store.DrawFrameOnDIB(0, deep, deepBits, 0, 0));  // another pixel size
  std::vector<BYTE> ok = DibHeader{10, 4, 16}.Bytes(), shortBits(5);
  EXPECT_FALSE(store.DrawFrameOnDIB(0, ok, shortBits, 0, 0));  // rows the buffer does not hold
  EXPECT_FALSE(store.DrawFrameOnDIB(0, ok, bits, -1, 0));
}

TEST(TgaData, LyingFilesAreRefusedWhole) {
  const fixtures::RunFileImage img = fixtures::WriteTgl(SmallFile());
  const std::size_t run0 = img.runAt[0][0], table = img.tableAt[0], frames = img.frameTableAt;
  struct Damage {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    bool word16 = false;
  };
  const Damage damages[] = {
      {"magic", 0, 0x004C4754 ^ 0x20},
      {"size past the end", 8, static_cast<std::uint32_t>(img.bytes.size() + 1)},
      {"size below the header", 8, 20},
      {"frame count past the file", 20, 0x40000000},
      {"width too large", 12, 0x8000},
      {"run table outside", frames, static_cast<std::uint32_t>(img.bytes.size())},
      {"run table in the header", frames, 8},
      {"run count past the tables", table, 1000},
      {"run offset outside", table + 4, 0xFFFFFFF0},
      {"run of no pixels", run0 + 4, 0},
      {"runs sharing bytes", run0 + 4, 5},  // the first run then reaches into the second
      {"run past the frame's width", run0 + 4, 8},
      {"run past the end", run0 + 4, 0x7FFFFFFF},
      {"run left of the frame", run0, 0xFFFF, true},
      {"run below the frame", run0 + 2, 2, true},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes bad = img.bytes;
    if (d.word16)
      fixtures::PutU16(bad, d.at, static_cast<std::uint16_t>(d.value));
    else
      fixtures::PutU32(bad, d.at, d.value);
    CTgaData store;
    EXPECT_FALSE(LoadBytes(store, bad));
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_EQ(store.GetFrameCount(), 0);
    CMemFile file(bad);
    EXPECT_FALSE(store.LoadFromPackage(&file, TRUE));
  }
  // Cut anywhere, a file is refused by every reader.
  for (std::size_t n : {std::size_t{0}, std::size_t{10}, std::size_t{56}, img.bytes.size() - 1}) {
    const Bytes cut(img.bytes.begin(), img.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    CTgaData store;
    EXPECT_FALSE(LoadBytes(store, cut)) << n;
    CMemFile file(cut);
    EXPECT_FALSE(store.LoadFromPackage(&file, TRUE)) << n;
  }
  // A frame count of 0 is a store of no frames.
  fixtures::TglFile none;
  CTgaData store;
  EXPECT_TRUE(LoadBytes(store, fixtures::Tgl(none)));
  EXPECT_EQ(store.GetFrameCount(), 0);
}
