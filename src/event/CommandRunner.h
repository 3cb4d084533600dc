// The command runner: RunPlayerCommand carries out one compiled command of a story
// event (the function of every action entry), showing talk, choices, pictures,
// videos and scene changes, changing the player and the story state, starting boss
// fights and mini-games, and asking for a pass change or an ending, which
// CheckGameEnd carries out after the turn. Also the event system's set-up and the
// person events. What the commands open and move beyond the story (games,
// screens, fights, the board's map) and the ending are the shell's (app/).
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

// After each turn: carries out an ending that was asked for, or queues a pending
// pass change for the board. Defined by the shell (app/GameEnd.cpp).
void CheckGameEnd();
// Once, when the board is created: the talk and choice dialogs, every variable 1.0.
int InitEventSystem();
// Fires the person events of a person (pass events first, then the common ones);
// whether one fired. The person being visited is set meanwhile.
int TriggerNpcEventById(int person);
// The same by the person's name, which stays the person being visited.
int TriggerNpcEvent(const std::string& name);
// The launchers the commands call, defined by the shell (app/EventLaunchers.cpp).
// Sends the player's piece to a random square of the type on the board's map,
// leaving the square screen that is open; false when the map has no such square or
// there is no piece.
bool SendPieceToGridOfType(int type);
// Fights the boss on the board; the fight's result.
int FightEventBoss(int boss);
// Opens the event game or screen an event names, when there is one of the name.
void OpenEventInterface(const std::string& name);

// Makes sure the event background exists and loads a picture into it (an empty
// path loads nothing); the background, or none when it holds no picture.
C_DXBitmap* LoadEventBackground(const std::string& path);

// Tests of the firing of events put a recorder in place of the runner (none: the
// runner runs). Returns the previous one.
using PlayerCommandHook = int (*)(GAMEMSG_PLAYERCOMMAND& command);
PlayerCommandHook SetPlayerCommandHook(PlayerCommandHook hook);
