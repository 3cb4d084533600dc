// Observers and the timed window controls: the motion curves at chosen times, the
// tick counts of the timer controls, sequences, and both sides of an observer
// going away (also from inside a notification).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/WidgetWorld.h"
#include "engine/DXFlic.h"
#include "fixtures/FlicWriter.h"
#include "ui/MoveWndCtl.h"
#include "ui/SequenceControls.h"
#include "ui/TimerControl.h"
#include "ui/WindowActionCtrl.h"

namespace {

using Log = std::vector<std::string>;

// A window that logs its moves and shows.
class Wnd : public C_BaseWnd {
 public:
  explicit Wnd(Log& log) : m_log(log) {}
  BOOL MoveTo(int x, int y, BOOL b) override {
    m_log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    return C_BaseWnd::MoveTo(x, y, b);
  }
  void Show(BOOL bShow) override {
    m_log.push_back(bShow ? "show" : "hide");
    C_BaseWnd::Show(bShow);
  }

 private:
  Log& m_log;
};

// Logs the notifications of the subjects it observes.
struct Watcher {
  explicit Watcher(Log& log, std::string name = "finish") : m_log(log), m_name(std::move(name)) {}
  void OnFinish(Subject*, int event) { m_log.push_back(m_name + " " + std::to_string(event)); }
  void OnEnd() { m_log.push_back("end"); }
  SubjectObserver* Observer() { return MakeObserver(this, &Watcher::OnFinish); }
  Log& m_log;
  std::string m_name;
};

Log Take(Log& log) {
  Log out;
  out.swap(log);
  return out;
}

double Half(double t) { return t / 2; }           // a distance of t / 2 pixels
double Three(double) { return 3; }                // 3 pixels a step

}  // namespace

// The square curve at 500 and 1000 ms of 1000; the time equal to the duration still
// runs, the next step notifies and only then puts the window on the end point.
TEST(TimeControls, TheMoveFollowsItsCurveAndEndsAfterTheDuration) {
  Log log;
  Wnd wnd(log);
  Watcher w(log);
  CDXMoveWndCtl move;
  move.Init(&wnd, POINT{0, 0}, POINT{100, 0}, 1000, EaseSquare);
  move.Attach(move.Observers(), w.Observer());
  move.SetEndCallback(make_callback(&w, &Watcher::OnEnd));
  move.Start();
  EXPECT_EQ(Take(log), (Log{"move 0,0"}));
  move.Update(500);
  EXPECT_EQ(wnd.GetX(), 75) << "f = 2 * 0.5 - 0.25";
  move.Update(500);
  EXPECT_EQ(wnd.GetX(), 100);
  EXPECT_TRUE(move.IsRunning());
  Take(log);
  move.Update(1);
  EXPECT_EQ(Take(log), (Log{"finish 0", "end", "move 100,0"}));
  EXPECT_FALSE(move.IsRunning());
  move.Update(100);
  EXPECT_TRUE(log.empty()) << "a stopped motion does nothing";

  // Linear over 3 ms by 1 pixel: offsets truncate to 0 until the third step.
  CDXMoveWndCtl line;
  line.Init(&wnd, POINT{0, 0}, POINT{1, 0}, 3, EaseLinear);
  line.Attach(line.Observers(), w.Observer());
  line.Start();
  Take(log);
  Log steps;
  for (int i = 0; i < 4; ++i) {
    line.Update(1);
    steps.push_back(std::to_string(i) + ":" + (log.empty() ? "-" : log.back()));
    log.clear();
  }
  EXPECT_EQ(steps, (Log{"0:-", "1:-", "2:move 1,0", "3:move 1,0"}));
  EXPECT_FALSE(line.IsRunning());

  // No duration: the first step ends at the end point instead of dividing by zero.
  CDXMoveWndCtl now;
  now.Init(&wnd, POINT{0, 0}, POINT{40, 20}, 0, EaseLinear);
  now.Start();
  now.Update(10);
  EXPECT_EQ(wnd.GetX(), 40);
  EXPECT_EQ(wnd.GetY(), 20);
}

TEST(TimeControls, TheShowingMoveShowsForTheRunAndHidesAtTheEnd) {
  Log log;
  Wnd wnd(log);
  Watcher w(log);
  CMoveChuiCtrl move;
  move.Init(&wnd, POINT{10, 10}, POINT{10, 50}, 100, EaseLinear);
  move.Attach(move.Observers(), w.Observer());
  move.Start();
  EXPECT_EQ(Take(log), (Log{"move 10,10", "show"}));
  move.Update(50);
  move.Update(60);
  EXPECT_EQ(Take(log), (Log{"move 10,30", "finish 0", "hide", "move 10,50"}));
}

// CAlphaControl from 31 to 0 every 50 ms: 32 ticks; ticks 1 to 31 set 31 down to 1.
TEST(TimeControls, TheAlphaControlsStepOneLevelPerTick) {
  C_DXBitmap bmp;
  Log log;
  Watcher w(log);
  CAlphaControl fade;
  fade.Init(&bmp, 50, 31, 0);
  fade.Attach(fade.Observers(), w.Observer());
  fade.Start();
  std::vector<int> levels;
  for (int tick = 1; tick <= 31; ++tick) {
    fade.Update(49);
    fade.Update(1);
    levels.push_back(bmp.GetAlphaLevel());
  }
  EXPECT_EQ(levels.front(), 31);
  EXPECT_EQ(levels.back(), 1);
  EXPECT_TRUE(log.empty());
  fade.Update(50);
  EXPECT_EQ(Take(log), (Log{"finish 0"}));
  EXPECT_EQ(bmp.GetAlphaLevel(), 1) << "the finishing tick sets nothing";
  fade.Update(500);
  EXPECT_TRUE(log.empty()) << "the timer stopped";

  // Rising from 5 to 7: three ticks, two of them act; a new start begins at 5 again.
  CIncAlphaControl rise;
  rise.Init(&bmp, 10, 5, 7);
  rise.Attach(rise.Observers(), w.Observer());
  for (int run = 0; run < 2; ++run) {
    rise.Start();
    levels.clear();
    for (int tick = 0; tick < 3; ++tick) {
      rise.Update(10);
      levels.push_back(bmp.GetAlphaLevel());
    }
    EXPECT_EQ(levels, (std::vector<int>{5, 6, 6}));
    EXPECT_EQ(Take(log), (Log{"finish 0"}));
  }
}

TEST(TimeControls, TheWaitShowsTheWindowWhenItsTimeHasPassed) {
  Log log;
  Wnd wnd(log);
  Watcher w(log);
  CWaitShowControl wait;
  wait.Init(&wnd, 500);
  wait.Attach(wait.Observers(), w.Observer());
  wait.Start();
  wait.Update(300);
  wait.Update(199);
  EXPECT_TRUE(log.empty());
  wait.Update(1);
  EXPECT_EQ(Take(log), (Log{"show", "finish 0"}));
  wait.Update(1000);
  EXPECT_TRUE(log.empty());
}

TEST(TimeControls, TheFixedMotionsMoveByTheirFunctions) {
  Log log;
  Wnd wnd(log);
  // (3, 3) a step for 25 ms in steps of 10: the step that passes the time still moves.
  CDXFixedTimeMoveWndCtl drift;
  drift.Init(&wnd, POINT{0, 0}, 25, 0, Three);
  drift.Start();
  for (int i = 0; i < 4; ++i) {
    int ms = 10;
    drift.Step(&ms);
  }
  EXPECT_EQ(Take(log), (Log{"move 3,3", "move 6,6", "move 9,9"}));
  EXPECT_FALSE(drift.IsRunning());

  // From (0, 0) to (30, 40), 50 pixels, at t / 2 pixels after t ms.
  Watcher w(log);
  CDXFixedLengthMoveWndCtl line;
  line.Init(&wnd, POINT{0, 0}, POINT{30, 40}, Half);
  line.SetEndCallback(make_callback(&w, &Watcher::OnEnd));
  line.Start();
  line.Update(20);   // 10 pixels: (6, 8)
  line.Update(1);    // 10.5: (6.3, 8.4) truncates to the same offset, moved again
  line.Update(79);   // 50: the end
  EXPECT_EQ(Take(log), (Log{"move 0,0", "move 6,8", "move 6,8", "move 30,40", "end"}));
  EXPECT_FALSE(line.IsRunning());

  // Start and end on one point: length 0, the first step ends at once.
  CDXFixedLengthMoveWndCtl still;
  still.Init(&wnd, POINT{5, 5}, POINT{5, 5}, Half);
  still.SetEndCallback(make_callback(&w, &Watcher::OnEnd));
  still.Start();
  still.Update(1);
  EXPECT_EQ(Take(log), (Log{"move 5,5", "move 5,5", "end"}));
}

// The window parks hidden at the target; it shows again at the end only if it was
// visible at the start.
TEST(TimeControls, TheWindowChangeParksTheWindowForItsInterval) {
  Log log;
  Wnd wnd(log);
  Watcher w(log);
  for (BOOL shown : {TRUE, FALSE}) {
    wnd.C_BaseWnd::MoveTo(7, 8, FALSE);
    wnd.C_BaseWnd::Show(shown);
    CChangeWindowCtrl park;
    park.SetWindow(&wnd);
    park.SetTarget(300, 200);
    park.SetInterval(100);
    park.Attach(park.Observers(), w.Observer());
    park.Start();
    EXPECT_EQ(Take(log), (Log{"hide", "move 300,200"}));
    EXPECT_EQ(park.GetSavedPos().x, 7);
    park.Update(99);
    EXPECT_TRUE(log.empty());
    park.Update(1);
    EXPECT_EQ(Take(log), (shown ? Log{"show", "finish 0"} : Log{"finish 0"}));
    EXPECT_EQ(wnd.IsVisible(), shown);
    EXPECT_EQ(wnd.GetX(), 300);
  }
}

// Three controls in a row: the sequence notifies its own list once, after the third.
TEST(TimeControls, ASequenceRunsItsControlsInTurn) {
  Log log;
  Wnd a(log), b(log);
  Watcher w(log), seqWatch(log, "sequence");
  SequenceControls seq;
  seq.Start();
  EXPECT_FALSE(seq.IsRunning()) << "an empty sequence does nothing";
  auto* first = new CWaitShowControl;
  first->Init(&a, 100);
  auto* second = new CDXMoveWndCtl;
  second->Init(&b, POINT{0, 0}, POINT{20, 0}, 50, EaseLinear);
  CWaitShowControl third;  // not owned
  third.Init(&b, 30);
  seq.Add(first, true);
  seq.Add(second, true);
  seq.Add(&third, false);
  seq.Add(nullptr, true);
  EXPECT_EQ(seq.GetCount(), 3);
  seq.Attach(seq.SequenceObservers(), seqWatch.Observer());
  seq.Attach(seq.Observers(), w.Observer());
  seq.Start();
  EXPECT_EQ(seq.GetCurrent(), first);
  seq.Update(100);
  EXPECT_EQ(seq.GetCurrent(), second);
  EXPECT_EQ(Take(log), (Log{"show", "move 0,0"}));
  seq.Update(50);
  seq.Update(10);
  EXPECT_EQ(seq.GetCurrent(), &third);
  seq.Update(30);
  EXPECT_EQ(Take(log), (Log{"move 20,0", "move 20,0", "show", "sequence 0"}));
  EXPECT_FALSE(seq.IsRunning());

  // A control taken out but still running ends the sequence when it ends.
  seq.Start();
  seq.Remove(first);
  EXPECT_FALSE(seq.IsRunning()) << "the current control went";
  CWaitShowControl loose;
  loose.Init(&a, 10);
  seq.Add(&loose, false);
  seq.Remove(&loose);
  loose.Start();
  loose.Update(10);
  EXPECT_EQ(Take(log), (Log{"show", "sequence 0"}));
  seq.Clear();
  EXPECT_EQ(seq.GetCount(), 0);
}

// Either side may go first, and an observer may delete the subject that calls it.
TEST(TimeControls, ObserversAndSubjectsMayGoFirst) {
  Log log;
  Wnd wnd(log);
  // The sequence goes before a control it does not own: the control's end calls no one.
  CWaitShowControl kept;
  kept.Init(&wnd, 10);
  {
    SequenceControls seq;
    seq.Add(&kept, false);
    seq.Start();
  }
  EXPECT_EQ(kept.Observers().GetCount(), 0);
  kept.Update(10);
  EXPECT_EQ(Take(log), (Log{"show"}));

  // An observer that deletes the control: the control touches nothing afterwards.
  struct Deleter {
    CDXMoveWndCtl* move;
    Log* log;
    void OnFinish(Subject*, int) {
      delete move;
      log->push_back("deleted");
    }
  };
  auto* move = new CDXMoveWndCtl;
  move->Init(&wnd, POINT{0, 0}, POINT{10, 0}, 10, EaseLinear);
  Deleter d{move, &log};
  Watcher after(log, "after");
  move->Attach(move->Observers(), MakeObserver(&d, &Deleter::OnFinish));
  move->Attach(move->Observers(), after.Observer());
  move->Start();
  move->Update(20);
  EXPECT_EQ(Take(log), (Log{"move 0,0", "deleted"})) << "no later observer, no last move";

  // A sequence deleted by its own observer while its last control reports.
  auto* seq = new SequenceControls;
  auto* wait = new CWaitShowControl;
  wait->Init(&wnd, 10);
  seq->Add(wait, true);
  struct SeqDeleter {
    SequenceControls* seq;
    void OnFinish(Subject*, int) { delete seq; }
  } sd{seq};
  seq->Attach(seq->SequenceObservers(), MakeObserver(&sd, &SeqDeleter::OnFinish));
  seq->Start();
  seq->Update(10);
  EXPECT_EQ(Take(log), (Log{"show"}));

  // An observer detaches another during the notification; an observer whose holder
  // has gone is skipped.
  CWaitShowControl ctl;
  ctl.Init(&wnd, 10);
  Watcher second(log, "second");
  SubjectObserver* handle = nullptr;
  struct Detacher {
    CWaitShowControl* ctl;
    SubjectObserver** other;
    Log* log;
    void OnFinish(Subject*, int) {
      ctl->Detach(ctl->Observers(), *other);
      log->push_back("detached");
    }
  } det{&ctl, &handle, &log};
  ctl.Attach(ctl.Observers(), MakeObserver(&det, &Detacher::OnFinish));
  handle = ctl.Attach(ctl.Observers(), second.Observer());
  {
    auto gone = std::make_unique<LifeToken>();
    Watcher ghost(log, "ghost");
    ctl.Attach(ctl.Observers(), ghost.Observer(), gone.get());
  }
  ctl.Start();
  ctl.Update(10);
  EXPECT_EQ(Take(log), (Log{"show", "detached"}));
  EXPECT_EQ(ctl.Observers().GetCount(), 1);
}

// The animation plays once; the control ends on the update after the last frame.
TEST(TimeControls, ThePlayControlEndsOneUpdateAfterTheLastFrame) {
  pkgtest::GameFolder folder;
  support::HeadlessDriver driver;
  fixtures::IndexedAnimation anim;
  anim.width = anim.height = 4;
  anim.palette = {RGB(0, 0, 0), RGB(200, 0, 0)};
  anim.frames = {std::vector<std::uint8_t>(16, 1), std::vector<std::uint8_t>(16, 0),
                 std::vector<std::uint8_t>(16, 1)};
  anim.delayMs = 100;
  folder.Write("a.flc", fixtures::Flc(anim));
  C_DXFlic flic;
  ASSERT_TRUE(flic.Load("a.flc", FALSE));
  flic.SetPlayFlags(0);
  flic.Show(FALSE);
  Log log;
  Watcher w(log);
  CPlayTGACtrl play;
  play.SetAnimation(&flic);
  play.Attach(play.Observers(), w.Observer());
  play.Start();
  EXPECT_TRUE(flic.IsVisible());
  std::vector<int> frames;
  for (int i = 0; i < 3 && log.empty(); ++i) {
    play.Update(100);
    frames.push_back(flic.GetCurrentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(Take(log), (Log{"finish 0"}));
  EXPECT_FALSE(flic.IsVisible());

  // An animation whose file did not load has no frames: it has ended at once.
  C_DXFlic missing;
  EXPECT_FALSE(missing.Load("missing.flc", FALSE));
  play.SetAnimation(&missing);
  play.Start();
  play.Update(100);
  play.Update(100);
  EXPECT_EQ(Take(log), (Log{"finish 0"}));
}

namespace {

// A screen that runs a control on the frame time and paints its window's bitmap.
class Stage : public widgettest::WidgetWorld {
 protected:
  class Host : public widgettest::Screen {
   public:
    void Update(int* pElapsedMs) override {
      total += *pElapsedMs;
      if (control) control->Update(static_cast<unsigned>(*pElapsedMs));
      widgettest::Screen::Update(pElapsedMs);
    }
    TimeControl* control = nullptr;
    int total = 0;
  };
};

}  // namespace

// A square-curve move run by the frames: the bitmap stands where the curve puts it
// for the time the frames gave, and is drawn there.
TEST_F(Stage, AMoveRunByTheFramesDrawsItsWindowOnTheCurve) {
  Host host;
  host.SetSize(800, 600);
  g_DialogList.Push(&host, FALSE);
  Plain("box.bmp", 10, 10, RGB(255, 255, 255));
  auto* box = new C_DXBitmap;
  ASSERT_TRUE(box->Create("box.bmp", 0, 0, FALSE));
  host.AddChild(box, TRUE);
  CDXMoveWndCtl move;
  move.Init(box, POINT{100, 300}, POINT{500, 300}, 1000, EaseSquare);
  Frame();
  move.Start();
  host.control = &move;
  host.total = 0;
  for (int i = 0; i < 4; ++i) Frame(100);
  const double f = EaseSquare(host.total / 1000.0);
  const int x = 100 + static_cast<int>(f * 400);
  EXPECT_GT(host.total, 0);
  EXPECT_EQ(box->GetX(), x);
  EXPECT_EQ(Pixel(x, 305), 0xFFFF) << "drawn where the frame's update put it";
  EXPECT_EQ(Pixel(x - 1, 305), widgettest::Screen::kBack);
  while (move.IsRunning()) Frame(100);
  Frame();
  EXPECT_EQ(box->GetX(), 500);
  EXPECT_EQ(Pixel(505, 305), 0xFFFF);
  g_DialogList.m_List.clear();
}
