/*
 * Logs the life of the card library screen in one shared list and ends a run at once with a preset
 * code.
 */
#include "screens/character/GatherRoom.h"
#include "engine/CallLog.h"

namespace {
int g_nResult = 0;
}

std::vector<std::string>& GatherRoomLog() {
  static std::vector<std::string> log;
  return log;
}

// The code stays in force for later runs until it is set again.
void SetGatherRoomResult(int code) { g_nResult = code; }

CGatherRoom::CGatherRoom() { RecordCall(GatherRoomLog(), "construct"); }
CGatherRoom::~CGatherRoom() { RecordCall(GatherRoomLog(), "destroy"); }

BOOL CGatherRoom::Create(int id, C_BaseWnd* notify, int x, int y) {
  RecordCall(GatherRoomLog(), "create " + std::to_string(id));
  return CDXDialog::Create(id, notify, x, y);
}

int CGatherRoom::DoModal() {
  RecordCall(GatherRoomLog(), "run");
  return g_nResult;
}
