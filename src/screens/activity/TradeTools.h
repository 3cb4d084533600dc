// Standing in for the tool-buying panel CTradeTools of the activity screens, which
// a later subsystem brings. The mini-game host's talk box has the background
// loader create it (id 1, no notify window, at (0, 0)), shows it with ShowPanel
// and hands it its update, mouse step, drawing, left button and mouse moves and
// commands; its own buy button (id 10) it handles itself. The stand-in records
// what it was asked ("create <id>", "show <0|1>", "command <id>", "lbuttondown",
// "lbuttonup", "mousemove") and counts its frames; the activity screens replace
// this file pair.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CTradeTools : public CDXDialog {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  // Shows or hides the panel (showing refreshes its money and price displays).
  void ShowPanel(BOOL bShow);

  // Stand-in counts of the frames it was given.
  int m_nUpdates = 0;
  int m_nMouseSteps = 0;
  int m_nDraws = 0;
};

// Stand-in record of the calls, in order (every panel's).
std::vector<std::string>& TradeToolsLog();
