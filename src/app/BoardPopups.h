// The small screens the main board opens over itself: the world map, the stage
// information, the level-up and job-change pop-up and the rolling money counter.
// Until they are built these stand in: each runs as a recorded stand-in screen
// (the counter is only set up and read by its owner). The board pop-ups replace
// this file pair.
#pragma once

#include "ui/StandInScreen.h"

class CMapDialog : public CStandInScreen {
 public:
  CMapDialog() : CStandInScreen("CMapDialog", 0) {}
};

class CDialogActInfor : public CStandInScreen {
 public:
  CDialogActInfor() : CStandInScreen("CDialogActInfor", 1) {}
};

class CLVUPDialog : public CStandInScreen {
 public:
  CLVUPDialog() : CStandInScreen("CLVUPDialog", 0) {}
  // Kind 0 level up, 1 stage level up, 2 job change with the job's index.
  void Setup(int kind, int job, int unused);
  int m_nKind = 0;
  int m_nJob = 0;
};

// The rolling money counter of the money dialog.
class CNewCounterDlg {
 public:
  void SetLayout(int x, int y, BOOL bRollUp, int step);
  void SetPositive(BOOL bPositive) { m_bPositive = bPositive; }
  void SetAmount(int amount);

  int m_nX = 200, m_nY = 200;
  BOOL m_bRollUp = TRUE;
  int m_nStep = 5;
  BOOL m_bPositive = TRUE;
  int m_nAmount = 0;  // as given, with its sign
  int m_bDone = 0;
};
