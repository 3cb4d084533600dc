/*
 * Runs a pop-up command built on the stack, cast to its base type before its address becomes an
 * LPARAM.
 */
#include "support/PopInterface.h"

#include "event/CommandRunner.h"
#include "data/PlayerCommand.h"

namespace support {

int RunPopInterface(const std::string& name) {
  CPop_Interface command;
  command.m_strName = name;
  return RunPlayerCommand(reinterpret_cast<LPARAM>(static_cast<GAMEMSG_PLAYERCOMMAND*>(&command)));
}

}  // namespace support
