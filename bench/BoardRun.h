// Runs of the real program headless on the test world, for the benchmarks that
// measure it as a player runs it: the world written once by a forked child, each
// run a child process of its own (so that it counts what a start of the game
// counts and never another run's memory or state), and the scripted way from the
// title through a new game to the board and a throw of the die.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/BasicApp.h"
#include "app/FirstUI.h"
#include "data/MainNpcData.h"
#include "engine/DirectDraw.h"
#include "fixtures/TestWorld.h"
#include "platform/Presenter.h"
#include "platform/Rand.h"
#include "platform/headless/HeadlessPresenter.h"
#include "support/ScriptedPlayer.h"
#include "support/TempDir.h"
#include "support/WorldRun.h"

namespace benchrun {

// Runs `run` in a forked child; true when it ended with status 0, with its
// resource use.
inline bool RunInChild(const std::function<int()>& run, rusage* use = nullptr) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(run());
  int status = 0;
  rusage u{};
  if (pid < 0 || wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  if (use) *use = u;
  return true;
}

// The test world, written once by a child process.
inline const testutil::TempDir& World() {
  static const testutil::TempDir world;
  static const bool written = RunInChild([] {
    fixtures::WriteTestWorld(world.Path());
    return 0;
  });
  if (!written) std::fputs("bench: the test world could not be written\n", stderr);
  return world;
}

// The program's options for a headless run on the world; frames -1 runs until
// the window closes.
inline CBasicApp::Options HeadlessOn(const std::string& world, long frames) {
  CBasicApp::Options o;
  o.gameDir = world;
  o.headless = true;
  o.frames = frames;
  return o;
}

// The program started headless on the world, until the window closes: its
// headless screen, or null when it did not start.
inline plat::HeadlessPresenter* StartHeadless(CBasicApp& app, const std::string& world) {
  plat::ForceHeadless(true);
  app.SetOptions(HeadlessOn(world, -1));
  if (!app.InitInstance()) return nullptr;
  return dynamic_cast<plat::HeadlessPresenter*>(g_lpDD->GetPresenter());
}

// Runs the program until the player's steps are done and ends it; status 0 when
// every step was reached, else 1 (and the step that was not is told).
inline int RunToTheEnd(CBasicApp& app, const support::ScriptedPlayer& p) {
  app.RunMessageLoop();
  app.ExitInstance();
  if (!p.WaitedInVain().empty()) std::fprintf(stderr, "bench: the run stopped at: %s\n", p.WaitedInVain().c_str());
  return p.Finished() && p.WaitedInVain().empty() ? 0 : 1;
}

// The player's steps from the title to the board and a throw of the die that
// shows 2, until the piece stands on its square of turn 1.
inline void PlayToTurnOne(support::ScriptedPlayer& p) {
  // Real time runs here: the new game's video takes its second whatever the frames.
  p.SetPatience(100000, false);
  support::CloseEnteredScreens(p);
  support::ClosePopups(p, [](C_BaseWnd*) { return false; });
  p.Then("the title", [] { return support::Top<C_First_UI>() != nullptr; }, [&p] { p.Key(support::kScanF2); });
  p.Then("the board", support::BoardWaits, [&p] {
    plat::srand(support::ThrowSeed(2));
    p.Click(support::DieButtonMiddle());
  });
  p.Then("turn 1", [] { return support::BoardWaits() && g_MainNpc.m_nBout == 1; });
}

}  // namespace benchrun
