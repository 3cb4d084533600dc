// Stand-in for the eating contest until it is built: the hall names it for
// selection 1, which no input reaches. Its run ends at once with 0.
#pragma once

#include "ui/StandInScreen.h"

class CDelicaciesGame : public CStandInScreen {
 public:
  CDelicaciesGame() : CStandInScreen("CDelicaciesGame", 0) {}
};
