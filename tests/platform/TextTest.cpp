#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Surface.h"
#include "platform/Text.h"

namespace {

// A pixel buffer with a guard border around the view, so writes outside the view or
// its clip rectangle are seen.
struct Canvas {
  static constexpr int kGuard = 8;
  static constexpr std::uint16_t kGuardPixel = 0x1234;
  int w, h, fullW;
  std::vector<std::uint16_t> px;
  Canvas(int width, int height, std::uint16_t fill)
      : w(width), h(height), fullW(width + 2 * kGuard), px((size_t)fullW * (height + 2 * kGuard), kGuardPixel) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(x, y) = fill;
  }
  std::uint16_t& At(int x, int y) { return px[(size_t)(y + kGuard) * fullW + x + kGuard]; }
  plat::PixelView View(RECT clip) {
    return plat::PixelView{&At(0, 0), fullW * 2, w, h, clip};
  }
  plat::PixelView View() { return View(RECT{0, 0, w, h}); }
  bool GuardIntact() const {
    for (int y = 0; y < h + 2 * kGuard; ++y)
      for (int x = 0; x < fullW; ++x) {
        bool inside = y >= kGuard && y < h + kGuard && x >= kGuard && x < w + kGuard;
        if (!inside && px[(size_t)y * fullW + x] != kGuardPixel) return false;
      }
    return true;
  }
  std::set<std::uint16_t> Colours() {
    std::set<std::uint16_t> s;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s.insert(At(x, y));
    return s;
  }
  int Count(std::uint16_t v) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += At(x, y) == v;
    return n;
  }
};

struct Font {
  HFONT h;
  explicit Font(const char* face, int height = 16, int weight = 400, bool italic = false, bool underline = false,
                int width = 0)
      : h(CreateFontA(height, width, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0,
                      face)) {}
  ~Font() { DeleteObject(h); }
};

const char kSongGbk[] = "\xCB\xCE\xCC\xE5";              // the Song face name in GBK
const char kMingBig5[] = "\xB2\xD3\xA9\xFA\xC5\xE9";      // the Ming face name in Big5
const char kNewMingBig5[] = "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9";
const char kZhongGbk[] = "\xD6\xD0";                      // a common ideograph in GBK

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetACP(936); }
  void TearDown() override { plat::SetACP(936); }
};

TEST_F(TextTest, FaceNamesMapToInstalledFaces) {
  // Which installed face stands in is a choice of the set-up; what counts is that the
  // Chinese faces, the Latin sans face and the fixed faces each find one of their own.
  auto pathOf = [](const char* face, UINT cp) {
    plat::SetACP(cp);
    Font f(face);
    return std::string(plat::FontFilePath(f.h));
  };
  const std::string arial = pathOf("Arial", 936), fixed = pathOf("Fixedsys", 936);
  EXPECT_FALSE(arial.empty());
  EXPECT_NE(fixed.find("Mono"), std::string::npos) << fixed;
  EXPECT_EQ(pathOf("System", 936), fixed);
  EXPECT_EQ(arial.find("Mono"), std::string::npos) << arial;
  for (auto [face, cp] : {std::pair{kSongGbk, 936u}, {kMingBig5, 950u}, {kNewMingBig5, 950u}}) {
    const std::string path = pathOf(face, cp);
    EXPECT_FALSE(path.empty()) << face;
    EXPECT_NE(path, arial) << face;
    EXPECT_NE(path, fixed) << face;
  }
}

// The Chinese faces measure on cells, as the original's Song faces do: at height h a
// double-byte character advances h and a single-byte one h / 2; a width sets the
// single-byte cell and the double-byte one is twice it. Other faces keep their own
// widths, and the Chinese characters they lack take the same cells. These numbers
// hold whatever face stands in.
TEST_F(TextTest, MeasurementsOnCells) {
  struct Case {
    const char* face;  // UTF-8
    UINT cp;
    int height, width, extra;
    const char* text;  // UTF-8
    int cx;
    int ave;  // 0: not a cell face
  };
  const Case cases[] = {
      {"宋体", 936, 12, 0, 0, "9999999", 42, 6},
      {"宋体", 936, 12, 0, 0, "中文", 24, 6},
      {"宋体", 936, 12, 0, 0, "中a文Wi", 42, 6},
      {"宋体", 936, 12, 0, 0, "金钱：9999999元", 4 * 12 + 42, 6},
      {"宋体", 936, -12, 0, 0, "中a", 18, 6},
      {"宋体", 936, 14, 0, 0, "9999999", 49, 7},
      {"宋体", 936, 14, 0, 0, "等级Lv.99", 28 + 35, 7},
      {"宋体", 936, 16, 0, 0, "中文abc", 32 + 24, 8},
      {"宋体", 936, 16, 0, 0, "“引号”…", 80, 8},
      {"宋体", 936, 15, 0, 0, "中a", 15 + 7, 7},
      {"宋体", 936, 12, 6, 0, "中a", 12 + 6, 6},
      {"宋体", 936, 16, 7, 0, "中文ab", 28 + 14, 7},
      {"宋体", 936, 12, 0, 2, "中a", 18 + 4, 6},
      {"新宋体", 936, 12, 0, 0, "中a9", 24, 6},
      {"SimSun", 936, 14, 0, 0, "中a9", 28, 7},
      {"黑体", 936, 12, 0, 0, "中a9", 24, 6},
      {"楷体", 936, 16, 0, 0, "中a9", 32, 8},
      {"隶书", 936, 14, 0, 0, "中a9", 28, 7},
      {"細明體", 950, 12, 0, 0, "中a9", 24, 6},
      {"新細明體", 950, 14, 0, 0, "遊戲99", 28 + 14, 7},
      {"細明體", 950, 16, 8, 0, "中a", 24, 8},
      {"Arial", 936, 12, 0, 0, "中文", 24, 0},
      {"Arial", 936, 16, 0, 0, "中文", 32, 0},
      {"Arial", 936, 12, 5, 0, "中", 10, 0},
      {"Arial", 950, 14, 0, 0, "中文", 28, 0},
      {"Fixedsys", 936, 16, 0, 0, "中文", 32, 0},
  };
  for (const Case& c : cases) {
    plat::SetACP(c.cp);
    const std::string face = plat::Utf8ToAnsi(c.face, c.cp), text = plat::Utf8ToAnsi(c.text, c.cp);
    Font f(face.c_str(), c.height, 400, false, false, c.width);
    plat::TextState st{f.h};
    st.charExtra = c.extra;
    SIZE sz{};
    ASSERT_TRUE(plat::MeasureText(st, text.data(), (int)text.size(), -1, nullptr, nullptr, &sz));
    EXPECT_EQ(sz.cx, c.cx) << c.face << " " << c.height << "/" << c.width << " " << c.text;
    EXPECT_EQ(sz.cy, std::abs(c.height)) << c.face << " " << c.height;
    if (c.ave == 0) continue;
    TEXTMETRICA tm{};
    ASSERT_TRUE(plat::GetFontMetrics(f.h, &tm));
    EXPECT_EQ(tm.tmAveCharWidth, c.ave) << c.face << " " << c.height << "/" << c.width;
    EXPECT_EQ(tm.tmMaxCharWidth, 2 * c.ave + (c.width == 0 ? std::abs(c.height) % 2 : 0)) << c.face;
  }
}

// Every glyph of a cell face, and every Chinese glyph a Latin face borrows, is drawn
// inside its own cell, full size.
TEST_F(TextTest, GlyphsAreDrawnInTheirCells) {
  struct Case {
    const char* face;
    UINT cp;
    int height;
    const char* text;
  };
  const Case cases[] = {
      {"宋体", 936, 12, "中a文W，g"}, {"宋体", 936, 16, "游M戏i。"}, {"宋体", 936, 20, "游戏Wm"},
      {"黑体", 936, 12, "黑W体m"},     {"細明體", 950, 12, "遊W戲，"}, {"Arial", 936, 12, "中文"},
      {"Arial", 936, 16, "游戏"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height) + " " + c.text);
    plat::SetACP(c.cp);
    const std::string face = plat::Utf8ToAnsi(c.face, c.cp), text = plat::Utf8ToAnsi(c.text, c.cp);
    Font f(face.c_str(), c.height);
    plat::TextState st{f.h, RGB(255, 255, 255), 0, TRANSPARENT, 0};
    int pen = 0;
    for (std::size_t i = 0; i < text.size();) {
      const int len = (unsigned char)text[i] >= 0x80 ? 2 : 1;
      SIZE cell{};
      plat::MeasureText(st, text.data() + i, len, -1, nullptr, nullptr, &cell);
      // The character alone, drawn at its pen position on a wide canvas.
      Canvas canvas(pen + cell.cx + 40, c.height + 20, 0);
      ASSERT_TRUE(plat::DrawText(canvas.View(), st, pen, 0, text.data() + i, len));
      int left = canvas.w, right = -1, top = canvas.h, bottom = -1;
      for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x)
          if (canvas.At(x, y)) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
      ASSERT_GE(right, 0) << "no ink at byte " << i;
      EXPECT_GE(left, pen) << i;
      EXPECT_LT(right, pen + cell.cx) << i;
      EXPECT_GE(top, 0) << i;
      EXPECT_LT(bottom, c.height) << i;
      if (len == 2 && text.compare(i, 2, plat::Utf8ToAnsi("，", c.cp)) != 0 &&
          text.compare(i, 2, plat::Utf8ToAnsi("。", c.cp)) != 0) {
        EXPECT_GE(bottom - top + 1, c.height * 3 / 4) << "a full-size ideograph at byte " << i;
        EXPECT_GE(right - left + 1, c.height * 3 / 4) << "a full-width ideograph at byte " << i;
      }
      pen += cell.cx;
      i += (std::size_t)len;
    }
  }
}

TEST_F(TextTest, CellHeightFollowsTheDescription) {
  struct Case {
    const char* face;
    int height;
    int cell;
  } cases[] = {{kSongGbk, 16, 16}, {kSongGbk, -12, 12}, {"Arial", 15, 15}, {"Arial", 24, 24}, {"Fixedsys", 16, 16}};
  for (const Case& c : cases) {
    Font f(c.face, c.height);
    TEXTMETRICA tm{};
    ASSERT_TRUE(plat::GetFontMetrics(f.h, &tm));
    EXPECT_EQ(tm.tmHeight, c.cell) << c.face << " " << c.height;
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    SIZE sz{};
    plat::TextState st{f.h};
    ASSERT_TRUE(plat::MeasureText(st, "Ag", 2, 1000, nullptr, nullptr, &sz));
    EXPECT_EQ(sz.cy, c.cell);
  }
}

// The fixed system face has one size: whatever height or width a description asks,
// its cell is 16 pixels tall under a Chinese code page (8 wide; its Chinese
// characters 16 by 16) and 15 elsewhere, and its capitals stand most of the cell
// (a 12-pixel request drawn at 12 would give capitals of 7 pixels).
TEST_F(TextTest, TheFixedSystemFaceKeepsItsOneSize) {
  struct Case {
    UINT cp;
    int height, width, weight;
    int cell;
  } cases[] = {{936, 12, 0, 700, 16}, {936, 13, 0, 400, 16}, {936, -12, 0, 400, 16}, {936, 24, 0, 400, 16},
               {936, 12, 5, 400, 16}, {950, 12, 0, 700, 16}, {1252, 12, 0, 700, 15}, {1252, 16, 0, 400, 15}};
  for (const Case& c : cases) {
    plat::SetACP(c.cp);
    Font f("Fixedsys", c.height, c.weight, false, false, c.width);
    TEXTMETRICA tm{};
    ASSERT_TRUE(plat::GetFontMetrics(f.h, &tm));
    EXPECT_EQ(tm.tmHeight, c.cell) << c.cp << " " << c.height << "/" << c.width;
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    SIZE sz{};
    plat::TextState st{f.h};
    ASSERT_TRUE(plat::MeasureText(st, "AB", 2, -1, nullptr, nullptr, &sz));
    EXPECT_EQ(sz.cy, c.cell);
    // Eight pixels a letter (a synthesised bold adds one).
    EXPECT_GE(sz.cx, 16);
    EXPECT_LE(sz.cx, 18) << c.cp << " " << c.height << "/" << c.width;
    // The rows of ink of a capital.
    Canvas canvas(20, 20, 0);
    plat::TextState ink{f.h, RGB(255, 255, 255), 0, TRANSPARENT, 0};
    plat::DrawText(canvas.View(), ink, 0, 0, "B", 1);
    int top = -1, bottom = -1;
    for (int y = 0; y < canvas.h; ++y)
      for (int x = 0; x < canvas.w; ++x)
        if (canvas.At(x, y) == 0xFFFF) {
          if (top < 0) top = y;
          bottom = y;
        }
    ASSERT_GE(top, 0);
    EXPECT_GE(bottom - top + 1, 9) << c.cp << " " << c.height << ": a capital of " << bottom - top + 1 << " rows";
  }
  if (::testing::Test::HasFailure()) return;
  // A Chinese character takes the whole cell's width.
  plat::SetACP(936);
  Font f("Fixedsys", 12);
  SIZE sz{};
  ASSERT_TRUE(plat::MeasureText(plat::TextState{f.h}, kZhongGbk, 2, -1, nullptr, nullptr, &sz));
  EXPECT_EQ(sz.cx, 16);
}

TEST_F(TextTest, ExtentsCountBytesAndWholeCharacters) {
  Font f(kSongGbk, 16);
  plat::TextState st{f.h};
  SIZE one{}, a{};
  plat::MeasureText(st, kZhongGbk, 2, -1, nullptr, nullptr, &one);
  plat::MeasureText(st, "a", 1, -1, nullptr, nullptr, &a);
  ASSERT_GT(one.cx, 0);
  ASSERT_GT(a.cx, 0);

  // Heap copies of exactly the measured bytes, so any overread is caught.
  auto measure = [&](const std::string& s, int maxExtent, int extra) {
    st.charExtra = extra;
    auto bytes = std::make_unique<char[]>(s.size());
    std::memcpy(bytes.get(), s.data(), s.size());
    std::vector<int> dx(s.size(), -1);
    int fit = -1;
    SIZE sz{};
    EXPECT_TRUE(plat::MeasureText(st, bytes.get(), (int)s.size(), maxExtent, &fit, dx.data(), &sz));
    return std::make_tuple(fit, dx, sz.cx);
  };
  std::string text = std::string(kZhongGbk) + "a" + kZhongGbk;  // 5 bytes, 3 characters
  struct Case {
    int maxExtent, extra, fit;
  } cases[] = {
      {1000, 0, 5}, {one.cx + a.cx, 0, 3}, {one.cx + a.cx - 1, 0, 2}, {one.cx, 0, 2},
      {one.cx - 1, 0, 0}, {one.cx + 2 + a.cx + 2, 2, 3}, {one.cx + 2 + a.cx + 1, 2, 2},
  };
  for (const Case& c : cases) {
    auto [fit, dx, cx] = measure(text, c.maxExtent, c.extra);
    EXPECT_EQ(fit, c.fit) << c.maxExtent << " " << c.extra;
    int e1 = one.cx + c.extra, e2 = e1 + a.cx + c.extra, e3 = e2 + one.cx + c.extra;
    EXPECT_EQ(dx, (std::vector<int>{e1, e1, e2, e3, e3}));
    EXPECT_EQ(cx, e3);
  }

  // A lead byte cut off at the end, or followed by NUL, is a character of its own.
  for (std::string bad : {std::string("a\xD6", 2), std::string("\xD6\0a", 3)}) {
    auto [fit, dx, cx] = measure(bad, 1000, 0);
    EXPECT_EQ(fit, (int)bad.size());
    for (size_t i = 1; i < dx.size(); ++i) EXPECT_GE(dx[i], dx[i - 1]) << i;
    EXPECT_GT(dx.back(), bad[0] == 'a' ? dx[0] : 0);  // the lone lead byte takes room
  }
}

TEST_F(TextTest, GlyphPixelsAreExactlyTheTextColour) {
  // Mono rendering: on a keyed background every pixel is either the key or the text
  // colour, in transparent mode; in opaque mode the cell is the background colour.
  const std::uint16_t key = plat::ColorTo565(RGB(255, 0, 255));
  const COLORREF ink = RGB(250, 250, 250);
  for (const char* face : {kSongGbk, "Arial"}) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
      Font f(face, 16);
      Canvas c(120, 24, key);
      plat::TextState st{f.h, ink, RGB(0, 0, 128), mode, 0};
      std::string text = std::string("Ag") + kZhongGbk + "W";
      ASSERT_TRUE(plat::DrawText(c.View(), st, 2, 3, text.data(), (int)text.size()));
      std::set<std::uint16_t> want = {key, plat::ColorTo565(ink)};
      if (mode == OPAQUE) want.insert(plat::ColorTo565(RGB(0, 0, 128)));
      EXPECT_EQ(c.Colours(), want) << face << " " << mode;
      EXPECT_GT(c.Count(plat::ColorTo565(ink)), 20);
      // Nothing above the cell's top row.
      for (int x = 0; x < c.w; ++x) EXPECT_EQ(c.At(x, 2), key);
      EXPECT_TRUE(c.GuardIntact());
    }
  }
}

TEST_F(TextTest, DrawingStaysInsideTheClipAndBuffer) {
  Font f(kSongGbk, 16);
  plat::TextState st{f.h, RGB(255, 255, 255), RGB(0, 0, 0), OPAQUE, 0};
  std::string text(60, 'W');
  for (int i = 0; i < 10; ++i) text += kZhongGbk;
  struct Case {
    int x, y;
    RECT clip;
  } cases[] = {
      {-7, -5, {0, 0, 40, 20}},  {30, 10, {0, 0, 40, 20}},   {-500, 0, {0, 0, 40, 20}},
      {5, 5, {10, 8, 20, 12}},    {0, 0, {-10, -10, 100, 100}}, {0, 0, {20, 20, 10, 10}},
  };
  for (const Case& k : cases) {
    Canvas c(40, 20, 0x0001);
    ASSERT_TRUE(plat::DrawText(c.View(k.clip), st, k.x, k.y, text.data(), (int)text.size()));
    EXPECT_TRUE(c.GuardIntact()) << k.x << "," << k.y;
    RECT clip{};
    RECT bounds{0, 0, 40, 20};
    IntersectRect(&clip, &bounds, &k.clip);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (!PtInRect(&clip, POINT{x, y})) {
          EXPECT_EQ(c.At(x, y), 0x0001) << x << "," << y;
        }
  }
}

TEST_F(TextTest, StylesChangeTheGlyphs) {
  auto ink = [](HFONT h, const char* s) {
    Canvas c(80, 24, 0);
    plat::TextState st{h, RGB(255, 255, 255), 0, TRANSPARENT, 0};
    plat::DrawText(c.View(), st, 0, 0, s, (int)std::strlen(s));
    return c.Count(0xFFFF);
  };
  Font plain(kSongGbk, 16), bold(kSongGbk, 16, 700), under(kSongGbk, 16, 400, false, true);
  EXPECT_GT(ink(bold.h, kZhongGbk), ink(plain.h, kZhongGbk));
  EXPECT_GT(ink(under.h, "ab"), ink(plain.h, "ab"));
  SIZE wPlain{}, wBold{};
  plat::MeasureText(plat::TextState{plain.h}, kZhongGbk, 2, -1, nullptr, nullptr, &wPlain);
  plat::MeasureText(plat::TextState{bold.h}, kZhongGbk, 2, -1, nullptr, nullptr, &wBold);
  EXPECT_EQ(wBold.cx, wPlain.cx + 1);
  // A fixed-width face gives narrow and wide letters one advance.
  Font fixed("Fixedsys", 16);
  SIZE i{}, w{};
  plat::MeasureText(plat::TextState{fixed.h}, "i", 1, -1, nullptr, nullptr, &i);
  plat::MeasureText(plat::TextState{fixed.h}, "W", 1, -1, nullptr, nullptr, &w);
  EXPECT_EQ(i.cx, w.cx);
  // A width in the description narrows the letters.
  Font narrow("Arial", 16, 400, false, false, 4);
  SIZE n{}, a{};
  plat::MeasureText(plat::TextState{narrow.h}, "abcdef", 6, -1, nullptr, nullptr, &n);
  plat::MeasureText(plat::TextState{plain.h}, "abcdef", 6, -1, nullptr, nullptr, &a);
  EXPECT_LT(n.cx, a.cx);
}

TEST_F(TextTest, CachedAndUncachedGlyphsDrawTheSame) {
  Font f("Arial", 16);
  std::string text = std::string("Hello, ") + kZhongGbk + " world";
  auto draw = [&]() {
    Canvas c(160, 20, 0);
    plat::TextState st{f.h, RGB(255, 255, 0), 0, TRANSPARENT, 1};
    plat::DrawText(c.View(), st, 1, 1, text.data(), (int)text.size());
    return c.px;
  };
  auto cold = draw();
  auto warm = draw();
  plat::SetGlyphCaching(f.h, false);
  auto uncached = draw();
  plat::SetGlyphCaching(f.h, true);
  plat::ClearGlyphCache(f.h);
  EXPECT_EQ(cold, warm);
  EXPECT_EQ(cold, uncached);
  EXPECT_EQ(cold, draw());
}

// Fonts of one face at other sizes and styles draw from one open face: drawing
// with one of them in between leaves another's glyphs as they were (each glyph
// drawn anew, as with caching off).
TEST_F(TextTest, FontsSharingAFaceDrawAsTheyDoAlone) {
  const std::string text = std::string("Wig ") + kZhongGbk + "q";
  auto draw = [&text](HFONT h) {
    Canvas c(120, 40, 0);
    plat::TextState st{h, RGB(255, 255, 255), 0, TRANSPARENT, 0};
    plat::DrawText(c.View(), st, 2, 2, text.data(), (int)text.size());
    return c.px;
  };
  for (const char* face : {kSongGbk, "Arial"}) {
    SCOPED_TRACE(face);
    std::vector<std::unique_ptr<Font>> fonts;
    std::vector<std::vector<std::uint16_t>> alone;
    for (const auto& [height, weight, italic] : {std::tuple{16, 400, false}, std::tuple{30, 400, false},
                                                 std::tuple{13, 700, false}, std::tuple{22, 400, true}}) {
      fonts.push_back(std::make_unique<Font>(face, height, weight, italic));
      plat::SetGlyphCaching(fonts.back()->h, false);
      alone.push_back(draw(fonts.back()->h));
    }
    for (int round = 0; round < 2; ++round)
      for (std::size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(draw(fonts[i]->h), alone[i]) << "font " << i;
    EXPECT_NE(alone[0], alone[1]);
  }
}

// A font looks up its faces when first used: threads that first use one font at the
// same moment all get the font a single user gets.
TEST_F(TextTest, AFontFirstUsedOnManyThreadsAtOnceIsOneFont) {
  const std::string text = std::string("Wig ") + kZhongGbk + "q";
  auto measure = [&text](HFONT h) {
    SIZE sz{};
    plat::TextState st{h, 0, 0, TRANSPARENT, 0};
    plat::MeasureText(st, text.data(), (int)text.size(), -1, nullptr, nullptr, &sz);
    return std::pair(sz.cx, sz.cy);
  };
  for (const char* face : {kSongGbk, "Arial"}) {
    SCOPED_TRACE(face);
    Font alone(face, 19, 700);
    const auto want = measure(alone.h);
    std::vector<std::uint16_t> drawnAlone;
    {
      Canvas c(120, 40, 0);
      plat::DrawText(c.View(), plat::TextState{alone.h, RGB(255, 255, 255), 0, TRANSPARENT, 0}, 2, 2, text.data(),
                     (int)text.size());
      drawnAlone = c.px;
    }
    for (int round = 0; round < 3; ++round) {
      Font shared(face, 19, 700);
      std::vector<std::pair<LONG, LONG>> got(6);
      std::vector<std::thread> threads;
      for (std::size_t i = 0; i < got.size(); ++i) threads.emplace_back([&, i] { got[i] = measure(shared.h); });
      for (auto& t : threads) t.join();
      for (const auto& g : got) EXPECT_EQ(g, want);
      Canvas c(120, 40, 0);
      plat::DrawText(c.View(), plat::TextState{shared.h, RGB(255, 255, 255), 0, TRANSPARENT, 0}, 2, 2, text.data(),
                     (int)text.size());
      EXPECT_EQ(c.px, drawnAlone);
    }
  }
}

TEST_F(TextTest, BadCallsFailCleanly) {
  plat::TextState st{};
  SIZE sz{};
  EXPECT_FALSE(plat::MeasureText(st, nullptr, 3, 0, nullptr, nullptr, &sz));
  EXPECT_FALSE(plat::MeasureText(st, "a", -1, 0, nullptr, nullptr, &sz));
  EXPECT_TRUE(plat::MeasureText(st, "", 0, 0, nullptr, nullptr, &sz));
  EXPECT_EQ(sz.cx, 0);
  EXPECT_GT(sz.cy, 0);  // no font: the system font
  Canvas c(10, 10, 0);
  EXPECT_FALSE(plat::DrawText(c.View(), st, 0, 0, nullptr, 2));
  EXPECT_FALSE(plat::DrawText(plat::PixelView{}, st, 0, 0, "a", 1));
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
  EXPECT_FALSE(DeleteObject(HFONT(nullptr)));
  LOGFONTA lf{};
  std::memset(lf.lfFaceName, 'x', sizeof lf.lfFaceName);  // no terminator
  HFONT h = CreateFontIndirectA(&lf);
  ASSERT_NE(h, nullptr);
  DeleteObject(h);
}

}  // namespace

namespace {

TEST_F(TextTest, DeviceContextKeepsTheSelectedState) {
  plat::SetACP(936);
  Font f("Arial", 15);
  std::vector<std::uint16_t> px(40 * 20, 0);
  HDC dc = plat::CreatePixelDC(plat::PixelView{px.data(), 80, 40, 20, RECT{0, 0, 40, 20}});
  EXPECT_EQ(SelectObject(dc, f.h), nullptr);
  EXPECT_EQ(SetTextColor(dc, RGB(255, 0, 0)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 255)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextCharacterExtra(dc, 3), 0);
  EXPECT_EQ(GetTextCharacterExtra(dc), 3);
  SIZE withExtra{}, plain{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "ab", 2, &withExtra));
  SetTextCharacterExtra(dc, 0);
  GetTextExtentPoint32A(dc, "ab", 2, &plain);
  EXPECT_EQ(withExtra.cx, plain.cx + 6);
  ASSERT_TRUE(TextOutA(dc, 0, 0, "H", 1));
  std::set<std::uint16_t> seen(px.begin(), px.end());
  EXPECT_EQ(seen, (std::set<std::uint16_t>{0, 0xF800}));
  EXPECT_EQ(SelectObject(dc, nullptr), f.h);

  HDC measure = CreateCompatibleDC(nullptr);
  SelectObject(measure, f.h);
  SIZE m{};
  EXPECT_TRUE(GetTextExtentPoint32A(measure, "ab", 2, &m));
  EXPECT_EQ(m.cx, plain.cx);
  EXPECT_TRUE(TextOutA(measure, 0, 0, "ab", 2));
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(measure, &tm));
  EXPECT_EQ(tm.tmHeight, 15);
  DeleteDC(measure);
  DeleteDC(dc);
}

}  // namespace

namespace {

TEST_F(TextTest, SurfaceContextsDrawInTheSurfaceFormat) {
  Font f("Arial", 16);
  for (auto format : {plat::PixelFormat::Rgb565(), plat::PixelFormat::Rgb555()}) {
    plat::Surface s(30, 20, format);
    HDC dc = plat::CreateSurfaceDC(s);
    SelectObject(dc, f.h);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 255, 0));
    ASSERT_TRUE(TextOutA(dc, 0, 0, "M", 1));
    std::set<std::uint16_t> seen;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) seen.insert(s.Row(y)[x]);
    EXPECT_EQ(seen, (std::set<std::uint16_t>{0, format.green}));
    DeleteDC(dc);
  }
}

}  // namespace
