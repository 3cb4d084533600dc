// CTVQuestion, the event game "tvshop": a television shop presents nine goods one
// after the other, each with its price written on it, each change of picture a
// transition effect of a random kind from 1 to 14; then all nine are shown with
// their prices and the player picks the total from five answers before a time
// bar runs out. Sets "tvshop01" (right total) or "tvshop02" (wrong or too late).
#pragma once

#include "games/event/Accident.h"
#include "games/event/SurfaceShow.h"

class CTVQuestion : public CEventGame {
 public:
  static constexpr int kGoods = 9;
  static constexpr int kAnswers = 5;
  static constexpr int kCardX = 104, kCardY = 127;
  enum { TIMER_SHOW = 1 };

  ~CTVQuestion() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;

  // The total that answer button b (1 to 5) stands for.
  static int AnswerTotal(int button);

  C_DXBitmap m_Current;
  C_DXBitmap m_Next;
  C_DXBitmap m_BarBack;
  C_DXBitmap m_Bar;
  C_DXTGA m_Frame;
  C_DXButton m_aAnswer[kAnswers];
  CSpecShow m_Show;
  C_DXTimer m_Timer;
  C_DXStaticText m_Info;
  C_DXStaticText m_aPrice[kGoods];
  int m_nNext = 2;  // the number of the next picture
  int m_anPrice[kGoods] = {};
  int m_nTotal = 0;

 private:
  // The base prices, one raised or lowered by 10 among the first five goods and one
  // among the last four.
  void SetPrices();
  // The next transition, from the current picture to the next, of a random kind.
  void StartShow();
  void NextPictures();
  void ShowOverview();
  void ShowOutcome(UINT text, const char* result);
  void DrawPrice(int item, C_DXBitmap& picture);
  RECT CardRect() const;
};
