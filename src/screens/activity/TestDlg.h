// The exam the board sets at the end of the second school stage: created with id 0
// and the board as notify window; its modal run, which opens with the scene-change
// effect, answers nonzero when the exam was passed. Until it is built it stands in
// as a recorded stand-in screen whose run answers 0 (failed) unless a test scripts
// another code; the exam screen replaces this file.
#pragma once

#include "ui/StandInScreen.h"

class CTestDlg : public CStandInScreen {
 public:
  CTestDlg() : CStandInScreen("CTestDlg", 0) {}
};
