// What the shell does for the story beyond the commands themselves. The launchers
// the command runner calls are declared with it (event/CommandRunner.h) and
// defined in EventLaunchers.cpp.
#pragma once

// At the program's end: the event background, the square screens' maps, the
// events with their commands and records, and the people pictures.
void FreeEventData();
