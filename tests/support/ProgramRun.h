// Runs a program built with the project as a player or a script would start it, and
// collects what it wrote to its error output and how it ended.
#pragma once

#include <string>
#include <vector>

namespace support {

struct ProgramRun {
  int status = -1;  // the exit status (128 + signal when killed by one); -1 when it had to be stopped
  std::string errors;
};

// Runs the program (a path in the build folder, e.g. "zr5") in the folder dir with the
// arguments and this process's environment changed by envChanges ("NAME=value" sets,
// "NAME" removes); a program still running after timeoutSeconds is killed.
ProgramRun RunBuiltProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& envChanges, const std::string& dir,
                           int timeoutSeconds = 10);

}  // namespace support
