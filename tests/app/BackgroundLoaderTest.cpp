// The background loader: requests loaded in order by window type on its worker,
// waiting for one window, pausing, withdrawing, and the stop that ends the worker.
// A dialog window whose creation blocks until the test lets it go keeps the worker
// busy at a known point.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "app/BackgroundLoader.h"
#include "battle/CardBitmap.h"
#include "data/CardData.h"
#include "engine/DXBitmap.h"
#include "engine/DXScrollBar.h"
#include "engine/RunLog.h"
#include "fixtures/ZipWriter.h"
#include "platform/Sync.h"
#include "support/HeadlessDriver.h"
#include "support/TempDir.h"

namespace {

// The order in which the worker created windows, shared by all of them.
struct CreationLog {
  std::mutex lock;
  std::vector<int> ids;
  void Add(int id) {
    std::lock_guard<std::mutex> hold(lock);
    ids.push_back(id);
  }
  std::vector<int> Ids() {
    std::lock_guard<std::mutex> hold(lock);
    return ids;
  }
};

// A dialog (type 3), which the worker creates with the request's id. With a gate
// its creation waits until the gate opens.
class Screen : public C_BaseWnd {
 public:
  explicit Screen(CreationLog& log, plat::Event* gate = nullptr) : m_log(log), m_pGate(gate) {
    m_nType = WNDTYPE_DIALOG;
  }
  BOOL Create(int id, C_BaseWnd*, int, int) override {
    m_bEntered = true;
    if (m_pGate) m_pGate->Wait();
    m_log.Add(id);
    m_bCreated.store(1, std::memory_order_release);
    return TRUE;
  }
  std::atomic<bool> m_bEntered{false};

 private:
  CreationLog& m_log;
  plat::Event* m_pGate;
};

class BackgroundLoaderTest : public ::testing::Test {
 protected:
  BackgroundLoaderTest() : m_cwd(m_dir.Path()) {
    g_RunLogFile.Open("RunLog.txt", TRUE);
    loader.Start();
  }
  ~BackgroundLoaderTest() override {
    loader.Stop();
    g_RunLogFile.Open("", FALSE);
  }
  // Waits (real time, bounded) until the worker is inside a window's creation.
  static bool Entered(const Screen& s) {
    for (int i = 0; i < 500 && !s.m_bEntered; ++i) plat::Event(false, false).Wait(10);
    return s.m_bEntered;
  }

  testutil::TempDir m_dir;
  testutil::ScopedCwd m_cwd;
  CreationLog log;
  CBackgroundLoader loader;
};

TEST_F(BackgroundLoaderTest, TheWorkerLoadsByWindowTypeInQueueOrder) {
  support::HeadlessDriver driver;  // pictures need the display's pixel layout
  m_dir.Write("pic/a.bmp", fixtures::MakeBmp(20, 10, 24));
  EXPECT_EQ(m_dir.Read("RunLog.txt"), "Creat event successfully!\r\nCreat Thead successfully!\r\n");
  EXPECT_TRUE(loader.IsRunning());

  C_DXBitmap picture;
  CCardBitmap card;
  CCardCalcData cardData;
  C_DXScrollBar scrollBar;  // type 8 too, but no card picture: dropped
  C_BaseWnd other;          // a type the worker does not load
  Screen first(log), second(log);
  CardBitmapLog().clear();
  EXPECT_EQ(loader.Add(&first, "", 5, 0), 1);
  EXPECT_EQ(loader.Add(&picture, "pic\\a.bmp", 0, 0), 1);
  EXPECT_EQ(loader.AddUnlocked(&card, &cardData, 1, 0), 1);
  loader.Add(&scrollBar, "pic\\a.bmp", 0, 0);
  loader.Add(&other, "pic\\a.bmp", 0, 0);
  loader.Add(&second, "", 7, 0);
  EXPECT_EQ(loader.GetQueueSize(), 6);
  EXPECT_FALSE(picture.m_bCreated) << "appending does not wake the worker";

  loader.Wake();
  loader.WaitForWindow(&second);
  EXPECT_EQ(log.Ids(), (std::vector<int>{5, 7}));
  EXPECT_TRUE(picture.m_bCreated);
  EXPECT_EQ(picture.GetSize().cx, 20);
  EXPECT_EQ(CardBitmapLog(), std::vector<CCardCalcData*>{&cardData});
  EXPECT_EQ(card.GetCard(), &cardData);
  EXPECT_FALSE(other.m_bCreated);
  EXPECT_EQ(loader.GetQueueSize(), 0);
}

// Waiting for a window without a request, or while the worker is idle, returns at
// once; two requests for one window: the wait ends once either has loaded it, and
// a withdrawal takes only the first.
TEST_F(BackgroundLoaderTest, WaitingAndWithdrawingOneWindow) {
  Screen never(log);
  loader.WaitForWindow(&never);  // no request: at once
  loader.WaitForWindow(nullptr);

  Screen twice(log);
  loader.Add(&twice, "", 1, 0);
  loader.Add(&twice, "", 2, 0);
  loader.WaitForWindow(&twice);  // queued, but the worker was never woken: at once
  EXPECT_FALSE(twice.m_bCreated);

  loader.Cancel(&twice);
  EXPECT_EQ(loader.GetQueueSize(), 1) << "only the first request is withdrawn";
  loader.Wake();
  loader.WaitForWindow(&twice);
  EXPECT_EQ(log.Ids(), std::vector<int>{2});
}

// A pause lets the request under way finish and keeps the rest queued; a
// withdrawal after it leaves the others, which load after the next wake.
TEST_F(BackgroundLoaderTest, APauseKeepsTheQueueForTheNextWake) {
  plat::Event gate(true, false);
  Screen slow(log, &gate), a(log), b(log), c(log);
  loader.Add(&slow, "", 1, 0);
  loader.Add(&a, "", 2, 0);
  loader.Add(&b, "", 3, 0);
  loader.Add(&c, "", 4, 0);
  loader.Wake();
  ASSERT_TRUE(Entered(slow));
  EXPECT_TRUE(loader.IsBusy());
  // The worker is inside the first request: the pause lasts until it ends.
  std::thread opener([&] {
    plat::Event(false, false).Wait(50);
    gate.Set();
  });
  loader.Pause();
  opener.join();
  EXPECT_TRUE(slow.m_bCreated) << "the request under way was finished";
  EXPECT_FALSE(loader.IsBusy());
  EXPECT_EQ(loader.GetQueueSize(), 3);

  loader.Cancel(&b);
  EXPECT_EQ(loader.GetQueueSize(), 2);
  EXPECT_EQ(log.Ids(), std::vector<int>{1}) << "nothing loads until the next wake";
  loader.Wake();
  loader.WaitForWindow(&c);
  EXPECT_EQ(log.Ids(), (std::vector<int>{1, 2, 4}));
  EXPECT_FALSE(b.m_bCreated);
}

// Withdrawing the window that is being loaded waits for its load to end, so that
// the window can be deleted right after.
TEST_F(BackgroundLoaderTest, WithdrawingTheWindowUnderWayWaitsForIt) {
  plat::Event gate(true, false);
  auto* slow = new Screen(log, &gate);
  loader.Add(slow, "", 1, 0);
  loader.Wake();
  ASSERT_TRUE(Entered(*slow));
  std::thread opener([&] {
    plat::Event(false, false).Wait(50);
    gate.Set();
  });
  loader.Cancel(slow);
  EXPECT_TRUE(slow->m_bCreated);
  delete slow;
  opener.join();
}

// The stop at shut-down drops what was not loaded and ends the worker; a later
// start brings a new one up.
TEST_F(BackgroundLoaderTest, StopEndsTheWorkerAndDropsTheQueue) {
  plat::Event gate(true, false);
  Screen slow(log, &gate), waiting(log);
  loader.Add(&slow, "", 1, 0);
  loader.Add(&waiting, "", 2, 0);
  loader.Wake();
  ASSERT_TRUE(Entered(slow));
  std::thread opener([&] {
    plat::Event(false, false).Wait(50);
    gate.Set();
  });
  loader.Stop();  // while the first request is under way
  opener.join();
  EXPECT_FALSE(loader.IsRunning());
  EXPECT_EQ(loader.GetQueueSize(), 0);
  EXPECT_EQ(log.Ids(), std::vector<int>{1});
  EXPECT_FALSE(waiting.m_bCreated);

  loader.Add(&waiting, "", 3, 0);
  loader.Wake();  // no worker: nothing happens, and nothing waits for it
  loader.WaitForWindow(&waiting);
  EXPECT_FALSE(loader.IsBusy());
  loader.Start();
  EXPECT_TRUE(loader.IsRunning());
  loader.Wake();
  loader.WaitForWindow(&waiting);
  EXPECT_EQ(log.Ids(), (std::vector<int>{1, 3}));
}

}  // namespace
