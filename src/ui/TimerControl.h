// Controls that act on the ticks of an interval timer: a bitmap fading out
// (CAlphaControl) or in (CIncAlphaControl) one alpha level per tick, and a
// window shown after a delay (CWaitShowControl).
#pragma once

#include "engine/BaseWnd.h"
#include "engine/DXBitmap.h"
#include "ui/KXTimer.h"
#include "ui/Subject.h"

class CTimerControl : public TimeControl {
 public:
  void Start() override;
  void Update(unsigned elapsedMs) override { m_Timer.Update(elapsedMs); }

  // The interval and the number of ticks: with n above 1, ticks 1 to n - 1 act and
  // tick n ends the control; with 1 the one tick acts and ends it; with 0 or less
  // the timer ticks on without acting. Not started yet.
  bool SetTimer(unsigned intervalMs, int count);
  bool OnTick(unsigned extra, unsigned total);

  int GetTickCount() const { return m_nTicks; }
  KX::Timer& GetTimer() { return m_Timer; }

 protected:
  virtual void Action() = 0;

 private:
  KX::Timer m_Timer;
  int m_nRepeat = 0;
  int m_nTicks = 0;
};

// Sets the bitmap's alpha level from `from` down to `to`, one level per tick.
class CAlphaControl : public CTimerControl {
 public:
  virtual void Init(C_DXBitmap* bmp, unsigned intervalMs, int from, int to);
  int GetLevel() const { return m_nCurrent; }

 protected:
  void Action() override;

  C_DXBitmap* m_pBmp = nullptr;
  int m_nCurrent = 0;
  int m_nFrom = 0;
  int m_nTo = 0;
};

// Raises the bitmap's alpha level from `from` to `to`, one level per tick,
// starting again from `from` on every start.
class CIncAlphaControl : public CAlphaControl {
 public:
  void Start() override;

 protected:
  void Action() override;
};

// Shows its window when the interval has passed, then ends.
class CWaitShowControl : public CTimerControl {
 public:
  virtual void Init(C_BaseWnd* wnd, unsigned intervalMs);

 protected:
  void Action() override;

 private:
  C_BaseWnd* m_pWnd = nullptr;
};
