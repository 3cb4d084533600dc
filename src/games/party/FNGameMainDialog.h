// The party-game hall, which the board opens on the party dates of the first pass:
// constructed, created (id 0, the board as notify window, at (80, 60)), run modally
// and destroyed. Until it is built it stands in as a recorded stand-in screen that
// changes nothing; the party games replace this file.
#pragma once

#include "ui/StandInScreen.h"

class CFNGameMainDialog : public CStandInScreen {
 public:
  CFNGameMainDialog() : CStandInScreen("CFNGameMainDialog", 0) {}
};
