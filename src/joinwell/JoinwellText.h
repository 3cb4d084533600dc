// The registration program's own texts: its string table and the texts of its
// dialogs, in traditional Chinese. They are kept here in UTF-8 and handed out in
// code page 950 (Big5), the page the program runs in; none comes from the game's
// resource library.
#pragma once

#include <string>

#include "platform/WinTypes.h"

// The program's code page.
constexpr UINT kJoinwellCodePage = 950;

// Numbers of the program's string table.
enum : UINT {
  IDS_JW_ABOUT = 101,
  IDS_JW_CREATED = 105,
  IDS_JW_NAME_TAKEN = 107,
  IDS_JW_NO_SERVER = 108,
  IDS_JW_ANSWER_SHORT = 109,
  IDS_JW_QUESTION_EMPTY = 110,
  IDS_JW_CONFIRM_DIFFERS = 111,
  IDS_JW_PASSWORD_BAD = 112,
  IDS_JW_NAME_BAD = 113,
  IDS_JW_CONNECT_FAILED = 120,
  IDS_JW_ICQ_BAD = 121,
  IDS_JW_OICQ_BAD = 122,
  IDS_JW_AGE_BAD = 123,
  // Our own: the refusals of a text longer than its field.
  IDS_JW_EMAIL_LONG = 124,
  IDS_JW_INTRO_LONG = 125,
  IDS_JW_QUESTION_LONG = 126,
  IDS_JW_ANSWER_LONG = 127,
};

// The string in code page 950; empty for a number the table does not hold.
std::string JoinwellString(UINT id);
// A UTF-8 text of the program's in code page 950.
std::string JoinwellBig5(const char* utf8);
// The program's name, the caption of its message boxes.
std::string JoinwellCaption();
