#include "platform/Rand.h"

#include <cstdint>

namespace plat {

namespace {

thread_local std::uint32_t t_state = 1;  // each thread starts as if seeded with 1

}  // namespace

int rand() {
  t_state = t_state * 214013u + 2531011u;  // unsigned: wraps at 2^32 as on the original
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { t_state = seed; }

}  // namespace plat
