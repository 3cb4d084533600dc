// The event log "EventLog.txt" in the current folder: the story events that fire,
// one line each. The file is appended to across runs; each run's lines follow a
// header line with the time of its first event line.
#pragma once

#include <string>

// Appends the line (and CR LF). The first line of a run opens the log and writes
// the header "------------------------%H:%M, %m.%d, %Y" before it.
void WriteEventLog(const std::string& line);

// Makes the next line open a new block with its own header, as a new run would.
void RestartEventLog();
