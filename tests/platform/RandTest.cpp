/*
 * Checks plat::rand and plat::srand against the known first numbers of the Microsoft C runtime, at
 * both ends of the seed range, and for state kept apart per thread.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Rand.h"

namespace {

std::vector<int> Draw(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(plat::rand());
  return out;
}

}  // namespace

TEST(Rand, FreshThreadStartsAsIfSeededWithOne) {
  const std::vector<int> seedOne{41, 18467, 6334, 26500, 19169};
  std::vector<int> fresh;
  // A new thread, because the main one may already have been seeded by another test.
  std::thread([&] { fresh = Draw(5); }).join();
  EXPECT_EQ(fresh, seedOne);
  plat::srand(1);
  EXPECT_EQ(Draw(5), seedOne);
}

TEST(Rand, SeedsAndStateWrap) {
  struct Case {
    unsigned seed;
    int first;
  };
  // 0: the increment alone; 0xFFFFFFFF: the multiplication wraps at 2^32.
  const Case cases[] = {{0, 38}, {1, 41}, {0xFFFFFFFFu, 35}};
  // Seed 0xFFFFFFFF acts as -1: (2531011 - 214013) >> 16 is 35.
  for (const Case& c : cases) {
    plat::srand(c.seed);
    EXPECT_EQ(plat::rand(), c.first) << "seed " << c.seed;
  }
  plat::srand(12345);
  for (int v : Draw(2000)) ASSERT_TRUE(v >= 0 && v <= plat::RAND_MAX_CRT);
}

TEST(Rand, EachThreadHasItsOwnState) {
  plat::srand(7);
  std::vector<int> mine = Draw(3);
  plat::srand(7);
  plat::rand();  // one step into the same sequence

  std::vector<int> other;
  std::thread([&] {
    plat::srand(99);  // must not disturb the main thread
    plat::rand();
    plat::srand(1);
    other = Draw(1);
  }).join();

  EXPECT_EQ(other, std::vector<int>{41});
  // One number was already drawn, so the second and third of mine follow.
  EXPECT_EQ(Draw(2), std::vector<int>(mine.begin() + 1, mine.end()));
}
