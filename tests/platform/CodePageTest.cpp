#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/CodePage.h"

using namespace plat;

namespace {

class CodePageTest : public ::testing::Test {
 protected:
  void TearDown() override { SetACP(936); }
};

// Characters with their exact bytes in each page.
struct Known {
  UINT codePage;
  const char* utf8;
  std::u16string utf16;
  std::string ansi;
};

const Known kKnown[] = {
    {936, "中", u"中", "\xD6\xD0"},
    {936, "文", u"文", "\xCE\xC4"},
    {936, "国体", u"国体", "\xB9\xFA\xCC\xE5"},
    {936, "€", u"€", "\x80"},  // a single byte of the page
    {936, "　A", u"　A", "\xA1\xA1" "A"},
    {950, "中", u"中", "\xA4\xA4"},
    {950, "文", u"文", "\xA4\xE5"},
    {950, "國體", u"國體", "\xB0\xEA\xC5\xE9"},
    {950, "許功", u"許功", "\xB3\x5C\xA5\x5C"},  // trail bytes that are backslashes
    {950, "€", u"€", "\xA3\xE1"},
    {950, "　A", u"　A", "\xA1\x40" "A"},
    {1252, "é", u"é", "\xE9"},
};

}  // namespace

TEST_F(CodePageTest, KnownCharactersRoundTripWithExactBytes) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE(std::to_string(k.codePage) + " " + k.utf8);
    EXPECT_EQ(AnsiToUtf16(k.ansi, k.codePage), k.utf16);
    EXPECT_EQ(Utf16ToAnsi(k.utf16, k.codePage), k.ansi);
    EXPECT_EQ(AnsiToUtf8(k.ansi, k.codePage), k.utf8);
    EXPECT_EQ(Utf8ToAnsi(k.utf8, k.codePage), k.ansi);
    ASSERT_TRUE(SetACP(k.codePage));
    EXPECT_EQ(AnsiToUtf16(k.ansi), k.utf16);
    EXPECT_EQ(Utf16ToAnsi(k.utf16), k.ansi);
    EXPECT_EQ(AnsiToUtf8(k.ansi), k.utf8);
    EXPECT_EQ(Utf8ToAnsi(k.utf8), k.ansi);
  }
}

TEST_F(CodePageTest, UnconvertibleCharactersBecomeOneQuestionMarkEach) {
  struct Case {
    UINT codePage;
    std::u16string text;
    std::string ansi;
  };
  const Case cases[] = {
      {950, u"A国B", "A?B"},         // simplified form, not in Big5
      {936, u"한中", "?\xD6\xD0"},    // Hangul, not in GBK
      {936, u"x\U0001F600y", "x?y"},  // a surrogate pair is one character
      {936, std::u16string(u"a") + char16_t(0xDC00) + u"b", "a?b"},  // lone low surrogate
      {936, std::u16string(u"a") + char16_t(0xD800), "a?"},          // high surrogate cut off
      {1252, u"中é", "?\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi);
    EXPECT_EQ(Utf16ToAnsi(c.text, c.codePage), c.ansi);
  }
  EXPECT_EQ(Utf8ToAnsi("A\xE5\x9B\xBD" "B", 950), "A?B");
}

TEST_F(CodePageTest, DamagedAnsiNeverReadsPastItsBytes) {
  struct Case {
    UINT codePage;
    std::string ansi;
    std::u16string text;
    std::string utf8;
  };
  const Case cases[] = {
      {936, "A\xD6", u"A?", "A?"},                // lead byte cut off at the end
      {936, "\x81 B", u"? B", "? B"},             // a lead byte before a byte that cannot trail it
      {936, "\xFF" "A", u"?A", "?A"},             // not a character of the page
      {936, "\xA1\x40" "A", u"?A", "?A"},        // a pair the page leaves unassigned: one '?'
      {950, "\xA4\xA4\xA4", u"中?", "中?"},
      {950, "\xA4\x7F", u"?\x7F", "?\x7F"},     // 0x7F cannot trail in Big5
      {936, std::string("\xD6\0\xD0", 3), std::u16string(u"?\0?", 3), std::string("?\0?", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ansi));
    // Exactly sized heap copies, so that a read past the end is caught by ASan.
    auto exact = std::make_unique<char[]>(c.ansi.size());
    std::memcpy(exact.get(), c.ansi.data(), c.ansi.size());
    std::string_view bytes(exact.get(), c.ansi.size());
    EXPECT_EQ(AnsiToUtf16(bytes, c.codePage), c.text);
    EXPECT_EQ(AnsiToUtf8(bytes, c.codePage), c.utf8);
  }
}

TEST_F(CodePageTest, DamagedUtf8GivesOneQuestionMarkPerFault) {
  struct Case {
    std::string utf8;
    std::string ansi;
  };
  const Case cases[] = {
      {"\xE4\xB8" "A", "?A"},           // a three-byte sequence missing its last byte
      {"A\xE4\xB8", "A?"},              // the same cut off at the end
      {"\xFF\xC0\x80", "???"},          // bytes never valid, and an overlong form
      {"\xED\xA0\x80", "???"},          // an encoded surrogate
      {"\xE4\xB8\xAD", "\xD6\xD0"},     // 中 itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    auto exact = std::make_unique<char[]>(c.utf8.size());
    std::memcpy(exact.get(), c.utf8.data(), c.utf8.size());
    EXPECT_EQ(Utf8ToAnsi(std::string_view(exact.get(), c.utf8.size()), 936), c.ansi);
  }
}

TEST_F(CodePageTest, AnsiCodePageSettingAndLeadBytes) {
  EXPECT_EQ(GetACP(), 936u);
  EXPECT_FALSE(SetACP(437));
  EXPECT_FALSE(SetACP(CP_ACP));
  EXPECT_EQ(GetACP(), 936u);
  EXPECT_TRUE(AnsiToUtf16("A", 437).empty()) << "an unknown page converts nothing";

  struct Case {
    UINT codePage;
    BYTE b;
    BOOL lead;
  };
  const Case cases[] = {
      {936, 0x40, FALSE}, {936, 0x80, FALSE}, {936, 0x81, TRUE}, {936, 0xD6, TRUE},
      {936, 0xFE, TRUE},  {936, 0xFF, FALSE}, {950, 0x80, FALSE}, {950, 0x81, TRUE},
      {950, 0xA4, TRUE},  {950, 0xFE, TRUE},  {950, 0xFF, FALSE}, {1252, 0xA4, FALSE},
      {437, 0xA4, FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDBCSLeadByteEx(c.codePage, c.b), c.lead) << c.codePage << " " << int(c.b);

  EXPECT_TRUE(IsDBCSLeadByte(0xD6));
  EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0xD6));
  ASSERT_TRUE(SetACP(1252));
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_FALSE(IsDBCSLeadByte(0xD6));
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_ACP, 0xD6));
  ASSERT_TRUE(SetACP(950));
  EXPECT_TRUE(IsDBCSLeadByte(0xA4));

  // The machine's page comes from the environment at start; an unknown one is refused.
  ASSERT_TRUE(SetACP(936));
  ::setenv("ZR5_CODEPAGE", "950", 1);
  EXPECT_TRUE(SetACPFromEnvironment());
  EXPECT_EQ(GetACP(), 950u);
  ::setenv("ZR5_CODEPAGE", "437", 1);
  EXPECT_FALSE(SetACPFromEnvironment());
  EXPECT_EQ(GetACP(), 950u);
  ::unsetenv("ZR5_CODEPAGE");
  EXPECT_TRUE(SetACPFromEnvironment());
  EXPECT_EQ(GetACP(), 950u);
}

TEST_F(CodePageTest, CharNextStepsCharactersAndStopsAtTheEnd) {
  struct Case {
    UINT codePage;
    std::string text;
    std::vector<int> starts;  // the offsets CharNextA visits from 0, ending at the NUL
  };
  const Case cases[] = {
      {936, "A\xD6\xD0" "B", {0, 1, 3, 4}},
      {936, "\xD6\xD0\xCE\xC4", {0, 2, 4}},
      {936, "A\xD6", {0, 1, 2}},  // a lead byte before the NUL steps one
      {950, "\xB3\x5C\\", {0, 2, 3}},
      {1252, "A\xD6\xD0", {0, 1, 2, 3}},
      {936, "", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    ASSERT_TRUE(SetACP(c.codePage));
    const char* s = c.text.c_str();
    std::vector<int> visited{0};
    for (const char* p = s; *p; p = CharNextA(p)) visited.push_back(int(CharNextA(p) - s));
    EXPECT_EQ(visited, c.starts);
    const char* end = s + c.text.size();
    EXPECT_EQ(CharNextA(end), end);
  }
}

TEST_F(CodePageTest, CharPrevScansFromTheStart) {
  struct Case {
    UINT codePage;
    std::string text;
    int from;
    int expected;
  };
  const Case cases[] = {
      // 0xD0 trails 中 yet is a lead-byte value: looking back from B must not stop on it.
      {936, "\xD6\xD0" "B", 3, 2},
      {936, "\xD6\xD0" "B", 2, 0},
      {936, "\xD6\xD0\xD6\xD0", 4, 2},
      {936, "\xD6\xD0\xD6\xD0", 3, 2},  // from inside a character: its start
      {936, "A\xD6\xD0", 1, 0},
      {936, "A\xD6\xD0", 0, 0},  // at the start it stays
      {950, "\xB3\x5C\\", 3, 2},
      {950, "\xB3\x5C\\", 2, 0},  // the backslash at 1 trails 許
      {1252, "\xD6\xD0" "B", 3, 2},
      {936, std::string("A\0BC", 4), 4, 1},  // the scan stops at the terminator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " from " + std::to_string(c.from));
    ASSERT_TRUE(SetACP(c.codePage));
    const char* s = c.text.c_str();
    EXPECT_EQ(CharPrevA(s, s + c.from) - s, c.expected);
  }
}

TEST_F(CodePageTest, ConversionsFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&failures, t] {
      UINT cp = t % 2 ? 950 : 936;
      std::string ansi = cp == 936 ? "\xD6\xD0\xCE\xC4" : "\xA4\xA4\xA4\xE5";
      for (int i = 0; i < 500; ++i) {
        if (AnsiToUtf16(ansi, cp) != u"中文") ++failures[t];
        if (Utf16ToAnsi(u"中文", cp) != ansi) ++failures[t];
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

namespace {

std::string Converted(const std::string& text) { return Utf16ToAnsi(AnsiToUtf16(text)); }

// The remembered round trip against the conversion itself: every lead byte with
// every byte after it, each single byte, a lead byte cut off at the end, and long
// random texts (with long runs of ASCII too), in each page.
TEST_F(CodePageTest, RoundTripIsTheConversionThereAndBack) {
  std::mt19937 rng(936);
  for (UINT page : {936u, 950u, 1252u}) {
    ASSERT_TRUE(SetACP(page));
    for (int lead = 0x80; lead < 0x100; ++lead) {
      for (int next = 0; next < 0x100; next += lead % 7 == 0 ? 1 : 5) {
        std::string pair{char(lead), char(next), 'a'};
        const std::string want = Converted(pair);
        RoundTripAnsi(pair);
        ASSERT_EQ(pair, want) << page << ": " << lead << " " << next;
      }
      std::string cut = std::string("ab") + char(lead);
      const std::string want = Converted(cut);
      RoundTripAnsi(cut);
      ASSERT_EQ(cut, want) << page << ": " << lead << " at the end";
    }
    // Mostly random bytes, and mostly ASCII with a byte from 0x80 up here and there.
    for (int round = 0; round < 400; ++round) {
      const unsigned asciiShare = round % 2 ? 1 : 11;
      std::string text(rng() % 40, '\0');
      for (char& c : text) c = char(rng() % (asciiShare + 3) < asciiShare ? 'A' + rng() % 26 : rng());
      const std::string want = Converted(text);
      RoundTripAnsi(text);
      ASSERT_EQ(text, want) << page;
    }
  }
  ASSERT_TRUE(SetACP(936));
  std::string chinese = "\xD6\xD0\xCE\xC4 text \xB9\xFA\xCC\xE5", empty;
  const std::string before = chinese;
  RoundTripAnsi(chinese);
  RoundTripAnsi(empty);
  EXPECT_EQ(chinese, before) << "text the page can show stays";
  EXPECT_TRUE(empty.empty());
}

}  // namespace
