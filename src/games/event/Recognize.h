// CRecognize, the event game "caitupian": one of eight pictures slowly emerges
// from a blank card in scattered blocks (a transition effect) while a time bar
// shrinks; the player names it with one of four buttons before the bar runs out.
// Sets "caitupian01" (right) or "caitupian02" (wrong or too late).
#pragma once

#include "games/event/Accident.h"
#include "games/event/SurfaceShow.h"

class CRecognize : public CEventGame {
 public:
  static constexpr int kPictures = 8;
  static constexpr int kAnswers = 4;
  static constexpr int kCardX = 102, kCardY = 74;
  enum { TIMER_BAR = 1 };

  ~CRecognize() override;
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  void OnTimer(UINT* pTimerID) override;

  // The picture a button of a game showing picture n names: the right one (n)
  // for the right button, else the next pictures after n in id order, wrapped
  // from 8 to 1.
  static int ButtonPicture(int picture, int rightButton, int button);

  C_DXBitmap m_Blank;
  C_DXBitmap m_Picture;
  C_DXBitmap m_BarBack;
  C_DXBitmap m_Bar;
  CSpecShow m_Show;
  C_DXTGA m_Frame;
  C_DXButton m_aAnswer[kAnswers];
  C_DXTimer m_BarTimer;
  int m_nPicture = 0;  // 1 to 8
  int m_nRight = 0;    // the right button's id

 private:
  RECT CardRect() const;
};
