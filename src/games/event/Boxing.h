// CBoxing: the older, simpler boxing screen on the event stage, which no screen
// opens (the event "quanji" runs the match of C_BoxShell). Two modes: turn by
// turn (the player picks one of four moves, then the opponent draws one) and real
// time (the opponent's move shows first and the player has one second to answer,
// else takes its full blow). 2 beats 1 and 3 beats 2 for 30, 4 beats 3 and 1
// beats 4 for 40; equal moves hurt both by the move (20, 30, 10, 40), 1 against 3
// and 2 against 4 nobody. A fighter at 0 loses the bout; two bouts won set
// "quanji01", two lost "quanji02", at the closing click.
#pragma once

#include "engine/DXSound.h"
#include "games/event/Accident.h"

class CBoxing : public CEventGame {
 public:
  enum { ID_MOVE_FIRST = 1, ID_MOVE_LAST = 4, ID_REAL_TIME = 5, ID_TURNS = 6 };
  enum { TIMER_UNUSED = 1, TIMER_EXCHANGE = 2, TIMER_ANSWER = 3 };
  static constexpr int kMoves = 4;
  static constexpr int kHitPoints = 100;
  static constexpr int kBarWidth = 216, kBarHeight = 22;

  ~CBoxing() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;

  // The opponent's move (1 to 4), shown in its name label.
  void OpponentDraw();
  // The player's move against the opponent's (0: no answer): hit points, pictures,
  // the hit sound and the bars.
  void Exchange();

  C_DXTGA m_aFighter[2];
  C_DXTGA m_aNameFrame[2];
  C_DXTGA m_Lamp;
  C_DXTGA m_LitLamp;
  C_DXTGA m_aSweat[2];
  C_DXButton m_aMoveButton[kMoves];
  C_DXButton m_aModeButton[2];  // real time, turn by turn
  C_DXBitmap m_aBar[2];
  C_DXBitmap m_aBarBack[2];
  C_DXStaticText m_aName[2];
  C_DXTimer m_UnusedTimer;
  C_DXTimer m_ExchangeTimer;
  C_DXTimer m_AnswerTimer;
  int m_nPlayerMove = 0;  // 1 to 4, 0 none
  int m_nOpponentMove = 0;
  int m_nPlayerHP = kHitPoints;
  int m_nOpponentHP = kHitPoints;
  int m_bRealTime = 0;
  int m_nWon = 0;
  int m_nLost = 0;
  C_DXSoundBuffer m_NoHitSound;
  C_DXSoundBuffer m_HitSound;

 private:
  void Step();
  void EnableMoves(BOOL bEnable);
  void ShowFighter(int fighter, const char* picture);
  void SetBars();
  // Both fighters back to 100 and their bars full.
  void RestoreHitPoints(bool bars);
  // A click after a message: the push sign off, the message cleared.
  void Acknowledge();
};
