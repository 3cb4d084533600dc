// The C run-time generator of the original platform, so that formulas and replays
// behave as they did: state = state * 214013 + 2531011, result = bits 16 to 30.
// One state per thread, seeded with 1. Game code calls plat::rand, never the host's.
#pragma once

namespace plat {

constexpr int RAND_MAX_CRT = 32767;
int rand();
void srand(unsigned int seed);

// The same generator with a state of its own, for a draw that must leave the
// thread's sequence alone.
class CrtRand {
 public:
  explicit CrtRand(unsigned int seed) : m_state(seed) {}
  int operator()();
 private:
  unsigned int m_state;
};

}  // namespace plat
