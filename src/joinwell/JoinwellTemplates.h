// The registration program's dialog templates, kept in code: the network terms
// (144), the basic-data page (102), the personal-data page (130), the upload box
// (136) and the about box (100). Coordinates are dialog units of the program's
// font; texts are in code page 950.
#pragma once

#include <string>

#include "platform/DialogTemplate.h"

enum : UINT {
  IDD_JW_ABOUT = 100,
  IDD_JW_BASIC = 102,
  IDD_JW_PERSONAL = 130,
  IDD_JW_UPLOAD = 136,
  IDD_JW_TERMS = 144,
};

// Item ids of the pages.
enum : int {
  IDC_JW_BACK = 1000,
  IDC_JW_NEXT = 1002,
  IDC_JW_NAME = 1003,
  IDC_JW_PASSWORD = 1004,
  IDC_JW_CONFIRM = 1005,
  IDC_JW_QUESTION = 1006,
  IDC_JW_AGE = 1010,
  IDC_JW_SHOWN_NAME = 1021,
  IDC_JW_ICQ = 1022,
  IDC_JW_OICQ = 1023,
  IDC_JW_EMAIL = 1024,
  IDC_JW_STAR = 1026,
  IDC_JW_INTRO = 1028,
  IDC_JW_FINISH = 1030,
  IDC_JW_ANSWER = 1031,
  IDC_JW_FACE = 1042,
  IDC_JW_GENDER = 1049,
  // The message boxes' caption and text.
  IDC_JW_BOX_CAPTION = 1100,
  IDC_JW_BOX_TEXT = 1101,
};

// The template of that number; false for one the program does not have.
bool JoinwellTemplate(UINT id, plat::DialogTemplate& out);

// A message box of the program, centred on its window: the caption at its top,
// the text, and the buttons of the type, the first of them the default one: "確定"
// (IDOK) for MB_OK, "重試" (IDRETRY) and "取消" (IDCANCEL) for MB_RETRYCANCEL (any
// other type is shown as MB_OK). The text and the caption are in code page 950; the
// box is as wide as they need.
void JoinwellMessageTemplate(const std::string& text, const std::string& caption, UINT type,
                             plat::DialogTemplate& out);
