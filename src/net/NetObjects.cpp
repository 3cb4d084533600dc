#include "net/NetObjects.h"

std::vector<std::string>& NetObjectsLog() {
  static std::vector<std::string> log;
  return log;
}

bool CreateNetObjects() {
  NetObjectsLog().push_back("create");
  return false;
}

void DeleteNetObjects() { NetObjectsLog().push_back("delete"); }
