// Tests of gameRand(): the game's 15-bit random source.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "GameRandom.h"

namespace {

std::vector<int> draws(unsigned seed, int n) {
  srand(seed);
  std::vector<int> values;
  for (int i = 0; i < n; i++)
    values.push_back(gameRand());
  return values;
}

// Number of bits of rand()'s range, with RAND_MAX + 1 a power of two.
int randBits() {
  int bits = 0;
  for (unsigned long long m = static_cast<unsigned long long>(RAND_MAX) + 1; m > 1; m >>= 1)
    bits++;
  return bits;
}

TEST(GameRandomTest, ValuesFillTheRangeZeroTo32767) {
  const std::vector<int> values = draws(12345, 200000);
  int lowest = 32767, highest = 0;
  int upper_half = 0;
  for (int v : values) {
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
    if (v < lowest)
      lowest = v;
    if (v > highest)
      highest = v;
    if (v >= 16384)
      upper_half++;
  }
  // 200000 uniform draws come this close to both ends and split evenly.
  EXPECT_LT(lowest, 10);
  EXPECT_GT(highest, 32757);
  EXPECT_NEAR(upper_half, 100000, 2000);
}

TEST(GameRandomTest, SameSeedReplaysTheSameValues) {
  EXPECT_EQ(draws(7, 100), draws(7, 100));
  EXPECT_NE(draws(7, 100), draws(8, 100));
}

TEST(GameRandomTest, IsTheTopFifteenBitsOfRand) {
  const int shift = randBits() - 15;
  ASSERT_GE(shift, 0);
  srand(99);
  std::vector<int> raw;
  for (int i = 0; i < 1000; i++)
    raw.push_back(rand());
  const std::vector<int> values = draws(99, 1000);
  for (int i = 0; i < 1000; i++)
    ASSERT_EQ(values[i], raw[i] >> shift) << "draw " << i;
}

}  // namespace
