// What the player character, the save slots and the events need of the main board:
// the board's status refresh, thief flag, passing flag and event window, and the
// effect functions of the spirits. Until the board exists these are small
// stand-ins that record what they were asked to do; the board replaces them. The
// game's message boxes are the shell's own (app/GameMessageBox.h, included here for
// the code that finds them through this file).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/GameMessageBox.h"
#include "engine/DXFlic.h"
#include "platform/WinTypes.h"
#include "ui/UIDialog.h"

class C_BaseWnd;

// The main board screen, while it exists. The walking piece reports the steps left
// to its window procedure.
class CMainProc : public CDXDialog {
 public:
  // Refreshes the status display from the player character.
  virtual void UpdateStatus() { ++m_nStatusUpdates; }
  void Invalidate() override {
    ++m_nInvalidates;
    CDXDialog::Invalidate();
  }

  int m_bThief = 0;  // set while the thief spirit is active
  int m_nStatusUpdates = 0;
  int m_nInvalidates = 0;
};
extern CMainProc* g_pMainProc;
// The window that event dialogs report to: the board or the running square screen.
extern C_BaseWnd* g_pEventWnd;
// 1 while the player's piece only passes over a square (the board sets it).
extern int g_bPassingGrid;

// The normal mouse cursor, "Data\mouse\mouse001_48.flk" with hot spot (6, 7), which
// start-up loads.
extern C_DXFlic g_MouseCursor;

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
