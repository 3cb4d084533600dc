/*
 * Checks the blocking primitives under threads: the re-enterable lock, auto-reset and manual-reset
 * events, waits on several events at once, the restartable thread and the message queue. Most
 * tests first poll with a timeout of 0, which gives a fixed answer, and then repeat the case with
 * a helper thread that sleeps briefly and signals, so that the blocking path runs too. Waits that
 * succeed on auto-reset events consume the signal, so the order of the checks within a test
 * matters. Helper threads are joined before the locals they capture go out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/System.h"

using namespace plat;
using namespace std::chrono_literals;

namespace {

// Polls until cond holds, for at most five seconds; a generous bound so that a
// slow or sanitised run never fails on timing.
template <class Cond>
bool Eventually(Cond cond) {
  // The steady clock is used so that neither a virtual clock nor a change of system time can
  // stretch or cut the deadline.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The result is WAIT_OBJECT_0 plus a position in this list, so the order of the arguments decides
// which number a test expects.
DWORD WaitAny(std::initializer_list<Event*> events, DWORD timeoutMs) {
  std::vector<Event*> list(events);
  return WaitForMultiple(list, false, timeoutMs);
}

DWORD WaitAll(std::initializer_list<Event*> events, DWORD timeoutMs) {
  std::vector<Event*> list(events);
  return WaitForMultiple(list, true, timeoutMs);
}

}  // namespace

TEST(CriticalSection, ReenterableByOwnerExclusiveToOthers) {
  CriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());  // the owner again
  // Starts as true so that the check for false proves the other thread ran and was refused.
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = cs.TryEnter(); }).join();
  EXPECT_FALSE(otherGotIt);
  // One Leave for Enter and one for the successful TryEnter; with only one, the next thread would
  // still be refused.
  cs.Leave();
  cs.Leave();
  std::thread([&] {
    otherGotIt = cs.TryEnter();
    // The thread that got the section must give it back itself, or the four counting threads below
    // would block for good.
    if (otherGotIt) cs.Leave();
  }).join();
  EXPECT_TRUE(otherGotIt);

  long counter = 0;  // unguarded but for the section: a race shows as a lost count (and under TSan)
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        std::lock_guard lock(cs);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
}

TEST(Event, AutoResetIsTakenByOneWaitManualStaysSet) {
  struct Case {
    bool manual;
    DWORD secondWait;
  };
  for (Case c : {Case{false, WAIT_TIMEOUT}, Case{true, WAIT_OBJECT_0}}) {
    SCOPED_TRACE(c.manual ? "manual" : "auto");
    Event e(c.manual, false);
    EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
    e.Set();
    EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(e.Wait(0), c.secondWait);
    // Matters for the manual case, where the event is still set here; the auto-reset one was
    // already cleared by the first successful wait.
    e.Reset();
    EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
  }
  Event initiallySet(false, true);
  EXPECT_EQ(initiallySet.Wait(0), WAIT_OBJECT_0);
}

TEST(Event, AutoResetReleasesOneWaiterPerSetManualReleasesAll) {
  Event autoEvent(false, false), manualEvent(true, false);
  std::atomic<int> autoDone{0}, manualDone{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      if (autoEvent.Wait() == WAIT_OBJECT_0) ++autoDone;
    });
    threads.emplace_back([&] {
      if (manualEvent.Wait() == WAIT_OBJECT_0) ++manualDone;
    });
  }
  // It does not matter whether the three threads are waiting yet: the event stays set, so late
  // arrivals pass as well.
  manualEvent.Set();
  EXPECT_TRUE(Eventually([&] { return manualDone == 3; }));
  for (int released = 1; released <= 3; ++released) {
    // Each Set must be taken before the next one, because setting an auto-reset event that is
    // already set adds nothing and a waiter would be left behind.
    autoEvent.Set();
    EXPECT_TRUE(Eventually([&] { return autoDone == released; }));
    // Gives a wrongly released second waiter time to count itself before the exact check.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(autoDone, released) << "one Set released more than one waiter";
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(autoEvent.Wait(0), WAIT_TIMEOUT);
}

TEST(Event, TimedWaitTakesRealTimeAndLeavesTheVirtualClock) {
  UseVirtualClock(500);
  Event e(true, false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(e.Wait(40), WAIT_TIMEOUT);
  // One millisecond less than the timeout leaves room for rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 39ms);
  EXPECT_EQ(GetTickCount(), 500u);
  UseRealClock();

  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    e.Set();
  });
  EXPECT_EQ(e.Wait(60000), WAIT_OBJECT_0);  // woken by the Set, long before the timeout
  setter.join();
}

TEST(WaitForMultiple, AnyReturnsLowestSignalledAndTakesOnlyIt) {
  Event a(false, false), b(false, false), c(true, false);
  EXPECT_EQ(WaitAny({&a, &b, &c}, 0), WAIT_TIMEOUT);
  c.Set();
  b.Set();
  EXPECT_EQ(WaitAny({&a, &b, &c}, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitAny({&a, &b, &c}, 0), WAIT_OBJECT_0 + 2);  // b was taken, c is manual
  EXPECT_EQ(WaitAny({&a, &b, &c}, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitAny({&a, &b}, 10), WAIT_TIMEOUT);

  std::thread setter([&] {
    std::this_thread::sleep_for(10ms);
    a.Set();
  });
  // Here a stands second in the list, hence index 1, although it came first in the calls above.
  EXPECT_EQ(WaitAny({&b, &a}, INFINITE_WAIT), WAIT_OBJECT_0 + 1);
  setter.join();
}

TEST(WaitForMultiple, AllTakesNothingUntilEveryEventIsSet) {
  Event a(false, false), b(false, false), m(true, false);
  a.Set();
  m.Set();
  EXPECT_EQ(WaitAll({&a, &b, &m}, 0), WAIT_TIMEOUT);
  // This wait consumes a, so it has to be set again before the blocking wait-all.
  EXPECT_EQ(a.Wait(0), WAIT_OBJECT_0) << "a partial wait-all must not take a";
  a.Set();

  std::thread setter([&] {
    std::this_thread::sleep_for(10ms);
    b.Set();
  });
  EXPECT_EQ(WaitAll({&a, &b, &m}, INFINITE_WAIT), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitAny({&a, &b}, 0), WAIT_TIMEOUT);  // both auto-reset events taken together
  EXPECT_EQ(m.Wait(0), WAIT_OBJECT_0);
}

TEST(WaitForMultiple, RefusesEmptyListAndNullEvent) {
  // Set from the start, so a wait that merely skipped the null entry would succeed instead of
  // failing.
  Event a(true, true);
  std::vector<Event*> none, withNull{&a, nullptr};
  EXPECT_EQ(WaitForMultiple(none, false, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultiple(withNull, false, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultiple(withNull, true, 0), WAIT_FAILED);
}

TEST(Thread, RunsReportsRunningAndJoinsOnDestruction) {
  // Declared before the thread so that both outlive it: the body still uses them while the
  // destructor waits.
  Event release(true, false);
  std::atomic<bool> finished{false};
  {
    Thread t;
    EXPECT_FALSE(t.Running());
    ASSERT_TRUE(t.Start([&] {
      // Holds the body here, so the checks of Running and of the refused second Start cannot race
      // with its end.
      release.Wait();
      std::this_thread::sleep_for(20ms);
      finished = true;
    }));
    EXPECT_TRUE(t.Running());
    EXPECT_FALSE(t.Start([] {})) << "a second body while the first runs";
    release.Set();
  }  // the destructor waits for the body
  EXPECT_TRUE(finished);

  Thread again;
  std::atomic<int> runs{0};
  ASSERT_TRUE(again.Start([&] { ++runs; }));
  // Waits for the end without calling Join, so the next Start meets a body that has finished but
  // was not joined.
  EXPECT_TRUE(Eventually([&] { return !again.Running(); }));
  ASSERT_TRUE(again.Start([&] { ++runs; }));  // a finished body is joined, a new one starts
  again.Join();
  EXPECT_EQ(runs, 2);
}

TEST(MessageQueue, OrderPeekAndQuitAfterQueuedMessages) {
  MessageQueue q;
  QueuedMessage m;
  EXPECT_FALSE(q.Peek(m));
  EXPECT_FALSE(q.Wait(0));
  // An arbitrary handle value that is only compared, never used as a window.
  HWND wnd = reinterpret_cast<HWND>(0x1234);
  q.Post(wnd, WM_USER + 1, 10, -1);
  q.PostQuit(-3);
  q.Post(nullptr, WM_USER + 2, 20, 0);  // posted after the quit, still comes before it
  // The pending quit counts as one message beside the two posted ones.
  EXPECT_EQ(q.Size(), 3u);
  EXPECT_TRUE(q.Wait(0));

  ASSERT_TRUE(q.Peek(m, false));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_EQ(q.Size(), 3u);
  ASSERT_TRUE(q.Get(m));
  EXPECT_EQ(m.hwnd, wnd);
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_EQ(m.wParam, 10u);
  EXPECT_EQ(m.lParam, -1);
  ASSERT_TRUE(q.Get(m));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // Get returns false for the quit message yet still fills m, with the exit code in wParam.
  EXPECT_FALSE(q.Get(m));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(static_cast<int>(m.wParam), -3);
  EXPECT_EQ(q.Size(), 0u);
  EXPECT_FALSE(q.Peek(m)) << "the quit message comes out once";

  q.Post(nullptr, WM_QUIT, 5, 0);  // a posted quit keeps its place in the line
  q.Post(nullptr, WM_USER, 0, 0);
  EXPECT_FALSE(q.Get(m));
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_TRUE(q.Get(m));
}

// Each message carries its sender's index in wParam and a running number in lParam.
TEST(MessageQueue, FedFromSeveralThreadsKeepsEachSendersOrder) {
  constexpr int kSenders = 4, kEach = 2000;
  MessageQueue q;
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([&q, s] {
      for (int i = 0; i < kEach; ++i) q.Post(nullptr, WM_USER, static_cast<WPARAM>(s), i);
    });
  // The quit is posted only after every sender has finished; an earlier one could end the
  // receiving loop whenever the queue happened to be empty.
  std::thread quitter([&] {
    for (auto& t : senders) t.join();
    q.PostQuit(0);
  });

  std::map<WPARAM, LPARAM> next;
  int received = 0;
  QueuedMessage m;
  while (q.Get(m)) {
    // A sender's entry starts at 0 on first use, so its numbers must arrive as 0, 1, 2 and so on,
    // however the senders interleave.
    ASSERT_EQ(m.lParam, next[m.wParam]++) << "sender " << m.wParam;
    ++received;
  }
  quitter.join();
  EXPECT_EQ(received, kSenders * kEach);
}

TEST(MessageQueue, WaitTimesOutThenWakesOnPost) {
  MessageQueue q;
  EXPECT_FALSE(q.Wait(20));
  std::thread poster([&] {
    std::this_thread::sleep_for(10ms);
    q.Post(nullptr, WM_USER, 0, 0);
  });
  EXPECT_TRUE(q.Wait(60000));
  poster.join();
}

TEST(MsgWaitForMultiple, EventsComeBeforeMessages) {
  MessageQueue q;
  Event a(false, false), b(false, false);
  std::vector<Event*> events{&a, &b};
  EXPECT_EQ(MsgWaitForMultiple(events, q, 0), WAIT_TIMEOUT);
  q.Post(nullptr, WM_USER, 0, 0);
  b.Set();
  EXPECT_EQ(MsgWaitForMultiple(events, q, 0), WAIT_OBJECT_0 + 1);
  // With two events, index 2, one past the last event, stands for a waiting message.
  EXPECT_EQ(MsgWaitForMultiple(events, q, 0), WAIT_OBJECT_0 + 2);  // b taken; the message waits
  EXPECT_EQ(q.Size(), 1u) << "the wait does not remove the message";
  QueuedMessage m;
  // Removes the message, so that only the quit can end the next wait.
  q.Peek(m);

  std::thread quitter([&] {
    std::this_thread::sleep_for(10ms);
    q.PostQuit(0);
  });
  EXPECT_EQ(MsgWaitForMultiple(events, q, 60000), WAIT_OBJECT_0 + 2);
  quitter.join();
  EXPECT_FALSE(q.Get(m));
}
