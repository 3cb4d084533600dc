// Standing in for the title screen C_First_UI, which a later part of the shell
// brings: the screen that the game returns to after an ending. The stand-in counts
// the screens made and is created like the real one; the title screen replaces
// this file pair.
#pragma once

#include "ui/UIDialog.h"

class C_First_UI : public CDXDialog {
 public:
  C_First_UI();
  ~C_First_UI() override;
};

// Stand-in record: title screens made and alive.
int& FirstUICreated();
int& FirstUIAlive();
