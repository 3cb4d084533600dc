// The fuzz runner as the README's commands use it: a starting corpus written to a
// folder named relative to where it is started, no temporary folders left behind by
// the targets that work in one, and a finding minimised by libFuzzer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

TEST(FuzzRunner, CorpusFoldersAreRelativeToTheStartAndNothingIsLeftBehind) {
  // Both targets change into a temporary game folder of their own.
  for (const char* target : {"fuzz_save_slot", "fuzz_package_lookup"}) {
    testutil::TempDir start, temp;
    const support::ProgramRun written =
        support::RunBuiltProgram(target, {"--write-corpus", "corpus/new"}, {"TMPDIR=" + temp.Path()}, start.Path());
    EXPECT_EQ(written.status, 0) << target << ": " << written.errors;
    EXPECT_TRUE(std::filesystem::is_regular_file(start / "corpus/new/seed0")) << target;
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path())) << target;
  }
}

// A GIF of a 1024 x 1024 screen whose one frame covers it: the face picture decodes
// the frame, 4 MiB, past an allocation limit of 2 MiB. The bytes after its trailer
// are never read: the least a minimisation takes away.
std::string PlantedFinding() {
  const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x04, 0x00, 0x04, 0x80, 0, 0, 255, 0, 0, 0, 0, 255,
                               0x21, 0xF9, 4, 0, 10, 0, 0, 0,                  // graphic control
                               0x2C, 0, 0, 0, 0, 0x00, 0x04, 0x00, 0x04, 0,  // image at 0,0, 1024 x 1024
                               2, 2, 0x4C, 0x01, 0, 0x3B};
  return std::string(std::begin(gif), std::end(gif)) + "trailing";
}

// libFuzzer minimises a finding by running the program again with its own flags
// alone, without "--libfuzzer": those runs reach libFuzzer, through a target's link
// and through the program named with the target, and leave a smaller input.
TEST(FuzzRunner, LibFuzzerMinimisesAFinding) {
  const std::string planted = PlantedFinding();
  const std::vector<std::vector<std::string>> programs = {{"fuzz_gif_picture"}, {"zr5-fuzz", "gif_picture"}};
  for (const std::vector<std::string>& program : programs) {
    testutil::TempDir dir;
    dir.Write("finding", planted);
    std::vector<std::string> args(program.begin() + 1, program.end());
    args.insert(args.end(), {"-minimize_crash=1", "-runs=200", "-seed=1", "-malloc_limit_mb=2",
                             "-exact_artifact_path=smaller", "finding"});
    // The findings' stack traces are not looked up: the runs take a third of the time.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string noSymbols = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":symbolize=0";
    const support::ProgramRun run = support::RunBuiltProgram(program[0], args, {noSymbols}, dir.Path());
    if (run.errors.find("built without libFuzzer") != std::string::npos)
      GTEST_SKIP() << "the fuzz targets are not linked with libFuzzer (clang and its fuzzer runtime)";
    EXPECT_EQ(run.status, 0) << program[0] << ": " << run.errors;
    const std::string smaller = dir.Read("smaller");
    EXPECT_FALSE(smaller.empty()) << program[0] << ": " << run.errors;
    EXPECT_LT(smaller.size(), planted.size()) << program[0];
  }
}

}  // namespace
