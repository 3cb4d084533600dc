// Answers the board's shop in board tests that script its result as they scripted
// the stand-in: a shop on top is logged as "CShopDialog <id>" in the stand-in log
// and ended with the next scripted code (0 by default).
#pragma once

#include <string>

#include "screens/activity/ShopDialog.h"
#include "ui/StandInScreen.h"

inline bool AnswerShopScreen(C_BaseWnd* top) {
  auto* shop = dynamic_cast<CShopDialog*>(top);
  if (!shop) return false;
  StandInScreenLog().push_back("CShopDialog " + std::to_string(shop->GetID()));
  shop->EndDialog(TakeStandInResult("CShopDialog", 0));
  return true;
}
