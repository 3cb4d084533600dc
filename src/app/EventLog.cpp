/*
 * Appends event lines to a text log that is opened by the first write, not at start-up; a shared
 * flag lets one caller do the opening, and RestartEventLog clears it so that the next write opens
 * the log and writes a header again.
 */
#include "app/EventLog.h"

#include <atomic>

#include "engine/RunLog.h"
#include "platform/System.h"

namespace {

C_RunLogFile& EventLogFile() {
  static C_RunLogFile file;
  return file;
}

std::atomic<bool> g_bHeaderWritten{false};

}  // namespace

void WriteEventLog(const std::string& line) {
  C_RunLogFile& file = EventLogFile();
  // The flag is set before the open is tried, so only the first call after a restart tries it.
  if (!g_bHeaderWritten.exchange(true) && file.Open("EventLog.txt", FALSE)) {
    const std::string header = CTime::GetCurrentTime().Format("------------------------%H:%M, %m.%d, %Y");
    file.Write(header.c_str(), TRUE);
  }
  if (file.IsOpen()) file.Write(line.c_str(), TRUE);
}

void RestartEventLog() { g_bHeaderWritten = false; }
