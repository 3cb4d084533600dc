// The game tables' state and their freeing. The shell loads them the first time a game
// needs them and frees them with everything else at exit (app/GameTables.h).
#pragma once

// 0 at start; set by the shell's first load of the tables before anything is loaded,
// never cleared.
extern int g_bGameDataLoaded;

// Empties the editor tables, the question banks, the exploration and work events,
// the opponents and the player's accepted tasks and work events.
void FreeGameTables();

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
