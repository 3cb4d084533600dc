// The stand-ins of screens and services not built yet: unless a test scripts an
// answer they answer as the real screen closed without a choice, and the records
// they keep of their calls stay bounded however long the program runs.
#include <gtest/gtest.h>

#include "engine/CallLog.h"
#include "event/SceneData.h"
#include "event/Switch.h"
#include "ui/StandInScreen.h"

namespace {

class Chooser : public CStandInScreen {
 public:
  Chooser() : CStandInScreen("Chooser", -1) {}
};

class StandIns : public ::testing::Test {
 protected:
  void SetUp() override { ResetStandInScreens(); }
  void TearDown() override { ResetStandInScreens(); }
};

TEST_F(StandIns, AnUnscriptedRunAnswersTheClosedCode) {
  Chooser screen;
  screen.Create(7, nullptr, 0, 0);
  EXPECT_EQ(screen.DoModal(), -1);

  // Scripted codes first, then the closed code again, or the fallback given.
  SetStandInResults("Chooser", {3, 0});
  EXPECT_EQ(screen.DoModal(), 3);
  EXPECT_EQ(screen.DoModal(), 0);
  EXPECT_EQ(screen.DoModal(), -1);
  SetStandInResults("Chooser", {}, 5);
  EXPECT_EQ(screen.DoModal(), 5);
  EXPECT_EQ(StandInScreenLog(), std::vector<std::string>(5, "Chooser 7"));
}

TEST_F(StandIns, TheRecordKeepsTheNewestCalls) {
  Chooser screen;
  screen.Create(0, nullptr, 0, 0);
  for (std::size_t i = 0; i < kMaxCallLog + 5; ++i) screen.DoModal();
  EXPECT_EQ(StandInScreenLog().size(), kMaxCallLog);

  std::vector<int> log;
  for (int i = 0; i < 10; ++i) RecordCall(log, i, 4);
  EXPECT_EQ(log, (std::vector<int>{6, 7, 8, 9}));
}


}  // namespace
