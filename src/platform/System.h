// Local time with CTime-style formatting, the debug-output sink and message boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class CTime {
 public:
  CTime() = default;
  explicit CTime(std::int64_t t) : m_time(t) {}
  CTime(int year, int month, int day, int hour, int min, int sec);  // local time
  static CTime GetCurrentTime();
  std::int64_t GetTime() const { return m_time; }
  int GetYear() const; int GetMonth() const; int GetDay() const;
  int GetHour() const; int GetMinute() const; int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  // strftime-style format of the local time ("%H:%M, %m.%d, %Y"); "" for an empty
  // format or one whose result would be absurdly long.
  std::string Format(const char* fmt) const;
 private:
  std::int64_t m_time = 0;
};

namespace plat {
// The version of the system the game runs on: major, minor and build numbers
// (here the kernel's release, "6.1.0" giving 6, 1 and 0); zeros when unknown.
struct OsVersion {
  int major = 0, minor = 0, build = 0;
};
OsVersion GetOsVersion();

// Tests may fix the time that CTime::GetCurrentTime returns (0: the real clock).
void SetFixedTime(std::int64_t t);

// Debug output: a sink the tests can read (empty: none); also to stderr when
// ZR5_DEBUG_OUTPUT is set.
void SetDebugOutputSink(std::function<void(const std::string&)> sink);

// The run log, for the platform layer's own troubles (a registry store that is
// damaged or cannot be written). The program's run log installs its writer here;
// without one the lines go to the debug output. Returns the writer it replaces.
using RunLogWriter = std::function<void(const std::string& line)>;
RunLogWriter SetRunLogWriter(RunLogWriter writer);
void RunLogLine(const std::string& line);

// Gives the heap's free memory back to the system where the allocator keeps it:
// after a flood of small records has drained, so that it does not stay resident.
void ReleaseFreeMemory();

// Message boxes: the desktop backend shows a real one; headless, the text goes to a
// log line (and to stderr) and the answer is the next scripted one, else the box's
// first button (IDOK for OK and OK/Cancel boxes, IDYES for yes/no boxes, IDABORT for
// abort/retry/ignore), except that a retry/cancel box answers IDCANCEL so a headless
// run cannot retry for ever. A missing caption reads "Error".
using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxHandler(MessageBoxHandler handler);  // empty: the headless one
int HeadlessMessageBox(const std::string& text, const std::string& caption, UINT type);
void PushMessageBoxAnswer(int answer);                 // headless: next answer
const std::vector<std::string>& MessageBoxLog();       // headless: texts shown so far (read while no box is up)
void ClearMessageBoxLog();                             // also drops unused scripted answers
}  // namespace plat

void OutputDebugStringA(const char* text);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
