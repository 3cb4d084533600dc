// Fires the event runner's pop-up interface command with a name, as an event's
// action does: the real runner opens the screen or game of that name (modally,
// with the board hidden) and returns when it is done.
#pragma once

#include <string>

namespace support {

// The runner's answer (1).
int RunPopInterface(const std::string& name);

}  // namespace support
