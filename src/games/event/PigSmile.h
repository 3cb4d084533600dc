// CPigSmile, the event game "xiaozhu": four pigs pull faces on four reels that
// spin like a slot machine. The player votes for a pig (which starts the reels)
// and stops them; each pig's face decides a random score, the scores count up
// (the voted pig last), and the player wins when the voted pig scores highest, a
// tie included. Sets "xiaozhu01" or "xiaozhu02" (the event runner takes the fee).
#pragma once

#include "games/event/Accident.h"

class CPigSmile : public CEventGame {
 public:
  static constexpr int kPigs = 4;
  enum { ID_STOP = 5 };
  enum { TIMER_REEL = 1 };
  static constexpr int kFaceWidth = 140, kFaceHeight = 180;
  static constexpr int kStripHeight = 5 * kFaceHeight;  // the fifth face repeats the first
  static constexpr int kPerfect = 99;

  ~CPigSmile() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;

  // How far a pig's reel moves in one step.
  static int ReelStep(int pig);
  // The face (1 to 4) a stopped reel shows.
  int FaceOf(int pig) const;

  C_DXBitmap m_aReel[kPigs];
  C_DXTGA m_ScoreBox;
  C_DXTGA m_aEdge[kPigs];
  C_DXTGA m_aDigit[2 * kPigs];  // tens and units of each pig
  C_DXTGA m_Perfect;
  C_DXButton m_aButton[kPigs + 1];  // the votes, then stop
  C_DXStaticText m_BoxText;
  C_DXTimer m_ReelTimer;
  int m_nVote = 0;  // 1 to 4
  int m_anScore[kPigs] = {};
  int m_anCounter[kPigs] = {};
  int m_abStopped[kPigs] = {};
  RECT m_arcWindow[kPigs] = {};  // the part of each reel's strip shown

 private:
  void SetWindow(int pig, const RECT& window);
  void Spin();
  void Stopping();
  void DrawScores();
  void Counting();
  // One count of a pig: true when its counter has reached its score.
  bool CountStep(int pig);
  void ShowCounter(int pig);
  void ShowOutcome(UINT text, const char* result);
};
