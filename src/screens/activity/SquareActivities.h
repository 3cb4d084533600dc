// The activity screens the board's squares open: the shop (its own file pair), the fortune teller,
// training, the pay counter of the work square, the dialogs of the square screens,
// and the roll of the shop square's goods. Until they are built these stand in as
// recorded stand-in screens with scripted codes; the activity screens replace this
// file pair.
#pragma once

#include "screens/activity/ShopDialog.h"
#include "ui/StandInScreen.h"

class C_Sprit_UI : public CStandInScreen {
 public:
  C_Sprit_UI() : CStandInScreen("C_Sprit_UI", 0) {}
};

class C_Train_UI : public CStandInScreen {
 public:
  C_Train_UI() : CStandInScreen("C_Train_UI", 0) {}
};

// The pay counter: it runs modally and rolls the amount into the player's money.
// The stand-in records "CCounter::ShowAmount <n>" and the run, then adds the whole
// amount at once, as the real counter does wheel by wheel.
class CCounter : public CStandInScreen {
 public:
  CCounter() : CStandInScreen("CCounter", 0) {}
  void ShowAmount(int amount);
};

// The square screens' dialogs: the trader's trade dialog, the work-event board and
// the adventure board of the shop square and the bookmark dialog of the home square.
class C_Trade_Dlg : public CStandInScreen {
 public:
  C_Trade_Dlg() : CStandInScreen("C_Trade_Dlg", 0) {}
};

class CListEventDlg : public CStandInScreen {
 public:
  CListEventDlg() : CStandInScreen("CListEventDlg", 0) {}
};

class CExploreOne : public CStandInScreen {
 public:
  CExploreOne() : CStandInScreen("CExploreOne", 0) {}
};

class CBookmarkDlg : public CStandInScreen {
 public:
  CBookmarkDlg() : CStandInScreen("CBookmarkDlg", 0) {}
};

// Rolls the goods of the shop square; the stand-in records "RollShopGoods".
void RollShopGoods();
