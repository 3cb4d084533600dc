// The program folder is the game folder: the folder with the game's files, where
// its logs, saves and settings files lie. A start names it with "--game DIR" (or
// ZR5_GAME_DIR); otherwise it is the folder the program was started in. It
// becomes the current folder, so the game's relative paths and its logs resolve
// in it.
#pragma once

#include <string>
#include <vector>

// The program folder with a trailing backslash, and "Server.dat" in it.
extern std::string g_strExeDir;
extern std::string g_strServerDat;

// The folder a start names: the option's value when given, else ZR5_GAME_DIR
// when set, else the current folder.
std::string ChooseGameDir(const std::string& option);
// The file whose presence makes a folder a game folder, and whether `dir` is one:
// it holds the resource library or the layout file (without regard to case), the
// files the start reads first. A game folder that has lost the library is still
// one: its start fails with the library's own message.
inline constexpr const char* kGameFolderMark = "Language.dll";
bool IsGameFolder(const std::string& dir);
// The message of a start in a folder that is no game folder: what is missing and
// how to start the game.
std::string NoGameFolderText(const std::string& dir);
// Makes `dir` the program folder and the current folder, and sets g_strExeDir,
// g_strServerDat and the path helpers' folder. False (and nothing changed) when
// it is not a folder that can be entered.
bool EnterProgramFolder(const std::string& dir);

// The name of the single-instance lock of the game in this program folder: one
// copy runs per game folder ("zr5-" and a hash of the folder), so that copies of
// the game in other folders, such as the test worlds, stay apart.
std::string InstanceName(const std::string& programDir);

// The account-registration program as the game starts it: the project's own
// "joinwell" beside this program (not in the game folder), told the game folder.
std::vector<std::string> RegistrationCommand();
