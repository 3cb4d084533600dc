// Loading the game tables the first time a game needs them, and freeing them at exit.
#pragma once

// 0 at start; set by the first InitGameData before anything is loaded, never cleared.
extern int g_bGameDataLoaded;

// The editor tables, the question banks and the event tables, with their texts
// normalised to the code page; then the background loader and the events start.
// 1 when the game data is ready (at once on every later call), 0 when the event
// start-up failed.
int InitGameData();

// Empties the editor tables, the question banks and the event tables.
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
