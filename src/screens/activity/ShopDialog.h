// The shop of the board's shop squares, CShopDialog: six tools, five cards and a
// hidden mystery card for sale, and the player's cards outside the battle deck to
// sell, six at a time, in five categories with three sort keys. Prices of goods for
// sale carry the price factor (work skill 12 and story variable 1); a card sells for
// half its value. A player with work skill 19 may steal; a failed attempt ends the
// visit. The panel slides in from the left and out again before the run ends with 0.
// The offers are drawn once per visit; a table that cannot give a draw leaves its
// slots empty after a bounded number of draws.
#pragma once

#include <memory>
#include <string>

#include "services/BitmapNumber.h"
#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXFlic.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTimer.h"
#include "screens/common/StatCard.h"
#include "ui/UIDialog.h"

class CShopDialog : public CDXDialog {
 public:
  enum { TAB_TOOLS, TAB_CARDS, TAB_SELL };
  enum {
    ID_EXIT = 30, ID_TAB_TOOLS = 31, ID_TAB_CARDS = 32, ID_BUY = 33, ID_TAB_SELL = 34,
    ID_SORT_ATTACK = 35, ID_SORT_DEFENCE = 36, ID_SORT_LEVEL = 37,
    ID_CAT_KIND0 = 38, ID_CAT_KIND1 = 39, ID_CAT_KIND3 = 40, ID_CAT_KIND2 = 41,
    ID_PAGE_LEFT = 42, ID_PAGE_RIGHT = 43, ID_SELL = 44, ID_STEAL = 100
  };
  static constexpr int kSlots = 6;
  static constexpr int kMysterySlot = 5;
  static constexpr int kRestX = -1;
  static constexpr int kStartX = -806;
  static constexpr int kPanelY = 138;
  // Draws tried for one slot before it is left empty.
  static constexpr int kMaxDraws = 2000;

  struct stBuyTool {
    int m_bUsed = 0;
    int m_bHover = 0;
    C_DXFlic flic;
    C_DXBitmap pic;
    // The blank box the tool stands on, inside the selection frame.
    C_DXBitmap frame;
    C_DXStaticText label;
    int m_nIndex = -1;
    std::string strAnimation;
  };
  struct stBuyCard {
    int m_bUsed = 0;
    CCardCalcData card;
    CCardBitmap pic;
    C_DXStaticText label;
    int m_nIndex = -1;
    int m_bHidden = 0;
  };
  struct stSaleCard {
    int m_bUsed = 0;
    CCardBitmap pic;
    C_DXStaticText label;
    int m_nIndex = -1;  // position in the player's card list
  };

  CShopDialog();
  ~CShopDialog() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;
  int DoModal() override;

  void SetPosition(int x, int y);
  void OnBuyTool(int slot);
  void OnBuyCard(int slot);
  void OnSaleCard(int slot);
  void OnProcessPos();
  void CaleSaleData(const CStatCard::CardList& list, int& first, int& end);
  void ShowSaleCategory(int category, bool reset);
  void SetTab(int tab);
  // Acts as the button of the id when clicked (a check button flips first).
  void Command(int id);

  // The price of a tool of the table with the shop's factor.
  int ToolPrice(int tool) const;

  float m_fCheapPercentage = 1.0f;
  stBuyTool m_aBuyToolData[kSlots];
  stBuyCard m_aBuyCardSlot[kSlots];
  stSaleCard m_aSaleCardSlot[kSlots];
  int m_anBuyCardMoney[kSlots] = {};
  int m_anSaleCardMoney[kSlots] = {};

  int GetTab() const { return m_nTab; }
  int GetSelected() const { return m_nSelected; }
  int GetPanelX() const { return m_nPanelX; }
  bool HasArrived() const { return m_bArrived != 0; }
  int GetCategory() const { return m_nCategory; }
  int GetFirst(int category) const { return m_anFirst[category]; }
  int GetEnd(int category) const { return m_anEnd[category]; }
  bool CardsChanged() const { return m_bCardsChanged != 0; }
  const CStatCard::CardList& CategoryList(int category);
  int ShownPrice() const;
  const std::string& DescriptionText() const { return m_strDescription; }
  const C_DXStaticText& DescriptionLabel() const { return m_txtDescription; }
  static RECT SlotRect(int slot);

 private:
  void InitializeData();
  void FillTools();
  void FillCards();
  void RollMysteryCard();
  void CheckCommand(int id, bool checked);
  void SelectCategory(int id, bool checked);
  void SortCategory(int id, bool checked);
  void Steal();
  void StartSlideOut();
  void SlideIn();
  void SlideOut();
  void CancelLoads();
  int UsedSlotAt(POINT p) const;
  bool SlotUsed(int slot) const;
  void ShowDescription(const std::string& text);
  void ShowIdleDescription();
  void PlayTabSound();
  void PlayAssistant();
  void RefreshStatus();
  void Refuse();
  bool AddToolToBag(int tool);
  void PlaceFrame();
  void EnsureFlic(stBuyTool& t);

  int m_nTab = TAB_CARDS;
  int m_bBuying = 1;
  int m_nSelected = -1;
  int m_bFrameVisible = 0;
  int m_bArrived = 0;
  int m_nPanelX = kStartX;
  int m_nPanelY = kPanelY;
  int m_nHovered = -1;
  CStatCard m_StatCard;
  int m_nCategory = 0;
  int m_anFirst[5] = {};
  int m_anEnd[5] = {};
  int m_bCardsChanged = 0;
  std::string m_strDescription;

 public:
  // The screen's widgets, where the layout puts them once the shop rests.
  C_DXBitmap m_bmpBack[3];
  C_DXButton m_btnExit, m_btnTabTools, m_btnTabCards, m_btnTabSell, m_btnBuy, m_btnSell, m_btnSteal;
  C_DXButton m_btnSort[3];
  C_DXButton m_btnCategory[4];
  C_DXButton m_btnPageLeft, m_btnPageRight;
  CBitmapNumber m_numBuy, m_numSale;
  C_DXStaticText m_txtDescription;
  C_DXFlic m_flicAssistant;
  C_DXBitmap m_bmpAssistant;
  C_DXBitmap m_bmpFrame;
  C_DXBitmap m_bmpSoldOut[kSlots];
  C_DXBitmap m_bmpMystery;
  C_DXTimer m_tmSlideIn, m_tmSlideOut;
  C_DXSoundBuffer m_sndHover, m_sndToolClick, m_sndUnused, m_sndCardClick, m_sndRefuse, m_sndMystery;
};
