// What a signal handler, as built, reaches that could wait on a lock or take
// memory: read from a program file's machine code (x86-64) with the disassembler.
//
// From the handler, every function of ours that it calls, jumps into or passes the
// address of (a callback of the unwinder: a lambda or a file-static function as
// much as a named one) is read in turn; what it calls of the libraries, of the
// sanitizers' runtime or through a pointer is a fault unless it is one of the few
// calls known to be safe there. A call through the linkage table, with or without
// its stub (-fno-plt), names the function it reaches, and a function's address is
// found whether the code takes it relative to the instruction (position-independent
// code) or as a constant. A call through a register reaches the function whose
// address every way to the call left there, loaded from its slot or taken from its
// code (-fno-plt's address of a function kept in a register across a loop); any
// other is a call through a pointer. `syscall` is safe only with the number of a
// system call the handler makes.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace crashtest {

class HandlerCalls {
 public:
  explicit HandlerCalls(std::string file);

  // The faults of the code reached from the function at a file address: "CALLER
  // calls NAME", "CALLER calls through a pointer", "CALLER makes system call N";
  // "no function at ADDRESS" when the disassembler lists none there.
  std::set<std::string> Faults(std::uint64_t start);
  // The file address of a function named in the symbols; 0 when there is none.
  std::uint64_t AddressOf(const std::string& name);

 private:
  struct Instruction {
    std::uint64_t address = 0;
    std::string mnemonic;  // without its prefixes (notrack, bnd, ...)
    std::string operands;  // up to the disassembler's comment
    std::uint64_t commentAddress = 0;
    std::string commentName;  // "" when the comment names no start of a symbol
    bool namesSlot = false;   // the comment names a slot of the linkage table
    bool namesCode = false;   // the comment names code (a function's address)
  };
  struct Function {
    std::string name;
    std::vector<Instruction> code;
  };
  struct Section {
    std::string name;
    std::uint64_t from = 0, to = 0;
    bool code = false;
  };

  struct Registers;  // what the general registers hold at an instruction

  void Disassemble(std::uint64_t from, std::uint64_t to);
  // What the registers hold before each instruction of the function, on every way
  // to it.
  std::vector<Registers> HeldBefore(const Function& f) const;
  const Section* SectionOf(std::uint64_t address) const;
  // The function starting at the address, disassembled when needed; null if none.
  const Function* FunctionAt(std::uint64_t address);

  std::string m_file;
  bool m_bFixedAddresses = false;  // not position-independent: code addresses are constants
  std::vector<Section> m_sections;
  std::map<std::uint64_t, Function> m_functions;
  std::set<std::uint64_t> m_read;  // the starts of the windows disassembled so far
};

// The compiler of this build, for the tests that compile small programs to read.
const char* BuildCompiler();

}  // namespace crashtest
