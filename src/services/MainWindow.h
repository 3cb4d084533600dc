// The program's main window as the layers below the shell see it. The window
// (CPlayWnd) belongs to the shell, which defines these two in app/PlayWnd.cpp;
// where no main window has been made (tests that make none) there is none to
// report and none to end a loading screen on.
#pragma once

// TRUE while the main window exists, from its creation to its end. Defined by the shell.
bool MainWindowExists();
// Ends the main window's loading screen when it shows (its thread has ended on
// return); nothing without a main window or a loading screen. Defined by the shell.
void EndMainWindowLoading();
