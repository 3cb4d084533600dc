// Member-function callbacks, the owning pointer and the interval timers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Callback.h"
#include "ui/KXTimer.h"

namespace {

// Records every call made on it.
struct Listener {
  std::vector<std::pair<unsigned, unsigned>> calls;
  int clicks = 0;
  // Returns how many calls have come so far, so a test can see the member's return value come back
  // through the handler: 1 on the first call.
  int OnTimer(unsigned extra, unsigned total) {
    calls.emplace_back(extra, total);
    return static_cast<int>(calls.size());
  }
  // Strictly above 10, so 5 and 6 give true while 5 and 5 give false. The bool return is what the
  // widening check needs.
  bool IsBig(unsigned a, unsigned b) { return a + b > 10; }
  void OnClick() { ++clicks; }
};

// Counts its own destructions, to see who deletes what.
struct Counted : callback_base {
  explicit Counted(int& deaths) : m_deaths(deaths) {}
  ~Counted() override { ++m_deaths; }
  void operator()() override {}
  // A reference, so the count is still there to read after the object is gone; the counter must
  // outlive every Counted bound to it.
  int& m_deaths;
};

}  // namespace

TEST(Callbacks, EachArityCallsTheBoundMember) {
  Listener l;
  callback_base* click = make_callback(&l, &Listener::OnClick);
  (*click)();
  (*click)();
  delete click;
  EXPECT_EQ(l.clicks, 2);

  using Handler = function_2param_interface<unsigned, unsigned, int>;
  Handler* h = make_function_2param<Handler>(&l, &Listener::OnTimer);
  EXPECT_EQ((*h)(3, 40), 1);
  delete h;
  // A member returning bool is widened to the interface's int.
  Handler* big = make_function_2param<Handler>(&l, &Listener::IsBig);
  EXPECT_EQ((*big)(5, 6), 1);
  EXPECT_EQ((*big)(5, 5), 0);
  delete big;

  struct Host {
    std::string said;
    bool Say(int who, std::string text) {
      said = std::to_string(who) + ":" + text;
      return true;
    }
    // Packs both numbers into one result, so swapped or lost arguments would show: offset 3 and
    // count 7 give 307.
    void Frame(int* target, int offset, int count) { *target = offset * 100 + count; }
    void Pair(int a, int b) { said = std::to_string(a + b); }
    int Twice(int a) { return 2 * a; }
  } host;
  using Text = function_2param_interface<int, std::string, bool>;
  Text* t = make_function_2param<Text>(&host, &Host::Say);
  EXPECT_TRUE((*t)(4, "hello"));
  delete t;
  EXPECT_EQ(host.said, "4:hello");

  using Pair = function_2param_interface<int, int, void>;
  Pair* p = make_function_2param_no_return<Pair>(&host, &Host::Pair);
  (*p)(2, 5);
  delete p;
  EXPECT_EQ(host.said, "7");

  using One = function_1param_interface<int, int>;
  One* one = make_function_1param<One>(&host, &Host::Twice);
  EXPECT_EQ((*one)(21), 42);
  delete one;

  using Three = function_3param_interface<int*, int, int, void>;
  Three* three = make_function_3param_noreturn<Three>(&host, &Host::Frame);
  int seen = 0;
  (*three)(&seen, 3, 7);
  delete three;
  EXPECT_EQ(seen, 307);
}

TEST(Callbacks, TheOwningPointerDeletesOnlyWhatItOwnsAndKeepsWhatItHolds) {
  int deaths = 0;
  {
    owning_ptr<callback_base> p(new Counted(deaths));
    callback_base* first = p.get();
    p.reset(first);  // the pointer it already holds is kept
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(p.get(), first);
    p.reset(new Counted(deaths));  // a different one deletes the owned old one
    EXPECT_EQ(deaths, 1);

    Counted unowned(deaths);
    // Two things happen here: the owned second object is deleted, which brings the count to 2, and
    // the stack object is held without ownership. Owning it would end in a delete of something
    // never allocated with new.
    p.reset(&unowned, false);  // not owned: never deleted by the holder
    EXPECT_EQ(deaths, 2);
    p.reset(nullptr);
    EXPECT_EQ(deaths, 2);
    p.reset(&unowned, false);
    // The move also empties p. At the block's end moved goes first, then unowned, then p, so
    // neither holder still points at the stack object when it dies.
    owning_ptr<callback_base> moved(std::move(p));  // ownership (none here) passes along
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_FALSE(moved.owns());
    moved.reset(nullptr);
  }
  EXPECT_EQ(deaths, 3);  // only the stack object's own end

  deaths = 0;
  {
    Counted* c = new Counted(deaths);
    owning_ptr<callback_base> p(c, false);
    // Resetting to the held pointer must not delete it, but it does take over the new ownership
    // flag; the block's end then deletes the object once.
    p.reset(c, true);  // the same pointer, now owned
    EXPECT_TRUE(p.owns());
  }
  EXPECT_EQ(deaths, 1);
}

TEST(Timers, LoopingAndOneShotTimersReportExtraIntervalsAndCountedTime) {
  Listener l;
  KX::Timer loop;
  ASSERT_TRUE(loop.Set(100, true, &l, &Listener::OnTimer, true));
  // 250 ms hold two whole intervals of 100 with 50 left. The handler is still called once, with 1
  // as the number of further intervals and 250 as the time counted up to the call.
  loop.Update(250);
  ASSERT_EQ(l.calls.size(), 1u);
  EXPECT_EQ(l.calls[0], std::make_pair(1u, 250u));
  EXPECT_EQ(loop.GetAccumulated(), 50u);
  // The 50 ms kept plus these 50 reach the interval exactly, which is enough to fire: no extra
  // interval, a total of 100 and nothing left over.
  loop.Update(50);
  ASSERT_EQ(l.calls.size(), 2u);
  EXPECT_EQ(l.calls[1], std::make_pair(0u, 100u));
  EXPECT_EQ(loop.GetAccumulated(), 0u);
  loop.Update(99);
  EXPECT_EQ(l.calls.size(), 2u);

  Listener once;
  KX::Timer shot;
  shot.Set(1000, false, &once, &Listener::OnTimer, true);
  shot.Update(600);
  EXPECT_TRUE(once.calls.empty());
  // 600 and 600 make 1200, past the 1000 ms. A one-shot timer reports that whole total, then
  // disables itself and keeps the time instead of subtracting the interval.
  shot.Update(600);
  ASSERT_EQ(once.calls.size(), 1u);
  EXPECT_EQ(once.calls[0], std::make_pair(0u, 1200u));
  EXPECT_FALSE(shot.IsEnabled());
  EXPECT_EQ(shot.GetAccumulated(), 1200u);  // not reset
  shot.Update(5000);
  EXPECT_EQ(once.calls.size(), 1u);

  // A new handler replaces the old (deleted) one and starts counting again.
  loop.Update(70);
  Listener other;
  // Before this, l's timer had counted 99 + 70 = 169 ms, fired and kept 69. Without the restart at
  // zero, the 99 ms below would reach 168 and call the new handler too early.
  loop.Set(100, true, &other, &Listener::OnTimer, true);
  EXPECT_EQ(loop.GetAccumulated(), 0u);
  loop.Update(99);
  EXPECT_TRUE(other.calls.empty());
  loop.Update(1);
  EXPECT_EQ(other.calls.size(), 1u);

  // A disabled timer counts nothing.
  KX::Timer off;
  off.Set(10, true, &l, &Listener::OnTimer, false);
  off.Update(500);
  EXPECT_EQ(off.GetAccumulated(), 0u);
}

TEST(Timers, WithoutAHandlerOrAnIntervalTheTimerStillCounts) {
  KX::Timer t;
  Listener l;
  t.Set(100, true, &l, &Listener::OnTimer, true);
  // A looping timer of 0 ms fires at every update instead of dividing by zero.
  Listener zero;
  KX::Timer z;
  z.Set(0, true, &zero, &Listener::OnTimer, true);
  z.Update(16);
  z.Update(16);
  ASSERT_EQ(zero.calls.size(), 2u);
  // The second call again reports 16 and not 32, so with a zero interval the counted time is
  // dropped after each firing.
  EXPECT_EQ(zero.calls[1], std::make_pair(0u, 16u));
  EXPECT_TRUE(z.IsEnabled());

  KX::TimerSubject subject;  // no handlers at all
  subject.m_nInterval = 100;
  subject.m_bLoop = false;
  subject.m_nState = KX::TimerSubject::kRunning;
  // 150 ms pass the interval of 100 with nobody to call; the subject must still do its one-shot
  // bookkeeping and stop.
  subject.Update(150);
  EXPECT_EQ(subject.m_nState, KX::TimerSubject::kStopped);
}

TEST(Timers, TheClockTicksOncePerIntervalAndPausesWithoutLosingTime) {
  KX::CClock clock;
  Listener l;
  clock.SetTickCallback(make_callback(&l, &Listener::OnClick));
  clock.Start();
  EXPECT_TRUE(clock.IsRunning());
  // One long update gives one tick for each whole second in it: 3500 ms raise the count by 3, call
  // the callback three times and leave 500 ms.
  clock.Update(3500);
  EXPECT_EQ(clock.GetCount(), 3);
  EXPECT_EQ(l.clicks, 3);
  EXPECT_EQ(clock.GetTimer().GetAccumulated(), 500u);

  clock.Pause(true);
  EXPECT_FALSE(clock.IsRunning());
  // Time passed to a paused clock is dropped, not saved up for later.
  clock.Update(5000);
  EXPECT_EQ(clock.GetCount(), 3);
  clock.Pause(false);
  clock.Update(500);  // continues from the 500 ms it kept
  EXPECT_EQ(clock.GetCount(), 4);

  // Changes the count alone; the next full second adds one to it, 58 to 59.
  clock.SetCount(58);
  clock.Update(1000);
  EXPECT_EQ(clock.GetCount(), 59);
}

TEST(Timers, TheSubjectCallsEveryHandlerInOrderWithTheSameArguments) {
  using Handler = KX::TimerHandler;
  Listener a, b;
  KX::TimerSubject subject;
  subject.Add(make_function_2param<Handler>(&a, &Listener::OnTimer));
  subject.Add(nullptr);  // skipped
  subject.Add(make_function_2param<Handler>(&b, &Listener::OnTimer));
  subject.m_nInterval = 40;
  subject.m_bLoop = true;
  subject.m_nState = KX::TimerSubject::kRunning;
  // 130 ms are three intervals of 40 and 10 over: one call for each handler, with 2 extra
  // intervals and a total of 130.
  subject.Update(130);
  ASSERT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(a.calls[0], std::make_pair(2u, 130u));
  EXPECT_EQ(b.calls, a.calls);
  EXPECT_EQ(subject.m_nAccumulated, 10u);

  subject.m_nState = 2;  // anything but 1 is stopped
  subject.Update(1000);
  EXPECT_EQ(a.calls.size(), 1u);

  subject.m_nState = KX::TimerSubject::kRunning;
  subject.m_bLoop = false;
  // The 10 ms left from the looping run still count after the change to one-shot: 10 + 30 reach
  // the interval of 40, so the total handed over is 40.
  subject.Update(30);
  EXPECT_EQ(a.calls.size(), 2u);
  EXPECT_EQ(a.calls[1], std::make_pair(0u, 40u));
  EXPECT_EQ(subject.m_nState, KX::TimerSubject::kStopped);
  subject.Clear();
  EXPECT_EQ(subject.GetHandlerCount(), 0);

  KX::SimpleTrigger trigger;
  EXPECT_FALSE(trigger.IsFired());
  trigger.m_bFired = true;
  EXPECT_TRUE(static_cast<KX::Trigger&>(trigger).IsFired());
}
