// What the registration wizard holds across its two pages: the account data of
// the basic-data page, the personal data of the personal-data page, the rules that
// Next and Finish check them by, the 200-byte profile record the account creation
// sends, and the reader of the list files under "joinwell\".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "net/NetMessages.h"
#include "platform/WinTypes.h"

// The widths of the fields the texts travel in, terminator included.
constexpr std::size_t kJwPasswordField = 11;
constexpr std::size_t kJwQuestionField = 20;
constexpr std::size_t kJwAnswerField = 20;
constexpr std::size_t kJwReservedField = 12;
constexpr std::size_t kJwEmailField = 32;
constexpr std::size_t kJwIntroField = 103;
constexpr int kJwFaceCount = 20;

// The five texts of the basic-data page (multibyte ANSI, lengths in bytes).
struct JOINWELL_ACCOUNT {
  std::string strName;
  std::string strPassword;
  std::string strConfirm;
  std::string strQuestion;
  std::string strAnswer;
  // The password and the answer are cleared in a way the compiler keeps.
  void WipeSecrets();
};

// The personal data with the values a new wizard starts with.
struct JOINWELL_PERSONAL {
  int nFace = 0;
  BYTE byGender = 0;
  BYTE byStar = 4;
  DWORD dwICQ = 0;
  DWORD dwOICQ = 0;
  int nAge = 16;
  std::string strEmail = "@";
  std::string strIntro = "Hello!";
  BYTE byReserved = 12;      // never changed
  std::string strReserved;   // never changed
};

// The rules of the basic-data page, in the order they are checked: 0 when all
// pass, else the number of the first that fails (1 name, 2 password, 3
// confirmation, 4 question, 5 answer). A password over 10 bytes fails rule 2, a
// question or an answer over 19 bytes rule 4 or 5: nothing is ever cut.
int CheckAccountInput(const JOINWELL_ACCOUNT& account);

// What a failing rule tells the user: the string to show (0 for 0 or any other
// number), by the rule's real cause.
UINT AccountRefusal(int rule, const JOINWELL_ACCOUNT& account);

// The checks of the personal-data page that follow the number fields' own:
// 0 when the values pass, else the string to show.
UINT CheckPersonalInput(const JOINWELL_PERSONAL& personal);

// The 200-byte profile record of message 0x102: texts NUL-terminated in their
// fields with zeros behind; the texts must fit (the checks above see to that).
std::array<BYTE, QEMMSG_ACCOUNT_Create::kProfileBytes> BuildProfileRecord(const JOINWELL_ACCOUNT& account,
                                                                          const JOINWELL_PERSONAL& personal);

// Appends the lines of a text file (each without its line end; an empty line as an
// empty text) to the list; false, with the list unchanged, when it cannot be read.
bool ReadJoinwellList(const std::string& path, std::vector<std::string>& list);
