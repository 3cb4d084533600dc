// The activity screens and settlements the main board opens from its status bar,
// its letter icon and its spirit effects: the bag screen, the letter and the flight
// chooser (built: their headers come with this one), and the money dialog with its
// counter, the attribute conversion, the work certificate, and the settlement of
// exploration tasks and work events after a move. Until those are built they stand
// in as recorded stand-in screens with scripted codes; the activity screens replace
// them here.
#pragma once

#include <string>
#include <vector>

#include "app/BoardPopups.h"
#include "map/PathGraph.h"
#include "screens/activity/IncreaseBlood.h"
#include "screens/activity/JumpDialog.h"
#include "screens/activity/ShowLetter.h"
#include "screens/activity/UpdateCertifiedDlg.h"
#include "ui/StandInScreen.h"

// The money dialog of the wealth and bad-luck spirits. The stand-in's run rolls
// the counter's whole amount into the money at once, as the real counter does
// wheel by wheel, and refreshes the board.
class CToyDlg : public CStandInScreen {
 public:
  CToyDlg() : CStandInScreen("CToyDlg", 0) {}
  CNewCounterDlg m_Counter;

 protected:
  void OnRun(int code) override;
};

class CConvertPropertyDlg : public CStandInScreen {
 public:
  CConvertPropertyDlg() : CStandInScreen("CConvertPropertyDlg", 0) {}
};

// The settlements after a move; the stand-ins record "SettleExploreTasks" and
// "SettleWorkEvents" in the stand-in screens' log.
void SettleExploreTasks();
void SettleWorkEvents();
