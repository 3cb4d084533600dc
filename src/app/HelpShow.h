// The help viewer that the main board opens once when the player's show-help
// flag is set. Until it is built this stands in as a recorded stand-in screen; the
// help viewer replaces this file pair.
#pragma once

#include "ui/StandInScreen.h"

class CDXHelpShow : public CStandInScreen {
 public:
  CDXHelpShow() : CStandInScreen("CDXHelpShow", 0) {}
};
