// CTradeTools, the tool-buying panel: the tools of the tool list ("tools.inf", at
// most seven) with name, price and picture, the selected tool's description with
// the number the player owns, and a buy button. Tools are paid with badges (the
// counter of parameter code 9), not with money.
//
// The panel is a part of the mini-game host's talk box: the background loader
// creates it (so its Create runs on the loader's thread, touching only the panel),
// the box shows it with ShowPanel and hands it its frames, the left button and
// every command. A press on a tool selects it; command 10 (the buy button) asks and
// buys; a double click selects and buys at once.
#pragma once

#include <string>
#include <vector>

#include "services/BitmapNumber.h"
#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class CTradeTools : public CDXDialog {
 public:
  enum { ID_BUY = 10 };
  static constexpr int kSlots = 7;

  ~CTradeTools() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // The panel stays where it is made.
  BOOL MoveTo(int x, int y, BOOL bRedraw) override { return 1; }
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDblClk(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override {}
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override {}
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  // Shows or hides the panel; showing refreshes the money and badge numbers.
  void ShowPanel(BOOL bShow);
  // Fills the slots from the tool list (its first seven tools).
  void FillTools();
  // The count of that tool kind in the player's tool bag; 0 for a kind outside 0
  // to 6 or one not held.
  static int GetOwned(int kind);
  // Buys the selected tool after asking.
  void Buy();

  int GetToolCount() const { return m_nTools; }
  int GetSelected() const { return m_nSelected; }
  int GetPrice(int i) const { return m_aSlot[i].price; }
  const RECT& GetHitRect(int i) const { return m_rcHit[i]; }
  C_DXTGA& GetPicture(int i) { return m_aSlot[i].picture; }
  C_DXStaticText& GetName(int i) { return m_aSlot[i].name; }
  C_DXStaticText& GetPriceText(int i) { return m_aSlot[i].priceText; }
  C_DXStaticText& GetDescription() { return m_Description; }
  CBitmapNumber& GetMoney() { return m_Money; }
  CBitmapNumber& GetCounter() { return m_Counter; }
  C_DXBitmap& GetFrame() { return m_Frame; }

 private:
  struct Slot {
    int price = 0;
    C_DXStaticText name;
    C_DXStaticText priceText;
    C_DXTGA picture;
    std::string info;
  };
  void Select(int i, bool moveFrame, bool sound);
  void Describe(int i);
  void PlaySound(const char* file);
  int ToolAt(POINT pt) const;

  Slot m_aSlot[kSlots];
  RECT m_rcHit[kSlots]{};
  int m_nTools = 0;
  int m_nSelected = -1;
  C_DXStaticText m_Description;
  C_DXButton m_BuyButton;
  CBitmapNumber m_Money;
  CBitmapNumber m_Counter;
  C_DXBitmap m_Frame;
  C_DXSoundBuffer* m_pClickSound = nullptr;  // owned, made at its first use
};

// The panel sounds played, in order (the newest 256).
std::vector<std::string>& TradeToolsSoundsPlayed();
