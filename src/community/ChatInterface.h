// The community panel that the main board carries in online mode. Start-up turns
// the online mode off and nothing turns it on, so the board never uses it; until
// the online community is built this stands in with the calls the board makes
// and a call log. The community panel replaces this file pair.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseWnd.h"

class CChatInterface {
 public:
  // Builds the panel on the board at (x, y).
  void Init(C_BaseWnd* board, int x, int y);
  // Every message of the board comes here first; 1 when the panel took it.
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL);
  void Update(int* pElapsedMs);
  void ProcessMouse();
  int Draw();
  // Whether the panel takes the screen for itself; the stand-in's never does.
  int IsPanelActive() const { return 0; }
  void PromptLogin();
  void Logout(int bSilent);
};

// Stand-in record of the calls: "Init", "PromptLogin", "Logout <n>".
std::vector<std::string>& ChatInterfaceLog();
