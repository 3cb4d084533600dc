// The developer console: one typed line that opens or closes a story switch
// ("open 7", "close name"), jumps to a pass ("goto 9") or sets the turn counter
// ("bout = 12"). Its messages appear in plain system message boxes. A developer
// build (ZR5_DEVELOPER) offers it, and the event-test dialog, at the cheat prompt
// while the cheat mode is on: "console <line>" and "testevent".
#pragma once

#include <string>

void RunConsoleCommand(const std::string& line);

// The cheat prompt's developer lines; true when the line was one of them.
bool RunDeveloperLine(const std::string& line);
// True in a developer build.
bool IsDeveloperBuild();
