// Standing in for the command runner, which a later part of the event system
// brings: RunPlayerCommand records every command it is given and answers 1, and
// carries out none of them. The firing of events calls it for each action. The
// board's calls after a turn (CheckGameEnd) and at its creation (InitEventSystem)
// are recorded in the story stand-ins' log (StoryDialogLog).
#pragma once

#include <vector>

#include "event/PlayerCommand.h"
#include "platform/WinTypes.h"

// The board's pass change, queued for the next frame.
constexpr UINT MSG_BOARD_CHANGEPASS = 3246;

// Runs one command (the address of a GAMEMSG_PLAYERCOMMAND); standing in: records it.
int RunPlayerCommand(LPARAM command);
// After each turn: carries out an ending or queues a pending pass change;
// standing in: records "CheckGameEnd".
void CheckGameEnd();
// Once, when the board is created: the talk and choice dialogs; standing in:
// records "InitEventSystem" and answers 1.
int InitEventSystem();

// Stand-in record of the commands run, in order.
std::vector<const GAMEMSG_PLAYERCOMMAND*>& RunCommandLog();
