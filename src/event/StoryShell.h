// What the shell's start-up and shut-down need of the story presentation: the
// video player call (the opening video) and the release of the event system's
// data at the end of the run. Until the story presentation is built these stand
// in with a call log; it replaces this file pair.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

// Plays "avi\<name>" (mode, position, 64-bit start time); returns the stream time
// at which it stopped, 0 when it did not play. The stand-in plays nothing.
std::int64_t PlayAvi(const std::string& name, int mode, int x, int y, DWORD startLow, DWORD startHigh);
// Frees the event system's lists, commands and pictures at the end of the run.
void FreeEventData();

// Stand-in record of the calls: "PlayAvi <name>" and "FreeEventData".
std::vector<std::string>& StoryShellLog();
