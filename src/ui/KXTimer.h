// Interval timers on the frame time: every one advances only by the milliseconds
// its owner passes to Update once per frame, and reads no clock of its own.
//   KX::Timer        calls a handler (extra intervals, time counted) when its
//                    interval has passed, once or repeatedly;
//   KX::CClock       counts ticks of a second (or another interval);
//   KX::TimerSubject a timer that calls a whole list of handlers;
//   KX::SimpleTrigger a condition and an action that its owner tests and runs.
#pragma once

#include <vector>

#include "engine/Callback.h"

namespace KX {

// Called with (intervals passed beyond the first, milliseconds counted).
using TimerHandler = function_2param_interface<unsigned, unsigned, int>;

class Timer {
 public:
  Timer() = default;
  virtual ~Timer() = default;

  // Binds a handler of obj; the previous owned handler is deleted and the counted
  // time starts again. False only when the handler cannot be made.
  template <class T, class R>
  bool Set(unsigned interval, bool loop, T* obj, R (T::*handler)(unsigned, unsigned), bool enabled) {
    m_nInterval = interval;
    m_bLoop = loop;
    TimerHandler* fn = make_function_2param<TimerHandler>(obj, handler);
    if (fn == nullptr) return false;
    m_pHandler.reset(fn);
    m_bEnabled = enabled;
    m_nAccumulated = 0;
    return true;
  }

  virtual void Update(unsigned elapsed);

  void Enable(bool enabled) { m_bEnabled = enabled; }
  // Counts from zero again, enabled or not (a control that starts over).
  void Reset(bool enabled) {
    m_nAccumulated = 0;
    m_bEnabled = enabled;
  }
  bool IsEnabled() const { return m_bEnabled; }
  unsigned GetInterval() const { return m_nInterval; }
  bool IsLoop() const { return m_bLoop; }
  unsigned GetAccumulated() const { return m_nAccumulated; }
  TimerHandler* GetHandler() const { return m_pHandler.get(); }

 private:
  owning_ptr<TimerHandler> m_pHandler;
  unsigned m_nInterval = 0;
  bool m_bLoop = false;
  bool m_bEnabled = false;
  unsigned m_nAccumulated = 0;
};

class CClock {
 public:
  CClock() = default;
  virtual ~CClock() = default;

  void Start();
  void Pause(bool pause) { m_Timer.Enable(!pause); }
  bool IsRunning() const { return m_Timer.IsEnabled(); }
  void SetCount(int count) { m_nCount = count; }
  int GetCount() const { return m_nCount; }
  void SetTickInterval(unsigned ms) { m_nTickInterval = ms; }
  // Called once per tick; owned by the clock.
  void SetTickCallback(callback_base* callback) { m_pOnTick.reset(callback); }
  virtual void Update(unsigned elapsed) { m_Timer.Update(elapsed); }

  int OnTimer(unsigned extra, unsigned total);

  Timer& GetTimer() { return m_Timer; }

 private:
  Timer m_Timer;
  unsigned m_nTickInterval = 1000;
  int m_nCount = 0;
  owning_ptr<callback_base> m_pOnTick;
};

class TimerSubject {
 public:
  enum { kRunning = 1, kStopped = 0 };

  TimerSubject() = default;
  virtual ~TimerSubject() { Clear(); }
  TimerSubject(const TimerSubject&) = delete;
  TimerSubject& operator=(const TimerSubject&) = delete;

  // Appended and owned; a null entry is kept and skipped when notifying.
  void Add(TimerHandler* handler) { m_aHandlers.emplace_back(handler); }
  void Clear() { m_aHandlers.clear(); }
  virtual void Update(unsigned elapsed);

  int GetHandlerCount() const { return static_cast<int>(m_aHandlers.size()); }

  unsigned m_nInterval = 0;
  bool m_bLoop = false;
  int m_nState = kStopped;
  unsigned m_nAccumulated = 0;

 private:
  std::vector<owning_ptr<TimerHandler>> m_aHandlers;
};

class Trigger {
 public:
  virtual ~Trigger() = default;
  virtual bool IsFired() = 0;
};

// Its owner tests the condition, runs the action and sets the fired flag.
class SimpleTrigger : public Trigger {
 public:
  bool IsFired() override { return m_bFired; }

  bool m_bFired = false;
  owning_ptr<function_1param_interface<int, bool>> m_pCondition;
  owning_ptr<callback_base> m_pAction;
};

}  // namespace KX
