/*
 * While a CommandRecorder lives, the player command hook leads to Record, which logs pointers
 * rather than copies: an entry is readable only while its command exists.
 */
#include "support/CommandRecorder.h"

std::vector<const GAMEMSG_PLAYERCOMMAND*>& RunCommandLog() {
  static std::vector<const GAMEMSG_PLAYERCOMMAND*> log;
  return log;
}

namespace support {

namespace {
int Record(GAMEMSG_PLAYERCOMMAND& command) {
  RunCommandLog().push_back(&command);
  return 1;
}
}  // namespace

CommandRecorder::CommandRecorder() : m_pfnPrevious(SetPlayerCommandHook(Record)) { RunCommandLog().clear(); }

CommandRecorder::~CommandRecorder() {
  SetPlayerCommandHook(m_pfnPrevious);
  RunCommandLog().clear();
}

}  // namespace support
