#include "event/CommandRunner.h"

std::vector<const GAMEMSG_PLAYERCOMMAND*>& RunCommandLog() {
  static std::vector<const GAMEMSG_PLAYERCOMMAND*> log;
  return log;
}

int RunPlayerCommand(LPARAM command) {
  RunCommandLog().push_back(reinterpret_cast<const GAMEMSG_PLAYERCOMMAND*>(command));
  return 1;
}
