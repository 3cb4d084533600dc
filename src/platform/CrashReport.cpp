/*
 * Splits the work between installation and the fault. Installing fills fixed globals with the
 * report paths, the program's name and a table of the loaded modules, then hooks the signals. On a
 * fault, OnFault unwinds the stack, drops the frames of the handler itself, builds the text in a
 * global buffer, writes it to a file and to the error output, and ends the process. Each line is
 * put together in a small local buffer, so nothing on that path needs the heap. The module table
 * is read without a lock, which works because it changes only during installation.
 */
#include "platform/CrashReport.h"

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// g_previous is indexed in this same order, and the whole list is blocked while the handler runs.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kMaxFrames = 256;
constexpr int kMaxModules = 256;
constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kAltStackSize = 1 << 16;  // a stack overflow still gets its report
constexpr int kExitCode = 255;                  // -1 as the process's status

// ---------------------------------------------------------------------------
// Texts built without taking memory.

class Line {
 public:
  ZR5_FAULT_HANDLER Line() { m_text[0] = 0; }
  // One byte is kept for the terminating zero, so a longer text is cut at 511 characters.
  ZR5_FAULT_HANDLER Line& operator<<(const char* text) {
    while (*text && m_size + 1 < sizeof m_text) m_text[m_size++] = *text++;
    m_text[m_size] = 0;
    return *this;
  }
  // At least `digits` digits (0: as many as the value needs).
  ZR5_FAULT_HANDLER Line& Hex(std::uint64_t value, int digits) {
    while (digits < 16 && (value >> (4 * digits)) != 0) ++digits;
    // The loop above widens `digits` until no set bits lie above them: 0x1234 with 0 ends at 4.
    // Only the value 0 is still at 0 here, and it prints as 0x0.
    if (digits == 0) digits = 1;
    char buf[24];
    int n = 0;
    buf[n++] = '0';
    buf[n++] = 'x';
    // Takes four bits at a time from the top: 0x1f with 4 digits gives 0, 0, 1, f, so "0x001f".
    for (int i = digits - 1; i >= 0; --i) buf[n++] = "0123456789abcdef"[(value >> (4 * i)) & 15];
    buf[n] = 0;
    return *this << buf;
  }
  // Fills the buffer from its end because the last digit comes out first: 120 stores '0', '2',
  // then '1'. The body runs once even for 0, which prints "0". The longest 64-bit value has 20
  // digits and fits.
  ZR5_FAULT_HANDLER Line& Decimal(std::uint64_t value) {
    char buf[24];
    int n = sizeof buf - 1;
    buf[n] = 0;
    do {
      buf[--n] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value && n > 0);
    return *this << buf + n;
  }
  ZR5_FAULT_HANDLER const char* Text() const { return m_text; }

 private:
  char m_text[512];
  std::size_t m_size = 0;
};

// ---------------------------------------------------------------------------
// The modules loaded at installation, to name where a frame lies.

struct Module {
  // The module covers start up to, not including, end. Offsets are counted from base, the load
  // address, which can differ from start.
  std::uintptr_t start = 0, end = 0, base = 0;
  char name[64] = {};
};
Module g_modules[kMaxModules];
int g_moduleCount = 0;
// This text stays when the program's own path cannot be read.
char g_programName[64] = "program";

// Cuts the name to size - 1 characters, so `size` must be at least 1.
void CopyBaseName(const char* path, char* out, std::size_t size) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  std::size_t n = std::strlen(name);
  if (n >= size) n = size - 1;
  std::memcpy(out, name, n);
  out[n] = 0;
}

// Called by dl_iterate_phdr once per loaded object; a non-zero result ends the walk, here when the
// table is full.
int AddModule(dl_phdr_info* info, std::size_t, void*) {
  if (g_moduleCount >= kMaxModules) return 1;
  // The slot counts only once g_moduleCount is raised below, so an object without loadable
  // segments leaves it to the next one.
  Module& m = g_modules[g_moduleCount];
  m = Module{};
  m.base = info->dlpi_addr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const std::uintptr_t from = info->dlpi_addr + ph.p_vaddr, to = from + ph.p_memsz;
    // A start of 0 means no segment was seen yet. Segments 0x1000-0x3000 and 0x5000-0x6000 give
    // one range 0x1000-0x6000, the gap included.
    if (m.start == 0 || from < m.start) m.start = from;
    if (to > m.end) m.end = to;
  }
  if (m.start == m.end) return 0;
  // The main program is listed with an empty name, so g_programName has to be set before the walk.
  CopyBaseName(info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : g_programName, m.name, sizeof m.name);
  ++g_moduleCount;
  return 0;
}

ZR5_FAULT_HANDLER const Module* ModuleOf(std::uintptr_t address) {
  for (int i = 0; i < g_moduleCount; ++i)
    if (address >= g_modules[i].start && address < g_modules[i].end) return &g_modules[i];
  return nullptr;
}

// With a module based at 0x7f0000000000, address 0x7f0000001234 prints as "0x00007f0000001234
// name+0x1234"; outside the table it ends in " ?".
ZR5_FAULT_HANDLER void Where(Line& line, std::uintptr_t address) {
  line.Hex(address, 16);
  if (const Module* m = ModuleOf(address)) {
    line << " " << m->name << "+";
    line.Hex(address - m->base, 0);
  } else {
    line << " ?";
  }
}

// ---------------------------------------------------------------------------
// The fault and the registers.

struct Code {
  // Both numbers are needed for a match, since different signals use the same code values.
  int signal, code;
  const char* text;
};
constexpr Code kCodes[] = {
    {SIGSEGV, SEGV_MAPERR, "address not mapped to an object"},
    {SIGSEGV, SEGV_ACCERR, "access to the address not allowed"},
    {SIGBUS, BUS_ADRALN, "misaligned address"},
    {SIGBUS, BUS_ADRERR, "address that does not exist"},
    {SIGBUS, BUS_OBJERR, "hardware error of the object"},
    {SIGILL, ILL_ILLOPC, "illegal opcode"},
    {SIGILL, ILL_ILLOPN, "illegal operand"},
    {SIGILL, ILL_PRVOPC, "privileged opcode"},
    {SIGFPE, FPE_INTDIV, "integer divide by zero"},
    {SIGFPE, FPE_INTOVF, "integer overflow"},
    {SIGFPE, FPE_FLTDIV, "floating-point divide by zero"},
    {SIGFPE, FPE_FLTINV, "invalid floating-point operation"},
};

ZR5_FAULT_HANDLER const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV (access violation)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "signal";
  }
}

// Gives 0 when the address is not known. AppendReason then leaves out the instruction, and OnFault
// finds no matching frame and keeps the whole stack.
ZR5_FAULT_HANDLER std::uintptr_t ProgramCounter(const void* context) {
  if (!context) return 0;
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

ZR5_FAULT_HANDLER void AppendReason(CrashReportText& out, int signal, const void* siginfo, const void* context) {
  Line line;
  line << SignalName(signal);
  const auto* info = static_cast<const siginfo_t*>(siginfo);
  // Positive codes come from the kernel. A signal sent by kill or raise has a code of 0 or below
  // and carries no fault address, and neither does an abort.
  if (info && info->si_code > 0 && signal != SIGABRT) {
    for (const Code& c : kCodes)
      if (c.signal == signal && c.code == info->si_code) line << ": " << c.text;
    line << ", address ";
    line.Hex(reinterpret_cast<std::uintptr_t>(info->si_addr), 16);
  }
  if (const std::uintptr_t pc = ProgramCounter(context)) {
    line << "; instruction at ";
    Where(line, pc);
  }
  out.Append(line.Text());
}

ZR5_FAULT_HANDLER void AppendRegisters(CrashReportText& out, const void* context) {
  if (!context) {
    out.Append("(none)");
    return;
  }
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  struct Reg {
    const char* name;
    int index;
  };
  static constexpr Reg kRegs[] = {
      {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI}, {"RDI", REG_RDI},
      {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11},
      {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15}, {"RIP", REG_RIP}, {"EFL", REG_EFL}};
  for (std::size_t i = 0; i < sizeof kRegs / sizeof kRegs[0]; ++i) {
    Line line;
    // Four registers to a line: index 0 gets no separator, 4, 8, 12 and 16 start a new line, the
    // others follow a space.
    line << (i % 4 ? " " : i ? "\r\n" : "") << kRegs[i].name << "=";
    line.Hex(static_cast<std::uint64_t>(uc->uc_mcontext.gregs[kRegs[i].index]), 16);
    out.Append(line.Text());
  }
#elif defined(__aarch64__)
  for (int i = 0; i < 31; ++i) {
    Line line;
    line << (i % 4 ? " " : i ? "\r\n" : "") << "X";
    line.Decimal(static_cast<std::uint64_t>(i)) << "=";
    line.Hex(uc->uc_mcontext.regs[i], 16);
    out.Append(line.Text());
  }
  Line line;
  line << "\r\nSP=";
  line.Hex(uc->uc_mcontext.sp, 16) << " PC=";
  line.Hex(uc->uc_mcontext.pc, 16);
  out.Append(line.Text());
#else
  (void)uc;
  out.Append("(not recorded on this processor)");
#endif
}

// ---------------------------------------------------------------------------
// The handler.

CrashReportText g_report;
// These buffers are static because the handler runs on a 64 KB signal stack, which g_report alone
// would fill.
void* g_frames[kMaxFrames];
char g_folder[kPathSize];
char g_reportPath[kPathSize];
char g_tempPath[kPathSize];
bool g_bReporting = false;  // taken by the first fault, atomically
struct sigaction g_previous[kSignalCount];
// Tells whether g_previous holds the actions to put back.
bool g_bInstalled = false;
alignas(16) char g_altStack[kAltStackSize];

// write may take fewer bytes than asked, so the loop goes on with the rest. An interrupted call is
// repeated; any other failure ends the writing silently, as the handler has nobody to tell.
ZR5_FAULT_HANDLER void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The return addresses of the stack, innermost first, from the unwinder itself: the
// C library's backtrace is the sanitizers' to intercept, and their copy takes memory
// under a lock.
struct Unwinding {
  void** frames;
  int count, max;
};

// Any result other than _URC_NO_REASON stops the unwinder, so a full array ends the walk with the
// innermost frames kept.
ZR5_FAULT_HANDLER _Unwind_Reason_Code AddFrame(_Unwind_Context* context, void* arg) {
  auto* u = static_cast<Unwinding*>(arg);
  if (u->count >= u->max) return _URC_END_OF_STACK;
  u->frames[u->count++] = reinterpret_cast<void*>(_Unwind_GetIP(context));
  return _URC_NO_REASON;
}

ZR5_FAULT_HANDLER int Backtrace(void** frames, int max) {
  Unwinding u{frames, 0, max};
  _Unwind_Backtrace(AddFrame, &u);
  return u.count;
}

// Ends the process by the system call itself. The compiler knows _exit as a call
// that does not return, and the address sanitizer puts its stack clean-up before
// every such call: on the signal stack that reads the memory map through the
// allocator, whose lock the faulting thread may hold.
ZR5_FAULT_HANDLER void EndProcess(int status) { syscall(SYS_exit_group, status); }

ZR5_FAULT_HANDLER void OnFault(int signal, siginfo_t* info, void* context) {
  // A second thread that faults waits for the first report to end the process. A
  // fault while reporting ends the process plainly: the fault signals are blocked
  // in the handler, and the system ends a process whose fault signal is blocked.
  if (__atomic_exchange_n(&g_bReporting, true, __ATOMIC_SEQ_CST)) {
    // pause returns whenever some other signal was handled, hence the loop.
    for (;;) pause();
  }

  const int count = Backtrace(g_frames, kMaxFrames);
  // Leave out the handler's own frames: the stack starts where the fault was.
  const std::uintptr_t pc = ProgramCounter(context);
  // If the interrupted instruction is found at index 3, frames 0 to 2 are dropped and it becomes
  // #0. Without a match the stack is reported from index 0.
  int first = 0;
  for (int i = 0; i < count; ++i) {
    if (reinterpret_cast<std::uintptr_t>(g_frames[i]) != pc) continue;
    first = i;
    break;
  }
  BuildCrashReport(g_report, signal, info, context, g_frames + first, count - first);

  if (chdir(g_folder) != 0) {
    // The report still goes to the full path below.
  }
  // The text takes its final name by rename only after the file closed without error, so an
  // earlier report stays in place until then.
  const int fd = open(g_tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    WriteAll(fd, g_report.Text(), g_report.Size());
    if (close(fd) == 0) rename(g_tempPath, g_reportPath);
  }
  // Runs whether or not the file could be written.
  WriteAll(STDERR_FILENO, g_report.Text(), g_report.Size());
  WriteAll(STDERR_FILENO, "\r\n", 2);
  EndProcess(kExitCode);
}

bool JoinPath(char* out, std::string_view folder, const char* name) {
  const std::size_t n = std::strlen(name);
  // Counts the slash and leaves a byte for the terminating zero: with the 13 characters of
  // "exception.txt", a folder of 4081 characters fits and one of 4082 is refused.
  if (folder.size() + 1 + n >= kPathSize) return false;
  std::memcpy(out, folder.data(), folder.size());
  out[folder.size()] = '/';
  std::memcpy(out + folder.size() + 1, name, n + 1);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

ZR5_FAULT_HANDLER void CrashReportText::Clear() {
  m_size = 0;
  m_text[0] = 0;
}

ZR5_FAULT_HANDLER void CrashReportText::Append(const char* text) {
  while (*text && m_size + 1 < kCapacity) m_text[m_size++] = *text++;
  m_text[m_size] = 0;
}

void CrashReportText::AppendHex(std::uint64_t value, int digits) {
  Line line;
  line.Hex(value, digits);
  Append(line.Text());
}

void CrashReportText::AppendDecimal(std::uint64_t value) {
  Line line;
  line.Decimal(value);
  Append(line.Text());
}

ZR5_FAULT_HANDLER bool CrashReportText::AppendLine(const char* line) {
  const std::size_t n = std::strlen(line);
  // The 2 is for CR LF and the 1 for the terminating zero; on refusal the text is left as it was.
  if (m_size + n + 2 + 1 > kCapacity) return false;
  std::memcpy(m_text + m_size, line, n);
  m_size += n;
  m_text[m_size++] = '\r';
  m_text[m_size++] = '\n';
  m_text[m_size] = 0;
  return true;
}

// Uses no state but the module table, so it can also be called outside a signal. The first frame
// line that does not fit ends the list.
ZR5_FAULT_HANDLER void BuildCrashReport(CrashReportText& out, int signal, const void* siginfo,
                                        const void* context, void* const* frames, int frameCount) {
  out.Clear();
  out.Append("Exception:\r\n");
  AppendReason(out, signal, siginfo, context);
  out.Append("\r\nRegister:\r\n");
  AppendRegisters(out, context);
  out.Append("\r\nStack:\r\n");
  for (int i = 0; i < frameCount; ++i) {
    Line line;
    line << "#";
    line.Decimal(static_cast<std::uint64_t>(i)) << " ";
    Where(line, reinterpret_cast<std::uintptr_t>(frames[i]));
    if (!out.AppendLine(line.Text())) break;
  }
}

bool InstallCrashHandler(std::string_view folder) {
  // The temporary name is five characters longer than the final one, so it sets the real limit: a
  // folder of at most 4076 characters.
  if (folder.size() >= kPathSize || !JoinPath(g_reportPath, folder, "exception.txt") ||
      !JoinPath(g_tempPath, folder, ".exception.txt.new"))
    return false;
  std::memcpy(g_folder, folder.data(), folder.size());
  g_folder[folder.size()] = 0;

  // readlink adds no terminating zero; the zeroed array and the byte held back provide it.
  char self[kPathSize] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) > 0) CopyBaseName(self, g_programName, sizeof g_programName);
  // Starting from 0 makes a repeated installation rebuild the table instead of adding every module
  // again.
  g_moduleCount = 0;
  dl_iterate_phdr(AddModule, nullptr);
  // The first unwinding sets the unwinder up; done here, the handler's takes no memory.
  void* warm[2];
  Backtrace(warm, 2);

  stack_t alt{};
  alt.ss_sp = g_altStack;
  alt.ss_size = sizeof g_altStack;
  // This registers the stack for the calling thread alone; in other threads without one, the
  // handler runs on their ordinary stack.
  sigaltstack(&alt, nullptr);

  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // OnFault relies on this mask for a fault that happens while it is reporting.
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  // A repeated installation must not save the actions again: g_previous would then hold OnFault
  // itself, and RemoveCrashHandler would put that back.
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, g_bInstalled ? nullptr : &g_previous[i]);
  g_bInstalled = true;
  __atomic_store_n(&g_bReporting, false, __ATOMIC_SEQ_CST);
  return true;
}

void RemoveCrashHandler() {
  // Without an installation g_previous holds nothing worth restoring.
  if (!g_bInstalled) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_bInstalled = false;
}

}  // namespace plat
