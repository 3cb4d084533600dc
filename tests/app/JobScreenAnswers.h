// Answers the board's occupation screens in board tests that script their result
// as they scripted the stand-ins: a change screen on top is logged as
// "C_List_Second_Dlg <id>" in the stand-in log and closed with the next scripted
// code (-1, nothing chosen, by default); an overview as "C_List_Third_Dlg <id>",
// closed with -1.
#pragma once

#include <string>

#include "screens/character/jobs/OtherListDlg.h"
#include "support/ScreenResults.h"

inline bool AnswerJobScreen(C_BaseWnd* top) {
  const char* name = dynamic_cast<C_List_Second_Dlg*>(top)  ? "C_List_Second_Dlg"
                     : dynamic_cast<C_List_Third_Dlg*>(top) ? "C_List_Third_Dlg"
                                                            : nullptr;
  if (!name) return false;
  auto* screen = static_cast<C_OtherListDlg*>(top);
  ScreenRunLog().push_back(std::string(name) + " " + std::to_string(screen->GetID()));
  screen->Close(TakeScreenResult(name, -1));
  return true;
}
