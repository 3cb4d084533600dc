// Standing in for the command runner, which a later part of the event system
// brings: RunPlayerCommand records every command it is given and answers 1, and
// carries out none of them. The firing of events calls it for each action.
#pragma once

#include <vector>

#include "event/PlayerCommand.h"
#include "platform/WinTypes.h"

// Runs one command (the address of a GAMEMSG_PLAYERCOMMAND); standing in: records it.
int RunPlayerCommand(LPARAM command);

// Stand-in record of the commands run, in order.
std::vector<const GAMEMSG_PLAYERCOMMAND*>& RunCommandLog();
