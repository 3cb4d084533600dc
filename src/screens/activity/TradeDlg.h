// The trade square of the shop map: the shop's four goods rolled at each entry
// (g_ShopGoods, RollShopGoods) and C_Trade_Dlg, on which the player buys them and
// sells the trade goods held, with a running average cost per good (0 once none
// is held). The list of goods is built when the run starts; money and the shop's
// stock change at once, the player's trade-goods bag is rewritten only when the
// screen closes.
#pragma once

#include <memory>
#include <vector>

#include "screens/common/TradeNumberDialog.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/SimpleScrollBar.h"
#include "ui/UIDialog.h"

// One of the shop's goods on this visit.
struct stShopGoods {
  int m_nItemId = -1;
  int m_nStock = 99;
  int m_nRolledStock = 99;
  int m_nPrice = 0;
};

constexpr int kShopGoodsCount = 4;
extern stShopGoods g_ShopGoods[kShopGoodsCount];

// Draws the four goods of the shop among the trade goods 3, 4, 9, 10, 18 and 19,
// with stock and price. Tables that cannot give four leave the rest unfilled (id
// -1) after a bounded number of draws, with a run-log line.
void RollShopGoods();

// One line of the trade list.
struct C_Goods_Information {
  int m_nId = -1;
  int m_nStock = 0;
  int m_nBuyPrice = 0;
  int m_nSellPrice = 0;
  int m_nOwned = 0;
  int m_nAverageCost = 0;
};

class C_Trade_Dlg : public CDXDialog {
 public:
  enum { ID_BUY = 0, ID_SELL = 1, ID_EXIT = 100, ID_SCROLL = 200 };
  static constexpr int kRows = 6;
  static constexpr COLORREF kSellColour = 0xD8FF00, kSellLossColour = 0xBA00FF;

  C_Trade_Dlg();
  ~C_Trade_Dlg() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // Writes the bag back, then ends the run.
  void EndDialog(int code) override;
  void OnActivate() override;
  virtual void SetPosition(int, int) {}
  void ScrollTo(int first);

  const std::vector<C_Goods_Information>& GetGoods() const { return m_aGoods; }
  int GetSelected() const { return m_nSelected; }
  int GetFirst() const { return m_nFirst; }
  const CSimpleScrollBar& GetScrollBar() const { return m_ScrollBar; }
  C_DXStaticText& GetMoneyText() { return m_txtMoney; }
  // The texts of a row: 0 name, 1 stock, 2 buy price, 3 sell price, 4 owned, 5 average cost.
  C_DXStaticText& GetRowText(int row, int field) { return m_aRow[row].text[field]; }
  bool IsRowUsed(int row) const { return m_aRow[row].used != 0; }
  const RECT& GetRowRect(int row) const { return m_aRow[row].hit; }
  // The counter of the running purchase or sale (nothing between them).
  CDXTradeNumberDialog* GetCounter() { return m_pCounter.get(); }

 private:
  struct Row {
    std::unique_ptr<C_DXFlic> anim;
    C_DXStaticText text[6];
    int used = 0;
    RECT hit{};
  };
  int LineCount() const { return static_cast<int>(m_aGoods.size()); }
  int CurrentLine() const { return m_nFirst + m_nSelected; }
  void FillRow(int r, bool loadAnimation);
  void FillRows(bool loadAnimations);
  void ShowMoney();
  void Select(int row);
  // Runs the counter; the confirmed count (0 when cancelled).
  int RunCounter(const char* background, int price, int limit);
  void Buy();
  void Sell();
  void MoveKey(int key);

  std::vector<C_Goods_Information> m_aGoods;
  Row m_aRow[kRows];
  C_DXButton m_btnBuy[kRows];
  C_DXButton m_btnSell[kRows];
  C_DXBitmap m_bmpFrame;
  C_DXButton m_btnExit;
  C_DXStaticText m_txtMoney;
  CSimpleScrollBar m_ScrollBar;
  std::unique_ptr<CDXTradeNumberDialog> m_pCounter;
  C_DXTGA m_tgaEmpty;
  C_DXSoundBuffer m_sndClick;
  int m_nSelected = 0;
  int m_nFirst = 0;
  int m_nButtonRow = -1;  // the row whose buttons take the mouse now; -1 between
};
