#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "battle/screen/ServerDat.h"
#include "platform/Profile.h"
#include "support/ServerDatWriter.h"
#include "support/TempDir.h"

namespace {

// Sets the file's modification time that far in the past: a file the game finds
// has not changed for a while.
void AgeFile(const std::string& path, std::chrono::seconds age) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

// The battle asks for its settings on every record and timer tick: the file is read
// from disk once, and again only when it has changed.
TEST(ServerDatReads, ABattlesTicksReadTheFileOnceUntilItChanges) {
  testutil::TempDir dir;
  const std::string path = dir.Path() + "/Server.dat";
  support::ServerDatScope settings(path, {.autoAttack = 1, .showResultInfo = 0, .autoSelectCard = 1});
  AgeFile(path, std::chrono::hours(1));

  const unsigned long before = plat::ProfileDiskReads();
  for (int tick = 0; tick < 200; ++tick) {
    ASSERT_EQ(GetServerDatInt("FIGHT", "AutoAttack", 0), 1);
    ASSERT_EQ(GetServerDatInt("Fight", "AutoSelectCard", 0), 1);
    ASSERT_EQ(GetServerDatInt("FIGHT", "ShowResultInfo", 1), 0);
  }
  EXPECT_EQ(plat::ProfileDiskReads() - before, 1u);

  // Changed in place to the same size, its time set back again (to another time):
  // the change is seen at once and read once.
  settings.Rewrite({.autoAttack = 0, .showResultInfo = 0, .autoSelectCard = 1});
  AgeFile(path, std::chrono::hours(2));
  for (int tick = 0; tick < 50; ++tick) ASSERT_EQ(GetServerDatInt("FIGHT", "AutoAttack", 1), 0);
  EXPECT_EQ(plat::ProfileDiskReads() - before, 2u);

  // Gone: the defaults.
  std::filesystem::remove(path);
  EXPECT_EQ(GetServerDatInt("FIGHT", "AutoAttack", 7), 7);
}

}  // namespace
