// Window motions on the frame time: move a window from one point to another
// along a curve of time (CDXMoveWndCtl, and CMoveChuiCtrl, which shows the
// window for the run and hides it after), drift it by a step function for a
// fixed time (CDXFixedTimeMoveWndCtl), or carry it along a straight line by a
// function of distance (CDXFixedLengthMoveWndCtl). The party games script their
// hosts and contestants with them.
#pragma once

#include "engine/BaseWnd.h"
#include "engine/Callback.h"
#include "ui/Subject.h"

// Curves: the fraction of the time elapsed (0 to 1) to the fraction of the way.
using MoveCurve = double (*)(double);
// 2x - x²: fast at the start, slowing to the end.
double EaseSquare(double x);
double EaseLinear(double x);
int EaseIdentity(int x);

class CDXMoveWndCtl : public TimeControl {
 public:
  CDXMoveWndCtl() = default;
  ~CDXMoveWndCtl() override = default;

  // Start and Update are the control's; Finish notifies, then calls the end callback.
  void Start() override;
  void Update(unsigned elapsedMs) override {
    int ms = static_cast<int>(elapsedMs);
    Step(&ms);
  }
  void Finish() override;

  virtual void Init(C_BaseWnd* wnd, POINT from, POINT to, int durationMs, MoveCurve curve);
  virtual BOOL IsRunning() { return m_bRunning; }
  virtual void Step(int* pElapsedMs);

  void SetWindow(C_BaseWnd* wnd) { m_pWnd = wnd; }
  // Called after the observers when the motion ends; owned.
  void SetEndCallback(callback_base* callback) { m_pEndCallback.reset(callback); }
  int GetElapsed() const { return m_nElapsed; }

 protected:
  C_BaseWnd* m_pWnd = nullptr;

 private:
  owning_ptr<callback_base> m_pEndCallback;
  POINT m_ptStart{};
  POINT m_ptEnd{};
  int m_nDuration = 0;
  MoveCurve m_pCurve = nullptr;
  BOOL m_bRunning = 0;
  int m_nElapsed = 0;
};

// A CDXMoveWndCtl that shows its window when it starts and hides it at the end.
class CMoveChuiCtrl : public CDXMoveWndCtl {
 public:
  void OnStart() override;
  void Finish() override;
};

// Moves its window by (d, d) each step, d being the step function of that step's
// milliseconds, until the duration has passed. Not observed.
class CDXFixedTimeMoveWndCtl {
 public:
  CDXFixedTimeMoveWndCtl() = default;
  virtual ~CDXFixedTimeMoveWndCtl() = default;
  virtual void Init(C_BaseWnd* wnd, POINT start, int durationMs, int number, MoveCurve step);
  virtual void Start();
  virtual BOOL IsRunning() { return m_bRunning; }
  virtual void Step(int* pElapsedMs);

 private:
  C_BaseWnd* m_pWnd = nullptr;
  POINT m_ptStart{};
  int m_nDuration = 0;
  int m_nNumber = 0;  // kept for its callers; nothing reads it
  MoveCurve m_pStep = nullptr;
  BOOL m_bRunning = 0;
  int m_nElapsed = 0;
};

// Carries its window from one point toward another: after t milliseconds it
// stands at distance(t) along the line, and at the end point once that distance
// reaches the line's length, when the end callback is called. Not observed.
class CDXFixedLengthMoveWndCtl {
 public:
  CDXFixedLengthMoveWndCtl() = default;
  virtual ~CDXFixedLengthMoveWndCtl() = default;
  CDXFixedLengthMoveWndCtl(const CDXFixedLengthMoveWndCtl&) = delete;
  CDXFixedLengthMoveWndCtl& operator=(const CDXFixedLengthMoveWndCtl&) = delete;

  virtual void Init(C_BaseWnd* wnd, POINT from, POINT to, MoveCurve distance);
  virtual void Start();
  virtual BOOL IsRunning() { return m_bRunning; }
  virtual void Step(int* pElapsedMs);
  virtual void Update(unsigned elapsedMs) {
    int ms = static_cast<int>(elapsedMs);
    Step(&ms);
  }

  void SetEndCallback(callback_base* callback) { m_pEndCallback.reset(callback); }
  float GetLength() const { return m_fLength; }

 private:
  owning_ptr<callback_base> m_pEndCallback;
  C_BaseWnd* m_pWnd = nullptr;
  MoveCurve m_pDistance = nullptr;
  POINT m_ptStart{};
  POINT m_ptEnd{};
  BOOL m_bRunning = 0;
  int m_nElapsed = 0;
  float m_fUnitX = 0, m_fUnitY = 0;
  float m_fLength = 0;
};
