// The game tables as the shell loads them the first time a game needs them and frees
// them with everything else at the end of the run. The tables themselves, and what
// empties them, are data/GameData.h.
#pragma once

// The editor tables, the question banks and the event tables, with their texts
// normalised to the code page; then the background loader and the events start.
// 1 when the game data is ready (at once on every later call), 0 when the event
// start-up failed (app/GameData.cpp).
int InitGameData();

// Frees every game-wide table and object at the end of the run, in the shell's
// order: the background loader first (it may be reading the tables), the tables,
// the shared sounds, the sprite data and pieces, the story data, the online
// objects, the music player and the screen stack (app/BasicApp.cpp).
void FreeGameData();
