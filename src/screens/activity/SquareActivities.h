// The activity screens the board's squares open: the shop, training and the fortune
// teller (their own file pairs), the pay counter of the work square, the trade square and its
// roll of goods, the clerk's boards and the bookmark. Until they are built these stand in as
// recorded stand-in screens with scripted codes; the activity screens replace this
// file pair.
#pragma once

#include "screens/activity/BookmarkDlg.h"
#include "screens/activity/Counter.h"
#include "screens/activity/ExploreOne.h"
#include "screens/activity/ListEventDlg.h"
#include "screens/activity/ShopDialog.h"
#include "screens/activity/SpritUI.h"
#include "screens/activity/TradeDlg.h"
#include "screens/activity/TrainUI.h"
#include "ui/StandInScreen.h"
