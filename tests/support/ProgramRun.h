// Runs a program built with the project as a player or a script would start it, and
// collects what it wrote to its error output and how it ended.
#pragma once

#include <string>
#include <vector>

namespace support {

struct ProgramRun {
  int status = -1;  // the exit status (128 + signal when killed by one); -1 when it had to be stopped
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string errors;
};

// A program started in the background: its error output is collected as it comes,
// and it can be waited for or sent a signal. A program still running when the
// object goes, or when the test's process ends, is killed.
class ProgramProcess {
 public:
  ProgramProcess() = default;
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // Starts the program (a path in the build folder, e.g. "zr5", or an absolute path)
  // in the folder dir with
  // the arguments and this process's environment changed by envChanges ("NAME=value"
  // sets, "NAME" removes). False when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& envChanges, const std::string& dir);
  // Reads what the program wrote since, waiting up to waitMs for the first bytes.
  void Collect(int waitMs = 0);
  // What it wrote so far.
  const std::string& Errors() const { return m_run.errors; }
  // Collects until the text appears in the error output, the program ends or the
  // time is up (a guard against a hang, as Wait's is: 120 s by default).
  bool WaitForOutput(const std::string& text, int timeoutMs = 120000);
  // False once the program has ended (its status is kept for Wait).
  bool Running();
  void Signal(int signal);
  // Waits for the end (killing it after timeoutSeconds) and returns how it ended. The
  // time only guards against a hang: on a busy two-processor machine running two test
  // suites a sanitizer build's start and its world writing take many seconds.
  ProgramRun Wait(int timeoutSeconds = 120);

 private:
  int m_pid = -1;
  int m_fd = -1;
  bool m_bEnded = false;  // reaped by Running, its status in m_nStatus
  int m_nStatus = 0;
  ProgramRun m_run;
};

// Runs the program to its end (see ProgramProcess::Start); a program still running
// after timeoutSeconds is killed.
// The environment of a headless run of a built program: no display, no sound card,
// and nothing of the desktop of whoever runs the tests (no display or session bus
// named, which the display library would look for even with its dummy drivers).
inline const std::vector<std::string> kHeadlessEnv = {"ZR5_HEADLESS=1",  "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                                       "DISPLAY",         "WAYLAND_DISPLAY",       "WAYLAND_SOCKET",
                                                       "DBUS_SESSION_BUS_ADDRESS"};

ProgramRun RunBuiltProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& envChanges, const std::string& dir,
                           int timeoutSeconds = 120);

}  // namespace support
