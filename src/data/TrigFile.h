// Reading an event file (".trg"): an event count, then each event as a part count
// and its part records. The first part of an event is its root; every later part is
// attached under the part its parent id names, or dropped when there is none.
// Opening a file by its path is CEventPool::ReadTrgFile.
#pragma once

#include <vector>

#include "data/TrigEvent.h"
#include "platform/Archive.h"

// The folder of the event files, under the program folder.
extern const char* const kTrgFolder;

// Adds a part read from a file to its event: the first part becomes the root, a
// later one goes under the part its parent id names, and is dropped when none has it.
void AttachTrgPart(CTrigEvent& event, const CTrigPartEvent& part);

// Appends the events of the archive to events. Counts are checked against the bytes
// left; a damaged file throws the archive's error, after which events may hold the
// events read before the damage. An event without parts is left out with a run-log
// line, since every event needs a root.
void ReadTrgEvents(CArchive& ar, std::vector<CTrigEvent>& events);
