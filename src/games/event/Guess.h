// CGuess, the event game "caiquan": rock-paper-scissors against a face in the
// stage's frame. Two won throws win the match; a lost first throw or two lost
// throws end it, after which the player starts again or gives up. Sets
// "caiquan01" (won) or "caiquan02" (lost or gave up) at the closing click.
#pragma once

#include "games/event/Accident.h"

class CGuess : public CEventGame {
 public:
  enum { ID_CLOTH = 1, ID_SCISSORS = 2, ID_HAMMER = 3, ID_AGAIN = 4, ID_GIVEUP = 5 };
  enum { TIMER_A = 1, TIMER_B = 2 };
  static constexpr int kButtons = 5;

  ~CGuess() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;

  // 2 a draw, 1 when the player's choice beats the opponent's, else 3.
  static int Judge(int mine, int theirs);

  C_DXTGA m_aHandPicture[3];  // cloth, scissors, hammer above the pick buttons
  C_DXTGA m_Face;
  C_DXTGA m_TheirHand;
  C_DXTGA m_MyHand;
  C_DXTGA m_Title;
  C_DXTGA m_Lamp;
  C_DXTGA m_LitLamp;
  C_DXButton m_aButton[kButtons];
  C_DXTimer m_TimerA;
  C_DXTimer m_TimerB;
  int m_nMine = 0;    // 0 none, 1 cloth, 2 scissors, 3 hammer
  int m_nTheirs = 0;
  int m_nWon = 0;
  int m_nLost = 0;
  int m_nShake = 0;
  int m_bFirstWinText = 1;
  int m_bWon = 0;

 private:
  void Step();
  void SlideIn();
  void SlideOut();
  void ShowJudgement();
  void Decide();
  void ShakeStep();
  void EnablePicks(BOOL bEnable);
};
