// Loading the game tables the first time a game needs them, and freeing them at exit.
#pragma once

// 0 at start; set by the first InitGameData before anything is loaded, never cleared.
extern int g_bGameDataLoaded;

// The editor tables, the question banks and the event tables, with their texts
// normalised to the code page; then the background loader and the events start.
// 1 when the game data is ready (at once on every later call), 0 when the event
// start-up failed. Defined by the shell (app/GameData.cpp): it starts the loader.
int InitGameData();

// Empties the editor tables, the question banks, the exploration and work events,
// the opponents and the player's accepted tasks and work events.
void FreeGameTables();
// Frees every game-wide table and object at the end of the run, in the shell's
// order: the background loader first (it may be reading the tables), the tables,
// the shared sounds, the sprite data and pieces, the story data, the online
// objects, the music player and the screen stack (app/BasicApp.cpp).
void FreeGameData();

// Deletes the object and sets the pointer to null; nothing for a null pointer.
template <class T>
void SafeDelete(T** pp) {
  if (*pp) {
    delete *pp;
    *pp = nullptr;
  }
}
// The same for a plain memory block without a destructor.
void SafeDelete(void** pp);
