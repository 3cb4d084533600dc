// The game's peak memory, headless on the test world: the largest resident size
// of a process that runs the real program on the title, of one that plays on to
// the board and throws the die onto a quiet square, and of one that plays through
// an event on the board (the fair's story: the mother's talk and question in the
// shop walk, then the clothes choice that the next square's event opens). Each run is a fresh process of its own (this
// program started again with --run), so that it counts what a start of the game
// counts (the libraries' loading among it) and never another run's memory; the
// world is written by a forked child. "peak_MB" is the process's largest resident
// size; on the board, quiet or after the event, "budget_share" is that over its
// bar of 70 MB. One iteration
// each: a run takes a few seconds of real time.
//
// `bench_memory --run title|board|event DIR` runs one of the three in this process on the
// game folder DIR (what the benchmark starts, and what a heap profiler can watch).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/BasicApp.h"
#include "app/FirstUI.h"
#include "app/MainProc.h"
#include "data/MainNpcData.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "fixtures/TestWorld.h"
#include "games/event/SellectClothes.h"
#include "platform/Presenter.h"
#include "platform/Rand.h"
#include "platform/headless/HeadlessPresenter.h"
#include "support/ScriptedPlayer.h"
#include "support/TempDir.h"
#include "support/WorldRun.h"

namespace {

constexpr double kBoardBarMB = 70;
constexpr int kTitleFrames = 200;       // frames the title runs
constexpr int kFramesAfterThrow = 300;  // frames the board runs once the piece stood still again
constexpr int kFairAttractionClothes = 2;  // the mother's choice that the event run makes

// The largest resident size in MB of a child that ran `run`, or -1 when it did not
// end with status 0.
double PeakOfChild(const std::function<int()>& run) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(run());
  int status = 0;
  rusage use{};
  if (pid < 0 || wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(use.ru_maxrss) / 1024.0;
}

// The largest resident size of this program started again as `--run what world`.
double PeakOfRun(const char* what, const std::string& world) {
  return PeakOfChild([what, &world] {
    execl("/proc/self/exe", "bench_memory", "--run", what, world.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
}

// The test world, written once by a child process.
const testutil::TempDir& World() {
  static const testutil::TempDir world;
  static const bool written = PeakOfChild([] {
    fixtures::WriteTestWorld(world.Path());
    return 0;
  }) >= 0;
  if (!written) std::fputs("memory: the test world could not be written\n", stderr);
  return world;
}

CBasicApp::Options HeadlessOn(const std::string& world, long frames) {
  CBasicApp::Options o;
  o.gameDir = world;
  o.headless = true;
  o.frames = frames;
  return o;
}

// The program on the title for a number of frames, as `zr5 --headless --frames N`.
int TitleRun(const std::string& world) {
  plat::ForceHeadless(true);
  CBasicApp app;
  app.SetOptions(HeadlessOn(world, kTitleFrames));
  return app.Run();
}

// The program from the title through a new game to the board, a throw of the die
// and the frames after it; status 1 when a step was not reached.
int BoardRun(const std::string& world) {
  plat::ForceHeadless(true);
  CBasicApp app;
  app.SetOptions(HeadlessOn(world, -1));
  if (!app.InitInstance()) return 1;
  auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD->GetPresenter());
  if (!screen) return 1;
  support::ScriptedPlayer p;
  // Real time runs here: the new game's video takes its second whatever the frames.
  p.SetPatience(100000, false);
  screen->SetPumpHook([&p] { p.Run(); });
  support::CloseEnteredScreens(p);
  support::ClosePopups(p, [](C_BaseWnd*) { return false; });
  p.Then("the title", [] { return support::Top<C_First_UI>() != nullptr; }, [&p] { p.Key(support::kScanF2); });
  p.Then("the board", support::BoardWaits, [&p] {
    plat::srand(support::ThrowSeed(2));
    p.Click(support::DieButtonMiddle());
  });
  p.Then("turn 1", [] { return support::BoardWaits() && g_MainNpc.m_nBout == 1; });
  auto frames = std::make_shared<int>(0);
  p.Then("the frames after the throw", [frames] { return ++*frames > kFramesAfterThrow; });
  app.RunMessageLoop();
  app.ExitInstance();
  if (!p.WaitedInVain().empty()) std::fprintf(stderr, "memory: the run stopped at: %s\n", p.WaitedInVain().c_str());
  return p.Finished() && p.WaitedInVain().empty() ? 0 : 1;
}

// The program from the title through a new game to the board and the fair's
// story: a throw onto the shop walk, the mother's talk and question there, then a
// throw whose square's event opens the clothes choice, the choice made and the
// frames back on the board after it; status 1 when a step was not reached. The
// draws are seeded as in the story's end-to-end run: every frame before the board,
// and on the board while it waits, so that each throw shows its count.
int EventRun(const std::string& world) {
  plat::ForceHeadless(true);
  CBasicApp app;
  app.SetOptions(HeadlessOn(world, -1));
  if (!app.InitInstance()) return 1;
  auto* screen = dynamic_cast<plat::HeadlessPresenter*>(g_lpDD->GetPresenter());
  if (!screen) return 1;
  support::ScriptedPlayer p;
  p.SetPatience(100000, false);
  unsigned throwSeed = 0;
  screen->SetPumpHook([&p, &throwSeed] {
    if (!g_pMainProc)
      plat::srand(1);
    else if (throwSeed && support::BoardWaits())
      plat::srand(throwSeed);
    p.Run();
  });
  const auto throwDie = [&p, &throwSeed](int count) {
    throwSeed = support::ThrowSeed(count);
    plat::srand(throwSeed);
    p.Click(support::DieButtonMiddle());
  };
  support::FairStoryRules(p, [](C_BaseWnd* top) { return dynamic_cast<CSellectClothes*>(top) != nullptr; });
  p.Then("the title", [] { return support::Top<C_First_UI>() != nullptr; }, [&p] { p.Key(support::kScanF2); });
  support::ChooseAtTheFair(p, kFairAttractionClothes, throwDie, [&throwDie] { throwDie(2); });
  support::MakeTheClothesChoice(p);
  p.Then("the board after the event", [] { return support::BoardWaits() && g_MainNpc.m_nBout == 2; });
  auto frames = std::make_shared<int>(0);
  p.Then("the frames after the event", [frames] { return ++*frames > kFramesAfterThrow; });
  app.RunMessageLoop();
  app.ExitInstance();
  if (!p.WaitedInVain().empty()) std::fprintf(stderr, "memory: the run stopped at: %s\n", p.WaitedInVain().c_str());
  return p.Finished() && p.WaitedInVain().empty() ? 0 : 1;
}

void Report(benchmark::State& state, double peakMB) {
  if (peakMB < 0) state.SkipWithError("the run failed");
  state.counters["peak_MB"] = peakMB;
}

void BM_TitlePeak(benchmark::State& state) {
  const std::string world = World().Path();
  double peak = -1;
  for (auto _ : state) peak = PeakOfRun("title", world);
  Report(state, peak);
}
BENCHMARK(BM_TitlePeak)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BoardPeak(benchmark::State& state) {
  const std::string world = World().Path();
  double peak = -1;
  for (auto _ : state) peak = PeakOfRun("board", world);
  Report(state, peak);
  state.counters["budget_share"] = peak / kBoardBarMB;
}
BENCHMARK(BM_BoardPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EventPeak(benchmark::State& state) {
  const std::string world = World().Path();
  double peak = -1;
  for (auto _ : state) peak = PeakOfRun("event", world);
  Report(state, peak);
  state.counters["budget_share"] = peak / kBoardBarMB;
}
BENCHMARK(BM_EventPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--run") == 0) {
    if (std::strcmp(argv[2], "title") == 0) return TitleRun(argv[3]);
    if (std::strcmp(argv[2], "board") == 0) return BoardRun(argv[3]);
    if (std::strcmp(argv[2], "event") == 0) return EventRun(argv[3]);
    std::fputs("usage: bench_memory [--run title|board|event DIR] [benchmark options]\n", stderr);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
