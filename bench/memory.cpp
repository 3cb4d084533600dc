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
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "BoardRun.h"
#include "app/MainProc.h"
#include "games/event/SellectClothes.h"

namespace {

constexpr double kBoardBarMB = 70;
constexpr int kTitleFrames = 200;       // frames the title runs
constexpr int kFramesAfterThrow = 300;  // frames the board runs once the piece stood still again
constexpr int kFairAttractionClothes = 2;  // the mother's choice that the event run makes

// The largest resident size in MB of a child that ran `run`, or -1 when it did not
// end with status 0.
double PeakOfChild(const std::function<int()>& run) {
  rusage use{};
  return benchrun::RunInChild(run, &use) ? static_cast<double>(use.ru_maxrss) / 1024.0 : -1;
}

// The largest resident size of this program started again as `--run what world`.
double PeakOfRun(const char* what, const std::string& world) {
  return PeakOfChild([what, &world] {
    execl("/proc/self/exe", "bench_memory", "--run", what, world.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
}

// The program on the title for a number of frames, as `zr5 --headless --frames N`.
int TitleRun(const std::string& world) {
  plat::ForceHeadless(true);
  CBasicApp app;
  app.SetOptions(benchrun::HeadlessOn(world, kTitleFrames));
  return app.Run();
}

// The program from the title through a new game to the board, a throw of the die
// and the frames after it; status 1 when a step was not reached.
int BoardRun(const std::string& world) {
  CBasicApp app;
  plat::HeadlessPresenter* screen = benchrun::StartHeadless(app, world);
  if (!screen) return 1;
  support::ScriptedPlayer p;
  screen->SetPumpHook([&p] { p.Run(); });
  benchrun::PlayToTurnOne(p);
  auto frames = std::make_shared<int>(0);
  p.Then("the frames after the throw", [frames] { return ++*frames > kFramesAfterThrow; });
  return benchrun::RunToTheEnd(app, p);
}

// The program from the title through a new game to the board and the fair's
// story: a throw onto the shop walk, the mother's talk and question there, then a
// throw whose square's event opens the clothes choice, the choice made and the
// frames back on the board after it; status 1 when a step was not reached. The
// draws are seeded as in the story's end-to-end run: every frame before the board,
// and on the board while it waits, so that each throw shows its count.
int EventRun(const std::string& world) {
  CBasicApp app;
  plat::HeadlessPresenter* screen = benchrun::StartHeadless(app, world);
  if (!screen) return 1;
  support::ScriptedPlayer p;
  p.SetPatience(100000, false);  // real time runs here, as on the way to the board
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
  return benchrun::RunToTheEnd(app, p);
}

// The peak of one run; the board's runs, quiet or after the event, also over their bar.
void BM_Peak(benchmark::State& state, const char* what, bool onTheBoard) {
  const std::string world = benchrun::World().Path();
  double peak = -1;
  for (auto _ : state) peak = PeakOfRun(what, world);
  if (peak < 0) state.SkipWithError("the run failed");
  state.counters["peak_MB"] = peak;
  if (onTheBoard) state.counters["budget_share"] = peak / kBoardBarMB;
}
BENCHMARK_CAPTURE(BM_Peak, Title, "title", false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peak, Board, "board", true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peak, Event, "event", true)->Iterations(1)->Unit(benchmark::kMillisecond);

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
