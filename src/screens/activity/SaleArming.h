// CDXSaleArming, the badge sale pad: a small number pad on which the player types
// how many badges (the counter of parameter code 9) to sell at 10 money each, sees
// what they fetch, and confirms; the pad then stays for a further sale. Digits
// come from its ten buttons or the keyboard (main row, keypad); clear, enter and
// max do what they say; Escape ends the pad's run. It places itself at (329, 118).
// No screen of the game opens it.
#pragma once

#include "services/BitmapNumber.h"
#include "engine/DXButton.h"
#include "ui/UIDialog.h"

class CDXSaleArming : public CDXDialog {
 public:
  enum { ID_CLEAR = 21, ID_ENTER = 22, ID_MAX = 23 };
  static constexpr int kPrice = 10;  // money a badge fetches

  ~CDXSaleArming() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Showing starts the typed count again from 0.
  void Show(BOOL bShow) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  int GetCount() const { return m_nCount; }
  int GetAmount() const { return m_nAmount; }
  C_DXButton& GetDigitButton(int d) { return m_aDigit[d]; }
  C_DXButton& GetButton(int id) { return m_aCommand[id - ID_CLEAR]; }
  CBitmapNumber& GetCountDisplay() { return m_CountShown; }
  CBitmapNumber& GetAmountDisplay() { return m_AmountShown; }
  CBitmapNumber& GetBadgeDisplay() { return m_BadgesShown; }
  CBitmapNumber& GetMoneyDisplay() { return m_MoneyShown; }

 private:
  void SetCount(long long count);
  void RefreshHeld();
  void RefreshCount();

  C_DXButton m_aDigit[10];
  C_DXButton m_aCommand[3];  // clear, enter, max
  CBitmapNumber m_CountShown;
  CBitmapNumber m_AmountShown;
  CBitmapNumber m_BadgesShown;
  CBitmapNumber m_MoneyShown;
  int m_nCount = 0;
  int m_nAmount = 0;
};
