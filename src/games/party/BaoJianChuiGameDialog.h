// Stand-in for the rock-paper-scissors tournament until it is built: the hall
// names it for selection 0, which no input reaches. Its run ends at once with 0.
#pragma once

#include "ui/StandInScreen.h"

class CBaoJianChuiGameDialog : public CStandInScreen {
 public:
  CBaoJianChuiGameDialog() : CStandInScreen("CBaoJianChuiGameDialog", 0) {}
};
