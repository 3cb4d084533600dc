/*
 * Both modal runs return at once after logging a word; the girl choice answers the pass last set,
 * -1 until then.
 */
#include "screens/activity/GirlScreens.h"
#include "engine/CallLog.h"

namespace {
int g_nChosenPass = -1;
}

std::vector<std::string>& GirlScreenLog() {
  static std::vector<std::string> log;
  return log;
}

void SetChosenGirlPass(int pass) { g_nChosenPass = pass; }

int CChooseGirlEvent::DoModal() {
  RecordCall(GirlScreenLog(), "choose");
  return g_nChosenPass;
}

int C_SelectGirl_UI::DoModal() {
  RecordCall(GirlScreenLog(), "select");
  return 0;
}
