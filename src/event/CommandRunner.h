// The command runner: RunPlayerCommand carries out one compiled command of a story
// event (the function of every action entry), showing talk, choices, pictures,
// videos and scene changes, changing the player and the story state, starting boss
// fights and mini-games, and asking for a pass change or an ending, which
// CheckGameEnd carries out after the turn. Also the event system's set-up and
// clean-up and the person events.
#pragma once

#include <string>

#include "data/PlayerCommand.h"
#include "platform/WinTypes.h"

class C_DXBitmap;

// The board's pass change, queued for the next frame.
constexpr UINT MSG_BOARD_CHANGEPASS = 3246;

// The event background drawn behind the talk and choice dialogs; owned, none when
// there is none.
extern C_DXBitmap* g_pEventBackground;
// Set while the information notebook replays a seen event: the commands then
// present and change nothing.
extern int g_bEventReplay;

// Runs the command at the address (a GAMEMSG_PLAYERCOMMAND); 1, or 0 when a
// background picture cannot be made.
int RunPlayerCommand(LPARAM command);
// After each turn: carries out an ending that was asked for, or queues a pending
// pass change for the board.
void CheckGameEnd();
// Once, when the board is created: the talk and choice dialogs, every variable 1.0.
int InitEventSystem();
// Fires the person events of a person (pass events first, then the common ones);
// whether one fired. The person being visited is set meanwhile.
int TriggerNpcEventById(int person);
// The same by the person's name, which stays the person being visited.
int TriggerNpcEvent(const std::string& name);
// At the program's end: the event background, the square screens' maps, the
// events with their commands and records, and the people pictures.
void FreeEventData();

// Makes sure the event background exists and loads a picture into it (an empty
// path loads nothing); the background, or none when it holds no picture.
C_DXBitmap* LoadEventBackground(const std::string& path);

// Tests of the firing of events put a recorder in place of the runner (none: the
// runner runs). Returns the previous one.
using PlayerCommandHook = int (*)(GAMEMSG_PLAYERCOMMAND& command);
PlayerCommandHook SetPlayerCommandHook(PlayerCommandHook hook);
