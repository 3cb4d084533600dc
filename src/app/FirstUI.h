// The title screen, the program's first screen. Until it is built this stands in
// with what start-up asks of it: it creates as an empty full-screen screen (or
// fails when told to) and keeps a log of its creations and deletions. The title
// screen replaces this file pair.
#pragma once

#include <string>
#include <vector>

#include "engine/DXDialog.h"

class C_First_UI : public C_DXDialog {
 public:
  C_First_UI();
  ~C_First_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;

  // Stand-in: whether the next creations succeed (TRUE unless told otherwise).
  static void SetCreateResult(BOOL ok);
};

// Stand-in record of the calls, in order: "Create <id>" and "delete".
std::vector<std::string>& FirstUILog();
