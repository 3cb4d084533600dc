// An idle board, headless, in the real program on the test world: after a throw
// of the die the piece stands, the mouse rests on the die button and the board runs
// on. Each run is a child process of its own; it measures kIdleFrames frames:
//   frame_cpu_us   the main thread's processor time a frame (update, draw, present);
//   presented_px   the pixels presented a frame (the presenter compares them with
//                  the screen and copies what differs, so its cost follows them);
//   present_us     what presenting those frames' rectangles costs a frame, timed
//                  again here on a still picture through the headless presenter
//                  (an idle frame changes nothing, so this is the whole of it).
// "former_*" are the same run with the board's hidden job tip marking its place on
// every frame, as it did while it marked itself on each hide: the dirty rectangle
// then reached from the tip at the top left to the cursor, and each idle frame
// redrew and presented most of the screen. "present_ratio" and "frame_ratio" are
// the former's figures over today's. Goal: present_ratio at least 5.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "BoardRun.h"
#include "app/MainProc.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/InputSeam.h"
#include "platform/Presenter.h"
#include "platform/Surface.h"
#include "platform/headless/HeadlessPresenter.h"

namespace {

constexpr int kSettleFrames = 60;  // after the piece stood still, before measuring
constexpr int kIdleFrames = 600;
// Where the board's hidden job tip lies on the test world's board (its text box at
// the top left, where the tip was made).
constexpr RECT kFormerTipPlace{0, 0, 34, 17};

// What an idle run measured, a frame: the main thread's processor time, the pixels
// presented and what presenting them costs.
struct IdleRun {
  double cpuUs = 0, presentedPx = 0, presentUs = 0;
};

std::int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

double PixelsPerFrame(const std::vector<RECT>& shown) {
  double px = 0;
  for (const RECT& r : shown) px += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
  return px / kIdleFrames;
}

// The presents of a run once more, on a still picture: microseconds a frame.
double PresentUsPerFrame(const std::vector<RECT>& shown) {
  plat::Surface back(800, 600);
  for (int r = 0; r < 600; ++r)
    for (int c = 0; c < 800; ++c) back.Row(r)[c] = static_cast<std::uint16_t>(r * 13 + c * 7);
  auto screen = plat::MakeHeadlessPresenter();
  screen->Open(800, 600, false);
  const RECT whole{0, 0, 800, 600};
  screen->Present(back, whole, whole);
  constexpr int kRounds = 20;
  const auto t0 = std::chrono::steady_clock::now();
  for (int round = 0; round < kRounds; ++round)
    for (const RECT& r : shown) benchmark::DoNotOptimize(screen->Present(back, r, r));
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  return us / kRounds / kIdleFrames;
}

// In the child: the board to turn 1, then the idle frames; what they measured goes
// to the pipe.
int IdleBoard(const std::string& world, bool former, int out) {
  CBasicApp app;
  plat::HeadlessPresenter* screen = benchrun::StartHeadless(app, world);
  if (!screen) return 1;
  support::ScriptedPlayer p;
  screen->SetPumpHook([&p, former] {
    if (former && support::Top<CMainProc>()) AddDirtyRect(&kFormerTipPlace);
    p.Run();
  });
  benchrun::PlayToTurnOne(p);
  // The mouse rests where the throw was clicked (moved there again until the board's
  // cursor stands there: the run's real time decides what else moved it meanwhile).
  p.Then("the mouse on the die", [&p] {
    const POINT die = support::DieButtonMiddle(), at = g_pInputSeam->GetCursorPos();
    if (at.x == die.x && at.y == die.y) return true;
    p.Move(die);
    return false;
  });
  int frames = 0;
  std::int64_t start = 0, cpuNs = 0;
  std::vector<RECT> shown;
  p.Then("settled", [&frames] { return ++frames > kSettleFrames; }, [&] {
    screen->ClearShownRects();
    start = ThreadCpuNs();
    frames = 0;
  });
  p.Then("the idle frames", [&frames] { return ++frames > kIdleFrames; }, [&] {
    cpuNs = ThreadCpuNs() - start;
    shown = screen->ShownRects();
  });
  if (benchrun::RunToTheEnd(app, p) != 0) return 1;
  const IdleRun run{1e-3 * static_cast<double>(cpuNs) / kIdleFrames, PixelsPerFrame(shown), PresentUsPerFrame(shown)};
  return write(out, &run, sizeof run) == sizeof run ? 0 : 1;
}

// One idle run in a child process; false when it failed. The child's few bytes fit
// in the pipe, so they are read after it ended.
bool RunIdleBoard(bool former, IdleRun& run) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const std::string world = benchrun::World().Path();
  const bool ran = benchrun::RunInChild([&] {
    close(fds[0]);
    return IdleBoard(world, former, fds[1]);
  });
  close(fds[1]);
  const bool ok = ran && read(fds[0], &run, sizeof run) == sizeof run;
  close(fds[0]);
  return ok;
}

void BM_IdleBoardFrame(benchmark::State& state) {
  IdleRun now, former;
  for (auto _ : state) {
    if (!RunIdleBoard(false, now) || !RunIdleBoard(true, former)) {
      state.SkipWithError("a run failed");
      return;
    }
  }
  state.counters["frame_cpu_us"] = now.cpuUs;
  state.counters["former_frame_cpu_us"] = former.cpuUs;
  state.counters["presented_px"] = now.presentedPx;
  state.counters["former_presented_px"] = former.presentedPx;
  state.counters["present_us"] = now.presentUs;
  state.counters["former_present_us"] = former.presentUs;
  state.counters["present_ratio"] = former.presentUs / now.presentUs;
  state.counters["frame_ratio"] = former.cpuUs / now.cpuUs;
}
BENCHMARK(BM_IdleBoardFrame)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
