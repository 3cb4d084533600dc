// Controls that act on a window for the length of something: play a frame
// animation once (CPlayTGACtrl), or park a window hidden at another point until
// a one-shot timer runs out (CChangeWindowCtrl, over CWindowActionCtrl).
#pragma once

#include "engine/BaseWnd.h"
#include "engine/ImageList.h"
#include "ui/KXTimer.h"
#include "ui/Subject.h"

// Shows and plays its animation, and finishes on the update after the one that
// showed the last frame, hiding the animation.
class CPlayTGACtrl : public TimeControl {
 public:
  void Start() override;
  void Update(unsigned elapsedMs) override;

  void SetAnimation(C_ImageList* anim) { m_pAnim = anim; }
  C_ImageList* GetAnimation() const { return m_pAnim; }

 private:
  C_ImageList* m_pAnim = nullptr;
  int m_bEnded = 0;
};

// A control that ends when its one-shot timer runs out.
class CWindowActionCtrl : public TimeControl {
 public:
  void Start() override;
  void Update(unsigned elapsedMs) override { m_Timer.Update(elapsedMs); }

  void SetInterval(unsigned intervalMs);
  bool OnTimer(unsigned extra, unsigned total);
  KX::Timer& GetTimer() { return m_Timer; }

 private:
  KX::Timer m_Timer;
};

// Hides the window and moves it to the target point for the timer's interval; at
// the end the window shows again if it was visible at the start (it stays at the
// target point).
class CChangeWindowCtrl : public CWindowActionCtrl {
 public:
  void OnStart() override;
  void Finish() override;

  virtual void SetTarget(int x, int y) { m_ptTarget = POINT{x, y}; }
  void SetWindow(C_BaseWnd* wnd) { m_pWnd = wnd; }
  POINT GetSavedPos() const { return m_ptSaved; }

 private:
  C_BaseWnd* m_pWnd = nullptr;
  POINT m_ptTarget{};
  POINT m_ptSaved{};
  BOOL m_bWasShown = 0;
};
