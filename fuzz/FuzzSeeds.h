// Every fuzz target defines LLVMFuzzerTestOneInput and ZR5FuzzSeeds: the seeds are
// well-formed inputs written by the test fixtures, so that the plain runner (and
// libFuzzer, from the corpus the runner writes) starts from real files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

inline std::vector<std::uint8_t> FuzzBytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}
