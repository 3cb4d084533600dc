// The event log "EventLog.txt" in the current (program) folder: one line for each
// story event that fires, as the caller writes it (no time stamp, no prefix). The
// file is kept from run to run; each run's lines follow one header line with the
// time of the run's first event, so a run in which no event fires adds nothing.
#pragma once

#include <string>

void WriteEventLog(const std::string& line);
// Ends this run's block, as the end of the program does: the next line opens a
// new block with its header.
void CloseEventLog();
