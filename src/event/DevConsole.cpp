/*
 * Reads one typed line as a single statement and carries it out at once on the game's global
 * state. RunDeveloperLine picks out console lines and hands the rest of the text to
 * RunConsoleCommand, which loads the first token, has Console build a statement and then acts on
 * its kind. Parsing looks one token ahead: each parse method expects its first token to be in
 * `token` already. Whatever follows the first statement is ignored, and a statement without a
 * value changes nothing.
 */
#include "event/DevConsole.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "services/Board.h"
#include "data/MainNpcData.h"
#include "event/CommandRunner.h"
#include "data/StoryServices.h"
#include "data/SceneData.h"
#include "data/Switch.h"
#include "event/TestEventDlg.h"
#include "platform/Archive.h"
#include "platform/System.h"

namespace {

// Token codes.
enum ConsoleToken { TOKEN_END = 0, TOKEN_OPEN, TOKEN_CLOSE, TOKEN_GOTO, TOKEN_WORD, TOKEN_NUMBER, TOKEN_EQUALS };
enum ConsoleStatementKind { STATEMENT_ASSIGN = 0, STATEMENT_OPEN, STATEMENT_CLOSE, STATEMENT_GOTO };
constexpr std::size_t kConsoleTokenChars = 101;
// Lies within the range of a byte, so a byte of value 255 in the line also reads as its end.
constexpr int kConsoleEnd = 255;

// isText tells which of the other two fields holds the value; the one not used keeps its default.
struct ConsoleValue {
  bool isText = false;
  std::string text;
  int number = 0;
};
// The name is filled for an assignment only. The value stays null when no word or number followed,
// and the statement is then dropped.
struct ConsoleStatement {
  int kind = STATEMENT_ASSIGN;
  std::string name;
  std::unique_ptr<ConsoleValue> value;
};

void ConsoleMessage(const std::string& text) { MessageBoxA(nullptr, text.c_str(), AfxGetAppName(), MB_OK); }

// The state of one line's reading.
struct Console {
  std::string line;
  std::size_t pos = 0;
  int token = TOKEN_END;
  std::string tokenText;

  // Moves pos on even past the end, so that the ConsoleUngetChar after it steps back exactly one
  // read. The cast keeps bytes above 127 positive, as std::isalpha and std::isdigit require.
  int ConsoleGetChar() { return pos < line.size() ? static_cast<unsigned char>(line[pos++]) : (++pos, kConsoleEnd); }
  void ConsoleUngetChar() {
    if (pos > 0) --pos;
  }
  static int ConsoleKeyword(const std::string& text) {
    if (text == "open") return TOKEN_OPEN;
    if (text == "close") return TOKEN_CLOSE;
    if (text == "goto") return TOKEN_GOTO;
    return TOKEN_WORD;
  }
  // Characters past the limit are still consumed but not stored, so an overlong token is cut short
  // rather than split in two.
  void Keep(int c) {
    if (tokenText.size() < kConsoleTokenChars) tokenText += static_cast<char>(c);
  }
  static bool IsAlpha(int c) { return c != kConsoleEnd && std::isalpha(c); }
  static bool IsDigit(int c) { return c != kConsoleEnd && std::isdigit(c); }

  int ConsoleNextToken() {
    tokenText.clear();
    int c = ConsoleGetChar();
    while (c == ' ' || c == '\t' || c == '\n') c = ConsoleGetChar();
    // A token that starts with a digit turns into a word once a letter follows: "12" is a number,
    // "7a2" a word.
    if (IsDigit(c)) {
      bool word = false;
      while (IsDigit(c) || (IsAlpha(c)) || (word && IsDigit(c))) {
        if (IsAlpha(c)) word = true;
        Keep(c);
        c = ConsoleGetChar();
      }
      ConsoleUngetChar();
      return token = word ? TOKEN_WORD : TOKEN_NUMBER;
    }
    if (IsAlpha(c)) {
      while (IsAlpha(c) || IsDigit(c)) {
        Keep(c);
        c = ConsoleGetChar();
      }
      // The character that ended the word is put back because it may start the next token: in
      // "bout=12" it is the equals sign.
      ConsoleUngetChar();
      return token = ConsoleKeyword(tokenText);
    }
    if (c == '=') {
      ConsoleGetChar();
      ConsoleUngetChar();
      return token = TOKEN_EQUALS;
    }
    // The end of the line and unrecognised characters give the same code. In "bout = -3" the minus
    // sign therefore leaves no value, and nothing changes.
    return token = TOKEN_END;
  }

  // Moves on only when the token matches; otherwise it stays current for the next parse step.
  void ConsoleExpect(int code) {
    if (token != code) {
      ConsoleMessage("unexpected token ->");
      return;
    }
    ConsoleNextToken();
  }

  std::unique_ptr<ConsoleValue> ConsoleParseValue() {
    std::unique_ptr<ConsoleValue> value;
    if (token == TOKEN_WORD) {
      value = std::make_unique<ConsoleValue>();
      value->isText = true;
      value->text = tokenText;
    } else if (token == TOKEN_NUMBER) {
      value = std::make_unique<ConsoleValue>();
      long long n = 0;
      // Capping after each digit keeps the sum in range however long the number is: 9999999999
      // becomes 2147483647.
      for (char d : tokenText) n = std::min<long long>(n * 10 + (d - '0'), 2147483647LL);
      value->number = static_cast<int>(n);
    } else {
      return nullptr;
    }
    ConsoleNextToken();
    return value;
  }

  std::unique_ptr<ConsoleStatement> ConsoleParseKeyword(int kind) {
    auto statement = std::make_unique<ConsoleStatement>();
    statement->kind = kind;
    ConsoleNextToken();
    statement->value = ConsoleParseValue();
    return statement;
  }

  std::unique_ptr<ConsoleStatement> ConsoleParseAssignment() {
    auto statement = std::make_unique<ConsoleStatement>();
    statement->kind = STATEMENT_ASSIGN;
    // Copied before ConsoleExpect, which reads the next token over tokenText.
    statement->name = tokenText;
    ConsoleExpect(TOKEN_WORD);
    ConsoleExpect(TOKEN_EQUALS);
    statement->value = ConsoleParseValue();
    return statement;
  }

  std::unique_ptr<ConsoleStatement> ConsoleParseStatement() {
    switch (token) {
      case TOKEN_OPEN: return ConsoleParseKeyword(STATEMENT_OPEN);
      case TOKEN_CLOSE: return ConsoleParseKeyword(STATEMENT_CLOSE);
      case TOKEN_GOTO: return ConsoleParseKeyword(STATEMENT_GOTO);
      case TOKEN_WORD: return ConsoleParseAssignment();
      default:
        ConsoleMessage("unexpected token");
        ConsoleNextToken();
        return nullptr;
    }
  }
};

// Numbers below 5 are positions in g_aPass; from 5 on the number is compared with m_nPassType in
// g_aHidePass, and the first match wins. "goto 9" thus searches the second list.
void ConsoleGoto(int n) {
  if (n < 5) {
    if (n >= 0 && static_cast<std::size_t>(n) < g_aPass.size())
      g_CurPass = g_aPass[static_cast<std::size_t>(n)];
    else
      ConsoleMessage("try to get pass not existing");
  } else {
    bool found = false;
    for (const CPass& p : g_aHidePass)
      if (p.m_nPassType == n) {
        g_CurPass = p;
        found = true;
        break;
      }
    if (!found) ConsoleMessage("try to get pass not existing");
  }
  // With no g_pMainProc to notify or no pass name, the piece's square, the turn counter and the
  // pending pass stay as they are.
  if (g_pMainProc == nullptr || g_CurPass.m_strPass.empty()) return;
  g_MainNpc.m_nPieceSquare = -1;
  g_MainNpc.m_nBout = 0;
  // Stored before the message is posted, since the message does not carry the pass: both its
  // parameters are 0.
  g_strPendingPass = g_CurPass.m_strPass;
  UINT msg = MSG_BOARD_CHANGEPASS;
  WPARAM w = 0;
  LPARAM l = 0;
  PostNotifyTo(g_pMainProc, nullptr, &msg, &w, &l);
}

void ConsoleSwitch(const ConsoleValue& value, bool open) {
  const int index = value.isText ? FindSwitchIndex(value.text) : FindSwitchByNumber(value.number);
  // Guards the array write below; a name or number outside the table ends here without a message
  // box.
  if (index < 0 || index >= SWITCH_COUNT) return;
  g_Switch[index] = open ? 1 : 0;
  const std::string what = value.isText ? value.text : std::to_string(value.number);
  ConsoleMessage(what + (open ? " is opened" : " is closed"));
}

}  // namespace

void RunConsoleCommand(const std::string& line) {
  if (line.empty()) return;
  Console console;
  console.line = line;
  console.ConsoleNextToken();
  const std::unique_ptr<ConsoleStatement> statement = console.ConsoleParseStatement();
  if (!statement || !statement->value) return;
  const ConsoleValue& value = *statement->value;
  switch (statement->kind) {
    case STATEMENT_ASSIGN:
      if (statement->name == "bout") {
        // A word as the value counts as 0, so "bout = x" resets the counter.
        g_MainNpc.m_nBout = value.isText ? 0 : value.number;
        char text[48];
        std::snprintf(text, sizeof text, "bout is changed to %d", g_MainNpc.m_nBout);
        ConsoleMessage(text);
      }
      break;
    case STATEMENT_GOTO:
      if (!value.isText) ConsoleGoto(value.number);
      break;
    case STATEMENT_OPEN:
    case STATEMENT_CLOSE:
      ConsoleSwitch(value, statement->kind == STATEMENT_OPEN);
      break;
    default:
      break;
  }
}

bool IsDeveloperBuild() {
#ifdef ZR5_DEVELOPER
  return true;
#else
  return false;
#endif
}

bool RunDeveloperLine(const std::string& line) {
  // The trailing space belongs to the prefix: "console" alone is not a developer line, while
  // "console " is one and runs an empty command, which does nothing.
  static const std::string kConsolePrefix = "console ";
  if (line.rfind(kConsolePrefix, 0) == 0) {
    RunConsoleCommand(line.substr(kConsolePrefix.size()));
    return true;
  }
  if (line == "testevent") {
    ShowTestEventDlg();
    return true;
  }
  return false;
}
