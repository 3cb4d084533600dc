// The activity screens the board's squares open: the shop and training (their own file
// pairs), the fortune teller, the pay counter of the work square, the dialogs of the square screens,
// and the roll of the shop square's goods. Until they are built these stand in as
// recorded stand-in screens with scripted codes; the activity screens replace this
// file pair.
#pragma once

#include "screens/activity/Counter.h"
#include "screens/activity/ExploreOne.h"
#include "screens/activity/ListEventDlg.h"
#include "screens/activity/ShopDialog.h"
#include "screens/activity/TrainUI.h"
#include "ui/StandInScreen.h"

class C_Sprit_UI : public CStandInScreen {
 public:
  C_Sprit_UI() : CStandInScreen("C_Sprit_UI", 0) {}
};

// The square screens' dialogs: the trader's trade dialog of the shop square and the
// bookmark dialog of the home square (the clerk's boards come with their headers).
class C_Trade_Dlg : public CStandInScreen {
 public:
  C_Trade_Dlg() : CStandInScreen("C_Trade_Dlg", 0) {}
};

class CBookmarkDlg : public CStandInScreen {
 public:
  CBookmarkDlg() : CStandInScreen("CBookmarkDlg", 0) {}
};

// Rolls the goods of the shop square; the stand-in records "RollShopGoods".
void RollShopGoods();
