/*
 * Records each call in one log that lasts for the run; PlayAvi also returns 0.
 */
#include "event/StoryShell.h"

std::vector<std::string>& StoryShellLog() {
  static std::vector<std::string> log;
  return log;
}

std::int64_t PlayAvi(const std::string& name, int, int, int, DWORD, DWORD) {
  StoryShellLog().push_back("PlayAvi " + name);
  return 0;
}

void FreeEventData() { StoryShellLog().push_back("FreeEventData"); }
