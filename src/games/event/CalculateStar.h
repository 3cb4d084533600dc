// CCalculateStar, the event game "shuxing": 19 to 23 twinkling stars, big and
// small, scattered over a night sky, and five buttons answering how many there
// are (19 to 23). Sets "shuxing01" (right) or "shuxing02" (wrong).
#pragma once

#include "games/event/Accident.h"

class CCalculateStar : public CEventGame {
 public:
  static constexpr int kMaxStars = 23;
  static constexpr int kAnswers = 5;
  static constexpr int kFewest = 19;

  ~CCalculateStar() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override { C_BaseWnd::OnTimer(pTimerID); }

  C_DXTGA m_Sky;
  C_DXTGA m_aStar[kMaxStars];  // the first m_nStars are used
  C_DXButton m_aAnswer[kAnswers];
  int m_nStars = 0;

 private:
  // Five draws: where the star stands and how fast it twinkles.
  void PlaceStar(C_DXTGA& star, bool bBig);
  void ShowOutcome(UINT text, const char* result);
};
