// The board as the rest of the game sees it. The board itself (CMainProc) belongs to the
// shell, which plays the turn on it and opens the screens of its squares; the screens,
// maps, events and games below the shell reach it only through this: they refresh its
// status bar after changing the player, show, hide or redraw it, post it notices, and
// share the few values below.
#pragma once

#include <string>

#include "platform/WinTypes.h"
#include "ui/UIDialog.h"

class CDXFightDialog2;

class CBoard : public CDXDialog {
 public:
  // Refreshes the status bar from the player; everything that changes the player
  // calls it.
  virtual void UpdateStatus() = 0;

  // The board's battle screen, shared by the board's fights and the online fights.
  CDXFightDialog2* m_pdlgFight = nullptr;
  // The current pass's music, which screens with music of their own play again
  // when they end.
  std::string m_strMusic;
};

// The board, once the first game made it (the shell's CMainProc).
extern CBoard* g_pMainProc;
// The window that event dialogs report to: the board or the running square screen.
extern C_BaseWnd* g_pEventWnd;
// 2 after a board fight that was won, 3 after one that was lost.
extern BYTE g_byLastFightResult;
