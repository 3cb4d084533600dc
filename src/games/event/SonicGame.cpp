#include "games/event/SonicGame.h"
