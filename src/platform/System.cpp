#include "platform/System.h"

#include <sys/utsname.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <ctime>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/CodePage.h"

namespace {

std::atomic<std::int64_t> g_fixedTime{0};

std::tm LocalTm(std::int64_t t) {
  const auto tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (!localtime_r(&tt, &tm)) std::memset(&tm, 0, sizeof tm);
  return tm;
}

struct DebugState {
  std::mutex mutex;
  std::function<void(const std::string&)> sink;
  plat::RunLogWriter runLog;
};
DebugState& Debug() {
  static DebugState state;
  return state;
}

struct BoxState {
  std::mutex mutex;
  plat::MessageBoxHandler handler;  // empty: headless
  std::deque<int> answers;
  std::vector<std::string> log;
};
BoxState& Boxes() {
  static BoxState state;
  return state;
}

// The answer a user who just confirms would give: the box's first button, except
// that a retry box is cancelled, so that a headless run cannot retry for ever.
int DefaultAnswer(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
  }
}

}  // namespace

CTime::CTime(int year, int month, int day, int hour, int min, int sec) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  tm.tm_isdst = -1;  // let the time zone rules decide, as for any local time
  m_time = static_cast<std::int64_t>(std::mktime(&tm));
}

CTime CTime::GetCurrentTime() {
  const std::int64_t fixed = g_fixedTime.load();
  return CTime(fixed != 0 ? fixed : static_cast<std::int64_t>(std::time(nullptr)));
}

int CTime::GetYear() const { return LocalTm(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return LocalTm(m_time).tm_mon + 1; }
int CTime::GetDay() const { return LocalTm(m_time).tm_mday; }
int CTime::GetHour() const { return LocalTm(m_time).tm_hour; }
int CTime::GetMinute() const { return LocalTm(m_time).tm_min; }
int CTime::GetSecond() const { return LocalTm(m_time).tm_sec; }
int CTime::GetDayOfWeek() const { return LocalTm(m_time).tm_wday + 1; }

std::string CTime::Format(const char* fmt) const {
  if (!fmt || !*fmt) return std::string();
  const std::tm tm = LocalTm(m_time);
  // strftime gives 0 both for an empty result and for a buffer too small; grow the
  // buffer a few times before taking the result as empty.
  for (std::size_t size = 128; size <= 65536; size *= 8) {
    std::string out(size, '\0');
    const std::size_t n = std::strftime(out.data(), out.size(), fmt, &tm);
    if (n > 0) {
      out.resize(n);
      return out;
    }
  }
  return std::string();
}

namespace plat {

void SetFixedTime(std::int64_t t) { g_fixedTime.store(t); }

void SetDebugOutputSink(std::function<void(const std::string&)> sink) {
  DebugState& d = Debug();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.sink = std::move(sink);
}

RunLogWriter SetRunLogWriter(RunLogWriter writer) {
  DebugState& d = Debug();
  std::lock_guard<std::mutex> lock(d.mutex);
  std::swap(d.runLog, writer);
  return writer;
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

void RunLogLine(const std::string& line) {
  RunLogWriter writer;
  {
    std::lock_guard<std::mutex> lock(Debug().mutex);
    writer = Debug().runLog;
  }
  if (writer)
    writer(line);
  else
    OutputDebugStringA((line + "\n").c_str());
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  BoxState& b = Boxes();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.handler = std::move(handler);
}

void PushMessageBoxAnswer(int answer) {
  BoxState& b = Boxes();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.answers.push_back(answer);
}

const std::vector<std::string>& MessageBoxLog() { return Boxes().log; }

void ClearMessageBoxLog() {
  BoxState& b = Boxes();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.log.clear();
  b.answers.clear();
}

int HeadlessMessageBox(const std::string& text, const std::string& caption, UINT type) {
  BoxState& b = Boxes();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.log.push_back(text);
  // The log keeps the game's ANSI text; the terminal gets it in UTF-8.
  std::fprintf(stderr, "[message box] %s: %s\n", plat::AnsiToUtf8(caption).c_str(), plat::AnsiToUtf8(text).c_str());
  if (b.answers.empty()) return DefaultAnswer(type);
  const int answer = b.answers.front();
  b.answers.pop_front();
  return answer;
}

}  // namespace plat

void OutputDebugStringA(const char* text) {
  const std::string s = text ? text : "";
  DebugState& d = Debug();
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    sink = d.sink;
  }
  if (sink) sink(s);
  if (std::getenv("ZR5_DEBUG_OUTPUT")) {
    std::fputs(s.c_str(), stderr);
    std::fflush(stderr);
  }
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  const std::string t = text ? text : "";
  // A missing caption is shown as "Error", as the window system does.
  const std::string c = caption ? caption : "Error";
  plat::MessageBoxHandler handler;
  {
    BoxState& b = Boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    handler = b.handler;
  }
  // The handler runs unlocked: a real box waits for the user.
  return handler ? handler(t, c, type) : plat::HeadlessMessageBox(t, c, type);
}

namespace plat {

OsVersion GetOsVersion() {
  OsVersion v;
  utsname name{};
  if (uname(&name) != 0) return v;
  std::sscanf(name.release, "%d.%d.%d", &v.major, &v.minor, &v.build);
  return v;
}

}  // namespace plat
