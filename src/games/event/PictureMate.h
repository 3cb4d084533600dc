// CPictureMate, the event game "peitu": eight pictures, four pairs, lie face up
// for five seconds; then they turn to their numbered backs, the backs are
// shuffled in view, and the player has sixteen seconds to turn the four pairs one
// after the other. A wrong second picture loses at once. Sets "peidui01" (won) or
// "peidui02" (lost).
#pragma once

#include "games/event/Accident.h"

class CPictureMate : public CEventGame {
 public:
  static constexpr int kCards = 8;
  enum { TIMER_SECOND = 1 };

  ~CPictureMate() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override { CDXDialog::ProcessMouse(); }
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override { CDXDialog::OnCommand(pW, pL); }
  void OnTimer(UINT* pTimerID) override;

  // Where the card at position p lies.
  static POINT CardPlace(int p);

  C_DXBitmap m_aCard[kCards];
  C_DXBitmap m_Board;
  C_DXTimer m_SecondTimer;
  C_DXStaticText m_Countdown;
  int m_anPair[kCards] = {};  // the pair identity (1 to 4) at each position
  int m_anBack[kCards] = {};  // the back number (1 to 8) at each position
  int m_abTurned[kCards] = {};  // turned face up since the shuffled backs appeared
  int m_nSeconds = 5;
  int m_nFirstPick = 0;
  int m_nSecondPick = 0;
  int m_nPairs = 0;

 private:
  // Exchanges two different positions' pictures (and their backs too).
  void ShuffleSwap(bool bWithBacks);
  void CountDown(int stateAtZero);
  void Turn(int p);
  void ShowOutcome(UINT text, const char* result);
};
