// CListEventDlg, the work-event board of the shop clerk: up to five of the works
// still available to the player, drawn by the pass's levels; accepting the
// selected one (after an OK box) records it in g_apWorkContent with the player's
// values of that moment. The board refuses to open while a work is accepted.
#pragma once

#include "screens/activity/ClerkBoard.h"

class CListEventDlg : public CClerkBoard {
 public:
  CListEventDlg() : CClerkBoard(496, 4, true) {}

  // 0 (after the clerk's refusal) while a work is accepted; else 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void BuildOffers();

 protected:
  std::string DescriptionOf(int index) const override;

 private:
  void Accept();
};
