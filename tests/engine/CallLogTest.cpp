// The records the game keeps for the tests stay bounded however long it runs: the
// newest entries are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CallLog.h"

TEST(CallLog, TheRecordKeepsTheNewestCalls) {
  std::vector<int> log;
  for (int i = 0; i < 10; ++i) RecordCall(log, i, 4);
  EXPECT_EQ(log, (std::vector<int>{6, 7, 8, 9}));
  std::vector<std::string> full;
  for (std::size_t i = 0; i < kMaxCallLog + 5; ++i) RecordCall(full, std::to_string(i));
  ASSERT_EQ(full.size(), kMaxCallLog);
  EXPECT_EQ(full.front(), "5");
  std::vector<int> none;
  RecordCall(none, 1, 0);
  EXPECT_TRUE(none.empty());
}
