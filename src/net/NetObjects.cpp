#include "net/NetObjects.h"
#include "engine/CallLog.h"

std::vector<std::string>& NetObjectsLog() {
  static std::vector<std::string> log;
  return log;
}

bool CreateNetObjects() {
  RecordCall(NetObjectsLog(), "create");
  return false;
}

void DeleteNetObjects() { RecordCall(NetObjectsLog(), "delete"); }
