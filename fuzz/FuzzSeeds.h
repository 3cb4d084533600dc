// Every fuzz target defines LLVMFuzzerTestOneInput and ZR5FuzzSeeds: the seeds are
// well-formed inputs written by the test fixtures, so that the plain runner (and
// libFuzzer, from the corpus the runner writes) starts from real files. The test build
// holds every target in one program, each target's two names renamed after it: a
// target defines nothing else outside its file (no LLVMFuzzerInitialize: what it must
// set up once, it sets up at its first input).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/System.h"

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

inline std::vector<std::uint8_t> FuzzBytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// A file in the temporary folder for this process's runs of a target (tag: "zip").
inline std::string FuzzTempFile(const std::string& tag) {
  return (std::filesystem::temp_directory_path() / ("zr5fuzz." + tag + "." + std::to_string(::getpid()))).string();
}

// Message boxes answer at once and are not kept (the headless log would grow with every run).
inline void QuietMessageBoxes() {
  static const bool quiet = (plat::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) {
                               return IDOK;
                             }),
                             true);
  (void)quiet;
}
