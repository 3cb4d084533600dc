// The plain fuzz runner as the README's commands use it: a starting corpus written
// to a folder named relative to where it is started, and no temporary folders left
// behind by the targets that work in one.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
