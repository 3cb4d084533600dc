// CPiano, the event game "yachi": an open piano lid shows eight keys, one of them
// secretly the trap. A coin toss decides who begins; then the player and the
// opponent press keys in turn, each pressed key lighting a star, until somebody
// presses the trap and the lid snaps shut. Sets "yachi01" when the opponent
// pressed it, "yachi02" when the player did.
#pragma once

#include <vector>

#include "games/event/Accident.h"

class CPiano : public CEventGame {
 public:
  static constexpr int kKeys = 8;
  enum { ID_START = 1 };

  ~CPiano() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override { C_BaseWnd::OnTimer(pTimerID); }

  // The rectangle of key k on the screen.
  static RECT KeyRect(int key);
  // A random position in the list of keys not pressed yet (rand() % their number).
  int RandomKeyPosition() const;

  C_DXBitmap m_Lid;
  C_DXButton m_Start;
  C_DXTGA m_Big;
  C_DXTGA m_Small;
  C_DXTGA m_First;
  C_DXTGA m_aStar[kKeys];
  int m_nTrap = 0;
  std::vector<int> m_anKeys;  // the keys not pressed yet, in order

 private:
  void TossCoin();
  void OpponentPresses();
  // Presses key k at position `at` of the list: the trap ends the game in
  // `trapState`; any other key lights its star, leaves the list and passes the turn.
  void Press(std::size_t at, int trapState, int nextState);
  void ShowOutcome(UINT text, const char* result);
};
