// Starting another program, where the game asks the shell to "open" something.
// Programs always start from an argument vector, never through a command
// interpreter, so no text the game passes can turn into a command. A web browser
// named by its bare program name stands for "the user's browser": the page is
// handed to the desktop's opener ("xdg-open" with the address as its one
// argument). Tests put a fake launcher in place of the real one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

// Starts argv[0] (looked up on the PATH when it holds no slash) with the rest as
// its arguments; true when the program started. It runs on its own; the game
// never waits for it, and it is reaped when it ends (no zombie is left behind).
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

// The launcher used from now on; an empty one puts the real launcher back.
void SetLauncher(Launcher launcher);
// Starts a program through the launcher in use; false for an empty vector.
bool Spawn(const std::vector<std::string>& argv);

// The desktop's opener of addresses and documents.
inline constexpr const char* kDesktopOpener = "xdg-open";

// The shell's "open" of a program with its parameter text, shown normally:
// - a browser by bare name ("iexplore.exe" in any case) opens the web address in
//   parameters through the desktop's opener; anything but an "http://" or
//   "https://" address is refused;
// - any other program starts with the parameter text as its one argument (none
//   when it is empty).
// Another verb than "open" is refused. True when a program started.
bool ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters);

}  // namespace plat
