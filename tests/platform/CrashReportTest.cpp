// The crash report: a real fault in a child process writes "exception.txt" (the
// fault, the registers and the stack) in place of an earlier one, sends it to the
// error output and ends with -1; a stack too long for 64 KB stops at the last
// whole line that fits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/CrashReport.h"
#include "support/TempDir.h"

namespace {

// Runs `crash` in a child process with the handler installed for `dir`; the
// child's error output goes to "stderr.txt" there. Returns the wait status.
int RunChild(const testutil::TempDir& dir, const std::function<void()>& crash) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, STDERR_FILENO);
    if (!plat::InstallCrashHandler(dir.Path())) _exit(3);
    crash();
    _exit(4);  // the fault did not happen
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

void WriteToReadOnlyMemory() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

TEST(CrashReport, AFaultWritesTheReportAndEndsWithMinusOne) {
  testutil::TempDir dir;
  dir.Write("exception.txt", std::string(100000, 'o'));  // an earlier crash's report
  const int status = RunChild(dir, WriteToReadOnlyMemory);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);

  const std::string report = dir.Read("exception.txt");
  EXPECT_EQ(report.rfind("Exception:\r\nSIGSEGV (access violation): access to the address not allowed, address 0x", 0),
            0u)
      << report;
  const std::size_t registers = report.find("\r\nRegister:\r\n");
  const std::size_t stack = report.find("\r\nStack:\r\n#0 0x");
  ASSERT_NE(registers, std::string::npos);
  ASSERT_NE(stack, std::string::npos);
  EXPECT_LT(registers, stack);
#if defined(__x86_64__)
  EXPECT_NE(report.find("RIP=0x", registers), std::string::npos);
#endif
  EXPECT_NE(report.find("test_platform+0x", stack), std::string::npos) << "frames name their module";
  EXPECT_LT(report.size(), 65536u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  EXPECT_EQ(report.find('o'), report.find("on")) << "nothing of the earlier report is left";
  EXPECT_FALSE(std::filesystem::exists(dir / ".exception.txt.new"));
  EXPECT_EQ(dir.Read("stderr.txt"), report + "\r\n");
}

TEST(CrashReport, AnAbortIsReportedToo) {
  testutil::TempDir dir;
  const int status = RunChild(dir, [] { std::abort(); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(dir.Read("exception.txt").rfind("Exception:\r\nSIGABRT (abort)", 0), 0u);
}

TEST(CrashReport, AStackBeyond64KBStopsAtTheLastWholeLine) {
  std::vector<void*> frames(20000);
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = reinterpret_cast<void*>(0x1000 + 16 * i);
  static plat::CrashReportText report;  // 64 KB: not on the stack
  plat::BuildCrashReport(report, 11, nullptr, nullptr, frames.data(), static_cast<int>(frames.size()));
  const std::string text(report.Text(), report.Size());
  EXPECT_EQ(text.rfind("Exception:\r\nSIGSEGV (access violation)\r\nRegister:\r\n(none)\r\nStack:\r\n#0 0x", 0), 0u)
      << text.substr(0, 200);
  EXPECT_LE(text.size(), 65535u) << "the terminating zero counts";
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::size_t lastLine = text.rfind("\r\n#") + 2;
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '#'));
  const std::string next = "#" + std::to_string(lines) + text.substr(text.find(' ', lastLine));
  EXPECT_LT(lines, frames.size());
  EXPECT_GT(text.size() + next.size() + 2 + 1, 65536u) << "the next line would not have fit";

  std::vector<void*> few(frames.begin(), frames.begin() + 3);
  plat::BuildCrashReport(report, 11, nullptr, nullptr, few.data(), 3);
  EXPECT_EQ(std::string(report.Text(), report.Size()).substr(report.Size() - 27),
            "\r\n#2 0x0000000000001020 ?\r\n");
}

}  // namespace
