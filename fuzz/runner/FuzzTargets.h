// The fuzz targets one program holds: each target's entry points, renamed after it
// when the program is built, and listed in a table the build writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using FuzzSeedList = std::vector<std::vector<std::uint8_t>>;

struct FuzzTarget {
  const char* name;  // as in fuzz/<name>.cpp
  int (*testOneInput)(const std::uint8_t* data, std::size_t size);
  FuzzSeedList (*seeds)();
};

const std::vector<FuzzTarget>& FuzzTargets();
