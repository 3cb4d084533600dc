// The two card upgrade screens over the forging screen's grid, filters, sorting,
// selection and paging. Both list every card of the player and keep their list
// after a change.
//
// CSelectUpdataCard: the main board opens it when the upgrade tool is used; the
// selected card moves one stage up at the same level (at the last stage it is
// raised to level 98), a result panel shows it and the run ends with 0. Escape or
// a right click ends it with -1 (the board then gives the tool back).
//
// CUpdataCard: every forging step costs one upgrade point (the player's extra
// counter); it shows the money and the points and sells points at 1000 each.
#pragma once

#include "services/BitmapNumber.h"
#include "screens/character/cards/MakeNewCard.h"

class CSelectUpdataCard : public C_Make_New_Card {
 public:
  enum { ID_UPGRADE = 43 };

  CSelectUpdataCard();
  ~CSelectUpdataCard() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  // Replaces the forging rule.
  void ForgeCard(int cell) override { UpgradeCard(cell); }
  void UpgradeCard(int cell);

  C_DXBitmap m_bmpShade;
  C_DXButton m_btnUpgrade, m_btnSortLevel;
};

class CUpdataCard : public C_Make_New_Card {
 public:
  enum { ID_UPGRADE = 43 };
  static constexpr int kPointPrice = 1000;
  static constexpr unsigned kTextOverlay = 485, kTextSellHelp = 487, kTextNoPoints = 488;

  CUpdataCard();
  ~CUpdataCard() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  int CanForge() override;
  // Reached by command 101: sells upgrade points through the count dialog.
  void OnEnterOverlay() override { SellPoints(); }
  void SellPoints();
  void SetVisible(int show);

  C_DXButton m_btnUpgrade, m_btnSortLevel;
  CBitmapNumber m_numMoney, m_numPoints;

 private:
  void ShowValues();
};
