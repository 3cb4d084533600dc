// What the player character, the save slots and the events need of the application
// shell and the main board: the game's message boxes, the board's status refresh,
// thief flag, passing flag and event window, and the effect functions of the
// spirits. Until the shell and the board exist these are small stand-ins that
// record what they were asked to do; the shell replaces this file pair with the
// real screens.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

// The main board screen, while it exists.
class CMainProc {
 public:
  virtual ~CMainProc() = default;
  // Refreshes the status display from the player character.
  virtual void UpdateStatus() { ++m_nStatusUpdates; }
  virtual void Invalidate() { ++m_nInvalidates; }

  int m_bThief = 0;  // set while the thief spirit is active
  int m_nStatusUpdates = 0;
  int m_nInvalidates = 0;
};
extern CMainProc* g_pMainProc;
// The window that event dialogs report to: the board or the running square screen.
extern C_BaseWnd* g_pEventWnd;
// 1 while the player's piece only passes over a square (the board sets it).
extern int g_bPassingGrid;

// The effect functions of the eight spirit types: 1 when the effect starts (types
// 3 and 4 every turn), 0 when it ends.
void PriestShenTou(int start);
void PriestMoFaMao1(int start);
void PriestMoFaMao2(int start);
void PriestBaiShouTao(int start);
void PriestHeiShouTao(int start);
void PriestJingShen(int start);
void PriestMeiLiZuan(int start);
void PriestDuJiZuan(int start);

// Stand-in record of the effect calls: {spirit type, start flag}.
std::vector<std::pair<int, int>>& PriestCalls();
