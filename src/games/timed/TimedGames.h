// The score games that the game square opens. Each is constructed, created with
// (id, notify window, x, y), run modally and destroyed, and turns its result into
// attribute changes through its end screen.
#pragma once

#include "games/timed/GameKiss.h"
#include "games/timed/GameLove.h"
#include "games/timed/GameRisk.h"
#include "games/timed/GameSword.h"
#include "games/timed/SGame1.h"
#include "games/timed/SGame2.h"
