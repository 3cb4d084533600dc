/*
 * Each settlement here records its own name in a call log and changes nothing else.
 */
#include "screens/activity/BoardActivities.h"
#include "engine/CallLog.h"

#include <algorithm>

#include "app/MainProc.h"
#include "data/MainNpcData.h"

void SettleExploreTasks() { RecordCall(StandInScreenLog(), "SettleExploreTasks"); }
void SettleWorkEvents() { RecordCall(StandInScreenLog(), "SettleWorkEvents"); }
