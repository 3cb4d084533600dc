// CBasicApp, the one application object theApp: the program's entry into its own
// logic. InitInstance makes sure one copy runs per game folder, installs the crash
// report, reads the command line, enters the game folder and brings up every
// service of the process in a fixed order (packages, game document, run log,
// resource library, layout file, main window, display, input, sound, music), plays
// the opening video, prepares the shared fonts and sounds and pushes the first
// screen. Run then runs one frame of the main window per pass of its message loop
// (OnIdle), and ExitInstance and FreeGameData take everything down again in a fixed
// order. Everything here runs on the main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/SingleInstance.h"
#include "platform/WinTypes.h"

class CBasicApp {
 public:
  // What the program was started with.
  struct Options {
    std::string gameDir;            // --game DIR (empty: ZR5_GAME_DIR, else the current folder)
    std::vector<std::string> args;  // the game's own arguments ("/w", "-d", ...), in order
    bool headless = false;
    long frames = -1;               // headless: frames to run (-1: until the window closes)
    bool online = false;            // --online (or ZR5_ONLINE=1): the online community is on
  };

  void SetOptions(Options options) { m_Options = std::move(options); }
  const Options& GetOptions() const { return m_Options; }

  // TRUE when the first screen is on the screen stack; FALSE ends the program
  // (ExitInstance still runs).
  BOOL InitInstance();
  // One frame of the main window; always asks for more. After the test battle
  // ("-d") has ended, it asks the window to close.
  BOOL OnIdle(LONG count);
  // Takes everything down; returns the exit code of the message loop.
  int ExitInstance();
  // InitInstance, the message loop while it succeeded, then ExitInstance; the
  // program's exit status (1 when the start failed, 0 for a second copy).
  int Run();
  // The message loop: the window's messages, then one idle frame, until the window
  // closes, a quit request comes or the headless frames are run.
  int RunMessageLoop();

  // The command line's switches, without regard to case ("/w" or "-w" a window,
  // "/f" or "-f" full screen, "/d" or "-d" the test battle): whether the first of
  // the game's arguments is switch `letter`. Only the first one counts, so a window
  // and the test battle cannot be asked for together.
  static BOOL IsSwitch(const std::vector<std::string>& args, char letter);
  static BOOL IsSwitch(const std::string& arg, char letter);

  bool IsSecondInstance() const { return m_bSecondInstance; }
  BOOL m_hLanguageDll = FALSE;  // the resource library is loaded

 private:
  BOOL EnterFolderAndInstance();
  void ReadCommandLine();
  void ProbeCheatFile();
  BOOL LoadLanguage();
  BOOL CreateMainWindow();
  BOOL StartDisplayAndSound();
  BOOL PushFirstScreen();
  BOOL RunTestBattle();

  Options m_Options;
  plat::SingleInstance m_Instance;
  bool m_bSecondInstance = false;
  bool m_bNoGameFolder = false;  // the start found no game folder and touched nothing
  bool m_bCrashHandler = false;
  bool m_bStartFailed = false;
  bool m_bTestBattleRunning = false;  // "-d": the program ends with the test battle
  std::string m_strCaption;
};

extern CBasicApp theApp;

// The program's window mode: 1 full screen (the default), 0 a window.
extern int g_bFullScreen;

// The system lines of the run log: the system's version and the desktop's size.
void LogSystemInfo();
// Creates the display (the main window's screen) and the input with the mouse
// cursor; a display that cannot open is reported and leaves the rest undone.
void InitDirectDraw();
