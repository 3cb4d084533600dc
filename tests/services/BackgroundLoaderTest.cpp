// The background loader: requests loaded in order by window type on its worker,
// waiting for one window, pausing, withdrawing, and the stop that ends the worker.
// A dialog window whose creation blocks until the test lets it go keeps the worker
// busy at a known point.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "services/BackgroundLoader.h"
#include "services/CardBitmap.h"
#include "data/CardData.h"
#include "engine/DXBitmap.h"
#include "engine/DXPlayer.h"
#include "engine/DXScrollBar.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "fixtures/FrameFileWriter.h"
#include "fixtures/ZipWriter.h"
#include "platform/Sync.h"
#include "support/HeadlessDriver.h"
#include "support/TempDir.h"
#include "support/RectEquality.h"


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
  // Spins, as a thread that shows the window would, until its loaded flag shows
  // (at most five seconds of real time).
  static bool SeenLoaded(const C_BaseWnd& w) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!w.m_bCreated.load(std::memory_order_acquire))
      if (std::chrono::steady_clock::now() > end) return false;
    return true;
  }
  // Waits (real time, bounded) until the worker has gone idle.
  // Waits (by the real clock: the worker is a real thread, slow on a busy machine)
  // for the loader to go idle.
  bool Idle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (loader.IsBusy() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    return !loader.IsBusy();
  }
  // A 5 x 2 TGL animation of two frames and a 4 x 3 FLK animation of three.
  void WriteAnimations() {
    const fixtures::ArgbPicture pic = fixtures::ArgbPicture::Filled(5, 2, 0xFFFFFFFF);
    const fixtures::Bytes tgl = fixtures::Tgl(fixtures::TglFromPictures({pic, pic}));
    m_dir.Write("b.tgl", std::string(tgl.begin(), tgl.end()));
    std::vector<std::vector<std::uint16_t>> frames;
    for (std::uint16_t c : {0xF800, 0x07E0, 0x001F}) frames.emplace_back(12, c);
    const fixtures::Bytes flk = fixtures::Flk(fixtures::FlkFromPictures(4, 3, frames, 0xF81F, 100));
    m_dir.Write("a.flk", std::string(flk.begin(), flk.end()));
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

// Animations are read on the worker and shown by the main thread: the worker never
// touches them, so the main thread may move, play and pause them while they load;
// they are loaded only once the main thread delivers, whole, with the play state
// their load gives. The animation player is loaded in place: a thread that sees its
// loaded flag finds its frames and size. Again and again, with the real worker.
TEST_F(BackgroundLoaderTest, AnimationsAreShownByTheMainThreadAndPlayersWhenSeenLoaded) {
  support::HeadlessDriver driver;  // the display's pixel layout
  WriteAnimations();
  struct Shape {
    int frames, width, height;
  };
  const Shape tgl{2, 5, 2}, flk{3, 4, 3};
  std::deque<C_DXTGA> tgas;
  std::deque<C_DXFlic> flics;
  std::deque<C_DXPlayer> players;
  // Checks one list as it is once loaded.
  const auto expectWhole = [](C_ImageList& w, const Shape& s, int x, int y) {
    EXPECT_EQ(w.GetFrameCount(), s.frames);
    EXPECT_EQ(w.m_nLastFrame, s.frames - 1);
    EXPECT_EQ(w.m_nWidth, s.width);
    EXPECT_EQ(w.m_nHeight, s.height);
    EXPECT_EQ(w.GetVisibleRect(), (RECT{0, 0, s.width, s.height}));
    EXPECT_EQ(*w.GetRect(), (RECT{x, y, x + s.width, y + s.height}));
  };
  for (int i = 0; i < 40 && !HasFailure(); ++i) {
    SCOPED_TRACE(i);
    C_DXTGA& tga = tgas.emplace_back();
    loader.Add(&tga, "b.tgl", 0, 0);
    C_DXFlic& flic = flics.emplace_back();
    loader.Add(&flic, "a.flk", 0, 0);
    C_DXPlayer& player = players.emplace_back();
    player.MoveTo(30, 40, FALSE);
    const bool playsTgl = i % 2 == 0;
    loader.Add(&player, playsTgl ? "b.tgl" : "a.flk", 0, 0);
    loader.Wake();
    // What the screens do right after queueing, while the worker reads.
    tga.MoveTo(7, 9, TRUE);
    tga.Play();
    flic.SetPlayFlags(0);
    flic.Pause();

    ASSERT_TRUE(SeenLoaded(player));
    const Shape& s = playsTgl ? tgl : flk;
    EXPECT_EQ(player.m_nWidth, s.width);
    EXPECT_EQ(player.m_nHeight, s.height);
    EXPECT_EQ(player.m_rcWnd, (RECT{30, 40, 30 + s.width, 40 + s.height}));
    expectWhole(*player.Active(), s, 30, 40);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(tga.m_bCreated) << "read, not shown before the main thread delivers";
    EXPECT_FALSE(flic.m_bCreated);
    EXPECT_EQ(flic.GetPlayState(), IMAGELIST_PAUSED);

    loader.DeliverLoaded();
    ASSERT_TRUE(tga.m_bCreated);
    expectWhole(tga, tgl, 7, 9);
    ASSERT_TRUE(flic.m_bCreated);
    expectWhole(flic, flk, 0, 0);
    EXPECT_EQ(flic.GetPlayState(), IMAGELIST_STOPPED) << "a load stops the list";
    EXPECT_EQ(flic.GetFileName(), "a.flk");
  }
  loader.Stop();  // before the windows go
}

// The worker does not write the dirty rectangle, which the main thread reads and
// writes as it draws: the redraw that a load owes (here the player's move onto its
// place) is added by the main thread's next frame.
TEST_F(BackgroundLoaderTest, ALoadOnTheWorkerLeavesTheDirtyRectangleToTheFrame) {
  support::HeadlessDriver driver;
  WriteAnimations();
  const RECT mine{0, 590, 1, 591};
  C_DXPlayer player;
  // Each load moves the widget it plays with onto the player's place.
  const std::pair<const char*, POINT> loads[] = {{"b.tgl", {300, 400}}, {"a.flk", {500, 100}}};
  for (const auto& [file, place] : loads) {
    SCOPED_TRACE(file);
    SetRectEmpty(&g_rcDirty);
    player.MoveTo(place.x, place.y, FALSE);
    loader.Add(&player, file, 0, 0);
    loader.Wake();
    // The main thread goes on marking what it changes while the worker loads.
    do AddDirtyRect(&mine);
    while (!player.m_bCreated.load(std::memory_order_acquire));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(g_rcDirty, mine) << "nothing but the main thread's own rectangle";

    g_DialogList.RunScreens(0, false);
    EXPECT_EQ(player.m_rcWnd.left, place.x);
    ASSERT_FALSE(IsRectEmpty(&player.m_rcWnd));
    RECT covered;
    UnionRect(&covered, &g_rcDirty, &player.m_rcWnd);
    UnionRect(&covered, &covered, &mine);
    EXPECT_EQ(covered, g_rcDirty) << "the frame adds the player's place to the main thread's own";
  }
  SetRectEmpty(&g_rcDirty);
}

// A request added and woken just as the worker goes idle is served before the wait
// for it returns (the host talk box adds its tool panel, wakes the loader and waits
// for the panel at once). The worker is held at the moment it goes idle while the
// request is added and woken; from then on the loader must not show idle until
// the window is loaded, and the wait must return with it loaded.
TEST_F(BackgroundLoaderTest, ARequestWokenAsTheWorkerGoesIdleIsServedBeforeTheWait) {
  plat::Event goingIdle(false, false), woken(false, false);
  std::atomic<bool> hold{false};
  loader.SetGoingIdleHook([&] {
    if (!hold.exchange(false)) return;
    goingIdle.Set();
    woken.Wait(5000);
  });
  for (int i = 0; i < 300 && !HasFailure(); ++i) {
    SCOPED_TRACE(i);
    Screen first(log), second(log);
    hold = true;
    loader.Add(&first, "", 1, 0);
    loader.Wake();
    ASSERT_EQ(goingIdle.Wait(5000), plat::WAIT_OBJECT_0);
    loader.Add(&second, "", 2, 0);
    loader.Wake();
    woken.Set();
    bool idleBeforeLoaded = false;
    for (;;) {
      const bool busy = loader.IsBusy();
      if (second.m_bCreated.load(std::memory_order_acquire)) break;
      idleBeforeLoaded = idleBeforeLoaded || !busy;
    }
    EXPECT_FALSE(idleBeforeLoaded) << "the loader showed idle with a woken request queued";
    loader.WaitForWindow(&second);
    EXPECT_TRUE(second.m_bCreated);
    ASSERT_TRUE(Idle());
  }
  loader.Stop();  // before the hook's events go
}

}  // namespace
