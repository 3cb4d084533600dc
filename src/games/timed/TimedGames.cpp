#include "games/timed/TimedGames.h"
