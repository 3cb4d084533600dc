// The number-entry counters: a small modal keypad on which the player types a
// quantity (ten digits, clear, confirm, maximum, cancel) and sees it with a value
// derived from it. CDXTradeNumberDialog multiplies by a unit price and ends with
// the quantity; CChangeParamDlg multiplies by a float rate; CSaleArmingDlg sells
// the player's extra counter for 1000 money each and stays open.
//
// The buttons and numbers are members with the counter as their notify window, not
// child controls: the counter updates, feeds, moves and draws them itself.
#pragma once

#include "services/BitmapNumber.h"
#include "engine/DXButton.h"
#include "ui/UIDialog.h"

class CDXTradeNumberDialog : public CDXDialog {
 public:
  enum { ID_CLEAR = 21, ID_ENTER = 22, ID_MAX = 23, ID_CANCEL = 25 };
  static constexpr int kHomeX = 299, kHomeY = 152;  // where every counter is created

  CDXTradeNumberDialog();
  ~CDXTradeNumberDialog() override;

  // The given position is ignored: the counter is created at (299, 152).
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnActivate() override;
  // The base ends the run with the quantity.
  virtual void OnConfirm(int& quantity);

  int m_nPrice = 0;  // unit price, set before Create
  int m_nLimit = 0;  // the largest quantity; after the run, the confirmed one (0 when cancelled)
  int m_nPadX = 0, m_nPadY = 0;  // the keypad's offset inside the counter

  C_DXButton m_btnDigit[10];
  C_DXButton m_btnClear, m_btnEnter, m_btnMax, m_btnCancel;
  int m_nCount = 0;  // the quantity being entered
  int m_nTotal = 0;  // the derived value
  CBitmapNumber m_numCount, m_numTotal;

  BOOL m_bDragging = FALSE;
  RECT m_rcFrame, m_rcFrameBase;  // the live frame and its unmoved copy
  RECT m_rcInner, m_rcInnerBase;  // the live inner area and its unmoved copy
  POINT m_ptGrab{0, 0};

 protected:
  // The derived value of a quantity (quantity × price for the base).
  virtual int TotalOf(int count) const;
  // Offsets of the two numbers from the keypad's corner.
  virtual POINT CountOffset() const { return POINT{90, 73}; }
  virtual POINT TotalOffset() const { return POINT{90, 53}; }
  void ShowNumbers();
  void SetCount(long long count);
  void Cancel();
  // Places every member at (x, y) plus the pad offset plus its own offset.
  void PlaceMembers(int x, int y);

 private:
  template <class F>
  void ForEachButton(F&& f);
  void EndDrag();
};

class CChangeParamDlg : public CDXTradeNumberDialog {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;

  float m_fRate = 0.0f;  // the second number is the quantity times this

 protected:
  int TotalOf(int count) const override;
  POINT CountOffset() const override { return POINT{90, 53}; }
  POINT TotalOffset() const override { return POINT{90, 73}; }
};

class CSaleArmingDlg : public CDXTradeNumberDialog {
 public:
  enum { ID_RETURN = 100 };

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // Sells the quantity; the run goes on.
  void OnConfirm(int& quantity) override;

  int m_nHomeX = 0, m_nHomeY = 0;  // where Create moves the counter
  CBitmapNumber m_numStock, m_numMoney;
  C_DXButton m_btnReturn;
};
