// The activity screens the board's squares open, in one include: the shop, training,
// the fortune teller, the wage counter of the work square, the trade square and its
// roll of goods, the clerk's exploration and work-event boards and the bookmark.
#pragma once

#include "screens/activity/BookmarkDlg.h"
#include "screens/activity/Counter.h"
#include "screens/activity/ExploreOne.h"
#include "screens/activity/ListEventDlg.h"
#include "screens/activity/ShopDialog.h"
#include "screens/activity/SpritUI.h"
#include "screens/activity/TradeDlg.h"
#include "screens/activity/TrainUI.h"
