// The registration program's executable, started as the game starts it: when its
// window closes it brings the running game to the front, and a second start asks
// the first copy to the front and ends at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ProgramFolder.h"
#include "joinwell/JoinwellApp.h"
#include "platform/SingleInstance.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

// The folder's name as the program takes it back from the system.
std::string ProgramFolderOf(const testutil::TempDir& dir) { return std::filesystem::canonical(dir.Path()).string(); }

support::ProgramRun RunJoinwell(const testutil::TempDir& dir, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--game", dir.Path(), "--headless"};
  args.insert(args.end(), extra.begin(), extra.end());
  return support::RunBuiltProgram("joinwell", args, support::kHeadlessEnv, dir.Path());
}

TEST(JoinwellProgram, ClosingTheWindowBringsTheRunningGameToTheFront) {
  testutil::TempDir world;
  plat::SingleInstance game;
  ASSERT_EQ(game.Acquire(InstanceName(ProgramFolderOf(world))), plat::SingleInstance::Result::First);
  // The window closes on the terms page after a few frames.
  const support::ProgramRun run = RunJoinwell(world, {"--frames", "3"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(game.RequestsAnswered(), 1);
}

TEST(JoinwellProgram, ASecondStartBringsTheFirstToTheFrontAndEnds) {
  testutil::TempDir world;
  const std::string folder = ProgramFolderOf(world);
  plat::SingleInstance game, first;
  ASSERT_EQ(game.Acquire(InstanceName(folder)), plat::SingleInstance::Result::First);
  ASSERT_EQ(first.Acquire(CJoinwellApp::InstanceName(folder)), plat::SingleInstance::Result::First);
  // Without a frame limit it would run on: it ends only because a copy runs.
  const support::ProgramRun run = RunJoinwell(world, {});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(first.RequestsAnswered(), 1);
  EXPECT_EQ(game.RequestsAnswered(), 0) << "the second copy leaves the game where it is";
}

}  // namespace
