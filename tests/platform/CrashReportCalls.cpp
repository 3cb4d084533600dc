#include "platform/CrashReportCalls.h"

#include <elf.h>
#include <sys/syscall.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace crashtest {

namespace {

// The calls known not to wait on a lock or take memory: the system calls the
// handler makes, the unwinder, the string copies, the stack protector's report
// (reached only once the handler's own stack is broken), the thread sanitizer's
// stack of names (no lock).
const std::set<std::string> kSafeCalls = {
    "write", "open", "open64", "close", "rename", "chdir", "pause",             //
    "_Unwind_Backtrace", "_Unwind_GetIP", "__errno_location",                  //
    "memcpy", "memmove", "memset", "strlen",                                   //
    "__stack_chk_fail", "__stack_chk_fail_local", "__tsan_func_entry", "__tsan_func_exit"};

// The system calls of those, and the end of the process: what `syscall` may make.
const std::set<std::uint64_t> kSafeSystemCalls = {SYS_write, SYS_open,  SYS_openat, SYS_close,
                                                  SYS_rename, SYS_chdir, SYS_pause,  SYS_exit_group};

// A name as the code calls it: without the linkage table's or the version's suffix
// ("write@plt", "write@GLIBC_2.2.5"), and the sanitizers' interceptors stand for the
// library's functions of their names.
std::string Called(std::string name) {
  if (const std::size_t at = name.find('@'); at != std::string::npos) name.resize(at);
  for (const char* prefix : {"___interceptor_", "__interceptor_"})
    if (name.rfind(prefix, 0) == 0) return name.substr(std::strlen(prefix));
  return name;
}

// Code of ours, read in turn: C++ names (file-static functions, lambdas and the
// compiler's clones included) but the sanitizers' runtime, whose functions are
// judged by name. The C library's names, and the interceptors that the sanitizers
// define under them, are not ours.
bool IsOurs(const std::string& name) {
  if (name.rfind("_Z", 0) != 0) return false;
  for (const char* runtime : {"6__asan", "7__ubsan", "11__sanitizer", "6__lsan", "6__tsan", "6__msan", "8__sancov"})
    for (const char* nested : {"_ZN", "_ZNK"})
      if (name.rfind(std::string(nested) + runtime, 0) == 0) return false;
  return true;
}

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// "ADDRESS <NAME>" at the start of `text`: false when there is none.
bool ReadTarget(const std::string& text, std::uint64_t& address, std::string& name) {
  char* end = nullptr;
  address = std::strtoull(text.c_str(), &end, 16);
  if (end == text.c_str()) return false;
  const std::size_t open = text.find(" <", static_cast<std::size_t>(end - text.c_str()));
  const std::size_t close = open == std::string::npos ? open : text.find('>', open);
  if (close == std::string::npos) return false;
  name = text.substr(open + 2, close - open - 2);
  return true;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

// The 64-bit register an operand names ("%edi": "rdi"), and whether the operand is
// all of its low 32 or 64 bits; "" for an operand that is no general register.
std::string Register64(std::string operand, bool& whole) {
  whole = false;
  if (operand.size() < 3 || operand[0] != '%') return "";
  operand.erase(0, 1);
  if (operand[0] == 'r' && std::isdigit(static_cast<unsigned char>(operand[1]))) {
    const std::size_t digits = operand.find_first_not_of("0123456789", 1);
    const std::string base = operand.substr(0, digits);
    whole = digits == std::string::npos || operand.substr(digits) == "d";
    return base;
  }
  static const std::map<std::string, std::pair<std::string, bool>> kNames = {
      {"rax", {"rax", true}}, {"eax", {"rax", true}}, {"ax", {"rax", false}}, {"al", {"rax", false}},
      {"rbx", {"rbx", true}}, {"ebx", {"rbx", true}}, {"bx", {"rbx", false}}, {"bl", {"rbx", false}},
      {"rcx", {"rcx", true}}, {"ecx", {"rcx", true}}, {"cx", {"rcx", false}}, {"cl", {"rcx", false}},
      {"rdx", {"rdx", true}}, {"edx", {"rdx", true}}, {"dx", {"rdx", false}}, {"dl", {"rdx", false}},
      {"rsi", {"rsi", true}}, {"esi", {"rsi", true}}, {"si", {"rsi", false}}, {"sil", {"rsi", false}},
      {"rdi", {"rdi", true}}, {"edi", {"rdi", true}}, {"di", {"rdi", false}}, {"dil", {"rdi", false}},
      {"rbp", {"rbp", true}}, {"ebp", {"rbp", true}}, {"bp", {"rbp", false}}, {"bpl", {"rbp", false}}};
  const auto it = kNames.find(operand);
  if (it == kNames.end()) return "";
  whole = it->second.second;
  return it->second.first;
}

// The registers an instruction writes besides its last operand: the system call's
// and the processor's own, a one-operand multiply's or divide's rdx:rax, a string
// instruction's counter, pointers and accumulator, both operands of an exchange.
std::vector<std::string> AlsoWritten(const std::string& mnemonic, const std::string& operands) {
  static const std::map<std::string, std::vector<std::string>> kFixed = {
      {"syscall", {"rax", "rcx", "r11"}}, {"cpuid", {"rax", "rbx", "rcx", "rdx"}}, {"rdtsc", {"rax", "rdx"}},
      {"rdtscp", {"rax", "rcx", "rdx"}},  {"xgetbv", {"rax", "rdx"}},             {"cltq", {"rax"}},
      {"cwtl", {"rax"}},                  {"cltd", {"rdx"}},                      {"cqto", {"rdx"}},
      {"leave", {"rbp"}}};
  if (const auto it = kFixed.find(mnemonic); it != kFixed.end()) return it->second;
  if (operands.find("%es:(") != std::string::npos || operands.find("%ds:(") != std::string::npos)
    return {"rax", "rcx", "rsi", "rdi"};
  const auto starts = [&](const char* prefix) { return mnemonic.rfind(prefix, 0) == 0; };
  std::vector<std::string> written;
  if (starts("cmpxchg") || ((starts("mul") || starts("imul") || starts("div") || starts("idiv")) &&
                            operands.find(',') == std::string::npos))
    written = {"rax", "rdx"};
  if (starts("xchg") || starts("xadd") || starts("cmpxchg"))
    for (std::size_t from = 0; from <= operands.size();) {
      const std::size_t comma = std::min(operands.find(',', from), operands.size());
      bool whole = false;
      if (std::string reg = Register64(operands.substr(from, comma - from), whole); !reg.empty())
        written.push_back(std::move(reg));
      from = comma + 1;
    }
  return written;
}

// A function whose address a register holds: the address the code named it by (its
// slot of the linkage table, or its code) and its name there.
struct HeldFunction {
  std::uint64_t address = 0;
  std::string name;
  bool operator==(const HeldFunction&) const = default;
};

}  // namespace

// What the general registers hold, as far as the code shows: constants moved or
// zeroed into them, and the addresses of functions loaded from the linkage table's
// slots or taken from their code.
struct HandlerCalls::Registers {
  std::map<std::string, std::uint64_t> constants;
  std::map<std::string, HeldFunction> functions;

  void Forget(const std::string& reg) {
    constants.erase(reg);
    functions.erase(reg);
  }
  // After an instruction that is no call: its destination (AT&T: the last operand)
  // holds what it moved there, or what is not known, as does what else it writes.
  void After(const Instruction& ins) {
    const std::string& mnemonic = ins.mnemonic;
    const std::string& operands = ins.operands;
    for (const std::string& reg : AlsoWritten(mnemonic, operands)) Forget(reg);
    const bool compare = mnemonic.rfind("cmp", 0) == 0 && mnemonic.rfind("cmpxchg", 0) != 0;
    if (compare || IsOneOf(mnemonic, {"push", "test", "bt"})) return;
    const std::size_t comma = operands.rfind(',');
    bool whole = false;
    const std::string destination = Register64(comma == std::string::npos ? operands : operands.substr(comma + 1), whole);
    if (destination.empty()) return;
    Forget(destination);
    if (!whole || comma == std::string::npos) return;
    const std::string source = operands.substr(0, comma);
    const bool move = mnemonic.rfind("mov", 0) == 0;
    if (move && source.rfind("$0x", 0) == 0)
      constants[destination] = std::strtoull(source.c_str() + 1, nullptr, 16);
    else if (mnemonic.rfind("xor", 0) == 0 && source == operands.substr(comma + 1))
      constants[destination] = 0;
    else if ((move && ins.namesSlot && source.find("(%rip)") != std::string::npos) ||
             (IsOneOf(mnemonic, {"lea", "leaq"}) && ins.namesCode))
      functions[destination] = HeldFunction{ins.commentAddress, ins.commentName};
  }
  // A call leaves what the called function may change unknown: all but the
  // registers it keeps (rbx, rbp, r12 to r15).
  void AfterCall() {
    const auto kept = [](const std::string& r) { return IsOneOf(r, {"rbx", "rbp", "r12", "r13", "r14", "r15"}); };
    for (auto it = constants.begin(); it != constants.end();) it = kept(it->first) ? std::next(it) : constants.erase(it);
    for (auto it = functions.begin(); it != functions.end();) it = kept(it->first) ? std::next(it) : functions.erase(it);
  }
  // Keeps only what `other` holds as well: what a place reached two ways knows.
  // True when something was forgotten.
  bool Meet(const Registers& other) {
    const auto keep = [](auto& mine, const auto& theirs) {
      bool forgot = false;
      for (auto it = mine.begin(); it != mine.end();) {
        const auto same = theirs.find(it->first);
        if (same != theirs.end() && same->second == it->second) {
          ++it;
        } else {
          it = mine.erase(it);
          forgot = true;
        }
      }
      return forgot;
    };
    const bool constantsForgotten = keep(constants, other.constants);
    return keep(functions, other.functions) || constantsForgotten;
  }
  std::optional<std::uint64_t> Constant(const char* reg) const {
    const auto it = constants.find(reg);
    return it == constants.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
  }
  const HeldFunction* FunctionIn(const std::string& reg) const {
    const auto it = functions.find(reg);
    return it == functions.end() ? nullptr : &it->second;
  }
};

HandlerCalls::HandlerCalls(std::string file) : m_file(std::move(file)) {
  // A program that is not position-independent holds the addresses of its code as
  // constants: ET_EXEC, where a position-independent one is ET_DYN.
  if (FILE* elf = std::fopen(m_file.c_str(), "rb")) {
    Elf64_Ehdr header{};
    m_bFixedAddresses = std::fread(&header, sizeof header, 1, elf) == 1 && header.e_type == ET_EXEC;
    std::fclose(elf);
  }
  // "IDX NAME SIZE VMA LMA OFFSET ALIGN", then a line of its flags.
  const std::string command = "objdump -h '" + m_file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    char name[256];
    unsigned long long size = 0, vma = 0;
    int index = 0;
    if (std::sscanf(line, " %d %255s %llx %llx", &index, name, &size, &vma) == 4) {
      m_sections.push_back(Section{name, vma, vma + size, false});
    } else if (!m_sections.empty() && std::strstr(line, "CODE")) {
      m_sections.back().code = true;
    }
  }
  pclose(pipe);
}

const HandlerCalls::Section* HandlerCalls::SectionOf(std::uint64_t address) const {
  for (const Section& s : m_sections)
    if (address >= s.from && address < s.to) return &s;
  return nullptr;
}

// The functions between two addresses (the whole file when both are 0). The last
// one listed may go on past the end and is left out, unless it starts at `from`.
void HandlerCalls::Disassemble(std::uint64_t from, std::uint64_t to) {
  std::string command = "objdump -d --no-show-raw-insn ";
  if (to != 0) command += "--start-address=" + Hex(from) + " --stop-address=" + Hex(to) + " ";
  command += "'" + m_file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  std::map<std::uint64_t, Function> listed;
  Function* current = nullptr;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::uint64_t address = 0;
    std::string name;
    // "ADDRESS <NAME>:" starts a function; "<NAME+0x10>:" is a place inside one.
    if (line.size() > 2 && line[0] != ' ' && line.compare(line.size() - 2, 2, ">:") == 0) {
      current = nullptr;
      if (ReadTarget(line, address, name) && name.find('+') == std::string::npos)
        current = &listed[address], current->name = name;
      continue;
    }
    // "  ADDRESS:<tab>[PREFIX ]MNEMONIC OPERANDS[ # ADDRESS <NAME>]"
    const std::size_t tab = line.find(":\t");
    if (!current || line.empty() || line[0] != ' ' || tab == std::string::npos) continue;
    Instruction ins;
    ins.address = std::strtoull(line.c_str(), nullptr, 16);
    std::string text = line.substr(tab + 2);
    if (const std::size_t comment = text.find("# "); comment != std::string::npos) {
      if (ReadTarget(text.substr(comment + 2), address, name) && name.find('+') == std::string::npos) {
        ins.commentAddress = address, ins.commentName = name;
        if (const Section* section = SectionOf(address))
          ins.namesSlot = section->name.rfind(".got", 0) == 0, ins.namesCode = section->code;
      }
      text.resize(comment);
    }
    for (;;) {
      const std::size_t space = text.find(' ');
      ins.mnemonic = text.substr(0, space);
      const std::size_t operands = space == std::string::npos ? space : text.find_first_not_of(' ', space);
      ins.operands = operands == std::string::npos ? "" : text.substr(operands);
      while (!ins.operands.empty() && ins.operands.back() == ' ') ins.operands.pop_back();
      if (!IsOneOf(ins.mnemonic, {"notrack", "bnd", "lock", "rep", "repz", "repnz", "data16", "cs", "ds"})) break;
      text = ins.operands;
    }
    current->code.push_back(std::move(ins));
  }
  pclose(pipe);
  if (to != 0 && listed.size() > 1 && listed.rbegin()->first != from) listed.erase(std::prev(listed.end()));
  m_functions.merge(listed);
}

const HandlerCalls::Function* HandlerCalls::FunctionAt(std::uint64_t address) {
  if (!m_functions.count(address) && m_read.insert(address).second) Disassemble(address, address + 0x10000);
  const auto it = m_functions.find(address);
  return it == m_functions.end() ? nullptr : &it->second;
}

std::uint64_t HandlerCalls::AddressOf(const std::string& name) {
  if (m_read.insert(0).second) Disassemble(0, 0);
  for (const auto& [address, f] : m_functions)
    if (f.name == name) return address;
  return 0;
}

// The ways to an instruction are the one before it, unless that one jumps away or
// returns, and the jumps to it: what the registers hold there is what every way
// leaves in them, found by going over the function until nothing more is forgotten
// (a loop's first pass knows what its second will). A jump through a register or
// memory that names no function's slot may be a table of places: it may land on any
// instruction. An instruction no way reaches (a place only a table names), like the
// function's first, starts with nothing known, unless it is padding (the no-ops
// after a jump that align the next place), which no code runs.
std::vector<HandlerCalls::Registers> HandlerCalls::HeldBefore(const Function& f) const {
  const std::vector<Instruction>& code = f.code;
  std::map<std::uint64_t, std::size_t> index;
  for (std::size_t i = 0; i < code.size(); ++i) index[code[i].address] = i;
  struct Ways {
    bool onward = true;                   // on to the next instruction
    std::optional<std::size_t> jumpedTo;  // a jump's place inside the function
    bool anywhere = false;                // a jump through a table
  };
  std::vector<Ways> ways(code.size());
  std::vector<std::optional<Registers>> before(code.size());
  std::vector<bool> reached(code.size(), false);
  for (std::size_t i = 0; i < code.size(); ++i) {
    const Instruction& ins = code[i];
    std::uint64_t target = 0;
    std::string name;
    Ways& w = ways[i];
    w.onward = ins.mnemonic.rfind("jmp", 0) != 0 && !IsOneOf(ins.mnemonic, {"ret", "retq", "ud2", "hlt"});
    if (ins.mnemonic[0] == 'j' && ins.operands.rfind('*', 0) == 0)
      w.anywhere = !ins.namesSlot;
    else if (ins.mnemonic[0] == 'j' && ReadTarget(ins.operands, target, name) && index.count(target))
      w.jumpedTo = index[target], reached[index[target]] = true;
    if (w.onward && i + 1 < code.size()) reached[i + 1] = true;
  }
  const auto padding = [](const Instruction& ins) {
    return ins.mnemonic.rfind("nop", 0) == 0 || ins.mnemonic == "int3" ||
           (ins.mnemonic == "xchg" && ins.operands == "%ax,%ax");
  };
  for (std::size_t i = 0; i < code.size(); ++i)
    if (i == 0 || (!reached[i] && !padding(code[i]))) before[i] = Registers{};
  const auto flow = [](std::optional<Registers>& into, const Registers& from) {
    if (into) return into->Meet(from);
    into = from;
    return true;
  };
  std::optional<Registers> anywhere;  // what the jumps through tables leave
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
      if (anywhere && flow(before[i], *anywhere)) changed = true;
      if (!before[i]) continue;
      Registers after = *before[i];
      if (code[i].mnemonic.rfind("call", 0) == 0)
        after.AfterCall();
      else
        after.After(code[i]);
      if (ways[i].onward && i + 1 < code.size() && flow(before[i + 1], after)) changed = true;
      if (ways[i].jumpedTo && flow(before[*ways[i].jumpedTo], after)) changed = true;
      if (ways[i].anywhere && flow(anywhere, after)) changed = true;
    }
  }
  std::vector<Registers> held;
  held.reserve(code.size());
  for (std::optional<Registers>& b : before) held.push_back(b ? std::move(*b) : Registers{});
  return held;
}

std::set<std::string> HandlerCalls::Faults(std::uint64_t start) {
  std::set<std::string> faults;
  std::vector<std::uint64_t> toRead{start};
  std::set<std::uint64_t> read;
  while (!toRead.empty()) {
    const std::uint64_t at = toRead.back();
    toRead.pop_back();
    if (!read.insert(at).second) continue;
    const Function* f = FunctionAt(at);
    if (!f) {
      faults.insert("no function at " + Hex(at));
      continue;
    }
    // What the function reaches at `target`: read in turn when it is ours, judged
    // by its name otherwise (`edi`: the first argument, the number for `syscall`).
    const auto reach = [&](std::uint64_t target, const std::string& name, std::optional<std::uint64_t> edi) {
      const std::string called = Called(name);
      const Section* section = SectionOf(target);
      const bool linked = !section || section->name.rfind(".plt", 0) == 0 || section->name.rfind(".got", 0) == 0;
      if (called == "syscall") {
        if (!edi || !kSafeSystemCalls.count(*edi))
          faults.insert(f->name + " makes system call " + (edi ? std::to_string(*edi) : "of an unknown number"));
      } else if (kSafeCalls.count(called)) {
      } else if (!linked && IsOurs(name)) {
        toRead.push_back(target);
      } else {
        faults.insert(f->name + " calls " + called);
      }
    };
    const std::vector<Registers> before = HeldBefore(*f);
    for (std::size_t i = 0; i < f->code.size(); ++i) {
      const Instruction& ins = f->code[i];
      const Registers& held = before[i];
      const bool call = ins.mnemonic.rfind("call", 0) == 0, jump = ins.mnemonic[0] == 'j';
      std::uint64_t target = 0;
      std::string name;
      if ((call || jump) && ins.operands.rfind('*', 0) == 0) {
        // Through a slot of the linkage table, or a register that holds a function's
        // address: that function. Any other pointer is a fault for a call, and for a
        // jump a table of places inside the function.
        bool whole = false;
        if (ins.namesSlot)
          reach(ins.commentAddress, ins.commentName, held.Constant("rdi"));
        else if (const HeldFunction* loaded = held.FunctionIn(Register64(ins.operands.substr(1), whole)))
          reach(loaded->address, loaded->name, held.Constant("rdi"));
        else if (call)
          faults.insert(f->name + " calls through a pointer");
      } else if ((call || jump) && ReadTarget(ins.operands, target, name)) {
        if (name.find('+') == std::string::npos && target != at) reach(target, name, held.Constant("rdi"));
      } else if (ins.mnemonic == "syscall") {
        const std::optional<std::uint64_t> number = held.Constant("rax");
        if (!number || !kSafeSystemCalls.count(*number))
          faults.insert(f->name + " makes system call " + (number ? std::to_string(*number) : "of an unknown number"));
      } else {
        // An address of code the function passes on: relative to the instruction
        // (named in the comment) or a constant (code that is not position-independent).
        if (ins.namesCode) reach(ins.commentAddress, ins.commentName, std::nullopt);
        for (std::size_t dollar = m_bFixedAddresses ? ins.operands.find("$0x") : std::string::npos;
             dollar != std::string::npos; dollar = ins.operands.find("$0x", dollar + 1)) {
          const std::uint64_t value = std::strtoull(ins.operands.c_str() + dollar + 1, nullptr, 16);
          const Section* in = SectionOf(value);
          if (!in || !in->code) continue;
          if (const Function* passed = FunctionAt(value)) reach(value, passed->name, std::nullopt);
        }
      }
    }
  }
  return faults;
}

const char* BuildCompiler() { return ZR5_CXX_COMPILER; }

}  // namespace crashtest
