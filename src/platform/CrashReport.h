// The crash report. Signal handlers for the faults (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT) write "exception.txt" in the program folder: the fault, the
// registers and the stack, at most 64 KB, then send the same text to the error
// output and end the process with exit code -1 (status 255). The handler only
// does what is safe inside a signal handler: the report is built in a fixed
// buffer without taking memory or locks, the modules are those loaded when the
// handler was installed, and stack lines name a module and an offset in it
// (symbols come from the program's debug information afterwards).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The fault handler and everything it calls run where the fault happened: perhaps
// inside the allocator, with its lock held by this very thread. The sanitizers'
// checks and coverage, whose reports take locks and memory, are left out of that
// code, and it calls nothing that can wait on a lock or take memory (a test reads
// the calls of the handler as built).
#if defined(__clang__)
#define ZR5_FAULT_HANDLER __attribute__((no_sanitize("address", "undefined", "thread", "coverage")))
#else
#define ZR5_FAULT_HANDLER __attribute__((no_sanitize("address", "undefined", "thread")))
#endif

namespace plat {

// A report text in a fixed buffer of 64 KB (the terminating zero included).
class CrashReportText {
 public:
  static constexpr std::size_t kCapacity = 65536;

  void Clear();
  // Appends as much of the text as fits.
  void Append(const char* text);
  void AppendHex(std::uint64_t value, int digits);
  void AppendDecimal(std::uint64_t value);
  // Appends the line and CR LF only when both fit whole; false otherwise.
  bool AppendLine(const char* line);
  ZR5_FAULT_HANDLER const char* Text() const { return m_text; }
  ZR5_FAULT_HANDLER std::size_t Size() const { return m_size; }

 private:
  char m_text[kCapacity] = {};
  std::size_t m_size = 0;
};

// Builds the report of a fault: "Exception:", the fault reason, "Register:", the
// registers, "Stack:" and one line per frame while the lines still fit whole.
// `context` is the signal's machine context (null: no registers); frames are the
// return addresses, innermost first.
void BuildCrashReport(CrashReportText& out, int signal, const void* siginfo, const void* context,
                      void* const* frames, int frameCount);

// Installs the handlers; the report goes to "exception.txt" in `folder` (a host
// path), replacing an earlier one. False when the folder's name is too long.
bool InstallCrashHandler(std::string_view folder);
// Puts the handlers that were there before back.
void RemoveCrashHandler();

}  // namespace plat
