#include "screens/activity/GirlScreens.h"

namespace {
int g_nChosenPass = -1;
}

std::vector<std::string>& GirlScreenLog() {
  static std::vector<std::string> log;
  return log;
}

void SetChosenGirlPass(int pass) { g_nChosenPass = pass; }

int CChooseGirlEvent::DoModal() {
  GirlScreenLog().push_back("choose");
  return g_nChosenPass;
}

int C_SelectGirl_UI::DoModal() {
  GirlScreenLog().push_back("select");
  return 0;
}
