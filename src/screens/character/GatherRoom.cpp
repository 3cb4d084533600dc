#include "screens/character/GatherRoom.h"

namespace {
int g_nResult = 0;
}

std::vector<std::string>& GatherRoomLog() {
  static std::vector<std::string> log;
  return log;
}

void SetGatherRoomResult(int code) { g_nResult = code; }

CGatherRoom::CGatherRoom() { GatherRoomLog().push_back("construct"); }
CGatherRoom::~CGatherRoom() { GatherRoomLog().push_back("destroy"); }

BOOL CGatherRoom::Create(int id, C_BaseWnd* notify, int x, int y) {
  GatherRoomLog().push_back("create " + std::to_string(id));
  return CDXDialog::Create(id, notify, x, y);
}

int CGatherRoom::DoModal() {
  GatherRoomLog().push_back("run");
  return g_nResult;
}
