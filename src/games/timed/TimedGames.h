// The score games that the game square opens. Each is constructed, created with
// (id, notify window, x, y), run modally and destroyed, and turns its result into
// attribute changes through its end screen. The games not built yet stand in as
// recorded stand-in screens that change nothing; each real game replaces its line.
#pragma once

#include "games/timed/GameLove.h"
#include "games/timed/SGame1.h"
#include "ui/StandInScreen.h"

#define ZR5_TIMED_GAME(Class) \
  class Class : public CStandInScreen { \
   public: \
    Class() : CStandInScreen(#Class, 0) {} \
  }
ZR5_TIMED_GAME(CGame_kiss);
ZR5_TIMED_GAME(CGame_Sword);
ZR5_TIMED_GAME(CSGame_2);
ZR5_TIMED_GAME(C_GameRisk);
#undef ZR5_TIMED_GAME
