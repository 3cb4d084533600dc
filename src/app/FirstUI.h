// The title screen C_First_UI: the program's first screen, and the screen the game
// returns to after an ending. Until it is built this stands in with what start-up
// and the game's end ask of it: it is created like the real one (or fails when
// told to), counts the screens made and alive, and keeps a log of its creations
// and deletions. The title screen replaces this file pair.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class C_First_UI : public CDXDialog {
 public:
  C_First_UI();
  ~C_First_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;

  // Stand-in: whether the next creations succeed (TRUE unless told otherwise).
  static void SetCreateResult(BOOL ok);
};

// Stand-in records: title screens made and alive, and the calls in order
// ("Create <id>" and "delete").
int& FirstUICreated();
int& FirstUIAlive();
std::vector<std::string>& FirstUILog();
