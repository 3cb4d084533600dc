// The run game of the board's run square: created with id 0 and the board as
// notify window and run modally. Until it is built it stands in as a recorded
// stand-in screen that changes nothing; the run game replaces this file pair.
#pragma once

#include "ui/StandInScreen.h"

class CSonicGame : public CStandInScreen {
 public:
  CSonicGame() : CStandInScreen("CSonicGame", 0) {}
};
