#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/TextInfor.h"
#include "platform/CodePage.h"

namespace {

using Spans = std::vector<std::pair<int, int>>;

Spans LinesOf(const C_TextInfor& t) {
  Spans s;
  for (const TextSpan& l : t.GetLines()) s.emplace_back(l.nStart, l.nEnd);
  return s;
}

// A text info in a fixed-width face with left/top alignment, and the advances of a
// single-byte and a double-byte character in it.
class TextInforTest : public ::testing::Test {
 public:
  void UseCodePage(UINT cp) {
    plat::SetACP(cp);
    SetPunctuationTables(cp == 950);
  }
  void SetUp() override {
    UseCodePage(936);
    info.SetFont("Fixedsys", 400, 16, 0);
    info.SetAlign(0);
    Measure();
  }
  void TearDown() override { UseCodePage(936); }
  void Measure() {
    A = info.CalcTextSize("a", 0, 0).cx;
    C = info.CalcTextSize(Enc("中").c_str(), 0, 0).cx;
    ASSERT_GT(A, 0);
    ASSERT_GT(C, 0);
  }
  // Texts are written in UTF-8 here and turned into the current code page.
  static std::string Enc(const char* utf8) { return plat::Utf8ToAnsi(utf8); }
  Spans Break(const std::string& text, int width) {
    info.SetBoxSize(width, 600);
    info.SetText(text.c_str());
    return LinesOf(info);
  }

  C_TextInfor info;
  int A = 0, C = 0;
};

struct BreakCase {
  const char* text;  // UTF-8
  int singles, doubles, extra;  // box width = singles * A + doubles * C + extra
  Spans lines;
};

void RunBreakTable(TextInforTest& t, const std::vector<BreakCase>& cases, int A, int C) {
  for (const BreakCase& c : cases) {
    std::string text = plat::Utf8ToAnsi(c.text);
    int width = c.singles * A + c.doubles * C + c.extra;
    EXPECT_EQ(t.Break(text, width), c.lines) << c.text << " in " << width;
  }
}

}  // namespace

using TextInforBreak = TextInforTest;

TEST_F(TextInforBreak, LineBreaksInGbk) {
  std::vector<BreakCase> cases = {
      // Plain double-byte text fills each line.
      {"中文中文中文", 0, 4, 1, {{0, 8}, {8, 12}}},
      // A full stop never starts a line: the character before it goes along.
      {"中文中。文", 0, 3, 0, {{0, 4}, {4, 10}}},
      {"中文中，文", 0, 3, 0, {{0, 4}, {4, 10}}},
      {"中文中！", 0, 3, 0, {{0, 4}, {4, 8}}},
      // A comma that fits stays at the end of its line.
      {"中文，中文", 0, 3, 0, {{0, 6}, {6, 10}}},
      // Single-byte words are kept whole; the space stays at the end of the line.
      {"Hello world", 9, 0, 0, {{0, 6}, {6, 11}}},
      {"ab cd ef", 7, 0, 0, {{0, 6}, {6, 8}}},
      // A word wider than the box breaks at the last byte that fits.
      {"abcdefghij", 4, 0, 0, {{0, 4}, {4, 8}, {8, 10}}},
      // A double-byte character ends a word: the break falls after it.
      {"中文abc", 3, 2, -1, {{0, 4}, {4, 7}}},
      // Newlines end lines, and a final newline adds an empty line.
      {"ab\ncd\n", 20, 0, 0, {{0, 2}, {3, 5}, {6, 6}}},
      {"\n\nab", 20, 0, 0, {{0, 0}, {1, 1}, {2, 4}}},
      // A carriage return stays on its line.
      {"ab\r\ncd", 20, 0, 0, {{0, 3}, {4, 6}}},
      // A box narrower than the first character: one line of the whole rest.
      {"中文\n中", 0, 1, -1, {{0, 7}}},
  };
  RunBreakTable(*this, cases, A, C);
}

TEST_F(TextInforBreak, LineBreaksInBig5) {
  UseCodePage(950);
  Measure();
  std::vector<BreakCase> cases = {
      {"中文中文中文", 0, 4, 1, {{0, 8}, {8, 12}}},
      {"中文中。文", 0, 3, 0, {{0, 4}, {4, 10}}},
      {"中文中，文", 0, 3, 0, {{0, 4}, {4, 10}}},
      {"中文中」文", 0, 3, 0, {{0, 4}, {4, 10}}},
      // Trail bytes in the single-byte range ("功" ends in a backslash, "許" too)
      // are part of their character, never a word of their own.
      {"功許功許", 0, 3, 0, {{0, 6}, {6, 8}}},
      {"ab功cd", 3, 1, -1, {{0, 4}, {4, 6}}},
      {"Hello world", 9, 0, 0, {{0, 6}, {6, 11}}},
  };
  RunBreakTable(*this, cases, A, C);
}

TEST_F(TextInforBreak, PunctuationTablesFollowTheCodePage) {
  // The GBK full stop's bytes are not punctuation in the Big5 table.
  std::string text = std::string("\xD6\xD0\xCE\xC4\xD6\xD0") + "\xA1\xA3";
  SetPunctuationTables(0);
  EXPECT_TRUE(IsNoLineStartChar(text.c_str() + 6));
  EXPECT_EQ(Break(text, 3 * C), (Spans{{0, 4}, {4, 8}}));
  SetPunctuationTables(1);
  EXPECT_FALSE(IsNoLineStartChar(text.c_str() + 6));
  EXPECT_EQ(Break(text, 3 * C), (Spans{{0, 6}, {6, 8}}));
  EXPECT_EQ(g_strNoStartSingle, std::string(" ;,.!?\t"));
  EXPECT_EQ(g_strNoStartDouble.size(), 42u);
  SetPunctuationTables(0);
  EXPECT_EQ(g_strNoStartDouble.size(), 46u);
  EXPECT_FALSE(IsNoLineStartChar(""));
}

TEST_F(TextInforBreak, PunctuationTablesHoldTheClosingMarksInOrder) {
  // The double-byte set is searched as one string, so its bytes and their order
  // both matter: it must be exactly these characters in the code page, in order.
  struct Table {
    UINT codePage;
    const char* marks;  // UTF-8
  } tables[] = {
      {950, "。，；：？！…—‥’”～〕）〉》」』．】｝"},
      {936, "。，；：？！…—¨’”～〕〉）》·］｝】』」〗"},
  };
  for (const Table& t : tables) {
    UseCodePage(t.codePage);
    const std::string marks = plat::Utf8ToAnsi(t.marks, t.codePage);
    EXPECT_EQ(g_strNoStartDouble, marks) << t.codePage;
    for (size_t i = 0; i + 1 < marks.size(); i += 2) {
      const std::string one = marks.substr(i, 2) + "x";
      EXPECT_TRUE(IsNoLineStartChar(one.c_str())) << t.codePage << " pair " << i / 2;
    }
    // Opening marks and ordinary characters may start a line.
    for (const char* free : {"（", "「", "《", "中", "a", "\n"})
      EXPECT_FALSE(IsNoLineStartChar(plat::Utf8ToAnsi(free, t.codePage).c_str())) << t.codePage << " " << free;
  }
  for (char c : std::string(" ;,.!?\t")) EXPECT_TRUE(IsNoLineStartChar(std::string(1, c).c_str())) << int(c);
}

TEST_F(TextInforTest, MarkupBecomesRuns) {
  struct Case {
    const char* source;
    const char* display;
    Spans runs;
  } cases[] = {
      {"a<bc>d", "abcd", {{1, 3}}},
      {"a<bc", "a<bc", {}},
      {"ab<", "ab<", {}},
      {"x<>", "x", {{1, 1}}},
      {"<a<b>c>", "a<bc>", {{0, 3}}},  // the first close tag ends the run
      {"<a>b<c>", "abc", {{0, 1}, {2, 3}}},
  };
  info.SetBoxSize(400, 100);
  for (const Case& c : cases) {
    info.SetText(c.source);
    EXPECT_EQ(info.GetText(), c.display) << c.source;
    Spans runs;
    for (const TextSpan& r : info.GetRuns()) runs.emplace_back(r.nStart, r.nEnd);
    EXPECT_EQ(runs, c.runs) << c.source;
  }
  // Markup off: the tags are text.
  info.SetMarkup(0);
  info.SetText("a<b>");
  EXPECT_EQ(info.GetText(), "a<b>");
  EXPECT_TRUE(info.GetRuns().empty());
}

TEST_F(TextInforTest, RunsAreCutAtLineEndsAndPutBack) {
  EXPECT_FALSE(info.SetTagDelimiters("", "/d}"));
  EXPECT_FALSE(info.SetTagDelimiters("{/d", nullptr));
  ASSERT_TRUE(info.SetTagDelimiters("{/d", "/d}"));
  info.SetBoxSize(3 * A, 100);
  info.SetText("x{/dabcde/d}y");
  EXPECT_EQ(info.GetText(), "xabcdey");
  ASSERT_EQ(LinesOf(info), (Spans{{0, 3}, {3, 6}, {6, 7}}));
  std::vector<std::tuple<int, int, int>> runs;
  for (const TextSpan& r : info.GetRuns()) runs.emplace_back(r.nStart, r.nEnd, r.nLine);
  EXPECT_EQ(runs, (std::vector<std::tuple<int, int, int>>{{1, 3, 0}, {3, 6, 1}}));
  EXPECT_EQ(info.GetMarkedText(0, 3), "x{/dab/d}{/dcde/d}y");
  EXPECT_EQ(info.GetMarkedText(1, 1), "{/dcde/d}");
  EXPECT_EQ(info.GetMarkedText(-1, 2), "");

  info.SetTagDelimiters("<", ">");
  info.SetBoxSize(400, 100);
  info.SetText("ab\n<cd>\n");
  EXPECT_EQ(info.GetMarkedText(0, 5), "ab\n<cd>\n");
}

TEST_F(TextInforTest, SizesAndLineQueries) {
  info.SetLineSpace(2);
  info.SetBoxSize(400, 100);
  info.SetText("line1\n");
  EXPECT_EQ(LinesOf(info), (Spans{{0, 5}, {6, 6}}));
  EXPECT_EQ(info.GetTextHeight(), 2 * 16 + 2);
  EXPECT_EQ(info.GetLineHeight(), 18);

  // Width 0: the widest line as broken at newlines only.
  EXPECT_EQ(info.CalcTextSize("ab\nabcd", 0, 0).cx, 4 * A);
  EXPECT_EQ(info.CalcTextSize("ab\nabcd", 0, 0).cy, 2 * 18 - 2);
  EXPECT_EQ(info.CalcTextSize("ab\n", 640, 0).cy, 2 * 18 - 2);
  EXPECT_EQ(info.CalcTextSize("abc", 640, 600).cx, 3 * A);
  SIZE two = info.CalcTextSize("abcdef", 3 * A, 0);
  EXPECT_EQ(two.cx, 3 * A);
  EXPECT_EQ(two.cy, 2 * 18 - 2);
  EXPECT_EQ(info.CalcTextSize("", 100, 0).cx, 0);
  EXPECT_EQ(info.CalcTextSize(nullptr, 100, 0).cy, 0);

  info.SetBoxSize(3 * A, 100);
  info.SetText("abcdef\nxy");
  ASSERT_EQ(LinesOf(info), (Spans{{0, 3}, {3, 6}, {7, 9}}));
  EXPECT_EQ(info.GetLineCount(), 3);
  EXPECT_EQ(info.GetLineStart(2), 7);
  EXPECT_EQ(info.GetLineStart(3), -1);
  EXPECT_EQ(info.GetLineEnd(1), 6);
  EXPECT_EQ(info.GetLineEnd(-1), 0);
  EXPECT_EQ(info.GetLineLength(2), 2);
  struct {
    int pos, line;
  } fromChar[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, -1}, {7, 2}, {8, 2}, {9, 2}, {100, 2}};
  for (auto c : fromChar) EXPECT_EQ(info.GetLineFromChar(c.pos), c.line) << c.pos;

  // A line break ends its line whatever the next line starts with: a space, or a
  // mark that may not start a line, after a break makes no row of its own.
  info.SetBoxSize(400, 100);
  info.SetText("ab\n cd\n ef\n;gh");
  EXPECT_EQ(LinesOf(info), (Spans{{0, 2}, {3, 6}, {7, 10}, {11, 14}}));

  info.SetBoxSize(3 * A, 100);
  info.SetText("abcdef\nxy");
  info.SetSingleLine(1);
  EXPECT_EQ(info.GetLineCount(), 1);
  EXPECT_EQ(info.GetLineStart(2), 0);
  EXPECT_EQ(info.GetLineLength(5), 9);
  EXPECT_EQ(info.GetLineFromChar(8), 0);
}

TEST_F(TextInforTest, PositionsFollowTheAlignment) {
  info.SetBoxSize(10 * A, 100);
  info.SetText("abcd\nab");
  const int h = 16;
  struct Case {
    int align, pos;
    POINT want;
  } cases[] = {
      {0, 0, {0, 0}},
      {0, 2, {2 * A, 0}},
      {0, 4, {4 * A, 0}},  // the newline belongs to line 0
      {0, 5, {0, h}},
      {0, 7, {2 * A, h}},  // the end of the text
      {0, 50, {2 * A, h}},
      {TEXT_HCENTER, 5, {(10 * A - 2 * A) / 2, h}},
      {TEXT_RIGHT, 1, {10 * A - 4 * A + A, 0}},
      {TEXT_VCENTER, 0, {0, (100 - 2 * h) / 2}},
      {TEXT_BOTTOM, 5, {0, 100 - 2 * h + h}},
  };
  for (const Case& c : cases) {
    info.SetAlign(c.align);
    POINT p{-1, -1};
    ASSERT_TRUE(info.GetCharPos(c.pos, &p)) << c.align << " " << c.pos;
    EXPECT_EQ(p.x, c.want.x) << c.align << " " << c.pos;
    EXPECT_EQ(p.y, c.want.y) << c.align << " " << c.pos;
  }
  info.SetAlign(0);
  POINT p{7, 7};
  EXPECT_FALSE(info.GetCharPos(-1, &p));
  EXPECT_EQ(p.x, 7);
  ASSERT_TRUE(info.GetLinePos(1, &p));
  EXPECT_EQ(p.y, h);
  EXPECT_FALSE(info.GetLinePos(2, &p));
  ASSERT_TRUE(info.GetLineEndPos(0, &p));
  EXPECT_EQ(p.x, 4 * A);
  info.SetAlign(TEXT_RIGHT);
  ASSERT_TRUE(info.GetLineEndPos(1, &p));
  EXPECT_EQ(p.x, 10 * A);
  EXPECT_EQ(p.y, h);
  EXPECT_FALSE(info.GetLineEndPos(5, &p));
  EXPECT_EQ(p.x, 0);

  // Single-line mode puts every line on one row.
  info.SetAlign(0);
  info.SetBoxSize(2 * A, 100);
  info.SetSingleLine(1);
  info.SetText("abcd");
  ASSERT_TRUE(info.GetCharPos(3, &p));
  EXPECT_EQ(p.x, 3 * A);
  EXPECT_EQ(p.y, 0);
  // An empty text has its origin at the top left.
  info.SetText("");
  ASSERT_TRUE(info.GetCharPos(5, &p));
  EXPECT_EQ(p.x, 0);
}

TEST_F(TextInforTest, DamagedDoubleByteTextStaysInside) {
  // A lead byte cut off at the end, texts of lead bytes only: the layout and every
  // position stay inside the text (the sanitizers see any overread).
  const char* texts[] = {"ab\xD6", "\xD6", "\xD6\xD6\xD6", "a\xD6\n\xD6", "\x81\x81\x81\x81\x81"};
  for (int width : {1, A, 3 * A, 400}) {
    for (const char* t : texts) {
      info.SetBoxSize(width, 100);
      info.SetText(t);
      int L = (int)info.GetText().size();
      int prevEnd = 0;
      for (const TextSpan& l : info.GetLines()) {
        EXPECT_GE(l.nStart, prevEnd);
        EXPECT_LE(l.nEnd, L);
        prevEnd = l.nEnd;
      }
      POINT p{};
      for (int pos = 0; pos <= L + 2; ++pos) info.GetCharPos(pos, &p);
      info.CalcTextSize(t, width, 0);
    }
  }
}

// Screens were laid out for the Song faces' cells: at height 12 seven digits are 42
// pixels wide and a line of that box holds exactly them.
TEST_F(TextInforTest, SongTextBreaksOnCells) {
  info.SetFont("\xCB\xCE\xCC\xE5", 400, 12, 0);  // the Song face, in GBK
  EXPECT_EQ(info.CalcTextSize("9999999", 0, 0).cx, 42);
  EXPECT_EQ(info.CalcTextSize(Enc("金钱9999999").c_str(), 0, 0).cx, 24 + 42);
  EXPECT_EQ(Break("99999999", 42), (Spans{{0, 7}, {7, 8}}));
  EXPECT_EQ(Break(Enc("中文中文中文"), 54), (Spans{{0, 8}, {8, 12}}));
  info.SetAlign(TEXT_HCENTER);
  info.SetBoxSize(60, 12);
  info.SetText("9999999");
  POINT p{};
  ASSERT_TRUE(info.GetCharPos(0, &p));
  EXPECT_EQ(p.x, (60 - 42) / 2);
}
