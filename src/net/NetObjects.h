// The online client objects (the game-server client and its event data), which the
// main board creates and the end of the run deletes. Until the online transport is
// built these stand in with a call log and create nothing; the transport replaces
// this file pair.
#pragma once

#include <string>
#include <vector>

// Creates the online client objects; true when they are ready (the stand-in: false).
bool CreateNetObjects();
// Deletes them; nothing when there are none.
void DeleteNetObjects();

// Stand-in record of the calls: "create" and "delete".
std::vector<std::string>& NetObjectsLog();
