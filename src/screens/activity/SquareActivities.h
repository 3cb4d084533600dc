// The activity screens the board's squares open: the shop and training (their own file
// pairs), the fortune teller, the pay counter of the work square, the trade square and its
// roll of goods, the clerk's boards and the bookmark. Until they are built these stand in as
// recorded stand-in screens with scripted codes; the activity screens replace this
// file pair.
#pragma once

#include "screens/activity/BookmarkDlg.h"
#include "screens/activity/Counter.h"
#include "screens/activity/ExploreOne.h"
#include "screens/activity/ListEventDlg.h"
#include "screens/activity/ShopDialog.h"
#include "screens/activity/TradeDlg.h"
#include "screens/activity/TrainUI.h"
#include "ui/StandInScreen.h"

class C_Sprit_UI : public CStandInScreen {
 public:
  C_Sprit_UI() : CStandInScreen("C_Sprit_UI", 0) {}
};

