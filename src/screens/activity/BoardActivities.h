// The activity screens and settlements the main board opens from its status bar,
// its letter icon and its spirit effects: the bag screen, the letter and the flight
// chooser (built: their headers come with this one), and the money dialog with its
// counter, the attribute conversion and the work certificate, and the settlements of
// exploration tasks and work events after a move. Until the screens are built they stand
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
#include "screens/activity/ToyDlg.h"
#include "screens/activity/UpdateCertifiedDlg.h"
#include "ui/StandInScreen.h"


class CConvertPropertyDlg : public CStandInScreen {
 public:
  CConvertPropertyDlg() : CStandInScreen("CConvertPropertyDlg", 0) {}
};

// The settlements after a move.
#include "screens/activity/ExploreSettlement.h"
#include "screens/activity/WorkEventSettlement.h"
