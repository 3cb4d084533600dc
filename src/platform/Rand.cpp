#include "platform/Rand.h"

#include <cstdint>

namespace plat {

namespace {

thread_local std::uint32_t t_state = 1;  // each thread starts as if seeded with 1

int NextCrtRand(std::uint32_t& state) {
  state = state * 214013u + 2531011u;  // unsigned: wraps at 2^32 as on the original
  return static_cast<int>((state >> 16) & 0x7FFF);
}

}  // namespace

int rand() { return NextCrtRand(t_state); }

int CrtRand::operator()() {
  std::uint32_t state = m_state;
  const int r = NextCrtRand(state);
  m_state = state;
  return r;
}

void srand(unsigned int seed) { t_state = seed; }

}  // namespace plat
