// Answers the board's shop in board tests that script its result as they scripted
// the stand-in: a shop on top is logged as "CShopDialog <id>" in the stand-in log
// and ended with the next scripted code (0 by default). The trade square is logged
// as "C_Trade_Dlg <id>" and closed as its exit button closes it; the roll of the
// shop's goods is seen on g_ShopGoods.
#pragma once

#include <string>

#include "screens/activity/ShopDialog.h"
#include "screens/activity/TradeDlg.h"
#include "support/ScreenResults.h"

inline bool AnswerShopScreen(C_BaseWnd* top) {
  auto* shop = dynamic_cast<CShopDialog*>(top);
  if (!shop) return false;
  ScreenRunLog().push_back("CShopDialog " + std::to_string(shop->GetID()));
  shop->EndDialog(TakeScreenResult("CShopDialog", 0));
  return true;
}

inline bool AnswerTradeScreen(C_BaseWnd* top) {
  auto* trade = dynamic_cast<C_Trade_Dlg*>(top);
  if (!trade) return false;
  ScreenRunLog().push_back("C_Trade_Dlg " + std::to_string(trade->GetID()));
  trade->EndDialog(0);
  return true;
}

// The shop's goods as no roll leaves them, so that a test sees whether one ran.
inline void MarkShopGoodsUnrolled() {
  for (stShopGoods& g : g_ShopGoods) g = stShopGoods{-2, -2, -2, -2};
}
inline bool ShopGoodsRolled() { return g_ShopGoods[0].m_nRolledStock != -2; }
