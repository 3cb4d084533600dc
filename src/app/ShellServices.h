// What the player character, the save slots and the events need of the application
// shell: the game's message boxes, the window that event dialogs report to, and
// the mouse cursor. The main board (CMainProc, its globals and the spirits' effect
// functions) is in MainProc.h, included here for the code that finds it through
// this file. Until the shell exists the message boxes are small stand-ins that
// record what they were asked to do; the shell replaces them with the real boxes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/MainProc.h"
#include "engine/DXFlic.h"
#include "platform/WinTypes.h"

class C_BaseWnd;

// The game's message box: 6 or 7 from its buttons. Style 0 counts as 7.
int ShowMessage(const std::string& text, int style);
// The same, moved to (x, y) first; a negative coordinate counts as 0.
int ShowMessageAt(const std::string& text, int x, int y, int style);

// Stand-in record of the boxes shown, and the answer the next boxes give (6).
struct ShownMessage {
  std::string text;
  int x = -1, y = -1;  // -1: centred on the top screen
  int style = 0;
};
std::vector<ShownMessage>& ShownMessages();
void SetMessageAnswer(int answer);

// The window that event dialogs report to: the board or the running square screen.
extern C_BaseWnd* g_pEventWnd;

// The normal mouse cursor, "Data\mouse\mouse001_48.flk" with hot spot (6, 7), which
// start-up loads.
extern C_DXFlic g_MouseCursor;
