#include "screens/activity/SquareActivities.h"
