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
#include <map>
#include <set>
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

#if defined(__x86_64__)
// A function of the program file as the disassembler lists it: the functions it
// calls or jumps into, and the functions whose address it takes (the unwinder calls
// one back).
struct Function {
  std::string name;
  std::vector<std::pair<std::uint64_t, std::string>> calls, addressesTaken;
  bool indirectCall = false;
};

// The functions that start between two addresses of this test program's file.
std::map<std::uint64_t, Function> Disassemble(std::uint64_t from, std::uint64_t to) {
  char command[256];
  std::snprintf(command, sizeof command,
                "objdump -d --no-show-raw-insn --start-address=0x%llx --stop-address=0x%llx /proc/%d/exe",
                static_cast<unsigned long long>(from), static_cast<unsigned long long>(to), static_cast<int>(getpid()));
  std::map<std::uint64_t, Function> functions;
  FILE* pipe = popen(command, "r");
  if (!pipe) return functions;
  // "ADDRESS <NAME>" at `at` of the line: false for a place inside a function
  // ("<NAME+0x10>").
  const auto target = [](const std::string& line, std::size_t at, std::uint64_t& address, std::string& name) {
    const std::size_t open = line.find(" <", at), close = line.find('>', open);
    if (open == std::string::npos || close == std::string::npos) return false;
    name = line.substr(open + 2, close - open - 2);
    if (name.find('+') != std::string::npos) return false;
    address = std::strtoull(line.c_str() + at, nullptr, 16);
    return true;
  };
  Function* current = nullptr;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::uint64_t address = 0;
    std::string name;
    if (line.size() > 2 && line[0] != ' ' && line.compare(line.size() - 2, 2, ">:") == 0) {
      line.pop_back();  // the colon
      if (target(line, 0, address, name)) current = &functions[address], current->name = name;
      continue;
    }
    // "  ADDRESS:<tab>MNEMONIC OPERANDS"
    const std::size_t tab = line.find(":\t");
    if (!current || line.empty() || line[0] != ' ' || tab == std::string::npos) continue;
    const std::size_t mnemonic = tab + 2, operands = line.find_first_not_of(' ', line.find(' ', mnemonic));
    if (operands == std::string::npos) continue;
    const bool call = line.compare(mnemonic, 4, "call") == 0, jump = line[mnemonic] == 'j';
    if ((call || jump) && line[operands] == '*') {
      current->indirectCall = current->indirectCall || call;  // a jump through a table stays inside
    } else if (call || jump) {
      if (target(line, operands, address, name) && name != current->name) current->calls.emplace_back(address, name);
    } else if (const std::size_t comment = line.find("# ", operands); comment != std::string::npos) {
      if (target(line, comment + 2, address, name)) current->addressesTaken.emplace_back(address, name);
    }
  }
  pclose(pipe);
  return functions;
}

// A name as the code calls it: the sanitizers' interceptors stand for the library's
// functions of their names, and a call through the linkage table names the function.
std::string Called(std::string name) {
  if (const std::size_t at = name.find('@'); at != std::string::npos) name.resize(at);
  for (const char* prefix : {"___interceptor_", "__interceptor_"})
    if (name.rfind(prefix, 0) == 0) return name.substr(std::strlen(prefix));
  return name;
}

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

  const std::set<std::string> allowed = {
      "write", "open", "open64", "close", "rename", "chdir", "pause", "syscall",  // system calls
      "_Unwind_Backtrace", "_Unwind_GetIP", "__errno_location",                 //
      "memcpy", "memmove", "memset", "strlen",                                   // the copies
      "__tsan_func_entry", "__tsan_func_exit"};  // the thread sanitizer's stack of names: no lock
  std::map<std::uint64_t, Function> listed = Disassemble(start > 0x10000 ? start - 0x10000 : 0, start + 0x10000);
  std::vector<std::uint64_t> toVisit{start};
  std::set<std::uint64_t> visited;
  std::set<std::string> faults;
  while (!toVisit.empty()) {
    const std::uint64_t at = toVisit.back();
    toVisit.pop_back();
    if (!visited.insert(at).second) continue;
    if (!listed.count(at)) listed.merge(Disassemble(at, at + 0x10000));
    auto it = listed.find(at);
    ASSERT_TRUE(it != listed.end()) << "no function listed at 0x" << std::hex << at << " (is objdump installed?)";
    const Function& f = it->second;
    if (f.indirectCall) faults.insert(f.name + " calls through a pointer");
    for (const auto& [target, name] : f.calls) {
      if (name.rfind("_ZN4plat", 0) == 0 || name.rfind("_ZNK4plat", 0) == 0)
        toVisit.push_back(target);
      else if (!allowed.count(Called(name)))
        faults.insert(f.name + " calls " + name);
    }
    for (const auto& [target, name] : f.addressesTaken)
      if (listed.count(target) && (name.rfind("_ZN4plat", 0) == 0)) toVisit.push_back(target);
  }
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}
#endif

}  // namespace
