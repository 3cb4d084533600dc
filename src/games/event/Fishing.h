// CFishing, the event game "diaoyu": the game draws today's weather, the player
// chooses one of four baits, and bait and weather decide the catch. Sets
// "diaoyu01" (big fish), "diaoyu02" (small fish) or "diaoyu03" (rubbish) in the
// frame that shows the catch.
#pragma once

#include "games/event/Accident.h"

class CFishing : public CEventGame {
 public:
  static constexpr int kBaits = 4;
  enum { CATCH_BIG = 1, CATCH_SMALL = 2, CATCH_RUBBISH = 3 };

  ~CFishing() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override { C_BaseWnd::OnTimer(pTimerID); }

  // The catch of a bait (1 to 4) in a weather (1 to 3).
  static int CatchOf(int bait, int weather);

  C_DXTGA m_Catch;
  C_DXBitmap m_Weather;
  C_DXButton m_aBait[kBaits];
  int m_nWeather = 1;
  int m_nBait = 0;

 private:
  void ShowCatch();
};
