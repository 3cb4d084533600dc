// Standing in for the ending screens, which a later part of the shell brings: the
// ending C_EndDlg and the short ending C_LoopGame_UI of a game that starts over.
// Both are full-screen dialogs that the game's end creates reporting to the board
// and runs modally; the stand-ins record each run and end at once. The ending
// screens replace this file pair.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class C_EndDlg : public CDXDialog {
 public:
  int DoModal() override;
};

class C_LoopGame_UI : public CDXDialog {
 public:
  int DoModal() override;
};

// Stand-in record of the runs: "end" or "loop", each with the notify window's
// visibility at the time (" shown" or " hidden"; nothing without one).
std::vector<std::string>& EndScreenLog();
