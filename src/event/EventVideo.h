// The story's videos: a file of the "avi" folder played over the whole screen until
// it ends or the player presses a key or clicks, with the source disk's "avi"
// folder as the fallback when the game folder lacks it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

// Plays the video `name` in a show mode (0 whole screen, 1 640 by 480 centred, 2
// natural size at x, y) from the start time made of startHigh and startLow (100 ns).
// Returns the stream time at which it stopped; 0 when it did not play (a name that
// would leave the folder, or the player cancelled the request for the source disk).
std::int64_t PlayAvi(const std::string& name, int mode, int x, int y, DWORD startLow, LONG startHigh);

// Copies the screen back into the back buffer and resumes the music, after a video
// or a picture took the screen.
void RestoreScreenAfterShow();
