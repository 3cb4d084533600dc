// The event log: a header with the time of each run's first event line, the
// lines as given, earlier runs kept, and nothing for a run without events.
#include <gtest/gtest.h>

#include "data/EventLog.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

class EventLog : public ::testing::Test {
 protected:
  EventLog() : m_cwd(m_dir.Path()) {}
  ~EventLog() override {
    CloseEventLog();
    plat::SetFixedTime(0);
  }
  testutil::TempDir m_dir;
  testutil::ScopedCwd m_cwd;
};

TEST_F(EventLog, EachRunOpensItsBlockAtItsFirstEvent) {
  m_dir.Write("EventLog.txt", "earlier\r\n");
  plat::SetFixedTime(CTime(2004, 3, 7, 9, 5, 0).GetTime());
  WriteEventLog("first event");
  WriteEventLog("two\r\nlines");
  CloseEventLog();  // the run ends

  CloseEventLog();  // a run in which no event fired adds nothing

  plat::SetFixedTime(CTime(2004, 3, 7, 21, 40, 0).GetTime());
  WriteEventLog("next run");
  EXPECT_EQ(m_dir.Read("EventLog.txt"),
            "earlier\r\n"
            "------------------------09:05, 03.07, 2004\r\n"
            "first event\r\n"
            "two\r\nlines\r\n"
            "------------------------21:40, 03.07, 2004\r\n"
            "next run\r\n");
}

TEST_F(EventLog, ALogThatCannotBeOpenedSwallowsTheLines) {
  std::filesystem::create_directory(m_dir / "EventLog.txt");  // a folder where the file would be
  WriteEventLog("lost");
  WriteEventLog("lost too");
  EXPECT_TRUE(std::filesystem::is_directory(m_dir / "EventLog.txt"));
}

}  // namespace
