#include "screens/activity/SquareActivities.h"

#include <algorithm>
#include <string>

#include "data/MainNpcData.h"
#include "engine/CallLog.h"

void RollShopGoods() { RecordCall(StandInScreenLog(), "RollShopGoods"); }
