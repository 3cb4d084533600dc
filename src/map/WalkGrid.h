// Standing in for the square screens, which a later part of the maps brings: the
// base CWalkGrid, a dialog that the board runs for a square with a small map of its
// own, as far as the event commands need one. Its stand-in LeaveGrid records the
// code and ends the run; the square screens replace this file pair.
#pragma once

#include <vector>

#include "ui/UIDialog.h"

class CWalkGrid : public CDXDialog {
 public:
  // Ends the run with the code: -1 for Escape and the exits, 0 for the right
  // button and for the event command that moves the piece to another square.
  virtual void LeaveGrid(int code);

  std::vector<int> m_aLeaveCodes;  // stand-in record
};
