#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <string>
#include <vector>

#include "engine/DXTextEditer.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/IME.h"
#include "platform/CodePage.h"
#include "platform/Imm.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"
#include "support/TextTyping.h"

namespace {

const char kEditerSong[] = "\xCB\xCE\xCC\xE5";

std::string Ansi(const char* utf8) { return plat::Utf8ToAnsi(utf8); }

// The notify window: records notifications and the keys passed on to it.
class TextEditerOwner : public C_BaseWnd {
 public:
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM*) override {
    log.push_back(std::to_string(*pMsg) + ":" + std::to_string(*pW));
    return 1;
  }
  void OnKeyDown(UINT* pKey, UINT*, UINT*) override { log.push_back("key " + std::to_string(*pKey)); }
  std::vector<std::string> log;
  int Count(const std::string& s) const { return (int)std::count(log.begin(), log.end(), s); }
};

struct KeyCase {
  const char* keys;
  const char* text;  // UTF-8
  int caret;         // bytes
};

class TextEditer : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetACP(936);
    SetPunctuationTables(0);
    plat::ResetIme();
  }
  void Make(bool singleLine, int width = 300, int height = 20, const char* face = kEditerSong) {
    edit.Create(width, height, 10, 10, 5, &owner, singleLine);
    edit.SetFont(face, 400, 16, 0);
    edit.SetFocus(TRUE);
    owner.log.clear();
  }
  void Key(UINT scan) {
    UINT repeat = 1, flags = 0;
    edit.OnKeyDown(&scan, &repeat, &flags);
  }
  void Char(BYTE c) {
    UINT ch = c, repeat = 1, flags = 0;
    edit.OnChar(&ch, &repeat, &flags);
  }
  // Keys: UTF-8 text typed byte by byte in the code page, {L} {R} {H} {E} {U}
  // {D} {DEL} (keys), {BS} {ENT} (characters) and {xHH} (one byte).
  void Play(const std::string& keys) {
    static const std::pair<const char*, int> kTokens[] = {
        {"{L}", -203}, {"{R}", -205}, {"{H}", -199}, {"{E}", -207}, {"{U}", -200},
        {"{D}", -208}, {"{DEL}", -211}, {"{BS}", 8},  {"{ENT}", 13},
    };
    size_t i = 0;
    while (i < keys.size()) {
      bool token = false;
      for (auto [name, code] : kTokens) {
        if (keys.compare(i, std::strlen(name), name) == 0) {
          if (code < 0)
            Key((UINT)-code);
          else
            Char((BYTE)code);
          i += std::strlen(name);
          token = true;
          break;
        }
      }
      if (token) continue;
      if (keys.compare(i, 2, "{x") == 0) {
        Char((BYTE)std::stoi(keys.substr(i + 2, 2), nullptr, 16));
        i += 5;
        continue;
      }
      size_t j = keys.find('{', i);
      if (j == std::string::npos) j = keys.size();
      for (unsigned char b : Ansi(keys.substr(i, j - i).c_str())) Char(b);
      i = j;
    }
  }

  void RunKeyTable(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
      edit.SetText("");
      Play(c.keys);
      EXPECT_EQ(edit.GetText(), Ansi(c.text)) << c.keys;
      EXPECT_EQ(edit.GetCaretPos(), c.caret) << c.keys;
    }
  }

  support::HeadlessDriver driver;
  support::InputDriver input;
  TextEditerOwner owner;
  C_DXTextEditer edit;
};

TEST_F(TextEditer, DoubleByteInsertDeleteAndCaretInOneLine) {
  Make(true);
  std::vector<KeyCase> cases = {
      {"中文", "中文", 4},
      {"中文{L}", "中文", 2},
      {"中文{L}{L}", "中文", 0},
      {"中文{L}{L}{L}", "中文", 0},
      {"中文{L}a", "中a文", 3},
      {"中文{BS}", "中", 2},
      {"中文{L}{BS}", "文", 0},
      {"中文{BS}{BS}{BS}", "", 0},
      {"中文{H}{DEL}", "文", 0},
      {"a中b{L}{L}{DEL}", "ab", 1},
      {"中{DEL}", "中", 2},
      {"中文{H}{R}", "中文", 2},
      {"中文{R}", "中文", 4},
      {"中文{H}{E}", "中文", 4},
      {"ab{L}{L}{R}中", "a中b", 3},
      {"中文{ENT}", "中文", 4},
  };
  RunKeyTable(cases);
}

TEST_F(TextEditer, AKeyBetweenTheTwoBytesOfACharacterCancelsIt) {
  // {xD6}{xD0} is the character 中 typed byte by byte.
  Make(true);
  std::vector<KeyCase> cases = {
      {"{xD6}{xD0}", "中", 2},
      {"ab{BS}{xD6}{R}{xD0}", "a", 1},  // Right cannot pass the text left after Backspace
      {"ab{BS}{xD6}{R}{xD0}文", "a文", 3},
      {"ab{H}{xD6}{E}{xD0}", "ab", 2},
      {"ab{xD6}{L}{xD0}", "ab", 1},
      {"中{xD6}{DEL}{xD0}", "中", 2},
      {"中{H}{xD6}{DEL}{xD0}", "中", 0},
      {"中{xD6}{BS}{xD0}", "中", 2},
  };
  RunKeyTable(cases);
  Make(false, 300, 100);
  RunKeyTable({{"ab{ENT}cd{xD6}{U}{xD0}", "ab\ncd", 2}, {"ab{ENT}{xD6}{U}{D}{xD0}{xD6}{xD0}", "ab\n中", 5}});
}

TEST_F(TextEditer, LinesInAMultiLineEditor) {
  Make(false, 300, 100);
  std::vector<KeyCase> cases = {
      {"ab{ENT}cd", "ab\ncd", 5},
      {"ab{ENT}cd{U}", "ab\ncd", 2},
      {"ab{ENT}cd{U}{D}", "ab\ncd", 5},
      {"中文{ENT}中{U}", "中文\n中", 2},
      {"中{ENT}中文{U}", "中\n中文", 2},  // capped at the shorter line's end
      // A column that lands inside a double-byte character moves to its end.
      {"a中{ENT}中{U}", "a中\n中", 3},
      {"中{ENT}a中{U}{D}", "中\na中", 6},
      {"ab{ENT}cd{H}", "ab\ncd", 3},
      {"ab{ENT}cd{H}{L}", "ab\ncd", 2},  // across the newline: one step
      {"ab{ENT}cd{H}{L}{R}", "ab\ncd", 3},
      {"ab{ENT}{BS}", "ab", 2},
      {"中{ENT}文{H}{BS}", "中文", 2},
      {"ab{ENT}cd{U}{E}", "ab\ncd", 2},
  };
  RunKeyTable(cases);
}

TEST_F(TextEditer, NotificationsAndPassedKeys) {
  Make(true);
  Play("中");
  EXPECT_EQ(owner.Count("1055:5"), 2) << "one change per byte of a double-byte character";
  owner.log.clear();
  Key(28);  // Enter
  EXPECT_EQ(owner.log, (std::vector<std::string>{"1054:5", "key 28"}));
  owner.log.clear();
  Play("{H}{L}{U}");
  EXPECT_EQ(owner.log, (std::vector<std::string>{"key 203", "key 200"}));
  owner.log.clear();
  Play("{DEL}");
  EXPECT_EQ(owner.log, (std::vector<std::string>{"1055:5", "key 211"}));
  owner.log.clear();
  Key(50);  // any other key goes to the owner
  EXPECT_EQ(owner.log, (std::vector<std::string>{"key 50"}));

  // A multi-line editor keeps Enter as a new line; Control+Enter notifies.
  C_DXTextEditer multi;
  multi.Create(300, 100, 10, 40, 6, &owner, FALSE);
  multi.SetFocus(TRUE);
  owner.log.clear();
  UINT enter = 13, key = 28, r = 1, f = 0;
  multi.OnChar(&enter, &r, &f);
  multi.OnKeyDown(&key, &r, &f);
  EXPECT_EQ(multi.GetText(), "\n");
  EXPECT_EQ(owner.log, (std::vector<std::string>{"1055:6"}));
  input.PressKey(29);  // left Control
  multi.OnKeyDown(&key, &r, &f);
  EXPECT_EQ(owner.log.back(), "1054:6");
  UINT a = 'a';
  multi.OnChar(&a, &r, &f);  // characters with Control held are not text
  EXPECT_EQ(multi.GetText(), "\n");
  input.ReleaseKey(29);
  input.PressKey(184);  // right Alt
  multi.OnChar(&a, &r, &f);
  EXPECT_EQ(multi.GetText(), "\n");
  input.ReleaseKey(184);
  multi.OnChar(&a, &r, &f);
  EXPECT_EQ(multi.GetText(), "\na");

  // Keys reach only a focused editor.
  edit.SetFocus(FALSE);
  owner.log.clear();
  Key(203);
  EXPECT_TRUE(owner.log.empty());
}

TEST_F(TextEditer, LimitsMaskAndModes) {
  Make(true);
  // Byte limit 10 with 9 bytes: a double-byte character is refused, a single one taken.
  edit.SetLimitText(10);
  Play("abcdefghi");
  Play("中");
  EXPECT_EQ(edit.GetText(), "abcdefghi");
  Play("j");
  EXPECT_EQ(edit.GetText(), "abcdefghij");
  // A refused character's trail byte is not taken as a character of its own, even
  // where it looks like one (Big5 trail bytes include the backslash).
  plat::SetACP(950);
  edit.SetText("abcdefghi");  // the caret goes to the start
  Play("{E}");
  for (unsigned char b : plat::Utf8ToAnsi("功", 950)) Char(b);
  EXPECT_EQ(edit.GetText(), "abcdefghi");
  Play("z");
  EXPECT_EQ(edit.GetText(), "abcdefghiz");
  plat::SetACP(936);

  // A text longer than the limit arriving at once stops at the limit.
  edit.SetText("");
  edit.SetLimitText(5);
  Play("中文中文abc");
  EXPECT_EQ(edit.GetText(), Ansi("中文") + "a");
  edit.SetLimitText(0);

  edit.SetText("");
  edit.SetNumberOnly(TRUE);
  Play("1a2中3{ENT}");
  EXPECT_EQ(edit.GetText(), "123");
  edit.SetNumberOnly(FALSE);

  edit.SetText("");
  edit.SetPasswordChar('*');
  Play("ab中");
  EXPECT_EQ(edit.GetText(), Ansi("ab中"));
  EXPECT_EQ(edit.GetLabel().GetText(), "****");
  edit.SetPasswordChar(0);
  EXPECT_EQ(edit.GetLabel().GetText(), Ansi("ab中"));

  edit.SetReadOnly(TRUE);
  Play("x");
  EXPECT_EQ(edit.GetText(), Ansi("ab中"));
  EXPECT_EQ(C_DXTextEditer::CountChars(edit.GetText().c_str()), 3);
  EXPECT_EQ(C_DXTextEditer::CountChars("\xD6"), 1);
}

TEST_F(TextEditer, LineLimitTakesBackTheCharacterThatWouldWrap) {
  plat::SetACP(936);
  C_DXStaticText probe;
  probe.Create("a", 10, 10, 0, 0, 0, nullptr);
  probe.SetFont("Fixedsys", 400, 16, 0);
  const int A = probe.CalcTextSize("a", 0, 0).cx;
  const int C = probe.CalcTextSize(Ansi("中").c_str(), 0, 0).cx;
  Make(false, 4 * A + 2, 100, "Fixedsys");
  edit.SetMaxLines(3);
  Play("aaaabbbbcccc");
  EXPECT_EQ(edit.GetLabel().GetTextInfo().GetLineCount(), 3);
  owner.log.clear();
  Play("d");
  EXPECT_EQ(edit.GetText(), "aaaabbbbcccc");
  EXPECT_TRUE(owner.log.empty()) << "nothing changed";
  // A double-byte character goes back whole, lead byte included.
  ASSERT_LE(C, 4 * A);
  Play("中");
  EXPECT_EQ(edit.GetText(), "aaaabbbbcccc");
  Play("{BS}d");
  EXPECT_EQ(edit.GetText(), "aaaabbbbcccd");
}

TEST_F(TextEditer, CaretBlinksScrollsAndDraws) {
  Make(true, 60, 20, "Fixedsys");
  EXPECT_TRUE(edit.IsCaretShown());
  int ms = 250;
  edit.Update(&ms);
  EXPECT_TRUE(edit.IsCaretShown());
  ms = 100;  // 350: one toggle
  edit.Update(&ms);
  EXPECT_FALSE(edit.IsCaretShown());
  ms = 600;  // two toggles
  edit.Update(&ms);
  EXPECT_FALSE(edit.IsCaretShown());
  ms = 300;
  edit.Update(&ms);
  EXPECT_TRUE(edit.IsCaretShown());

  // Typing past the box scrolls the label left; Home brings it back.
  Play("abcdefghijklmnopqrstuvwxyz");
  EXPECT_LT(edit.GetScroll().x, 0);
  EXPECT_LE(edit.GetCaretScreenPos().x + 2, 10 + 60);
  Play("{H}");
  EXPECT_EQ(edit.GetScroll().x, 0);
  EXPECT_EQ(edit.GetCaretScreenPos().x, 10);

  // The caret is drawn in its colour inside the box.
  edit.SetCaretColor(RGB(255, 0, 0));
  g_lpDD->FillBackBuf(nullptr, 0);
  AddDirtyRect(nullptr);
  edit.Draw();
  const POINT c = edit.GetCaretScreenPos();
  EXPECT_EQ(driver.BackBuffer().Row(c.y)[c.x], 0xF800);
  EXPECT_EQ(driver.BackBuffer().Row(c.y)[c.x + 1], 0xF800);
}

// A line scrolled left by typing past the box does not stay scrolled once it is
// shortened: its end keeps to the box's right edge while it is longer than the box,
// and it comes back to its start when it fits, no character of it cut off at the
// left (a name edited back to a short one shows its first letter).
TEST_F(TextEditer, AScrolledLineComesBackAsItIsShortened) {
  Make(true, 60, 20, "Fixedsys");
  Play("abcdefghijklmnopqrst");
  const int scrolled = edit.GetScroll().x;
  ASSERT_LT(scrolled, 0);
  C_TextInfor& text = edit.GetLabel().GetTextInfo();
  const auto rightEdge = [&] {
    POINT end{};
    EXPECT_TRUE(text.GetLineEndPos(0, &end));
    return edit.GetScroll().x + end.x;
  };
  ASSERT_EQ(rightEdge(), 60 - 2) << "typed at the end, the caret stands at the box's right edge";

  // Deleting at the end with the line still too long: its end stays at the edge.
  Play("{BS}{BS}");
  EXPECT_GT(edit.GetScroll().x, scrolled);
  EXPECT_EQ(rightEdge(), 60 - 2);
  EXPECT_EQ(edit.GetCaretScreenPos().x, 10 + 60 - 2);
  // Deleting inside the line, left of the caret's end, likewise.
  Play("{L}{L}{L}{BS}{DEL}");
  EXPECT_EQ(rightEdge(), 60 - 2);

  // Shortened until it fits: the line stands at its start, the caret after it.
  Play("{E}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}{BS}");
  ASSERT_EQ(edit.GetText(), "abc");
  EXPECT_EQ(edit.GetScroll().x, 0);
  POINT end{};
  ASSERT_TRUE(text.GetLineEndPos(0, &end));
  EXPECT_EQ(edit.GetCaretScreenPos().x, 10 + end.x);
  EXPECT_EQ(edit.GetLabel().GetX(), 10) << "the label is drawn from the box's left edge";
}

TEST_F(TextEditer, TypedAndComposedTextReachTheFocusedEditor) {
  Make(true);
  CIME* ime = CIME::Instance();
  support::ComposeText("zhong", 3);
  support::DeliverTypedText();
  EXPECT_EQ(ime->IsComposing(), 1);
  EXPECT_EQ(ime->GetComposition(), "zhong");
  EXPECT_EQ(ime->GetCursor(), 3);
  EXPECT_EQ(edit.GetText(), "") << "a composition is not text yet";
  support::ComposeText("中文", 1);
  support::DeliverTypedText();
  EXPECT_EQ(ime->GetComposition(), Ansi("中文"));
  EXPECT_EQ(ime->GetCursor(), 2);
  support::CommitComposition("中文");
  support::DeliverTypedText();
  EXPECT_EQ(ime->IsComposing(), 0);
  EXPECT_EQ(ime->GetResult(), Ansi("中文"));
  EXPECT_EQ(edit.GetText(), Ansi("中文"));
  support::TypeText("ab\b");
  support::DeliverTypedText();
  EXPECT_EQ(edit.GetText(), Ansi("中文") + "a");
  // A composition ended without a result leaves the text alone.
  support::ComposeText("x");
  support::ComposeText("");
  support::DeliverTypedText();
  EXPECT_EQ(ime->IsComposing(), 0);
  EXPECT_EQ(edit.GetText(), Ansi("中文") + "a");
}

TEST(Ime, MessagesAndState) {
  plat::SetACP(936);
  plat::ResetIme();
  CIME* ime = CIME::Instance();
  EXPECT_EQ(ime, CIME::Instance());
  int language = 0, composition = 0, cursor = 0;
  ime->SetCallback(CIME::CB_LANGUAGE, [&] { ++language; });
  ime->SetCallback(CIME::CB_COMPOSITION, [&] { ++composition; });
  ime->SetCallback(CIME::CB_CURSOR, [&] { ++cursor; });

  // A layout without an input method.
  EXPECT_EQ(ime->OnWindowMessage(nullptr, WM_INPUTLANGCHANGE, 0, 0), 0);
  EXPECT_EQ(ime->GetIMEName(), "en");
  EXPECT_EQ(ime->IsIMEActive(), 0);
  plat::ImeSetAvailable(true, "Pinyin");
  ime->OnWindowMessage(nullptr, WM_INPUTLANGCHANGE, 0, 0);
  EXPECT_EQ(ime->GetIMEName(), "Pinyin");
  EXPECT_EQ(ime->IsIMEActive(), 1);
  EXPECT_EQ(language, 2);

  struct Case {
    UINT msg;
    BOOL result;
  } table[] = {{WM_INPUTLANGCHANGEREQUEST, 0}, {WM_IME_STARTCOMPOSITION, 1}, {WM_IME_ENDCOMPOSITION, 1},
               {WM_IME_SETCONTEXT, 0},        {WM_IME_NOTIFY, 1},           {WM_KEYDOWN, 0},
               {WM_MOUSEMOVE, 0}};
  for (const Case& c : table) EXPECT_EQ(ime->OnWindowMessage(nullptr, c.msg, 0, 0), c.result) << c.msg;

  // Flags 0x808: the composition string and its callback, the result stored, 0.
  plat::ImeComposition("ab", 2);
  plat::ImeCommit("xy");
  plat::ImeMessage m;
  while (plat::PopImeMessage(m))
    if (m.message == WM_IME_COMPOSITION && (m.lParam & GCS_RESULTSTR)) break;
  composition = 0;
  EXPECT_EQ(ime->OnWindowMessage(nullptr, WM_IME_COMPOSITION, 0, 0x808), 0);
  EXPECT_EQ(composition, 1);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(ime->GetResult(), "xy");
  EXPECT_EQ(ime->OnWindowMessage(nullptr, WM_IME_COMPOSITION, 0, GCS_CURSORPOS), 1);
  EXPECT_EQ(cursor, 1);

  ime->m_aCandidates = {"A", "B"};
  EXPECT_EQ(ime->GetCandidatesText(), "1.A 2.B ");
  ime->m_aCandidates.assign(10, "c");
  EXPECT_EQ(ime->GetCandidatesText().substr(36), "0.c ");
  // No list comes from the desktop: opening the candidates leaves none.
  EXPECT_EQ(ime->OnWindowMessage(nullptr, WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0), 1);
  EXPECT_TRUE(ime->GetCandidates().empty());

  ime->SetPassive(1);
  EXPECT_EQ(ime->OnWindowMessage(nullptr, WM_IME_STARTCOMPOSITION, 0, 0), 0);
  ime->SetPassive(0);
  ime->CloseIME();
  EXPECT_EQ(ime->IsIMEActive(), 0);
  for (auto k : {CIME::CB_LANGUAGE, CIME::CB_COMPOSITION, CIME::CB_CURSOR}) ime->SetCallback(k, nullptr);
  plat::ResetIme();
}

}  // namespace
