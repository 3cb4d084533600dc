// What the player character, the save slots and the events need of the main board:
// the board's status refresh, fights, new game, pass music, thief flag, passing
// flag, event window and running square screen, and the effect functions of the
// spirits. Until the board exists these are small stand-ins that record what they
// were asked to do; the board replaces them. The game's message boxes and the
// shared sound effects are the shell's own (app/GameMessageBox.h, app/BeginData.h),
// included here for the code that finds them through this file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/BeginData.h"
#include "app/GameMessageBox.h"
#include "engine/DXFlic.h"
#include "platform/WinTypes.h"
#include "ui/UIDialog.h"

class C_BaseWnd;
class CWalkGrid;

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
  // A card battle against opponent `index`: 2 won, 1 or 3 lost, 4 another end, -1
  // none. Stand-in: records the opponent and answers m_nFightResult.
  virtual int Fight(int index) {
    m_aFought.push_back(index);
    return m_nFightResult;
  }
  // Starts a new game from the board (1: the character carried into a new loop).
  // Stand-in: records the call.
  virtual void NewGame(int bContinue) { m_aNewGame.push_back(bContinue); }
  // Enters a pass by name: ChangeAct for a loaded game, GoToPass for a new one.
  // Stand-in: records "ChangeAct <name>" or "GoToPass <name>".
  BOOL ChangeAct(const std::string& name) {
    m_aPassCalls.push_back("ChangeAct " + name);
    return 1;
  }
  BOOL GoToPass(const std::string& name) {
    m_aPassCalls.push_back("GoToPass " + name);
    return 1;
  }
  // Starts again the effect of the player's first spirit of a type (after a
  // load). Stand-in: records the type.
  void ReapplySpirit(int type) { m_aReapplied.push_back(type); }

  int m_bThief = 0;  // set while the thief spirit is active
  std::string m_strMusic;  // the current pass's music
  int m_nStatusUpdates = 0;
  int m_nInvalidates = 0;
  int m_nFightResult = 2;
  std::vector<int> m_aFought;
  std::vector<int> m_aNewGame;
  std::vector<std::string> m_aPassCalls;
  std::vector<int> m_aReapplied;
};
extern CMainProc* g_pMainProc;
// The window that event dialogs report to: the board or the running square screen.
extern C_BaseWnd* g_pEventWnd;
// 1 while the player's piece only passes over a square (the board sets it).
extern int g_bPassingGrid;
// The square screen running for the current square, none when none runs.
extern CWalkGrid* g_pCurGridDlg;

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
