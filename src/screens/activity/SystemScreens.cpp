/*
 * Logs each creation and run of the two dialogs as text in one shared list; a run returns 0
 * without a modal loop.
 */
#include "screens/activity/SystemScreens.h"
#include "engine/CallLog.h"

namespace {

// The call names CDXDialog::Create outright: a virtual call would land in the override that called
// Record and recurse without end.
BOOL Record(CDXDialog& screen, const char* name, int id, C_BaseWnd* notify, int x, int y) {
  RecordCall(SystemScreenLog(), std::string(name) + " create " + std::to_string(id));
  return screen.CDXDialog::Create(id, notify, x, y);
}

int RecordRun(const char* name) {
  RecordCall(SystemScreenLog(), std::string(name) + " run");
  return 0;
}

}  // namespace

std::vector<std::string>& SystemScreenLog() {
  static std::vector<std::string> log;
  return log;
}

BOOL CHotKeyDialog::Create(int id, C_BaseWnd* notify, int x, int y) { return Record(*this, "hotkey", id, notify, x, y); }
int CHotKeyDialog::DoModal() { return RecordRun("hotkey"); }

BOOL CHelpDialog::Create(int id, C_BaseWnd* notify, int x, int y) { return Record(*this, "help", id, notify, x, y); }
int CHelpDialog::DoModal() { return RecordRun("help"); }
