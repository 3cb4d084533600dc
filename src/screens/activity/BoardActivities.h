// The activity screens and settlements the main board opens from its status bar,
// its letter icon and its spirit effects: the bag screen, the letter and the flight
// chooser (built: their headers come with this one), and the money dialog with its
// counter, the attribute conversion and the work certificate, and the settlements of
// exploration tasks and work events after a move.
#pragma once

#include <string>
#include <vector>

#include "map/PathGraph.h"
#include "screens/activity/ConvertPropertyDlg.h"
#include "screens/activity/IncreaseBlood.h"
#include "screens/activity/JumpDialog.h"
#include "screens/activity/ShowLetter.h"
#include "screens/activity/ToyDlg.h"
#include "screens/activity/UpdateCertifiedDlg.h"

// The settlements after a move.
#include "screens/activity/ExploreSettlement.h"
#include "screens/activity/WorkEventSettlement.h"
