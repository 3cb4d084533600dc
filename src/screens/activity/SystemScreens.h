// Standing in for the two activity screens the system dialog opens, which a later
// subsystem brings: the hot-key dialog CHotKeyDialog and the help dialog
// CHelpDialog. Each is made on the stack with the system dialog as notify window,
// created with (id, notify window, x, y) and run modally. The stand-ins record
// each creation and run ("hotkey create <id>", "hotkey run", "help create <id>",
// "help run") and end their runs at once with 0; the activity screens replace
// this file pair.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CHotKeyDialog : public CDXDialog {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  int DoModal() override;
};

class CHelpDialog : public CDXDialog {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  int DoModal() override;
};

// Stand-in record of the creations and runs, in order.
std::vector<std::string>& SystemScreenLog();
