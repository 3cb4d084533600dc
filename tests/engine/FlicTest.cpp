// The FLIC reader: FLC and FLI files from the writers decode to the pictures they
// were made from, every chunk kind does what the format says, writes are clipped
// to the picture, and files that lie are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DibBmp.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "fixtures/FlicWriter.h"
#include "platform/Archive.h"
#include "platform/System.h"
#include "support/TempDir.h"
#include "engine/Flic.h"

using fixtures::Bytes;
using fixtures::FlicChunk;
using fixtures::FlicFile;
using Pixels = std::vector<std::uint8_t>;

namespace {

// The index of picture pixel (x, y), row 0 at the top.
int Index(const FLIC& f, int x, int y) {
  return f.Picture()[FLIC::kPixelOffset + f.GetRowSize() * (f.GetHeight() - 1 - y) + x];
}

Pixels Shown(const FLIC& f) {
  Pixels p;
  for (int y = 0; y < f.GetHeight(); ++y)
    for (int x = 0; x < f.GetWidth(); ++x) p.push_back(static_cast<std::uint8_t>(Index(f, x, y)));
  return p;
}

COLORREF PaletteEntry(const FLIC& f, int i) {
  const BYTE* e = &f.Picture()[FLIC::kHeaderSize + 4 * i];
  return RGB(e[2], e[1], e[0]);
}

BOOL Read(FLIC& f, const Bytes& bytes) {
  CMemFile file(bytes);
  return f.ReadFlicFile(&file);
}

// Three frames of 7 by 3 (an odd width, so the word deltas use the last-pixel word).
fixtures::IndexedAnimation OddWidthAnim() {
  fixtures::IndexedAnimation a;
  a.width = 7;
  a.height = 3;
  a.palette = {RGB(0, 0, 0), RGB(252, 0, 0), RGB(0, 252, 0), RGB(0, 0, 252), RGB(100, 40, 200)};
  a.frames = {
      {0, 0, 1, 1, 1, 1, 2, 3, 3, 3, 0, 4, 4, 4, 1, 2, 1, 2, 1, 2, 0},
      {0, 0, 1, 1, 1, 1, 3, 3, 3, 3, 0, 4, 4, 4, 1, 2, 1, 2, 1, 2, 0},
      {4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 0, 4, 4, 4, 2, 2, 2, 2, 2, 2, 1},
  };
  a.delayMs = 60;
  return a;
}

}  // namespace

TEST(Flic, FlcAndFliFilesDecodeToTheirPictures) {
  const auto anim = OddWidthAnim();
  for (bool flc : {true, false}) {
    SCOPED_TRACE(flc ? "FLC" : "FLI");
    FLIC f;
    ASSERT_TRUE(Read(f, flc ? fixtures::Flc(anim) : fixtures::Fli(anim)));
    EXPECT_EQ(f.GetFrameCount(), 3);
    EXPECT_EQ(f.GetFramesRead(), 3);  // the ring frame is not read
    EXPECT_EQ(f.GetSpeed(), flc ? 60u : 4u * 1000 / 70);
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(f.GetFrame(i + 1), nullptr);
      EXPECT_EQ(Shown(f), anim.frames[static_cast<std::size_t>(i)]) << "frame " << i + 1;
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PaletteEntry(f, i), anim.palette[static_cast<std::size_t>(i)]);
    // Frames are deltas: asking for frame 1 again gives its whole picture.
    f.GetFrame(1);
    EXPECT_EQ(Shown(f), anim.frames[0]);
    EXPECT_NE(f.GetNextFrame(), nullptr);
    EXPECT_EQ(Shown(f), anim.frames[1]);
  }
}

TEST(Flic, EveryChunkKind) {
  const int w = 5, h = 2;
  const Pixels a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Pixels b = {1, 9, 9, 9, 5, 6, 7, 8, 9, 11};
  FlicFile file;
  file.width = w;
  file.height = h;
  file.frames = {
      {{fixtures::FlicLiteral(w, h, a), fixtures::FlicColour256({RGB(1, 2, 3), RGB(4, 5, 6)}, 3)}},
      {{fixtures::FlicDeltaFli(w, h, a, b)}},
      {{fixtures::FlicBlack(), fixtures::FlicColour64({RGB(252, 128, 4)}, 255)}},
      {{fixtures::FlicByteRun(w, h, b)}},
      {{fixtures::FlicDeltaFlc(w, h, b, a)}},
      {{FlicChunk{18, {1, 2, 3, 4}}}},  // a stamp: skipped
      {},                                 // no chunks: the picture stays
  };
  FLIC f;
  ASSERT_TRUE(Read(f, fixtures::WriteFlic(file).bytes));
  ASSERT_NE(f.GetFrame(1), nullptr);
  EXPECT_EQ(Shown(f), a);
  EXPECT_EQ(PaletteEntry(f, 3), RGB(1, 2, 3));
  EXPECT_EQ(PaletteEntry(f, 4), RGB(4, 5, 6));
  f.GetFrame(2);
  EXPECT_EQ(Shown(f), b);
  f.GetFrame(3);
  EXPECT_EQ(Shown(f), Pixels(10, 0));
  EXPECT_EQ(PaletteEntry(f, 255), RGB(252, 128, 4));  // 64 levels: 63 becomes 252
  f.GetFrame(4);
  EXPECT_EQ(Shown(f), b);
  f.GetFrame(5);
  EXPECT_EQ(Shown(f), a);
  f.GetFrame(6);
  f.GetFrame(7);
  EXPECT_EQ(Shown(f), a);
}

TEST(Flic, WritesPastThePictureAreClipped) {
  const int w = 4, h = 2;
  // Byte delta: from column 2 of line 1 copy five bytes, then repeat one three times.
  FlicChunk fli{12, {1, 0, 1, 0, 2, 2, 5, 11, 12, 13, 14, 15, 0, static_cast<std::uint8_t>(-3), 7}};
  // Word delta: a line of one copied word, then a line whose last-pixel word and a
  // repeat of four words run past the right edge.
  FlicChunk flc{7,
                {2, 0,                  // two lines
                 1, 0, 0, 1, 21, 22,    // line 0: one packet, skip 0, copy one word
                 0x09, 0x80, 1, 0, 2, static_cast<std::uint8_t>(-4), 31, 32}};  // line 1
  // Skips far below the picture, then a packet there.
  FlicChunk far{7, {1, 0, 0x01, 0xC0, 0x01, 0xC0, 1, 0, 0, 1, 99, 99}};
  FlicFile file;
  file.width = w;
  file.height = h;
  file.frames = {{{fli}}, {{flc}}, {{far}}};
  FLIC f;
  ASSERT_TRUE(Read(f, fixtures::WriteFlic(file).bytes));
  f.GetFrame(1);
  EXPECT_EQ(Shown(f), (Pixels{0, 0, 0, 0, 0, 0, 11, 12}));
  EXPECT_EQ(f.Picture().size(), FLIC::kPixelOffset + 4u * 2);  // nothing written beyond
  f.GetFrame(2);
  EXPECT_EQ(Shown(f), (Pixels{21, 22, 0, 0, 0, 0, 31, 32}));
  f.GetFrame(3);
  EXPECT_EQ(Shown(f), (Pixels{21, 22, 0, 0, 0, 0, 31, 32}));

  // A byte run longer than the line and a literal shorter than the picture.
  FlicFile more;
  more.width = w;
  more.height = h;
  more.frames = {{{FlicChunk{15, {1, 100, 5, 0, static_cast<std::uint8_t>(-2), 6, 7}}}},
                 {{FlicChunk{16, {1, 2}}}}};
  ASSERT_TRUE(Read(f, fixtures::WriteFlic(more).bytes));
  f.GetFrame(1);
  EXPECT_EQ(Shown(f), (Pixels{5, 5, 5, 5, 6, 7, 0, 0}));
  f.GetFrame(2);
  EXPECT_EQ(Shown(f), (Pixels{1, 2, 5, 5, 6, 7, 0, 0}));
}

TEST(Flic, LyingFilesAreRefused) {
  std::vector<std::string> debug;
  plat::SetDebugOutputSink([&](const std::string& s) { debug.push_back(s); });
  const fixtures::FlicImage good = fixtures::WriteFlic(
      FlicFile{true, 4, 2, 100, {{{fixtures::FlicBlack()}}, {{fixtures::FlicBlack()}}}});
  struct Damage {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    bool word16;
    const char* debug;
  };
  const Damage damages[] = {
      {"no width", 8, 0, true, "Read Flic error\n"},
      {"magic", 4, 0xAF13, true, "the file isn't .FLI or .FLC format\n"},
      {"a picture too large for memory", 8, 0xFFFFFFFF, false, "Can't read Imagedata\n"},
      {"frame type", good.frameAt[1] + 4, 0xF1FB, true, nullptr},
      {"frame size past the end", good.frameAt[1], 0x7FFFFFF0, false, nullptr},
      {"frame 1 offset past the end", 80, 0x10000, false, nullptr},
      {"more frames than the file holds", 6, 3, true, nullptr},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    debug.clear();
    Bytes bad = good.bytes;
    if (d.word16)
      fixtures::PutU16(bad, d.at, static_cast<std::uint16_t>(d.value));
    else
      fixtures::PutU32(bad, d.at, d.value);
    FLIC f;
    EXPECT_FALSE(Read(f, bad));
    EXPECT_FALSE(f.IsLoaded());
    if (d.debug) {
      EXPECT_EQ(debug, std::vector<std::string>{d.debug});
    }
  }
  plat::SetDebugOutputSink(nullptr);
  for (std::size_t n : {std::size_t{0}, std::size_t{100}, good.bytes.size() - 1}) {
    FLIC f;
    EXPECT_FALSE(Read(f, Bytes(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
  }
  // A chunk whose size lies is cut to its frame.
  FlicFile lying{true, 4, 1, 100, {{{FlicChunk{16, {9, 9, 9, 9}}}}}};
  fixtures::FlicImage img = fixtures::WriteFlic(lying);
  fixtures::PutU32(img.bytes, img.frameAt[0] + 16, 0x7FFFFFFF);
  FLIC f;
  ASSERT_TRUE(Read(f, img.bytes));
  ASSERT_NE(f.GetFrame(1), nullptr);
  EXPECT_EQ(Shown(f), (Pixels{9, 9, 9, 9}));
  // A frame that says it holds more chunks than it does.
  fixtures::PutU32(img.bytes, img.frameAt[0] + 16, 10);
  fixtures::PutU16(img.bytes, img.frameAt[0] + 6, 500);
  ASSERT_TRUE(Read(f, img.bytes));
  EXPECT_NE(f.GetFrame(1), nullptr);
}

TEST(Flic, MissingFilesAndFramesBeyondTheLast) {
  testutil::TempDir dir;
  g_RunLogFile.Open((dir / "RunLog.txt").c_str(), TRUE);
  FLIC f;
  EXPECT_FALSE(f.ReadFlic((dir / "none.flc").c_str()));
  EXPECT_EQ(dir.Read("RunLog.txt"), "Can't Open the Flic\n\r\n");

  dir.Write("a.flc", std::string(reinterpret_cast<const char*>(fixtures::Flc(OddWidthAnim()).data()),
                                 fixtures::Flc(OddWidthAnim()).size()));
  ASSERT_TRUE(f.ReadFlic((dir / "a.flc").c_str()));
  plat::ClearMessageBoxLog();
  EXPECT_EQ(f.GetFrame(0), nullptr);  // refused quietly
  EXPECT_TRUE(plat::MessageBoxLog().empty());
  f.GetFrame(1);
  f.GetFrame(2);
  EXPECT_EQ(f.GetFrame(4), nullptr);
  ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
  EXPECT_NE(plat::MessageBoxLog()[0].find("The flic frames is error"), std::string::npos);
  // The next sequential frame starts again from frame 1.
  EXPECT_NE(f.GetNextFrame(), nullptr);
  EXPECT_EQ(Shown(f), OddWidthAnim().frames[0]);
  plat::ClearMessageBoxLog();

  // The picture goes to a surface in the display's layout.
  g_EnvironmentData.SetFromMasks(0xF800, 0x07E0, 0x001F);
  C_DibBmp pic;
  ASSERT_TRUE(f.DrawToDib(&pic, 3));
  EXPECT_EQ(pic.GetWidth(), 7);
  EXPECT_EQ(pic.GetSurface()->Row(0)[0], ColorTo16(RGB(100, 40, 200)));
  EXPECT_EQ(pic.GetSurface()->Row(2)[6], ColorTo16(RGB(252, 0, 0)));
  EXPECT_FALSE(f.DrawToDib(&pic, 9));
  plat::ClearMessageBoxLog();
}

TEST(Flic, ReadDecimalSkipsSeparators) {
  EXPECT_EQ(ReadDecimal(" \t,x640x480", 4), 640);
  EXPECT_EQ(ReadDecimal("x480", 2), 48);
  EXPECT_EQ(ReadDecimal("\r\n12a", 5), 12);
  EXPECT_EQ(ReadDecimal("abc", 3), 0);
  EXPECT_EQ(ReadDecimal("", 3), 0);
}
