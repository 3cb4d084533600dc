// The community dialogs and handlers that later work builds (the direct-link forms
// of the friend list's handlers, the chat room's trades) stand in here: each
// records the call in a bounded log and changes nothing. A dialog's run is
// answered at once with the result that changes nothing (closed); the messages
// meant for them are freed by the panel as every message is.
#pragma once

#include <string>
#include <vector>

#include "net/NetMessages.h"

// The record: "<class> <what>" per call, the newest kMaxCallLog kept.
std::vector<std::string>& ChatStandInLog();
void RecordChatStandIn(const std::string& entry);
// A stand-in dialog's modal run: recorded, 0 (closed).
int RunChatStandIn(const std::string& dialog);

