// Answers the board's training and fortune-teller screens in board tests that
// script their results as they scripted the stand-ins: a screen on top is logged as
// "<class> <id>" in the stand-in log and ended with the next scripted code (0 by
// default).
#pragma once

#include <string>

#include "screens/activity/SpritUI.h"
#include "screens/activity/TrainUI.h"
#include "support/ScreenResults.h"

inline bool AnswerSquareScreen(C_BaseWnd* top) {
  const char* name = nullptr;
  if (dynamic_cast<C_Train_UI*>(top)) name = "C_Train_UI";
  if (dynamic_cast<C_Sprit_UI*>(top)) name = "C_Sprit_UI";
  if (!name) return false;
  auto* screen = static_cast<CDXDialog*>(top);
  ScreenRunLog().push_back(std::string(name) + " " + std::to_string(screen->GetID()));
  screen->EndDialog(TakeScreenResult(name, 0));
  return true;
}
