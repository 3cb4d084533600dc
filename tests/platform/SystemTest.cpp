#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/sdl/SdlMessageBox.h"

namespace {

// Sets an environment variable (or removes it, for nullopt) for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
    tzset();
  }
  ~ScopedEnv() {
    if (m_old) setenv(m_name, m_old->c_str(), 1); else unsetenv(m_name);
    tzset();
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(CTimeTest, LocalTimeInTheUsersZone) {
  ScopedEnv tz("TZ", "CST-8");  // eight hours ahead of UTC, no daylight saving
  const CTime t(2004, 2, 29, 13, 5, 9);
  EXPECT_EQ(t.GetTime(), 1078031109);  // 05:05:09 UTC
  EXPECT_EQ(t.GetYear(), 2004);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 29);
  EXPECT_EQ(t.GetHour(), 13);
  EXPECT_EQ(t.GetMinute(), 5);
  EXPECT_EQ(t.GetSecond(), 9);
  EXPECT_EQ(t.GetDayOfWeek(), 1);  // a Sunday
  EXPECT_EQ(t.Format("------------------------%H:%M, %m.%d, %Y"), "------------------------13:05, 02.29, 2004");
  EXPECT_EQ(t.Format("%Y/%m/%d %H:%M:%S"), "2004/02/29 13:05:09");
  EXPECT_EQ(t.Format(""), "");
  EXPECT_EQ(t.Format(nullptr), "");
  EXPECT_EQ(t.Format(std::string(3000, 'x').c_str()), std::string(3000, 'x'));  // longer than a first guess

  // Out-of-range fields carry over as the C library does.
  EXPECT_EQ(CTime(2004, 2, 30, 0, 0, 0).Format("%m.%d"), "03.01");
}

TEST(CTimeTest, FixedTimeForTests) {
  plat::SetFixedTime(1078031109);
  EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1078031109);
  plat::SetFixedTime(0);
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  EXPECT_LE(std::abs(CTime::GetCurrentTime().GetTime() - now), 2);
}

TEST(DebugOutputTest, GoesToTheSink) {
  std::vector<std::string> seen;
  plat::SetDebugOutputSink([&](const std::string& s) { seen.push_back(s); });
  OutputDebugStringA("The flic frames is error\n");
  OutputDebugStringA(nullptr);
  plat::SetDebugOutputSink(nullptr);
  OutputDebugStringA("after");
  EXPECT_EQ(seen, (std::vector<std::string>{"The flic frames is error\n", ""}));
}

TEST(MessageBoxTest, HeadlessLogsAndAnswers) {
  plat::SetMessageBoxHandler(nullptr);
  plat::ClearMessageBoxLog();
  struct Case {
    UINT type;
    int want;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNOCANCEL, IDYES},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_RETRYCANCEL, IDCANCEL},  // never an endless retry when nobody answers
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.want) << c.type;

  plat::ClearMessageBoxLog();
  plat::PushMessageBoxAnswer(IDNO);
  plat::PushMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "first", "c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "second", nullptr, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, "c", MB_YESNO), IDYES);  // script used up
  EXPECT_EQ(plat::MessageBoxLog(), (std::vector<std::string>{"first", "second", ""}));

  plat::PushMessageBoxAnswer(IDNO);
  plat::ClearMessageBoxLog();  // drops the unused answer too
  EXPECT_EQ(MessageBoxA(nullptr, "x", "c", MB_YESNO), IDYES);
  plat::ClearMessageBoxLog();
}

TEST(MessageBoxTest, ReplaceableHandler) {
  std::vector<std::string> calls;
  plat::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT type) {
    calls.push_back(caption + "|" + text + "|" + std::to_string(type));
    return IDRETRY;
  });
  EXPECT_EQ(MessageBoxA(nullptr, "The flic frames is error", "ERROR", MB_OK), IDRETRY);
  EXPECT_EQ(MessageBoxA(nullptr, "t", nullptr, MB_RETRYCANCEL), IDRETRY);
  plat::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"ERROR|The flic frames is error|0", "Error|t|5"}));
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OK), IDOK);
  plat::ClearMessageBoxLog();
}

TEST(MessageBoxTest, DesktopBoxFallsBackWithoutADisplay) {
  // No display at all, so no real box can appear and block the test.
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  plat::ClearMessageBoxLog();
  plat::sdl::InstallMessageBoxHandler();
  plat::PushMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "\xC4\xE3\xBA\xC3", "c", MB_YESNO), IDNO);
  EXPECT_EQ(plat::MessageBoxLog(), std::vector<std::string>{"\xC4\xE3\xBA\xC3"});
  plat::SetMessageBoxHandler(nullptr);
  plat::ClearMessageBoxLog();
}

// The desktop's box is as wide as its longest line: lines are broken between words
// to fit the columns, the line ends of the text stay, a word wider than a line (a
// long folder name) is broken within it and a Chinese character counts two columns
// and is never split.
TEST(MessageBoxText, LinesAreWrappedToTheBoxsColumns) {
  struct Case {
    std::string text, wrapped;
  };
  const Case cases[] = {
      {"one two three four", "one two\nthree four"},
      {"one two\n\nthree   four five", "one two\n\nthree four\nfive"},
      {"/a/very/long/folder/name is not", "/a/very/lo\nng/folder/\nname is\nnot"},
      {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD",
       "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\n\xE5\xA5\xBD"},
      {"short", "short"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::sdl::WrapBoxText(c.text, 10), c.wrapped) << c.text;

  // The start's box without a game folder, on a long folder name: every line fits.
  const std::string text =
      "\"/home/someone/games/a-folder-with-a-rather-long-name/and-another-one-below-it\" is not a game folder: it "
      "holds no \"Language.dll\".\n\nName the game folder with --game DIR (or ZR5_GAME_DIR), or start the game "
      "with scripts/zr5, which starts it on the test world when no game folder is given.";
  const std::string wrapped = plat::sdl::WrapBoxText(text, plat::sdl::kBoxColumns);
  std::size_t start = 0, lines = 0;
  for (std::size_t end; start <= wrapped.size(); start = end + 1, ++lines) {
    end = std::min(wrapped.find('\n', start), wrapped.size());
    EXPECT_LE(end - start, static_cast<std::size_t>(plat::sdl::kBoxColumns)) << wrapped.substr(start, end - start);
  }
  EXPECT_GE(lines, 5u);
  std::string words = wrapped, original = text;
  for (std::string* s : {&words, &original}) std::erase_if(*s, [](char ch) { return ch == ' ' || ch == '\n'; });
  EXPECT_EQ(words, original) << "nothing but blanks and line ends changes";
}

}  // namespace
