/*
 * Checks the run log through the bytes that reach the disk: opening, writing whole and partial
 * lines, failures, and writes from several threads at once. Most cases use a log object of their
 * own in a scratch folder and read the file back after writing. One case opens the global
 * g_RunLogFile instead, because DXTrace and the platform layer write to that one. The error text
 * tables behind DXTrace are checked last, without a file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/RunLog.h"
#include "platform/System.h"
#include "support/TempDir.h"

namespace {

class RunLog : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return (m_dir / name).string(); }
  // Reads in binary so that the \r\n line ends are compared byte for byte. A file that is missing
  // also reads as an empty string.
  std::string Contents(const char* name) const {
    std::ifstream in(m_dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  testutil::TempDir m_tmp;
  // Built from m_tmp, so it has to be declared after it.
  std::filesystem::path m_dir{m_tmp.Path()};
};

TEST_F(RunLog, WritesNothingBeforeOpen) {
  C_RunLogFile log;
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.Write("lost", TRUE));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "RunLog.txt"));
}

TEST_F(RunLog, OpeningEmptiesTheRunLogButKeepsTheEventLog) {
  std::ofstream(m_dir / "RunLog.txt") << "old run\r\n";
  std::ofstream(m_dir / "EventLog.txt") << "old events\r\n";
  C_RunLogFile run, events;
  // The second argument decides what happens to old content: TRUE empties the file at once, FALSE
  // appends to it.
  ASSERT_TRUE(run.Open(PathOf("RunLog.txt").c_str(), TRUE));
  ASSERT_TRUE(events.Open(PathOf("EventLog.txt").c_str(), FALSE));
  EXPECT_EQ(Contents("RunLog.txt"), "");
  EXPECT_TRUE(run.Write("first", TRUE));
  // FALSE leaves the line end off, so the next write continues the same line.
  EXPECT_TRUE(run.Write("part", FALSE));
  EXPECT_TRUE(run.Write(" whole", TRUE));
  EXPECT_TRUE(events.Write("new events", TRUE));
  EXPECT_EQ(Contents("RunLog.txt"), "first\r\npart whole\r\n");
  EXPECT_EQ(Contents("EventLog.txt"), "old events\r\nnew events\r\n");
}

TEST_F(RunLog, ALogThatCannotBeCreatedStaysClosed) {
  C_RunLogFile log;
  EXPECT_FALSE(log.Open(PathOf("missing\\RunLog.txt").c_str(), TRUE));
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.Write("lost", TRUE));
}

TEST_F(RunLog, ALineWhoseFileIsGoneIsLost) {
  C_RunLogFile log;
  ASSERT_TRUE(log.Open(PathOf("RunLog.txt").c_str(), TRUE));
  std::filesystem::remove(m_dir / "RunLog.txt");
  EXPECT_FALSE(log.Write("lost", TRUE));
  // IsOpen still reports the earlier successful Open, so only the result of Write tells that the
  // line was lost.
  EXPECT_TRUE(log.IsOpen());
}

// Between lines the process holds no handle on the log: each line opens and closes it.
TEST_F(RunLog, TheFileIsNotHeldOpenBetweenLines) {
  C_RunLogFile log;
  ASSERT_TRUE(log.Open(PathOf("RunLog.txt").c_str(), TRUE));
  ASSERT_TRUE(log.Write("one", TRUE));
  // The links in /proc/self/fd give resolved paths, so the log's path is resolved too before
  // comparing.
  const std::filesystem::path file = std::filesystem::canonical(m_dir / "RunLog.txt");
  std::vector<std::string> holders;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    // With an error code, a descriptor that can't be read is skipped instead of throwing.
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
    if (!ec && target == file) holders.push_back(fd.path().string());
  }
  // The message is evaluated only on failure, when holders has a first element.
  EXPECT_TRUE(holders.empty()) << holders.front();
  EXPECT_EQ(Contents("RunLog.txt"), "one\r\n");
}

TEST_F(RunLog, ThreadsWriteWholeLines) {
  C_RunLogFile log;
  ASSERT_TRUE(log.Open(PathOf("RunLog.txt").c_str(), TRUE));
  constexpr int kThreads = 4, kLines = 50;
  // Each thread repeats its own letter 200 times, so a line mixed from two threads can't equal any
  // expected line.
  auto lineOf = [](int t) { return "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t)); };
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&log, &lineOf, t] {
      const std::string line = lineOf(t);
      for (int i = 0; i < kLines; ++i) EXPECT_TRUE(log.Write(line.c_str(), TRUE));
    });
  }
  for (auto& w : writers) w.join();

  std::vector<int> count(kThreads, 0);
  std::istringstream in(Contents("RunLog.txt"));
  // Splitting at \n leaves the \r of each line end in place; it is checked and then removed.
  for (std::string line; std::getline(in, line, '\n');) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    // "thread " is 7 characters long, so the thread's digit is at index 7; a shorter line gives -1
    // and fails the next check.
    const int t = line.size() > 7 ? line[7] - '0' : -1;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    ASSERT_EQ(line, lineOf(t));
    ++count[t];
  }
  EXPECT_EQ(count, std::vector<int>(kThreads, kLines));
}

TEST_F(RunLog, DXTraceAndThePlatformLayerWriteToIt) {
  ASSERT_TRUE(g_RunLogFile.Open(PathOf("RunLog.txt").c_str(), TRUE));
  std::vector<std::string> debug;
  // The sink refers to the local vector, so it is removed below before the vector goes away.
  plat::SetDebugOutputSink([&debug](const std::string& text) { debug.push_back(text); });
  EXPECT_TRUE(DXTrace("UpdateFrontBuf", static_cast<HRESULT>(0x887601C2)));
  EXPECT_TRUE(DXTrace("CreateSurface", static_cast<HRESULT>(0x12345678)));
  plat::RunLogLine("from the platform layer");
  WriteRunLogLine("done");
  plat::SetDebugOutputSink(nullptr);

  const std::string gone =
      "!!!Access to this surface is being refused because the surface memory is gone. The DirectDrawSurface "
      "object representing this surface should have Restore called on it in module UpdateFrontBuf\n";
  const std::string unknown = "!!!Unrecognized error value in module CreateSurface\n";
  // The traced texts already end in \n and the log adds its own \r\n, so \n\r\n follows each; the
  // debug output gets the text without that addition.
  EXPECT_EQ(Contents("RunLog.txt"), gone + "\r\n" + unknown + "\r\nfrom the platform layer\r\ndone\r\n");
  EXPECT_EQ(debug, (std::vector<std::string>{gone, unknown}));
}

// Two different codes may share one text, as the two out-of-memory cases do, and each table has
// its own fallback for unknown codes.
TEST(ErrorTexts, TablesAndTheirFallbacks) {
  struct Case {
    const char* got;
    const char* want;
  };
  const Case cases[] = {
      {DDErrorText(0), "!!!No error"},
      {DDErrorText(static_cast<HRESULT>(0x8007000E)),
       "!!!DirectDraw does not have enough memory to perform the operation"},
      {DDErrorText(static_cast<HRESULT>(0x8876017C)),
       "!!!DirectDraw does not have enough memory to perform the operation"},
      {DDErrorText(static_cast<HRESULT>(0x88760248)),
       "!!!Surface was not locked.  An attempt to unlock a surface that was not locked at all, or by this "
       "process, has been attempted"},
      {DDErrorText(static_cast<HRESULT>(0x8876024D)), "!!!The surface being used is not a palette-based surface"},
      {DDErrorText(static_cast<HRESULT>(0x8876024E)), "!!!Unrecognized error value"},
      {DIErrorText(0), "The operation completed successfully. This value is equal to the S_OK standard COM "
                       "return value. "},
      {DIErrorText(static_cast<HRESULT>(0x80040209)), "Unknown error!"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.want);
}

}  // namespace
