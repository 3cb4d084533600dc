/*
 * Feeds small RTF and plain texts to RichText and checks the bytes, the format of single
 * characters, the laid-out lines and finally the drawn pixels. The fixture first selects code page
 * 936, because the expected strings are written as its double-byte characters. Parsing tests
 * compare runs of equal formats, which the helpers build from GetText and FormatAt. Layout tests
 * rest on comparisons between measured sizes more than on fixed pixel widths.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/RichText.h"
#include "platform/Surface.h"

namespace {

using plat::RichFormat;
using plat::RichText;

LOGFONTA Arial(int height = -16) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "Arial");
  return lf;
}

// Clears autoColor because formats compare as a whole: a colour set while autoColor stayed on
// would not equal what \cf1 gives. Zero halfPoints stands for text that names no size.
RichFormat Colored(COLORREF c, bool bold = false, int halfPoints = 0) {
  RichFormat f;
  f.color = c;
  f.autoColor = false;
  f.bold = bold;
  f.halfPoints = halfPoints;
  return f;
}

// The formats of the text, one per run of equal formats, with the run's bytes.
std::vector<std::pair<std::string, RichFormat>> Runs(const RichText& t) {
  std::vector<std::pair<std::string, RichFormat>> runs;
  const std::string text = t.GetText();
  std::size_t src = 0;
  // Two indexes are needed because a paragraph end is one character to FormatAt but two bytes in
  // GetText. For "a\r\nb", i runs 0 to 2 while src reads bytes 0, 2 and 3, so a run shows the end
  // as "\n" alone.
  for (std::size_t i = 0; i < t.Size(); ++i, ++src) {
    if (text[src] == '\r') ++src;  // GetText writes CR LF for a paragraph end
    if (runs.empty() || !(runs.back().second == t.FormatAt(i))) runs.push_back({"", t.FormatAt(i)});
    runs.back().first += text[src];
  }
  return runs;
}

class RichTextTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetACP(936); }
};

TEST_F(RichTextTest, ReadsParagraphsColoursBoldAndSizes) {
  RichText t;
  // One blank after a control word only ends it, so "\b0  red" yields " red" with a single blank.
  // The raw newline after \par adds nothing to the text.
  t.ReadRtf(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
      "\\pard\\cf1\\b Red bold\\b0  red\\par\n\\cf2\\fs32 Big \\'c4\\'e3\\cf0  auto\\plain  plain}");
  EXPECT_EQ(t.GetText(), "Red bold red\r\nBig \xC4\xE3 auto plain");
  const auto runs = Runs(t);
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0], std::make_pair(std::string("Red bold"), Colored(RGB(255, 0, 0), true)));
  // The paragraph end belongs to the run before it, as \cf1 is still in force at \par.
  EXPECT_EQ(runs[1].first, " red\n");
  EXPECT_EQ(runs[1].second, Colored(RGB(255, 0, 0)));
  EXPECT_EQ(runs[2], std::make_pair(std::string("Big \xC4\xE3"), Colored(RGB(0, 128, 0), false, 32)));
  // \cf0 resets only the colour, so the 32 half-points from \fs32 remain.
  RichFormat autoBig;
  autoBig.halfPoints = 32;
  EXPECT_EQ(runs[3], std::make_pair(std::string(" auto"), autoBig));
  EXPECT_EQ(runs[4].second, RichFormat()) << "\\plain goes back to the default";
}

TEST_F(RichTextTest, SkipsDestinationsAndReadsEscapesAndUnicode) {
  RichText t;
  // Groups keep their format to themselves; \* groups, the document information and
  // pictures are not text; \u gives the character in the code page and its stand-in
  // characters are dropped; what follows the closing brace is not part of it.
  t.ReadRtf(
      "{\\rtf1{\\*\\generator Writer 1.0;}{\\info{\\title Hidden}}{\\b bold}\\{x\\}\\\\ "
      "\\u20013?\\uc2\\u25991??\\tab end{\\pict 0102}\\line z}tail");
  EXPECT_EQ(t.GetText(), "bold{x}\\ \xD6\xD0\xCE\xC4\tend\r\nz");
  EXPECT_TRUE(t.FormatAt(0).bold);
  // Index 4 is the escaped brace, the first character after the four of the bold group.
  EXPECT_FALSE(t.FormatAt(4).bold);
}

TEST_F(RichTextTest, TextThatIsNotAnRtfDocumentIsReadAsPlainText) {
  RichText t;
  t.ReadRtf("The courtyard\r\nrtf is in it");
  EXPECT_EQ(t.GetText(), "The courtyard\r\nrtf is in it");
  for (std::size_t i = 0; i < t.Size(); ++i) EXPECT_EQ(t.FormatAt(i), RichFormat());
  // A lone CR and a lone LF both end a paragraph, while the CR LF pair above counted as one.
  t.ReadPlain("a\rb\nc");
  EXPECT_EQ(t.GetText(), "a\r\nb\r\nc");
}

TEST_F(RichTextTest, ReplacesEachPlaceholderOnceFromLeftToRight) {
  RichText t;
  t.ReadRtf("{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}Hi %M1, \\cf1 bye %M1.}");
  // A name that holds the placeholder itself is not searched again.
  EXPECT_EQ(t.ReplaceAll("%M1", "X%M1Y"), 2);
  EXPECT_EQ(t.GetText(), "Hi X%M1Y, bye X%M1Y.");
  const auto runs = Runs(t);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].first, "bye X%M1Y.") << "the replacement takes the format it replaces";
  EXPECT_EQ(runs[1].second, Colored(RGB(0, 0, 255)));

  // Double-byte characters are stepped over whole.
  RichText d;
  d.ReadPlain("\xC4\xE3%M1\xBA\xC3");
  EXPECT_EQ(d.ReplaceAll("%M1", "N"), 1);
  EXPECT_EQ(d.GetText(), "\xC4\xE3N\xBA\xC3");
}

TEST_F(RichTextTest, SetColorColoursEveryCharacter) {
  RichText t;
  t.ReadRtf("{\\rtf1{\\colortbl ;\\red9\\green9\\blue9;}a{\\b\\cf1 b}}");
  // Only the colour changes: the automatic "a" gets an explicit one and "b" stays bold.
  t.SetColor(RGB(1, 2, 3));
  EXPECT_EQ(t.FormatAt(0), Colored(RGB(1, 2, 3)));
  EXPECT_EQ(t.FormatAt(1), Colored(RGB(1, 2, 3), true));
}

TEST_F(RichTextTest, LaysOutLinesThatBreakAtBlanksAndBetweenDoubleByteCharacters) {
  RichText t;
  t.ReadPlain("aaaa bbbb cccc\n\n\xC4\xE3\xBA\xC3\xC4\xE3\xBA\xC3");
  // Measure a word to choose a width that holds two words and not three.
  const auto one = t.Layout(10000, Arial());
  ASSERT_EQ(one.size(), 3u);
  const int lineHeight = one[0].height;
  EXPECT_GT(lineHeight, 0);
  EXPECT_EQ(one[1].pieces.size(), 0u) << "the empty paragraph is an empty line";
  EXPECT_EQ(one[1].top, lineHeight);
  EXPECT_EQ(one[2].top, 2 * lineHeight);

  // The narrowest width that holds "aaaa bbbb c" on one line; one pixel less must
  // break before the third word.
  RichText probe;
  probe.ReadPlain("aaaa bbbb c");
  // Binary search for the smallest width that keeps the probe on one line. It relies on 1000 being
  // wide enough, and on a wider line never needing more breaks.
  int low = 1, width = 1000;
  while (low < width) {
    const int mid = (low + width) / 2;
    if (probe.Layout(mid, Arial()).size() > 1)
      low = mid + 1;
    else
      width = mid;
  }
  // At one pixel less, "aaaa bbbb c" no longer fits, so "cccc" moves down whole and the blank
  // before it stays on the first line. The empty paragraph and the double-byte one bring the count
  // to at least four.
  const auto lines = t.Layout(width - 1, Arial());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].pieces[0].text, "aaaa bbbb ");
  EXPECT_EQ(lines[1].pieces[0].text, "cccc");
  // Double-byte text breaks between characters and never inside one.
  const auto narrow = t.Layout(40, Arial());
  for (const auto& line : narrow) {
    for (const auto& piece : line.pieces) {
      // A first byte of 0x81 or more marks a double-byte piece; an odd length there would mean a
      // character was cut in half.
      if (!piece.text.empty() && static_cast<BYTE>(piece.text[0]) >= 0x81) {
        EXPECT_EQ(piece.text.size() % 2, 0u) << piece.text;
      }
    }
  }
}

TEST_F(RichTextTest, BiggerPiecesRaiseTheLineAndShareItsBaseline) {
  RichText t;
  t.ReadRtf("{\\rtf1 small {\\fs48 BIG}}");
  const auto lines = t.Layout(1000, Arial());
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].pieces.size(), 2u);
  const auto& small = lines[0].pieces[0];
  const auto& big = lines[0].pieces[1];
  EXPECT_EQ(big.y, 0);
  EXPECT_GT(small.y, 0) << "the small text sits lower, on the big text's baseline";
  EXPECT_GT(big.x, small.x);
  // 48 half-points are 24 points, which at 96 dots per inch make 24 * 96 / 72 = 32 pixels. The
  // height is negative because it measures the character and not the cell.
  EXPECT_EQ(plat::RichFont(Arial(), big.format).lfHeight, -32);
  EXPECT_EQ(plat::RichFont(Arial(), Colored(0, true)).lfWeight, FW_BOLD);
}

TEST_F(RichTextTest, DrawsOnlyTheLettersInTheirColoursInsideTheRectangle) {
  RichText t;
  t.ReadRtf("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}WW \\cf1 WW\\par WWWWWWWWWWWWWWWWWWWW}");
  plat::Surface s(200, 60);
  const std::uint16_t white = plat::PixelFormat::Rgb565().FromColor(RGB(255, 255, 255));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) s.Row(y)[x] = white;
  // The view spans the whole surface, so only the rectangle given to Draw can keep the letters in.
  // The long row of W is there to run past its right edge.
  plat::PixelView view{s.Row(0), s.Pitch(), 200, 60, RECT{0, 0, 200, 60}, false};
  t.Draw(view, RECT{10, 5, 110, 30}, Arial(), RGB(0, 255, 0));
  std::set<std::uint16_t> inside;
  bool outside = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool in = x >= 10 && x < 110 && y >= 5 && y < 30;
      if (in) {
        inside.insert(s.Row(y)[x]);
      } else if (s.Row(y)[x] != white) {
        outside = true;
      }
    }
  EXPECT_FALSE(outside);
  // The exact set shows that the automatic text took the green passed to Draw, that \cf1 kept its
  // red, and that no blended edge pixels or background fill appeared.
  EXPECT_EQ(inside, (std::set<std::uint16_t>{white, plat::ColorTo565(RGB(0, 255, 0)), plat::ColorTo565(RGB(255, 0, 0))}));
}

}  // namespace
