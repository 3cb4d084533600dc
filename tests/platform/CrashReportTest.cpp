// The crash report: a real fault in a child process writes "exception.txt" (the
// fault, the registers and the stack) in place of an earlier one, sends it to the
// error output and ends with -1; a stack too long for 64 KB stops at the last
// whole line that fits. The handler, as built, calls nothing that can wait on a lock
// or take memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/CrashReport.h"
#include "platform/CrashReportCalls.h"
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

#if defined(__x86_64__)
// The fault handler as built (in this program, with this build's sanitizers), and
// every function of ours it reaches, call only what can neither wait on a lock nor
// take memory: the system calls it makes, the unwinder, the string copies. Not the
// address sanitizer's clean-up before a call that does not return, nor the checks'
// reports, nor the allocator, nor the C library's backtrace (which the sanitizers
// intercept with a copy taken under a lock).
TEST(CrashReport, TheHandlerCallsNothingThatCanWaitOnALock) {
  testutil::TempDir dir;
  ASSERT_TRUE(plat::InstallCrashHandler(dir.Path()));
  struct sigaction installed {};
  sigaction(SIGSEGV, nullptr, &installed);
  plat::RemoveCrashHandler();
  ASSERT_TRUE(installed.sa_flags & SA_SIGINFO);
  // The program file's addresses: those of the process less where the program was
  // loaded (the first module listed is the program).
  std::uintptr_t loadedAt = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        *static_cast<std::uintptr_t*>(out) = info->dlpi_addr;
        return 1;
      },
      &loadedAt);
  const std::uint64_t start = reinterpret_cast<std::uintptr_t>(installed.sa_sigaction) - loadedAt;
  crashtest::HandlerCalls calls("/proc/" + std::to_string(getpid()) + "/exe");
  EXPECT_EQ(calls.Faults(start), std::set<std::string>{}) << "(is objdump installed?)";
}

// The reading of a handler's calls, on small programs built with this build's
// compiler with and without position-independent code and the usual hardening
// (the stack protector, control-flow protection, calls without the linkage table's
// stubs): a lock taken in a function of any kind the handler reaches, or a system
// call it does not make, is found in every build, and what the hardening adds is
// no fault. Hardened, a write in a loop calls through registers that hold the
// functions' addresses, loaded before the loop: write's taken from its code (the
// program defines it, as the sanitizers' interceptors do), errno's from its slot.
TEST(CrashReport, TheReadingOfTheHandlersCallsFindsEveryLock) {
  testutil::TempDir dir;
  dir.Write("handlers.cpp", R"(#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unwind.h>
#include <cerrno>
#include <cstring>
// The program defines write, as the sanitizers' interceptors do: in assembly, so that
// the compiler calls it as a function of a library.
asm(".text\n.globl write\n.type write, @function\nwrite:\n  mov $1, %eax\n  syscall\n  ret\n");
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static long g_word;
static void (*volatile g_pfnLater)();
static _Unwind_Reason_Code LockingStep(_Unwind_Context*, void*) {
  pthread_mutex_lock(&g_lock);
  return _URC_NO_REASON;
}
static _Unwind_Reason_Code Step(_Unwind_Context* context, void* out) {
  *static_cast<unsigned long*>(out) = _Unwind_GetIP(context);
  return _URC_NO_REASON;
}
namespace plat { __attribute__((noinline)) void Locks() { pthread_mutex_lock(&g_lock); } }
extern "C" {
__attribute__((noinline)) void Clean(const char* text) {
  char line[64];
  const std::size_t n = std::strlen(text) < sizeof line ? std::strlen(text) : sizeof line - 1;
  std::memcpy(line, text, n);
  line[n] = 0;
  unsigned long ip = 0;
  _Unwind_Backtrace(Step, &ip);
  write(2, line, std::strlen(line));
  syscall(SYS_exit_group, 255);
}
__attribute__((noinline)) void LockInACallback() { _Unwind_Backtrace(LockingStep, nullptr); }
__attribute__((noinline)) void LockInALambda() {
  _Unwind_Backtrace([](_Unwind_Context*, void*) { pthread_mutex_lock(&g_lock); return _URC_NO_REASON; }, nullptr);
}
__attribute__((noinline)) void LockInACall() { plat::Locks(); }
__attribute__((noinline)) void FutexWait() { syscall(SYS_futex, &g_word, 0, 0, nullptr); }
__attribute__((noinline)) void CallThroughAPointer() { g_pfnLater(); }
__attribute__((noinline)) void WriteInALoop(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(2, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}
}
int main(int argc, char** argv) {
  if (argc > 9) LockInACallback(), LockInALambda(), LockInACall(), FutexWait(), CallThroughAPointer(), Clean(argv[0]);
  if (argc > 9) WriteInALoop(argv[0], static_cast<std::size_t>(argc));
}
)");
  struct Handler {
    const char* name;
    std::string fault;  // what the reading must find; "" for nothing
  };
  const Handler handlers[] = {
      {"Clean", ""},
      {"LockInACallback", "_ZL11LockingStepP15_Unwind_ContextPv calls pthread_mutex_lock"},
      {"LockInALambda", " calls pthread_mutex_lock"},  // the lambda's name is the compiler's
      {"LockInACall", "_ZN4plat5LocksEv calls pthread_mutex_lock"},
      {"FutexWait", "FutexWait makes system call " + std::to_string(SYS_futex)},
      {"CallThroughAPointer", "CallThroughAPointer calls through a pointer"},
      {"WriteInALoop", ""},
  };
  const char* builds[] = {"-fPIE -pie", "-fno-pie -no-pie", "-fPIE -pie -fstack-protector-strong -fcf-protection -fno-plt"};
  for (const char* flags : builds) {
    SCOPED_TRACE(flags);
    const std::string program = dir / "handlers";
    const std::string command = std::string(crashtest::BuildCompiler()) + " -O1 " + flags + " -o '" + program +
                                "' '" + (dir / "handlers.cpp") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    crashtest::HandlerCalls calls(program);
    for (const Handler& h : handlers) {
      SCOPED_TRACE(h.name);
      const std::uint64_t at = calls.AddressOf(h.name);
      ASSERT_NE(at, 0u);
      const std::set<std::string> faults = calls.Faults(at);
      if (h.fault.empty()) {
        EXPECT_EQ(faults, std::set<std::string>{});
      } else {
        ASSERT_EQ(faults.size(), 1u) << ::testing::PrintToString(faults);
        EXPECT_NE(faults.begin()->find(h.fault), std::string::npos) << *faults.begin();
      }
    }
  }
}
#endif

}  // namespace
