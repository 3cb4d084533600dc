// CSellectClothes, the event game "yifu": four sets of clothes side by side, and
// the player picks one; there is no right or wrong. Sets "yifu01" to "yifu04",
// the number of the chosen clothes, at the choosing click.
#pragma once

#include "games/event/Accident.h"

class CSellectClothes : public CEventGame {
 public:
  static constexpr int kClothes = 4;

  ~CSellectClothes() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override { C_BaseWnd::OnTimer(pTimerID); }

  C_DXBitmap m_aClothes[kClothes];
  C_DXButton m_aChoice[kClothes];
};
