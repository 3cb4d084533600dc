// The player's view on the board (data/PlayerView.h): the game's message boxes, the
// card screens, the spirits' animations and sprites, the parameter animation, the
// die control and the scene capture. The program sets it as it starts; tests that
// show the player's changes set it too.
#pragma once

#include "data/PlayerView.h"

CPlayerView& BoardPlayerView();
