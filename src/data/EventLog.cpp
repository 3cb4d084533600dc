/*
 * Writes lines to one log file that is opened at the first line of a block; the file pointer and
 * the header flag are shared state, touched only under one lock.
 */
#include "data/EventLog.h"

#include <memory>
#include <mutex>

#include "engine/RunLog.h"
#include "platform/System.h"

namespace {

constexpr const char* kEventLogName = "EventLog.txt";
// 24 dashes, then hour and minute, month and day, and the year.
constexpr const char* kHeaderFormat = "------------------------%H:%M, %m.%d, %Y";

std::mutex g_eventLogLock;
std::unique_ptr<C_RunLogFile> g_pEventLogFile;
bool g_bHeaderWritten = false;

}  // namespace

void WriteEventLog(const std::string& line) {
  std::lock_guard<std::mutex> hold(g_eventLogLock);
  if (!g_pEventLogFile) g_pEventLogFile = std::make_unique<C_RunLogFile>();
  if (!g_bHeaderWritten) {
    if (g_pEventLogFile->Open(kEventLogName, FALSE))
      g_pEventLogFile->Write(CTime::GetCurrentTime().Format(kHeaderFormat).c_str(), TRUE);
    // Set even when Open fails, so the open is tried once per block and lines are dropped until
    // CloseEventLog clears the flag.
    g_bHeaderWritten = true;
  }
  if (g_pEventLogFile->IsOpen()) g_pEventLogFile->Write(line.c_str(), TRUE);
}

void CloseEventLog() {
  std::lock_guard<std::mutex> hold(g_eventLogLock);
  g_pEventLogFile.reset();
  g_bHeaderWritten = false;
}
