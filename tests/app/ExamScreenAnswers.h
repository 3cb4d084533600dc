// Answers the board's exam in board tests that script its result as they scripted
// the stand-in: an exam on top is logged as "CTestDlg <id>" in the stand-in log and
// ended with the next scripted code (0, failed, by default).
#pragma once

#include <string>

#include "screens/activity/TestDlg.h"
#include "support/ScreenResults.h"

inline bool AnswerExamScreen(C_BaseWnd* top) {
  auto* exam = dynamic_cast<CTestDlg*>(top);
  if (!exam) return false;
  ScreenRunLog().push_back("CTestDlg " + std::to_string(exam->GetID()));
  exam->EndDialog(TakeScreenResult("CTestDlg", 0));
  return true;
}
