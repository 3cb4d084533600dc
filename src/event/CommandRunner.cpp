#include "event/CommandRunner.h"

#include "event/StoryServices.h"

std::vector<const GAMEMSG_PLAYERCOMMAND*>& RunCommandLog() {
  static std::vector<const GAMEMSG_PLAYERCOMMAND*> log;
  return log;
}

int RunPlayerCommand(LPARAM command) {
  RunCommandLog().push_back(reinterpret_cast<const GAMEMSG_PLAYERCOMMAND*>(command));
  return 1;
}

void CheckGameEnd() { StoryDialogLog().push_back("CheckGameEnd"); }

int InitEventSystem() {
  StoryDialogLog().push_back("InitEventSystem");
  return 1;
}
