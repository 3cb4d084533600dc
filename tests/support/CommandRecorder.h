// A recorder in place of the command runner, for the tests of compiling and firing
// events: the commands that fired events run are kept, in order, and nothing is
// shown or changed. Installed for the recorder's lifetime.
#pragma once

#include <vector>

#include "event/CommandRunner.h"

std::vector<const GAMEMSG_PLAYERCOMMAND*>& RunCommandLog();

namespace support {

class CommandRecorder {
 public:
  CommandRecorder();
  ~CommandRecorder();
  CommandRecorder(const CommandRecorder&) = delete;
  CommandRecorder& operator=(const CommandRecorder&) = delete;

 private:
  PlayerCommandHook m_pfnPrevious;
};

}  // namespace support
