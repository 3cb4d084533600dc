#include "app/EndScreens.h"
#include "engine/CallLog.h"

namespace {

int RecordRun(const char* name, C_BaseWnd* notify) {
  std::string entry = name;
  if (notify) entry += notify->IsVisible() ? " shown" : " hidden";
  RecordCall(EndScreenLog(), entry);
  return 0;
}

}  // namespace

std::vector<std::string>& EndScreenLog() {
  static std::vector<std::string> log;
  return log;
}

int C_EndDlg::DoModal() { return RecordRun("end", GetNotifyWnd()); }

int C_LoopGame_UI::DoModal() { return RecordRun("loop", GetNotifyWnd()); }
