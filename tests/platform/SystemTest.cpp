#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "platform/System.h"
#include "platform/Text.h"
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

// The keys the README gives: Enter (or keypad Enter) or Space chooses the first
// button, Escape closes, cancelling a box that asks, as a right click or closing the
// window does; a click chooses the button it was pressed and released on. Only a
// key pressed in the box counts: the release of one pressed before it opened, or the
// repeats of one held since then, close nothing.
TEST(MessageBoxTest, TheDesktopBoxAnswersTheKeysAndClicksItWasGiven) {
  const auto key = [](Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  };
  const auto press = [&](SDL_Scancode code) {
    return std::vector<SDL_Event>{key(SDL_KEYDOWN, code), key(SDL_KEYUP, code)};
  };
  const auto mouse = [](Uint32 type, Uint8 button, POINT at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = at.x;
    e.button.y = at.y;
    return e;
  };
  // The middle of the button with the index, or a point outside every button.
  const auto on = [](const plat::sdl::MessageBoxView& box, int button) {
    if (button < 0) return POINT{2, 2};
    const RECT& r = box.Buttons()[static_cast<std::size_t>(button)].rect;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  const auto click = [&](Uint8 button, int down, int up) {
    return [=](const plat::sdl::MessageBoxView& box) {
      return std::vector<SDL_Event>{mouse(SDL_MOUSEBUTTONDOWN, button, on(box, down)),
                                    mouse(SDL_MOUSEBUTTONUP, button, on(box, up))};
    };
  };
  const auto keys = [](std::vector<SDL_Event> events) {
    return [=](const plat::sdl::MessageBoxView&) { return events; };
  };
  SDL_Event closing{};
  closing.type = SDL_WINDOWEVENT;
  closing.window.event = SDL_WINDOWEVENT_CLOSE;

  struct Case {
    const char* what;
    UINT type;
    std::function<std::vector<SDL_Event>(const plat::sdl::MessageBoxView&)> events;
    int answer;  // 0: the box stays open
  };
  const Case cases[] = {
      {"Enter", MB_OK, keys(press(SDL_SCANCODE_RETURN)), IDOK},
      {"keypad Enter", MB_OKCANCEL, keys(press(SDL_SCANCODE_KP_ENTER)), IDOK},
      {"Space", MB_YESNO, keys(press(SDL_SCANCODE_SPACE)), IDYES},
      {"Escape, one button", MB_OK, keys(press(SDL_SCANCODE_ESCAPE)), IDOK},
      {"Escape, yes or no", MB_YESNO, keys(press(SDL_SCANCODE_ESCAPE)), IDNO},
      {"Escape, yes, no or cancel", MB_YESNOCANCEL, keys(press(SDL_SCANCODE_ESCAPE)), IDCANCEL},
      {"another key", MB_OK, keys(press(SDL_SCANCODE_A)), 0},
      {"a release of a key pressed before", MB_OK, keys({key(SDL_KEYUP, SDL_SCANCODE_RETURN)}), 0},
      {"the repeats of a key held since before", MB_OK,
       keys({key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, true), key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, true),
             key(SDL_KEYUP, SDL_SCANCODE_RETURN)}),
       0},
      {"a click on the second button", MB_OKCANCEL, click(SDL_BUTTON_LEFT, 1, 1), IDCANCEL},
      {"a click on the third button", MB_ABORTRETRYIGNORE, click(SDL_BUTTON_LEFT, 2, 2), IDIGNORE},
      {"pressed on one button, released on another", MB_OKCANCEL, click(SDL_BUTTON_LEFT, 0, 1), 0},
      {"pressed beside the buttons, released on one", MB_OKCANCEL, click(SDL_BUTTON_LEFT, -1, 0), 0},
      {"a right click", MB_YESNO, click(SDL_BUTTON_RIGHT, -1, -1), IDNO},
      {"the window closed", MB_RETRYCANCEL, keys({closing}), IDCANCEL},
  };
  for (const Case& c : cases) {
    plat::sdl::MessageBoxView box("Go on?", c.type);
    const std::vector<SDL_Event> events = c.events(box);
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
      EXPECT_EQ(box.OnEvent(events[i]), 0) << c.what << ", event " << i;
    EXPECT_EQ(box.OnEvent(events.back()), c.answer) << c.what;
  }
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

// The desktop's box is drawn by the program itself, with its own text layer: the
// display library's box drew with the display server's core fonts, and where the
// only one of those to match was the install step's Chinese bitmap face, English
// showed as rows of Chinese signs. Its lines are those the columns break the text
// into, each drawn in the box's face at its place; its buttons stand in a row below
// the text, inside the box, which fits the smallest screen.
TEST(MessageBoxText, TheBoxDrawsItsLinesWithTheProgramsTextAndItsButtonsBelow) {
  const std::string text =
      "\"/home/someone/games/a-folder-with-a-rather-long-name\" is not a game folder: it holds no "
      "\"Language.dll\".\r\n\r\nName the game folder with --game DIR (or ZR5_GAME_DIR), or start the game with "
      "scripts/zr5, which starts it on the test world when no game folder is given.";
  plat::sdl::MessageBoxView box(text, MB_YESNOCANCEL);

  std::string unbroken = text;
  std::erase(unbroken, '\r');
  const std::string wrapped = plat::sdl::WrapBoxText(unbroken, plat::sdl::kBoxColumns);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; start <= wrapped.size(); start = end + 1) {
    end = std::min(wrapped.find('\n', start), wrapped.size());
    lines.push_back(wrapped.substr(start, end - start));
  }
  EXPECT_EQ(box.Lines(), lines);
  EXPECT_LE(box.Width(), 800);
  EXPECT_LE(box.Height(), 600);

  // The text as the program's text layer draws it in the box's face, each line at
  // its place, against the box's own picture: the same pixels carry ink.
  const plat::Surface& picture = box.Draw();
  const std::uint16_t paper = picture.Row(2)[2];  // inside the frame, beside the text
  plat::Surface expected(box.Width(), box.Height());
  plat::Fill(expected, nullptr, paper);
  HFONT font = CreateFontA(plat::sdl::MessageBoxView::kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                           0, 0, plat::sdl::MessageBoxView::kFace);
  HDC dc = plat::CreateSurfaceDC(expected);
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  for (std::size_t i = 0; i < lines.size(); ++i)
    TextOutA(dc, box.LineOrigin(i).x, box.LineOrigin(i).y, lines[i].data(), static_cast<int>(lines[i].size()));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  DeleteDC(dc);
  DeleteObject(font);
  const int textBottom = box.LineOrigin(lines.size() - 1).y + tm.tmHeight;
  int ink = 0, differing = 0;
  for (int y = 1; y < textBottom; ++y)
    for (int x = 1; x < box.Width() - 1; ++x) {
      const bool drawn = picture.Row(y)[x] != paper, wanted = expected.Row(y)[x] != paper;
      ink += wanted;
      differing += drawn != wanted;
    }
  EXPECT_GT(ink, 1000) << "the text is drawn";
  EXPECT_EQ(differing, 0) << "the box draws its lines as the text layer does";

  const std::vector<plat::sdl::MessageBoxView::Button>& buttons = box.Buttons();
  ASSERT_EQ(buttons.size(), 3u);
  const int ids[] = {IDYES, IDNO, IDCANCEL};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const RECT& r = buttons[i].rect;
    EXPECT_EQ(buttons[i].id, ids[i]);
    EXPECT_GE(r.top, textBottom) << buttons[i].label << " is below the text";
    EXPECT_EQ(r.top, buttons[0].rect.top) << buttons[i].label << " is in the row";
    EXPECT_TRUE(r.left > 0 && r.right < box.Width() && r.bottom < box.Height()) << buttons[i].label;
    if (i > 0) EXPECT_GT(r.left, buttons[i - 1].rect.right) << buttons[i].label << " is right of the one before";
  }
}

}  // namespace
