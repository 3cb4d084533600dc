// The activity screens and settlements the main board opens from its status bar,
// its letter icon and its spirit effects: the bag screen, the letter, the flight
// chooser, the money dialog with its counter, the attribute conversion, the work
// certificate, and the settlement of exploration tasks and work events after a
// move. Until they are built these stand in as recorded stand-in screens with
// scripted codes; the activity screens replace this file pair.
#pragma once

#include <string>
#include <vector>

#include "app/BoardPopups.h"
#include "map/PathGraph.h"
#include "ui/StandInScreen.h"

// The bag screen: the kind 0 to 6 of the tool used, -1 when it closed without one.
class CIncreaseBlood : public CStandInScreen {
 public:
  CIncreaseBlood() : CStandInScreen("CIncreaseBlood", -1) {}
};

class CShowLetter : public CStandInScreen {
 public:
  CShowLetter() : CStandInScreen("CShowLetter", 0) {}
};

// The flight chooser: after its run it holds the chosen node, or none.
class CJumpDialog : public CStandInScreen {
 public:
  CJumpDialog() : CStandInScreen("CJumpDialog", 0) {}
  QUARTERTREE* m_pChosenNode = nullptr;

  // Stand-in: the node the next runs choose (none unless set).
  static QUARTERTREE* s_pScriptedNode;

 protected:
  void OnRun(int code) override;
};
// The node of the last confirmed flight, none after a cancelled one.
extern QUARTERTREE* g_pFlyTarget;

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

class CUpdateCertifiedDlg : public CStandInScreen {
 public:
  CUpdateCertifiedDlg() : CStandInScreen("CUpdateCertifiedDlg", 0) {}
};

// The settlements after a move; the stand-ins record "SettleExploreTasks" and
// "SettleWorkEvents" in the stand-in screens' log.
void SettleExploreTasks();
void SettleWorkEvents();
